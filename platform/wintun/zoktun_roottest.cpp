// The library on a real TUN interface, inside a network namespace of the
// test's own.
#include "zoktun.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rt_netlink.h"
#include "tun_test_support.h"

namespace {

constexpr uint8_t kPeer[4] = {100, 127, 254, 2};

struct AdapterCloser {
    void operator()(WintunAdapter* adapter) const { WintunCloseAdapter(adapter); }
};
struct SessionEnder {
    void operator()(WintunSession* session) const { WintunEndSession(session); }
};
using Adapter = std::unique_ptr<WintunAdapter, AdapterCloser>;
using Session = std::unique_ptr<WintunSession, SessionEnder>;

std::mutex loggedLock;
std::vector<std::pair<WintunLoggerLevel, std::wstring>> logged;

void recordLog(WintunLoggerLevel level, uint64_t, const wchar_t* message) {
    std::lock_guard<std::mutex> hold(loggedLock);
    logged.emplace_back(level, message);
}

bool wasLogged(WintunLoggerLevel level, const std::wstring& part) {
    std::lock_guard<std::mutex> hold(loggedLock);
    for (const auto& [l, text] : logged) {
        if (l == level && text.find(part) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

class ZokTunRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!netns.reason().empty()) {
            GTEST_SKIP() << "adapter tests skipped: " << netns.reason();
        }
    }
    // Gives the adapter the server's end of the tunnel network, 100.127.254.1/30:
    // 0, or the error number.
    static int addServerAddress(WintunAdapter* adapter) {
        WintunLuid luid{};
        WintunGetAdapterLUID(adapter, &luid);
        return RtNetlink().addIpv4Address(static_cast<int>(luid.Value), inet_addr("100.127.254.1"), 30);
    }
    TunTestNetns netns{"lib"};
};

}  // namespace

TEST_F(ZokTunRootTest, AdapterIsAnAliasedInterfaceThatGoesWithItsLastHandle) {
    WintunSetLogger(recordLog);
    Adapter adapter(WintunCreateAdapter(L"ZOK Tunnel Server 1", L"ZOK Tunnel Adapter", nullptr));
    ASSERT_NE(adapter, nullptr) << errno;
    std::string link = netns.output("ip -d link show zoktun-s1");
    EXPECT_NE(link.find("alias ZOK Tunnel Server 1"), std::string::npos) << link;
    EXPECT_NE(link.find("mtu 65530"), std::string::npos) << link;
    EXPECT_NE(link.find("state DOWN"), std::string::npos) << link;

    WintunLuid luid{};
    WintunGetAdapterLUID(adapter.get(), &luid);
    EXPECT_EQ(netns.output("cat /sys/class/net/zoktun-s1/ifindex"), std::to_string(luid.Value) + "\n");

    errno = 0;
    EXPECT_EQ(WintunCreateAdapter(L"ZOK Tunnel Server 1", L"ZOK Tunnel Adapter", nullptr), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(WintunDeleteDriver(), 0);
    WintunSetLogger(nullptr);
    EXPECT_TRUE(wasLogged(WINTUN_LOG_INFO, L"Created adapter \"ZOK Tunnel Server 1\" as interface zoktun-s1"));
    EXPECT_TRUE(wasLogged(WINTUN_LOG_ERR, L"Adapter \"ZOK Tunnel Server 1\" already exists"));

    Adapter second(WintunOpenAdapter(L"ZOK Tunnel Server 1"));
    ASSERT_NE(second, nullptr);
    adapter.reset();
    EXPECT_EQ(netns.exec("ip link show zoktun-s1"), 0) << "closed with a handle left";
    second.reset();
    EXPECT_NE(netns.exec("ip link show zoktun-s1"), 0) << "interface outlived its handles";
    EXPECT_EQ(WintunDeleteDriver(), 1);
}

// Another process's interface has the adapter's name (here a TUN device
// made by hand, and a link of another kind): the adapter takes the next free
// number of its kind, never a name of another shape.
TEST_F(ZokTunRootTest, TakenInterfaceNameGivesTheNextNumberOfTheKind) {
    ASSERT_EQ(netns.exec("ip tuntap add dev zoktun-c1 mode tun"), 0);
    ASSERT_EQ(netns.exec("ip link add zoktun-c2 type veth peer name zoktun-peer"), 0);
    Adapter adapter(WintunCreateAdapter(L"ZOK Tunnel Client 1", L"ZOK Tunnel Adapter", nullptr));
    ASSERT_NE(adapter, nullptr) << errno;
    const std::string link = netns.output("ip -d link show zoktun-c3");
    EXPECT_NE(link.find("alias ZOK Tunnel Client 1"), std::string::npos) << netns.output("ip link");
}

TEST_F(ZokTunRootTest, SessionBringsLinkUpWithoutIpv6AndDownAgain) {
    Adapter adapter(WintunCreateAdapter(L"ZOK Tunnel Client 1", L"ZOK Tunnel Adapter", nullptr));
    ASSERT_NE(adapter, nullptr) << errno;
    errno = 0;
    EXPECT_EQ(WintunStartSession(adapter.get(), 0x30000), nullptr);
    EXPECT_EQ(errno, EINVAL);

    Session session(WintunStartSession(adapter.get(), WINTUN_MAX_RING_CAPACITY));
    ASSERT_NE(session, nullptr) << errno;
    EXPECT_NE(netns.output("ip link show zoktun-c1").find(",UP"), std::string::npos);
    EXPECT_EQ(netns.output("ip -6 addr show dev zoktun-c1"), "");
    errno = 0;
    EXPECT_EQ(WintunStartSession(adapter.get(), WINTUN_MAX_RING_CAPACITY), nullptr);
    EXPECT_EQ(errno, EBUSY);

    uint32_t size = 0;
    errno = 0;
    EXPECT_EQ(WintunReceivePacket(session.get(), &size), nullptr);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_GE(WintunGetReadWaitEvent(session.get()), 0);

    session.reset();
    EXPECT_EQ(netns.output("ip link show zoktun-c1").find(",UP"), std::string::npos);
}

TEST_F(ZokTunRootTest, CapacityBoundsPacketsHeld) {
    Adapter adapter(WintunCreateAdapter(L"ZOK Tunnel Server 1", L"ZOK Tunnel Adapter", nullptr));
    ASSERT_NE(adapter, nullptr) << errno;
    Session session(WintunStartSession(adapter.get(), WINTUN_MIN_RING_CAPACITY));
    ASSERT_NE(session, nullptr) << errno;
    errno = 0;
    EXPECT_EQ(WintunAllocateSendPacket(session.get(), WINTUN_MAX_IP_PACKET_SIZE + 1), nullptr);
    EXPECT_EQ(errno, EINVAL);
    uint8_t* first = WintunAllocateSendPacket(session.get(), WINTUN_MAX_IP_PACKET_SIZE);
    uint8_t* second = WintunAllocateSendPacket(session.get(), WINTUN_MAX_IP_PACKET_SIZE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    errno = 0;
    EXPECT_EQ(WintunAllocateSendPacket(session.get(), 20), nullptr);
    EXPECT_EQ(errno, ENOBUFS);
    // Sending (here a packet the kernel drops) gives the room back.
    WintunSendPacket(session.get(), first);
    EXPECT_NE(WintunAllocateSendPacket(session.get(), 20), nullptr);
}

TEST_F(ZokTunRootTest, PingIsReceivedAndAnsweredThroughTheSession) {
    Adapter adapter(WintunCreateAdapter(L"ZOK Tunnel Server 1", L"ZOK Tunnel Adapter", nullptr));
    ASSERT_NE(adapter, nullptr) << errno;
    ASSERT_EQ(addServerAddress(adapter.get()), 0);
    EXPECT_EQ(addServerAddress(adapter.get()), EEXIST);
    Session session(WintunStartSession(adapter.get(), WINTUN_MAX_RING_CAPACITY));
    ASSERT_NE(session, nullptr) << errno;
    EXPECT_NE(netns.output("ip -br addr show zoktun-s1").find("100.127.254.1/30"), std::string::npos);

    // Bounds generous for a loaded machine; the loop ends at the answer.
    TunTestPing ping(netns, "ping -c 1 -W 30 100.127.254.2");
    bool answered = false;
    pollfd waiting{WintunGetReadWaitEvent(session.get()), POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        uint32_t size = 0;
        uint8_t* packet = WintunReceivePacket(session.get(), &size);
        if (packet == nullptr) {
            ASSERT_EQ(errno, EAGAIN);
            ::poll(&waiting, 1, 100);
            continue;
        }
        if (tun_test::isEchoRequest(packet, size, kPeer)) {
            std::vector<uint8_t> reply = tun_test::echoReplyFor(packet, size);
            uint8_t* out = WintunAllocateSendPacket(session.get(), static_cast<uint32_t>(reply.size()));
            ASSERT_NE(out, nullptr);
            std::copy(reply.begin(), reply.end(), out);
            WintunSendPacket(session.get(), out);
            answered = true;
        }
        WintunReleaseReceivePacket(session.get(), packet);
    }
    EXPECT_TRUE(answered) << "no echo request arrived";
    EXPECT_EQ(ping.wait(), 0) << "the echo reply did not reach ping";
}

namespace {

// Packets the interface has taken from this side so far (its receive count
// in /proc/net/dev of this thread's namespace), -1 when it cannot be read.
int64_t packetsTakenBy(const std::string& interfaceName) {
    std::ifstream dev("/proc/thread-self/net/dev");
    std::string line;
    while (std::getline(dev, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const size_t start = line.find_first_not_of(' ');
        if (line.compare(start, colon - start, interfaceName) != 0)
            continue;
        std::istringstream fields(line.substr(colon + 1));
        int64_t bytes = 0, packets = -1;
        fields >> bytes >> packets;
        return packets;
    }
    return -1;
}

}  // namespace

// A TCP segment that could join others, sent alone, is not held for a burst
// that does not come: the interface has taken it when the send returns (its
// count of packets taken is up by one then, whoever else is busy on the
// machine). Here it goes to a port where nothing listens, so the stack
// answers it with a reset, which then comes back through the session. After
// a quiet spell the next lone segment goes the same way.
TEST_F(ZokTunRootTest, LoneTcpSegmentIsWrittenBeforeTheSendReturns) {
    Adapter adapter(WintunCreateAdapter(L"ZOK Tunnel Server 1", L"ZOK Tunnel Adapter", nullptr));
    ASSERT_NE(adapter, nullptr) << errno;
    ASSERT_EQ(addServerAddress(adapter.get()), 0);
    Session session(WintunStartSession(adapter.get(), WINTUN_MAX_RING_CAPACITY));
    ASSERT_NE(session, nullptr) << errno;

    // Whatever the interface brought at start-up, out of the way.
    auto drain = [&](bool& sawReset) {
        uint32_t size = 0;
        while (uint8_t* packet = WintunReceivePacket(session.get(), &size)) {
            // A reset from the closed port 9 back to port 40000.
            if (size >= 40 && packet[9] == 6 && readBe16(packet + 20) == 9 && readBe16(packet + 22) == 40000 &&
                (packet[33] & 0x04) != 0) {
                sawReset = true;
            }
            WintunReleaseReceivePacket(session.get(), packet);
        }
        EXPECT_EQ(errno, EAGAIN);
    };
    bool ignored = false;
    drain(ignored);

    for (uint32_t i = 0; i < 3; ++i) {
        tun_test::TcpSegmentSpec spec;
        spec.seq = 1000 + i * 100;
        spec.flags = kAck | kPsh;
        spec.sourcePort = 40000;
        spec.payload = tun_test::patternBytes(100, i);
        std::vector<uint8_t> segment = tun_test::tcpSegment(spec);
        // From the peer's address to the adapter's own, port 9 (nobody there).
        const uint8_t addresses[8] = {100, 127, 254, 2, 100, 127, 254, 1};
        std::copy(addresses, addresses + 8, segment.begin() + 12);
        segment[22] = 0;
        segment[23] = 9;
        segment[10] = segment[11] = 0;
        const uint16_t ipSum = tun_test::checksum(segment.data(), 20);
        segment[10] = static_cast<uint8_t>(ipSum >> 8);
        segment[11] = static_cast<uint8_t>(ipSum);
        const uint16_t tcpSum = tun_test::tcpChecksum(segment.data(), segment.size());
        segment[36] = static_cast<uint8_t>(tcpSum >> 8);
        segment[37] = static_cast<uint8_t>(tcpSum);

        uint8_t* out = WintunAllocateSendPacket(session.get(), static_cast<uint32_t>(segment.size()));
        ASSERT_NE(out, nullptr);
        std::copy(segment.begin(), segment.end(), out);
        const int64_t takenBefore = packetsTakenBy("zoktun-s1");
        ASSERT_GE(takenBefore, 0) << "no count of zoktun-s1 in /proc/thread-self/net/dev";
        WintunSendPacket(session.get(), out);
        EXPECT_EQ(packetsTakenBy("zoktun-s1"), takenBefore + 1)
            << "segment " << i << " was not yet written when the send returned";
        // Its answer comes back (bounds generous for a loaded machine).
        bool sawReset = false;
        pollfd waiting{WintunGetReadWaitEvent(session.get()), POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (drain(sawReset), !sawReset && std::chrono::steady_clock::now() < deadline)
            ::poll(&waiting, 1, 100);
        EXPECT_TRUE(sawReset) << "no reset came back for segment " << i;
        // A quiet spell (far longer than any burst's gaps) before the next.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Someone deletes the interface under a running session: the descriptor the
// caller waits on stays readable, so each call must say that the interface
// is gone (ENODEV) rather than that nothing waits, or a caller's loop would
// spin on it. The dead adapter holds its name no longer: a new one takes
// it at once and carries packets, and closing the dead one leaves it alone.
TEST_F(ZokTunRootTest, DeletedInterfaceIsReportedGoneAndItsNameCanBeMadeAnew) {
    {
        std::lock_guard<std::mutex> hold(loggedLock);
        logged.clear();
    }
    WintunSetLogger(recordLog);
    Adapter adapter(WintunCreateAdapter(L"ZOK Tunnel Server 1", L"ZOK Tunnel Adapter", nullptr));
    ASSERT_NE(adapter, nullptr) << errno;
    ASSERT_EQ(addServerAddress(adapter.get()), 0);
    Session session(WintunStartSession(adapter.get(), WINTUN_MAX_RING_CAPACITY));
    ASSERT_NE(session, nullptr) << errno;
    ASSERT_EQ(netns.exec("ip link del zoktun-s1"), 0);

    // Bounded, generous for a loaded machine; the loop ends at the report.
    pollfd waiting{WintunGetReadWaitEvent(session.get()), POLLIN, 0};
    int error = EAGAIN;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (error == EAGAIN && std::chrono::steady_clock::now() < deadline) {
        uint32_t size = 0;
        uint8_t* packet = WintunReceivePacket(session.get(), &size);
        if (packet != nullptr) {
            WintunReleaseReceivePacket(session.get(), packet);  // one from before the deletion
            continue;
        }
        error = errno;
        if (error == EAGAIN)
            ::poll(&waiting, 1, 100);
    }
    EXPECT_EQ(error, ENODEV) << "receiving from a deleted interface: " << std::strerror(error);
    EXPECT_EQ(::poll(&waiting, 1, 0), 1) << "the read-wait descriptor of the dead session";
    errno = 0;
    EXPECT_EQ(WintunAllocateSendPacket(session.get(), 40), nullptr);
    EXPECT_EQ(errno, ENODEV);
    session.reset();
    errno = 0;
    EXPECT_EQ(WintunStartSession(adapter.get(), WINTUN_MAX_RING_CAPACITY), nullptr);
    EXPECT_EQ(errno, ENODEV);

    Adapter again(WintunCreateAdapter(L"ZOK Tunnel Server 1", L"ZOK Tunnel Adapter", nullptr));
    ASSERT_NE(again, nullptr) << std::strerror(errno);
    ASSERT_EQ(addServerAddress(again.get()), 0);
    Session fresh(WintunStartSession(again.get(), WINTUN_MAX_RING_CAPACITY));
    ASSERT_NE(fresh, nullptr) << std::strerror(errno);
    adapter.reset();
    EXPECT_NE(netns.output("ip -d link show zoktun-s1").find("alias ZOK Tunnel Server 1"), std::string::npos)
        << netns.output("ip link");
    TunTestPing ping(netns, "ping -c 1 -W 30 100.127.254.2");
    pollfd freshWaiting{WintunGetReadWaitEvent(fresh.get()), POLLIN, 0};
    bool answered = false;
    const auto pingDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!answered && std::chrono::steady_clock::now() < pingDeadline) {
        uint32_t size = 0;
        uint8_t* packet = WintunReceivePacket(fresh.get(), &size);
        if (packet == nullptr) {
            ASSERT_EQ(errno, EAGAIN);
            ::poll(&freshWaiting, 1, 100);
            continue;
        }
        if (tun_test::isEchoRequest(packet, size, kPeer)) {
            std::vector<uint8_t> reply = tun_test::echoReplyFor(packet, size);
            uint8_t* out = WintunAllocateSendPacket(fresh.get(), static_cast<uint32_t>(reply.size()));
            ASSERT_NE(out, nullptr);
            std::copy(reply.begin(), reply.end(), out);
            WintunSendPacket(fresh.get(), out);
            answered = true;
        }
        WintunReleaseReceivePacket(fresh.get(), packet);
    }
    EXPECT_TRUE(answered) << "no echo request came through the adapter made anew";
    EXPECT_EQ(ping.wait(), 0) << "the echo reply did not reach ping";
    WintunSetLogger(nullptr);
    EXPECT_TRUE(wasLogged(WINTUN_LOG_ERR, L"Interface zoktun-s1 is gone"));
    EXPECT_FALSE(wasLogged(WINTUN_LOG_ERR, L"down failed"));
}
