#include "server.h"

#include <gtest/gtest.h>

#include "client.h"
#include "steady_clock.h"
#include "tcp_socket.h"

namespace {

// The first of `count` consecutive loopback ports that were free a moment ago.
int freePorts(int count) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        TcpSocket probe;
        uint32_t a = 0;
        uint16_t base = 0;
        if (!probe.open() || !probe.bind(0x7F000001, 0) || !probe.localAddress(a, base) || base + count > 0xFFFF)
            continue;
        bool free = true;
        for (int i = 1; i < count && free; ++i) {
            TcpSocket s;
            free = s.open() && s.bind(0x7F000001, uint16_t(base + i));
        }
        if (free)
            return base;
    }
    return 0;
}

QuillorSettings tcpServer(uint32_t connections, int basePort) {
    QuillorSettings s;
    s.protocol = ChannelProtocol::TCP;
    s.mode = AppMode::SERVER;
    s.connections = connections;
    s.tcpBasePort = basePort;
    return s;
}

}  // namespace

TEST(Server, OneNamedManagerPerPortWithItsOwnNetwork) {
    int base = freePorts(3);
    ASSERT_NE(base, 0);
    Server server(tcpServer(3, base));
    server.tunnelAddress = server.settings.baseTunnelIp;
    ASSERT_TRUE(server.init());
    EXPECT_TRUE(server.running);
    ASSERT_EQ(server.getManagers().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(server.getManagers()[i]->getName(), "tcp_" + std::to_string(i) + "_" + std::to_string(base + i));
    EXPECT_EQ(server.tunnelCount, 2);
    EXPECT_EQ(server.tunnelAddress.toString(), "100.127.254.12");
}

TEST(Server, StartsWithoutChannelsOrWithAnInvalidProtocol) {
    Server none(tcpServer(0, 15000));
    ASSERT_TRUE(none.init());
    EXPECT_TRUE(none.running);
    EXPECT_TRUE(none.getManagers().empty());
    EXPECT_TRUE(none.readWrite());  // a pass without managers only waits

    QuillorSettings invalid = tcpServer(1, 15000);
    invalid.protocol = ChannelProtocol::INVALID;
    Server idle(invalid);
    EXPECT_TRUE(idle.init());
    EXPECT_FALSE(idle.running);  // run returns at once
}

TEST(Server, SilentClientDoesNotSpinTheRunLoop) {
    // A client that connects and sends nothing: the server's first request
    // waits in its queue until the client speaks, and the run loop must keep
    // pacing meanwhile instead of passing without a wait.
    int port = freePorts(1);
    ASSERT_NE(port, 0);
    Server server(tcpServer(1, port));
    server.tunnelAddress = server.settings.baseTunnelIp;
    ASSERT_TRUE(server.init());
    TcpSocket silent;
    ASSERT_TRUE(silent.open());
    ASSERT_TRUE(silent.connect(0x7F000001, uint16_t(port), 30000));

    const int64_t end = SteadyClock::nowNs() + 400 * 1000000LL;
    int passes = 0;
    while (SteadyClock::nowNs() < end) {
        ASSERT_TRUE(server.readWrite());
        ++passes;
    }
    ASSERT_EQ(server.getManagers()[0]->getState(), TunnelState::CHANNEL_UP);
    EXPECT_LT(passes, 40);  // 50 ms pacing: about 8 passes
}

TEST(Server, FactoryRefusesTheMailboxTransport) {
    QuillorSettings s;  // the default protocol is the mailbox
    EXPECT_EQ(createApplication(s), nullptr);
    s.mode = AppMode::CLIENT;
    EXPECT_EQ(createApplication(s), nullptr);
}

TEST(Client, WithoutAReachableServerThereIsNoManager) {
    int port = freePorts(1);
    ASSERT_NE(port, 0);
    QuillorSettings s;
    s.protocol = ChannelProtocol::TCP;
    s.mode = AppMode::CLIENT;
    s.serverAddress = IPv4Address("127.0.0.1");
    s.channelPort = port;
    Client client(s);
    EXPECT_FALSE(client.addChannel("tcp_client", s));
    EXPECT_EQ(client.getManager(), nullptr);
    EXPECT_FALSE(client.init());
    EXPECT_FALSE(client.readWrite());
}
