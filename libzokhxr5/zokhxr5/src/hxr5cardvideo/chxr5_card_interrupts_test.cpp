// The card's interrupts per channel on a simulated card: channels to kinds
// and field-ID bits, the vertical kinds that stay enabled, the set forms,
// the waits' repeat and field logic, and channels outside the tables.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>

#include "chxr5_transport_test_support.h"

namespace {

// A port whose event waits follow a script (then the inner port's), and
// that refuses the requests a test names, to drive the card's algorithms
// without depending on time.
class ScriptedPort : public HXR5CountingDevicePort {
public:
    using HXR5CountingDevicePort::HXR5CountingDevicePort;
    WaitResult WaitEvent(Event event, uint32_t timeoutMs) override {
        waits.push_back(timeoutMs);
        if (script.empty())
            return HXR5CountingDevicePort::WaitEvent(event, timeoutMs);
        const WaitResult result = script.front();
        script.pop_front();
        return result;
    }
    uint32_t IoControl(Handle handle, uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t& bytesReturned) override {
        if (refuse && refuse(code, static_cast<const uint8_t*>(in))) {
            ++requests;
            bytesReturned = 0;
            return EIO;
        }
        return HXR5CountingDevicePort::IoControl(handle, code, in, inSize, out, outSize, bytesReturned);
    }

    std::deque<WaitResult> script;
    std::vector<uint32_t> waits;  // the time-out of each wait
    std::function<bool(uint32_t code, const uint8_t* record)> refuse;
};

uint32_t Word(const uint8_t* record, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, record + offset, 4);
    return value;
}

class CardInterruptsTest : public CHXR5TransportFixture {
public:
    void SetUp() override {
        CHXR5TransportFixture::SetUp();
        scripted = std::make_shared<ScriptedPort>(cards.port);
        scriptedCard = std::make_unique<CHXR5Card>(0, "", scripted);
        ASSERT_TRUE(scriptedCard->IsOpen());
    }
    void TearDown() override {
        scriptedCard.reset();
        CHXR5TransportFixture::TearDown();
    }
    bool Enabled(uint32_t kind) {
        HXR5SimCard::Guard guard(*sim);
        return sim->Shared().interrupts.enabled[kind] != 0;
    }
    void SetEnabled(uint32_t kind, bool on) {
        HXR5SimCard::Guard guard(*sim);
        ASSERT_EQ(sim->SetInterruptEnabledLocked(kind, on), 0u);
    }
    // Fires and waits (boundedly) until the card's event of the kind is signalled.
    void FireAndAwait(HXR5InterruptKind kind) {
        Fire(kind);
        pollfd p{card->GetInterruptEventDescriptor(kind), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, kHXR5SimWaitBoundMs), 1);
    }

    std::shared_ptr<ScriptedPort> scripted;
    std::unique_ptr<CHXR5Card> scriptedCard;
};

// Each channel's kinds and field bits, as the requests show them.
TEST_F(CardInterruptsTest, ChannelsMapToTheirKindsAndFieldBits) {
    const uint32_t outputKinds[8] = {0, 34, 35, 36, 37, 38, 39, 40};
    const uint32_t inputKinds[8] = {2, 3, 24, 25, 29, 30, 31, 32};
    struct Bit {
        uint32_t reg, bit;
    };
    const Bit outputBits[8] = {{21, 23}, {21, 5}, {21, 3}, {21, 1}, {265, 9}, {265, 7}, {265, 5}, {265, 3}};
    const Bit inputBits[8] = {{21, 21}, {21, 19}, {265, 21}, {265, 19}, {265, 17}, {265, 15}, {265, 13}, {265, 11}};
    for (uint32_t c = 0; c < 8; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        const HXR5Channel channel = HXR5Channel(c);
        std::vector<HXR5SimTraceEntry> sent = Traced([&] {
            EXPECT_TRUE(card->EnableOutputInterrupt(channel));
            EXPECT_TRUE(card->EnableInputInterrupt(channel));
            EXPECT_TRUE(card->SubscribeOutputVerticalEvent(channel));
            EXPECT_TRUE(card->SubscribeInputVerticalEvent(channel));
        });
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(HXR5SimTraceWord(sent[0], 28), outputKinds[c]);
        EXPECT_EQ(HXR5SimTraceWord(sent[1], 28), inputKinds[c]);
        EXPECT_EQ(HXR5SimTraceWord(sent[2], 32), outputKinds[c]);
        EXPECT_EQ(HXR5SimTraceWord(sent[3], 32), inputKinds[c]);

        for (const bool output : {true, false}) {
            const Bit& b = output ? outputBits[c] : inputBits[c];
            for (const uint32_t value : {0u, 1u}) {
                SetSimRegister(b.reg, value << b.bit);
                uint32_t field = 7;
                sent = Traced([&] {
                    EXPECT_TRUE(output ? card->GetOutputFieldID(channel, field)
                                       : card->GetInputFieldID(channel, field));
                });
                EXPECT_EQ(field, value) << (output ? "output" : "input");
                ASSERT_EQ(sent.size(), 1u);
                EXPECT_EQ(sent[0].detail, b.reg);
            }
        }
    }
}

// A channel outside the eight-entry tables is refused by every per-channel
// operation, without a request.
TEST_F(CardInterruptsTest, AChannelOutsideTheTablesIsRefused) {
    const HXR5Channel bad = HXR5Channel(8);
    uint32_t value = 9;
    struct Row {
        const char* operation;
        std::function<bool()> call;
    };
    const Row rows[] = {
        {"EnableOutputInterrupt", [&] { return card->EnableOutputInterrupt(bad); }},
        {"EnableInputInterrupt", [&] { return card->EnableInputInterrupt(bad); }},
        {"DisableOutputInterrupt", [&] { return card->DisableOutputInterrupt(bad); }},
        {"DisableInputInterrupt", [&] { return card->DisableInputInterrupt(bad); }},
        {"SubscribeOutputVerticalEvent", [&] { return card->SubscribeOutputVerticalEvent(bad); }},
        {"SubscribeInputVerticalEvent", [&] { return card->SubscribeInputVerticalEvent(bad); }},
        {"UnsubscribeOutputVerticalEvent", [&] { return card->UnsubscribeOutputVerticalEvent(bad); }},
        {"UnsubscribeInputVerticalEvent", [&] { return card->UnsubscribeInputVerticalEvent(bad); }},
        {"GetOutputVerticalInterruptCount", [&] { return card->GetOutputVerticalInterruptCount(value, bad); }},
        {"GetInputVerticalInterruptCount", [&] { return card->GetInputVerticalInterruptCount(value, bad); }},
        {"GetOutputVerticalEventCount", [&] { return card->GetOutputVerticalEventCount(value, bad); }},
        {"GetInputVerticalEventCount", [&] { return card->GetInputVerticalEventCount(value, bad); }},
        {"SetOutputVerticalEventCount", [&] { return card->SetOutputVerticalEventCount(1, bad); }},
        {"SetInputVerticalEventCount", [&] { return card->SetInputVerticalEventCount(1, bad); }},
        {"GetOutputFieldID", [&] { return card->GetOutputFieldID(bad, value); }},
        {"GetInputFieldID", [&] { return card->GetInputFieldID(bad, value); }},
        {"WaitForOutputVerticalInterrupt", [&] { return card->WaitForOutputVerticalInterrupt(bad, 1); }},
        {"WaitForInputVerticalInterrupt", [&] { return card->WaitForInputVerticalInterrupt(bad, 1); }},
        {"SubscribeEvent 41", [&] { return card->SubscribeEvent(HXR5InterruptKind(41)); }},
        {"UnsubscribeEvent 41", [&] { return card->UnsubscribeEvent(HXR5InterruptKind(41)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        value = 9;
        EXPECT_TRUE(Traced([&] { EXPECT_FALSE(row.call()); }).empty());
        if (std::string(row.operation).find("FieldID") != std::string::npos) {
            EXPECT_EQ(value, 2u) << "the unknown field";
        } else if (std::string(row.operation).find("Get") == 0) {
            EXPECT_EQ(value, 0u);
        }
    }
}

// The vertical kinds stay enabled: disabling one is true without a request;
// any other kind, 41 included, goes to the driver.
TEST_F(CardInterruptsTest, VerticalKindsAreNeverDisabled) {
    EXPECT_TRUE(Traced([&] { EXPECT_TRUE(card->DisableInputInterrupt(HXR5_CHANNEL4)); }).empty());
    EXPECT_TRUE(Enabled(eInput4));
    EXPECT_TRUE(Traced([&] { EXPECT_TRUE(card->DisableInterrupt(eOutput8)); }).empty());
    std::vector<HXR5SimTraceEntry> sent = Traced([&] { EXPECT_TRUE(card->DisableInterrupt(eAudio)); });
    ASSERT_EQ(sent.size(), 1u);
    HXR5ExpectRequest(sent[0], {kInterruptCode, 32, 32, {{20, 2}, {28, 4}}});
    sent = Traced([&] { EXPECT_FALSE(card->DisableInterrupt(HXR5InterruptKind(41))) << "the driver refuses it"; });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(HXR5SimTraceWord(sent[0], 28), 41u);
}

// The set forms try every channel in ascending order and fail when one did.
TEST_F(CardInterruptsTest, TheSetFormsTryEveryChannel) {
    for (uint32_t kind : {eInput1, eInput3, eInput6})
        SetEnabled(kind, false);
    scripted->refuse = [](uint32_t code, const uint8_t* record) {
        return code == kInterruptCode && Word(record, 28) == eInput3;
    };
    const uint32_t before = scripted->requests;
    EXPECT_FALSE(scriptedCard->EnableInputInterrupt(HXR5ChannelSet{HXR5_CHANNEL6, HXR5_CHANNEL1, HXR5_CHANNEL3}));
    EXPECT_EQ(scripted->requests - before, 3u);
    EXPECT_TRUE(Enabled(eInput1));
    EXPECT_FALSE(Enabled(eInput3));
    EXPECT_TRUE(Enabled(eInput6));
    EXPECT_TRUE(scriptedCard->EnableInputInterrupt(HXR5ChannelSet{}));

    std::vector<HXR5SimTraceEntry> sent = Traced([&] {
        EXPECT_TRUE(card->SubscribeOutputVerticalEvent(HXR5ChannelSet{HXR5_CHANNEL8, HXR5_CHANNEL2}));
        EXPECT_TRUE(card->UnsubscribeOutputVerticalEvent(HXR5ChannelSet{HXR5_CHANNEL8, HXR5_CHANNEL2}));
    });
    std::vector<uint32_t> kinds;
    for (const HXR5SimTraceEntry& e : sent)
        if (e.controlCode == kEventCode)
            kinds.push_back(HXR5SimTraceWord(e, 32));
    EXPECT_EQ(kinds, (std::vector<uint32_t>{34, 40, 34, 40}));
}

// A wait of N vertical interrupts makes N waits of one field each and stops
// at the first that times out; repeat count 0 waits for none.
TEST_F(CardInterruptsTest, AVerticalWaitCountsItsRepeats) {
    ASSERT_TRUE(scriptedCard->SubscribeOutputVerticalEvent(HXR5_CHANNEL1));
    using W = HXR5DevicePort::WaitResult;
    EXPECT_FALSE(scriptedCard->WaitForOutputVerticalInterrupt(HXR5_CHANNEL1, 0));
    EXPECT_TRUE(scripted->waits.empty());

    scripted->script = {W::Signalled, W::Signalled, W::Signalled, W::Signalled};
    EXPECT_TRUE(scriptedCard->WaitForOutputVerticalInterrupt(HXR5_CHANNEL1, 3));
    EXPECT_EQ(scripted->waits, (std::vector<uint32_t>{50, 50, 50}));
    uint32_t kept = 0;
    ASSERT_TRUE(scriptedCard->GetOutputVerticalEventCount(kept, HXR5_CHANNEL1));
    EXPECT_EQ(kept, 3u);
    ASSERT_TRUE(scriptedCard->SetOutputVerticalEventCount(10, HXR5_CHANNEL1));
    ASSERT_TRUE(scriptedCard->GetOutputVerticalEventCount(kept, HXR5_CHANNEL1));
    EXPECT_EQ(kept, 10u);

    scripted->waits.clear();
    scripted->script = {W::Signalled, W::TimedOut, W::Signalled};
    EXPECT_FALSE(scriptedCard->WaitForOutputVerticalInterrupt(HXR5_CHANNEL1, 3));
    EXPECT_EQ(scripted->waits.size(), 2u) << "stops at the first wait that times out";
}

// A field wait: one interrupt, then one look at the field, and a second
// interrupt only when the field was not the one asked for.
TEST_F(CardInterruptsTest, AFieldWaitLooksAtTheFieldOnce) {
    ASSERT_TRUE(card->SubscribeInputVerticalEvent(HXR5_CHANNEL8));
    auto statusReads = [](const std::vector<HXR5SimTraceEntry>& sent) {
        return std::count_if(sent.begin(), sent.end(), [](const HXR5SimTraceEntry& e) {
            return e.controlCode == kRegisterCode && e.detail == 265;
        });
    };
    uint32_t kept = 0;
    // Field 1 asked, field 1 found: one wait.
    SetSimRegister(265, 0);
    FireAndAwait(eInput8);  // kRegStatus2 bit 11 becomes 1
    std::vector<HXR5SimTraceEntry> sent = Traced([&] { EXPECT_TRUE(card->WaitForInputFieldID(1, HXR5_CHANNEL8)); });
    EXPECT_EQ(statusReads(sent), 1);
    ASSERT_TRUE(card->GetInputVerticalEventCount(kept, HXR5_CHANNEL8));
    EXPECT_EQ(kept, 1u);

    // Field 1 asked, field 0 found: a second wait, whose result is returned
    // (here no interrupt comes) and the field is not read again.
    FireAndAwait(eInput8);  // bit 11 back to 0
    sent = Traced([&] { EXPECT_FALSE(card->WaitForInputFieldID(1, HXR5_CHANNEL8)); });
    EXPECT_EQ(statusReads(sent), 1);
    ASSERT_TRUE(card->GetInputVerticalEventCount(kept, HXR5_CHANNEL8));
    EXPECT_EQ(kept, 2u) << "the first wait was signalled";

    // A field that cannot be read never matches.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, 265, EIO, 0), 0u);
    uint32_t field = 0;
    EXPECT_FALSE(card->GetOutputFieldID(HXR5_CHANNEL5, field));
    EXPECT_EQ(field, 2u);
}

TEST_F(CardInterruptsTest, CountsAndControlRegisters) {
    for (int i = 0; i < 4; ++i)
        Fire(eOutput3);
    uint32_t count = 0;
    ASSERT_TRUE(card->GetOutputVerticalInterruptCount(count, HXR5_CHANNEL3));
    EXPECT_EQ(count, 4u);
    ASSERT_TRUE(card->GetInputVerticalInterruptCount(count, HXR5_CHANNEL3));
    EXPECT_EQ(count, 0u);

    SetSimRegister(kRegVidIntControl, 0x1234);
    SetSimRegister(kRegVidIntControl2, 0x5678);
    uint32_t control = 0, control2 = 0;
    ASSERT_TRUE(card->ReadVideoInterruptControl(control, control2));
    EXPECT_EQ(control, 0x1234u);
    EXPECT_EQ(control2, 0x5678u);
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, kRegVidIntControl2, EIO, 1), 0u);
    control = control2 = 0;
    EXPECT_FALSE(card->ReadVideoInterruptControl(control, control2));
    EXPECT_EQ(control, 0x1234u) << "the first read is kept";
}

}  // namespace
