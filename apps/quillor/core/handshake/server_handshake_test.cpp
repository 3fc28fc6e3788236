#include "server_handshake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using enum MessageKey;
using Event = ServerHandshake::Event;
using Fault = ServerHandshake::Fault;
using Stage = ServerHandshake::Stage;

namespace {

constexpr int64_t kHsMs = 1000000;
const std::string kHsConfig = "{\"tunnelIp\":\"100.127.254.2\"}";
const std::string kHsDetails = "{\"messageProtocol\":0}";

struct HsSent {
    MessageKey key;
    std::string payload;
};

// A frame the client sends: its key and payload.
struct HsIn {
    MessageKey key;
    std::string payload;
};

// The handshake of a client that arrived at time 0, fed frames at `atMs`.
struct HsClient {
    ServerHandshake hs{kHsConfig, 0};
    Event feed(const HsIn& f, int64_t atMs = 0) {
        return hs.feed(static_cast<uint16_t>(f.key), reinterpret_cast<const uint8_t*>(f.payload.data()),
                       f.payload.size(), atMs * kHsMs);
    }
    std::vector<HsSent> sent() {
        std::vector<HsSent> out;
        ServerHandshake::Frame f;
        while (hs.takeOutgoing(f))
            out.push_back({f.key, f.payload});
        return out;
    }
    // Started as a client does: greeted, its hello, details and, once the
    // configuration has come, its start.
    void start(int64_t atMs = 0) {
        feed({ClientConnect, "\x01"}, atMs);
        feed({ChannelDetail, kHsDetails}, atMs);
        feed({NoOp, ""}, atMs + 1);
        sent();
    }
};

}  // namespace

// A client's handshake as the protocol has it: greeted at once with the
// request for its details, its "ClientConnect" first, its details answered
// with the configuration, its "NoOp" starts it.
TEST(ServerHandshake, AClientIsGreetedAnsweredAndStartsWithItsNoOp) {
    HsClient c;
    auto greeting = c.sent();
    ASSERT_EQ(greeting.size(), 1u);
    EXPECT_EQ(greeting[0].key, ReqChannelDetail);
    EXPECT_EQ(greeting[0].payload, "");
    EXPECT_EQ(c.feed({ClientConnect, "\x01"}), Event::Hello);
    EXPECT_TRUE(c.sent().empty());
    EXPECT_EQ(c.feed({ChannelDetail, kHsDetails}), Event::DetailsAccepted);
    EXPECT_EQ(c.hs.stage(), Stage::Configuring);
    auto config = c.sent();
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(config[0].key, UpdateChannelConfig);
    EXPECT_EQ(config[0].payload, kHsConfig);
    EXPECT_EQ(config[0].payload.size(), 28u);
    EXPECT_EQ(c.feed({NoOp, ""}, 40), Event::Started);
    EXPECT_TRUE(c.hs.started());
    EXPECT_EQ(c.hs.startedNs(), 40 * kHsMs);
    // Once started: its packets and a repeated start are its host's.
    EXPECT_EQ(c.feed({IP, std::string(1500, 'x')}), Event::Taken);
    EXPECT_EQ(c.feed({NoOp, ""}), Event::Taken);
    EXPECT_EQ(c.feed({ClientConnect, std::string(1, '\0')}), Event::Taken);
    EXPECT_TRUE(c.hs.started());
    // Without its "ClientConnect" the details alone do as well.
    HsClient quiet;
    EXPECT_EQ(quiet.feed({ChannelDetail, kHsDetails}), Event::DetailsAccepted);
    EXPECT_EQ(quiet.feed({NoOp, ""}, 1), Event::Started);
}

// Every frame out of the protocol's order breaks the handshake, once, saying
// what the client did; so do refused details, bytes that are no frame, and a
// frame longer than any of its stage. Nothing is sent once broken.
TEST(ServerHandshake, AFrameOutOfOrderOrRefusedDetailsBreakIt) {
    struct Case {
        const char* what;
        std::vector<HsIn> frames;
        Fault fault;
        const char* why;
        bool oneRead = false;  // fed at one time, as one read brings them; else a millisecond apart
    };
    const std::string big(ServerHandshake::kMaxControlPayload + 1, ' ');
    const Case cases[] = {
        {"a NoOp before the details", {{NoOp, ""}}, Fault::OutOfOrder, "sent NoOp before its handshake was complete"},
        {"an IP frame before the details", {{IP, "x"}}, Fault::OutOfOrder, "sent IP before its handshake"},
        {"an IP frame before its start",
         {{ChannelDetail, kHsDetails}, {IP, "x"}},
         Fault::OutOfOrder,
         "sent IP after its channel details, before it started its end"},
        {"a Pong that answers no Ping", {{Pong, ""}}, Fault::OutOfOrder, "sent Pong before its handshake"},
        {"a second hello",
         {{ClientConnect, "\x01"}, {ClientConnect, "\x01"}},
         Fault::OutOfOrder,
         "sent ClientConnect again before its handshake was complete"},
        {"its details again",
         {{ChannelDetail, kHsDetails}, {ChannelDetail, kHsDetails}},
         Fault::OutOfOrder,
         "sent ChannelDetail after its channel details"},
        {"details unasked once started",
         {{ChannelDetail, kHsDetails}, {NoOp, ""}, {ChannelDetail, kHsDetails}},
         Fault::OutOfOrder,
         "sent ChannelDetail, unasked, after it started its end"},
        {"a start with its details, unasked",
         {{ChannelDetail, kHsDetails}, {NoOp, ""}},
         Fault::OutOfOrder,
         "sent NoOp before the configuration it answers could reach it",
         true},
        {"a Ping", {{Ping, ""}}, Fault::SameRole, "sent Ping, which only a server sends"},
        {"a request for details once started",
         {{ChannelDetail, kHsDetails}, {NoOp, ""}, {ReqChannelDetail, ""}},
         Fault::SameRole,
         "sent ReqChannelDetail, which only a server sends"},
        {"a configuration", {{UpdateChannelConfig, kHsConfig}}, Fault::SameRole, "only a server sends"},
        {"another message protocol",
         {{ChannelDetail, "{\"messageProtocol\":1}"}},
         Fault::Refused,
         "sent channel details that are refused (message protocol 1, this server's is 0)"},
        {"no message protocol", {{ChannelDetail, "{\"x\":0}"}}, Fault::Refused, "no \"messageProtocol\""},
        {"details not JSON", {{ChannelDetail, "{messageProtocol"}}, Fault::Refused, "(not JSON)"},
        {"a boolean protocol", {{ChannelDetail, "{\"messageProtocol\":true}"}}, Fault::Refused, "not an integer"},
        {"a long frame",
         {{ChannelDetail, big}},
         Fault::TooLong,
         "sent a frame of 1025 bytes before its handshake was complete"},
        {"a long control frame once started",
         {{ChannelDetail, kHsDetails}, {NoOp, ""}, {Pong, big}},
         Fault::TooLong,
         "sent a frame of 1025 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HsClient client;
        client.sent();
        Event last = Event::Taken;
        int64_t atMs = 0;
        for (const HsIn& f : c.frames)
            last = client.feed(f, c.oneRead ? 0 : atMs++);
        EXPECT_EQ(last, Event::Broken);
        EXPECT_TRUE(client.hs.broken());
        EXPECT_EQ(client.hs.fault(), c.fault);
        EXPECT_NE(client.hs.why().find(c.why), std::string::npos) << client.hs.why();
        EXPECT_TRUE(client.sent().empty());
        EXPECT_FALSE(client.hs.pingDue(INT64_MAX / 2));
        EXPECT_EQ(client.hs.dueNs(), INT64_MAX);
        // Broken stays broken.
        EXPECT_EQ(client.feed({ChannelDetail, kHsDetails}), Event::Broken);
    }
    // Keys no frame has are judged from the header, before the payload.
    ServerHandshake hs{kHsConfig, 0};
    EXPECT_FALSE(hs.admits(8, 0));
    EXPECT_EQ(hs.fault(), Fault::NotProtocol);
    EXPECT_NE(hs.why().find("no frame of the tunnel (key 8)"), std::string::npos);
    ServerHandshake stranger{kHsConfig, 0};
    EXPECT_FALSE(stranger.admits(static_cast<uint16_t>(IP), 2000)) << "a stranger's long IP frame";
    ServerHandshake started{kHsConfig, 0};
    started.feed(static_cast<uint16_t>(ChannelDetail), reinterpret_cast<const uint8_t*>(kHsDetails.data()),
                 kHsDetails.size(), 0);
    started.feed(static_cast<uint16_t>(NoOp), nullptr, 0, kHsMs);
    ServerHandshake running{std::move(started)};
    EXPECT_TRUE(running.admits(static_cast<uint16_t>(IP), Message::kMaxPayload));
    EXPECT_FALSE(running.admits(static_cast<uint16_t>(IP), Message::kMaxPayload + 1));
}

// The start limit counts from the arrival: not before it is over, at once
// when it is; a client that started is not held to it.
TEST(ServerHandshake, TheStartLimitCountsFromTheArrival) {
    HsClient c;
    c.feed({ChannelDetail, kHsDetails}, 100);
    EXPECT_EQ(c.hs.dueNs(), 2000 * kHsMs) << "the first Ping comes before the limit";
    c.hs.pingSent(2000 * kHsMs);
    EXPECT_EQ(c.hs.dueNs(), 4000 * kHsMs);
    c.hs.pingSent(4000 * kHsMs);
    EXPECT_EQ(c.hs.dueNs(), 5000 * kHsMs);
    c.hs.advance(5000 * kHsMs - 1);
    EXPECT_FALSE(c.hs.broken());
    c.hs.advance(5000 * kHsMs);
    ASSERT_TRUE(c.hs.broken());
    EXPECT_EQ(c.hs.fault(), Fault::Late);
    EXPECT_EQ(c.hs.why(), "did not start its end of the tunnel within 5000 ms of its connect");

    HsClient started;
    started.start(4900);
    started.hs.advance(6000 * kHsMs);
    EXPECT_TRUE(started.hs.started());
}

// From its arrival a client is pinged every period; once it has started it
// is let go after more than the Pong limit without a Pong (at exactly the
// limit it is not), counted from its last Pong, or from its arrival before
// any. A fresh session it asks for keeps that clock: asking again and again
// never puts it off.
TEST(ServerHandshake, AStartedClientKeepsItsPlaceOnlyWhileItAnswers) {
    HsClient c;
    EXPECT_FALSE(c.hs.pingDue(2000 * kHsMs - 1));
    EXPECT_TRUE(c.hs.pingDue(2000 * kHsMs));
    c.start(10);
    EXPECT_EQ(c.hs.dueNs(), 2000 * kHsMs);
    c.hs.pingSent(2000 * kHsMs);
    EXPECT_EQ(c.feed({Pong, ""}, 2003), Event::Answered);
    EXPECT_EQ(c.hs.heardNs(), 2003 * kHsMs);
    c.hs.pingSent(4000 * kHsMs);
    c.hs.advance(9003 * kHsMs);
    EXPECT_FALSE(c.hs.broken()) << "exactly at the limit";
    EXPECT_EQ(c.hs.dueNs(), 6000 * kHsMs);
    c.hs.pingSent(6000 * kHsMs);
    c.hs.pingSent(8000 * kHsMs);
    EXPECT_EQ(c.hs.dueNs(), 9003 * kHsMs + 1);
    c.hs.advance(9003 * kHsMs + 1);
    ASSERT_TRUE(c.hs.broken());
    EXPECT_EQ(c.hs.fault(), Fault::Silent);
    EXPECT_EQ(c.hs.why(), "answered no Ping for more than 7000 ms");

    // Silent from its start, asking for fresh sessions and starting them.
    HsClient asker;
    asker.start(0);
    for (int64_t at = 1000; at < 7000; at += 2000) {
        asker.hs.advance(at * kHsMs);
        ASSERT_FALSE(asker.hs.broken()) << at;
        EXPECT_EQ(asker.feed({ClientConnect, "\x01"}, at), Event::Restarted);
        EXPECT_EQ(asker.feed({ChannelDetail, kHsDetails}, at + 500), Event::DetailsAccepted);
        EXPECT_EQ(asker.feed({NoOp, ""}, at + 600), Event::Started);
        asker.hs.pingSent(at * kHsMs);
    }
    asker.hs.advance(7000 * kHsMs);
    EXPECT_FALSE(asker.hs.broken());
    asker.hs.advance(7001 * kHsMs);
    ASSERT_TRUE(asker.hs.broken());
    EXPECT_EQ(asker.hs.fault(), Fault::Silent);
}

// A started client that asks for a fresh session is asked for its details
// again and has the start limit anew for its new handshake; one that asks
// before it has started keeps its first deadline.
TEST(ServerHandshake, AFreshSessionIsAHandshakeAnew) {
    HsClient c;
    c.start(0);
    c.hs.pingSent(2000 * kHsMs);
    c.feed({Pong, ""}, 2000);
    EXPECT_EQ(c.feed({ClientConnect, "\x01"}, 3000), Event::Restarted);
    EXPECT_EQ(c.hs.stage(), Stage::Greeting);
    EXPECT_TRUE(c.hs.hasStarted());
    auto again = c.sent();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].key, ReqChannelDetail);
    c.hs.advance(7999 * kHsMs);
    EXPECT_FALSE(c.hs.broken());
    c.hs.advance(8000 * kHsMs);
    ASSERT_TRUE(c.hs.broken());
    EXPECT_EQ(c.hs.why(), "did not start its end of the tunnel within 5000 ms of the fresh session it asked for");

    HsClient early;
    early.feed({ClientConnect, "\x01"});
    early.feed({ChannelDetail, kHsDetails}, 1000);
    EXPECT_EQ(early.feed({ClientConnect, "\x01"}, 4000), Event::Restarted);
    EXPECT_EQ(early.feed({ChannelDetail, kHsDetails}, 4500), Event::DetailsAccepted);
    early.hs.advance(5000 * kHsMs);
    EXPECT_TRUE(early.hs.broken()) << "a fresh session before the start put the deadline off";
    EXPECT_EQ(early.hs.fault(), Fault::Late);
}

// A link that outlives its sessions brings frames of an exchange that is
// over: they are let be, details that come again are answered again, and
// details of another protocol (or none) are refused without breaking the
// handshake. Details that are no JSON, and the server's own frames, still
// break it.
TEST(ServerHandshake, ASharedLinkLetsStaleFramesBe) {
    auto shared = [] { return ServerHandshake(kHsConfig, 0, ServerHandshake::kLimits, ServerHandshake::Link::Shared); };
    auto feed = [](ServerHandshake& hs, const HsIn& f) {
        return hs.feed(static_cast<uint16_t>(f.key), reinterpret_cast<const uint8_t*>(f.payload.data()),
                       f.payload.size(), 0);
    };
    struct Case {
        const char* what;
        std::vector<HsIn> frames;
        Event last;
        Stage stage;
    };
    const Case cases[] = {
        {"a NoOp before the details", {{NoOp, ""}}, Event::Ignored, Stage::Greeting},
        {"a Pong that answers no Ping", {{Pong, ""}}, Event::Ignored, Stage::Greeting},
        {"a second hello", {{ClientConnect, "\x01"}, {ClientConnect, "\x01"}}, Event::Ignored, Stage::Greeting},
        {"details again",
         {{ChannelDetail, kHsDetails}, {ChannelDetail, kHsDetails}},
         Event::DetailsAccepted,
         Stage::Configuring},
        {"details again once started",
         {{ChannelDetail, kHsDetails}, {NoOp, ""}, {ChannelDetail, kHsDetails}},
         Event::DetailsAccepted,
         Stage::Started},
        {"another message protocol",
         {{ChannelDetail, "{\"messageProtocol\":1}"}},
         Event::DetailsRefused,
         Stage::Greeting},
        {"no message protocol", {{ChannelDetail, "{\"x\":0}"}}, Event::DetailsRefused, Stage::Greeting},
        {"details not JSON", {{ChannelDetail, "{messageProtocol"}}, Event::Broken, Stage::Broken},
        {"a Ping", {{Ping, ""}}, Event::Broken, Stage::Broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerHandshake hs = shared();
        Event last = Event::Taken;
        for (const HsIn& f : c.frames)
            last = feed(hs, f);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(hs.stage(), c.stage);
    }
    // Each accepted details answered, and kept as they came.
    ServerHandshake hs = shared();
    feed(hs, {ChannelDetail, kHsDetails});
    feed(hs, {ChannelDetail, kHsDetails});
    ServerHandshake::Frame f;
    int configs = 0;
    while (hs.takeOutgoing(f))
        configs += f.key == UpdateChannelConfig;
    EXPECT_EQ(configs, 2);
    EXPECT_EQ(hs.acceptedDetails(), kHsDetails);
}
