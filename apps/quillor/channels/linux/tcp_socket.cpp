// Linux sockets behind TcpSocket.
#include "tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

sockaddr_in makeAddress(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

bool setOption(int fd, int level, int name, bool on) {
    int value = on ? 1 : 0;
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

}  // namespace

TcpSocket::~TcpSocket() { close(); }

// Leaves -1 in the source, so its destructor closes nothing and the descriptor keeps one owner.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    // Moving a socket onto itself must not reach close(), which would drop the very connection
    // being kept.
    if (this != &other) {
        close();
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

// Closes a descriptor still held before making a new one, so opening twice leaks nothing.
// SOCK_CLOEXEC keeps the socket out of programs the process starts.
bool TcpSocket::open() {
    close();
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return fd >= 0;
}

bool TcpSocket::close() {
    if (fd < 0)
        return true;
    // fd is already -1 when the system call runs, so a second close() does nothing, even after a
    // failure. Linux has released the descriptor even when the call reports EINTR; trying again
    // could close a number another thread has just been given.
    int rc = ::close(std::exchange(fd, -1));
    return rc == 0 || errno == EINTR;
}

bool TcpSocket::setNonBlocking(bool on) {
    // The present flags are read first so that only O_NONBLOCK changes and the other ones stay.
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

bool TcpSocket::setNoDelay(bool on) { return setOption(fd, IPPROTO_TCP, TCP_NODELAY, on); }

bool TcpSocket::setReuseAddress(bool on) { return setOption(fd, SOL_SOCKET, SO_REUSEADDR, on); }

bool TcpSocket::bind(uint32_t address, uint16_t port) {
    sockaddr_in sa = makeAddress(address, port);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool TcpSocket::listen(int backlog) { return ::listen(fd, backlog) == 0; }

TcpSocket::Io TcpSocket::accept(TcpSocket& out) {
    // Linux does not hand O_NONBLOCK down to an accepted socket, so the new one starts out
    // blocking whatever the listener's mode.
    int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
        // An interruption, or a peer that left before it was accepted, says nothing bad about the
        // listener, so the caller just tries again later.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
            return Io::WouldBlock;
        return Io::Failed;
    }
    // Only a successful accept replaces what out held; on the other results it stays as it was.
    out.close();
    out.fd = c;
    return Io::Ok;
}

// Leaves the socket non-blocking whatever the result. After UnderWay, connectOutcome tells how the
// attempt ended; after Failed, errno holds the reason.
TcpSocket::Connect TcpSocket::beginConnect(uint32_t address, uint16_t port) {
    if (!setNonBlocking(true))
        return Connect::Failed;
    sockaddr_in sa = makeAddress(address, port);
    // Not blocking, it is never interrupted.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
        return Connect::Made;
    return errno == EINPROGRESS ? Connect::UnderWay : Connect::Failed;
}

TcpSocket::Connect TcpSocket::connectOutcome(int& error) const {
    error = 0;
    pollfd p{fd, POLLOUT, 0};
    // A zero time-out only looks. The socket becomes writable once the attempt is over, whether it
    // succeeded or not.
    const int n = ::poll(&p, 1, 0);
    if (n == 0 || (n < 0 && errno == EINTR))
        return Connect::UnderWay;
    if (n < 0) {
        error = errno;
        return Connect::Failed;
    }
    // Writable alone does not mean connected: a refused connection gets here too, and SO_ERROR
    // then yields ECONNREFUSED. Reading SO_ERROR also clears it, so the reason must be kept from
    // this one call.
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        error = errno;
    return error == 0 ? Connect::Made : Connect::Failed;
}

// Bounds a connect by running it non-blocking and polling for its end, then puts the earlier file
// flags back. The result is true exactly when error stayed 0.
bool TcpSocket::connect(uint32_t address, uint16_t port, uint32_t timeoutMs) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    int error = 0;
    Connect c = beginConnect(address, port);
    if (c == Connect::Failed)
        error = errno;
    if (c == Connect::UnderWay) {
        pollfd p{fd, POLLOUT, 0};
        int n;
        do {
            n = ::poll(&p, 1, static_cast<int>(timeoutMs));
        } while (n < 0 && errno == EINTR);
        // Three ways out of the wait: poll itself failed, the time ran out (n is 0), or the
        // attempt ended and connectOutcome fills in error.
        if (n < 0)
            error = errno;
        else if (n == 0 || (c = connectOutcome(error)) == Connect::UnderWay)
            error = ETIMEDOUT;
    }
    ::fcntl(fd, F_SETFL, flags);
    // Set last, because restoring the flags may itself change errno and the caller reads the
    // reason there.
    errno = error;
    return error == 0;
}

int TcpSocket::bytesAvailable() const {
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) != 0)
        return -1;
    return count;
}

// An interrupted wait returns false with *failed still false, so the caller can tell it from a
// broken descriptor.
bool TcpSocket::waitReadable(uint32_t timeoutMs, bool* failed) const {
    if (failed != nullptr)
        *failed = false;
    // poll skips negative descriptors and would sleep out the whole time-out for nothing.
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, static_cast<int>(timeoutMs));
    if (n > 0 && (p.revents & POLLNVAL) != 0) {
        errno = EBADF;  // the descriptor is not open
        n = -1;
    }
    if (n < 0 && errno != EINTR && failed != nullptr)
        *failed = true;
    // A hang-up or error counts as readable, since the next receive returns at once and reports
    // it.
    return n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Ready does not say which of the two woke it. A negative other is ignored by poll, so the wait
// then covers the socket alone.
TcpSocket::Wait TcpSocket::waitReadableOr(int other, int timeoutMs) const {
    pollfd p[2] = {{fd, POLLIN, 0}, {other, POLLIN, 0}};
    for (;;) {
        // An interrupted wait goes on for the full time again: it only ends
        // later than asked, never sooner.
        const int n = ::poll(p, 2, timeoutMs < 0 ? -1 : timeoutMs);
        if (n > 0)
            return Wait::Ready;
        if (n == 0)
            return Wait::TimedOut;
        if (errno != EINTR)
            return Wait::Failed;
    }
}

namespace {

TcpSocket::Io receiveWith(int fd, void* buffer, size_t size, size_t& count, int flags) {
    using Io = TcpSocket::Io;
    count = 0;
    ssize_t n;
    do {
        n = ::recv(fd, buffer, size, flags);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        count = static_cast<size_t>(n);
        return Io::Ok;
    }
    // A return of 0 means the peer ended its stream only if bytes were asked for; a request for 0
    // bytes gets 0 on a live connection as well.
    if (n == 0)
        return size == 0 ? Io::Ok : Io::Closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return Io::WouldBlock;
    return Io::Failed;
}

}  // namespace

TcpSocket::Io TcpSocket::receive(void* buffer, size_t size, size_t& count) {
    return receiveWith(fd, buffer, size, count, 0);
}

TcpSocket::Io TcpSocket::peek(void* buffer, size_t size, size_t& count) {
    // MSG_PEEK leaves the bytes for the next receive, and MSG_DONTWAIT keeps the look from
    // blocking even on a blocking socket.
    return receiveWith(fd, buffer, size, count, MSG_PEEK | MSG_DONTWAIT);
}

TcpSocket::Io TcpSocket::send(const void* buffer, size_t size, size_t& count) {
    count = 0;
    ssize_t n;
    do {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which ends the process by default. With it the call fails with EPIPE, answered below as
        // Closed.
        n = ::send(fd, buffer, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) {
        // May be less than size; the caller sends the rest.
        count = static_cast<size_t>(n);
        return Io::Ok;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return Io::WouldBlock;
    if (errno == EPIPE || errno == ECONNRESET)
        return Io::Closed;
    return Io::Failed;
}

bool TcpSocket::peerHasClosed() const {
    if (fd < 0)
        return true;
    // POLLRDHUP shows that the peer has shut its sending side even while received bytes are still
    // unread, which a peek could not tell.
    pollfd p{fd, POLLRDHUP, 0};
    const int n = ::poll(&p, 1, 0);
    return n > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

static bool readName(int fd, bool peer, uint32_t& address, uint16_t& port) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    // Both outputs stay untouched on failure. A name of another family would not fit the 32-bit
    // address.
    if (rc != 0 || sa.sin_family != AF_INET)
        return false;
    address = ntohl(sa.sin_addr.s_addr);
    port = ntohs(sa.sin_port);
    return true;
}

bool TcpSocket::localAddress(uint32_t& address, uint16_t& port) const { return readName(fd, false, address, port); }

bool TcpSocket::peerAddress(uint32_t& address, uint16_t& port) const { return readName(fd, true, address, port); }

int TcpSocket::lastError() { return errno; }

std::string TcpSocket::errorText(int error) { return std::strerror(error); }
