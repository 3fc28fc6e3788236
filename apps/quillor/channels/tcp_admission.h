// TcpAdmission: who of those that connect to a TCP server's port gets the
// tunnel. It holds the listening socket and every connection that does not
// have the tunnel yet. Each connection is greeted as it arrives (asked for
// its channel details) and read on its own, side by side with the others,
// and has one deadline, counted from its arrival, by which it must have
// started its end of the tunnel. A frame out of order, details that are
// refused, or the deadline ends that connection at once, and only that one.
// Of the connections whose details are accepted, the one that arrived first
// is handed over (take); the others wait, still read. A connection handed
// over keeps its deadline, and the order of its frames until it starts its
// end ("NoOp") is this class's too (mayFollowDetails): the channel that took
// it holds it to both.
// The listener and the connections show on one descriptor (descriptor()),
// so that the run loop sleeps until something arrives; service takes what
// came. The lines that strangers cause go through the log limiter it is
// handed, bounded by kind. Use from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "log_limiter.h"
#include "tcp_socket.h"
#include "watch_set.h"

class TcpAdmission {
public:
    // A connection handed over: its socket, its accepted details as a whole
    // frame (header and payload, as they came), where it came from, and the
    // steady-clock times of its arrival and of its deadline to start its end.
    struct Handed {
        TcpSocket socket;
        std::vector<uint8_t> details;
        uint32_t address = 0;  // host order
        uint16_t port = 0;
        int64_t arrivedNs = 0;
        int64_t startByNs = 0;
    };

    // `log` bounds the lines strangers cause; it must outlive this object.
    explicit TcpAdmission(LogLimiter& log);
    ~TcpAdmission();
    TcpAdmission(const TcpAdmission&) = delete;
    TcpAdmission& operator=(const TcpAdmission&) = delete;

    // Listens on `port` of every address (0: one the system picks); false,
    // with the reason on the error report, when it cannot.
    bool listen(uint16_t port);
    bool isListening() const { return listener.isValid(); }
    // The port listened on; 0 when none.
    uint16_t port() const;
    // Readable while a newcomer waits to be accepted or a connection has
    // brought something (or closed); -1 when not listening.
    int descriptor() const;

    // Takes what came: accepts newcomers and greets them, reads the
    // connections that brought something, ends those that broke the rules
    // or whose deadline is over. Never waits.
    void service(int64_t nowNs);
    // Milliseconds until service has something due (0: now; -1: nothing):
    // the deadlines of those that wait, gathered into slots of kDueSlotMs so
    // that many deadlines cost few wake-ups, and the listener's return after
    // a failed accept.
    int64_t dueMs(int64_t nowNs) const;
    // The connection whose details were accepted that arrived first, handed
    // over into `out`; false when there is none (one whose deadline is over
    // is ended, never handed over).
    bool take(Handed& out, int64_t nowNs);

    // Connections held, and of them those whose details were accepted.
    size_t waiting() const { return held.size(); }
    size_t accepted() const;

    // Whether a connection handed over may send a frame of `key` after its
    // details, before it starts its end (the "NoOp" that starts it, and the
    // "Pong" that answers a Ping meanwhile).
    static bool mayFollowDetails(uint16_t key);
    // The key of the frame by which a client starts its end of the tunnel.
    static uint16_t startKey();

    // Another deadline than kStartLimitMs, for connections that arrive from
    // now on (tests).
    void setStartLimitMs(uint32_t ms) { startLimitMs = ms; }
    uint32_t getStartLimitMs() const { return startLimitMs; }

    // A connection starts its end within this long of its arrival
    // (milliseconds), the handshake bound the server keeps.
    static constexpr uint32_t kStartLimitMs = 5000;
    // Connections held at most: a newcomer makes room by ending the oldest
    // of those that have not answered (else the oldest of all); at most
    // kAcceptsPerLook are accepted at one service.
    static constexpr size_t kMaxHeld = 64;
    static constexpr size_t kAcceptsPerLook = 256;
    // The longest payload of a frame before the tunnel: a client's details
    // are 21 bytes; one longer than this is out of order.
    static constexpr size_t kMaxHandshakePayload = 1024;
    // The deadlines of those that wait are met in slots of this length
    // (milliseconds), each at most this late; the deadline of a connection
    // handed over is its holder's, met on time.
    static constexpr uint32_t kDueSlotMs = 500;
    // After an accept failed (out of descriptors, say) the listener is
    // watched again this long after (milliseconds): what waits meanwhile
    // stays in its queue, and the wait does not spin on it.
    static constexpr uint32_t kAcceptRetryMs = 1000;

private:
    struct Held {
        TcpSocket socket;
        uint64_t token = 0;
        uint32_t address = 0;
        uint16_t port = 0;
        int64_t arrivedNs = 0;
        int64_t startByNs = 0;
        bool hello = false;            // its "ClientConnect" came
        bool answered = false;         // its details came and were accepted
        std::vector<uint8_t> bytes;    // read, not yet a whole frame
        std::vector<uint8_t> details;  // the accepted details' frame
    };

    void acceptNewcomers(int64_t nowNs);
    // Reads what a connection brought and judges its frames: false when it
    // is to be ended (said why, within the log's bounds).
    bool hear(Held& h);
    bool judgeFrame(Held& h, uint16_t key, const uint8_t* payload, size_t length);
    // Ends the connection at `at` (its socket closed, out of the set); the
    // one after it.
    std::deque<Held>::iterator end(std::deque<Held>::iterator at);
    void endExpired(int64_t nowNs);
    // "10.0.0.2:40112"
    static std::string where(const Held& h);
    // One line that a stranger caused, of `kind`, within the log's bounds.
    void say(const char* kind, LogLevel level, const char* format, ...) __attribute__((format(printf, 4, 5)));

    LogLimiter& log;
    TcpSocket listener;
    WatchSet watch;
    bool listenerWatched = false;
    int64_t listenerBackNs = 0;  // steady clock: when a listener taken out after a failed accept is watched again
    std::deque<Held> held;       // in the order of their arrival
    uint64_t nextToken = 1;
    uint32_t startLimitMs = kStartLimitMs;
    std::vector<uint8_t> greeting;  // the request for details every newcomer is sent
};
