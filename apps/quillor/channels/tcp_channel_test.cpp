#include "tcp_channel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "frame_codec.h"
#include "log_capture_test_support.h"
#include "tcp_test_support.h"
#include "tun_fake.h"
#include "zok_wait_test_support.h"

using enum ZOKResult;
using enum MessageKey;

namespace {

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

QuillorSettings serverSettings(int port) {
    QuillorSettings s;
    s.protocol = ChannelProtocol::TCP;
    s.mode = AppMode::SERVER;
    s.channelPort = port;
    return s;
}

QuillorSettings clientSettings(int port) {
    QuillorSettings s = serverSettings(port);
    s.mode = AppMode::CLIENT;
    s.serverAddress = IPv4Address("127.0.0.1");
    return s;
}

// Calls receive until it gives something other than TryAgain (bounded).
ZOKResult receiveSoon(TcpChannel& c, MessagePtr& out) {
    ZOKResult r = TryAgain;
    ZOKWaitUntil([&] { return (r = c.receive(out, false)) != TryAgain; });
    return r;
}

// Goes on with the client's connect under way until it is made or has
// failed (bounded): whether it was made.
bool settle(TcpChannel& client) {
    bool failed = false;
    ZOKWaitUntil([&] {
        failed = client.isConnecting() && !client.connect();
        return failed || !client.isConnecting();
    });
    return !failed && client.isConnected();
}

// A client's first connect, made (or failed) to the end.
bool connectClient(TcpChannel& client) { return client.initClient() && settle(client); }

void sendAll(TcpSocket& peer, const std::vector<uint8_t>& bytes) {
    size_t n = 0;
    ASSERT_EQ(peer.send(bytes.data(), bytes.size(), n), TcpSocket::Io::Ok);
    ASSERT_EQ(n, bytes.size());
}

// Steps a server channel as its tunnel manager does while it waits for a
// client (the channel's own work, then a connect) until it has one (bounded).
bool acceptSoon(TcpChannel& server) {
    return ZOKWaitUntil([&] {
        server.tend(true);
        server.connect();
        return server.isConnected();
    });
}

// Whatever has come so far on a peer's socket, until `atLeast` bytes
// (bounded); the server's own work done meanwhile when it is given.
std::vector<uint8_t> receivedBy(TcpSocket& peer, size_t atLeast, TcpChannel* server = nullptr) {
    std::vector<uint8_t> bytes;
    ZOKWaitUntil([&] {
        if (server)
            server->tend(true);
        uint8_t chunk[256];
        size_t n = 0;
        if (peer.waitReadable(10) && peer.receive(chunk, sizeof chunk, n) == TcpSocket::Io::Ok)
            bytes.insert(bytes.end(), chunk, chunk + n);
        return bytes.size() >= atLeast;
    });
    return bytes;
}

// A raw peer's handshake with the server's admission, as a client makes it:
// its hello and details, the server's greeting and configuration (the
// channel's own work done meanwhile, as its manager does it), its start and
// then `after`.
void handshake(TcpChannel& server, TcpSocket& peer, const std::vector<uint8_t>& after = {}) {
    sendAll(peer, kWireHello + kWireDetails);
    std::vector<uint8_t> heard;
    // The greeting and the configuration, whichever the server was given.
    auto whole = [&] {
        const size_t greeting = kWireGreeting.size(), header = Message::kHeaderSize;
        return heard.size() >= greeting + header &&
               heard.size() >= greeting + FrameCodec::readHeader(heard.data() + greeting).frameSize();
    };
    ASSERT_TRUE(ZOKWaitUntil([&] {
        server.tend(true);
        uint8_t chunk[256];
        size_t n = 0;
        if (peer.waitReadable(1) && peer.receive(chunk, sizeof chunk, n) == TcpSocket::Io::Ok)
            heard.insert(heard.end(), chunk, chunk + n);
        return whole();
    }));
    ASSERT_EQ(std::vector<uint8_t>(heard.begin(), heard.begin() + 4), kWireGreeting) << "greeted";
    ASSERT_EQ(FrameCodec::readHeader(heard.data() + 4).key, uint16_t(UpdateChannelConfig)) << "then configured";
    sendAll(peer, kWireStart + after);
}

// A raw peer connected to the server and through its admission, with its
// end of the tunnel started. From there on, whatever it sends is the tunnel's.
void admitStarted(TcpChannel& server, TcpSocket& peer) {
    ASSERT_TRUE(peer.open());
    ASSERT_TRUE(peer.connect(kLoopback, server.getListenPort(), kZOKWaitBoundMs));
    handshake(server, peer);
    ASSERT_TRUE(acceptSoon(server));
    std::optional<ServerHandshake> hs;
    ASSERT_TRUE(server.takeHandshake(hs));
    ASSERT_TRUE(hs->started());
}

// The same for a client channel, which reads what the server sends.
void handshake(TcpChannel& server, TcpChannel& client) {
    ASSERT_EQ(client.sendFrame(uint16_t(ClientConnect), kWireHello.data() + 4, 1), Ok);
    ASSERT_EQ(client.sendFrame(uint16_t(ChannelDetail), kWireDetails.data() + 4, kWireDetails.size() - 4), Ok);
    for (MessageKey expected : {ReqChannelDetail, UpdateChannelConfig}) {
        MessagePtr m;
        ZOKResult r = TryAgain;
        ASSERT_TRUE(ZOKWaitUntil([&] {
            server.tend(true);
            return (r = client.receive(m, false)) != TryAgain;
        }));
        ASSERT_EQ(r, Ok);
        EXPECT_EQ(m->getKey(), uint16_t(expected));
    }
    ASSERT_EQ(client.sendFrame(uint16_t(NoOp), nullptr, 0), Ok);
}

// A listening server channel on a free port and a raw socket peer connected
// to it, admitted, its end started.
struct RawPeerFixture : ::testing::Test {
    TcpChannel server{serverSettings(0)};
    TcpSocket peer;

    void SetUp() override {
        server.setConfiguration(kTunnelConfiguration);
        ASSERT_TRUE(server.initServer());
        ASSERT_NE(server.getListenPort(), 0);
        admitStarted(server, peer);
    }

    void write(const std::vector<uint8_t>& bytes) {
        size_t n = 0;
        ASSERT_EQ(peer.send(bytes.data(), bytes.size(), n), TcpSocket::Io::Ok);
        ASSERT_EQ(n, bytes.size());
    }
};

}  // namespace

TEST(TcpChannel, ServerWithoutClientStaysUnconnected) {
    TcpChannel server(serverSettings(0));
    EXPECT_TRUE(server.connect());  // listens, nobody to accept
    EXPECT_FALSE(server.isConnected());
    MessagePtr m;
    EXPECT_EQ(server.receive(m, false), NotConfigured);
    EXPECT_EQ(server.sendMessage(makeMessage(Ping, 0)), NotConfigured);
    EXPECT_TRUE(server.stop());  // nothing to close; the listener stays
    EXPECT_NE(server.getListenPort(), 0);
}

// A port another server holds is not listened on, and the error report
// names it.
TEST(TcpChannel, SecondServerOnABusyPortDoesNotListen) {
    TcpChannel first(serverSettings(0));
    ASSERT_TRUE(first.initServer());
    TcpChannel second(serverSettings(first.getListenPort()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(second.initServer());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("TcpChannel::initServer bind error (port " + std::to_string(first.getListenPort()) +
                        "): Address already in use"),
              std::string::npos)
        << said;
    EXPECT_EQ(second.getListenPort(), 0);
    EXPECT_TRUE(second.connect());  // tries again, still refused, never accepts
    EXPECT_FALSE(second.isConnected());
}

namespace {

// A server's stop line names its listener, which stays: a listening socket
// on `port`.
void expectStopLineNamesListener(const std::string& text, uint16_t port) {
    const std::string line = "TcpChannel::stop: _sockfd: ";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    const int descriptor = std::atoi(text.c_str() + at + line.size());
    EXPECT_NE(text.find(", _connfd: -1", at), std::string::npos) << text;
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ASSERT_EQ(::getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &size), 0) << text;
    EXPECT_EQ(ntohs(bound.sin_port), port) << "not the listener: " << text;
    int listening = 0;
    size = sizeof listening;
    ASSERT_EQ(::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size), 0);
    EXPECT_EQ(listening, 1) << text;
}

}  // namespace

TEST(TcpChannel, ClientAndServerExchangeFramesAndReconnect) {
    TcpChannel server(serverSettings(freePort()));
    server.setConfiguration(kTunnelConfiguration);
    ASSERT_TRUE(server.initServer());
    TcpChannel client(clientSettings(server.getListenPort()));
    ASSERT_TRUE(connectClient(client));
    handshake(server, client);
    ASSERT_TRUE(acceptSoon(server));
    const char json[] = "{\"messageProtocol\":0}";
    ASSERT_EQ(client.sendMessage(makeMessage(ChannelDetail, 21, json)), Ok);
    MessagePtr m;
    ASSERT_EQ(receiveSoon(server, m), Ok);
    EXPECT_EQ(m->getKey(), uint16_t(ChannelDetail));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m->getPayload()), m->getPayloadLength()), json);
    ASSERT_EQ(server.sendMessage(makeMessage(Pong, 0)), Ok);
    ASSERT_EQ(receiveSoon(client, m), Ok);
    EXPECT_EQ(m->getKey(), uint16_t(Pong));

    // A client reconnect is a fresh connection; the server sees the old one close.
    ASSERT_TRUE(client.stop());
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(receiveSoon(server, m), NetworkError);
    {
        LogCapture log(LogLevel::Fatal);
        ASSERT_TRUE(server.stop());
        expectStopLineNamesListener(log.take(), server.getListenPort());
    }
    server.connect();  // listens again on the same port at once
    ASSERT_TRUE(client.connect());
    EXPECT_TRUE(settle(client));
    handshake(server, client);
    EXPECT_TRUE(acceptSoon(server));
    ASSERT_EQ(server.sendMessage(makeMessage(Ping, 0)), Ok);
    ASSERT_EQ(receiveSoon(client, m), Ok);
    EXPECT_EQ(m->getKey(), uint16_t(Ping));
}

TEST(TcpChannel, ClientConnectToNoServerFailsPromptly) {
    TcpSocket unused;
    ASSERT_TRUE(unused.open());
    ASSERT_TRUE(unused.bind(kLoopback, 0));
    uint32_t a;
    uint16_t port;
    ASSERT_TRUE(unused.localAddress(a, port));
    TcpChannel client(clientSettings(port));
    EXPECT_FALSE(connectClient(client));
    EXPECT_FALSE(client.connect() && settle(client));
    EXPECT_FALSE(client.isConnected());
}

TEST_F(RawPeerFixture, ReassemblesFramesFromAnyCut) {
    std::vector<uint8_t> stream;
    for (auto f : {wireFrame(Ping, ""), wireFrame(ChannelDetail, "{\"messageProtocol\":0}"),
                   wireFrame(IP, std::string(1400, 'x'))})
        stream.insert(stream.end(), f.begin(), f.end());
    // Byte by byte for the first 30 bytes, then the rest at once. A byte that
    // completes a frame is waited for; before it, nothing is complete.
    for (size_t i = 0; i < 30; ++i) {
        write({stream[i]});
        MessagePtr m;
        ZOKResult r = (i == 3 || i == 28) ? receiveSoon(server, m) : server.receive(m, false);
        if (i == 3) {
            ASSERT_EQ(r, Ok);
            EXPECT_EQ(m->getKey(), uint16_t(Ping));
        } else if (i != 28) {
            EXPECT_EQ(r, TryAgain) << "after byte " << i;
        } else {
            ASSERT_EQ(r, Ok);
            EXPECT_EQ(m->getKey(), uint16_t(ChannelDetail));
        }
    }
    write(std::vector<uint8_t>(stream.begin() + 30, stream.end()));
    MessagePtr m;
    ASSERT_EQ(receiveSoon(server, m), Ok);
    EXPECT_EQ(m->getKey(), uint16_t(IP));
    EXPECT_EQ(m->getPayloadLength(), 1400);
    EXPECT_FALSE(server.isRecvReady());
}

TEST_F(RawPeerFixture, HostileInputIsAnErrorNotAHang) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool closeAfter;
        ZOKResult expected;
    };
    const Case cases[] = {
        {"oversize header", {0x06, 0x00, 0xFB, 0xFF}, false, InvalidSize},
        {"frame cut short by close", {0x06, 0x00, 0x10, 0x00, 1, 2, 3}, true, InvalidSize},
        {"close without data", {}, true, NetworkError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.empty())
            write(c.bytes);
        if (c.closeAfter)
            peer.close();
        // The failure is visible through the readiness test.
        EXPECT_TRUE(ZOKWaitUntil([&] { return server.isRecvReady(); }));
        MessagePtr m;
        EXPECT_EQ(receiveSoon(server, m), c.expected);
        // A reset of the tunnel: stop, listen again, a fresh peer.
        ASSERT_TRUE(server.stop());
        server.connect();
        peer.close();
        admitStarted(server, peer);
    }
}

namespace {

// The peer does not read: the socket fills and a frame goes only in part.
// Once the peer drains and the channel flushes, every frame taken (Ok) has
// arrived whole and in order. Sizes vary, so frames lie across the send
// buffer's ends.
void sendUntilFullThenDrain(TcpChannel& server, TcpSocket& peer, bool batched) {
    std::vector<MessagePtr> sent;
    size_t want = 0;
    ZOKResult r = Ok;
    if (batched)
        server.beginSendBatch();
    for (uint32_t i = 0; i < 4000 && r == Ok; ++i) {
        std::vector<uint8_t> payload(i % 7 == 0 ? 0xFFFA : 1000 + (i * 389) % 9000, uint8_t(i));
        MessagePtr m = makeMessage(IP, payload.size(), payload.data());
        r = server.sendMessage(m);
        if (r == Ok) {
            sent.push_back(m);
            want += m->getSize();
        }
    }
    ASSERT_EQ(r, TryAgain);
    // Refused with the channel's own buffer full. A batch's end flushes once
    // more, and the peer's side may by then have room for all of it, so the
    // buffer is looked at before that.
    EXPECT_TRUE(server.hasPendingSend());
    if (batched) {
        ASSERT_EQ(server.endSendBatch(), Ok);
    }

    std::vector<uint8_t> got;
    std::vector<uint8_t> buf(1 << 16);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
        server.flush();
        size_t n = 0;
        if (peer.waitReadable(10) && peer.receive(buf.data(), buf.size(), n) == TcpSocket::Io::Ok)
            got.insert(got.end(), buf.begin(), buf.begin() + n);
    }
    ASSERT_EQ(got.size(), want);
    EXPECT_FALSE(server.hasPendingSend());
    size_t at = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        ASSERT_EQ(std::memcmp(got.data() + at, sent[i]->getBuffer(), sent[i]->getSize()), 0) << "frame " << i;
        at += sent[i]->getSize();
    }
}

}  // namespace

TEST_F(RawPeerFixture, PartlySentFramesAreFinishedInOrder) { sendUntilFullThenDrain(server, peer, false); }

TEST_F(RawPeerFixture, FramesOfASendBatchLeaveTogetherInOrder) {
    // Within a batch the frames wait for its end; all of them then arrive.
    server.beginSendBatch();
    std::vector<uint8_t> expected;
    for (auto f : {wireFrame(Ping, ""), wireFrame(ChannelDetail, "{\"messageProtocol\":0}"),
                   wireFrame(IP, std::string(1400, 'x'))}) {
        ASSERT_EQ(server.sendMessage(makeMessage(static_cast<uint16_t>(f[0]), f.size() - 4, f.data() + 4)), Ok);
        expected.insert(expected.end(), f.begin(), f.end());
    }
    ASSERT_EQ(server.endSendBatch(), Ok);
    std::vector<uint8_t> got(expected.size() + 16);
    size_t have = 0;
    ASSERT_TRUE(ZOKWaitUntil([&] {
        size_t n = 0;
        if (peer.waitReadable(10) && peer.receive(got.data() + have, got.size() - have, n) == TcpSocket::Io::Ok)
            have += n;
        return have >= expected.size();
    }));
    got.resize(have);
    EXPECT_EQ(got, expected);

    // A batch that outgrows the socket keeps the byte stream in step too.
    sendUntilFullThenDrain(server, peer, true);
}

TEST_F(RawPeerFixture, SendToAClosedPeerFailsWithoutSignal) {
    peer.close();
    std::vector<uint8_t> payload(0xFFFA);
    // The first sends may still be taken; the process must survive the rest.
    ZOKResult r = Ok;
    const std::string log = logOf([&] {
        ZOKWaitUntil([&] {
            r = server.sendMessage(makeMessage(IP, payload.size(), payload.data()));
            return r != Ok && r != TryAgain;
        });
    });
    EXPECT_EQ(r, NetworkError);
    EXPECT_NE(log.find("[WARN] TcpChannel::sendMessage: errno: "), std::string::npos) << log;
    EXPECT_NE(log.find("[ERROR] TcpChannel::sendMessage: bytesSent=-1 errno="), std::string::npos) << log;
}

TEST_F(RawPeerFixture, FailedReadinessLookIsAnErrorNotReady) {
    // The connection's descriptor closed behind the channel's back (nothing
    // may open a file between the close and the look: it could take the number).
    testing::internal::CaptureStderr();
    const int fd = server.getWaitDescriptor();
    bool ready = true;
    const std::string log = logOf([&] {
        if (::close(fd) == 0)
            ready = server.isRecvReady();
    });
    const std::string reported = testing::internal::GetCapturedStderr();
    // Something open at the number again, for the channel to close.
    const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(placeholder, 0);
    ASSERT_EQ(::dup2(placeholder, fd), fd);
    ::close(placeholder);

    EXPECT_FALSE(ready);
    EXPECT_NE(log.find("[ERROR] TcpChannel::isRecvReady: bytes=-1 err=" + std::to_string(EBADF)), std::string::npos)
        << log;
    EXPECT_EQ(reported, "TcpChannel::isRecvReady: ioctl on Channel failed: " + TcpSocket::errorText(EBADF) + "\n");
}

// Each channel keeps its own connection notices: the second tunnel's "ready"
// line is not swallowed because the first tunnel wrote one.
TEST(TcpChannel, EachChannelReportsItsOwnConnection) {
    struct Tunnel {
        TcpChannel server{serverSettings(0)};
        TcpSocket peer;
    };
    Tunnel tunnels[2];
    for (Tunnel& t : tunnels) {
        t.server.setConfiguration(kTunnelConfiguration);
        ASSERT_TRUE(t.server.initServer());
        ASSERT_TRUE(t.peer.open());
        ASSERT_TRUE(t.peer.connect(kLoopback, t.server.getListenPort(), kZOKWaitBoundMs));
        handshake(t.server, t.peer, wireFrame(Pong, ""));
        ASSERT_TRUE(acceptSoon(t.server));
    }
    const std::string text = logOf([&] {
        MessagePtr m;
        for (Tunnel& t : tunnels)
            EXPECT_EQ(receiveSoon(t.server, m), Ok) << "what it sent after its start";
        for (int round = 0; round < 3; ++round)
            for (Tunnel& t : tunnels)
                EXPECT_EQ(t.server.receive(m, false), TryAgain);
    });
    size_t lines = 0;
    for (size_t at = text.find("connfd is ready"); at != std::string::npos; at = text.find("connfd is ready", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << text;
}

// What a server channel lent an adapter writer gave out: the IP frames the
// run loop took (through receive, as the tunnel manager does, which writes
// them into the adapter) and those its own thread wrote into the adapter, and
// the others. The thread, started by a run, ends at the first control frame.
struct LentTakes {
    std::vector<std::string> viaRunLoop;
    std::vector<uint16_t> control;
    size_t beforeControl = SIZE_MAX;  // IP frames the run loop had taken when the first control frame came

    // Takes what receive gives until `ipFrames` IP frames have come either
    // way and `controls` others through receive (bounded).
    bool until(TcpChannel& server, ThreadSafeTunFake& tun, size_t ipFrames, size_t controls) {
        return ZOKWaitUntil([&] {
            MessagePtr m;
            ZOKResult r;
            while ((r = server.receive(m, false)) == Ok) {
                if (m->getKey() == uint16_t(IP))
                    viaRunLoop.emplace_back(reinterpret_cast<char*>(m->getPayload()), m->getPayloadLength());
                else
                    control.push_back(m->getKey());
                if (control.size() == 1 && beforeControl == SIZE_MAX)
                    beforeControl = viaRunLoop.size();
            }
            EXPECT_EQ(r, TryAgain);
            return viaRunLoop.size() + tun.count() >= ipFrames && control.size() >= controls;
        });
    }
    // Both ways together, in the order the IP frames went into the adapter:
    // the run loop's before the thread's, and behind them those the run loop
    // took after the first control frame.
    std::vector<std::string> all(ThreadSafeTunFake& tun) const {
        const size_t split = std::min(beforeControl, viaRunLoop.size());
        std::vector<std::string> out(viaRunLoop.begin(), viaRunLoop.begin() + ptrdiff_t(split));
        std::lock_guard<std::mutex> hold(tun.lock);
        for (const auto& p : tun.packets)
            out.emplace_back(p.begin(), p.end());
        out.insert(out.end(), viaRunLoop.begin() + ptrdiff_t(split), viaRunLoop.end());
        return out;
    }
};

// Frames of `count` IP payloads of distinct bytes (tagged by `first` on), one after the other.
std::vector<uint8_t> ipRun(size_t count, size_t first, std::vector<std::string>& payloads) {
    std::vector<uint8_t> bytes;
    for (size_t i = first; i < first + count; ++i) {
        payloads.push_back("frame " + std::to_string(i) + std::string(100 + i % 7, char('a' + i % 26)));
        const auto f = wireFrame(IP, payloads.back());
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    return bytes;
}

// Lent the tunnel's adapter writer, the channel reads a run of frames on a
// thread of its own: the IP frames go from there into the adapter, in order
// behind those the run loop took before the run was seen; at a control frame
// the thread hands over and ends, and the run loop reads on in order. Taken
// back, the run loop reads again from where the thread stopped; lent again,
// a peer that closes reaches the run loop as the failure it is.
TEST_F(RawPeerFixture, ALentAdapterGetsARunOfIpFramesFromTheChannelsOwnThread) {
    ThreadSafeTunFake tun;
    AdapterWriter writer(tun);
    ASSERT_TRUE(server.lendAdapter(&writer));
    std::vector<std::string> sent;
    std::vector<uint8_t> bytes = ipRun(3 * TcpChannel::kBurstFrames, 0, sent);
    const std::string a(40, 'a'), b(1400, 'b'), c(7, 'c'), d(64, 'd');
    for (const auto& f :
         {wireFrame(IP, a), wireFrame(Ping, ""), wireFrame(IP, b), wireFrame(NoOp, ""), wireFrame(IP, c)})
        bytes.insert(bytes.end(), f.begin(), f.end());
    sent.insert(sent.end(), {a, b, c});
    write(bytes);
    LentTakes takes;
    ASSERT_TRUE(takes.until(server, tun, sent.size(), 2));
    EXPECT_EQ(takes.all(tun), sent);
    EXPECT_EQ(takes.control, (std::vector<uint16_t>{uint16_t(Ping), uint16_t(NoOp)}));
    {
        std::lock_guard<std::mutex> hold(tun.lock);
        ASSERT_FALSE(tun.threads.empty());
        for (std::thread::id t : tun.threads)
            EXPECT_NE(t, std::this_thread::get_id());
    }
    MessagePtr m;
    EXPECT_EQ(server.receive(m, false), TryAgain);

    ASSERT_TRUE(server.lendAdapter(nullptr));
    const size_t written = tun.count();
    write(wireFrame(IP, d));
    ASSERT_EQ(receiveSoon(server, m), Ok);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m->getPayload()), m->getPayloadLength()), d);
    EXPECT_EQ(tun.count(), written);

    ASSERT_TRUE(server.lendAdapter(&writer));
    peer.close();
    EXPECT_EQ(receiveSoon(server, m), NetworkError);
    ASSERT_TRUE(server.lendAdapter(nullptr));
}

// A lone frame meets no thread hand-over, lent or not: the run loop takes it
// itself, also when lone frames come one after another (a few within the
// time of a run), and none starts the receiving thread; a run does. A thread
// that a run started hands the connection back once it has been quiet a
// while, also with a frame half received; the run loop then reads on from
// there, and a later run starts a thread again.
TEST_F(RawPeerFixture, LoneFramesGoThroughTheRunLoopAndAQuietThreadHandsBack) {
    ThreadSafeTunFake tun;
    AdapterWriter writer(tun);
    ASSERT_TRUE(server.lendAdapter(&writer));
    const int socketDescriptor = server.getWaitDescriptor();
    std::vector<std::string> lone;
    MessagePtr m;
    for (size_t i = 0; i < 3 * TcpChannel::kBurstFrames; ++i) {
        write(ipRun(1, i, lone));
        ZOKResult r = TryAgain;
        ASSERT_TRUE(ZOKWaitUntil([&] { return (r = server.receive(m, false)) != TryAgain || tun.count() > 0; }));
        ASSERT_EQ(r, Ok) << "lone frame " << i << " went to the adapter from a thread";
        ASSERT_FALSE(server.hasReceivingThread()) << "lone frame " << i << " started the receiving thread";
        EXPECT_EQ(std::string(reinterpret_cast<char*>(m->getPayload()), m->getPayloadLength()), lone.back());
        std::this_thread::sleep_for(std::chrono::nanoseconds(TcpChannel::kBurstWindowNs / 4));
    }
    EXPECT_EQ(tun.count(), 0u);
    EXPECT_EQ(server.getWaitDescriptor(), socketDescriptor);

    std::vector<std::string> run;
    write(ipRun(3 * TcpChannel::kBurstFrames, 100, run));
    LentTakes takes;
    ASSERT_TRUE(takes.until(server, tun, run.size(), 0));
    EXPECT_EQ(takes.all(tun), run);
    ASSERT_GT(tun.count(), 0u) << "the run started no thread";

    // Half a frame, then quiet: the thread ends and the run loop reads again.
    const std::string half(300, 'h');
    const std::vector<uint8_t> frame = wireFrame(IP, half);
    write(std::vector<uint8_t>(frame.begin(), frame.begin() + 150));
    ASSERT_TRUE(ZOKWaitUntil([&] {
        EXPECT_EQ(server.receive(m, false), TryAgain);
        return server.getWaitDescriptor() == socketDescriptor;
    })) << "the quiet thread did not hand the connection back";
    const size_t written = tun.count();
    write(std::vector<uint8_t>(frame.begin() + 150, frame.end()));
    ASSERT_EQ(receiveSoon(server, m), Ok);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m->getPayload()), m->getPayloadLength()), half);
    EXPECT_EQ(tun.count(), written);

    std::vector<std::string> again;
    write(ipRun(3 * TcpChannel::kBurstFrames, 1000, again));
    LentTakes more;
    ASSERT_TRUE(more.until(server, tun, written + again.size(), 0));
    // The second run: what the run loop took, then what a thread wrote behind the first run's.
    std::vector<std::string> secondRun = more.viaRunLoop;
    {
        std::lock_guard<std::mutex> hold(tun.lock);
        for (size_t i = written; i < tun.packets.size(); ++i)
            secondRun.emplace_back(tun.packets[i].begin(), tun.packets[i].end());
    }
    EXPECT_EQ(secondRun, again);
    EXPECT_GT(tun.count(), written) << "the second run started no thread";
    ASSERT_TRUE(server.lendAdapter(nullptr));
}

// A control frame ends the receiving thread's run: it reaches the run loop
// before any IP frame behind it has gone into the adapter, and the run loop
// then takes those itself, in order behind it, as it does when no thread
// runs.
TEST_F(RawPeerFixture, AControlFrameReachesTheRunLoopBeforeTheFramesBehindIt) {
    ThreadSafeTunFake tun;
    AdapterWriter writer(tun);
    ASSERT_TRUE(server.lendAdapter(&writer));
    std::vector<std::string> ahead;
    std::vector<uint8_t> bytes = ipRun(3 * TcpChannel::kBurstFrames, 0, ahead);
    const std::string before(48, 'b'), behind(52, 'z');
    const char restart[] = "\x01";
    for (const auto& f : {wireFrame(IP, before), wireFrame(ClientConnect, restart), wireFrame(IP, behind)})
        bytes.insert(bytes.end(), f.begin(), f.end());
    ahead.push_back(before);
    write(bytes);

    // The run loop takes frames (the run's first ones, then what the thread
    // hands over) until the control frame comes.
    std::vector<std::string> viaRunLoop;
    MessagePtr m, control;
    auto payload = [&] { return std::string(reinterpret_cast<char*>(m->getPayload()), m->getPayloadLength()); };
    auto take = [&] {
        while (!control && server.receive(m, false) == Ok) {
            if (m->getKey() == uint16_t(IP))
                viaRunLoop.push_back(payload());
            else
                control = m;
        }
    };
    ASSERT_TRUE(ZOKWaitUntil([&] {
        take();
        return control || server.hasReceivingThread();
    }));
    ASSERT_TRUE(server.hasReceivingThread()) << "the run started no thread";
    pollfd p{server.getWaitDescriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, kZOKWaitBoundMs), 1) << "the control frame does not wake the run loop";
    ASSERT_TRUE(ZOKWaitUntil([&] {
        take();
        return control != nullptr;
    }));
    ASSERT_EQ(control->getKey(), uint16_t(ClientConnect));
    std::vector<std::string> written = viaRunLoop;
    {
        std::lock_guard<std::mutex> hold(tun.lock);
        ASSERT_FALSE(tun.packets.empty()) << "the run started no thread";
        for (const auto& packet : tun.packets)
            written.emplace_back(packet.begin(), packet.end());
    }
    ASSERT_EQ(written, ahead) << "what the adapter and the run loop had when the control frame came";

    const size_t inAdapter = tun.count();
    ZOKResult r = TryAgain;
    ASSERT_TRUE(ZOKWaitUntil([&] { return (r = server.receive(m, false)) != TryAgain || tun.count() > inAdapter; }));
    ASSERT_EQ(r, Ok) << "the frame behind the control frame went to the adapter from the thread";
    EXPECT_EQ(payload(), behind);
    EXPECT_FALSE(server.hasReceivingThread());
    ASSERT_TRUE(server.lendAdapter(nullptr));
}

// The server's connect gives only a connection whose handshake is complete,
// whenever the admission completed it, with that handshake for its manager;
// what the client sent behind its start comes as the tunnel's first frames,
// none lost, and from there on the channel judges no frame: whatever comes is
// the tunnel's.
TEST(TcpChannel, AConnectGivesOnlyAConnectionThatCompletedItsHandshake) {
    TcpChannel server(serverSettings(0));
    server.setConfiguration(kTunnelConfiguration);
    ASSERT_TRUE(server.initServer());
    TcpSocket answered, started;
    for (TcpSocket* s : {&answered, &started}) {
        ASSERT_TRUE(s->open());
        ASSERT_TRUE(s->connect(kLoopback, server.getListenPort(), kZOKWaitBoundMs));
    }
    sendAll(answered, kWireHello + kWireDetails);
    ASSERT_EQ(receivedBy(answered, kWireGreeting.size() + kWireConfig.size(), &server), kWireGreeting + kWireConfig);
    const std::vector<uint8_t> behind = wireFrame(IP, std::string(100, 'a')) + wireFrame(Ping, "") + wireFrame(IP, "b");
    handshake(server, started, behind);
    ASSERT_TRUE(acceptSoon(server));
    EXPECT_EQ(server.describePeer(), "at 127.0.0.1:" + std::to_string([&] {
                                         uint32_t a = 0;
                                         uint16_t p = 0;
                                         started.localAddress(a, p);
                                         return p;
                                     }()));
    std::optional<ServerHandshake> hs;
    ASSERT_TRUE(server.takeHandshake(hs));
    EXPECT_TRUE(hs->started());
    EXPECT_FALSE(server.takeHandshake(hs)) << "taken once";
    MessagePtr m;
    for (MessageKey key : {IP, Ping, IP}) {
        ASSERT_EQ(receiveSoon(server, m), Ok);
        EXPECT_EQ(m->getKey(), uint16_t(key));
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m->getPayload()), m->getPayloadLength()), "b");
    EXPECT_EQ(server.waitingPeers(), 1u) << "the one only answered waits on";
    // The next connect ends this one; the one that only answered is not given.
    server.connect();
    EXPECT_FALSE(server.isConnected());
}

// A server without a client watches only its admission's descriptor, which
// stays quiet until someone connects: nothing is due, no connection to wait
// on; and a stop keeps the listener.
TEST(TcpChannel, AServerWithoutAClientSleepsUntilSomeoneComes) {
    TcpChannel server(serverSettings(0));
    ASSERT_TRUE(server.initServer());
    EXPECT_EQ(server.getWaitDescriptor(), -1);
    const int tend = server.getTendDescriptor();
    ASSERT_GE(tend, 0);
    auto readable = [&] {
        pollfd p{tend, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    };
    server.tend(true);
    server.connect();
    EXPECT_FALSE(server.isConnected());
    EXPECT_FALSE(readable());
    EXPECT_EQ(server.dueMs(), -1);
    TcpSocket peer;
    ASSERT_TRUE(peer.open());
    ASSERT_TRUE(peer.connect(kLoopback, server.getListenPort(), kZOKWaitBoundMs));
    ASSERT_TRUE(ZOKWaitUntil(readable)) << "a newcomer wakes it";
    server.tend(true);
    EXPECT_FALSE(readable()) << "greeted, it has said nothing";
    EXPECT_GT(server.dueMs(), 0) << "its first Ping, its deadline";
    EXPECT_LE(server.dueMs(), int64_t(ServerHandshake::kPingPeriodMs + TcpAdmission::kDueSlotMs));
    sendAll(peer, kWireDetails);
    ASSERT_TRUE(ZOKWaitUntil(readable));
    server.tend(true);
    sendAll(peer, kWireStart);
    ASSERT_TRUE(acceptSoon(server));
    EXPECT_GE(server.getWaitDescriptor(), 0);
    ASSERT_TRUE(server.stop());
    EXPECT_EQ(server.getWaitDescriptor(), -1);
    EXPECT_EQ(server.getTendDescriptor(), tend) << "the listener stays";
}

// The server listens for its whole life: a client that connects while the
// tunnel resets (the connection stopped, no connect yet) is not refused; it
// waits and is taken by the next connect.
TEST(TcpChannel, ServerKeepsListeningThroughAReset) {
    TcpChannel server(serverSettings(0));
    ASSERT_TRUE(server.initServer());
    const uint16_t port = server.getListenPort();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TcpChannel client(clientSettings(port));
        ASSERT_TRUE(connectClient(client)) << "refused during the reset";
        handshake(server, client);
        ASSERT_TRUE(acceptSoon(server));
        ASSERT_EQ(server.sendMessage(makeMessage(Ping, 0)), Ok);
        MessagePtr m;
        ASSERT_EQ(receiveSoon(client, m), Ok);
        ASSERT_TRUE(server.stop());
        EXPECT_EQ(server.getListenPort(), port);
    }
}

// What a peer can make the channel say again and again, each time it
// connects, is bounded by kind: frames cut short by a close, connections
// closed, connections reset (the error report on standard error), frames
// longer than any message. Of each kind a couple a second, whatever the number.
TEST(TcpChannel, WhatPeersCauseAgainAndAgainIsBoundedByKind) {
    TcpChannel server(serverSettings(0));
    ASSERT_TRUE(server.initServer());
    constexpr int kRounds = 40;
    const auto start = std::chrono::steady_clock::now();
    std::string errors;
    LogCapture log(LogLevel::Fatal);
    testing::internal::CaptureStderr();
    for (int i = 0; i < kRounds; ++i) {
        TcpSocket peer;
        admitStarted(server, peer);
        const std::vector<uint8_t> cut = {0x06, 0x00, 0x10, 0x00, 1, 2, 3};
        const std::vector<uint8_t> oversize = {0x06, 0x00, 0xFB, 0xFF};
        size_t n = 0;
        switch (i % 4) {
        case 0: peer.send(cut.data(), cut.size(), n); break;
        case 1: break;
        case 2: {
            // A reset rather than a close.
            const struct linger hard = {1, 0};
            ::setsockopt(peer.descriptor(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            break;
        }
        case 3: peer.send(oversize.data(), oversize.size(), n); break;
        }
        peer.close();
        MessagePtr m;
        EXPECT_NE(receiveSoon(server, m), Ok);
        ASSERT_TRUE(server.stop());
    }
    errors = testing::internal::GetCapturedStderr();
    const std::string text = log.take();
    const long seconds = ZOKMillisecondsSince(start) / 1000 + 1;
    // Two a period, the periods a second and longer.
    const size_t most = size_t(2 * seconds);
    EXPECT_LE(occurrencesOf(text, "Unexpected message size!"), most) << text;
    EXPECT_GE(occurrencesOf(text, "Unexpected message size!"), 1u) << text;
    EXPECT_LE(occurrencesOf(text, "Connection closed by peer"), most) << text;
    EXPECT_LE(occurrencesOf(text, "Invalid frame length"), most) << text;
    EXPECT_GE(occurrencesOf(text, "Invalid frame length"), 1u) << text;
    EXPECT_LE(occurrencesOf(text, "Client connected"), most) << text;
    EXPECT_LE(occurrencesOf(errors, "TcpChannel::receive: ERROR recieving full message: "), most) << errors;
    EXPECT_GE(occurrencesOf(errors, "TcpChannel::receive: ERROR recieving full message: "), 1u) << errors;
}

// After a storm of connections (accepted, then closed by the server), the
// counts held back are written once their period is over, though nothing
// more comes and the channel looks for no connection (the run loop's step
// flushes; the channel says when a count is due); and a channel that goes
// before the period is over writes them as it goes.
TEST(TcpChannel, HeldBackCountsAreWrittenWhenTheirPeriodEndsOrTheChannelGoes) {
    constexpr int kConnections = 6;
    auto storm = [](TcpChannel& server) {
        const uint16_t port = server.getListenPort();
        for (int i = 0; i < kConnections; ++i) {
            TcpSocket peer;
            ASSERT_TRUE(peer.open());
            ASSERT_TRUE(peer.connect(kLoopback, port, kZOKWaitBoundMs));
            handshake(server, peer);
            ASSERT_TRUE(acceptSoon(server));
            ASSERT_TRUE(server.stop());
        }
    };
    LogCapture log(LogLevel::Fatal);
    {
        TcpChannel server(serverSettings(0));
        ASSERT_TRUE(server.initServer());
        EXPECT_EQ(server.dueMs(), -1) << "nothing held back yet";
        storm(server);
        std::string text = log.take();
        EXPECT_LT(occurrencesOf(text, "Client connected"), size_t(kConnections)) << text;
        const int64_t due = server.dueMs();
        EXPECT_GE(due, 0);
        EXPECT_LE(due, int64_t(LogLimiter::kLongestPeriodMs));
        EXPECT_TRUE(ZOKWaitUntil([&] {
            server.tend(false);
            text += log.take();
            return text.find("TcpChannel: connections closed: ") != std::string::npos &&
                   text.find("TcpChannel: accepted connections: ") != std::string::npos;
        })) << text;
        EXPECT_NE(text.find(" more in the last "), std::string::npos) << text;
        EXPECT_EQ(server.dueMs(), -1) << "all written";
    }
    EXPECT_EQ(log.take().find(" more in the last "), std::string::npos) << "nothing left to write at the end";

    auto server = std::make_unique<TcpChannel>(serverSettings(0));
    ASSERT_TRUE(server->initServer());
    storm(*server);
    log.take();
    ASSERT_GT(server->dueMs(), 0) << "the period is not over yet (a very slow machine)";
    server.reset();
    const std::string text = log.take();
    EXPECT_EQ(occurrencesOf(text, "TcpChannel: connections closed: "), 1u) << text;
    EXPECT_EQ(occurrencesOf(text, "TcpChannel: accepted connections: "), 1u) << text;
}
