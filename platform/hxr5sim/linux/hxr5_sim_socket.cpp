/*
 * Owns one IPv4 TCP socket, closed on destruction and handed over on a move. Listen, Connect and
 * Accept return 0 or an errno value and replace their output only on success. Transfers first try
 * without blocking and, when the socket is not ready, wait in WaitOrStop, which also watches the
 * caller's stop; ReceiveAll is a loop over ReceiveSome. A raised stop ends a transfer with EINTR,
 * possibly after part of the bytes has moved.
 */
#include "hxr5_sim_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace {

// Without the stop's descriptor, sends and receives wait in slices of this
// length, so that a raised stop ends them.
constexpr int kSliceMs = 100;

// An empty host stands for all local interfaces. Otherwise only a dotted IPv4 address is accepted:
// no name is looked up, so "localhost" gives false.
bool Address(const std::string& host, uint16_t port, sockaddr_in& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (host.empty()) {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1;
}

// 1 when the socket is ready, 0 when the time ran out, -1 with errno when poll failed;
// interruptions by a signal are waited through.
int Wait(int fd, short events, int timeoutMs) {
    pollfd p = {fd, events, 0};
    for (;;) {
        const int n = poll(&p, 1, timeoutMs);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return -1;
    }
}

// Waits until the socket is ready for `events` or the stop is raised (then
// 0); -1 with errno when the wait fails.
int WaitOrStop(int fd, short events, const HXR5SimCancel& stop) {
    // poll skips a negative descriptor, so the same two entries serve a stop without one; the
    // slice then brings the loop back to IsRaised.
    pollfd p[2] = {{fd, events, 0}, {stop.Descriptor(), POLLIN, 0}};
    for (;;) {
        if (stop.IsRaised())
            return 0;
        const int n = poll(p, 2, stop.Descriptor() >= 0 ? -1 : kSliceMs);
        if (n < 0 && errno != EINTR)
            return -1;
        // Errors and hang-ups set revents too, so 1 can also mean a broken connection; the send or
        // receive tried next reports it.
        if (n > 0 && p[0].revents != 0)
            return 1;
    }
}

}  // namespace

HXR5SimSocket::~HXR5SimSocket() {
    if (fd >= 0)
        close(fd);
}

HXR5SimSocket::HXR5SimSocket(HXR5SimSocket&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

HXR5SimSocket& HXR5SimSocket::operator=(HXR5SimSocket&& other) noexcept {
    if (this != &other) {
        if (fd >= 0)
            close(fd);
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

int HXR5SimSocket::Listen(const std::string& host, uint16_t port, HXR5SimSocket& out) {
    sockaddr_in address;
    if (!Address(host, port, address))
        return EINVAL;
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return errno;
    const int on = 1;
    // Lets bind take the port while connections of an earlier listener still linger in TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(s, 1) != 0) {
        const int error = errno;
        close(s);
        return error;
    }
    out = HXR5SimSocket(s);
    return 0;
}

int HXR5SimSocket::Connect(const std::string& host, uint16_t port, uint32_t timeoutMs, HXR5SimSocket& out) {
    sockaddr_in address;
    // For Listen an empty host means every interface, but it names no peer to connect to.
    if (!Address(host, port, address) || host.empty())
        return EINVAL;
    // Non-blocking, so that connect returns at once with EINPROGRESS and the wait below can apply
    // the time limit.
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return errno;
    int error = 0;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            // Writable only means that the attempt is over. SO_ERROR holds how it ended: 0 when
            // connected, ECONNREFUSED, for example, when refused.
            const int n = Wait(s, POLLOUT, static_cast<int>(timeoutMs));
            socklen_t length = sizeof(error);
            if (n == 0)
                error = ETIMEDOUT;
            else if (n < 0 || getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    if (error != 0) {
        close(s);
        return error;
    }
    // Blocking again from here on; the transfers ask for non-blocking behaviour call by call.
    fcntl(s, F_SETFL, fcntl(s, F_GETFL) & ~O_NONBLOCK);
    const int on = 1;
    // Small writes go out at once instead of being held back to be joined with later ones.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    out = HXR5SimSocket(s);
    return 0;
}

int HXR5SimSocket::Accept(uint32_t timeoutMs, HXR5SimSocket& out, const HXR5SimCancel* stop) {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop ? stop->Descriptor() : -1, POLLIN, 0}};
    int n;
    do {
        n = poll(p, 2, static_cast<int>(timeoutMs));
    } while (n < 0 && errno == EINTR && !(stop && stop->IsRaised()));
    if (n < 0 && errno != EINTR)
        return errno;
    // ETIMEDOUT also covers a raised stop that woke the poll with no connection there; a caller
    // that must tell the two apart asks the stop.
    if (n <= 0 || p[0].revents == 0)
        return ETIMEDOUT;
    const int s = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0)
        return errno;
    const int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    out = HXR5SimSocket(s);
    return 0;
}

// The way to learn the port the system picked when Listen was given port 0; 0 when the socket has
// no address to report.
uint16_t HXR5SimSocket::LocalPort() const {
    sockaddr_in address = {};
    socklen_t length = sizeof(address);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

int HXR5SimSocket::SendAll(const void* bytes, size_t count, const HXR5SimCancel& stop) {
    size_t done = 0;
    while (done < count) {
        if (stop.IsRaised())
            return EINTR;
        // Room is there most of the time: the wait only when the send would block.
        const ssize_t sent =
            send(fd, static_cast<const uint8_t*>(bytes) + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            // The kernel may take only part: of 10 bytes it may take 6, and the next pass offers
            // the remaining 4 from offset 6.
            done += static_cast<size_t>(sent);
            continue;
        }
        if (errno == EINTR)
            continue;
        // MSG_NOSIGNAL turns the SIGPIPE of a closed connection into EPIPE, reported as
        // ECONNRESET, the code ReceiveSome gives when the peer has closed.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno == EPIPE ? ECONNRESET : errno;
        // A stop raised during the wait gives 0 here, and the check at the top of the loop then
        // returns EINTR.
        if (WaitOrStop(fd, POLLOUT, stop) < 0)
            return errno;
    }
    return 0;
}

int HXR5SimSocket::ReceiveAll(void* bytes, size_t count, const HXR5SimCancel& stop) {
    size_t done = 0;
    while (done < count) {
        size_t got = 0;
        // Success brings at least one byte, as the count asked for is above 0 here, so the loop
        // moves on with each pass.
        if (const int error = ReceiveSome(static_cast<uint8_t*>(bytes) + done, count - done, got, stop))
            return error;
        done += got;
    }
    return 0;
}

// Returns as soon as some bytes are there, between 1 and most; a most of 0 succeeds with got 0 and
// does not touch the socket.
int HXR5SimSocket::ReceiveSome(void* bytes, size_t most, size_t& got, const HXR5SimCancel& stop) {
    got = 0;
    while (most > 0) {
        if (stop.IsRaised())
            return EINTR;
        // What is there already needs no wait (a busy link seldom waits).
        const ssize_t received = recv(fd, bytes, most, MSG_DONTWAIT);
        // For a request above 0 bytes, 0 means that the peer has ended its side in good order;
        // callers see it as an error too.
        if (received == 0)
            return ECONNRESET;
        if (received > 0) {
            got = static_cast<size_t>(received);
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno;
        if (WaitOrStop(fd, POLLIN, stop) < 0)
            return errno;
    }
    return 0;
}

// Ends traffic both ways but keeps the descriptor, so a thread waiting on this socket wakes up and
// the number cannot be reused under it; closing is left to the destructor or a move assignment.
void HXR5SimSocket::Shutdown() {
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
}
