#include "tcp_admission.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "log_capture_test_support.h"
#include "message.h"
#include "steady_clock.h"
#include "tcp_test_support.h"
#include "zok_wait_test_support.h"

using enum MessageKey;

namespace {

std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

bool readable(int descriptor) {
    pollfd p{descriptor, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// What a peer has been sent, and whether the other end has closed it, as
// far as it has come within a moment (`closed` waits for the close).
struct Heard {
    std::vector<uint8_t> bytes;
    bool closed = false;
};
Heard heardBy(TcpSocket& peer, bool waitForClose) {
    Heard h;
    ZOKWaitUntil([&] {
        while (peer.waitReadable(waitForClose ? 10 : 0)) {
            uint8_t chunk[256];
            size_t n = 0;
            if (peer.receive(chunk, sizeof chunk, n) != TcpSocket::Io::Ok) {
                h.closed = true;
                break;
            }
            h.bytes.insert(h.bytes.end(), chunk, chunk + n);
        }
        return h.closed || !waitForClose;
    });
    return h;
}

// An admission listening on a free loopback port, and peers for it.
struct Admission {
    Admission() {
        admission.setConfiguration(kTunnelConfiguration);
        EXPECT_TRUE(admission.listen(0));
    }
    TcpSocket peer(const std::vector<uint8_t>& sent = {}) {
        TcpSocket s;
        EXPECT_TRUE(s.open());
        EXPECT_TRUE(s.connect(kLoopback, admission.port(), kZOKWaitBoundMs));
        send(s, sent);
        return s;
    }
    // A peer that completes the handshake as a client does: its start (and
    // `after` with it) once the configuration has come.
    TcpSocket startedPeer(const std::vector<uint8_t>& after = {}) {
        TcpSocket s = peer(joined({kWireHello, kWireDetails}));
        std::vector<uint8_t> heard;
        EXPECT_TRUE(serviceUntil([&] {
            const Heard more = heardBy(s, false);
            heard.insert(heard.end(), more.bytes.begin(), more.bytes.end());
            return heard.size() >= kWireGreeting.size() + kWireConfig.size();
        }));
        EXPECT_EQ(heard, joined({kWireGreeting, kWireConfig}));
        send(s, joined({kWireStart, after}));
        return s;
    }
    static void send(TcpSocket& s, const std::vector<uint8_t>& bytes) {
        if (bytes.empty())
            return;
        size_t n = 0;
        EXPECT_EQ(s.send(bytes.data(), bytes.size(), n), TcpSocket::Io::Ok);
    }
    // Services (as the run loop does when its descriptor is ready) until
    // `done` holds (bounded).
    template <typename Done>
    bool serviceUntil(Done done) {
        return ZOKWaitUntil([&] {
            admission.service(SteadyClock::nowNs());
            return done();
        });
    }
    // The local port of a peer, to know which connection was handed over.
    static uint16_t portOf(const TcpSocket& s) {
        uint32_t a = 0;
        uint16_t p = 0;
        s.localAddress(a, p);
        return p;
    }

    LogLimiter log{"", 1000};  // every line shown: the tests read them
    TcpAdmission admission{log};
};

}  // namespace

// Every connection is greeted as it arrives, whether it has said anything or
// not, and once only, and answered with the configuration as soon as its
// details are accepted, whoever else waits. The tunnel goes to the first
// that completes its handshake, whichever arrived first, with what it sent
// after its start as it came; those that completed it after wait their turn.
TEST(TcpAdmission, EveryNewcomerIsGreetedAnsweredAndTheFirstToCompleteIsHandedOver) {
    Admission a;
    TcpSocket silent = a.peer(), hello = a.peer(kWireHello), first = a.peer(kWireHello), second = a.peer(kWireHello);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.waiting() == 4; }));
    for (TcpSocket* s : {&silent, &hello, &first, &second})
        EXPECT_EQ(heardBy(*s, false).bytes, kWireGreeting);
    TcpAdmission::Handed handed;
    EXPECT_FALSE(a.admission.take(handed, SteadyClock::nowNs())) << "none has completed it yet";

    // Both answer; the one that came second starts first.
    Admission::send(first, kWireDetails);
    Admission::send(second, kWireDetails);
    std::vector<uint8_t> toFirst, toSecond;
    ASSERT_TRUE(a.serviceUntil([&] {
        for (auto [s, heard] : {std::pair{&first, &toFirst}, std::pair{&second, &toSecond}}) {
            const Heard more = heardBy(*s, false);
            heard->insert(heard->end(), more.bytes.begin(), more.bytes.end());
        }
        return toFirst.size() >= kWireConfig.size() && toSecond.size() >= kWireConfig.size();
    }));
    EXPECT_EQ(toFirst, kWireConfig);
    EXPECT_EQ(toSecond, kWireConfig);
    EXPECT_FALSE(a.admission.take(handed, SteadyClock::nowNs())) << "answered is not started";
    Admission::send(second, kWireStart);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.started() == 1; }));
    Admission::send(first, kWireStart);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.started() == 2; }));
    for (int look = 0; look < 3; ++look)
        a.admission.service(SteadyClock::nowNs());
    for (TcpSocket* s : {&silent, &hello, &first, &second})
        EXPECT_EQ(heardBy(*s, false).bytes, std::vector<uint8_t>{}) << "greeted and answered once";

    ASSERT_TRUE(a.admission.take(handed, SteadyClock::nowNs()));
    EXPECT_EQ(handed.port, Admission::portOf(second)) << "the first to complete the handshake";
    EXPECT_EQ(handed.address, kLoopback);
    ASSERT_TRUE(handed.handshake && handed.handshake->started());
    ASSERT_TRUE(a.admission.take(handed, SteadyClock::nowNs()));
    EXPECT_EQ(handed.port, Admission::portOf(first));
    EXPECT_FALSE(a.admission.take(handed, SteadyClock::nowNs()));
    EXPECT_EQ(a.admission.waiting(), 2u) << "the silent one and the one that only said hello wait on";

    // Taken as it starts, a client keeps what it sent behind its start.
    const std::vector<uint8_t> packet = wireFrame(IP, std::string(40, 'p'));
    TcpSocket eager = a.startedPeer(joined({packet, {0x06, 0x00}}));
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.started() == 1; }));
    TcpAdmission::Handed taken;
    ASSERT_TRUE(a.admission.take(taken, SteadyClock::nowNs()));
    EXPECT_EQ(taken.port, Admission::portOf(eager));
    EXPECT_EQ(taken.unread, joined({packet, {0x06, 0x00}})) << "its tunnel's first bytes, a part of a frame too";
    // What is handed over is the connection itself.
    size_t n = 0;
    const uint8_t byte = 9;
    ASSERT_EQ(handed.socket.send(&byte, 1, n), TcpSocket::Io::Ok);
    EXPECT_EQ(heardBy(first, false).bytes, std::vector<uint8_t>{9});
}

// A frame out of order, details that are refused, bytes that are no frame,
// a close: each ends that connection at once, and only that one (a client
// that completes its handshake beside them is handed over), said why; so
// does a Ping from one that has started and waits its turn.
TEST(TcpAdmission, ABrokenRuleEndsThatConnectionAloneAtOnce) {
    struct Case {
        const char* what;
        std::vector<uint8_t> sent;
        const char* line;            // in what the log says of it; null: nothing need be said
        std::vector<uint8_t> heard;  // what it was sent: the greeting, else this
        bool startedFirst = false;   // `sent` once it has completed the handshake as a client does
    };
    const Case cases[] = {
        {"a Ping", joined({kWireHello, wireFrame(Ping, "")}), "sent Ping, which only a server sends", {}},
        {"a request for details", wireFrame(ReqChannelDetail, ""), "sent ReqChannelDetail, which only a server", {}},
        {"a configuration",
         wireFrame(UpdateChannelConfig, "{\"tunnelIp\":\"100.127.254.2\"}"),
         "sent UpdateChannelConfig, which only a server sends",
         {}},
        {"a Pong unasked", wireFrame(Pong, ""), "sent Pong before its handshake was complete", {}},
        {"an IP packet", wireFrame(IP, std::string(40, 'x')), "sent IP before its handshake was complete", {}},
        {"a NoOp before its details", joined({kWireHello, kWireStart}), "sent NoOp before its handshake", {}},
        {"a second hello", joined({kWireHello, kWireHello}), "sent ClientConnect again before", {}},
        {"its details twice", joined({kWireHello, kWireDetails, kWireDetails}),
         "sent ChannelDetail after its channel details, before it started its end", kWireConfig},
        {"bytes after its details", joined({kWireHello, kWireDetails, std::vector<uint8_t>(200, 0xAB)}),
         "no frame of the tunnel (key 43947)", kWireConfig},
        {"an IP packet before its start", joined({kWireHello, kWireDetails, wireFrame(IP, "x")}),
         "sent IP after its channel details, before it started its end", kWireConfig},
        {"a start unasked, in one write with its details", joined({kWireHello, kWireDetails, kWireStart}),
         "sent NoOp before the configuration it answers could reach it", kWireConfig},
        {"a Ping once started", wireFrame(Ping, ""), "sent Ping, which only a server sends", {}, true},
        {"another message protocol",
         wireFrame(ChannelDetail, "{\"messageProtocol\":1}"),
         "refused (message protocol 1, this server's is 0)",
         {}},
        {"details without the protocol", wireFrame(ChannelDetail, "{\"x\":0}"), "refused (no \"messageProtocol\")", {}},
        {"details that are not JSON", wireFrame(ChannelDetail, "{nope"), "refused (not JSON)", {}},
        {"a protocol that is a boolean",
         wireFrame(ChannelDetail, "{\"messageProtocol\":true}"),
         "refused (\"messageProtocol\" is not an integer)",
         {}},
        {"no frame at all", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'}, "no frame of the tunnel", {}},
        {"a frame longer than a handshake's",
         wireFrame(ChannelDetail, std::string(2000, ' ')),
         "a frame of 2000 bytes",
         {}},
        {"a close", {}, nullptr, {}},
    };
    Admission a;
    // No deadline and no Ping comes within the test: only the broken rule
    // ends one.
    a.admission.setLimits({10 * kZOKWaitBoundMs, 10 * kZOKWaitBoundMs, 10 * kZOKWaitBoundMs});
    TcpSocket client = a.peer(kWireHello);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.waiting() == 1; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log(LogLevel::Fatal);
        TcpSocket stranger = c.startedFirst ? a.startedPeer(c.sent) : a.peer(c.sent);
        if (c.sent.empty())
            stranger.close();
        // Taken in, judged, ended: the client alone waits again.
        Heard h;
        int looks = 0;
        ASSERT_TRUE(a.serviceUntil([&] {
            if (!stranger.isValid())
                return ++looks > 5 && a.admission.waiting() == 1;
            const Heard more = heardBy(stranger, false);
            h.bytes.insert(h.bytes.end(), more.bytes.begin(), more.bytes.end());
            h.closed = more.closed;
            return h.closed;
        })) << "not ended";
        EXPECT_EQ(a.admission.waiting(), 1u);
        if (stranger.isValid()) {
            EXPECT_EQ(h.bytes, c.startedFirst ? c.heard : joined({kWireGreeting, c.heard}))
                << "greeted, and nothing more";
        }
        if (c.line != nullptr) {
            // Which connection, and why.
            const std::string text = log.take();
            EXPECT_NE(text.find("TcpChannel: port " + std::to_string(a.admission.port()) +
                                ": the connection from 127.0.0.1:" + std::to_string(Admission::portOf(stranger))),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find(c.line), std::string::npos) << text;
            EXPECT_NE(text.find("; it is ended"), std::string::npos) << text;
        }
    }
    Admission::send(client, kWireDetails);
    ASSERT_TRUE(a.serviceUntil([&] { return heardBy(client, false).bytes.size() > 0; }));
    Admission::send(client, kWireStart);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.started() == 1; }));
    TcpAdmission::Handed handed;
    ASSERT_TRUE(a.admission.take(handed, SteadyClock::nowNs()));
    EXPECT_EQ(handed.port, Admission::portOf(client));
}

// The start limit counts from a connection's arrival, whenever the
// admission looks at it: those that have not started by then are ended
// never before it and at most one slot after it (limits close together cost
// one wake-up), and one past its limit is never handed over, even when the
// admission reads its details and start only then.
TEST(TcpAdmission, TheStartLimitCountsFromTheArrivalInSlotsNeverBeforeItsTime) {
    // Long enough that a loaded machine looks well before it.
    constexpr uint32_t kLimitMs = 2000;
    Admission a;
    a.admission.setLimits({kLimitMs, 10 * kLimitMs, 10 * kLimitMs});
    EXPECT_EQ(a.admission.dueMs(SteadyClock::nowNs()), -1) << "nothing held, nothing due";
    const auto start = std::chrono::steady_clock::now();
    TcpSocket silent = a.peer(), answered = a.peer(joined({kWireHello, kWireDetails})),
              late = a.peer(joined({kWireHello, kWireDetails}));
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.waiting() == 3; }));
    const int64_t due = a.admission.dueMs(SteadyClock::nowNs());
    EXPECT_GT(due, 0);
    EXPECT_LE(due, int64_t(kLimitMs + TcpAdmission::kDueSlotMs));
    // All three limits fall within one slot or two: one wake-up each.
    std::this_thread::sleep_for(std::chrono::milliseconds(kLimitMs / 4));
    a.admission.service(SteadyClock::nowNs());
    // (A machine that stalled past the limit meanwhile cannot tell.)
    if (ZOKMillisecondsSince(start) < kLimitMs) {
        EXPECT_EQ(a.admission.waiting(), 3u) << "ended before its time";
    }

    // The late one starts only after the limit, before the admission looks
    // again: not handed over.
    ASSERT_TRUE(ZOKWaitUntil([&] { return ZOKMillisecondsSince(start) > kLimitMs + 50; }));
    Admission::send(late, kWireStart);
    TcpAdmission::Handed handed;
    EXPECT_FALSE(a.admission.take(handed, SteadyClock::nowNs())) << "handed over after its limit";
    EXPECT_EQ(a.admission.waiting(), 0u);
    for (TcpSocket* s : {&silent, &answered, &late})
        EXPECT_TRUE(heardBy(*s, true).closed);
    EXPECT_EQ(a.admission.dueMs(SteadyClock::nowNs()), -1);

    // Serviced when due, the waiting ones are ended at that one wake-up.
    TcpSocket one = a.peer(), two = a.peer(kWireHello);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.waiting() == 2; }));
    const int64_t wake = a.admission.dueMs(SteadyClock::nowNs());
    std::this_thread::sleep_for(std::chrono::milliseconds(wake));
    EXPECT_EQ(a.admission.dueMs(SteadyClock::nowNs()), 0);
    a.admission.service(SteadyClock::nowNs());
    EXPECT_EQ(a.admission.waiting(), 0u) << "both at the one wake-up";
}

// Those that have completed the handshake and wait their turn are pinged,
// and keep their place only while they answer: one silent past the Pong
// limit is ended, one that answers is handed over next, its last answer
// with it.
TEST(TcpAdmission, ThoseThatWaitTheirTurnArePingedAndKeptOnlyWhileTheyAnswer) {
    constexpr uint32_t kPingMs = 300, kPongLimitMs = 1500;
    Admission a;
    a.admission.setLimits({10 * kZOKWaitBoundMs, kPingMs, kPongLimitMs});
    TcpSocket silent = a.startedPeer();
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.started() == 1; }));
    TcpSocket answering = a.startedPeer();
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.started() == 2; }));
    heardBy(answering, false);
    LogCapture log(LogLevel::Fatal);
    const auto since = std::chrono::steady_clock::now();
    size_t pings = 0;
    // Past the limit of the silent one, the other answering each Ping.
    ASSERT_TRUE(ZOKWaitUntil([&] {
        const int64_t due = a.admission.dueMs(SteadyClock::nowNs());
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(due, 50)));
        a.admission.service(SteadyClock::nowNs());
        for (uint8_t byte : heardBy(answering, false).bytes) {
            EXPECT_EQ(byte, 0) << "only Pings";
            if (++pings % 4 == 0)
                Admission::send(answering, wireFrame(Pong, ""));
        }
        return a.admission.waiting() == 1;
    })) << "the silent one was never ended";
    EXPECT_GE(ZOKMillisecondsSince(since), int64_t(kPongLimitMs - kPingMs)) << "ended before its limit";
    EXPECT_TRUE(heardBy(silent, true).closed);
    EXPECT_GE(pings / 4, 2u) << "pinged every period";
    EXPECT_NE(log.take().find("answered no Ping for more than 1500 ms; it is ended"), std::string::npos);
    TcpAdmission::Handed handed;
    ASSERT_TRUE(a.admission.take(handed, SteadyClock::nowNs()));
    EXPECT_EQ(handed.port, Admission::portOf(answering));
    EXPECT_GT(handed.handshake->heardNs(), handed.handshake->startedNs()) << "its last answer goes with it";
}

// A full set makes room for a newcomer by ending the oldest of those that
// have not completed the handshake: not the newcomer (greeted only now), not
// one that has completed it. Its descriptor stays quiet while those held say
// nothing.
TEST(TcpAdmission, AFullSetMakesRoomByEndingTheOldestThatHasNotStarted) {
    Admission a;
    a.admission.setLimits({10 * kZOKWaitBoundMs, 10 * kZOKWaitBoundMs, 10 * kZOKWaitBoundMs});
    TcpSocket started = a.startedPeer();
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.started() == 1; }));
    std::vector<TcpSocket> silent;
    for (size_t i = 1; i < TcpAdmission::kMaxHeld; ++i) {
        silent.push_back(a.peer());
        ASSERT_TRUE(a.serviceUntil([&] { return a.admission.waiting() == i + 1; }));
    }
    for (int look = 0; look < 3; ++look)
        a.admission.service(SteadyClock::nowNs());
    EXPECT_FALSE(readable(a.admission.descriptor())) << "silent connections do not wake the run loop";
    TcpSocket newcomer = a.peer();
    ASSERT_TRUE(ZOKWaitUntil([&] { return readable(a.admission.descriptor()); }));
    a.admission.service(SteadyClock::nowNs());
    EXPECT_EQ(a.admission.waiting(), TcpAdmission::kMaxHeld);
    EXPECT_TRUE(heardBy(silent[0], true).closed) << "the oldest that had not started";
    EXPECT_FALSE(heardBy(silent[1], false).closed);
    EXPECT_FALSE(heardBy(newcomer, false).closed);
    EXPECT_FALSE(heardBy(started, false).closed);
    TcpAdmission::Handed handed;
    ASSERT_TRUE(a.admission.take(handed, SteadyClock::nowNs()));
    EXPECT_EQ(handed.port, Admission::portOf(started));
}

// An accept that fails (no descriptor left) takes the listener out of the
// wait for a while, so that the run loop does not spin on a newcomer it
// cannot take; it waits in the queue and is taken once the listener is back.
TEST(TcpAdmission, AFailedAcceptRestsTheListenerInsteadOfSpinning) {
    EXPECT_EXIT(
        {
            Admission a;
            TcpSocket waiting = a.peer();
            ZOKWaitUntil([&] { return readable(a.admission.descriptor()); });
            rlimit before{};
            ::getrlimit(RLIMIT_NOFILE, &before);
            rlimit none = before;
            none.rlim_cur = 0;
            ::setrlimit(RLIMIT_NOFILE, &none);
            const int64_t now = SteadyClock::nowNs();
            a.admission.service(now);
            const bool rested = !readable(a.admission.descriptor()) && a.admission.waiting() == 0;
            const int64_t due = a.admission.dueMs(now);
            ::setrlimit(RLIMIT_NOFILE, &before);
            const bool dueOnce = due > 0 && due <= int64_t(TcpAdmission::kAcceptRetryMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(due));
            a.admission.service(SteadyClock::nowNs());
            a.admission.service(SteadyClock::nowNs());
            const bool back = a.admission.waiting() == 1;
            std::_Exit(rested && dueOnce && back ? 0 : 10 + int(rested) * 4 + int(dueOnce) * 2 + int(back));
        },
        ::testing::ExitedWithCode(0), "");
}
