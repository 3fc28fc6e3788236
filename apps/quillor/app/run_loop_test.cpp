#include "run_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "channel_factory.h"
#include "channel_fake.h"
#include "client.h"
#include "quillor_app_fake.h"
#include "server.h"
#include "steady_clock.h"
#include "stop_event.h"
#include "tcp_channel.h"
#include "tcp_socket.h"
#include "tcp_test_support.h"
#include "tun_fake.h"
#include "zok_wait_test_support.h"

namespace {

// An application of the test process running on a thread of its own, with
// TCP channels on loopback and an adapter in memory. Its hook, asked by its
// own run loop once a pass, is the only code that touches its adapter once
// the loop runs: while the tunnel runs it routes a packet into it every
// 20 ms, and it counts the packets the adapter was given.
class Endpoint {
public:
    ~Endpoint() { end(); }

    void make(const QuillorSettings& settings) {
        const TunnelFactories factories{makeChannel, [this](const QuillorSettings&) -> std::unique_ptr<TunIF> {
                                            auto fake = std::make_unique<TunFake>();
                                            adapter = fake.get();
                                            return fake;
                                        }};
        app = createApplication(settings, factories);
        ASSERT_TRUE(app);
        ASSERT_TRUE(app->init());
        ASSERT_NE(manager(), nullptr);
        ASSERT_NE(adapter, nullptr);
    }
    TunnelManager* manager() const {
        if (auto* server = dynamic_cast<Server*>(app.get()))
            return server->getManagers().empty() ? nullptr : server->getManagers()[0].get();
        return dynamic_cast<Client&>(*app).getManager();
    }
    uint16_t listenPort() const { return dynamic_cast<const TcpChannel&>(*manager()->getChannel()).getListenPort(); }

    void start() {
        app->AppIsRunning = [this] {
            tend();
            return keepRunning.load();
        };
        loop = std::thread([this] { app->run(); });
    }
    void end() {
        keepRunning = false;
        if (loop.joinable())
            loop.join();
        app.reset();
    }
    size_t received() const { return given.load(); }

private:
    void tend() {
        given = adapter->written.size();
        const int64_t now = SteadyClock::nowNs();
        if (manager()->getState() == TunnelState::TUNNEL_RUNNING && now >= nextPacketNs) {
            adapter->routed.push_back(std::vector<uint8_t>(60, 0x45));
            nextPacketNs = now + 20 * 1000000LL;
        }
    }

    std::unique_ptr<QuillorApp> app;
    TunFake* adapter = nullptr;
    std::thread loop;
    std::atomic<bool> keepRunning{true};
    std::atomic<size_t> given{0};
    int64_t nextPacketNs = 0;
};

// A TCP server of one tunnel on a free loopback port, and its client.
struct TcpPair {
    Endpoint server, client;

    void make() {
        QuillorSettings s;
        s.protocol = ChannelProtocol::TCP;
        s.mode = AppMode::SERVER;
        s.connections = 1;
        s.tcpBasePort = 0;  // any free port
        ASSERT_NO_FATAL_FAILURE(server.make(s));
        s.mode = AppMode::CLIENT;
        s.serverAddress = IPv4Address("127.0.0.1");
        s.tcpBasePort = server.listenPort();
        // The wait of the client's first connect ends as the connect is made.
        const int64_t t0 = SteadyClock::nowNs();
        ASSERT_NO_FATAL_FAILURE(client.make(s));
        EXPECT_LT(SteadyClock::nowNs() - t0, int64_t(TcpChannel::kConnectTimeoutMs) * 500000)
            << "the first connect was not seen made";
    }
    void start() {
        server.start();
        client.start();
    }
    // Both adapters were given `more` packets beyond those they had.
    bool carries(size_t more) {
        const size_t up = server.received(), down = client.received();
        return ZOKWaitUntil([&] { return server.received() >= up + more && client.received() >= down + more; });
    }
};

// A server and a client manager, each passed by a run loop of its own,
// joined by a fake wire, each with an adapter in memory.
struct FakeWirePair {
    QuillorSettings settingsOf(AppMode mode) {
        QuillorSettings s;
        s.protocol = ChannelProtocol::TCP;
        s.mode = mode;
        return s;
    }
    struct End {
        End(FakeWirePair& pair, AppMode mode) : app(pair.settingsOf(mode)) {
            app.tunnelAddress = app.settings.baseTunnelIp;
            auto c = std::make_unique<ChannelFake>(app.settings, pair.wire);
            auto t = std::make_unique<TunFake>();
            channel = c.get();
            tun = t.get();
            managers.push_back(std::make_unique<TunnelManager>(mode == AppMode::SERVER ? "srv" : "cli", app.settings,
                                                               &app, std::move(c), std::move(t)));
        }
        TunnelManager& manager() { return *managers.front(); }
        bool running() { return manager().getState() == TunnelState::TUNNEL_RUNNING; }

        QuillorAppFake app;
        ChannelFake* channel = nullptr;
        TunFake* tun = nullptr;
        std::vector<std::unique_ptr<TunnelManager>> managers;
        RunLoop loop;
    };

    // Passes of the ends given until `done`, at most `passes` rounds.
    bool passUntil(const std::vector<End*>& ends, const std::function<bool()>& done, int passes = 100) {
        for (int i = 0; i < passes && !done(); ++i)
            for (End* end : ends)
                end->loop.pass(end->managers);
        return done();
    }

    std::shared_ptr<ChannelFakeWire> wire = std::make_shared<ChannelFakeWire>();
    End server{*this, AppMode::SERVER};
    End client{*this, AppMode::CLIENT};
};

// A frame as it crosses the wire: key, length, payload.
ChannelFakeWire::Frame frameOnTheWire(MessageKey key, const std::string& payload) {
    ChannelFakeWire::Frame f(Message::kHeaderSize + payload.size());
    FrameCodec::writeHeader(f.data(), {static_cast<uint16_t>(key), static_cast<uint16_t>(payload.size())});
    std::copy(payload.begin(), payload.end(), f.begin() + Message::kHeaderSize);
    return f;
}

}  // namespace

// While this end's send queue is stalled (its channel takes nothing more for
// now, so what this end sends waits in the queue), a control frame from the
// peer waits in the queue behind it, and the loop reads on: the IP frames
// that came after it go into the adapter before it is handled, those behind a
// client's restart into the session the restart ends. Once the channel takes
// frames again, the queue moves and the restart is handled.
TEST(RunLoop, AControlFrameWaitsInAStalledQueueWhileTheFramesBehindItGoIn) {
    FakeWirePair pair;
    ASSERT_TRUE(pair.server.manager().init());
    ASSERT_TRUE(pair.client.manager().init());
    ASSERT_TRUE(
        pair.passUntil({&pair.server, &pair.client}, [&] { return pair.server.running() && pair.client.running(); }));
    ASSERT_TRUE(pair.passUntil({&pair.server, &pair.client},
                               [&] { return pair.wire->toServer.empty() && pair.wire->toClient.empty(); }));
    TunFake& adapter = *pair.server.tun;
    size_t closedAfter = 0;  // packets the adapter had been given when its session closed
    int closes = 0;
    adapter.onCloseSession = [&] {
        ++closes;
        closedAfter = adapter.written.size();
    };

    // The server's own packet is refused: it waits, and the queue with it.
    std::vector<uint8_t> own(20, 0x45);
    pair.server.channel->sendResult = ZOKResult::TryAgain;
    adapter.routed.push_back(own);
    ASSERT_TRUE(pair.passUntil({&pair.server}, [&] { return pair.server.channel->refusedSends > 0; }));

    // The client restarts its end, and a packet follows.
    const std::string behind(44, 'z');
    pair.wire->toServer.push_back(frameOnTheWire(MessageKey::ClientConnect, std::string(1, '\x01')));
    pair.wire->toServer.push_back(frameOnTheWire(MessageKey::IP, behind));
    const auto given = [&] {
        return std::any_of(adapter.written.begin(), adapter.written.end(),
                           [&](const std::vector<uint8_t>& p) { return std::string(p.begin(), p.end()) == behind; });
    };
    EXPECT_TRUE(pair.passUntil({&pair.server}, given)) << "the frame behind the control frame was held back";
    EXPECT_EQ(closes, 0) << "the restart was handled while the queue was stalled";
    EXPECT_TRUE(pair.server.running());

    // The channel takes frames again: the queue moves, the restart ends the session.
    pair.server.channel->sendResult = ZOKResult::Ok;
    ASSERT_TRUE(pair.passUntil({&pair.server}, [&] { return closes > 0; })) << "the restart was not handled";
    EXPECT_EQ(closedAfter, adapter.written.size());
    EXPECT_NE(std::find(pair.wire->sentByServer.begin(), pair.wire->sentByServer.end(),
                        frameOnTheWire(MessageKey::IP, std::string(own.begin(), own.end()))),
              pair.wire->sentByServer.end())
        << "the server's own packet was not sent";
}

// Applications of one process, each on its own thread with its own run loop,
// share nothing: two pairs of a server and its client carry packets both ways
// at once, and one pair ended and deleted, the other carries on.
TEST(RunLoop, ApplicationsOfOneProcessRunEachItsOwnLoop) {
    TcpPair first, second;
    ASSERT_NO_FATAL_FAILURE(first.make());
    ASSERT_NO_FATAL_FAILURE(second.make());
    first.start();
    second.start();
    EXPECT_TRUE(first.carries(3));
    EXPECT_TRUE(second.carries(3));

    first.client.end();
    first.server.end();
    EXPECT_TRUE(second.carries(5)) << "the pair left stopped carrying";
}

// A client whose server does not answer its connect (the server's queue of
// connections is full, so the handshake's packets are dropped) holds up
// neither its own loop nor another: its first connect is under way while the
// loop passes, the stop handed to the loop ends its wait at once, and
// another application of the process carries its packets all the while.
TEST(RunLoop, AConnectWithoutAnswerHoldsUpNeitherItsLoopNorAnother) {
    TcpPair other;
    ASSERT_NO_FATAL_FAILURE(other.make());
    other.start();
    ASSERT_TRUE(other.carries(3));

    UnansweringServer unanswering;
    ASSERT_TRUE(unanswering.ready);
    const uint16_t port = unanswering.port;
    QuillorSettings s;
    s.protocol = ChannelProtocol::TCP;
    s.mode = AppMode::CLIENT;
    s.serverAddress = IPv4Address("127.0.0.1");
    s.tcpBasePort = port;
    const TunnelFactories factories{makeChannel, [](const QuillorSettings&) { return std::make_unique<TunFake>(); }};
    std::unique_ptr<QuillorApp> app = createApplication(s, factories);
    ASSERT_TRUE(app);
    auto& client = dynamic_cast<Client&>(*app);
    ASSERT_NE(client.getManager(), nullptr) << "the connect did not begin";
    StopEvent stop;
    ASSERT_TRUE(stop.valid());
    app->watchStop(stop.descriptor());
    std::atomic<int> askedWhileConnecting{0};
    app->AppIsRunning = [&] {
        if (client.getManager() != nullptr && client.getManager()->isConnecting())
            ++askedWhileConnecting;
        return !stop.wait(0, false);
    };
    std::atomic<bool> initialized{true};
    std::thread loop([&] {
        initialized = app->init();
        if (initialized)
            app->run();
    });
    const bool passing = ZOKWaitUntil([&] { return askedWhileConnecting > 0; });
    EXPECT_TRUE(passing) << "the loop did not pass while the connect was under way";
    EXPECT_TRUE(other.carries(3)) << "the other application stopped carrying";
    const int64_t stopped = SteadyClock::nowNs();
    stop.set();
    loop.join();
    const int64_t tookMs = (SteadyClock::nowNs() - stopped) / 1000000;
    EXPECT_LT(tookMs, int64_t(TcpChannel::kConnectTimeoutMs) / 2) << "the stop waited for the connect";
    EXPECT_FALSE(initialized);
    EXPECT_NE(client.getManager(), nullptr) << "the connect failed before the stop";
    EXPECT_TRUE(other.carries(3)) << "the other application stopped carrying";
}
