// The built executable as a TCP client of a hostile server, in a network
// namespace made for the test, with a real TUN adapter: the server agrees a
// tunnel, and then, while packets flow into the client's adapter, asks for
// the client's details again and again between its Pings (each request
// closes the client's adapter session, and the tunnel still runs). Whatever
// it sends, no line of one kind is written more than twice a second.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "daemon_process_test_support.h"
#include "log_capture_test_support.h"
#include "tcp_test_support.h"
#include "temp_dir_test_support.h"
#include "tun_test_support.h"
#include "zok_wait_test_support.h"

#ifdef QUILLOR_EXE

namespace {

using enum MessageKey;

// The server's end of one connection, without waiting: what it is to send
// goes as the socket takes it, whole frames in order; what the client sends
// is read and counted by key.
class HostileServerEnd {
public:
    explicit HostileServerEnd(TcpSocket socket) : socket(std::move(socket)) { this->socket.setNonBlocking(true); }

    void queue(const std::vector<uint8_t>& frame) { out.insert(out.end(), frame.begin(), frame.end()); }
    bool allSent() const { return sent == out.size(); }
    // Sends what the socket takes and reads what came; false once the
    // connection has gone.
    bool pump() {
        while (sent < out.size()) {
            size_t n = 0;
            const TcpSocket::Io io = socket.send(out.data() + sent, out.size() - sent, n);
            if (io == TcpSocket::Io::WouldBlock)
                break;
            if (io != TcpSocket::Io::Ok)
                return false;
            sent += n;
        }
        if (sent == out.size()) {
            out.clear();
            sent = 0;
        }
        for (;;) {
            uint8_t chunk[65536];
            size_t n = 0;
            const TcpSocket::Io io = socket.receive(chunk, sizeof chunk, n);
            if (io == TcpSocket::Io::WouldBlock)
                break;
            if (io != TcpSocket::Io::Ok || n == 0)
                return false;
            in.insert(in.end(), chunk, chunk + n);
        }
        size_t at = 0;
        while (in.size() - at >= 4) {
            const size_t length = size_t(in[at + 2] | in[at + 3] << 8);
            if (in.size() - at < 4 + length)
                break;
            ++received[uint16_t(in[at] | in[at + 1] << 8)];
            at += 4 + length;
        }
        in.erase(in.begin(), in.begin() + long(at));
        return true;
    }
    size_t receivedOf(MessageKey key) const {
        const auto found = received.find(static_cast<uint16_t>(key));
        return found == received.end() ? 0 : found->second;
    }

private:
    TcpSocket socket;
    std::vector<uint8_t> out, in;
    size_t sent = 0;
    std::map<uint16_t, size_t> received;
};

// The kind of a log line: the line with every number in it (time stamps,
// counts, addresses, seconds, ids) and every GUID made "#", so that the
// lines of one format with different values are one kind.
std::string lineKind(const std::string& line) {
    static const std::regex guid("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}");
    static const std::regex number("[0-9]+");
    return std::regex_replace(std::regex_replace(line, guid, "#"), number, "#");
}

// How many lines of each kind the text has.
std::map<std::string, size_t> lineKinds(const std::string& text) {
    std::map<std::string, size_t> kinds;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            ++kinds[lineKind(text.substr(at, end - at))];
        at = end + 1;
    }
    return kinds;
}

bool pingFound() { return std::system("command -v ping >/dev/null 2>&1") == 0; }

}  // namespace

// The server's round is a Ping, a request for the client's details and a
// Ping: once every 50 ms, or as fast as the connection takes it (a flood of
// frames); or, every 50 ms, that and a configuration with another address
// than the last (the client makes its adapter anew at each). Over 10 s of
// it, no kind of line (lineKind) comes more than 20 times, twice a second.
TEST(QuillorExeHostileServer, NoLineOfOneKindMoreThanTwiceASecond) {
    struct Case {
        const char* what;
        int roundEveryMs;  // 0: a flood, as fast as the connection takes it
        bool newAddress;   // each round ends with a configuration, another address each time
    };
    const Case cases[] = {
        {"a round every 50 ms", 50, false},
        {"a flood of rounds", 0, false},
        {"a round with another address every 50 ms", 50, true},
    };
    if (!pingFound())
        GTEST_SKIP() << "hostile-server root test skipped: needs ping";
    constexpr int kSeconds = 10;
    const std::string closedSessionLine = "readFromTunnel: Tunnel 1 not connected!";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TunTestNetns netns("hostile");
        if (!netns.reason().empty())
            GTEST_SKIP() << "hostile-server root test skipped: " << netns.reason();
        ASSERT_EQ(netns.exec("ip link set lo up"), 0);
        TcpSocket listener;
        uint32_t address = 0;
        uint16_t port = 0;
        ASSERT_TRUE(listener.open() && listener.bind(kLoopback, 0) && listener.listen(1) &&
                    listener.localAddress(address, port) && listener.setNonBlocking(true));
        // Forked from this thread, the client runs in its namespace, with
        // the adapter library beside the executable.
        TestTempDir work, tmp;
        TestDaemonProcess client(kQuillorExe,
                                 {"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", std::to_string(port)},
                                 work.path(), tmp.path());
        ASSERT_TRUE(client.started());
        // Reads its output for a moment (a wait shorter than 2 ms may not read at all).
        auto readClient = [&] { client.waitFor("text the daemon never writes", 5); };

        // The handshake as a server makes it: the request for the details,
        // then the configuration that hands the client its address.
        TcpSocket accepted;
        ASSERT_TRUE(ZOKWaitUntil([&] {
            readClient();
            return listener.accept(accepted) == TcpSocket::Io::Ok;
        })) << client.output();
        HostileServerEnd server(std::move(accepted));
        // Until done, within a bound; false also when the connection has gone.
        auto pumpUntil = [&](auto done) {
            bool up = true;
            const bool met = ZOKWaitUntil([&] {
                readClient();
                up = up && server.pump();
                return !up || done();
            });
            return met && up;
        };
        ASSERT_TRUE(pumpUntil([&] { return server.receivedOf(ClientConnect) > 0; })) << client.output();
        server.queue(wireFrame(ReqChannelDetail, ""));
        ASSERT_TRUE(pumpUntil([&] { return server.receivedOf(ChannelDetail) > 0; })) << client.output();
        server.queue(wireFrame(UpdateChannelConfig, "{\"tunnelIp\":\"100.127.254.2\"}"));
        ASSERT_TRUE(pumpUntil([&] {
            return client.output().find("WindowsTun::openSession: Opened Wintun session") != std::string::npos;
        })) << client.output();

        // Packets flow into the client's adapter and on to the server.
        TunTestPing ping(netns, "ping -q -i 0.002 -w " + std::to_string(kSeconds + 3) + " 100.127.254.1");
        ASSERT_TRUE(pumpUntil([&] { return server.receivedOf(IP) > 0; })) << client.output();

        // Then the rounds, for 10 s.
        std::vector<uint8_t> round;
        for (MessageKey key : {Ping, ReqChannelDetail, Ping}) {
            const std::vector<uint8_t> f = wireFrame(key, "");
            round.insert(round.end(), f.begin(), f.end());
        }
        const std::vector<uint8_t> configurations[] = {
            wireFrame(UpdateChannelConfig, "{\"tunnelIp\":\"100.127.254.6\"}"),
            wireFrame(UpdateChannelConfig, "{\"tunnelIp\":\"100.127.254.2\"}")};
        const size_t before = client.output().size();
        const auto start = std::chrono::steady_clock::now();
        auto nextRound = start;
        size_t rounds = 0;
        bool connected = true;
        while (connected && ZOKMillisecondsSince(start) < kSeconds * 1000) {
            if (c.roundEveryMs == 0) {
                // As many as the connection takes.
                if (server.allSent())
                    for (int i = 0; i < 100; ++i, ++rounds)
                        server.queue(round);
            } else if (std::chrono::steady_clock::now() >= nextRound) {
                server.queue(round);
                if (c.newAddress)
                    server.queue(configurations[rounds % 2]);
                ++rounds;
                nextRound += std::chrono::milliseconds(c.roundEveryMs);
            }
            connected = server.pump();
            readClient();
        }
        const std::string window = client.output().substr(before);
        EXPECT_TRUE(connected) << "the client kept its connection\n" << window.substr(0, 4000);
        EXPECT_GE(rounds, size_t(kSeconds * 1000 / 50) / 2);
        // The requests did close the session under the running tunnel.
        EXPECT_GE(occurrencesOf(window, closedSessionLine), 1u) << window.substr(0, 4000);
        for (const auto& [kind, count] : lineKinds(window))
            EXPECT_LE(count, size_t(2 * kSeconds)) << kind << "\n" << window.substr(0, 6000);

        client.signal(SIGTERM);
        const int exitCode = client.wait();
        const std::string& all = client.output();
        EXPECT_EQ(exitCode, 0) << all.substr(all.size() > 4000 ? all.size() - 4000 : 0);
    }
}

#endif  // QUILLOR_EXE
