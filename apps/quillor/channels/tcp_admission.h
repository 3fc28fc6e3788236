// TcpAdmission: who of those that connect to a TCP server's port gets the
// tunnel. It holds the listening socket and every connection that does not
// have the tunnel, and runs each one's handshake (ServerHandshake) side by
// side with the others from the moment it arrives: greeted at once, read on
// its own, sent the tunnel's configuration once its details are accepted,
// pinged. A connection that breaks a rule of the handshake (a frame out of
// order, refused details, its start limit, or, once started, silence past
// the Pong limit) is ended at once, and only that one. The tunnel goes to the
// first that has completed the handshake, whatever came before it (take);
// those that completed it too wait their turn, still read and pinged, and
// keep it only while they answer.
// The listener and the connections show on one descriptor (descriptor()),
// so that the run loop sleeps until something arrives; service takes what
// came. The lines that strangers cause go through the log limiter it is
// handed, bounded by kind. Use from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "log_limiter.h"
#include "server_handshake.h"
#include "tcp_socket.h"
#include "watch_set.h"

class TcpAdmission {
public:
    // A connection handed over: its socket, its handshake (started), what
    // it sent after the frames its handshake took (the start of the tunnel's
    // frames, as they came), and where it came from.
    struct Handed {
        TcpSocket socket;
        std::optional<ServerHandshake> handshake;
        std::vector<uint8_t> unread;
        uint32_t address = 0;  // host order
        uint16_t port = 0;
    };

    // `log` bounds the lines strangers cause; it must outlive this object.
    explicit TcpAdmission(LogLimiter& log);
    ~TcpAdmission();
    TcpAdmission(const TcpAdmission&) = delete;
    TcpAdmission& operator=(const TcpAdmission&) = delete;

    // Listens on `port` of every address (0: one the system picks); false,
    // with the reason (and the port) on the error report, when it cannot.
    bool listen(uint16_t port);
    bool isListening() const { return listener.isValid(); }
    // The port listened on; 0 when none.
    uint16_t port() const;
    // Readable while a newcomer waits to be accepted or a connection has
    // brought something (or closed); -1 when not listening.
    int descriptor() const;
    // The listening socket's own descriptor; -1 when not listening.
    int listenerDescriptor() const { return listener.descriptor(); }

    // The tunnel's configuration ("UpdateChannelConfig"'s payload), given to
    // each connection whose details are accepted from now on.
    void setConfiguration(std::string payload) { configuration = std::move(payload); }

    // Takes what came: accepts newcomers and greets them, reads the
    // connections that brought something and answers them, pings those due,
    // ends those that broke a rule. Never waits.
    void service(int64_t nowNs);
    // Milliseconds until service has something due (0: now; -1: nothing):
    // the handshakes' deadlines and Pings, gathered into slots of kDueSlotMs
    // so that many connections cost few wake-ups, and the listener's return
    // after a failed accept.
    int64_t dueMs(int64_t nowNs) const;
    // The connection that completed its handshake first, handed over into
    // `out`; false when none has (one whose handshake broke by now is ended,
    // never handed over).
    bool take(Handed& out, int64_t nowNs);

    // Connections held, and of them those that have completed the handshake.
    size_t waiting() const { return held.size(); }
    size_t started() const;

    // Other limits than ServerHandshake::kLimits for the handshakes of
    // connections that arrive from now on (tests).
    void setLimits(const ServerHandshake::Limits& l) { limits = l; }
    const ServerHandshake::Limits& getLimits() const { return limits; }

    // Connections held at most: a newcomer makes room by ending the oldest
    // of those that have not completed the handshake (else the oldest of
    // all); at most kAcceptsPerLook are accepted at one service.
    static constexpr size_t kMaxHeld = 64;
    static constexpr size_t kAcceptsPerLook = 256;
    // What is due for those that wait is done in slots of this length
    // (milliseconds), each at most this late.
    static constexpr uint32_t kDueSlotMs = 500;
    // After an accept failed (out of descriptors, say) the listener is
    // watched again this long after (milliseconds): what waits meanwhile
    // stays in its queue, and the wait does not spin on it.
    static constexpr uint32_t kAcceptRetryMs = 1000;

private:
    struct Held {
        Held(TcpSocket s, uint64_t token, ServerHandshake hs) : socket(std::move(s)), token(token), hs(std::move(hs)) {}
        TcpSocket socket;
        uint64_t token = 0;
        uint32_t address = 0;
        uint16_t port = 0;
        ServerHandshake hs;
        std::vector<uint8_t> bytes;  // read, not yet taken by the handshake
        // It started at the last service with more behind its start, kept
        // for its tunnel: if it was not taken since, the next service reads it.
        bool keptForTunnel = false;
    };

    void acceptNewcomers(int64_t nowNs);
    // Reads what a connection brought and feeds its frames to its handshake:
    // false when it is to be ended (said why, within the log's bounds).
    bool hear(Held& h, int64_t nowNs);
    // The frames in h.bytes, as far as they are whole, fed to its
    // handshake: one that has just started keeps the rest for its tunnel.
    bool feedFrames(Held& h, int64_t nowNs);
    // What its handshake has to send (and a Ping due): false when the
    // socket does not take it.
    bool answer(Held& h, int64_t nowNs);
    // Ends the connection at `at` (its socket closed, out of the set); the
    // one after it.
    std::deque<Held>::iterator end(std::deque<Held>::iterator at);
    // What is due, from those held (after each change).
    void noteDue();
    // Says why a connection's handshake broke, within the log's bounds.
    void sayBroken(const Held& h);
    // The time to each handshake: those broken by it are ended, Pings due sent.
    void advance(int64_t nowNs);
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
    // Of those held: the earliest that is due (INT64_MAX: none), and whether
    // one keeps bytes behind its start (noteDue).
    int64_t earliestDueNs = INT64_MAX;
    bool keptAny = false;
    uint64_t nextToken = 1;
    ServerHandshake::Limits limits = ServerHandshake::kLimits;
    std::string configuration;
    std::vector<uint8_t> chunk;  // what one read brings
};
