// The device port's own parts: its events (auto-reset, time-out, pollable
// descriptor, one signal for one waiter), the port of a machine without the
// driver, and the selection of a port by text.
#include "hxr5_device_port.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "hxr5_no_driver_port.h"
#include "zok_wait_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using WaitResult = HXR5DevicePort::WaitResult;

// An event holds a state and not a queue: any number of signals before a wait count as one.
TEST(HXR5DevicePortTest, EventIsAutoResetAndTimesOut) {
    HXR5NoDriverPort port;
    HXR5DevicePort::Event event = HXR5DevicePort::kNoEvent;
    ASSERT_EQ(port.CreateEvent(event), 0u);
    EXPECT_NE(event, HXR5DevicePort::kNoEvent);
    EXPECT_EQ(port.WaitEvent(event, 0), WaitResult::TimedOut) << "created not signalled";
    const auto start = Clock::now();
    EXPECT_EQ(port.WaitEvent(event, 30), WaitResult::TimedOut);
    // The wait rounds its remaining time up to whole milliseconds, so it must not end before the
    // 30 ms have passed.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    ASSERT_EQ(port.SignalEvent(event), 0u);
    ASSERT_EQ(port.SignalEvent(event), 0u);
    // The counter stands at 2 here and a single read takes it back to 0, which leaves nothing for
    // the next wait.
    EXPECT_EQ(port.WaitEvent(event, 0), WaitResult::Signalled);
    EXPECT_EQ(port.WaitEvent(event, 0), WaitResult::TimedOut) << "two signals before a wait release one wait";
    EXPECT_EQ(port.CloseEvent(event), 0u);
    // The first close removed the number from the table, so this call and the ones after it find
    // no event and return their own form of failure: EBADF, Failed or -1.
    EXPECT_EQ(port.CloseEvent(event), uint32_t(EBADF));
    EXPECT_EQ(port.WaitEvent(event, 0), WaitResult::Failed);
    EXPECT_EQ(port.SignalEvent(event), uint32_t(EBADF));
    EXPECT_EQ(port.GetEventDescriptor(event), -1);
}

TEST(HXR5DevicePortTest, SignalFromAnotherThreadEndsAWait) {
    HXR5NoDriverPort port;
    HXR5DevicePort::Event event;
    ASSERT_EQ(port.CreateEvent(event), 0u);
    std::thread signaller([&] {
        // The delay lets the wait normally start first, but the result does not depend on it: a
        // signal sent earlier stays pending until the wait reads it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        port.SignalEvent(event);
    });
    EXPECT_EQ(port.WaitEvent(event, HXR5DevicePort::kWaitForever), WaitResult::Signalled);
    signaller.join();
    port.CloseEvent(event);
}

// Both waiters may wake for one signal, but only the one whose read succeeds may report it; the
// other has to go on waiting.
TEST(HXR5DevicePortTest, OneSignalReleasesOneOfTwoWaiters) {
    HXR5NoDriverPort port;
    HXR5DevicePort::Event event;
    ASSERT_EQ(port.CreateEvent(event), 0u);
    std::atomic<int> released{0};
    // The limit of 30000 ms makes a lost signal fail the counts below instead of hanging the test.
    auto waiter = [&] {
        if (port.WaitEvent(event, 30000) == WaitResult::Signalled)
            ++released;
    };
    std::thread a(waiter), b(waiter);
    port.SignalEvent(event);
    // Waits for the first release, then requires exactly one, since the second waiter must still
    // be blocked.
    ZOKWaitUntil([&] { return released.load() >= 1; });
    EXPECT_EQ(released.load(), 1);
    // Sent before the joins, which would otherwise last until the remaining waiter times out.
    port.SignalEvent(event);
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
    port.CloseEvent(event);
}

TEST(HXR5DevicePortTest, DescriptorPollsReadableWhileSignalled) {
    HXR5NoDriverPort port;
    HXR5DevicePort::Event event;
    ASSERT_EQ(port.CreateEvent(event), 0u);
    const int fd = port.GetEventDescriptor(event);
    ASSERT_GE(fd, 0);
    pollfd p = {fd, POLLIN, 0};
    // A time-out of 0 makes poll report the present state without blocking.
    EXPECT_EQ(::poll(&p, 1, 0), 0);
    port.SignalEvent(event);
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    EXPECT_EQ(port.WaitEvent(event, 0), WaitResult::Signalled);
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the wait consumed the signal";
    port.CloseEvent(event);
}

TEST(HXR5DevicePortTest, NoDriverPortHasNoMembersAndOpensNothing) {
    HXR5NoDriverPort port;
    // Filled beforehand to show that a failed lookup leaves the member alone. The handle and the
    // byte count below are the opposite case: they must be overwritten, with kInvalidHandle and 0.
    HXR5DeviceInterfaceMember member{"kept", "kept"};
    EXPECT_NE(port.GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, 0, member), 0u);
    EXPECT_EQ(member.devicePath, "kept");
    HXR5DevicePort::Handle handle = 0;
    EXPECT_NE(port.Open("/dev/anything", false, handle), 0u);
    EXPECT_EQ(handle, HXR5DevicePort::kInvalidHandle);
    uint32_t returned = 5;
    EXPECT_NE(port.IoControl(handle, 0x221800, nullptr, 0, nullptr, 0, returned), 0u);
    EXPECT_EQ(returned, 0u);
    EXPECT_FALSE(port.ErrorText(ENODEV).empty());
    // 0 means success and gets an empty text, although the C library has a text for it.
    EXPECT_TRUE(port.ErrorText(0).empty());
}

TEST(HXR5DevicePortTest, SelectionTextChoosesThePort) {
    std::string error;
    EXPECT_TRUE(HXR5DevicePort::Create("", error));
    EXPECT_TRUE(HXR5DevicePort::Create("none", error));
    // Create clears error on entry, so it stays empty after the two accepted texts.
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(HXR5DevicePort::Create("kernel", error));
    EXPECT_EQ(error, "unknown device port 'kernel' (none, sim or sim:<bus>)");
    // An empty bus name is no bus, not the default one.
    EXPECT_FALSE(HXR5DevicePort::Create("sim:", error));
    EXPECT_NE(error.find("bad simulated bus name ''"), std::string::npos) << error;
}

TEST(HXR5DevicePortTest, InterfaceGuidInMemoryForm) {
    // {844b39e5-c98e-45a1-84de-3baf3f4f9f14}
    const uint8_t expected[16] = {0xE5, 0x39, 0x4B, 0x84, 0x8E, 0xC9, 0xA1, 0x45,
                                  0x84, 0xDE, 0x3B, 0xAF, 0x3F, 0x4F, 0x9F, 0x14};
    // The first three GUID fields are stored low byte first, so 844b39e5 becomes E5 39 4B 84; the
    // last eight bytes keep their written order.
    EXPECT_EQ(std::memcmp(HXR5_DRIVER_INTERFACE_GUID.bytes, expected, 16), 0);
}

}  // namespace
