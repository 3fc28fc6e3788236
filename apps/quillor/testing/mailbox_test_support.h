// Helpers of the mailbox tests: simulated cards on a bus of the test's own,
// a card registry handed that bus's port, the first card entered in it under
// kCardId, its far side (the card's other endpoint), and the channel settings
// of a server tunnel through it.
// Tests only; one thread besides the channels' own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "card_registry.h"
#include "chxr5_card_test_support.h"
#include "hxr5_sim_far_side.h"
#include "quillor_settings.h"

class MailboxCardFixture : public ::testing::Test {
public:
    static constexpr const char* kCardId = "card";
    static constexpr const char* kSerial = "QX0001ZOK0000042";

    void SetUp() override {
        ASSERT_EQ(cards.Add(Options()), 0) << cards.bus.error;
        sim = cards.Sim(0);
        ASSERT_TRUE(sim);
        ASSERT_TRUE(registry.insert(kCardId, 0));
        far = std::make_unique<HXR5SimFarSide>(sim);
    }
    void TearDown() override { registry.clear(); }

    // The first card's profile: the daemon's card with a serial number, its
    // FIFOs fifoWords deep when that is set.
    virtual HXR5SimProfile::Options Options() {
        HXR5SimProfile::Options o = CHXR5SimCards::Profile("mailbox", kSerial);
        if (fifoWords != 0)
            o.fifoDepth = fifoWords;
        return o;
    }
    // Set by a fixture's constructor for a card of other FIFOs than the profile's.
    uint32_t fifoWords = 0;

    // The registry's entry of a card id, as the server hands it to a channel.
    CardEntryPtr Entry(const std::string& id = kCardId) { return registry.find(id); }

    // A server tunnel's channel settings for the card of an id.
    static QuillorSettings ChannelSettings(const std::string& id = kCardId, uint32_t timeoutMs = 250) {
        QuillorSettings s;
        s.protocol = ChannelProtocol::MAILBOX;
        s.mode = AppMode::SERVER;
        s.cardId = id;
        s.mailboxOffset = 0x400000;
        s.mailboxTimeoutMs = timeoutMs;
        return s;
    }

    // Register numbers of the mailbox block at the default base.
    static constexpr uint32_t kWrData = 0x400000 / 4;
    static constexpr uint32_t kRdData = kWrData + 2;
    static constexpr uint32_t kStatus = kWrData + 4;
    static constexpr uint32_t kControl = kWrData + 11;

    uint64_t TraceMark() { return HXR5SimTraceMark(*sim); }
    std::vector<HXR5SimTraceEntry> TraceSince(uint64_t mark) { return HXR5SimTraceSince(*sim, mark); }
    uint32_t LastControl() {
        HXR5SimCard::Guard guard(*sim);
        return sim->Shared().lastControl;
    }
    uint32_t ControlWrites() {
        HXR5SimCard::Guard guard(*sim);
        return sim->Shared().controlWrites;
    }

    CHXR5SimCards cards;
    CardRegistry registry{cards.port};
    std::shared_ptr<HXR5SimCard> sim;
    std::unique_ptr<HXR5SimFarSide> far;
};
