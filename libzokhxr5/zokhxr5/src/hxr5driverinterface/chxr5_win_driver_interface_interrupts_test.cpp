// Interrupts through the kernel-driver transport on a simulated card: the
// records of enabling, subscribing and counting, one event per subscribed
// kind, waits that end at the interrupt (or at their time-out), and the
// unsubscriptions of a close.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>

#include "chxr5_transport_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// One field at 59.94 Hz.
constexpr uint64_t kFieldNs = 1000000000ull * 1001 / 60000;
constexpr double kFieldMs = kFieldNs / 1e6;

class InterruptTransportTest : public CHXR5TransportFixture {
public:
    void Tick(HXR5InterruptKind kind, uint64_t periodNs) { ASSERT_EQ(sim->SetTicker(kind, periodNs), 0u); }
};

HXR5ExpectedRequest Subscription(uint32_t flags, uint32_t kind) {
    return {kEventCode, 40, 40, {{16, 11}, {20, flags}, {32, kind}, {36, 0}}};
}

TEST_F(InterruptTransportTest, EachOperationSendsItsRecord) {
    uint32_t count = 0;
    struct Row {
        const char* operation;
        std::function<bool()> call;
        HXR5ExpectedRequest request;
    };
    const Row rows[] = {
        {"enable eAudio",
         [&] { return card->ConfigureInterrupt(true, eAudio); },
         {kInterruptCode, 32, 32, {{16, 3}, {20, 1}, {24, 0}, {28, 4}}}},
        {"disable eAudio",
         [&] { return card->ConfigureInterrupt(false, eAudio); },
         {kInterruptCode, 32, 32, {{16, 3}, {20, 2}, {24, 0}, {28, 4}}}},
        {"count of eInput3",
         [&] { return card->GetInterruptCount(eInput3, count); },
         {kEventCode, 40, 40, {{16, 11}, {20, 1}, {24, 0}, {28, 0}, {32, 12}, {36, 24}}}},
        {"subscribe eOutput2", [&] { return card->SubscribeEvent(eOutput2); }, Subscription(1, 34)},
        {"unsubscribe eOutput2", [&] { return card->UnsubscribeEvent(eOutput2); }, Subscription(2, 34)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        const std::vector<HXR5SimTraceEntry> sent = Traced([&] { EXPECT_TRUE(row.call()); });
        ASSERT_EQ(sent.size(), 1u);
        HXR5ExpectRequest(sent[0], row.request);
    }
}

TEST_F(InterruptTransportTest, TheDriversCountComesBack) {
    for (int i = 0; i < 3; ++i)
        Fire(eInput2);
    uint32_t count = 99;
    ASSERT_TRUE(card->GetInterruptCount(eInput2, count));
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultControlCode, kEventCode, EIO, 1), 0u);
    EXPECT_FALSE(card->GetInterruptCount(eInput2, count));
    EXPECT_EQ(count, 3u) << "left alone on failure";
    EXPECT_TRUE(HasError("GetInterruptCount", "interruptType=3 failed: " + cards.port->ErrorText(EIO)));
    EXPECT_FALSE(card->GetInterruptCount(eInput2, static_cast<uint32_t*>(nullptr)));
}

// One event per kind: a second subscription and an unsubscription of nothing
// make no request; each unsubscription closes its event; subscribing resets
// the kind's kept count; a close unsubscribes every kind still subscribed.
TEST_F(InterruptTransportTest, SubscriptionsBalance) {
    ASSERT_TRUE(card->SetInterruptEventCount(eInput1, 5));
    std::vector<HXR5SimTraceEntry> sent = Traced([&] {
        EXPECT_TRUE(card->SubscribeEvent(eInput1));
        EXPECT_TRUE(card->SubscribeEvent(eInput1));
    });
    ASSERT_EQ(sent.size(), 1u) << "the second subscription is the first's";
    const CHXR5DriverInterface::EventHandle event = card->GetInterruptEvent(eInput1);
    ASSERT_NE(event, HXR5DevicePort::kNoEvent);
    EXPECT_EQ(HXR5SimTraceWord(sent[0], 24) | uint64_t(HXR5SimTraceWord(sent[0], 28)) << 32, event)
        << "the event handed to the driver";
    uint32_t kept = 7;
    ASSERT_TRUE(card->GetInterruptEventCount(eInput1, kept));
    EXPECT_EQ(kept, 0u) << "subscribing resets the kept count";
    EXPECT_GE(cards.port->GetEventDescriptor(event), 0);

    sent = Traced([&] {
        EXPECT_TRUE(card->UnsubscribeEvent(eInput1));
        EXPECT_TRUE(card->UnsubscribeEvent(eInput1));
    });
    ASSERT_EQ(sent.size(), 1u) << "nothing to unsubscribe the second time";
    EXPECT_EQ(card->GetInterruptEvent(eInput1), HXR5DevicePort::kNoEvent);
    EXPECT_EQ(cards.port->GetEventDescriptor(event), -1) << "the event is closed";

    const HXR5InterruptKind kinds[] = {eOutput1, eInput4, eUart2Rx, eOutput8};
    for (HXR5InterruptKind kind : kinds)
        ASSERT_TRUE(card->SubscribeEvent(kind));
    std::vector<CHXR5DriverInterface::EventHandle> events;
    for (HXR5InterruptKind kind : kinds)
        events.push_back(card->GetInterruptEvent(kind));
    sent = Traced([&] { EXPECT_TRUE(card->Close()); });
    std::vector<uint32_t> unsubscribed;
    for (const HXR5SimTraceEntry& e : sent)
        if (e.controlCode == kEventCode && HXR5SimTraceWord(e, 20) == 2)
            unsubscribed.push_back(HXR5SimTraceWord(e, 32));
    EXPECT_EQ(unsubscribed, (std::vector<uint32_t>{eOutput1, eInput4, eUart2Rx, eOutput8})) << "in kind order";
    for (CHXR5DriverInterface::EventHandle e : events)
        EXPECT_EQ(cards.port->GetEventDescriptor(e), -1);
}

TEST_F(InterruptTransportTest, AFailedSubscriptionLeavesNoEvent) {
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultControlCode, kEventCode, EIO, 1), 0u);
    EXPECT_FALSE(card->SubscribeEvent(eInput5));
    EXPECT_EQ(card->GetInterruptEvent(eInput5), HXR5DevicePort::kNoEvent);
    EXPECT_TRUE(
        HasError("ConfigureSubscription", "interruptType=29 subscribe=Y failed: " + cards.port->ErrorText(EIO)));
    ASSERT_TRUE(card->SubscribeEvent(eInput5));

    // A refused unsubscription keeps the event.
    const CHXR5DriverInterface::EventHandle event = card->GetInterruptEvent(eInput5);
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultControlCode, kEventCode, EIO, 1), 0u);
    EXPECT_FALSE(card->UnsubscribeEvent(eInput5));
    EXPECT_EQ(card->GetInterruptEvent(eInput5), event);
    EXPECT_GE(cards.port->GetEventDescriptor(event), 0);
    EXPECT_TRUE(
        HasError("ConfigureSubscription", "interruptType=29 subscribe=N failed: " + cards.port->ErrorText(EIO)));

    ASSERT_EQ(sim->AddFault(kHXR5SimFaultControlCode, kInterruptCode, EPERM, 1), 0u);
    EXPECT_FALSE(card->ConfigureInterrupt(true, eDMA1));
    EXPECT_TRUE(HasError("ConfigureInterrupt", "interruptType=7 enable=Y failed: " + cards.port->ErrorText(EPERM)));
}

// On a card ticking at 59.94 Hz each wait ends at the next field: each
// returns within one field plus what a loaded machine adds (the median may
// take at most two fields, any single wait at most a second), and the field
// ID the card reports flips with every interrupt.
TEST_F(InterruptTransportTest, AVerticalWaitEndsAtTheNextField) {
    ASSERT_TRUE(card->SubscribeInputVerticalEvent(HXR5_CHANNEL1));
    Tick(eInput1, kFieldNs);
    std::vector<double> waits;
    std::vector<uint32_t> fields;
    std::vector<uint32_t> counts;
    for (int i = 0; i < 8; ++i) {
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(card->WaitForInterrupt(eInput1, 1000)) << "wait " << i;
        waits.push_back(HXR5ElapsedMs(start));
        // The field and the count of one moment: read again when an interrupt came between.
        uint32_t field = 2, before = 0, after = 1;
        for (int tries = 0; tries < 10 && before != after; ++tries) {
            ASSERT_TRUE(card->GetInputVerticalInterruptCount(before, HXR5_CHANNEL1));
            ASSERT_TRUE(card->GetInputFieldID(HXR5_CHANNEL1, field));
            ASSERT_TRUE(card->GetInputVerticalInterruptCount(after, HXR5_CHANNEL1));
        }
        ASSERT_EQ(before, after);
        fields.push_back(field);
        counts.push_back(after);
    }
    Tick(eInput1, 0);
    std::vector<double> sorted = waits;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_LE(sorted[sorted.size() / 2], 2 * kFieldMs) << "median wait";
    EXPECT_LE(sorted.back(), 1000.0);
    for (size_t i = 1; i < fields.size(); ++i)
        EXPECT_EQ(fields[i], fields[0] ^ ((counts[i] - counts[0]) & 1)) << "each interrupt flips the field, " << i;
    EXPECT_NE(std::count(fields.begin(), fields.end(), 0u), 0);
    EXPECT_NE(std::count(fields.begin(), fields.end(), 1u), 0);
    uint32_t kept = 0;
    ASSERT_TRUE(card->GetInputVerticalEventCount(kept, HXR5_CHANNEL1));
    EXPECT_EQ(kept, 8u) << "one per signalled wait";
}

// Waits that no interrupt ends run out their time-out: on a kind never
// subscribed (a sleep), on a subscribed kind whose ticker stands; a kind
// above 40 is refused at once.
TEST_F(InterruptTransportTest, WaitsWithoutAnInterruptEndAtTheirTimeOut) {
    constexpr uint32_t kTimeoutMs = 60;
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(card->WaitForInterrupt(eOutput3, kTimeoutMs)) << "never subscribed";
    EXPECT_GE(HXR5ElapsedMs(start), kTimeoutMs);

    ASSERT_TRUE(card->SubscribeEvent(eOutput3));
    Tick(eOutput3, kFieldNs);
    ASSERT_TRUE(card->WaitForInterrupt(eOutput3, 1000));
    Tick(eOutput3, 0);
    card->WaitForInterrupt(eOutput3, 0);  // a signal of the last tick, if one is pending
    start = Clock::now();
    EXPECT_FALSE(card->WaitForInterrupt(eOutput3, kTimeoutMs)) << "the ticker stands";
    EXPECT_GE(HXR5ElapsedMs(start), kTimeoutMs);

    start = Clock::now();
    EXPECT_FALSE(card->WaitForInterrupt(HXR5InterruptKind(41), 5000));
    EXPECT_LT(HXR5ElapsedMs(start), 4000.0) << "refused, not waited";
}

// The kind's event polls readable when the interrupt comes, so a caller can
// wait on it with other descriptors; the wait then takes the signal.
TEST_F(InterruptTransportTest, TheEventDescriptorPollsReadableAtTheInterrupt) {
    EXPECT_EQ(card->GetInterruptEventDescriptor(eUart1Rx), -1);
    ASSERT_TRUE(card->SubscribeEvent(eUart1Rx));
    const int fd = card->GetInterruptEventDescriptor(eUart1Rx);
    ASSERT_GE(fd, 0);
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "nothing yet";
    ASSERT_TRUE(card->ConfigureInterrupt(true, eUart1Rx));
    Fire(eUart1Rx);
    EXPECT_EQ(::poll(&p, 1, 30000), 1);
    EXPECT_TRUE(card->WaitForInterrupt(eUart1Rx, 0));
    EXPECT_FALSE(card->WaitForInterrupt(eUart1Rx, 0)) << "one signal, one wait";
}

TEST(InterruptTransportClosedTest, AClosedObjectMakesNoRequest) {
    CHXR5SimCards cards;
    auto counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
    CHXR5Card card(counting);
    uint32_t count = 5;
    EXPECT_FALSE(card.ConfigureInterrupt(true, eAudio));
    EXPECT_FALSE(card.GetInterruptCount(eAudio, count));
    EXPECT_EQ(count, 5u);
    EXPECT_FALSE(card.SubscribeEvent(eAudio));
    EXPECT_FALSE(card.WaitForInterrupt(eAudio, 0));
    EXPECT_EQ(counting->Calls(), 0u);
}

}  // namespace
