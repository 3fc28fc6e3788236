// Page locks of host buffers through the 'bflk' driver message, built with the
// device library's record: lock (with its options), unlock, unlock-all and
// lock mode, the locks shared with engine-0 DMA and kept per handle, and the
// requests a driver refuses.
#include "hxr5_sim_buffer_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "hxr5_buffer_lock_message.h"
#include "hxr5_sim_messages.h"
#include "hxr5_sim_port_test_support.h"

namespace {

using HXR5SimBufferLockTest = HXR5SimPortFixture;

// The driver's answers: the locks the handle keeps (+60) and the value (+64).
struct Answer {
    uint32_t error;
    uint32_t held;
    uint64_t value;
    // Comparing all three members at once lets one EXPECT_EQ check the error, the held count and
    // the value together.
    bool operator==(const Answer&) const = default;
};

// gtest prints a failed comparison through this operator; without it the output would be the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Answer& a) {
    return out << "error " << a.error << " held " << a.held << " value " << a.value;
}

// Sends one message and gathers its reply into an Answer. Leaving handle at kInvalidHandle means
// the fixture's own handle, so a test names a handle just when it uses a second one.
Answer Request(HXR5SimPortFixture& f, const HXR5Buffer& buffer, uint32_t flags, uint64_t value = 0,
               HXR5DevicePort::Handle handle = HXR5DevicePort::kInvalidHandle) {
    HXR5BufferLockMessage m(buffer, flags);
    // The reply area starts as 0xEE bytes, so an accepted request whose +60 was not written would
    // show a held count of 0xEEEEEEEE instead of a plausible 0.
    std::memset(m.fPad60, 0xEE, sizeof m.fPad60);
    m.fArgument = value;
    Answer a{};
    a.error = HXR5SimTestMessage(*f.port, handle == HXR5DevicePort::kInvalidHandle ? f.handle : handle, m);
    std::memcpy(&a.held, m.fPad60, 4);
    a.value = m.fArgument;
    // Both values are forced to 0 on an error, so that expectations for refused requests can be
    // written as {error, 0, 0}.
    if (a.error != 0)
        a.held = 0, a.value = 0;  // a refused request writes nothing back
    return a;
}

// Follows the held count up and down through one handle: 1, 2, 3 locks, then 2 and 1 as A is
// released twice, and an error for the third release.
TEST_F(HXR5SimBufferLockTest, LockUnlockAndUnlockAll) {
    EXPECT_TRUE(HXR5SimMessages::IsHandled(HXR5_TYPE_BUFFER_LOCK));
    // The sizes give (10000 + 4095) / 4096 = 3 pages and (4096 + 4095) / 4096 = 1 page. The count
    // goes by size alone, so it does not depend on where the vectors land in memory.
    std::vector<uint8_t> a(10000), b(4096);
    const HXR5Buffer bufferA(a.data(), uint32_t(a.size()));
    const HXR5Buffer bufferB(b.data(), uint32_t(b.size()));
    EXPECT_EQ(Request(*this, bufferA, 0x01), (Answer{0, 1, 3})) << "three pages";
    EXPECT_EQ(Request(*this, bufferA, 0x01 | 0x04), (Answer{0, 2, 3})) << "the same buffer again, first option";
    EXPECT_EQ(Request(*this, bufferB, 0x01 | 0x80), (Answer{0, 3, 1})) << "second option";
    EXPECT_EQ(Request(*this, bufferA, 0x08), (Answer{0, 2, 0})) << "one lock of A released";
    EXPECT_EQ(Request(*this, bufferA, 0x08), (Answer{0, 1, 0}));
    EXPECT_EQ(Request(*this, bufferA, 0x08), (Answer{EINVAL, 0, 0})) << "A is not locked any more";

    // Engine-0 DMA locks are the same locks.
    std::vector<uint8_t> dma = HXR5SimTestRecord(5, 1, 80);
    // The DMA record carries the address of A at 32 and its byte count at 44, so its lock lands in
    // the list that the messages use.
    HXR5SimTestPut64(dma, 32, reinterpret_cast<uint64_t>(a.data()));
    HXR5SimTestPut32(dma, 44, 10000);
    ASSERT_EQ(Send(5, dma), 0u);
    EXPECT_EQ(Request(*this, HXR5Buffer(), 0x02), (Answer{0, 0, 2})) << "unlock-all released B and the DMA lock";
    EXPECT_EQ(Request(*this, bufferB, 0x08), (Answer{EINVAL, 0, 0}));
    EXPECT_EQ(Request(*this, HXR5Buffer(), 0x02), (Answer{0, 0, 0})) << "nothing left";
}

TEST_F(HXR5SimBufferLockTest, LocksBelongToTheirHandle) {
    std::vector<uint8_t> a(100);
    const HXR5Buffer buffer(a.data(), uint32_t(a.size()));
    HXR5DevicePort::Handle other = HXR5DevicePort::kInvalidHandle;
    ASSERT_EQ(port->Open(HXR5SimDevicePort::DevicePath(bus.name, 0), true, other), 0u);
    ASSERT_EQ(Request(*this, buffer, 0x01), (Answer{0, 1, 1}));
    EXPECT_EQ(Request(*this, buffer, 0x08, 0, other), (Answer{EINVAL, 0, 0})) << "another handle's lock";
    EXPECT_EQ(Request(*this, HXR5Buffer(), 0x02, 0, other), (Answer{0, 0, 0}));
    // The first handle's lock is still there after the other handle's unlock and unlock-all.
    EXPECT_EQ(Request(*this, buffer, 0x08), (Answer{0, 0, 0}));
    // The lock is left in place at the close on purpose: reopening the device must start with an
    // empty list.
    ASSERT_EQ(Request(*this, buffer, 0x01, 0, other), (Answer{0, 1, 1}));
    ASSERT_EQ(port->Close(other), 0u);
    ASSERT_EQ(port->Open(HXR5SimDevicePort::DevicePath(bus.name, 0), true, other), 0u);
    EXPECT_EQ(Request(*this, buffer, 0x08, 0, other), (Answer{EINVAL, 0, 0})) << "the close released it";
    port->Close(other);
}

TEST_F(HXR5SimBufferLockTest, LockModeKeepsItsValue) {
    // The flags are sums of bits: 0x50 is the mode request 0x40 with on 0x10, 0x54 adds the first
    // option 0x04, and 0x60 is the request with off 0x20.
    EXPECT_EQ(Request(*this, HXR5Buffer(), 0x50, 0xABCDEF0123ull), (Answer{0, 0, 0xABCDEF0123ull}));
    EXPECT_EQ(Request(*this, HXR5Buffer(), 0x54, 7), (Answer{0, 0, 7})) << "with its option";
    EXPECT_EQ(Request(*this, HXR5Buffer(), 0x60, 99), (Answer{0, 0, 0})) << "off: no value";
}

TEST_F(HXR5SimBufferLockTest, RequestsADriverRefuses) {
    std::vector<uint8_t> a(64);
    const HXR5Buffer buffer(a.data(), uint32_t(a.size()));
    struct Row {
        const char* what;
        HXR5Buffer buffer;
        uint32_t flags;
        uint32_t error;
    };
    // Most rows combine bits that are valid alone, such as 0x09 = lock 0x01 with unlock 0x08. In
    // the wrapping row the address is 16 bytes below the top, so adding 64 gives 48, which is less
    // than the address and counts as unreadable.
    const Row rows[] = {
        {"lock of an empty buffer", HXR5Buffer(), 0x01, EINVAL},
        {"lock of memory the process cannot read", HXR5Buffer(reinterpret_cast<void*>(uintptr_t(8)), 64), 0x01, EFAULT},
        {"lock that wraps the address space", HXR5Buffer(reinterpret_cast<void*>(~uintptr_t(0) - 15), 64), 0x01,
         EFAULT},
        {"unlock of an empty buffer", HXR5Buffer(), 0x08, EINVAL},
        {"unlock of a buffer never locked", buffer, 0x08, EINVAL},
        {"lock and unlock at once", buffer, 0x09, EINVAL},
        {"lock and unlock-all at once", buffer, 0x03, EINVAL},
        {"unlock with a lock option", buffer, 0x0C, EINVAL},
        {"no request", buffer, 0, EINVAL},
        {"an undefined bit", buffer, 0x101, EINVAL},
        {"mode on without the mode request bit", HXR5Buffer(), 0x10, EINVAL},
        {"mode request neither on nor off", HXR5Buffer(), 0x40, EINVAL},
        {"mode request both on and off", HXR5Buffer(), 0x70, EINVAL},
        {"mode off with an option", HXR5Buffer(), 0x64, EINVAL},
        {"mode request with a lock", buffer, 0x51, EINVAL},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Request(*this, row.buffer, row.flags), (Answer{row.error, 0, 0})) << row.what;
    // Request hides the held count of a refused message, so this unlock-all is the check that no
    // row left a lock behind: it must release 0.
    EXPECT_EQ(Request(*this, HXR5Buffer(), 0x02), (Answer{0, 0, 0})) << "none of them locked anything";
}

}  // namespace
