// Entry points on bad arguments and the parts that need no TUN device.
#include "zoktun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>

#include "tun_log.h"
#include "tun_session.h"

// Drives the C entry points with null, empty or unmatched arguments, then checks the capacity rule
// and log clock directly on TunSession and TunLog. errno is zeroed before each call whose errno is
// checked, so a stale EINVAL cannot pass for a new one.
TEST(ZokTunTest, BadHandlesFailWithEinval) {
    errno = 0;
    EXPECT_EQ(WintunCreateAdapter(nullptr, L"type", nullptr), nullptr);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(WintunCreateAdapter(L"", L"type", nullptr), nullptr);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(WintunStartSession(nullptr, WINTUN_MAX_RING_CAPACITY), nullptr);
    EXPECT_EQ(errno, EINVAL);
    uint32_t size = 0;
    errno = 0;
    EXPECT_EQ(WintunReceivePacket(nullptr, &size), nullptr);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(WintunAllocateSendPacket(nullptr, 100), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(WintunGetReadWaitEvent(nullptr), -1);
    // Releasing nothing is harmless.
    WintunCloseAdapter(nullptr);
    WintunEndSession(nullptr);
    WintunReleaseReceivePacket(nullptr, nullptr);
    WintunSendPacket(nullptr, nullptr);
    // Starts nonzero so that reading 0 afterwards proves the call wrote the output even for a null
    // adapter.
    WintunLuid luid{77};
    WintunGetAdapterLUID(nullptr, &luid);
    EXPECT_EQ(luid.Value, 0u);
}

TEST(ZokTunTest, NoAdapterToOpenAndNoDriverInUse) {
    errno = 0;
    EXPECT_EQ(WintunOpenAdapter(L"ZOK Tunnel Server 1"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(WintunDeleteDriver(), 1);
}

TEST(ZokTunTest, RingCapacityIsAPowerOfTwoWithinLimits) {
    // Accepted bounds are 2^17 and 2^26. 0x10000 and 0x8000000 are powers of two one step outside;
    // 0x30000 is in range but has two bits set.
    const struct {
        uint32_t capacity;
        bool valid;
    } cases[] = {
        {0x20000, true},  {0x4000000, true},  {0x100000, true}, {0x1FFFF, false},
        {0x10000, false}, {0x8000000, false}, {0x30000, false}, {0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TunSession::isValidCapacity(c.capacity), c.valid) << std::hex << c.capacity;
    }
}

TEST(ZokTunTest, LogTimestampCountsFrom1601) {
    uint64_t fileTime = TunLog::fileTimeNow();
    // Ticks are 100 ns, so 10,000,000 make a second; 11644473600 seconds separate 1601 from 1970.
    auto unixSeconds = static_cast<int64_t>(fileTime / 10000000ULL) - 11644473600LL;
    // The clocks are read separately and cut to whole seconds, hence the slack.
    EXPECT_LE(std::llabs(unixSeconds - static_cast<int64_t>(std::time(nullptr))), 2);
}
