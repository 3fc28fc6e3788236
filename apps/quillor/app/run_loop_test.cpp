#include "run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "channel_factory.h"
#include "client.h"
#include "server.h"
#include "steady_clock.h"
#include "tcp_channel.h"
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
        ASSERT_NO_FATAL_FAILURE(client.make(s));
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

}  // namespace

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
