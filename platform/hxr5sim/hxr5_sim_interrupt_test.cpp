// Interrupts of the simulated card through the port: subscribed events are
// signalled at each interrupt of their kind, whichever process fires it;
// counts, enabling, field-ID bits and the ticker.
#include "hxr5_sim_interrupt_watcher.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "hxr5_sim_port_test_support.h"

namespace {

constexpr uint32_t kOutput1Kind = 0;    // eOutput1
constexpr uint32_t kAudio = 4;          // eAudio
constexpr uint32_t kInput8 = 32;        // eInput8
constexpr uint32_t kCountRequest = 12;  // eGetIntCount
using WaitResult = HXR5DevicePort::WaitResult;

class HXR5SimInterruptTest : public HXR5SimPortFixture {
public:
    // An event record: +24 event, +32 kind (or 12 and the kind at +36 for a count).
    uint32_t Subscription(uint32_t flags, HXR5DevicePort::Event event, uint32_t kind) {
        std::vector<uint8_t> record = HXR5SimTestRecord(11, flags, 40);
        HXR5SimTestPut64(record, 24, event);
        HXR5SimTestPut32(record, 32, kind);
        return Send(11, record);
    }
    uint32_t Count(uint32_t kind) {
        std::vector<uint8_t> record = HXR5SimTestRecord(11, 1, 40);
        HXR5SimTestPut32(record, 32, kCountRequest);
        HXR5SimTestPut32(record, 36, kind);
        EXPECT_EQ(Send(11, record), 0u);
        return HXR5SimTestGet32(record, 36);
    }
    uint32_t Enable(uint32_t flags, uint32_t kind) {
        std::vector<uint8_t> record = HXR5SimTestRecord(3, flags, 32);
        HXR5SimTestPut32(record, 28, kind);
        return Send(3, record);
    }
    HXR5DevicePort::Event NewEvent() {
        HXR5DevicePort::Event event = 0;
        EXPECT_EQ(port->CreateEvent(event), 0u);
        return event;
    }
    bool Fire(uint32_t kind) {
        bool delivered = false;
        EXPECT_EQ(card->FireInterrupt(kind, delivered), 0u);
        return delivered;
    }
};

// An interrupt fired by another process signals the event here; each one
// flips the kind's field-ID bit (output 1: register 21 bit 23).
TEST_F(HXR5SimInterruptTest, InterruptFromAnotherProcessSignalsTheSubscribedEvent) {
    const HXR5DevicePort::Event event = NewEvent();
    ASSERT_EQ(Subscription(1, event, kOutput1Kind), 0u);
    EXPECT_EQ(Count(kOutput1Kind), 0u);
    ASSERT_EQ(HXR5SimRunTool(bus.name, "fire 0 eOutput1").exitCode, 0);
    EXPECT_EQ(port->WaitEvent(event, kHXR5SimWaitBoundMs), WaitResult::Signalled);
    EXPECT_EQ(Count(kOutput1Kind), 1u);
    EXPECT_EQ(Register(21) >> 23 & 1, 1u);
    ASSERT_TRUE(Fire(kOutput1Kind));
    EXPECT_EQ(port->WaitEvent(event, kHXR5SimWaitBoundMs), WaitResult::Signalled);
    EXPECT_EQ(Register(21) >> 23 & 1, 0u);
    // Input 8: register 265 bit 11.
    ASSERT_TRUE(Fire(kInput8));
    EXPECT_EQ(Register(265) >> 11 & 1, 1u);
    EXPECT_EQ(Subscription(2, event, kOutput1Kind), 0u);
    port->CloseEvent(event);
}

TEST_F(HXR5SimInterruptTest, DisabledKindIsNotDelivered) {
    EXPECT_FALSE(Fire(kAudio)) << "non-vertical kinds start disabled";
    EXPECT_EQ(Count(kAudio), 0u);
    ASSERT_EQ(Enable(1, kAudio), 0u);
    EXPECT_TRUE(Fire(kAudio));
    EXPECT_EQ(Count(kAudio), 1u);
    ASSERT_EQ(Enable(2, kAudio), 0u);
    EXPECT_FALSE(Fire(kAudio));
    EXPECT_EQ(Count(kAudio), 1u);
    EXPECT_EQ(Enable(1, 41), uint32_t(EINVAL));
}

// After an unsubscription the event is no longer signalled: a second event
// subscribed later is, for an interrupt that follows.
TEST_F(HXR5SimInterruptTest, UnsubscribedEventStaysQuiet) {
    const HXR5DevicePort::Event first = NewEvent();
    const HXR5DevicePort::Event second = NewEvent();
    ASSERT_EQ(Subscription(1, first, kOutput1Kind), 0u);
    EXPECT_EQ(Subscription(1, first, kOutput1Kind), uint32_t(EEXIST));
    ASSERT_EQ(Subscription(2, first, kOutput1Kind), 0u);
    EXPECT_EQ(Subscription(2, first, kOutput1Kind), uint32_t(EINVAL)) << "not subscribed";
    ASSERT_EQ(Subscription(1, second, kOutput1Kind), 0u);
    ASSERT_TRUE(Fire(kOutput1Kind));
    EXPECT_EQ(port->WaitEvent(second, kHXR5SimWaitBoundMs), WaitResult::Signalled);
    EXPECT_EQ(port->WaitEvent(first, 0), WaitResult::TimedOut);
    EXPECT_EQ(Subscription(1, second, 41), uint32_t(EINVAL));
    EXPECT_EQ(Subscription(1, 12345, kOutput1Kind), uint32_t(EBADF)) << "not an event of the port";
    port->CloseEvent(first);
    port->CloseEvent(second);
}

// A ticker fires the kind at its rate without any process driving it; the
// field ID alternates.
TEST_F(HXR5SimInterruptTest, TickerSignalsAtItsRateAndAlternatesTheField) {
    const HXR5DevicePort::Event event = NewEvent();
    ASSERT_EQ(Subscription(1, event, kOutput1Kind), 0u);
    ASSERT_EQ(card->SetTicker(kOutput1Kind, 5000000), 0u);  // 200 Hz
    const uint32_t start = Count(kOutput1Kind);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(port->WaitEvent(event, kHXR5SimWaitBoundMs), WaitResult::Signalled);
    // Stopped, the count and the field hold still and can be compared.
    ASSERT_EQ(card->SetTicker(kOutput1Kind, 0), 0u);
    const uint32_t stopped = Count(kOutput1Kind);
    EXPECT_GE(stopped - start, 3u);
    EXPECT_EQ(Register(21) >> 23 & 1, stopped % 2) << "the field flips once per tick";
    EXPECT_EQ(Count(kOutput1Kind), stopped);
    port->CloseEvent(event);
}

// Closing a handle drops its subscriptions.
TEST_F(HXR5SimInterruptTest, ClosedHandleDropsItsSubscriptions) {
    const HXR5DevicePort::Event event = NewEvent();
    ASSERT_EQ(Subscription(1, event, kOutput1Kind), 0u);
    ASSERT_EQ(port->Close(handle), 0u);
    handle = HXR5DevicePort::kInvalidHandle;
    HXR5DevicePort::Handle other;
    ASSERT_EQ(port->Open(HXR5SimDevicePort::DevicePath(bus.name, 0), false, other), 0u);
    const HXR5DevicePort::Event marker = NewEvent();
    std::swap(handle, other);
    ASSERT_EQ(Subscription(1, marker, kOutput1Kind), 0u);
    ASSERT_TRUE(Fire(kOutput1Kind));
    EXPECT_EQ(port->WaitEvent(marker, kHXR5SimWaitBoundMs), WaitResult::Signalled);
    EXPECT_EQ(port->WaitEvent(event, 0), WaitResult::TimedOut);
    port->CloseEvent(event);
    port->CloseEvent(marker);
}

}  // namespace
