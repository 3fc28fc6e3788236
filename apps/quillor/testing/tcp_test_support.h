// The loopback address, a free TCP port on it and a server that does not
// answer, for the tests that open sockets or run the daemon's TCP tunnels.
// Tests only.
#pragma once

#include <cstdint>
#include <cstring>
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

// A port nobody listens on at the moment (0 if none could be found).
inline int freePort() {
    TcpSocket probe;
    uint32_t address = 0;
    uint16_t port = 0;
    if (!probe.open() || !probe.bind(kLoopback, 0) || !probe.localAddress(address, port))
        return 0;
    return port;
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
