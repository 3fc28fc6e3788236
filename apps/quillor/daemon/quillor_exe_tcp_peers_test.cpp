// The built executable as a TCP server under hostile peers on loopback: a
// thousand connections that say nothing, and a peer that completes the
// handshake and resets the connection many times a second. Adapters live in
// memory (the fake adapter library), so no root is needed.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "daemon_process_test_support.h"
#include "log_capture_test_support.h"
#include "tcp_test_support.h"
#include "temp_dir_test_support.h"
#include "zok_wait_test_support.h"

#ifdef QUILLOR_EXE

namespace {

constexpr const char* kTcpServerReady = "Server::init: OK";
// Only where the adapter's address can be set: the fake library's adapters
// are not the system's interfaces, so here the tunnel agrees but its session
// does not open, and the bound holds for whatever comes.
constexpr const char* kTunnelStarted = "handleMessage_NoOp: Tunnel started!";

// A quillor with its own working directory and lock folder.
struct TcpQuillor {
    explicit TcpQuillor(const std::vector<std::string>& args, const TestDaemonProcess::Options& options = {})
        : process(testDaemonWithFakeAdapters(kQuillorExe), args, work.path(), tmp.path(), {}, options) {}
    // Reads its output for a moment.
    void read(int ms = 20) { process.waitFor("text the daemon never writes", ms); }

    TestTempDir work, tmp;
    TestDaemonProcess process;
};

// Reads what the server sends until a frame of `key` has come (its
// answer to details it accepted, say), within a bound.
bool awaitFrame(TcpSocket& peer, uint16_t key) {
    std::vector<uint8_t> bytes;
    const auto start = std::chrono::steady_clock::now();
    while (ZOKMillisecondsSince(start) < kZOKWaitBoundMs) {
        for (size_t at = 0; bytes.size() - at >= 4;) {
            if ((bytes[at] | bytes[at + 1] << 8) == key)
                return true;
            at += 4 + size_t(bytes[at + 2] | bytes[at + 3] << 8);
        }
        uint8_t chunk[512];
        size_t n = 0;
        if (!peer.waitReadable(50))
            continue;
        if (peer.receive(chunk, sizeof chunk, n) != TcpSocket::Io::Ok)
            return false;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return false;
}

// Raises the soft limit of open descriptors to what the test needs, if the
// hard limit allows; false when it does not.
bool allowOpenDescriptors(rlim_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace

// A thousand connections to the server's port that never send a byte do not
// keep a client out: it connects, and its tunnel starts within seconds.
TEST(QuillorExeTcpPeers, AThousandSilentConnectionsCannotKeepAClientOut) {
    constexpr size_t kSilent = 1000;
    if (!allowOpenDescriptors(kSilent + 256))
        GTEST_SKIP() << "the descriptor limit (RLIMIT_NOFILE) does not allow " << kSilent << " sockets";
    const uint16_t port = uint16_t(freePort());
    ASSERT_NE(port, 0);
    TcpQuillor server({"-m", "server", "-t", "tcp", "-p", std::to_string(port)});
    ASSERT_TRUE(server.process.waitFor(kTcpServerReady)) << server.process.output();
    // The listener takes them all at once (bounded, so a listener that
    // takes them one by one fails the test soon).
    std::vector<TcpSocket> silent(kSilent);
    const auto connecting = std::chrono::steady_clock::now();
    for (size_t i = 0; i < kSilent; ++i) {
        ASSERT_LT(ZOKMillisecondsSince(connecting), 20000 * kZOKSanitizerSlowdown)
            << "only " << i << " silent connections were taken";
        ASSERT_TRUE(silent[i].open());
        ASSERT_TRUE(silent[i].connect(kLoopback, port, 5000 * kZOKSanitizerSlowdown))
            << "silent connection " << i << ": " << TcpSocket::errorText(TcpSocket::lastError());
    }
    const auto start = std::chrono::steady_clock::now();
    TcpQuillor client({"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", std::to_string(port)});
    ASSERT_TRUE(client.process.waitFor("handleMessage_UpdateChannelConfig: Tunnel IP: 100.127.254.2"))
        << client.process.output();
    EXPECT_LT(ZOKMillisecondsSince(start), 10000 * kZOKSanitizerSlowdown);
    EXPECT_EQ(client.process.output().find("cannot connect"), std::string::npos) << client.process.output();
    client.process.signal(SIGTERM);
    EXPECT_EQ(client.process.wait(), 0) << client.process.output();
    server.process.signal(SIGTERM);
    EXPECT_EQ(server.process.wait(), 0) << server.process.output();
}

namespace {

// Frames a stranger sends before any handshake, as the wire carries them.
const std::vector<uint8_t> kPingFrame = {0, 0, 0, 0};
const std::vector<uint8_t> kRequestFrame = {2, 0, 0, 0};
const std::vector<uint8_t> kRestartFrame = {7, 0, 1, 0, 1};

// Connections to the server's port that each send `frame`: `burst` of them
// at once, each closed as soon as it is sent; then, until the flood ends,
// `perSecond` a second from ever other source addresses (127.0.2.1 to
// 127.0.2.200), each held open for `holdMs`.
class StrangerFlood {
public:
    StrangerFlood(uint16_t port, std::vector<uint8_t> frame, size_t burst, int perSecond, int holdMs)
        : port(port), frame(std::move(frame)), holdMs(holdMs) {
        for (size_t i = 0; i < burst; ++i) {
            TcpSocket s = connected(0x7F000001);
            EXPECT_TRUE(s.isValid()) << "burst connect " << i;
        }
        if (perSecond > 0)
            thread = std::thread([this, perSecond] { holdMany(perSecond); });
    }
    ~StrangerFlood() {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }
    StrangerFlood(const StrangerFlood&) = delete;
    StrangerFlood& operator=(const StrangerFlood&) = delete;

private:
    TcpSocket connected(uint32_t source) {
        TcpSocket s;
        size_t n = 0;
        if (!s.open() || !s.bind(source, 0) || !s.connect(kLoopback, port, 2000) ||
            s.send(frame.data(), frame.size(), n) != TcpSocket::Io::Ok)
            return TcpSocket();
        return s;
    }
    void holdMany(int perSecond) {
        std::vector<std::pair<std::chrono::steady_clock::time_point, TcpSocket>> held;
        for (uint32_t i = 0; !stopping; ++i) {
            const auto now = std::chrono::steady_clock::now();
            std::erase_if(held, [&](const auto& h) { return h.first <= now; });
            held.emplace_back(now + std::chrono::milliseconds(holdMs), connected(0x7F000201 + i % 200));
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 / perSecond));
        }
    }

    const uint16_t port;
    const std::vector<uint8_t> frame;
    const int holdMs;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

}  // namespace

// Whatever connections send before a handshake, the server judges them at
// the rate they come and a client that completes its handshake gets in
// within seconds: hundreds that each send a Ping or a request for details
// (frames only a server sends) and close, thousands that each send a
// client's restart and close, and connections that send a restart or a Ping
// and then hold the socket, 20 a second from ever other addresses while the
// client comes.
TEST(QuillorExeTcpPeers, WhatStrangersSendBeforeAHandshakeCannotKeepAClientOut) {
    struct Case {
        const char* what;
        const std::vector<uint8_t>& frame;
        size_t burst;
        int perSecond;
    };
    const Case cases[] = {
        {"300 Pings, each closed", kPingFrame, 300, 0},
        {"300 requests for details, each closed", kRequestFrame, 300, 0},
        {"2000 restarts, each closed", kRestartFrame, 2000, 0},
        {"restarts held 10 s, 20 a second", kRestartFrame, 0, 20},
        {"Pings held 10 s, 20 a second", kPingFrame, 0, 20},
    };
    if (!allowOpenDescriptors(1024))
        GTEST_SKIP() << "the descriptor limit (RLIMIT_NOFILE) does not allow the flood's sockets";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t port = uint16_t(freePort());
        ASSERT_NE(port, 0);
        TcpQuillor server({"-m", "server", "-t", "tcp", "-p", std::to_string(port)});
        ASSERT_TRUE(server.process.waitFor(kTcpServerReady)) << server.process.output();
        StrangerFlood flood(port, c.frame, c.burst, c.perSecond, 10000);
        if (c.perSecond > 0)
            std::this_thread::sleep_for(std::chrono::seconds(4));  // more held than can wait
        const auto start = std::chrono::steady_clock::now();
        TcpQuillor client({"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", std::to_string(port)});
        EXPECT_TRUE(client.process.waitFor("handleMessage_UpdateChannelConfig: Tunnel IP: 100.127.254.2",
                                           10000 * kZOKSanitizerSlowdown))
            << client.process.output().substr(0, 4000) << "\n--- server:\n"
            << server.process.output().substr(0, 8000);
        EXPECT_LT(ZOKMillisecondsSince(start), 10000 * kZOKSanitizerSlowdown);
        client.process.signal(SIGTERM);
        EXPECT_EQ(client.process.wait(), 0) << client.process.output();
        server.process.signal(SIGTERM);
        EXPECT_EQ(server.process.wait(), 0) << server.process.output();
    }
}

namespace {

// What a storm of handshakes and resets met: its connections, those refused
// and those the server dropped before it answered them.
struct ResetStorm {
    size_t made = 0;
    size_t refused = 0;
    size_t unanswered = 0;
};

// For a few seconds, as fast as the server answers: connect, complete the
// handshake (the details, and once the server's configuration has come, the
// NoOp), and reset the connection. Each connect after the first comes while
// the server resets the tunnel of the one before, so it waits for the
// server's next connect.
ResetStorm handshakeAndResetStorm(uint16_t port, int seconds) {
    const std::vector<uint8_t> details = wireFrame(MessageKey::ChannelDetail, "{\"messageProtocol\":0}");
    const std::vector<uint8_t> noOp = wireFrame(MessageKey::NoOp, "");
    ResetStorm storm;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        TcpSocket peer;
        if (!peer.open())
            continue;
        ++storm.made;
        if (!peer.connect(kLoopback, port, 2000)) {
            ++storm.refused;
            continue;
        }
        size_t n = 0;
        peer.send(details.data(), details.size(), n);
        // A connection the server let go unanswered ends (a reset or a close)
        // before its configuration came.
        if (!awaitFrame(peer, 4))
            ++storm.unanswered;
        peer.send(noOp.data(), noOp.size(), n);
        const struct linger hard = {1, 0};
        ::setsockopt(peer.descriptor(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        peer.close();
    }
    return storm;
}

}  // namespace

// A peer that completes the handshake and resets, again and again, is never
// refused, and none of its connections is dropped unanswered: the server
// listens through its resets, so a connection that comes while it resets
// waits for it. The lines the peer makes the server write are bounded by
// kind: of each, a couple a second, with a count of the others; under -l off
// nothing but the error reports' first few reach standard error.
TEST(QuillorExeTcpPeers, AResetStormIsNeverRefusedNorDroppedAndLogsBoundedLinesOfEachKind) {
    constexpr int kSeconds = 4;
    const char* const kinds[] = {
        "TcpChannel::receive: ERROR recieving full message: ",
        "Stopping Channel...",
        "Stopping Tunnel...",
        "TunnelManager error state encountered!",
        "WindowsTun::openSession: Opened Wintun session",
        "WindowsTun::closeSession: Closed Wintun session",
        "TcpChannel::acceptChannel: Client connected",
        "connectChannel: Server Channel connected OK",
        "readFromChannel: Error receiving channel Message",
        kTunnelStarted,
        "TcpChannel::sendMessage: bytesSent=-1",
        "TcpChannel::stop: _sockfd: ",
    };
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "-l off" : "the default level");
        const uint16_t port = uint16_t(freePort());
        ASSERT_NE(port, 0);
        std::vector<std::string> args = {"-m", "server", "-t", "tcp", "-p", std::to_string(port)};
        if (off)
            args.insert(args.end(), {"-l", "off"});
        TcpQuillor server(args);
        if (off) {
            ASSERT_TRUE(ZOKWaitUntil([&] {
                TcpSocket probe;
                return probe.open() && probe.connect(kLoopback, port, 200);
            })) << server.process.output();
        } else {
            ASSERT_TRUE(server.process.waitFor(kTcpServerReady)) << server.process.output();
        }
        const size_t before = server.process.output().size();
        const auto start = std::chrono::steady_clock::now();
        const ResetStorm met = handshakeAndResetStorm(port, kSeconds);
        server.read(1500);  // the summaries of the last second
        const long seconds = ZOKMillisecondsSince(start) / 1000 + 1;
        const std::string storm = server.process.output().substr(before);
        EXPECT_GE(met.made, size_t(2 * kSeconds)) << "a storm of resets";
        EXPECT_EQ(met.refused, 0u) << "connects refused while the server reset, of " << met.made;
        EXPECT_EQ(met.unanswered, 0u) << "connections dropped unanswered while the server reset, of " << met.made;
        if (!off) {
            EXPECT_GE(occurrencesOf(storm, "handleMessage_ChannelDetail: Client Message created"), 1u)
                << storm.substr(0, 4000);
            // Two of a period for each kind, the periods a second or longer.
            for (const char* kind : kinds)
                EXPECT_LE(occurrencesOf(storm, kind), size_t(2 * seconds)) << kind << "\n" << storm.substr(0, 6000);
            EXPECT_NE(storm.find(" more in the last "), std::string::npos) << storm.substr(0, 4000);
            EXPECT_LE(occurrencesOf(storm, "\n"), size_t(60 * seconds)) << storm.substr(0, 6000);
        } else {
            EXPECT_LE(occurrencesOf(storm, "\n"), size_t(2 * seconds)) << storm;
        }
        server.process.signal(SIGTERM);
        EXPECT_EQ(server.process.wait(), 0) << server.process.output();
    }
}

// After a storm of handshakes and resets, a peer whose tunnel then stays up
// brings no more connections; yet the log accounts for every connection the
// server accepted: the lines shown and the counts of those held back add up,
// the last count written once its period is over (well before the heartbeat
// would reset the quiet tunnel).
TEST(QuillorExeTcpPeers, AfterAStormEveryAcceptedConnectionIsShownOrCounted) {
    const uint16_t port = uint16_t(freePort());
    ASSERT_NE(port, 0);
    TcpQuillor server({"-m", "server", "-t", "tcp", "-p", std::to_string(port)});
    ASSERT_TRUE(server.process.waitFor(kTcpServerReady)) << server.process.output();
    const std::vector<uint8_t> details = wireFrame(MessageKey::ChannelDetail, "{\"messageProtocol\":0}");
    const std::vector<uint8_t> noOp = wireFrame(MessageKey::NoOp, "");
    // Each connection the handshake, then (once the server took the
    // connection and answered the details) a reset, for half a second, within the first period of
    // the accepts' bound; the last one stays.
    size_t made = 0;
    const auto stormStart = std::chrono::steady_clock::now();
    TcpSocket peer;
    for (bool last = false; !last;) {
        last = ZOKMillisecondsSince(stormStart) >= 500;
        peer = TcpSocket();
        ASSERT_TRUE(peer.open());
        ASSERT_TRUE(peer.connect(kLoopback, port, 2000));
        size_t n = 0;
        peer.send(details.data(), details.size(), n);
        // Every connection is greeted as it comes: the answer to the details
        // shows the one taken.
        ASSERT_TRUE(awaitFrame(peer, 4)) << "the server takes the details";
        peer.send(noOp.data(), noOp.size(), n);
        ++made;
        if (last)
            break;
        const struct linger hard = {1, 0};
        ::setsockopt(peer.descriptor(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        peer.close();
    }
    ASSERT_GT(made, 2u) << "a storm, with connections held back";
    // Shown and counted, from the lines and the summaries so far.
    auto accounted = [&] {
        const std::string text = server.process.output();
        size_t total = occurrencesOf(text, "TcpChannel::acceptChannel: Client connected");
        const std::string summary = "TcpChannel: accepted connections: ";
        for (size_t at = text.find(summary); at != std::string::npos; at = text.find(summary, at + 1))
            total += std::stoul(text.substr(at + summary.size()));
        return total;
    };
    const auto start = std::chrono::steady_clock::now();
    bool all = false;
    while (!all && ZOKMillisecondsSince(start) < 5000) {
        server.read(50);
        all = accounted() == made;
    }
    EXPECT_TRUE(all) << accounted() << " of " << made << "\n" << server.process.output().substr(0, 8000);
    peer.close();
    server.process.signal(SIGTERM);
    EXPECT_EQ(server.process.wait(), 0) << server.process.output();
}

namespace {

// A client of raw frames: it completes the handshake as a client does (its
// start once the configuration has come) and answers the Pings it is sent.
struct RawClient {
    TcpSocket socket;
    std::vector<uint8_t> pending;
    size_t pings = 0;

    bool start(uint16_t port) {
        size_t n = 0;
        const std::vector<uint8_t> opening = [] {
            std::vector<uint8_t> v = kWireHello;
            v.insert(v.end(), kWireDetails.begin(), kWireDetails.end());
            return v;
        }();
        return socket.open() && socket.connect(kLoopback, port, kZOKWaitBoundMs) &&
               socket.send(opening.data(), opening.size(), n) == TcpSocket::Io::Ok &&
               awaitFrame(socket, uint16_t(MessageKey::UpdateChannelConfig)) &&
               socket.send(kWireStart.data(), kWireStart.size(), n) == TcpSocket::Io::Ok;
    }
    // Reads what came, answering each Ping; false once the server closed it.
    bool answer() {
        while (socket.waitReadable(0)) {
            uint8_t chunk[512];
            size_t n = 0;
            if (socket.receive(chunk, sizeof chunk, n) != TcpSocket::Io::Ok)
                return false;
            pending.insert(pending.end(), chunk, chunk + n);
        }
        size_t at = 0;
        while (pending.size() - at >= 4) {
            const size_t size = 4 + size_t(pending[at + 2] | pending[at + 3] << 8);
            if (pending.size() - at < size)
                break;
            if ((pending[at] | pending[at + 1] << 8) == uint16_t(MessageKey::Ping)) {
                ++pings;
                const std::vector<uint8_t> pong = wireFrame(MessageKey::Pong, "");
                size_t n = 0;
                socket.send(pong.data(), pong.size(), n);
            }
            at += size;
        }
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(at));
        return true;
    }
};

}  // namespace

// A connection that has the tunnel and breaks a rule (a frame of the
// server's own role, a frame out of the handshake's order, bytes that are no
// frame, a close) is ended alone: the next that completed the handshake and
// waits takes the tunnel at once, with no reset of the tunnel and no pause.
TEST(QuillorExeTcpPeers, AHandedOverConnectionThatBreaksARuleIsFollowedByTheNextAtOnce) {
    struct Case {
        const char* what;
        std::vector<uint8_t> sent;  // empty: it closes
    };
    const Case cases[] = {
        {"a Ping", wireFrame(MessageKey::Ping, "")},
        {"its details again, unasked", kWireDetails},
        {"bytes that are no frame", {'G', 'E', 'T', ' '}},
        {"a close", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t port = uint16_t(freePort());
        ASSERT_NE(port, 0);
        TcpQuillor server({"-m", "server", "-t", "tcp", "-p", std::to_string(port)});
        ASSERT_TRUE(server.process.waitFor(kTcpServerReady)) << server.process.output();
        RawClient first, next;
        ASSERT_TRUE(first.start(port));
        ASSERT_TRUE(server.process.waitFor("connectChannel: Server Channel connected OK")) << server.process.output();
        ASSERT_TRUE(next.start(port));
        // Its first Ping shows that its start was read: it waits, started.
        ASSERT_TRUE(ZOKWaitUntil([&] {
            server.read(20);
            first.answer();
            return next.answer() && next.pings > 0;
        })) << server.process.output();
        const size_t before = server.process.output().size();
        const auto broke = std::chrono::steady_clock::now();
        size_t n = 0;
        if (c.sent.empty())
            first.socket.close();
        else
            ASSERT_EQ(first.socket.send(c.sent.data(), c.sent.size(), n), TcpSocket::Io::Ok);
        uint32_t address = 0;
        uint16_t nextPort = 0;
        next.socket.localAddress(address, nextPort);
        const std::string handed = "The tunnel goes to the next client at 127.0.0.1:" + std::to_string(nextPort);
        ASSERT_TRUE(server.process.waitFor(handed)) << server.process.output().substr(before);
        EXPECT_LT(ZOKMillisecondsSince(broke), 1000 * kZOKSanitizerSlowdown) << "not at once";
        server.read(300);
        const std::string after = server.process.output().substr(before);
        EXPECT_EQ(after.find("error state"), std::string::npos) << after;
        EXPECT_EQ(after.find("Stopping Channel"), std::string::npos) << after;
        EXPECT_EQ(after.find("trying again every"), std::string::npos) << "a pause for a peer of the server's role\n"
                                                                       << after;
        if (c.sent == wireFrame(MessageKey::Ping, "")) {
            EXPECT_NE(after.find("is a server too (it sent Ping): a tunnel needs a server at one end and a client at "
                                 "the other; it is ended"),
                      std::string::npos)
                << after;
        }
        EXPECT_TRUE(next.answer()) << "the next is kept";
        server.process.signal(SIGTERM);
        EXPECT_EQ(server.process.wait(), 0) << server.process.output();
    }
}

namespace {

// The thread of the ThreadSanitizer runtime in a process of a ThreadSanitizer
// build, which wakes ten times a second whatever the program does: the one
// task found in a raw nanosleep (system call 35; the program's own sleeps go
// through glibc, which uses clock_nanosleep). 0 when there is none.
long sanitizerThread(int pid) {
    long found = 0;
#if defined(__SANITIZE_THREAD__)
    // It is there from the start and nearly always asleep: looked for until
    // it is seen asleep.
    ZOKWaitUntil([&] {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
            std::ifstream syscall(task.path() / "syscall");
            long number = -1;
            if (syscall >> number && number == 35)
                found = std::stol(task.path().filename().string());
        }
        return found != 0;
    });
#else
    (void)pid;
#endif
    return found;
}

// The voluntary context switches of every thread of a process so far (but
// `apart`): the times its threads went to sleep and woke again.
uint64_t wakeups(int pid, long apart) {
    uint64_t total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        if (apart != 0 && task.path().filename() == std::to_string(apart))
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stoull(line.substr(line.find(':') + 1));
    }
    return total;
}

// The wake-ups of the process over `ms` milliseconds, its output read
// meanwhile; those of a sanitizer's runtime not among them.
uint64_t wakeupsOver(TcpQuillor& q, int ms) {
    const long apart = sanitizerThread(q.process.processId());
    const uint64_t before = wakeups(q.process.processId(), apart);
    q.read(ms);
    return wakeups(q.process.processId(), apart) - before;
}

}  // namespace

// A server that waits for its client sleeps until one comes: alone, and
// with 20 connections that say nothing (until their deadline ends them all
// at one wake-up), its threads wake at most twice a second; so does a client
// whose server has gone, between its connects.
TEST(QuillorExeTcpPeers, AServerWaitingForItsClientAndAClientWithoutItsServerSleep) {
    constexpr int kSeconds = 6;
    const uint16_t port = uint16_t(freePort());
    ASSERT_NE(port, 0);
    auto server =
        std::make_unique<TcpQuillor>(std::vector<std::string>{"-m", "server", "-t", "tcp", "-p", std::to_string(port)});
    ASSERT_TRUE(server->process.waitFor(kTcpServerReady)) << server->process.output();
    server->read(300);
    uint64_t woke = wakeupsOver(*server, kSeconds * 1000);
    EXPECT_LE(woke, uint64_t(2 * kSeconds)) << "a server alone, in " << kSeconds << " s";

    std::vector<TcpSocket> silent(20);
    for (TcpSocket& s : silent) {
        ASSERT_TRUE(s.open());
        ASSERT_TRUE(s.connect(kLoopback, port, kZOKWaitBoundMs));
    }
    server->read(300);  // greeted
    woke = wakeupsOver(*server, kSeconds * 1000);
    EXPECT_LE(woke, uint64_t(2 * kSeconds)) << "a server with 20 silent connections, in " << kSeconds << " s";
    for (TcpSocket& s : silent) {
        // Greeted, and pinged while it waited: frames of a header alone.
        uint8_t bytes[64];
        size_t n = 0;
        EXPECT_TRUE(s.waitReadable(kZOKWaitBoundMs) && s.receive(bytes, sizeof bytes, n) == TcpSocket::Io::Ok &&
                    n >= 4 && n % 4 == 0 && bytes[0] == uint8_t(MessageKey::ReqChannelDetail) && bytes[1] == 0)
            << "greeted";
        EXPECT_TRUE(s.waitReadable(kZOKWaitBoundMs) && s.receive(bytes, sizeof bytes, n) != TcpSocket::Io::Ok)
            << "ended at its deadline";
    }

    TcpQuillor client({"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", std::to_string(port)});
    ASSERT_TRUE(client.process.waitFor("handleMessage_UpdateChannelConfig: Tunnel IP: 100.127.254.2"))
        << client.process.output();
    server.reset();  // killed: gone without a word
    ASSERT_TRUE(client.process.waitFor("cannot connect to the quillor server"));
    client.read(3000);  // its pauses grow to over a second
    woke = wakeupsOver(client, kSeconds * 1000);
    EXPECT_LE(woke, uint64_t(2 * kSeconds)) << "a client whose server has gone, in " << kSeconds << " s";
    client.process.signal(SIGTERM);
    EXPECT_EQ(client.process.wait(), 0) << client.process.output();
}

#endif  // QUILLOR_EXE
