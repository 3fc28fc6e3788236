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
    Admission() { EXPECT_TRUE(admission.listen(0)); }
    TcpSocket peer(const std::vector<uint8_t>& sent = {}) {
        TcpSocket s;
        EXPECT_TRUE(s.open());
        EXPECT_TRUE(s.connect(kLoopback, admission.port(), kZOKWaitBoundMs));
        send(s, sent);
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
// not, and once only; of those whose details are accepted, the one that
// arrived first is handed over, whichever answered first, with its details
// as they came and its deadline counted from its arrival; the others wait.
TEST(TcpAdmission, EveryNewcomerIsGreetedAndTheFirstToArriveOfThoseAcceptedIsHandedOver) {
    Admission a;
    TcpSocket silent = a.peer(), hello = a.peer(kWireHello), first = a.peer(kWireHello), second = a.peer(kWireHello);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.waiting() == 4; }));
    for (TcpSocket* s : {&silent, &hello, &first, &second})
        EXPECT_EQ(heardBy(*s, false).bytes, kWireGreeting);
    TcpAdmission::Handed handed;
    EXPECT_FALSE(a.admission.take(handed, SteadyClock::nowNs())) << "none has answered yet";

    // The one that came second answers first.
    Admission::send(second, kWireDetails);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.accepted() == 1; }));
    Admission::send(first, kWireDetails);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.accepted() == 2; }));
    for (int look = 0; look < 3; ++look)
        a.admission.service(SteadyClock::nowNs());
    for (TcpSocket* s : {&silent, &hello, &first, &second})
        EXPECT_EQ(heardBy(*s, false).bytes, std::vector<uint8_t>{}) << "greeted once";

    ASSERT_TRUE(a.admission.take(handed, SteadyClock::nowNs()));
    EXPECT_EQ(handed.port, Admission::portOf(first)) << "the first to arrive of those accepted";
    EXPECT_EQ(handed.details, kWireDetails);
    EXPECT_EQ(handed.startByNs - handed.arrivedNs, int64_t(TcpAdmission::kStartLimitMs) * 1000000);
    EXPECT_EQ(handed.address, kLoopback);
    ASSERT_TRUE(a.admission.take(handed, SteadyClock::nowNs()));
    EXPECT_EQ(handed.port, Admission::portOf(second));
    EXPECT_FALSE(a.admission.take(handed, SteadyClock::nowNs()));
    EXPECT_EQ(a.admission.waiting(), 2u) << "the silent one and the one that only said hello wait on";
    // What is handed over is the connection itself.
    size_t n = 0;
    const uint8_t byte = 9;
    ASSERT_EQ(handed.socket.send(&byte, 1, n), TcpSocket::Io::Ok);
    EXPECT_EQ(heardBy(second, false).bytes, std::vector<uint8_t>{9});
}

// A frame out of order, details that are refused, bytes that are no frame,
// a close: each ends that connection at once, and only that one (a client
// that answered beside them is handed over), said why.
TEST(TcpAdmission, ABrokenRuleEndsThatConnectionAloneAtOnce) {
    struct Case {
        const char* what;
        std::vector<uint8_t> sent;
        const char* line;  // in what the log says of it; null: nothing need be said
    };
    const Case cases[] = {
        {"a Ping", joined({kWireHello, wireFrame(Ping, "")}), "sent Ping before its handshake was complete"},
        {"a request for details", wireFrame(ReqChannelDetail, ""), "sent ReqChannelDetail before its handshake"},
        {"a configuration", wireFrame(UpdateChannelConfig, "{\"tunnelIp\":\"100.127.254.2\"}"),
         "sent UpdateChannelConfig before"},
        {"a Pong", wireFrame(Pong, ""), "sent Pong before"},
        {"an IP packet", wireFrame(IP, std::string(40, 'x')), "sent IP before"},
        {"a NoOp", joined({kWireHello, wireFrame(NoOp, "")}), "sent NoOp before"},
        {"a second restart", joined({kWireHello, kWireHello}), "sent ClientConnect before"},
        {"details with a NoOp unasked", joined({kWireHello, kWireDetails, wireFrame(NoOp, "")}),
         "sent more after its channel details"},
        {"bytes after its details", joined({kWireHello, kWireDetails, std::vector<uint8_t>(200, 0xAB)}),
         "sent more after its channel details"},
        {"another message protocol", wireFrame(ChannelDetail, "{\"messageProtocol\":1}"),
         "refused (message protocol 1, this server's is 0)"},
        {"details without the protocol", wireFrame(ChannelDetail, "{\"x\":0}"), "refused (no \"messageProtocol\")"},
        {"details that are not JSON", wireFrame(ChannelDetail, "{nope"), "refused (not JSON)"},
        {"a protocol that is a boolean", wireFrame(ChannelDetail, "{\"messageProtocol\":true}"),
         "refused (\"messageProtocol\" is not an integer)"},
        {"no frame at all", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'}, "no frame of the tunnel"},
        {"a frame longer than a handshake's", wireFrame(ChannelDetail, std::string(2000, ' ')),
         "a frame of 2000 bytes"},
        {"a close", {}, nullptr},
    };
    Admission a;
    // No deadline comes within the test: only the broken rule ends one.
    a.admission.setStartLimitMs(10 * kZOKWaitBoundMs);
    TcpSocket client = a.peer(kWireHello);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.waiting() == 1; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log(LogLevel::Fatal);
        TcpSocket stranger = a.peer(c.sent);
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
            EXPECT_EQ(h.bytes, kWireGreeting) << "greeted, and nothing more";
        }
        if (c.line != nullptr) {
            // Which connection, and why.
            const std::string text = log.take();
            EXPECT_NE(text.find("the connection from 127.0.0.1:" + std::to_string(Admission::portOf(stranger))),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find(c.line), std::string::npos) << text;
            EXPECT_NE(text.find("; it is ended"), std::string::npos) << text;
        }
    }
    Admission::send(client, kWireDetails);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.accepted() == 1; }));
    TcpAdmission::Handed handed;
    ASSERT_TRUE(a.admission.take(handed, SteadyClock::nowNs()));
    EXPECT_EQ(handed.port, Admission::portOf(client));
}

// The deadline ends those that wait, answered or not, never before it and
// at most one slot after it: deadlines close together cost one wake-up. A
// connection whose deadline is over is never handed over, serviced or not.
TEST(TcpAdmission, TheDeadlineEndsThoseThatWaitInSlotsNeverBeforeTheirTime) {
    // Long enough that a loaded machine looks well before it.
    constexpr uint32_t kLimitMs = 2000;
    Admission a;
    a.admission.setStartLimitMs(kLimitMs);
    EXPECT_EQ(a.admission.dueMs(SteadyClock::nowNs()), -1) << "nothing held, nothing due";
    const auto start = std::chrono::steady_clock::now();
    TcpSocket silent = a.peer(), answered = a.peer(joined({kWireHello, kWireDetails})), late = a.peer(kWireHello);
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.waiting() == 3 && a.admission.accepted() == 1; }));
    const int64_t due = a.admission.dueMs(SteadyClock::nowNs());
    EXPECT_GT(due, 0);
    EXPECT_LE(due, int64_t(kLimitMs + TcpAdmission::kDueSlotMs));
    // All three deadlines fall within one slot or two: one wake-up each.
    std::this_thread::sleep_for(std::chrono::milliseconds(kLimitMs / 4));
    a.admission.service(SteadyClock::nowNs());
    // (A machine that stalled past the deadline meanwhile cannot tell.)
    if (ZOKMillisecondsSince(start) < kLimitMs) {
        EXPECT_EQ(a.admission.waiting(), 3u) << "ended before its time";
    }

    // Past the deadline, not yet serviced: not handed over.
    ASSERT_TRUE(ZOKWaitUntil([&] { return ZOKMillisecondsSince(start) > kLimitMs + 50; }));
    TcpAdmission::Handed handed;
    EXPECT_FALSE(a.admission.take(handed, SteadyClock::nowNs())) << "handed over after its deadline";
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

// A full set makes room for a newcomer by ending the oldest of those that
// have not answered: not the newcomer (greeted only now), not one that has
// answered. Its descriptor stays quiet while those held say nothing.
TEST(TcpAdmission, AFullSetMakesRoomByEndingTheOldestThatHasNotAnswered) {
    Admission a;
    TcpSocket answered = a.peer(joined({kWireHello, kWireDetails}));
    ASSERT_TRUE(a.serviceUntil([&] { return a.admission.accepted() == 1; }));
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
    EXPECT_TRUE(heardBy(silent[0], true).closed) << "the oldest that had not answered";
    EXPECT_FALSE(heardBy(silent[1], false).closed);
    EXPECT_FALSE(heardBy(newcomer, false).closed);
    EXPECT_FALSE(heardBy(answered, false).closed);
    TcpAdmission::Handed handed;
    ASSERT_TRUE(a.admission.take(handed, SteadyClock::nowNs()));
    EXPECT_EQ(handed.port, Admission::portOf(answered));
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
