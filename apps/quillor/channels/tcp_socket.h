// TcpSocket: one IPv4 TCP socket of the platform, owned by this object and
// closed with it. The tunnel's TCP channel speaks only to this class, so no
// socket call appears in the daemon's logic. Not thread-safe; use from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TcpSocket {
public:
    // Outcome of a data transfer or an accept.
    enum class Io { Ok, WouldBlock, Closed, Failed };

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;

    bool isValid() const { return fd >= 0; }
    // Platform descriptor to wait on (-1 while closed).
    int descriptor() const { return fd; }

    // Creates a fresh stream socket (closing any previous one).
    bool open();
    // Closes the socket; true also when it was already closed.
    bool close();

    bool setNonBlocking(bool on);
    bool setNoDelay(bool on);
    // Lets a listening port be bound again at once after a close (TIME_WAIT).
    bool setReuseAddress(bool on);

    // Addresses are host-order 32-bit values, ports host order.
    bool bind(uint32_t address, uint16_t port);
    bool listen(int backlog);
    // The longest backlog worth asking for (the system may cap it lower).
    static constexpr int kMaxBacklog = 4096;
    // Accepts one pending connection into out without waiting.
    Io accept(TcpSocket& out);
    // A connect begun without waiting (the socket is non-blocking from then
    // on): made at once, under way, or failed (lastError tells why). While it
    // is under way the socket becomes writable, or readable with its error,
    // when it ends; connectOutcome then tells how, without waiting (Failed
    // with the system's error number in `error`).
    enum class Connect { Made, UnderWay, Failed };
    Connect beginConnect(uint32_t address, uint16_t port);
    Connect connectOutcome(int& error) const;
    // Connects, waiting at most timeoutMs for the socket alone; the socket
    // stays blocking afterwards only as it was before the call.
    bool connect(uint32_t address, uint16_t port, uint32_t timeoutMs);

    // Bytes waiting in the receive buffer; -1 when the query fails.
    int bytesAvailable() const;
    // True when a read would not block (data, end of stream or an error);
    // waits at most timeoutMs (0: only looks). When the look itself fails
    // (not for an interrupted wait) `failed`, if given, is set and lastError
    // tells why.
    bool waitReadable(uint32_t timeoutMs, bool* failed = nullptr) const;
    // Waits at most timeoutMs (negative: without a time limit) until a read
    // would not block or the other descriptor is readable.
    enum class Wait { Ready, TimedOut, Failed };
    Wait waitReadableOr(int other, int timeoutMs = -1) const;

    // Never blocks on a non-blocking socket; count is the number moved.
    // receive gives Closed at the end of the stream.
    Io receive(void* buffer, size_t size, size_t& count);
    // As receive, but the bytes stay in the socket for the next read.
    Io peek(void* buffer, size_t size, size_t& count);
    // Never raises a signal when the peer has gone.
    Io send(const void* buffer, size_t size, size_t& count);
    // True once the peer has closed its side or the connection failed,
    // whether or not bytes it sent before still wait to be read; only looks.
    bool peerHasClosed() const;

    bool localAddress(uint32_t& address, uint16_t& port) const;
    bool peerAddress(uint32_t& address, uint16_t& port) const;

    // Error number and text of the last failed call on this thread.
    static int lastError();
    static std::string errorText(int error);

private:
    int fd = -1;
};
