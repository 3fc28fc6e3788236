// The loopback address, a free TCP port on it and a server that does not
// answer, for the tests that open sockets or run the daemon's TCP tunnels.
// Tests only.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "message.h"
#include "tcp_socket.h"

constexpr uint32_t kLoopback = 0x7F000001;  // 127.0.0.1

// A frame as the TCP wire carries it: its key and its payload's length (16
// bits each, little endian), then the payload.
inline std::vector<uint8_t> wireFrame(MessageKey k, const std::string& payload) {
    const auto key = static_cast<uint16_t>(k);
    std::vector<uint8_t> f(Message::kHeaderSize + payload.size());
    f[0] = uint8_t(key);
    f[1] = uint8_t(key >> 8);
    f[2] = uint8_t(payload.size());
    f[3] = uint8_t(payload.size() >> 8);
    std::memcpy(f.data() + Message::kHeaderSize, payload.data(), payload.size());
    return f;
}

// A client's frames of the handshake as the wire carries them: its
// "ClientConnect" (asking for a fresh session), its channel details and its
// start; and the server's greeting, its request for those details.
inline const std::vector<uint8_t> kWireHello = wireFrame(MessageKey::ClientConnect, "\x01");
inline const std::vector<uint8_t> kWireDetails = wireFrame(MessageKey::ChannelDetail, "{\"messageProtocol\":0}");
inline const std::vector<uint8_t> kWireStart = wireFrame(MessageKey::NoOp, "");
inline const std::vector<uint8_t> kWireGreeting = wireFrame(MessageKey::ReqChannelDetail, "");
// The first tunnel's configuration from the default base, and its frame.
inline const std::string kTunnelConfiguration = "{\"tunnelIp\":\"100.127.254.2\"}";
inline const std::vector<uint8_t> kWireConfig = wireFrame(MessageKey::UpdateChannelConfig, kTunnelConfiguration);

// A port nobody listens on at the moment, and the `count - 1` after it (0 if
// none could be found). It lies below the range the system takes the ports
// of outgoing connections from: a port from that range can be held at any
// moment by a connection another test makes, and a server that is given it
// cannot listen.
inline int freePort(int count = 1) {
    int low = 32768;
    if (std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range"); range)
        range >> low;
    const int first = 10000;
    if (low - count <= first)
        return 0;
    std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> base(first, low - count);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = base(pick);
        bool free = true;
        for (int i = 0; i < count && free; ++i) {
            TcpSocket probe;
            free = probe.open() && probe.setReuseAddress(true) && probe.bind(0, uint16_t(port + i));
        }
        if (free)
            return port;
    }
    return 0;
}

// A listener on loopback whose queue of connections is full (one slot, taken
// by a connection it never accepts): a connect to it is not answered, its
// handshake's packets dropped, until the queue has room again (acceptOne).
struct UnansweringServer {
    UnansweringServer() {
        uint32_t address = 0;
        ready = listener.open() && listener.bind(kLoopback, 0) && listener.listen(0) &&
                listener.localAddress(address, port) && filler.open() && filler.connect(kLoopback, port, 30000);
    }
    // Room for one more connection; true once one was taken from the queue.
    bool acceptOne(TcpSocket& accepted) {
        return listener.setNonBlocking(true) && listener.accept(accepted) == TcpSocket::Io::Ok;
    }

    TcpSocket listener, filler;
    uint16_t port = 0;
    bool ready = false;  // listening, its queue full
};
