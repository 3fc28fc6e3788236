#include "server_handshake.h"

#include <algorithm>
#include <climits>
#include <utility>

using enum MessageKey;

namespace {

constexpr int64_t msToNs(uint32_t ms) { return static_cast<int64_t>(ms) * 1000000; }

// Keys that only a server sends (a client passes none of them back).
bool serversOwn(uint16_t key) {
    return key == static_cast<uint16_t>(Ping) || key == static_cast<uint16_t>(ReqChannelDetail) ||
           key == static_cast<uint16_t>(UpdateChannelConfig);
}

}  // namespace

ServerHandshake::ServerHandshake(std::string configuration, int64_t nowNs, const Limits& limits, Link link)
    : configuration(std::move(configuration)),
      limits_(limits),
      link(link),
      arrived(nowNs),
      startBy(nowNs + msToNs(limits.startMs)),
      heard(nowNs),
      nextPingNs(nowNs + msToNs(limits.pingPeriodMs)) {
    ask();
}

void ServerHandshake::ask() { outgoing.push_back({ReqChannelDetail, {}}); }

ServerHandshake::Event ServerHandshake::breakWith(Fault fault, std::string why) {
    stage_ = Stage::Broken;
    fault_ = fault;
    why_ = std::move(why);
    outgoing.clear();
    return Event::Broken;
}

ServerHandshake::Event ServerHandshake::outOfOrder(std::string why) {
    if (link == Link::Own)
        return breakWith(Fault::OutOfOrder, std::move(why));
    why_ = std::move(why);
    return Event::Ignored;
}

bool ServerHandshake::admits(uint16_t key, size_t length) {
    if (stage_ == Stage::Broken)
        return false;
    if (!isValidMessageKey(key)) {
        breakWith(Fault::NotProtocol, "sent bytes that are no frame of the tunnel (key " + std::to_string(key) + ")");
        return false;
    }
    // Only a started client's packets may be long; a stranger's frame is
    // judged before a byte of it is kept.
    const bool packet = key == static_cast<uint16_t>(IP) && stage_ == Stage::Started;
    if (length > (packet ? Message::kMaxPayload : kMaxControlPayload)) {
        breakWith(Fault::TooLong, "sent a frame of " + std::to_string(length) + " bytes" +
                                      (everStarted ? "" : " before its handshake was complete"));
        return false;
    }
    return true;
}

ServerHandshake::Event ServerHandshake::feed(uint16_t key, const uint8_t* payload, size_t length, int64_t nowNs) {
    if (!admits(key, length))
        return Event::Broken;
    const std::string name = messageKeyToString(key);
    if (serversOwn(key))
        return breakWith(Fault::SameRole, "sent " + name + ", which only a server sends");
    switch (static_cast<MessageKey>(key)) {
    case ClientConnect: return clientConnect(payload, length, nowNs);
    case ChannelDetail:
        // A shared link's client answers each request, an old one's too.
        if (stage_ == Stage::Greeting || link == Link::Shared)
            return details(payload, length, nowNs);
        break;
    case NoOp:
        // A start fed at the very time its configuration went out was on its
        // way before it: sent unasked, it answers nothing (a host feeds the
        // frames of one read at one time). A shared link's is let be.
        if (stage_ == Stage::Configuring && link == Link::Own && nowNs == configuredAt)
            return breakWith(Fault::OutOfOrder, "sent NoOp before the configuration it answers could reach it");
        if (stage_ == Stage::Configuring) {
            stage_ = Stage::Started;
            everStarted = true;
            startedAt = nowNs;
            return Event::Started;
        }
        if (stage_ == Stage::Started)
            return Event::Taken;
        break;
    case Pong:
        // An answer to a Ping sent; one that answers nothing is out of order.
        if (pingsSent > 0) {
            heard = nowNs;
            return Event::Answered;
        }
        break;
    case IP:
        if (stage_ == Stage::Started)
            return Event::Taken;
        break;
    default: break;
    }
    switch (stage_) {
    case Stage::Greeting: return outOfOrder("sent " + name + " before its handshake was complete");
    case Stage::Configuring:
        return outOfOrder("sent " + name + " after its channel details, before it started its end");
    default: return outOfOrder("sent " + name + ", unasked, after it started its end");
    }
}

ServerHandshake::Event ServerHandshake::clientConnect(const uint8_t* payload, size_t length, int64_t nowNs) {
    const bool fresh = length >= 1 && payload[0] == 1;
    if (stage_ == Stage::Greeting && !hello) {
        // A client says so once, first; its byte asks for a fresh session,
        // which a handshake that has just begun is anyway.
        hello = true;
        return Event::Hello;
    }
    if (!fresh)
        return Event::Taken;
    if (stage_ == Stage::Greeting)
        return outOfOrder("sent ClientConnect again before its handshake was complete");
    // A fresh session: the handshake anew. Once started, by a deadline of its
    // own; before that, by the first, which no number of fresh sessions
    // puts off.
    if (stage_ == Stage::Started)
        startBy = nowNs + msToNs(limits_.startMs);
    stage_ = Stage::Greeting;
    hello = true;
    outgoing.clear();
    ask();
    return Event::Restarted;
}

ServerHandshake::Event ServerHandshake::details(const uint8_t* payload, size_t length, int64_t nowNs) {
    verdict = ChannelDetails::judge(payload, length, protocol);
    if (verdict != ChannelDetails::Verdict::Accepted) {
        const std::string why =
            "sent channel details that are refused (" + ChannelDetails::describe(verdict, protocol) + ")";
        // Another protocol, or none: a shared link's client is let be, and
        // the start limit ends a handshake that never completes. Details that
        // are no JSON at all break it anywhere.
        if (link == Link::Shared &&
            (verdict == ChannelDetails::Verdict::Mismatch || verdict == ChannelDetails::Verdict::NotFound)) {
            why_ = why;
            return Event::DetailsRefused;
        }
        return breakWith(Fault::Refused, why);
    }
    // Answered with the configuration, again if asked again; a client that
    // has started stays started.
    if (stage_ == Stage::Greeting)
        stage_ = Stage::Configuring;
    accepted.assign(reinterpret_cast<const char*>(payload), length);
    configuredAt = nowNs;
    outgoing.push_back({UpdateChannelConfig, configuration});
    return Event::DetailsAccepted;
}

void ServerHandshake::advance(int64_t nowNs) {
    if (stage_ == Stage::Broken)
        return;
    if (stage_ != Stage::Started && nowNs >= startBy) {
        breakWith(Fault::Late, "did not start its end of the tunnel within " + std::to_string(limits_.startMs) +
                                   " ms of " + (everStarted ? "the fresh session it asked for" : "its connect"));
        return;
    }
    if (everStarted && nowNs - heard > msToNs(limits_.pongLimitMs))
        breakWith(Fault::Silent, "answered no Ping for more than " + std::to_string(limits_.pongLimitMs) + " ms");
}

int64_t ServerHandshake::dueNs() const {
    if (stage_ == Stage::Broken)
        return INT64_MAX;
    int64_t due = nextPingNs;
    if (stage_ != Stage::Started)
        due = std::min(due, startBy);
    // The limit is passed once more than its time is over.
    if (everStarted)
        due = std::min(due, heard + msToNs(limits_.pongLimitMs) + 1);
    return due;
}

bool ServerHandshake::takeOutgoing(Frame& out) {
    if (outgoing.empty())
        return false;
    out = std::move(outgoing.front());
    outgoing.pop_front();
    return true;
}

void ServerHandshake::pingSent(int64_t nowNs) {
    ++pingsSent;
    nextPingNs = nowNs + msToNs(limits_.pingPeriodMs);
}
