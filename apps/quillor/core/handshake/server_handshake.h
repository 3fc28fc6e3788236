// ServerHandshake: a server's half of the handshake with one client, and the
// rule by which a client that has started its end keeps its place. The
// client is greeted with a request for its channel details; its
// "ClientConnect" may come first, once; its details, once accepted, are
// answered with the tunnel's configuration; its "NoOp" then starts its end,
// all within the start limit of its arrival (a start that was on its way
// before the configuration went out answers nothing). From its arrival it is sent a
// Ping every ping period, and once it has started it keeps its place only
// while it answers them: after the Pong limit without a Pong it is let go, in
// every stage, a fresh session it asked for included. A "ClientConnect" that
// asks for a fresh session makes it start again: its handshake anew, by a new
// deadline once it had started (else by its first one). On a connection of
// its own any other frame, or one out of this order, breaks the handshake. A
// link that outlives its sessions (a card's mailbox) may still bring frames
// of an exchange that is over: there a repeated hello, a Pong or a start
// that comes too soon are let be, details that come again are judged again,
// and details of another protocol or without one are refused without
// breaking it (the start limit ends a handshake that never completes).
// No I/O: its host feeds it the client's frames and the time, sends what it
// says (takeOutgoing, pingDue), and asks it when it is next due (dueNs), so a
// test sets the clock instead of waiting. A TCP server's admission runs one
// for every connection that waits, a tunnel manager one for its peer. A value:
// it moves with its connection. One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "channel_details.h"
#include "message.h"

class ServerHandshake {
public:
    enum class Stage {
        Greeting,     // asked for its details
        Configuring,  // details accepted, the configuration sent; its start awaited
        Started,      // it has started its end of the tunnel
        Broken        // a rule was broken (fault, why)
    };
    // What one frame fed did.
    enum class Event {
        Hello,            // its "ClientConnect", first
        DetailsAccepted,  // the configuration is outgoing
        Started,          // its "NoOp": it has started its end
        Restarted,        // it asked for a fresh session: the request for details is outgoing again
        Answered,         // a Pong
        Taken,            // nothing to do: an IP frame or a repeated start once started, a "ClientConnect" of 0
        DetailsRefused,   // a shared link's details of another protocol or none (detailsVerdict): let be
        Ignored,          // a shared link's frame that has no place now: let be (why says what it was)
        Broken            // see fault
    };
    // What a frame out of order means.
    enum class Link {
        Own,    // a connection of its own (TCP): it breaks the handshake
        Shared  // a link that outlives its sessions (a card's mailbox): it is let be
    };
    // The rule that broke it, one kind of line each.
    enum class Fault {
        None,
        NotProtocol,  // a key no frame of the tunnel has
        TooLong,      // a frame longer than any of its stage
        OutOfOrder,   // a frame the handshake has no place for now
        SameRole,     // a frame that only a server sends
        Refused,      // its details are refused
        Late,         // not started within the start limit
        Silent        // started, and no Pong within the Pong limit
    };
    struct Frame {
        MessageKey key;
        std::string payload;
    };
    struct Limits {
        uint32_t startMs;
        uint32_t pingPeriodMs;
        uint32_t pongLimitMs;
    };

    // A client starts its end within this long of its arrival, or of the
    // fresh session it asked for once started (milliseconds).
    static constexpr uint32_t kStartLimitMs = 5000;
    // A Ping every this long (milliseconds), from its arrival on.
    static constexpr uint32_t kPingPeriodMs = 2000;
    // Once started, a client that has not answered for longer than this
    // (milliseconds, since its last Pong or its arrival) is let go.
    static constexpr uint32_t kPongLimitMs = 7000;
    static constexpr Limits kLimits{kStartLimitMs, kPingPeriodMs, kPongLimitMs};
    // The longest payload of any frame but "IP": a client's details are 21
    // bytes.
    static constexpr size_t kMaxControlPayload = 1024;

    // A client that arrives at `nowNs`, to be given `configuration` (the
    // payload of "UpdateChannelConfig") once its details are accepted. Its
    // greeting is outgoing at once.
    ServerHandshake(std::string configuration, int64_t nowNs, const Limits& limits = kLimits, Link link = Link::Own);

    // A frame's header, before its payload is read: false (and broken) for a
    // key of no frame of the tunnel or a payload longer than a frame of that
    // key may have now, so that its host need not read it.
    bool admits(uint16_t key, size_t length);
    // A whole frame the client sent (its header judged as admits does).
    Event feed(uint16_t key, const uint8_t* payload, size_t length, int64_t nowNs);
    // The time: the start limit, the Pong limit.
    void advance(int64_t nowNs);
    // The steady-clock time when advance or a Ping is next due; INT64_MAX
    // once broken.
    int64_t dueNs() const;

    // The next frame to send the client, taken; false when none waits.
    bool takeOutgoing(Frame& out);
    // A Ping is due now; the host says when it sent it.
    bool pingDue(int64_t nowNs) const { return stage_ != Stage::Broken && nowNs >= nextPingNs; }
    void pingSent(int64_t nowNs);

    Stage stage() const { return stage_; }
    bool started() const { return stage_ == Stage::Started; }
    bool broken() const { return stage_ == Stage::Broken; }
    // It has started its end since its arrival (and may since have asked
    // for a fresh session): the Pong limit holds it.
    bool hasStarted() const { return everStarted; }
    Fault fault() const { return fault_; }
    // What it did that broke the handshake (or was let be), as the end of a
    // sentence whose subject is the client ("sent NoOp before its handshake
    // was complete").
    const std::string& why() const { return why_; }
    // The details last accepted, as they came (empty before any), and the
    // configuration they were answered with.
    const std::string& acceptedDetails() const { return accepted; }
    const std::string& configurationText() const { return configuration; }
    // Of the details last fed: the verdict and the number read.
    ChannelDetails::Verdict detailsVerdict() const { return verdict; }
    long long detailsProtocol() const { return protocol; }
    // Steady-clock times: its arrival, its last start, its last Pong (its
    // arrival before any).
    int64_t arrivedNs() const { return arrived; }
    int64_t startedNs() const { return startedAt; }
    int64_t heardNs() const { return heard; }
    const Limits& limits() const { return limits_; }

private:
    Event breakWith(Fault fault, std::string why);
    // A frame out of order: it breaks the handshake, or a shared link's is let be.
    Event outOfOrder(std::string why);
    Event clientConnect(const uint8_t* payload, size_t length, int64_t nowNs);
    Event details(const uint8_t* payload, size_t length, int64_t nowNs);
    void ask();

    std::string configuration;
    Limits limits_;
    Link link;
    Stage stage_ = Stage::Greeting;
    Fault fault_ = Fault::None;
    std::string why_;
    bool hello = false;        // its "ClientConnect" came in this handshake
    bool everStarted = false;  // it started its end once
    ChannelDetails::Verdict verdict = ChannelDetails::Verdict::NotFound;
    long long protocol = 0;
    std::string accepted;
    int64_t configuredAt = -1;  // when the configuration went out
    int64_t arrived = 0;
    int64_t startBy = 0;  // the start limit of this handshake
    int64_t startedAt = 0;
    int64_t heard = 0;
    int64_t nextPingNs = 0;
    uint64_t pingsSent = 0;
    std::deque<Frame> outgoing;
};
