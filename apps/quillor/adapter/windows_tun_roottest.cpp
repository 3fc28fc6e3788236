// WindowsTun on the real adapter library, inside a network namespace of the
// test's own: aliases and addresses as `ip` shows them, and a ping answered
// through recvMsg and sendMsg.
#include "windows_tun.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "logger.h"
#include "other_user_copy_test_support.h"
#include "tun_system.h"
#include "tun_test_support.h"

namespace {

constexpr uint8_t kPeer[4] = {100, 127, 254, 2};

class WindowsTunRootTest : public ::testing::Test {
protected:
    // A skip here returns before the level is read, yet TearDown still runs; it then restores the
    // default that savedLevel was initialised with.
    void SetUp() override {
        if (!netns.reason().empty()) {
            GTEST_SKIP() << "adapter tests skipped: " << netns.reason();
        }
        savedLevel = Logger::getLevel();
        Logger::setLevel(LogLevel::Fatal);
    }
    void TearDown() override { Logger::setLevel(savedLevel); }

    // The interface whose alias is exactly alias; empty when there is none.
    std::string interfaceWithAlias(const std::string& alias) {
        std::istringstream links(netns.output("ip -o -d link show"));
        std::regex entry(R"(^\d+: ([^:@]+)[:@].*\\ +alias (.*)$)");
        for (std::string line; std::getline(links, line);) {
            std::smatch match;
            // The whole alias is compared, so asking for number 1 does not find number 10.
            if (std::regex_match(line, match, entry) && match[2] == alias) {
                return match[1];
            }
        }
        return {};
    }

    // The address must be set before openSession, which is what gives it to the adapter. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value; a tunnel
    // that failed to open is therefore still returned.
    std::unique_ptr<WindowsTun> startTun(const char* ownAddress) {
        auto tun = std::make_unique<WindowsTun>(true);
        tun->setOwnAddress(IPv4Address(ownAddress));
        EXPECT_TRUE(tun->open()) << "libzoktun.so beside the test binary?";
        EXPECT_TRUE(tun->openSession());
        return tun;
    }

    // As a fixture member it outlives the tunnels, which are locals of the test bodies, so
    // adapters are closed while the namespace still exists.
    TunTestNetns netns{"wtun"};
    LogLevel savedLevel = LogLevel::Info;
};

}  // namespace

TEST_F(WindowsTunRootTest, AdaptersAreNumberedAndAddressed) {
    std::unique_ptr<WindowsTun> first = startTun("100.127.254.1");
    std::unique_ptr<WindowsTun> second = startTun("100.127.254.5");
    std::istringstream links(netns.output("ip -o -d link show"));
    std::smatch match;
    // Needs a name of its own: match keeps iterators into this string, and they are read further
    // down.
    std::string text = links.str();
    ASSERT_TRUE(std::regex_search(text, match, std::regex("alias ZOK Tunnel Server (\\d+)"))) << text;
    // Numbers run on through the process, so the test reads the number it got instead of assuming
    // 1, and expects the second adapter at n + 1.
    int n = std::stoi(match[1]);
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 1) {
        EXPECT_EQ(n, 1) << "first adapter of the process";
    }
    std::string firstIf = interfaceWithAlias("ZOK Tunnel Server " + std::to_string(n));
    std::string secondIf = interfaceWithAlias("ZOK Tunnel Server " + std::to_string(n + 1));
    ASSERT_FALSE(firstIf.empty()) << text;
    ASSERT_FALSE(secondIf.empty()) << text;
    // The two tunnels lie in different /30 networks: .1 belongs to .0 to .3, and .5 to .4 to .7.
    EXPECT_NE(netns.output("ip -br addr show " + firstIf).find("100.127.254.1/30"), std::string::npos);
    EXPECT_NE(netns.output("ip -br addr show " + secondIf).find("100.127.254.5/30"), std::string::npos);
    EXPECT_NE(netns.output("ip -br link show " + firstIf).find("UP"), std::string::npos);

    // The address once more on the same interface: "already exists".
    UnicastIpAddressRow row;
    IpHelper::initializeUnicastIpAddressEntry(row);
    // The interface index serves as the LUID here. std::stoul stops at the line break that cat
    // leaves at the end.
    row.interfaceLuid = std::stoul(netns.output("cat /sys/class/net/" + firstIf + "/ifindex"));
    row.family = UnicastIpAddressRow::kFamilyInet;
    row.address = IPv4Address("100.127.254.1");
    row.onLinkPrefixLength = 30;
    EXPECT_EQ(IpHelper::system().createUnicastIpAddressEntry(row), IpHelper::kErrorObjectAlreadyExists);

    // A reset closes the session only; the adapter keeps its address.
    first->closeSession();
    // The link is no longer up but still listed with its address, which is how closing a session
    // differs from destroying the tunnel below.
    EXPECT_EQ(netns.output("ip -br link show " + firstIf).find("UP"), std::string::npos);
    EXPECT_NE(netns.output("ip -br addr show " + firstIf).find("100.127.254.1/30"), std::string::npos);
    first.reset();
    EXPECT_TRUE(interfaceWithAlias("ZOK Tunnel Server " + std::to_string(n)).empty());
}

// Whether adapters can be made is known before any tunnel is offered: as
// root the probe makes one and leaves none behind; as a user without the
// right (here nobody, in a child process, with a copy of the adapter library
// it may reach wherever the build lies) it fails and says what is missing.
TEST_F(WindowsTunRootTest, ProbeKnowsWhetherThisUserMayMakeAdapters) {
    std::string reason;
    EXPECT_TRUE(WindowsTun::probeAdapters(true, reason)) << reason;
    // grep prints nothing when no interface matches, so empty output means that the probe's
    // adapter is gone.
    EXPECT_EQ(netns.output("ls /sys/class/net | grep zoktun"), "");
    const std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const TestOtherUserCopy forNobody(65534, 65534, {(beside / TunSystem::kLibraryFileName).string()});
    if (!forNobody.reason().empty())
        GTEST_SKIP() << "the probe as another user skipped: " << forNobody.reason();

    // Carries the reason from the child, whose memory the parent does not see after the fork.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // Preset so that a failed change of user is reported as such; probeAdapters is then not
        // called.
        std::string why = "cannot become nobody";
        bool made = false;
        // Groups go first and the user last, because a process that has given up root may no
        // longer change its groups. Setting real, effective and saved ids together leaves no way
        // back to root.
        if (::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
            ::setresuid(65534, 65534, 65534) == 0)
            made = WindowsTun::probeAdapters(true, why, forNobody.file(TunSystem::kLibraryFileName));
        // The exit code is 0 if an adapter was made, 1 if it was refused and the reason written, 2
        // if even the write failed. _exit keeps the child from running on into the parent's
        // remaining tests and exit handlers.
        const ssize_t written = ::write(fds[1], why.data(), why.size());
        ::_exit(made ? 0 : (written >= 0 ? 1 : 2));
    }
    ::close(fds[1]);
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Zero means that the child is still running. Polling instead of a blocking wait lets the
    // deadline end a probe that hangs.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            // The status now tells of a signal, so the WIFEXITED check below fails the test.
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char buffer[512] = {};
    // Reading after the child's end is fine because the short reason fits into the pipe's buffer.
    // The parent has closed its own write end, so a child that wrote nothing gives end of file
    // instead of a block.
    const ssize_t n = ::read(fds[0], buffer, sizeof(buffer) - 1);
    ::close(fds[0]);
    const std::string childReason(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    ASSERT_TRUE(WIFEXITED(status)) << childReason;
    EXPECT_EQ(WEXITSTATUS(status), 1) << childReason;
    EXPECT_NE(childReason.find("creating an adapter failed: "), std::string::npos) << childReason;
    EXPECT_NE(childReason.find("CAP_NET_ADMIN"), std::string::npos) << childReason;
    EXPECT_EQ(netns.output("ls /sys/class/net | grep zoktun"), "");
}

TEST_F(WindowsTunRootTest, PingIsAnsweredThroughMessages) {
    std::unique_ptr<WindowsTun> tun = startTun("100.127.254.1");
    ASSERT_TRUE(tun->isOpen());
    // Bounds generous for a loaded machine; the loop ends at the answer.
    TunTestPing ping(netns, "ping -c 1 -W 30 100.127.254.2");
    bool answered = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        MessagePtr request;
        ZOKResult result = tun->recvMsg(request);
        // Null means that nothing waits, so the loop pauses briefly instead of spinning.
        if (result == ZOKResult::Null) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        ASSERT_EQ(result, ZOKResult::Ok);
        ASSERT_TRUE(request);
        ASSERT_EQ(request->getKey(), static_cast<uint16_t>(MessageKey::IP));
        // Other IPv4 packets that the kernel may send are read and passed over; only an echo
        // request to kPeer gets a reply.
        if (tun_test::isEchoRequest(request->getPayload(), request->getPayloadLength(), kPeer)) {
            std::vector<uint8_t> reply = tun_test::echoReplyFor(request->getPayload(), request->getPayloadLength());
            EXPECT_EQ(tun->sendMsg(makeMessage(MessageKey::IP, reply.size(), reply.data())), ZOKResult::Ok);
            answered = true;
        }
    }
    EXPECT_TRUE(answered) << "no echo request came through recvMsg";
    // ping exits with 0 only if the reply arrived, so this covers the way back that sendMsg's own
    // result cannot show.
    EXPECT_EQ(ping.wait(), 0) << "the echo reply handed to sendMsg did not reach ping";
}

TEST_F(WindowsTunRootTest, Ipv6AndMalformedPacketsAreRefused) {
    std::unique_ptr<WindowsTun> tun = startTun("100.127.254.1");
    std::string ifname = netns.output("ls /sys/class/net | grep zoktun");
    // Keeps the first line without its line break, which would otherwise split the shell command
    // below.
    ifname = ifname.substr(0, ifname.find('\n'));
    // nodad makes the address usable at once; duplicate address detection would hold it back as
    // tentative.
    ASSERT_EQ(netns.exec("ip -6 addr add fd00:7a6b::1/64 dev " + ifname + " nodad"), 0);
    TunTestPing ping(netns, "ping -6 -c 1 -W 1 fd00:7a6b::2");
    int refused = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (refused == 0 && std::chrono::steady_clock::now() < deadline) {
        MessagePtr out;
        ZOKResult result = tun->recvMsg(out);
        if (result == ZOKResult::NotImplemented) {
            EXPECT_FALSE(out);
            ++refused;
        } else {
            EXPECT_EQ(result, ZOKResult::Null) << "an IPv6 packet came through";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_GT(refused, 0) << "no IPv6 packet was refused";
    // The request was refused and nobody replies, so ping has to report failure.
    EXPECT_NE(ping.wait(), 0);

    // Four payloads that must not be written: version 6; 19 bytes, one less than the smallest IPv4
    // header; 0x44, a header of 4 words or 16 bytes, below the minimum of 20; and 0x4F, a header
    // of 15 words or 60 bytes in a packet of 40.
    std::vector<uint8_t> ipv6(60, 0);
    ipv6[0] = 0x60;
    std::vector<uint8_t> shortPacket(19, 0x45);
    std::vector<uint8_t> lowHeader(40, 0x44);
    std::vector<uint8_t> longHeader(40, 0x4F);
    for (const auto* payload : {&ipv6, &shortPacket, &lowHeader, &longHeader}) {
        EXPECT_EQ(tun->sendMsg(makeMessage(MessageKey::IP, payload->size(), payload->data())),
                  ZOKResult::NotImplemented);
    }
}
