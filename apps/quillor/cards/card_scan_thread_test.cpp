// The card registry and the card-scan thread on simulated cards: card ids
// and their serial-number wait, entries added, replaced and removed as cards
// come, move and go, and a serial wait that never holds the registry.
#include "card_scan_thread.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include "card_registry.h"
#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "hxr5_sim_shared_object.h"
#include "log_capture_test_support.h"
#include "steady_clock.h"
#include "zok_log_text.h"
#include "zok_wait_test_support.h"

namespace {

const std::string kModel = HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false);
const std::string kOtherModel = HXR5DeviceIDToString(DEVICE_ID_TIBUWQI, false);

class CardScanTest : public ::testing::Test {
public:
    void SetUp() override {
        HXR5DevicePort::SetDefault(cards.port);
        registry.clear();
    }
    void TearDown() override {
        registry.clear();
        HXR5DevicePort::SetDefault(nullptr);
    }
    int Add(const std::string& preset, const std::string& serial = "", uint32_t serialDelayMs = 0, int slot = -1) {
        HXR5SimProfile::Options options = CHXR5SimCards::Profile(preset, serial);
        options.serialDelayMs = serialDelayMs;
        const int added = cards.Add(options, slot);
        EXPECT_GE(added, 0) << cards.bus.error;
        return added;
    }
    void Pass() { CardScanThread::scanPass(registry, cards.port, running, state); }

    CHXR5SimCards cards;
    CardRegistry registry{cards.port};
    std::atomic<bool> running{true};
    CardScanThread::PassState state;
};

double secondsSince(int64_t startNs) { return double(SteadyClock::nowNs() - startNs) / 1e9; }

TEST_F(CardScanTest, CardIdsAndTheSerialWaitOfTheTunnelsCard) {
    Add("mailbox", "QX0001ZOK0000042");
    Add("legacy");
    Add("mailbox", "QX0001ZOK0000077", 300);
    CHXR5Card card(0);
    EXPECT_EQ(makeCardId(card), kModel + "_QX0001ZOK0000042");

    // Another device without a serial: one try, no wait, one warning.
    LogCapture log;
    CHXR5Card other(1);
    int64_t start = SteadyClock::nowNs();
    EXPECT_EQ(makeCardId(other), "1_" + kOtherModel + "_NOSERIAL");
    EXPECT_LT(secondsSince(start), 0.25);
    const std::string text = log.take();
    EXPECT_NE(text.find("No serial number retrieved for HXR5 card: " + kOtherModel), std::string::npos) << text;

    // The tunnel's card whose serial appears late is waited for.
    CHXR5Card late(2);
    EXPECT_EQ(makeCardId(late), kModel + "_QX0001ZOK0000077");

    // A stop ends the wait.
    Add("mailbox", "QX0001ZOK0000099", 60000);
    CHXR5Card never(3);
    std::atomic<bool> stopping{true};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stopping.store(false);
    });
    start = SteadyClock::nowNs();
    EXPECT_EQ(makeCardId(never, &stopping), "3_" + kModel + "_NOSERIAL");
    stopper.join();
    EXPECT_LT(secondsSince(start), 20.0);
}

TEST_F(CardScanTest, EntriesHoldTheirCardAndDescribeIt) {
    Add("mailbox", "QX0001ZOK0000042");
    Add("mailbox");
    ASSERT_TRUE(registry.insert("b", 0));
    ASSERT_TRUE(registry.insert("a", 1));
    EXPECT_FALSE(registry.insert("a", 1)) << "same id at the same index: nothing";
    const CardEntryPtr a = registry.find("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(registry.getAt(0), a) << "in id order";
    EXPECT_EQ(registry.getAt(2), nullptr);
    EXPECT_EQ(registry.count(), 2u);
    EXPECT_EQ(registry.getAt(1)->getDescription(), "0 - " + kModel + " (QX0001ZOK0000042)");
    EXPECT_EQ(a->getDescription(), "1 - " + kModel);
    EXPECT_EQ(uint32_t(a->getDeviceId()), 0x11001400u);

    // The same id at another index: a new entry, the old one still valid for its holder.
    ASSERT_TRUE(registry.insert("a", 0));
    EXPECT_NE(registry.find("a"), a);
    EXPECT_EQ(registry.find("a")->getIndex(), 0);
    EXPECT_EQ(a->getIndex(), 1);
    EXPECT_TRUE(a->getCard()->IsOpen());
    EXPECT_TRUE(registry.remove("a"));
    EXPECT_FALSE(registry.remove("a"));

    CardEntry empty(4, "x", nullptr);
    EXPECT_EQ(empty.getDescription(), "Unknown");
    EXPECT_EQ(empty.getSerialNumber(), "");
    EXPECT_EQ(uint32_t(empty.getDeviceId()), 0xFFFFFFFFu);
}

TEST_F(CardScanTest, ThePassFollowsCardsThatComeMoveAndGo) {
    Add("mailbox", "QX0001ZOK0000042");
    Add("legacy", "AB123456");
    Pass();
    const std::string mailbox = kModel + "_QX0001ZOK0000042";
    const std::string legacy = kOtherModel + "_AB123456";
    EXPECT_EQ(registry.ids(), std::vector<std::string>({mailbox, legacy}));
    const CardEntryPtr first = registry.find(legacy);

    // Nothing changed: no card is opened for the registry.
    const uint64_t generation = registry.generation();
    Pass();
    EXPECT_EQ(registry.generation(), generation);
    EXPECT_EQ(registry.find(legacy), first);

    // The first card goes: its entry leaves, the other moves to index 0.
    ASSERT_EQ(cards.bus.bus->RemoveCard(0), 0);
    LogCapture log;
    Pass();
    EXPECT_EQ(registry.ids(), std::vector<std::string>({legacy}));
    EXPECT_EQ(registry.find(legacy)->getIndex(), 0);
    EXPECT_NE(registry.find(legacy), first);
    EXPECT_NE(log.take().find("HXR5 card gone: " + mailbox), std::string::npos);

    // It comes back into its slot, before the other again.
    Add("mailbox", "QX0001ZOK0000042", 0, 0);
    Pass();
    EXPECT_EQ(registry.ids(), std::vector<std::string>({mailbox, legacy}));
    EXPECT_EQ(registry.find(mailbox)->getIndex(), 0);
    EXPECT_EQ(registry.find(legacy)->getIndex(), 1);

    // A card swapped for another between two passes is seen too.
    ASSERT_EQ(cards.bus.bus->RemoveCard(1), 0);
    Add("legacy", "CD654321", 0, 1);
    Pass();
    EXPECT_EQ(registry.ids(), std::vector<std::string>({mailbox, kOtherModel + "_CD654321"}));
}

// A card removed and put back at its slot between two passes is listed as
// before (same index, model and serial); its entry's card object refers to
// the card that went and answers nothing, so the pass opens the card anew.
TEST_F(CardScanTest, ACardPutBackAtItsSlotBetweenTwoPassesIsOpenedAgain) {
    Add("mailbox", "QX0001ZOK0000042");
    Add("legacy", "AB123456");
    Pass();
    const std::string mailbox = kModel + "_QX0001ZOK0000042";
    const std::string legacy = kOtherModel + "_AB123456";
    const CardEntryPtr before = registry.find(mailbox), other = registry.find(legacy);
    ASSERT_TRUE(before && other);
    EXPECT_TRUE(before->answers());

    ASSERT_EQ(cards.bus.bus->RemoveCard(0), 0);
    Add("mailbox", "QX0001ZOK0000042", 0, 0);
    EXPECT_FALSE(before->answers()) << "a handle of the removed card";
    const uint64_t generation = registry.generation();
    LogCapture log;
    Pass();
    const CardEntryPtr after = registry.find(mailbox);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->getIndex(), 0);
    EXPECT_TRUE(after->answers());
    EXPECT_EQ(after->getSerialNumber(), "QX0001ZOK0000042");
    EXPECT_EQ(registry.find(legacy), other) << "the card that stayed keeps its entry";
    EXPECT_EQ(registry.generation(), generation + 1) << "one change: the entry replaced";
    EXPECT_NE(log.take().find("HXR5 card opened again (its card object no longer answered): " + mailbox),
              std::string::npos);

    // Settled: the next pass changes nothing.
    Pass();
    EXPECT_EQ(registry.find(mailbox), after);
    EXPECT_EQ(registry.generation(), generation + 1);
}

// A card whose object's record is garbled under the registry goes, and its
// gone line says why.
TEST_F(CardScanTest, ACardWhoseRecordIsGarbledGoesSayingWhy) {
    const struct {
        const char* what;
        size_t offset;
        size_t bytes;
    } rows[] = {
        {"its magic", 0, 4},
        {"its whole head, the lock among it", 0, 64},
        {"where a FIFO's words lie", offsetof(HXR5SimCardShared, toCard) + offsetof(HXR5SimFifoShared, wordsOffset), 8},
    };
    const std::string mailbox = kModel + "_QX0001ZOK0000042";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        registry.clear();
        state = {};
        Add("mailbox", "QX0001ZOK0000042", 0, 0);
        Pass();
        ASSERT_NE(registry.find(mailbox), nullptr);
        HXR5SimSharedObject object;
        ASSERT_EQ(object.Open(cards.bus.bus->Members().at(0).objectName), 0);
        std::memset(static_cast<uint8_t*>(object.Address()) + row.offset, 0xA5, row.bytes);
        LogCapture log;
        Pass();
        EXPECT_EQ(registry.find(mailbox), nullptr);
        const std::string text = log.take();
        EXPECT_NE(text.find("HXR5 card gone: " + mailbox +
                            ": its card object is damaged (the card's shared object is "
                            "damaged"),
                  std::string::npos)
            << text;
        ASSERT_EQ(cards.bus.bus->RemoveCard(0), 0);
    }
}

// One card whose object is cut short among healthy ones (a card of the
// tunnel's model behind it, and one of another model without a serial
// number): it goes, saying why, and its device is named once as one that
// cannot be read; the others keep their entries (the very same ones, so
// their tunnels are not touched), none of them is said to be gone, and the
// card without a serial number is not warned of again.
TEST_F(CardScanTest, ADamagedCardIsTheTroubleOfThatCardAlone) {
    Add("mailbox", "AA000001");
    Add("mailbox", "AA000002");
    Add("legacy");
    const std::string damaged = kModel + "_AA000001", healthy = kModel + "_AA000002",
                      other = "2_" + kOtherModel + "_NOSERIAL";
    LogCapture log;
    Pass();
    ASSERT_EQ(registry.ids(), std::vector<std::string>({other, damaged, healthy}));
    const CardEntryPtr healthyEntry = registry.find(healthy), otherEntry = registry.find(other);

    ASSERT_EQ(cards.bus.CutShort(0, 4096), 0);
    // A few passes, as the thread makes them: the first may still list the
    // card (as one whose device ID reads as not found).
    for (int i = 0; i < 4; ++i)
        Pass();
    EXPECT_EQ(registry.ids(), std::vector<std::string>({other, healthy}));
    EXPECT_EQ(registry.find(healthy), healthyEntry) << "the healthy card's entry was replaced";
    EXPECT_EQ(registry.find(other), otherEntry);
    EXPECT_TRUE(healthyEntry->answers());
    const std::string text = log.take();
    EXPECT_EQ(occurrencesOf(text, "HXR5 card gone: " + damaged +
                                      ": its card object is damaged (the card's shared "
                                      "object is damaged"),
              1u)
        << text;
    EXPECT_EQ(occurrencesOf(text, "HXR5 card gone"), 1u) << text;
    HXR5DeviceInterfaceMember member;
    ASSERT_EQ(cards.port->GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, 0, member), 0u);
    EXPECT_EQ(occurrencesOf(text, "HXR5 card at device index 0 (" + ZOKLogText::Escape(member.instanceID) +
                                      ") cannot be read: the card's shared object is damaged"),
              1u)
        << text;
    EXPECT_EQ(occurrencesOf(text, "cannot be read"), 1u) << text;
    EXPECT_EQ(occurrencesOf(text, "No serial number retrieved for HXR5 card: " + kOtherModel), 1u) << text;

    // Another card comes behind them: the card without a serial number is not warned of again.
    Add("mailbox", "AA000003");
    Pass();
    EXPECT_NE(registry.find(kModel + "_AA000003"), nullptr);
    EXPECT_EQ(registry.find(healthy), healthyEntry);
    const std::string later = log.take();
    EXPECT_EQ(later.find("No serial number retrieved"), std::string::npos) << later;
    EXPECT_EQ(later.find("HXR5 card gone"), std::string::npos) << later;
    EXPECT_EQ(later.find("cannot be read"), std::string::npos) << later;
}

// A server that starts beside a card that cannot be read: its first look
// lists the healthy card and names the other with why, once; the thread's
// passes then enter the healthy card and do not name the other again.
TEST_F(CardScanTest, TheFirstLookBesideADamagedCardNamesItOnce) {
    Add("mailbox", "AA000001");
    Add("mailbox", "AA000002");
    ASSERT_EQ(cards.bus.CutShort(0, 4096), 0);
    LogCapture log;
    CardScanThread scan(registry, cards.port);
    const std::vector<CardScanThread::Listed> listed = scan.listDevices();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].index, 1u);
    EXPECT_EQ(listed[0].serial, "AA000002");
    std::string text = log.take();
    EXPECT_EQ(occurrencesOf(text, "HXR5 card at device index 0 ("), 1u) << text;
    EXPECT_NE(text.find(") cannot be read: the card's shared object is damaged"), std::string::npos) << text;

    std::string why;
    ASSERT_TRUE(scan.start(why)) << why;
    ASSERT_TRUE(ZOKWaitUntil([&] { return registry.find(kModel + "_AA000002") != nullptr; }));
    const uint64_t passes = scan.getPasses();
    ASSERT_TRUE(ZOKWaitUntil([&] { return scan.getPasses() >= passes + 2; }));
    scan.stop();
    EXPECT_EQ(registry.ids(), std::vector<std::string>({kModel + "_AA000002"}));
    text = log.take();
    EXPECT_EQ(text.find("cannot be read"), std::string::npos) << text;
}

// Another thread that keeps a simulated card's lock from its start until
// letGo (the lock tells it apart from the test's thread as it would another
// process).
class LockKeeper {
public:
    explicit LockKeeper(std::shared_ptr<HXR5SimCard> card) : card(std::move(card)) {
        thread = std::thread([this] {
            HXR5SimCard::Guard guard(*this->card);
            holding.store(guard.Held());
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    }
    ~LockKeeper() { letGo(); }
    bool held() {
        return ZOKWaitUntil([&] { return holding.load(); });
    }
    void letGo() {
        release.store(true);
        if (thread.joinable())
            thread.join();
    }
    bool keeps() const { return thread.joinable(); }

private:
    std::shared_ptr<HXR5SimCard> card;
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread thread;
};

// A port that runs a step of the test just before its next request.
class StepBeforeRequestPort : public HXR5CountingDevicePort {
public:
    using HXR5CountingDevicePort::HXR5CountingDevicePort;
    uint32_t IoControl(Handle handle, uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t& bytesReturned) override {
        if (const std::function<void()> step = std::exchange(beforeRequest, nullptr))
            step();
        return HXR5CountingDevicePort::IoControl(handle, code, in, inSize, out, outSize, bytesReturned);
    }
    std::function<void()> beforeRequest;
};

// A card whose lock another process keeps cannot be listed while it is
// kept, but it is not gone: its entry stays, the pass says once that it is
// busy and why, and once the lock is free the same entry answers again. So
// also when the lock is let go in the middle of a pass: after the scan
// found it kept, before the pass asks the entry's card why it was not listed.
TEST_F(CardScanTest, ACardWhoseLockIsKeptIsBusyNotGone) {
    const struct {
        const char* when;
        bool duringThePass;
    } rows[] = {
        {"the lock let go between two passes", false},
        {"the lock let go after the scan's look, before the entry's card is asked", true},
    };
    const std::string mailbox = kModel + "_QX0001ZOK0000042";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.when);
        // The entries' cards reach the card through a port of their own.
        const auto entryPort = std::make_shared<StepBeforeRequestPort>(cards.port);
        CardRegistry entries(entryPort);
        CardScanThread::PassState passState;
        const auto pass = [&] { CardScanThread::scanPass(entries, cards.port, running, passState); };
        Add("mailbox", "QX0001ZOK0000042", 0, 0);
        pass();
        const CardEntryPtr before = entries.find(mailbox);
        ASSERT_TRUE(before);
        LockKeeper keeper(cards.Sim(0));
        ASSERT_TRUE(keeper.held()) << "the other thread did not get the card's lock";
        LogCapture log;
        if (row.duringThePass) {
            entryPort->beforeRequest = [&] { keeper.letGo(); };
            pass();
            ASSERT_FALSE(keeper.keeps()) << "the pass never asked the entry's card";
        } else {
            pass();
            pass();
            EXPECT_EQ(entries.find(mailbox), before) << "the entry stays while the lock is kept";
            keeper.letGo();
        }
        std::string text = log.take();
        EXPECT_EQ(entries.find(mailbox), before) << text;
        EXPECT_EQ(text.find("HXR5 card gone"), std::string::npos) << text;
        EXPECT_EQ(text.find("cannot be read"), std::string::npos) << "its busy line says why" << text;
        EXPECT_EQ(occurrencesOf(
                      text, "HXR5 card " + mailbox + " is busy, not gone: the card's lock was not free within 500 ms"),
                  1u)
            << text;

        pass();
        pass();
        text = log.take();
        EXPECT_EQ(occurrencesOf(text, "HXR5 card " + mailbox + " answers again: its lock is free"), 1u) << text;
        EXPECT_EQ(text.find("HXR5 card gone"), std::string::npos) << text;
        EXPECT_EQ(entries.find(mailbox), before);
        EXPECT_TRUE(before->answers());
        entries.clear();
        ASSERT_EQ(cards.bus.bus->RemoveCard(0), 0);
    }
}

// The server's first look: what is listed, without a serial-number wait and
// without entering anything in the registry.
TEST_F(CardScanTest, TheFirstLookListsWithoutWaitingOrEntering) {
    Add("mailbox", "QX0001ZOK0000042", 60000);
    Add("legacy", "AB123456");
    CardScanThread scan(registry, cards.port);
    const int64_t start = SteadyClock::nowNs();
    const std::vector<CardScanThread::Listed> listed = scan.listDevices();
    EXPECT_LT(secondsSince(start), 20.0) << "the look waited for a serial number";
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].index, 0u);
    EXPECT_EQ(listed[0].deviceID, 0x11001400u);
    EXPECT_EQ(listed[1].index, 1u);
    EXPECT_EQ(listed[1].deviceID, 0x10266400u);
    EXPECT_EQ(listed[1].serial, "AB123456");
    EXPECT_EQ(registry.count(), 0u);
    EXPECT_FALSE(scan.isRunning());
}

TEST_F(CardScanTest, ASerialWaitNeverHoldsTheRegistry) {
    Add("mailbox", "QX0001ZOK0000042");
    Add("mailbox", "QX0001ZOK0000077", 800);
    CardScanThread scan(registry, cards.port);
    std::string why;
    ASSERT_TRUE(scan.start(why)) << why;
    const std::string known = kModel + "_QX0001ZOK0000042";
    ASSERT_TRUE(ZOKWaitUntil([&] { return registry.find(known) != nullptr; }));
    // The scan now waits for the second card's serial; the registry answers meanwhile.
    for (int i = 0; i < 5 && !registry.find(kModel + "_QX0001ZOK0000077"); ++i) {
        const int64_t start = SteadyClock::nowNs();
        EXPECT_EQ(registry.find(known)->getId(), known);
        EXPECT_GE(registry.count(), 1u);
        EXPECT_LT(secondsSince(start), 0.5) << "a registry call waited for the scan";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ZOKWaitUntil([&] { return registry.find(kModel + "_QX0001ZOK0000077") != nullptr; }));
    EXPECT_TRUE(scan.isRunning());
    const int64_t start = SteadyClock::nowNs();
    scan.stop();
    EXPECT_FALSE(scan.isRunning());
    EXPECT_LT(secondsSince(start), 20.0) << "a stop ends the pause between passes";
}

// A pass that changes the registry (a card comes, a card goes) sets the
// news event the run loop watches; passes that find all as it was do not.
TEST_F(CardScanTest, APassThatChangesTheRegistrySetsItsNews) {
    Add("mailbox", "QX0001ZOK0000042");
    CardScanThread scan(registry, cards.port);
    std::string why;
    ASSERT_TRUE(scan.start(why)) << why;
    EXPECT_TRUE(scan.registryChanged().wait(kZOKWaitBoundMs)) << "the first card";
    const uint64_t passes = scan.getPasses();
    ASSERT_TRUE(ZOKWaitUntil([&] { return scan.getPasses() >= passes + 2; }));
    EXPECT_FALSE(scan.registryChanged().wait(0)) << "nothing changed since";
    const int second = Add("mailbox", "QX0001ZOK0000077");
    EXPECT_TRUE(scan.registryChanged().wait(kZOKWaitBoundMs)) << "a card came";
    EXPECT_NE(registry.find(kModel + "_QX0001ZOK0000077"), nullptr);
    ASSERT_EQ(cards.bus.bus->RemoveCard(static_cast<uint32_t>(second)), 0);
    EXPECT_TRUE(scan.registryChanged().wait(kZOKWaitBoundMs)) << "a card went";
    EXPECT_EQ(registry.find(kModel + "_QX0001ZOK0000077"), nullptr);
    scan.stop();
}

}  // namespace
