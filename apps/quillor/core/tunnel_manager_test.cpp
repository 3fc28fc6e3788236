#include "tunnel_manager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <thread>

#include "channel_fake.h"
#include "log_capture_test_support.h"
#include "logger.h"
#include "quillor_app_fake.h"
#include "run_loop.h"
#include "steady_clock.h"
#include "stop_event.h"
#include "tcp_channel.h"
#include "tcp_socket.h"
#include "tcp_test_support.h"
#include "tun_fake.h"
#include "tunnel_wait.h"
#include "zok_wait_test_support.h"

using enum ZOKResult;
using enum MessageKey;
using namespace std::string_literals;

namespace {

QuillorSettings settingsFor(AppMode mode) {
    QuillorSettings s;
    s.protocol = ChannelProtocol::TCP;
    s.mode = mode;
    return s;
}

std::vector<uint8_t> fakeWireFrame(MessageKey key, const std::string& payload) {
    std::vector<uint8_t> f(4 + payload.size());
    f[0] = uint8_t(key);
    f[2] = uint8_t(payload.size());
    f[3] = uint8_t(payload.size() >> 8);
    std::copy(payload.begin(), payload.end(), f.begin() + 4);
    return f;
}

// A count of held-back lines, "<n> more in the last <t> s, their <lines>
// log lines held back", read from `text` where it starts (after the kind).
struct HeldBack {
    unsigned long held = 0, lines = 0;
    double seconds = 0;
};
bool readHeldBack(const std::string& text, size_t at, HeldBack& out) {
    return std::sscanf(text.c_str() + at, "%lu more in the last %lf s, their %lu log lines", &out.held, &out.seconds,
                       &out.lines) == 3;
}

// A client's handshake as a port that admits its peers has run it: started.
ServerHandshake startedHandshake() {
    const std::string details = "{\"messageProtocol\":0}";
    const int64_t now = SteadyClock::nowNs();
    ServerHandshake hs("{\"tunnelIp\":\"100.127.254.2\"}", now);
    hs.feed(uint16_t(ChannelDetail), reinterpret_cast<const uint8_t*>(details.data()), details.size(), now);
    hs.feed(uint16_t(NoOp), nullptr, 0, now + 1);  // once the configuration has come
    ServerHandshake::Frame f;
    while (hs.takeOutgoing(f)) {
    }
    return hs;
}

bool hasFrame(const std::vector<ChannelFakeWire::Frame>& frames, const ChannelFakeWire::Frame& f) {
    return std::find(frames.begin(), frames.end(), f) != frames.end();
}

// One pass of a run loop over `m` made of its step methods: the step, the
// loop's wait over all the managers it steps (`all`), and what m is ready for.
void loopPass(TunnelManager& m, TunnelWait& wait, std::span<TunnelManager* const> all) {
    m.tick();
    wait.forWork(all, TunnelManager::kIdleWaitLimitMs);
    if (m.isChannelReady())
        m.readFromChannel();
    m.handleQueue();
    if (m.isTunnelReady())
        m.readFromTunnel();
}

// The same for a run loop of that one manager.
void loopPass(TunnelManager& m, TunnelWait& wait) {
    TunnelManager* const all[] = {&m};
    loopPass(m, wait, all);
}

// A server and a client manager joined by a fake wire, each with a fake adapter.
struct TunnelPair : ::testing::Test {
    std::shared_ptr<ChannelFakeWire> wire = std::make_shared<ChannelFakeWire>();
    QuillorAppFake serverApp{settingsFor(AppMode::SERVER)};
    QuillorAppFake clientApp{settingsFor(AppMode::CLIENT)};
    ChannelFake* serverChannel = nullptr;
    ChannelFake* clientChannel = nullptr;
    TunFake* serverTun = nullptr;
    TunFake* clientTun = nullptr;
    std::unique_ptr<TunnelManager> server, client;
    // The run loop's wait, over both managers.
    TunnelWait wait;
    std::vector<TunnelManager*> both;

    void SetUp() override {
        serverApp.tunnelAddress = serverApp.settings.baseTunnelIp;
        server = make(AppMode::SERVER, serverApp, serverChannel, serverTun);
        client = make(AppMode::CLIENT, clientApp, clientChannel, clientTun);
        both = {server.get(), client.get()};
        ASSERT_TRUE(server->init());
        ASSERT_TRUE(client->init());
    }

    std::unique_ptr<TunnelManager> make(AppMode mode, QuillorAppFake& app, ChannelFake*& channel, TunFake*& tun) {
        auto c = std::make_unique<ChannelFake>(settingsFor(mode), wire);
        auto t = std::make_unique<TunFake>();
        channel = c.get();
        tun = t.get();
        return std::make_unique<TunnelManager>(mode == AppMode::SERVER ? "srv" : "cli", settingsFor(mode), &app,
                                               std::move(c), std::move(t));
    }

    void pass(TunnelManager& m) { loopPass(m, wait, both); }
    // Every channel and adapter of the pair waits on `fd` (-1: none).
    void waitOn(int fd) {
        for (ChannelFake* c : {serverChannel, clientChannel})
            c->waitDescriptor = fd;
        for (TunFake* t : {serverTun, clientTun})
            t->waitDescriptor = fd;
    }
    // The step and the loop's wait after it, timed (milliseconds).
    int64_t timedStep(TunnelManager& m) {
        const int64_t t0 = SteadyClock::nowNs();
        m.tick();
        wait.forWork(both, TunnelManager::kIdleWaitLimitMs);
        return (SteadyClock::nowNs() - t0) / 1000000;
    }

    bool runUntil(const std::function<bool()>& done, int passes = 40) {
        for (int i = 0; i < passes && !done(); ++i) {
            pass(*server);
            pass(*client);
        }
        return done();
    }

    bool bothRunning() {
        return server->getState() == TunnelState::TUNNEL_RUNNING && client->getState() == TunnelState::TUNNEL_RUNNING;
    }
};

}  // namespace

TEST_F(TunnelPair, AgreesTheTunnelAndCarriesPackets) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));

    // The address plan of the first tunnel from the default base.
    EXPECT_EQ(serverTun->getOwnAddress(), "100.127.254.1");
    EXPECT_EQ(serverTun->getP2pAddress(), "100.127.254.2");
    EXPECT_EQ(serverTun->getId(), 0);
    EXPECT_EQ(serverApp.tunnelAddress.toString(), "100.127.254.4");
    EXPECT_EQ(clientTun->getOwnAddress(), "100.127.254.2");
    EXPECT_EQ(clientTun->getP2pAddress(), "100.127.254.1");
    EXPECT_EQ(clientTun->getId(), 1);

    // The control frames, byte for byte.
    EXPECT_TRUE(hasFrame(wire->sentByClient, {0x07, 0x00, 0x01, 0x00, 0x01}));
    EXPECT_TRUE(hasFrame(wire->sentByClient, fakeWireFrame(ChannelDetail, "{\"messageProtocol\":0}")));
    EXPECT_EQ(fakeWireFrame(ChannelDetail, "{\"messageProtocol\":0}").size(), 4u + 21u);
    EXPECT_TRUE(hasFrame(wire->sentByClient, {0x05, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(hasFrame(wire->sentByServer, {0x02, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(hasFrame(wire->sentByServer, fakeWireFrame(UpdateChannelConfig, "{\"tunnelIp\":\"100.127.254.2\"}")));
    EXPECT_EQ(fakeWireFrame(UpdateChannelConfig, "{\"tunnelIp\":\"100.127.254.2\"}").size(), 4u + 28u);
    // "ClientConnect" restarted the server's session, not its connection.
    EXPECT_EQ(serverChannel->stops, 0);

    // A minimal IPv4 header each way.
    std::vector<uint8_t> packet(20, 0);
    packet[0] = 0x45;
    clientTun->routed.push_back(packet);
    packet[19] = 7;
    serverTun->routed.push_back(packet);
    ASSERT_TRUE(runUntil([&] { return !serverTun->written.empty() && !clientTun->written.empty(); }));
    EXPECT_EQ(serverTun->written[0][19], 0);
    EXPECT_EQ(clientTun->written[0][19], 7);

    // A zero-length read from the adapter is nothing received, not an error.
    clientTun->emptyReads = 3;
    runUntil([&] { return clientTun->emptyReads == 0; });
    EXPECT_EQ(client->getState(), TunnelState::TUNNEL_RUNNING);
}

TEST_F(TunnelPair, IdleTunnelPacesItsSteps) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    // Nothing to carry: each pass's wait lasts its pacing bound (50 ms).
    const int64_t end = SteadyClock::nowNs() + 300 * 1000000LL;
    int passes = 0;
    while (SteadyClock::nowNs() < end) {
        pass(*server);
        pass(*client);
        ++passes;
    }
    EXPECT_TRUE(bothRunning());
    EXPECT_LT(passes, 20);
}

TEST_F(TunnelPair, ClientRestartIsAFreshSessionOnTheServer) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    // The client resets (as after 7 s without a Ping) and says so again.
    client->setState(TunnelState::ERROR);
    pass(*client);
    EXPECT_NE(client->getState(), TunnelState::TUNNEL_RUNNING);
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    EXPECT_EQ(std::count(wire->sentByClient.begin(), wire->sentByClient.end(), ChannelFakeWire::Frame{7, 0, 1, 0, 1}),
              2);
    EXPECT_EQ(serverApp.tunnelAddress.toString(), "100.127.254.4");  // same tunnel, same network
    EXPECT_EQ(serverTun->getId(), 0);
}

// A channel that receives on a thread of its own gets the adapter while the
// tunnel runs, and gives it back before the adapter's session closes (a
// client's restart, an error); a channel that cannot take it is asked once.
TEST_F(TunnelPair, AdapterIsLentWhileTheTunnelRunsAndTakenBackBeforeItsSessionCloses) {
    serverChannel->lends = true;
    serverTun->anyThread = true;
    clientTun->anyThread = true;  // its channel does not take it
    std::vector<TunIF*> lentAtClose;
    serverTun->onCloseSession = [&] { lentAtClose.push_back(serverChannel->lent); };
    ASSERT_TRUE(runUntil([&] { return bothRunning() && serverChannel->lent != nullptr; }));
    EXPECT_EQ(serverChannel->lent, serverTun);
    EXPECT_EQ(clientChannel->lendCalls.size(), 0u);

    // What the channel wrote to it counts as written to the adapter.
    serverApp.settings.showStats = true;
    ASSERT_EQ(serverChannel->writeThroughLent(std::vector<uint8_t>(1500)), Ok);
    {
        LogCapture log(LogLevel::Info);
        std::string seen;
        ASSERT_TRUE(ZOKWaitUntil([&] {
            runUntil([] { return false; }, 1);
            seen += log.take();
            return seen.find("[srv] [tun]") != std::string::npos;
        }));
        // The adapter's send side (what was written to it) saw the frame.
        EXPECT_NE(seen.find("| send avg="), std::string::npos);
        const std::string sendSide = seen.substr(seen.find("| send avg="));
        EXPECT_NE(sendSide.find("max=1504B"), std::string::npos) << seen;
    }
    serverApp.settings.showStats = false;

    client->setState(TunnelState::ERROR);
    pass(*client);
    ASSERT_TRUE(runUntil([&] { return bothRunning() && serverChannel->lent != nullptr; }, 400));
    server->setState(TunnelState::ERROR);
    ASSERT_TRUE(runUntil([&] { return bothRunning() && serverChannel->lent != nullptr; }, 400));
    ASSERT_EQ(lentAtClose.size(), 2u) << "the restart and the reset closed the session";
    EXPECT_EQ(lentAtClose, (std::vector<TunIF*>{nullptr, nullptr}));
    EXPECT_EQ(serverChannel->lendCalls, (std::vector<TunIF*>{serverTun, nullptr, serverTun, nullptr, serverTun}));
    server.reset();
}

TEST_F(TunnelPair, BadControlPayloadsAreRefusedWithoutACrash) {
    struct Case {
        const char* what;
        bool toServer;
        MessageKey key;
        std::string payload;
        bool resets;    // the tunnel is reset
        bool answered;  // the server answered with its configuration
    };
    auto address = [](const std::string& ip) { return "{\"tunnelIp\":\"" + ip + "\"}"; };
    const Case cases[] = {
        {"details not JSON", true, ChannelDetail, "{messageProtocol", true, false},
        {"protocol of wrong type", true, ChannelDetail, "{\"messageProtocol\":\"0\"}", true, false},
        {"protocol mismatch", true, ChannelDetail, "{\"messageProtocol\":1}", false, false},
        // Only the integer 0 is protocol 0.
        {"boolean true", true, ChannelDetail, "{\"messageProtocol\":true}", true, false},
        {"boolean false", true, ChannelDetail, "{\"messageProtocol\":false}", true, false},
        {"fraction 0.5", true, ChannelDetail, "{\"messageProtocol\":0.5}", true, false},
        {"fraction 0.9", true, ChannelDetail, "{\"messageProtocol\":0.9}", true, false},
        {"fraction -0.9", true, ChannelDetail, "{\"messageProtocol\":-0.9}", true, false},
        {"0 then NUL and junk", true, ChannelDetail, "{\"messageProtocol\":0}\0junk"s, true, false},
        {"integer 0", true, ChannelDetail, "{\"messageProtocol\":0}", false, true},
        // A configuration the client refuses is consumed as a protocol error,
        // never left at the head of its queue.
        {"configuration not JSON", false, UpdateChannelConfig, "[1,", true, false},
        {"configuration without address", false, UpdateChannelConfig, "{\"other\":1}", true, false},
        {"configuration not an object", false, UpdateChannelConfig, "[1]", true, false},
        {"address of wrong type", false, UpdateChannelConfig, "{\"tunnelIp\":5}", true, false},
        // Only the client's host of a network of the plan, in the plain form.
        {"outside the plan", false, UpdateChannelConfig, address("8.8.8.8"), true, false},
        {"the server's own end", false, UpdateChannelConfig, address("100.127.254.1"), true, false},
        {"the base network address", false, UpdateChannelConfig, address("100.127.254.0"), true, false},
        {"its broadcast", false, UpdateChannelConfig, address("100.127.254.3"), true, false},
        {"the next server end", false, UpdateChannelConfig, address("100.127.254.5"), true, false},
        {"a later network address", false, UpdateChannelConfig, address("100.127.254.4"), true, false},
        {"a later broadcast", false, UpdateChannelConfig, address("100.127.254.7"), true, false},
        {"trailing command", false, UpdateChannelConfig, address("100.127.254.6 ; rm -rf /"), true, false},
        {"leading blank", false, UpdateChannelConfig, address(" 100.127.254.10"), true, false},
        {"leading zero", false, UpdateChannelConfig, address("100.127.254.018"), true, false},
        {"escaped NUL and junk", false, UpdateChannelConfig, address("100.127.254.6\\u0000junk"), true, false},
        {"raw NUL after the text", false, UpdateChannelConfig, address("100.127.254.6") + "\0junk"s, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TunnelManager& m = c.toServer ? *server : *client;
        // Bring the manager up on its own: its first steps connect the channel.
        m.setState(TunnelState::RESET);
        m.tick();
        ASSERT_EQ(m.getState(), TunnelState::CHANNEL_UP);
        wire->toServer.clear();
        wire->toClient.clear();
        size_t sentBefore = c.toServer ? wire->sentByServer.size() : wire->sentByClient.size();
        (c.toServer ? wire->toServer : wire->toClient).push_back(fakeWireFrame(c.key, c.payload));
        ASSERT_TRUE(m.readFromChannel());
        m.handleQueue();
        EXPECT_EQ(m.getState() == TunnelState::ERROR, c.resets);
        auto& sent = c.toServer ? wire->sentByServer : wire->sentByClient;
        bool configSent = false;
        for (size_t i = sentBefore; i < sent.size(); ++i)
            configSent |= sent[i][0] == uint8_t(UpdateChannelConfig);
        EXPECT_EQ(configSent, c.answered);
        if (!c.toServer) {
            EXPECT_FALSE(clientTun->isOpen());  // no address was taken
            EXPECT_EQ(clientApp.tunnelAddress.toString(), "100.127.254.0");
        }
    }
}

TEST_F(TunnelPair, AcceptedAddressFromALaterNetwork) {
    client->tick();
    ASSERT_EQ(client->getState(), TunnelState::CHANNEL_UP);
    wire->toClient.push_back(fakeWireFrame(UpdateChannelConfig, "{\"tunnelIp\":\"100.127.254.6\"}"));
    ASSERT_TRUE(client->readFromChannel());
    client->handleQueue();
    EXPECT_EQ(client->getState(), TunnelState::TUNNEL_RUNNING);
    EXPECT_EQ(clientTun->getOwnAddress(), "100.127.254.6");
    EXPECT_EQ(clientTun->getP2pAddress(), "100.127.254.5");
}

TEST_F(TunnelPair, MessageThatCannotBeSentDoesNotHoldTheStep) {
    client->tick();
    ASSERT_EQ(client->getState(), TunnelState::CHANNEL_UP);
    clientChannel->sendResult = TryAgain;
    wire->toClient.push_back(fakeWireFrame(ReqChannelDetail, ""));
    ASSERT_TRUE(client->readFromChannel());
    EXPECT_TRUE(client->handleQueue());  // returns although the details cannot leave
    EXPECT_EQ(client->getState(), TunnelState::CHANNEL_UP);
    clientChannel->sendResult = Ok;
    client->handleQueue();
    EXPECT_TRUE(hasFrame(wire->sentByClient, fakeWireFrame(ChannelDetail, "{\"messageProtocol\":0}")));
}

TEST_F(TunnelPair, AdapterThatCannotOpenIsRetriedAtAMeasuredPace) {
    // The server's adapter does not open on the client's "NoOp": the server
    // tries it again only after a pause, and the "NoOp" never travels back.
    serverTun->sessionOpens = false;
    ASSERT_TRUE(runUntil([&] { return serverTun->sessionAttempts > 0; }));
    const int64_t end = SteadyClock::nowNs() + 300 * 1000000LL;
    while (SteadyClock::nowNs() < end) {
        pass(*server);
        pass(*client);
    }
    EXPECT_EQ(serverTun->sessionAttempts, 1);
    EXPECT_EQ(server->getState(), TunnelState::CHANNEL_UP);

    // Once the adapter can open, the held "NoOp" starts the tunnel.
    serverTun->sessionOpens = true;
    EXPECT_TRUE(runUntil([&] { return bothRunning(); }, 60));
    EXPECT_EQ(serverTun->sessionAttempts, 2);
    EXPECT_EQ(std::count(wire->sentByServer.begin(), wire->sentByServer.end(), fakeWireFrame(NoOp, "")), 0);
}

// A client that has started its end answers every Ping, whatever state the
// server reached: one that then falls silent is dropped at the Pong limit
// also while the server's adapter has not opened yet, well before the limit
// of a tunnel that never starts.
TEST_F(TunnelPair, AStartedPeerThatFallsSilentIsDroppedAtThePongLimitInAnyState) {
    serverTun->sessionOpens = false;
    ASSERT_TRUE(runUntil([&] { return serverTun->sessionAttempts > 0; }));
    ASSERT_EQ(server->getState(), TunnelState::CHANNEL_UP);
    const int stops = serverChannel->stops;
    const int64_t since = SteadyClock::nowNs();
    LogCapture log(LogLevel::Fatal);
    // The client says nothing more.
    const auto bound = static_cast<int64_t>((TunnelManager::kHeartbeatLimit + 3) * 1000);
    while (serverChannel->stops == stops && (SteadyClock::nowNs() - since) / 1000000 < bound)
        pass(*server);
    EXPECT_GT(serverChannel->stops, stops) << "still held after " << bound << " ms";
    EXPECT_GE((SteadyClock::nowNs() - since) / 1000000, static_cast<int64_t>(TunnelManager::kHeartbeatLimit * 1000));
    EXPECT_NE(log.take().find("No Client heartbeat PONG received for 7 seconds"), std::string::npos);
}

// Someone deletes a running tunnel's adapter, at either end: that end says
// so once, resets and makes the adapter anew under its name, and the tunnel
// runs again. An adapter that cannot be made at once is tried again after
// each error's pause (never in a loop), and its loss is not said again.
TEST_F(TunnelPair, AdapterDeletedUnderTheTunnelIsSaidOnceAndMadeAnew) {
    for (bool atServer : {true, false}) {
        SCOPED_TRACE(atServer ? "the server's adapter" : "the client's adapter");
        ASSERT_TRUE(runUntil([&] { return bothRunning(); }, 400));
        TunFake& tun = atServer ? *serverTun : *clientTun;
        tun.remakeAttempts = 0;
        LogCapture log(LogLevel::Fatal);
        tun.gone = true;
        tun.remakeOpens = false;
        ASSERT_TRUE(ZOKWaitUntil([&] {
            runUntil([&] { return tun.remakeAttempts > 0; }, 1);
            return tun.remakeAttempts > 0;
        }));
        // The next attempts wait for the pause: 100 ms, a client's doubling.
        const int64_t end = SteadyClock::nowNs() + 300 * 1000000LL;
        while (SteadyClock::nowNs() < end)
            runUntil([] { return false; }, 1);
        EXPECT_LE(tun.remakeAttempts, 6);
        tun.remakeOpens = true;
        EXPECT_TRUE(ZOKWaitUntil([&] { return runUntil([&] { return bothRunning(); }, 20); }));
        EXPECT_FALSE(tun.gone);
        const std::string text = log.take();
        const std::string said = std::string(atServer ? "[srv]" : "[cli]") +
                                 " The adapter zoktun-fake is gone (its interface was deleted): the tunnel resets and "
                                 "makes it anew";
        EXPECT_EQ(occurrencesOf(text, said), 1u) << text;
        EXPECT_EQ(occurrencesOf(text, "is gone"), 1u) << text;
    }
}

// A message that neither end takes (details the server refuses, as two ends
// of different protocol numbers would send them) is dropped where it is
// refused, never passed back; one that the other end takes is passed on to
// it unchanged, once (the client passes back its own details and "NoOp"
// when a server refused them).
TEST_F(TunnelPair, MessageNeitherEndTakesIsDroppedNotPassedBack) {
    struct Case {
        const char* what;
        bool toServer;  // arrives at the server, else at the client
        MessageKey key;
        std::string payload;
        long fromServer;  // copies the server sends on
        long fromClient;  // copies the client sends on
    };
    const Case cases[] = {
        {"another protocol number", true, ChannelDetail, "{\"messageProtocol\":99}", 0, 0},
        {"details without the number", true, ChannelDetail, "{}", 0, 0},
        {"another protocol number at the client", false, ChannelDetail, "{\"messageProtocol\":99}", 0, 1},
        {"a NoOp at the client", false, NoOp, "", 0, 1},
    };
    auto quiet = [&] {
        return wire->toServer.empty() && wire->toClient.empty() && !server->isQueueReady() && !client->isQueueReady();
    };
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(runUntil(quiet));
        const long serverBefore = long(wire->sentByServer.size()), clientBefore = long(wire->sentByClient.size());
        const ChannelFakeWire::Frame f = fakeWireFrame(c.key, c.payload);
        (c.toServer ? wire->toServer : wire->toClient).push_back(f);
        EXPECT_TRUE(runUntil(quiet)) << "the frame is still travelling";
        EXPECT_EQ(std::count(wire->sentByServer.begin() + serverBefore, wire->sentByServer.end(), f), c.fromServer);
        EXPECT_EQ(std::count(wire->sentByClient.begin() + clientBefore, wire->sentByClient.end(), f), c.fromClient);
        EXPECT_TRUE(bothRunning());
    }
}

TEST_F(TunnelPair, PeerTextReachesTheLogWithoutControlBytes) {
    // Raw control bytes in a payload (a C1 control, validly encoded or not,
    // among them), and escaped ones that the JSON reader turns into control
    // bytes inside an otherwise accepted address.
    const std::string payloads[] = {
        "{\"messageProtocol\":0}\x1b[2J\nFORGED line\x9b\xc2\x9b",
        "{\"tunnelIp\":\"100.127.254.2\\u001b[31m\\nFORGED line\"}",
    };
    std::ostringstream captured;
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    const LogLevel level = Logger::getLevel();
    Logger::setLevel(LogLevel::Fatal);
    for (TunnelManager* m : {server.get(), client.get()}) {
        m->setState(TunnelState::RESET);
        m->tick();
    }
    wire->toServer.clear();
    wire->toClient.clear();
    wire->toServer.push_back(fakeWireFrame(ChannelDetail, payloads[0]));
    wire->toClient.push_back(fakeWireFrame(UpdateChannelConfig, payloads[1]));
    server->readFromChannel();
    server->handleQueue();
    client->readFromChannel();
    client->handleQueue();
    Logger::setLevel(level);
    std::cout.rdbuf(saved);

    const std::string out = captured.str();
    // (The console's own level tags are the only escapes.)
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[31m\n"), std::string::npos);
    EXPECT_EQ(out.find("\nFORGED"), std::string::npos);
    EXPECT_EQ(out.find("\x9b"), std::string::npos);
    // Each escape stands for a character the peer sent: the raw payload's
    // bytes, and the decoded address's, apart from the JSON escapes the
    // peer wrote as text.
    EXPECT_NE(out.find("{\"messageProtocol\":0}\\u001b[2J\\nFORGED line\xEF\xBF\xBD\\u009b"), std::string::npos) << out;
    EXPECT_NE(out.find("Message JSON: {\"tunnelIp\":\"100.127.254.2\\\\u001b[31m\\\\nFORGED line\"}"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Refused tunnel IP 100.127.254.2\\u001b[31m\\nFORGED line"), std::string::npos) << out;
}

// The pause after an error: a client doubles it while its reconnects keep
// failing, up to a few seconds, and starts again from 100 ms once its tunnel
// has run; a server waits 100 ms every time.
TEST_F(TunnelPair, ErrorPauseBacksOffForAClientAndResetsOnceTheTunnelRuns) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    auto fail = [](TunnelManager& m) {
        m.setState(TunnelState::ERROR);
        m.tick();
        EXPECT_EQ(m.getState(), TunnelState::RESET);
        EXPECT_TRUE(m.isPausing());
        return m.getErrorPauseMs();
    };
    for (uint32_t expected : {100u, 200u, 400u})
        EXPECT_EQ(fail(*client), expected);
    // Pausing, a step neither resets nor connects.
    const int stops = clientChannel->stops;
    client->tick();
    EXPECT_EQ(clientChannel->stops, stops);
    EXPECT_EQ(client->getState(), TunnelState::RESET);

    ASSERT_TRUE(runUntil([&] { return bothRunning(); }, 200));
    EXPECT_EQ(client->getErrorPauseMs(), 0u);
    for (uint32_t expected : {100u, 200u, 400u, 800u, 1600u, 3200u, 5000u, 5000u})
        EXPECT_EQ(fail(*client), expected);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fail(*server), 100u);
}

// A server's peer that never completes the handshake (no accepted channel
// details) is dropped after the limit; a running tunnel never is.
TEST_F(TunnelPair, StalledPeerIsDroppedButARunningTunnelNeverIs) {
    server->setHandshakeLimit(400);
    server->tick();
    ASSERT_EQ(server->getState(), TunnelState::CHANNEL_UP);
    const int64_t since = SteadyClock::nowNs();
    const int stops = serverChannel->stops;
    LogCapture log(LogLevel::Fatal);
    ASSERT_TRUE(ZOKWaitUntil([&] {
        pass(*server);
        return serverChannel->stops > stops;
    }));
    EXPECT_GE((SteadyClock::nowNs() - since) / 1000000, 400);
    EXPECT_NE(log.take().find("Client did not complete the handshake within 400 ms; dropping it"), std::string::npos);

    server->setHandshakeLimit(ServerHandshake::kStartLimitMs);
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }, 200));
    server->setHandshakeLimit(0);
    const int64_t end = SteadyClock::nowNs() + 300 * 1000000LL;
    while (SteadyClock::nowNs() < end)
        pass(*server);
    EXPECT_TRUE(bothRunning());
}

// A server whose channel has no peer yet waits for one in CONNECT: no
// error, no line, no pause, and its run loop's wait lasts until the
// channel's own descriptor shows something (or the wait's longest time),
// never at the short pace. With a peer there the tunnel comes up, and a
// channel that asked its peers for their details itself is not asked again.
TEST(TunnelManagerServerWait, AServerWithoutAPeerSleepsInConnectUntilItsChannelShowsOne) {
    for (const bool admits : {true, false}) {
        SCOPED_TRACE(admits ? "a channel that admits its peers" : "a channel that does not");
        auto wire = std::make_shared<ChannelFakeWire>();
        QuillorAppFake app{settingsFor(AppMode::SERVER)};
        app.tunnelAddress = app.settings.baseTunnelIp;
        auto made = std::make_unique<ChannelFake>(settingsFor(AppMode::SERVER), wire);
        ChannelFake* channel = made.get();
        channel->peerThere = false;
        channel->admits = admits;
        StopEvent news;
        channel->tendDescriptor = news.descriptor();
        TunnelManager server("srv", settingsFor(AppMode::SERVER), &app, std::move(made), std::make_unique<TunFake>());
        ASSERT_TRUE(server.init());
        TunnelWait wait;
        TunnelManager* const alone[] = {&server};
        server.tick();  // the first reset, then a connect that finds nobody
        LogCapture log(LogLevel::Fatal);
        for (int i = 0; i < 3; ++i) {
            server.tick();
            ASSERT_EQ(server.getState(), TunnelState::CONNECT);
            EXPECT_FALSE(server.isPausing());
        }
        int64_t t0 = SteadyClock::nowNs();
        wait.forWork(alone, 400);
        EXPECT_GE((SteadyClock::nowNs() - t0) / 1000000, 390) << "it looked again at a shorter pace";
        server.tick();
        EXPECT_EQ(log.take(), "") << "a server waiting for its peer says nothing";
        news.set();
        t0 = SteadyClock::nowNs();
        wait.forWork(alone, 2000);
        EXPECT_LT((SteadyClock::nowNs() - t0) / 1000000, 1000) << "the channel's descriptor does not end the wait";
        news.wait(0, true);
        channel->peerThere = true;
        if (admits)
            channel->handed = startedHandshake();
        server.tick();
        // A peer whose handshake its channel ran starts the tunnel at once.
        ASSERT_EQ(server.getState(), admits ? TunnelState::TUNNEL_RUNNING : TunnelState::CHANNEL_UP);
        server.handleQueue();
        EXPECT_EQ(hasFrame(wire->sentByServer, fakeWireFrame(ReqChannelDetail, "")), !admits);
    }
}

// A pause is one wait, but a server's port does not pause with it: what its
// channel's own descriptor shows (newcomers to greet) wakes the wait, and the
// step that follows, still in the pause, gives the channel its work.
TEST(TunnelManagerServerWait, APauseStillWakesForTheChannelsOwnDescriptor) {
    auto wire = std::make_shared<ChannelFakeWire>();
    QuillorAppFake app{settingsFor(AppMode::SERVER)};
    app.tunnelAddress = app.settings.baseTunnelIp;
    auto made = std::make_unique<ChannelFake>(settingsFor(AppMode::SERVER), wire);
    ChannelFake* channel = made.get();
    StopEvent news;
    channel->tendDescriptor = news.descriptor();
    TunnelManager server("srv", settingsFor(AppMode::SERVER), &app, std::move(made), std::make_unique<TunFake>());
    server.setSameRolePause(10000);
    ASSERT_TRUE(server.init());
    // A server's request for details: the peer is a server too, and the
    // long pause after such a peer begins.
    wire->toServer.push_back(fakeWireFrame(ReqChannelDetail, ""));
    LogCapture log(LogLevel::Fatal);
    TunnelWait wait;
    ASSERT_TRUE(ZOKWaitUntil([&] {
        loopPass(server, wait);
        return server.isPausing();
    }));
    news.set();
    TunnelManager* const alone[] = {&server};
    const int64_t t0 = SteadyClock::nowNs();
    wait.forWork(alone, 20000);
    EXPECT_LT((SteadyClock::nowNs() - t0) / 1000000, 5000) << "the pause's wait did not watch the channel's descriptor";
    const int woken = channel->tendsWoken;
    server.tick();
    EXPECT_GT(channel->tendsWoken, woken) << "the channel's work waited for the pause's end";
    EXPECT_TRUE(server.isPausing());
}

// A busy tunnel, whose passes never wait, still gives its channel the work
// that the channel's own descriptor shows (a server's newcomers), within a
// few passes.
TEST_F(TunnelPair, ABusyTunnelStillSeesTheChannelsOwnDescriptor) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    int busy[2];
    ASSERT_EQ(::pipe(busy), 0);
    ASSERT_EQ(::write(busy[1], "x", 1), 1);  // always readable, as a busy connection is
    waitOn(busy[0]);
    StopEvent news;
    serverChannel->tendDescriptor = news.descriptor();
    auto busyPass = [&] {
        server->tick();
        if (server->isChannelReady())
            server->readFromChannel();
        server->handleQueue();
    };
    for (int i = 0; i < 40; ++i)
        busyPass();
    const int woken = serverChannel->tendsWoken;
    news.set();
    int passes = 0;
    while (serverChannel->tendsWoken == woken && passes < 1000) {
        busyPass();
        ++passes;
    }
    EXPECT_GT(serverChannel->tendsWoken, woken) << "never seen";
    EXPECT_LE(passes, int(TunnelManager::kTendLookEvery) + 1);
    EXPECT_TRUE(bothRunning());
    waitOn(-1);
    ::close(busy[0]);
    ::close(busy[1]);
}

// Only a client whose details the server accepted starts the tunnel: a NoOp
// before them (a stranger's, to hold the port as a running tunnel would)
// opens no session; after them it does.
TEST_F(TunnelPair, ANoOpBeforeTheDetailsStartsNothing) {
    server->tick();
    ASSERT_EQ(server->getState(), TunnelState::CHANNEL_UP);
    LogCapture log(LogLevel::Fatal);
    wire->toServer.push_back(fakeWireFrame(NoOp, ""));
    ASSERT_TRUE(ZOKWaitUntil([&] {
        pass(*server);
        return wire->toServer.empty();
    }));
    for (int i = 0; i < 5; ++i)
        pass(*server);
    EXPECT_EQ(server->getState(), TunnelState::CHANNEL_UP);
    EXPECT_FALSE(serverTun->isOpen());
    EXPECT_NE(log.take().find("NoOp before the client's details were accepted; ignored"), std::string::npos);
    EXPECT_TRUE(runUntil([&] { return bothRunning(); }));
}

// At the trace level every frame is shown, but a pass that has nothing to
// do writes no line: the server whose tunnel has not started is asked for
// its adapter's packets at every pass in which a frame comes, and says once
// that there are none.
TEST_F(TunnelPair, APassWithNothingToDoWritesNoTraceLine) {
    server->tick();
    ASSERT_EQ(server->getState(), TunnelState::CHANNEL_UP);
    LogCapture log(LogLevel::Trace);
    RunLoop loop;
    constexpr int kPasses = 30;
    for (int i = 0; i < kPasses; ++i) {
        wire->toServer.push_back(fakeWireFrame(Pong, ""));
        loop.pass({&server, 1});
    }
    const std::string text = log.take();
    EXPECT_EQ(occurrencesOf(text, "readFromTunnel: Tunnel 0 not ready! State=2"), 1u) << text.substr(0, 4000);
    EXPECT_GE(occurrencesOf(text, "readFromChannel: key=Pong"), size_t(kPasses) / 2) << "every frame shown";
}

// A server that asks a running client for its details again closes the
// client's adapter session while its tunnel still runs; each frame it sends
// after that is a pass of the run loop that asks the adapter for packets.
// The client's "not connected!" line is bounded as every line a peer can
// cause: the first two of a second in full, then one line counts the others.
TEST_F(TunnelPair, ReadsOfAClosedSessionThatAServerCausesAreLoggedTwoASecondThenCounted) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    const std::string line = "[cli] readFromTunnel: Tunnel 1 not connected!";
    const std::string summary = "[cli] reads of the adapter while its session is closed: ";
    LogCapture log(LogLevel::Fatal);  // the default threshold, without the repeat filter
    // The hostile server's round, many times over: Ping, a request for the
    // details, Ping.
    wire->toClient.push_back(fakeWireFrame(ReqChannelDetail, ""));
    for (int i = 0; i < 100; ++i)
        for (MessageKey key : {Ping, ReqChannelDetail, Ping})
            wire->toClient.push_back(fakeWireFrame(key, ""));
    RunLoop loop;
    std::string text;
    // Until the count comes, or (the bound broken) a third line is logged in
    // full before it; once the frames are gone, the passes wait for the count.
    ASSERT_TRUE(ZOKWaitUntil([&] {
        loop.pass({&client, 1});
        text += log.take();
        return text.find(summary) != std::string::npos || occurrencesOf(text, line) > 2;
    })) << text.substr(0, 4000);
    EXPECT_FALSE(clientTun->isOpen());
    EXPECT_EQ(client->getState(), TunnelState::TUNNEL_RUNNING) << "the request closes the session, not the tunnel";
    const size_t at = text.find(summary);
    EXPECT_EQ(occurrencesOf(text.substr(0, at), line), 2u) << text.substr(0, 6000);
    ASSERT_NE(at, std::string::npos) << "no count of the reads held back";
    HeldBack count;
    ASSERT_TRUE(readHeldBack(text, at + summary.size(), count)) << text.substr(at, 200);
    EXPECT_GE(count.held, 1u);
    EXPECT_EQ(count.lines, count.held) << text.substr(at, 200);
    EXPECT_GE(count.seconds, 1.0);
}

// A peer that accepts, sends a burst of bytes and closes, again and again:
// the client backs off instead of reconnecting in a tight loop and flooding
// its log.
TEST(TunnelManagerReconnect, ClientBacksOffFromAPeerThatAcceptsAndCloses) {
    TcpSocket listener;
    ASSERT_TRUE(listener.open() && listener.setReuseAddress(true) && listener.bind(0x7F000001, 0) &&
                listener.listen(16) && listener.setNonBlocking(true));
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(listener.localAddress(address, port));
    std::atomic<bool> done{false};
    std::atomic<int> accepted{0};
    std::thread peer([&] {
        std::vector<uint8_t> burst = fakeWireFrame(Ping, "");
        burst.resize(103, 'x');  // then bytes of no frame
        while (!done) {
            TcpSocket connection;
            if (!listener.waitReadable(10) || listener.accept(connection) != TcpSocket::Io::Ok)
                continue;
            ++accepted;
            size_t sent = 0;
            connection.send(burst.data(), burst.size(), sent);
            connection.close();
        }
    });

    QuillorSettings s = settingsFor(AppMode::CLIENT);
    s.serverAddress = IPv4Address("127.0.0.1");
    s.channelPort = port;
    QuillorAppFake app(s);
    std::ostringstream captured;
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    const LogLevel level = Logger::getLevel();
    const bool filter = Logger::getRepeatFilter();
    Logger::setLevel(LogLevel::Fatal);
    Logger::setRepeatFilter(true);
    int passes = 0;
    {
        TunnelManager m("cli", s, &app, std::make_unique<TcpChannel>(s), std::make_unique<TunFake>());
        TunnelWait wait;
        if (m.init()) {
            const int64_t end = SteadyClock::nowNs() + 2000 * 1000000LL;
            while (SteadyClock::nowNs() < end) {
                loopPass(m, wait);
                ++passes;
            }
        }
    }
    Logger::setLevel(level);
    Logger::setRepeatFilter(filter);
    std::cout.rdbuf(saved);
    done = true;
    peer.join();

    const std::string out = captured.str();
    const long lines = std::count(out.begin(), out.end(), '\n');
    EXPECT_GT(accepted, 2) << out;  // it does reconnect
    // Pauses of 100, 200, 400 and 800 ms: about six connections in 2 s,
    // each pause one wait (passes at a short pace would be forty).
    EXPECT_LE(accepted, 10) << "connections in 2 s";
    EXPECT_LE(passes, 4 * accepted + 4) << "passes in 2 s";
    EXPECT_LE(lines, 150) << out.substr(0, 4000);
}

// The connection a client makes as it starts is the tunnel's own: the
// server accepts exactly one, and neither end logs an error on the way up
// (dropping it unused would have the server's first read fail on a reset).
TEST(TunnelManagerTcp, FirstConnectionOfAClientCarriesTheTunnel) {
    QuillorSettings serverSettings = settingsFor(AppMode::SERVER);
    serverSettings.channelPort = 0;  // any free port
    QuillorAppFake serverApp(serverSettings);
    serverApp.tunnelAddress = serverApp.settings.baseTunnelIp;
    bool running = false;
    const std::string log = logOf([&] {
        auto listening = std::make_unique<TcpChannel>(serverSettings);
        TcpChannel* listener = listening.get();
        TunnelManager server("srv", serverSettings, &serverApp, std::move(listening), std::make_unique<TunFake>());
        if (!server.init())
            return;
        QuillorSettings clientSettings = settingsFor(AppMode::CLIENT);
        clientSettings.serverAddress = IPv4Address("127.0.0.1");
        clientSettings.channelPort = listener->getListenPort();
        QuillorAppFake clientApp(clientSettings);
        TunnelManager client("cli", clientSettings, &clientApp, std::make_unique<TcpChannel>(clientSettings),
                             std::make_unique<TunFake>());
        if (!client.init())
            return;
        TunnelWait wait;
        TunnelManager* const both[] = {&server, &client};
        const int64_t end = SteadyClock::nowNs() + 20000 * 1000000LL;
        while (!running && SteadyClock::nowNs() < end) {
            loopPass(server, wait, both);
            loopPass(client, wait, both);
            running =
                server.getState() == TunnelState::TUNNEL_RUNNING && client.getState() == TunnelState::TUNNEL_RUNNING;
        }
    });
    ASSERT_TRUE(running) << log;
    size_t accepted = 0;
    for (size_t at = log.find("Client connected"); at != std::string::npos; at = log.find("Client connected", at + 1))
        ++accepted;
    EXPECT_EQ(accepted, 1u) << log;
    EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
}

// A client whose server does not answer its connect (the server's queue of
// connections is full, so the handshake's packets are dropped) waits for it
// in no step: the connect stays under way, the run loop's wait watches it
// and its time, and when the time is over it fails as any connect does, in
// the log and on standard error. The next connect is under way again at once
// after the reset, the state staying CONNECT meanwhile.
TEST(TunnelManagerTcp, AConnectWithoutAnswerIsWaitedForByTheLoopNotByAStep) {
    UnansweringServer unanswering;
    ASSERT_TRUE(unanswering.ready);
    const uint16_t port = unanswering.port;
    QuillorSettings s = settingsFor(AppMode::CLIENT);
    s.serverAddress = IPv4Address("127.0.0.1");
    s.channelPort = port;
    QuillorAppFake app(s);
    TunnelManager m("cli", s, &app, std::make_unique<TcpChannel>(s), std::make_unique<TunFake>());
    TunnelWait wait;
    LogCapture log(LogLevel::Fatal);
    testing::internal::CaptureStderr();
    const int64_t begun = SteadyClock::nowNs();
    const bool initialized = m.init();
    int passes = 0;
    bool stepsWaited = false;
    if (initialized) {
        EXPECT_TRUE(m.isConnecting());
        // Passes of a run loop: the step, timed, and the loop's wait.
        TunnelManager* const all[] = {&m};
        ZOKWaitUntil([&] {
            const int64_t t0 = SteadyClock::nowNs();
            m.tick();
            stepsWaited = stepsWaited || SteadyClock::nowNs() - t0 > int64_t(TcpChannel::kConnectTimeoutMs) * 500000;
            ++passes;
            if (!m.isConnecting())
                return true;
            wait.forWork(all, TunnelManager::kIdleWaitLimitMs);
            return false;
        });
    }
    const int64_t tookMs = (SteadyClock::nowNs() - begun) / 1000000;
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(initialized) << "the connect was not begun without waiting";
    EXPECT_FALSE(stepsWaited) << "a step waited for the connect";
    EXPECT_GE(tookMs, int64_t(TcpChannel::kConnectTimeoutMs) - 1);
    EXPECT_LT(passes, 10) << "the wait did not watch the connect's time";
    const std::string text = log.take();
    EXPECT_NE(text.find("[ERROR] TcpChannel::initClient: cannot connect to the quillor server 127.0.0.1 port " +
                        std::to_string(port) + ": Connection timed out"),
              std::string::npos)
        << text;
    EXPECT_NE(errors.find("TcpChannel::initClient connect error: Connection timed out\n"), std::string::npos) << errors;

    // The reset's connect: under way, in CONNECT.
    ASSERT_TRUE(ZOKWaitUntil([&] {
        m.tick();
        return m.getState() == TunnelState::CONNECT && m.isConnecting();
    }));
    const int64_t t0 = SteadyClock::nowNs();
    m.tick();
    EXPECT_LT(SteadyClock::nowNs() - t0, int64_t(TcpChannel::kConnectTimeoutMs) * 500000);
    EXPECT_EQ(m.getState(), TunnelState::CONNECT);
    EXPECT_TRUE(m.isConnecting());
}

// A connect that the server answers late (its queue of connections was full
// when the connect began, and has room by the time the connect tries again)
// ends the run loop's wait as it is made, not at the end of its time.
TEST(TunnelManagerTcp, AConnectAnsweredLateEndsTheWaitAsItIsMade) {
    TcpSocket accepted;
    UnansweringServer unanswering;
    ASSERT_TRUE(unanswering.ready);
    const uint16_t port = unanswering.port;
    QuillorSettings s = settingsFor(AppMode::CLIENT);
    s.serverAddress = IPv4Address("127.0.0.1");
    s.channelPort = port;
    QuillorAppFake app(s);
    TunnelManager m("cli", s, &app, std::make_unique<TcpChannel>(s), std::make_unique<TunFake>());
    const int64_t begun = SteadyClock::nowNs();
    ASSERT_TRUE(m.init());
    ASSERT_TRUE(m.isConnecting());
    ASSERT_TRUE(ZOKWaitUntil([&] { return unanswering.acceptOne(accepted); }));  // room again
    TunnelWait wait;
    TunnelManager* const all[] = {&m};
    ASSERT_TRUE(ZOKWaitUntil([&] {
        m.tick();
        if (!m.isConnecting())
            return true;
        wait.forWork(all, TunnelManager::kIdleWaitLimitMs);
        return false;
    }));
    const int64_t tookMs = (SteadyClock::nowNs() - begun) / 1000000;
    EXPECT_TRUE(m.isConnected());
    // The system tries again after a second; the connect's time is two.
    EXPECT_LT(tookMs, int64_t(TcpChannel::kConnectTimeoutMs) * 3 / 4) << "the wait did not end as the connect was made";
}

// The IP frames behind a "ClientConnect", which starts the server's session
// anew, never go into the session it ends: the control frame is handled
// before anything that follows it, whether the run loop reads the frames
// (lone ones) or, behind a run, the channel's receiving thread does.
TEST(TunnelManagerTcp, FramesBehindAClientConnectMissTheSessionItEnds) {
    for (const bool behindARun : {false, true}) {
        SCOPED_TRACE(behindARun ? "the receiving thread's path" : "the run loop's path");
        QuillorSettings serverSettings = settingsFor(AppMode::SERVER);
        serverSettings.channelPort = 0;  // any free port
        QuillorAppFake serverApp(serverSettings);
        serverApp.tunnelAddress = serverApp.settings.baseTunnelIp;
        auto listening = std::make_unique<TcpChannel>(serverSettings);
        TcpChannel* listener = listening.get();
        auto serverAdapter = std::make_unique<ThreadSafeTunFake>();
        ThreadSafeTunFake& adapter = *serverAdapter;
        TunnelManager server("srv", serverSettings, &serverApp, std::move(listening), std::move(serverAdapter));
        ASSERT_TRUE(server.init());
        QuillorSettings clientSettings = settingsFor(AppMode::CLIENT);
        clientSettings.serverAddress = IPv4Address("127.0.0.1");
        clientSettings.channelPort = listener->getListenPort();
        QuillorAppFake clientApp(clientSettings);
        auto connecting = std::make_unique<TcpChannel>(clientSettings);
        TcpChannel& peer = *connecting;
        TunnelManager client("cli", clientSettings, &clientApp, std::move(connecting), std::make_unique<TunFake>());
        ASSERT_TRUE(client.init());
        TunnelWait wait;
        TunnelManager* const both[] = {&server, &client};
        ASSERT_TRUE(ZOKWaitUntil([&] {
            loopPass(server, wait, both);
            loopPass(client, wait, both);
            return server.getState() == TunnelState::TUNNEL_RUNNING && client.getState() == TunnelState::TUNNEL_RUNNING;
        }));
        const int session = adapter.session;

        // What the client's end sends, in one write.
        const std::string before(40, 'b'), behind(44, 'z');
        const uint8_t restart = 1;
        peer.beginSendBatch();
        for (uint32_t i = 0; behindARun && i < 3 * TcpChannel::kBurstFrames; ++i)
            ASSERT_EQ(peer.sendFrame(uint16_t(IP), reinterpret_cast<const uint8_t*>(before.data()), 20 + i % 5), Ok);
        ASSERT_EQ(peer.sendFrame(uint16_t(IP), reinterpret_cast<const uint8_t*>(before.data()), before.size()), Ok);
        ASSERT_EQ(peer.sendFrame(uint16_t(ClientConnect), &restart, 1), Ok);
        ASSERT_EQ(peer.sendFrame(uint16_t(IP), reinterpret_cast<const uint8_t*>(behind.data()), behind.size()), Ok);
        ASSERT_EQ(peer.endSendBatch(), Ok);

        TunnelManager* const alone[] = {&server};
        ASSERT_TRUE(ZOKWaitUntil([&] {
            loopPass(server, wait, alone);
            return !adapter.isOpen();
        })) << "the restart did not close the session";
        std::lock_guard<std::mutex> hold(adapter.lock);
        ASSERT_FALSE(adapter.packets.empty());
        for (size_t i = 0; i < adapter.packets.size(); ++i) {
            const std::string packet(adapter.packets[i].begin(), adapter.packets[i].end());
            EXPECT_FALSE(packet == behind && adapter.sessions[i] == session)
                << "the frame behind it went into the session it ends";
        }
        const std::string last(adapter.packets.back().begin(), adapter.packets.back().end());
        EXPECT_EQ(last, before);
        const bool fromAThread = std::any_of(adapter.threads.begin(), adapter.threads.end(),
                                             [](std::thread::id t) { return t != std::this_thread::get_id(); });
        EXPECT_EQ(fromAThread, behindARun) << "which thread wrote into the adapter";
    }
}

TEST(TunnelManagerClose, StopsItsChannelAlsoWithoutAConnection) {
    QuillorSettings s = settingsFor(AppMode::SERVER);
    s.channelPort = 0;
    QuillorAppFake app(s);
    TunnelManager m("srv", s, &app, std::make_unique<TcpChannel>(s), std::make_unique<TunFake>());
    const std::string log = logOf([&] { m.close(); });
    EXPECT_NE(log.find("[ERROR] TcpChannel::stop: Connection is already closed"), std::string::npos) << log;
}

TEST_F(TunnelPair, ManyFramesAndPacketsInOnePassControlFramesInTheirPlace) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    runUntil([&] { return wire->toClient.empty() && wire->toServer.empty(); });
    std::vector<uint8_t> packet(20, 0);
    packet[0] = 0x45;
    std::string ip(packet.begin(), packet.end());
    // Two packets, a control frame, a third packet: one call writes the two
    // and queues the control frame; the third waits until it is handled.
    for (const auto& f : {fakeWireFrame(IP, ip), fakeWireFrame(IP, ip), fakeWireFrame(Ping, ""), fakeWireFrame(IP, ip)})
        wire->toClient.push_back(f);
    clientTun->written.clear();
    ASSERT_TRUE(client->readFromChannel());
    EXPECT_EQ(clientTun->written.size(), 2u);
    EXPECT_EQ(wire->toClient.size(), 1u);
    client->handleQueue();
    EXPECT_EQ(wire->toServer.size(), 1u) << "the Pong";
    ASSERT_TRUE(client->readFromChannel());
    EXPECT_EQ(clientTun->written.size(), 3u);

    // While the channel takes nothing, packets wait in the queue. The adapter
    // is read while the queue has room: nothing is dropped then. Once it is
    // full, a read takes one packet and drops it.
    clientChannel->sendResult = ZOKResult::TryAgain;
    for (int i = 0; i < 300; ++i)
        clientTun->routed.push_back(packet);
    ASSERT_TRUE(client->readFromTunnel());
    EXPECT_EQ(clientTun->routed.size(), 300u - TunnelManager::kQueueCapacity);
    ASSERT_TRUE(client->readFromTunnel());
    EXPECT_EQ(clientTun->routed.size(), 300u - TunnelManager::kQueueCapacity - 1);
    clientChannel->sendResult = ZOKResult::Ok;
    client->handleQueue();
    EXPECT_EQ(std::count(wire->toServer.begin(), wire->toServer.end(), fakeWireFrame(IP, ip)),
              static_cast<long>(TunnelManager::kQueueCapacity));
}

TEST_F(TunnelPair, PacketsGoStraightToTheChannelUnlessSomethingWaitsAheadOfThem) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    ASSERT_TRUE(runUntil([&] { return wire->toClient.empty() && wire->toServer.empty(); }));
    auto packet = [](uint8_t mark) {
        std::vector<uint8_t> p(20 + mark, mark);
        p[0] = 0x45;
        return p;
    };
    auto ipFrame = [&](uint8_t mark) {
        const std::vector<uint8_t> p = packet(mark);
        return fakeWireFrame(IP, std::string(p.begin(), p.end()));
    };
    // Nothing waits: a packet read leaves at once, as its own whole frame.
    clientTun->routed.push_back(packet(1));
    ASSERT_TRUE(client->readFromTunnel());
    ASSERT_EQ(wire->toServer.size(), 1u);
    EXPECT_EQ(wire->toServer.back(), ipFrame(1));
    wire->toServer.clear();

    // The channel refuses one: it waits, and so does every packet behind it,
    // even once the channel takes frames again; the queue sends them in order.
    clientChannel->sendResult = ZOKResult::TryAgain;
    clientTun->routed.push_back(packet(2));
    ASSERT_TRUE(client->readFromTunnel());
    clientChannel->sendResult = ZOKResult::Ok;
    clientTun->routed.push_back(packet(3));
    clientTun->routed.push_back(packet(4));
    ASSERT_TRUE(client->readFromTunnel());
    EXPECT_TRUE(wire->toServer.empty());
    client->handleQueue();
    EXPECT_EQ(std::vector<ChannelFakeWire::Frame>(wire->toServer.begin(), wire->toServer.end()),
              (std::vector<ChannelFakeWire::Frame>{ipFrame(2), ipFrame(3), ipFrame(4)}));
    wire->toServer.clear();

    // A control message from the peer waits in the queue (a Ping): a packet
    // read after it is not sent past it, but handled after it (the Pong the
    // Ping asks for is queued when the Ping is handled, behind the packet).
    wire->toClient.push_back(fakeWireFrame(Ping, ""));
    ASSERT_TRUE(client->readFromChannel());
    clientTun->routed.push_back(packet(5));
    ASSERT_TRUE(client->readFromTunnel());
    EXPECT_TRUE(wire->toServer.empty());
    client->handleQueue();
    ASSERT_EQ(wire->toServer.size(), 2u);
    EXPECT_EQ(wire->toServer[0], ipFrame(5));
    EXPECT_EQ(FrameCodec::readHeader(wire->toServer[1].data()).key, static_cast<uint16_t>(Pong));
}

TEST_F(TunnelPair, IdleTunnelThatDataCanWakeWaitsUntilDataComes) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    ASSERT_TRUE(runUntil([&] { return wire->toClient.empty() && wire->toServer.empty(); }));
    // Channels and adapters with a descriptor the run loop can wait on (the
    // fakes' own frames do not make it readable: set only now).
    int idle[2];
    ASSERT_EQ(::pipe(idle), 0);
    for (ChannelFake* c : {serverChannel, clientChannel})
        c->waitDescriptor = idle[0];
    for (TunFake* t : {serverTun, clientTun})
        t->waitDescriptor = idle[0];

    // Data 150 ms from now: the idle step waits past its 50 ms pace for it,
    // and ends when it comes rather than at the next thing due (the Ping,
    // up to 2 s away).
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(::write(idle[1], "x", 1), 1);
    });
    const int64_t waitedMs = timedStep(*server);
    peer.join();
    EXPECT_GE(waitedMs, 140);
    EXPECT_LT(waitedMs, 1000);
    EXPECT_TRUE(bothRunning());
    for (ChannelFake* c : {serverChannel, clientChannel})
        c->waitDescriptor = -1;
    for (TunFake* t : {serverTun, clientTun})
        t->waitDescriptor = -1;
    ::close(idle[0]);
    ::close(idle[1]);
}

// A channel that receives through one descriptor (a receiving thread's) and
// sends through another: while part of a frame waits to be sent, the idle
// step wakes as soon as the sending one has room, not at the next thing due.
TEST_F(TunnelPair, IdleStepWakesWhenTheChannelCanSendAgain) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    ASSERT_TRUE(runUntil([&] { return wire->toClient.empty() && wire->toServer.empty(); }));
    int quiet[2], room[2];
    ASSERT_EQ(::pipe(quiet), 0);
    ASSERT_EQ(::pipe(room), 0);
    // Quiet to read everywhere (also the client's), room to write on the
    // server's send descriptor.
    for (ChannelFake* c : {serverChannel, clientChannel})
        c->waitDescriptor = quiet[0];
    for (TunFake* t : {serverTun, clientTun})
        t->waitDescriptor = quiet[0];
    serverChannel->sendWaitDescriptor = room[1];
    serverChannel->pendingSend = true;
    const int64_t waitedMs = timedStep(*server);
    EXPECT_LT(waitedMs, static_cast<int64_t>(TunnelManager::kIdleWaitLimitMs) / 2);
    EXPECT_TRUE(bothRunning());
    serverChannel->pendingSend = false;
    serverChannel->sendWaitDescriptor = -1;
    for (ChannelFake* c : {serverChannel, clientChannel})
        c->waitDescriptor = -1;
    for (TunFake* t : {serverTun, clientTun})
        t->waitDescriptor = -1;
    for (int fd : {quiet[0], quiet[1], room[0], room[1]})
        ::close(fd);
}

// News from another part of the process (the card scan's: the registry
// changed) ends an idle step's wait when it comes, and is taken with it.
TEST_F(TunnelPair, IdleStepWakesForTheNewsItAlsoWatches) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    ASSERT_TRUE(runUntil([&] { return wire->toClient.empty() && wire->toServer.empty(); }));
    int quiet[2];
    ASSERT_EQ(::pipe(quiet), 0);
    for (ChannelFake* c : {serverChannel, clientChannel})
        c->waitDescriptor = quiet[0];
    for (TunFake* t : {serverTun, clientTun})
        t->waitDescriptor = quiet[0];
    StopEvent news;
    wait.watchAlso(&news);
    std::thread scan([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        news.set();
    });
    const int64_t waitedMs = timedStep(*server);
    scan.join();
    wait.watchAlso(nullptr);
    EXPECT_GE(waitedMs, 140);
    EXPECT_LT(waitedMs, static_cast<int64_t>(TunnelManager::kIdleWaitLimitMs) / 2);
    EXPECT_FALSE(news.wait(0)) << "taken by the wait it ended";
    for (ChannelFake* c : {serverChannel, clientChannel})
        c->waitDescriptor = -1;
    for (TunFake* t : {serverTun, clientTun})
        t->waitDescriptor = -1;
    ::close(quiet[0]);
    ::close(quiet[1]);
}

// A step never waits, whatever its manager's state: idle in a running tunnel
// whose channel and adapter could wake a wait (which would last until the
// next Ping), or in the pause after an error. The run loop's wait paces them.
TEST_F(TunnelPair, AStepNeverWaits) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    ASSERT_TRUE(runUntil([&] { return wire->toClient.empty() && wire->toServer.empty(); }));
    int quiet[2];
    ASSERT_EQ(::pipe(quiet), 0);
    waitOn(quiet[0]);
    auto tenStepsMs = [](TunnelManager& m) {
        const int64_t t0 = SteadyClock::nowNs();
        for (int i = 0; i < 10; ++i)
            m.tick();
        return (SteadyClock::nowNs() - t0) / 1000000;
    };
    EXPECT_LT(tenStepsMs(*server), 250) << "idle, in a running tunnel";
    EXPECT_TRUE(bothRunning());
    // The client's fifth failure in a row: a pause of 1.6 s.
    for (int i = 0; i < 5; ++i) {
        client->setState(TunnelState::ERROR);
        client->tick();
    }
    ASSERT_EQ(client->getErrorPauseMs(), 1600u);
    EXPECT_LT(tenStepsMs(*client), 250) << "in the pause after an error";
    EXPECT_TRUE(client->isPausing());
    // The loop's wait lasts instead: one wait until the pause is over, not a
    // timer that looks at the short pace.
    TunnelManager* const alone[] = {client.get()};
    const int64_t t0 = SteadyClock::nowNs();
    client->tick();
    wait.forWork(alone, TunnelManager::kIdleWaitLimitMs);
    const int64_t waitedMs = (SteadyClock::nowNs() - t0) / 1000000;
    EXPECT_GE(waitedMs, 1000) << "the pause is waited for at a shorter pace";
    EXPECT_LT(waitedMs, 1700);
    waitOn(-1);
    ::close(quiet[0]);
    ::close(quiet[1]);
}

// Each run loop has a wait of its own: another loop's managers with work
// ready, or its watched event set, neither end this loop's wait nor are taken
// by it, and that loop's managers gone, this one's tunnel goes on.
TEST_F(TunnelPair, AnotherLoopsWorkNeitherEndsNorFeedsThisLoopsWait) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    ASSERT_TRUE(runUntil([&] { return wire->toClient.empty() && wire->toServer.empty(); }));
    // The other loop's pair, on a wire of its own.
    auto otherWire = std::make_shared<ChannelFakeWire>();
    QuillorAppFake otherServerApp{settingsFor(AppMode::SERVER)}, otherClientApp{settingsFor(AppMode::CLIENT)};
    otherServerApp.tunnelAddress = otherServerApp.settings.baseTunnelIp;
    auto other = [&](AppMode mode, QuillorAppFake& app, ChannelFake*& channel) {
        auto c = std::make_unique<ChannelFake>(settingsFor(mode), otherWire);
        channel = c.get();
        return std::make_unique<TunnelManager>(mode == AppMode::SERVER ? "srv2" : "cli2", settingsFor(mode), &app,
                                               std::move(c), std::make_unique<TunFake>());
    };
    ChannelFake *otherServerChannel = nullptr, *otherClientChannel = nullptr;
    std::unique_ptr<TunnelManager> otherServer = other(AppMode::SERVER, otherServerApp, otherServerChannel);
    std::unique_ptr<TunnelManager> otherClient = other(AppMode::CLIENT, otherClientApp, otherClientChannel);
    ASSERT_TRUE(otherServer->init());
    ASSERT_TRUE(otherClient->init());
    TunnelWait otherWait;
    TunnelManager* const others[] = {otherServer.get(), otherClient.get()};
    ASSERT_TRUE(ZOKWaitUntil([&] {
        loopPass(*otherServer, otherWait, others);
        loopPass(*otherClient, otherWait, others);
        return otherServer->getState() == TunnelState::TUNNEL_RUNNING &&
               otherClient->getState() == TunnelState::TUNNEL_RUNNING && otherWire->toClient.empty() &&
               otherWire->toServer.empty();
    }));

    // This pair idles on a quiet descriptor until data comes 150 ms from now;
    // the other pair's channels are readable at once, and its news is set.
    int quiet[2], busy[2];
    ASSERT_EQ(::pipe(quiet), 0);
    ASSERT_EQ(::pipe(busy), 0);
    ASSERT_EQ(::write(busy[1], "x", 1), 1);
    waitOn(quiet[0]);
    for (ChannelFake* c : {otherServerChannel, otherClientChannel})
        c->waitDescriptor = busy[0];
    StopEvent othersNews;
    otherWait.watchAlso(&othersNews);
    othersNews.set();
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(::write(quiet[1], "x", 1), 1);
    });
    const int64_t waitedMs = timedStep(*server);
    peer.join();
    EXPECT_GE(waitedMs, 140) << "ended by the other loop's work";
    EXPECT_LT(waitedMs, 1000);
    EXPECT_TRUE(othersNews.wait(0, false)) << "the other loop's news was taken by this loop's wait";
    // The other loop's own wait ends at once for them, and takes its news.
    const int64_t t0 = SteadyClock::nowNs();
    otherWait.forWork(others, TunnelManager::kIdleWaitLimitMs);
    EXPECT_LT((SteadyClock::nowNs() - t0) / 1000000, 1000);
    EXPECT_FALSE(othersNews.wait(0));
    otherWait.watchAlso(nullptr);

    // The other pair gone, this loop goes on and carries packets.
    otherServer.reset();
    otherClient.reset();
    waitOn(-1);
    for (int fd : {quiet[0], quiet[1], busy[0], busy[1]})
        ::close(fd);
    std::vector<uint8_t> packet(20, 0);
    packet[0] = 0x45;
    clientTun->routed.push_back(packet);
    serverTun->routed.push_back(packet);
    EXPECT_TRUE(runUntil([&] { return !serverTun->written.empty() && !clientTun->written.empty(); }));
    EXPECT_TRUE(bothRunning());
}

TEST(TunnelManagerAddressPlan, NetworksStepByFourUntilTheRangeEnds) {
    // Base .248: .249/.250, then .253/.254 (the last /30), then no network is left.
    struct Row {
        const char* own;
        const char* peer;
        int id;
    };
    const Row rows[] = {{"100.127.254.249", "100.127.254.250", 0}, {"100.127.254.253", "100.127.254.254", 1}};
    QuillorAppFake app(settingsFor(AppMode::SERVER));
    app.tunnelAddress = IPv4Address("100.127.254.248");
    auto wire = std::make_shared<ChannelFakeWire>();
    std::vector<std::unique_ptr<TunnelManager>> managers;
    for (const Row& r : rows) {
        auto tun = std::make_unique<TunFake>();
        TunFake* t = tun.get();
        managers.push_back(std::make_unique<TunnelManager>(
            "srv", settingsFor(AppMode::SERVER), &app,
            std::make_unique<ChannelFake>(settingsFor(AppMode::SERVER), wire), std::move(tun)));
        ASSERT_TRUE(managers.back()->init());
        EXPECT_EQ(t->getOwnAddress(), r.own);
        EXPECT_EQ(t->getP2pAddress(), r.peer);
        EXPECT_EQ(t->getId(), r.id);
    }
    TunnelManager third("srv", settingsFor(AppMode::SERVER), &app,
                        std::make_unique<ChannelFake>(settingsFor(AppMode::SERVER), wire), std::make_unique<TunFake>());
    EXPECT_FALSE(third.init());
}

namespace {

size_t lineCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// Two managers of one role joined face to face (two servers through their
// cards' far sides, or two clients): each finds out from what the other
// sends, says so once, resets and waits before it tries again. No message
// travels to and fro between them, whatever comes from the wire: here also
// a "NoOp" and refused details that a client would pass back to a server.
TEST(TunnelManagerSameRole, TwoEndsOfOneRoleSaySoOnceAndWait) {
    for (AppMode mode : {AppMode::SERVER, AppMode::CLIENT}) {
        const std::string role = mode == AppMode::SERVER ? "server" : "client";
        SCOPED_TRACE("two " + role + "s");
        auto wire = std::make_shared<ChannelFakeWire>();
        QuillorAppFake appA{settingsFor(mode)}, appB{settingsFor(mode)};
        appA.tunnelAddress = appB.tunnelAddress = appA.settings.baseTunnelIp;
        auto make = [&](QuillorAppFake& app, bool wireEnd, const char* name) {
            auto m = std::make_unique<TunnelManager>(name, settingsFor(mode), &app,
                                                     std::make_unique<ChannelFake>(settingsFor(mode), wire, wireEnd),
                                                     std::make_unique<TunFake>());
            m->setSameRolePause(200);
            return m;
        };
        std::unique_ptr<TunnelManager> a = make(appA, true, "a"), b = make(appB, false, "b");
        ASSERT_TRUE(a->init());
        ASSERT_TRUE(b->init());
        LogCapture log(LogLevel::Fatal);
        wire->toClient.push_back(fakeWireFrame(NoOp, ""));
        wire->toClient.push_back(fakeWireFrame(ChannelDetail, "{\"messageProtocol\":99}"));
        std::string text;
        // Over a few of their pauses, each trying again after it.
        TunnelWait wait;
        TunnelManager* const both[] = {a.get(), b.get()};
        ASSERT_TRUE(ZOKWaitUntil([&] {
            loopPass(*a, wait, both);
            loopPass(*b, wait, both);
            text += log.take();
            return a->getSameRoleMeetings() >= 3 && b->getSameRoleMeetings() >= 3;
        })) << text.substr(0, 4000);
        const size_t frames = wire->sentByServer.size() + wire->sentByClient.size();
        EXPECT_LE(frames, 8 * (a->getSameRoleMeetings() + b->getSameRoleMeetings())) << "a storm of frames";
        EXPECT_EQ(occurrencesOf(text, "is a " + role + " too"), 2u) << text.substr(0, 4000);
        EXPECT_EQ(occurrencesOf(text, "[a] The peer is a " + role + " too (it sent "), 1u) << text.substr(0, 4000);
        EXPECT_NE(text.find("a tunnel needs a server at one end and a client at the other; trying again every 0.2 s"),
                  std::string::npos)
            << text.substr(0, 4000);
        for (TunnelManager* m : {a.get(), b.get()}) {
            EXPECT_NE(m->getState(), TunnelState::TUNNEL_RUNNING);
            // Each waits its pause before it tries again.
            EXPECT_EQ(m->getErrorPauseMs(), 200u);
        }
    }
}

// Connections that speak as a server would, before any handshake, from ever
// other addresses, are a TCP server's admission's to end: each costs only its
// connection, the server neither meets a peer of its own role nor pauses
// for one, and the lines they cause are a couple a second, the others
// counted.
TEST(TunnelManagerSameRole, StrangersOfTheServersOwnRoleCostOnlyTheirConnections) {
    QuillorSettings s = settingsFor(AppMode::SERVER);
    s.channelPort = 0;  // any free port
    QuillorAppFake app(s);
    app.tunnelAddress = app.settings.baseTunnelIp;
    auto listening = std::make_unique<TcpChannel>(s);
    TcpChannel* listener = listening.get();
    auto server = std::make_unique<TunnelManager>("srv", s, &app, std::move(listening), std::make_unique<TunFake>());
    ASSERT_TRUE(server->init());
    TunnelWait wait;
    LogCapture log(LogLevel::Fatal);
    std::string text;
    const std::vector<uint8_t> ping = fakeWireFrame(Ping, "");
    constexpr uint32_t kStrangers = 40;
    const int64_t start = SteadyClock::nowNs();
    for (uint32_t i = 0; i < kStrangers; ++i) {
        TcpSocket peer;
        ASSERT_TRUE(peer.open());
        ASSERT_TRUE(peer.bind(0x7F000101 + i, 0));
        ASSERT_TRUE(peer.connect(0x7F000001, listener->getListenPort(), kZOKWaitBoundMs));
        size_t n = 0;
        ASSERT_EQ(peer.send(ping.data(), ping.size(), n), TcpSocket::Io::Ok);
        // Until the server has ended it (greeted first).
        auto ended = [&] {
            uint8_t b[16];
            while (peer.waitReadable(0))
                if (peer.receive(b, sizeof b, n) != TcpSocket::Io::Ok)
                    return true;
            return false;
        };
        TunnelManager* const alone[] = {server.get()};
        ASSERT_TRUE(ZOKWaitUntil([&] {
            server->tick();
            if (ended())
                return true;
            wait.forWork(alone, TunnelManager::kIdleWaitLimitMs);
            return false;
        })) << log.take();
        EXPECT_EQ(server->getState(), TunnelState::CONNECT);
        EXPECT_FALSE(server->isPausing());
        text += log.take();
    }
    const int64_t seconds = (SteadyClock::nowNs() - start) / 1000000000 + 1;
    EXPECT_EQ(server->getSameRoleMeetings(), 0u);
    EXPECT_EQ(occurrencesOf(text, "is a server too"), 0u) << text;
    EXPECT_GE(occurrencesOf(text, "sent Ping, which only a server sends; it is ended"), 1u) << text;
    EXPECT_LE(occurrencesOf(text, "sent Ping, which only a server sends; it is ended"), size_t(2 * seconds)) << text;
    EXPECT_EQ(occurrencesOf(text, "error state encountered"), 0u) << text;
    server.reset();
    text += log.take();
    EXPECT_NE(text.find("connections of the server's own role: "), std::string::npos) << "the others counted\n" << text;
}

// The messages that only one role sends show that the peer has that role:
// an end that gets one of its own role's resets at once, sends nothing
// back, says so once and waits; then the pair agrees the tunnel again.
TEST_F(TunnelPair, AMessageOnlyItsOwnRoleSendsShowsAPeerOfThatRole) {
    struct Case {
        const char* what;
        bool toServer;
        MessageKey key;
        std::string payload;
    };
    const Case cases[] = {
        {"a Ping at the server", true, Ping, ""},
        {"a request for details at the server", true, ReqChannelDetail, ""},
        {"a configuration at the server", true, UpdateChannelConfig, "{\"tunnelIp\":\"100.127.254.2\"}"},
        {"a Pong at the client", false, Pong, ""},
        {"a restart at the client", false, ClientConnect, "\x01"},
    };
    server->setSameRolePause(100);
    client->setSameRolePause(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(runUntil([&] { return bothRunning(); }, 400));
        TunnelManager& m = c.toServer ? *server : *client;
        const uint64_t meetings = m.getSameRoleMeetings();
        const ChannelFakeWire::Frame f = fakeWireFrame(c.key, c.payload);
        auto& sent = c.toServer ? wire->sentByServer : wire->sentByClient;
        const long before = long(std::count(sent.begin(), sent.end(), f));
        LogCapture log(LogLevel::Fatal);
        (c.toServer ? wire->toServer : wire->toClient).push_back(f);
        ASSERT_TRUE(runUntil([&] { return m.getSameRoleMeetings() > meetings; }));
        m.tick();  // the error: the reset and its pause
        EXPECT_EQ(m.getErrorPauseMs(), 100u);
        EXPECT_EQ(long(std::count(sent.begin(), sent.end(), f)), before) << "passed back";
        const std::string text = log.take();
        EXPECT_EQ(occurrencesOf(text, "The peer is a "), 1u) << text;
        EXPECT_TRUE(runUntil([&] { return bothRunning(); }, 400)) << "the tunnel does not come back";
    }
}

// Whatever the peer sends, the lines it makes an end log are bounded: of
// each kind of message a couple a second are logged in full, and the rest
// are counted in one summary line a second. The tunnel keeps running.
TEST_F(TunnelPair, APeerCannotFillTheLog) {
    struct Case {
        const char* what;
        bool toServer;
        MessageKey key;
        std::string payload;
        bool logged = true;  // false: handled without a line
    };
    const Case cases[] = {
        {"details of another protocol", true, ChannelDetail, "{\"messageProtocol\":99}"},
        {"details without the number", true, ChannelDetail, "{}"},
        {"details accepted", true, ChannelDetail, "{\"messageProtocol\":0}"},
        // One restart; the rest come before its details, and a shared
        // link's stale repeats are let go without a line.
        {"restarts", true, ClientConnect, "\x01", false},
        {"Pongs", true, Pong, ""},
        {"NoOps", true, NoOp, "", false},
        {"Pings", false, Ping, ""},
        {"requests for details", false, ReqChannelDetail, ""},
        {"configurations", false, UpdateChannelConfig, "{\"tunnelIp\":\"100.127.254.2\"}"},
        {"details at the client", false, ChannelDetail, "{\"messageProtocol\":99}"},
    };
    constexpr int kFlood = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(runUntil([&] { return bothRunning(); }, 400));
        LogCapture log(LogLevel::Fatal);  // the default threshold, without the repeat filter
        for (int i = 0; i < kFlood; ++i)
            (c.toServer ? wire->toServer : wire->toClient).push_back(fakeWireFrame(c.key, c.payload));
        std::string text;
        auto passes = [&] {
            runUntil([] { return false; }, 20);
            text += log.take();
        };
        ASSERT_TRUE(ZOKWaitUntil([&] {
            passes();
            return wire->toServer.empty() && wire->toClient.empty();
        }));
        EXPECT_LE(lineCount(text), 60u) << text.substr(0, 6000);
        // Then the summary, once the period is over.
        if (c.logged) {
            EXPECT_TRUE(ZOKWaitUntil([&] {
                passes();
                return text.find(" more in the last ") != std::string::npos;
            })) << text.substr(0, 4000);
        }
        EXPECT_LE(lineCount(text), 60u) << text.substr(0, 6000);
        EXPECT_TRUE(runUntil([&] { return bothRunning(); }, 400));
    }
}

// A peer whose connection resets whenever the server's Ping goes (the rest
// of what the server sends goes through) makes the Ping fail at each of its
// connections, and the tunnel reset each time. Of those failures the first
// two of a second are logged in full ("Sending PING failed!" and "Channel
// heartbeat error!"), and once the second is over one line counts the others
// and their lines. (With a Ping every 2 s and a 100 ms pause after each
// reset, a tunnel fails at most one Ping in 2 s; here its Ping goes every
// few milliseconds, so that many fail within a second.)
TEST(TunnelManagerHeartbeat, PingsThatFailAgainAndAgainAreLoggedTwoASecondThenCounted) {
    const QuillorSettings s = settingsFor(AppMode::SERVER);
    QuillorAppFake app(s);
    app.tunnelAddress = app.settings.baseTunnelIp;
    auto made = std::make_unique<ChannelFake>(s, std::make_shared<ChannelFakeWire>());
    ChannelFake* channel = made.get();
    channel->sendResult = NetworkError;  // what a reset connection answers
    channel->sendResultKey = uint16_t(Ping);
    TunnelManager server("srv", s, &app, std::move(made), std::make_unique<TunFake>());
    server.setPingPeriod(5);
    ASSERT_TRUE(server.init());
    const std::string failed = "[srv] Sending PING failed!";
    const std::string heartbeat = "[srv] Channel heartbeat error!";
    const std::string summary = "[srv] failed Pings: ";
    LogCapture log(LogLevel::Fatal);  // the default threshold, without the repeat filter
    TunnelWait wait;
    std::string text;
    // Until the count comes, or (the bound broken) a third failure is logged
    // in full before it.
    ASSERT_TRUE(ZOKWaitUntil([&] {
        loopPass(server, wait);
        text += log.take();
        return text.find(summary) != std::string::npos || occurrencesOf(text, failed) > 2 ||
               occurrencesOf(text, heartbeat) > 2;
    })) << text.substr(0, 4000);
    const size_t at = text.find(summary);
    const std::string before = text.substr(0, at);
    EXPECT_EQ(occurrencesOf(before, failed), 2u) << text.substr(0, 6000);
    EXPECT_EQ(occurrencesOf(before, heartbeat), 2u) << text.substr(0, 6000);
    ASSERT_NE(at, std::string::npos) << "no count of the failed Pings held back";
    // "<n> more in the last <t> s, their <lines> log lines held back": both
    // lines of each failure held back, and every failure shown or counted.
    HeldBack count;
    ASSERT_TRUE(readHeldBack(text, at + summary.size(), count)) << text.substr(at, 200);
    EXPECT_GE(count.held, 1u);
    EXPECT_EQ(count.lines, 2 * count.held) << text.substr(at, 200);
    EXPECT_GE(count.seconds, 1.0);
    EXPECT_EQ(size_t(channel->refusedSends), 2 + count.held + occurrencesOf(text, failed, at)) << text.substr(0, 6000);
}

// A frame with a key that no message has is an error of the transport that
// only the peer can cause: the tunnel resets and agrees again at once.
TEST_F(TunnelPair, AFrameWithAKeyNoMessageHasResetsTheTunnelBriefly) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    LogCapture log(LogLevel::Fatal);
    wire->toServer.push_back({9, 0, 0, 0});
    ASSERT_TRUE(runUntil([&] { return server->getErrorPauseMs() > 0; }));
    EXPECT_EQ(server->getErrorPauseMs(), TunnelManager::kErrorWaitMs);
    EXPECT_TRUE(runUntil([&] { return bothRunning(); }, 400));
    EXPECT_NE(log.take().find("[srv] readFromChannel: Invalid Message key=NONE len=0"), std::string::npos);
}

// Counts that the channel and the adapter hold back (a peer's storm) are
// written by the manager's step once their period is over, though nothing
// more comes; the run loop's idle wait, which lasts until the next Ping when
// data can wake it, ends in time for them, and once they are written it is
// as long as it was.
TEST_F(TunnelPair, HeldBackCountsOfChannelAndAdapterAreWrittenOnTime) {
    ASSERT_TRUE(runUntil([&] { return bothRunning(); }));
    ASSERT_TRUE(runUntil([&] { return wire->toClient.empty() && wire->toServer.empty(); }));
    int idle[2];
    ASSERT_EQ(::pipe(idle), 0);
    waitOn(idle[0]);
    TunnelWait serverWait;
    TunnelManager* const only[] = {server.get()};
    // A moment when the server's next thing due is well beyond the counts'
    // period (300 ms).
    uint32_t before = 0;
    int64_t beforeNs = 0;
    ASSERT_TRUE(ZOKWaitUntil([&] {
        server->tick();
        beforeNs = SteadyClock::nowNs();
        before = server->waitInterest(beforeNs).dueMs;
        if (before > 900)
            return true;
        serverWait.forWork(only, TunnelManager::kIdleWaitLimitMs);
        return false;
    }));

    LogCapture log(LogLevel::Fatal);
    for (int i = 0; i < 6; ++i) {
        if (serverChannel->heldLog.allows("resets by the peer", LogLevel::Warn))
            Logger::log(LogLevel::Warn, "[fake channel] reset by the peer");
        if (serverTun->heldLog.allows("sessions closed", LogLevel::Info))
            Logger::log(LogLevel::Info, "[fake adapter] session closed");
    }
    EXPECT_LE(server->waitInterest(SteadyClock::nowNs()).dueMs, 301u) << "the wait ends when the counts are due";
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(ZOKWaitUntil([&] {
        server->tick();
        text += log.take();
        if (text.find("[fake channel] resets by the peer: 4 more in the last ") != std::string::npos &&
            text.find("[fake adapter] sessions closed: 4 more in the last ") != std::string::npos)
            return true;
        serverWait.forWork(only, TunnelManager::kIdleWaitLimitMs);
        return false;
    })) << text;
    EXPECT_LT(ZOKMillisecondsSince(start), 300 + 1500 * kZOKSanitizerSlowdown) << text;
    EXPECT_TRUE(bothRunning());
    const int64_t afterNs = SteadyClock::nowNs();
    EXPECT_GE(int64_t(server->waitInterest(afterNs).dueMs), int64_t(before) - (afterNs - beforeNs) / 1000000 - 2)
        << "nothing held back shortens the wait any more";
    waitOn(-1);
    ::close(idle[0]);
    ::close(idle[1]);
}
