// The loopback address and a free TCP port on it, for the tests that open
// sockets or run the daemon's TCP tunnels. Tests only.
#pragma once

#include <cstdint>

#include "tcp_socket.h"

constexpr uint32_t kLoopback = 0x7F000001;  // 127.0.0.1

// A port nobody listens on at the moment (0 if none could be found).
inline int freePort() {
    TcpSocket probe;
    uint32_t address = 0;
    uint16_t port = 0;
    if (!probe.open() || !probe.bind(kLoopback, 0) || !probe.localAddress(address, port))
        return 0;
    return port;
}
