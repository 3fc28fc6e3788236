#include "tcp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tcp_test_support.h"
#include "zok_wait_test_support.h"

namespace {

// A listening socket on a free loopback port and one accepted connection.
struct Pair {
    TcpSocket listener, client, server;
    uint16_t port = 0;

    void connect() {
        ASSERT_TRUE(listener.open());
        ASSERT_TRUE(listener.setReuseAddress(true));
        ASSERT_TRUE(listener.bind(kLoopback, 0));
        ASSERT_TRUE(listener.listen(1));
        ASSERT_TRUE(listener.setNonBlocking(true));
        uint32_t a = 0;
        ASSERT_TRUE(listener.localAddress(a, port));
        ASSERT_TRUE(client.open());
        ASSERT_TRUE(client.connect(kLoopback, port, kZOKWaitBoundMs));
        ASSERT_TRUE(listener.waitReadable(kZOKWaitBoundMs));
        ASSERT_EQ(listener.accept(server), TcpSocket::Io::Ok);
        ASSERT_TRUE(server.setNonBlocking(true));
    }
};

}  // namespace

TEST(TcpSocket, AcceptWithoutClientWouldBlock) {
    Pair p;
    ASSERT_TRUE(p.listener.open());
    ASSERT_TRUE(p.listener.bind(kLoopback, 0));
    ASSERT_TRUE(p.listener.listen(1));
    ASSERT_TRUE(p.listener.setNonBlocking(true));
    EXPECT_EQ(p.listener.accept(p.server), TcpSocket::Io::WouldBlock);
    EXPECT_FALSE(p.server.isValid());
}

TEST(TcpSocket, CarriesBytesAndSeesTheClose) {
    Pair p;
    p.connect();
    uint32_t a;
    uint16_t port;
    ASSERT_TRUE(p.server.peerAddress(a, port));
    EXPECT_EQ(a, kLoopback);

    const char text[] = "hello";
    size_t n = 0;
    ASSERT_EQ(p.client.send(text, 5, n), TcpSocket::Io::Ok);
    EXPECT_EQ(n, 5u);
    ASSERT_TRUE(p.server.waitReadable(kZOKWaitBoundMs));
    EXPECT_EQ(p.server.bytesAvailable(), 5);
    char buf[16];
    ASSERT_EQ(p.server.receive(buf, sizeof buf, n), TcpSocket::Io::Ok);
    EXPECT_EQ(std::string(buf, n), "hello");
    EXPECT_EQ(p.server.receive(buf, sizeof buf, n), TcpSocket::Io::WouldBlock);

    ASSERT_TRUE(p.client.close());
    ASSERT_TRUE(p.server.waitReadable(kZOKWaitBoundMs));  // a closed peer is readable
    EXPECT_EQ(p.server.receive(buf, sizeof buf, n), TcpSocket::Io::Closed);
}

TEST(TcpSocket, SendToClosedPeerFailsWithoutSignal) {
    Pair p;
    p.connect();
    p.client.close();
    std::vector<char> data(65536, 'x');
    TcpSocket::Io io = TcpSocket::Io::Ok;
    size_t n = 0;
    // The first sends may still be taken by the kernel; the process must survive.
    ZOKWaitUntil([&] { return (io = p.server.send(data.data(), data.size(), n)) != TcpSocket::Io::Ok; });
    EXPECT_EQ(io, TcpSocket::Io::Closed);
}

TEST(TcpSocket, PortIsReusableAtOnceAfterClose) {
    Pair p;
    p.connect();
    uint16_t port = p.port;
    p.server.close();  // the side that closes first keeps TIME_WAIT
    p.client.close();
    p.listener.close();
    TcpSocket again;
    ASSERT_TRUE(again.open());
    ASSERT_TRUE(again.setReuseAddress(true));
    EXPECT_TRUE(again.bind(kLoopback, port));
}

TEST(TcpSocket, ConnectToClosedPortFailsWithinTimeout) {
    TcpSocket probe;
    ASSERT_TRUE(probe.open());
    ASSERT_TRUE(probe.bind(kLoopback, 0));
    uint32_t a;
    uint16_t port;
    ASSERT_TRUE(probe.localAddress(a, port));  // bound but not listening: refused
    TcpSocket c;
    ASSERT_TRUE(c.open());
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.connect(kLoopback, port, 500));
    // Refused at once; a connect that waited for the system's own time-out
    // (minutes) would be far past this bound, which allows a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}
