// The tunnel manager's part of the control protocol: the messages each role
// takes from its peer, the handshake that agrees a tunnel's addresses, and
// the configuration of the adapter from them.
#include "tunnel_manager.h"

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "channel_details.h"
#include "logger.h"
#include "steady_clock.h"
#include "zok_log_text.h"

using enum ZOKResult;
using enum MessageKey;

namespace {

std::string payloadText(const MessagePtr& m) {
    return std::string(reinterpret_cast<const char*>(m->getPayload()), m->getPayloadLength());
}

// A control payload as JSON; discarded when it does not parse or carries a
// NUL (no JSON text has one, and a reader may stop at it).
nlohmann::json parsePayload(const std::string& text) {
    if (text.find('\0') != std::string::npos)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace

void TunnelManager::restartProtocol() {
    // Same connection, fresh session: drop what the old one still had queued,
    // close the adapter session and ask for the client's details again (its
    // handshake's request). The client goes on answering the Pings meanwhile:
    // its Pong limit holds as before.
    restartRequested = false;
    sessionWanted = false;
    sendQueue.clear();
    if (tun && tun->isOpen())
        closeTunSession();
    state = TunnelState::CHANNEL_UP;
    channelUpWatch.start();
    if (!queueHandshakeFrames())
        state = TunnelState::ERROR;
}

bool TunnelManager::queueHandshakeFrames() {
    ServerHandshake::Frame f;
    while (peer && peer->takeOutgoing(f))
        if (!pushMessage(f.key, f.payload))
            return false;
    return true;
}

std::string TunnelManager::configuration() const {
    const nlohmann::json config = {{"tunnelIp", tun ? tun->getP2pAddress() : std::string()}};
    return config.dump();
}

void TunnelManager::endPeer() {
    // A peer ended: the reset, if it comes to one, is the peer's doing.
    if (channel && channel->isConnected())
        lastConnectionNs = SteadyClock::nowNs();
    if (settings.mode == AppMode::SERVER && channel && channel->admitsPeers() && channel->isConnected()) {
        // Ended alone: the next that has completed its handshake takes the
        // tunnel at once, on the adapter's session as it stands.
        channel->connect();
        if (channel->isConnected() && channel->takeHandshake(peer)) {
            if (peerLog.allows("connects of the channel", LogLevel::Info))
                Logger::log(LogLevel::Info, "[%s] The tunnel goes to the next client%s%s", name.c_str(),
                            channel->describePeer().empty() ? "" : " ",
                            ZOKLogText::Escape(channel->describePeer()).c_str());
            ++peerChanges;
            sendQueue.clear();
            restartRequested = false;
            queueStalled = false;
            peerRoleShown = false;
            channelSeen = tunSeen = {};
            pingSentWatch.start();
            if (!tun || !tun->isOpen()) {
                state = TunnelState::CHANNEL_UP;
                channelUpWatch.start();
            }
            takePeer();
            return;
        }
    }
    state = TunnelState::ERROR;
}

void TunnelManager::peerBroke() {
    const char* n = name.c_str();
    using enum ServerHandshake::Fault;
    // The lines of the protocol for a client that stalls, is silent or
    // sends details that are refused; the handshake's own words for the rest.
    switch (peer->fault()) {
    case Silent:
        if (peerLog.allows("clients that answered no Ping", LogLevel::Warn))
            Logger::log(LogLevel::Warn, "[%s] No Client heartbeat PONG received for %d seconds (t+%f)!", n,
                        static_cast<int>(kHeartbeatLimit),
                        static_cast<double>(SteadyClock::nowNs() - peer->heardNs()) / 1e9);
        break;
    case Late:
        if (peerLog.allows("clients dropped in the handshake", LogLevel::Warn))
            Logger::log(LogLevel::Warn, "[%s] Client did not complete the handshake within %u ms; dropping it", n,
                        peer->limits().startMs);
        break;
    case Refused:
        switch (peer->detailsVerdict()) {
        case ChannelDetails::Verdict::NotFound:
            if (peerLog.shows(LogLevel::Error))
                Logger::log(LogLevel::Error, "[%s] Client Message Protocol not found!", n);
            break;
        case ChannelDetails::Verdict::Mismatch:
            if (peerLog.shows(LogLevel::Error))
                Logger::log(LogLevel::Error, "[%s] Server-Client Message Protocol mismatch: server=%d client=%lld", n,
                            ChannelDetails::kMessageProtocol, peer->detailsProtocol());
            break;
        default: break;
        }
        [[fallthrough]];
    default:
        if (peerLog.shows(LogLevel::Error))
            Logger::log(LogLevel::Error, "[%s] Protocol error: the client%s%s %s; it is ended", n,
                        channel && !channel->describePeer().empty() ? " " : "",
                        channel ? ZOKLogText::Escape(channel->describePeer()).c_str() : "",
                        ZOKLogText::Escape(peer->why()).c_str());
        break;
    }
    endPeer();
}

void TunnelManager::sayHandshake() {
    // The lines of the handshake the admission ran, now that it is this
    // tunnel's client's: in the order it went, as this end runs its own.
    if (!peerLog.shows(LogLevel::Info))
        return;
    const char* n = name.c_str();
    Logger::log(LogLevel::Info, "[%s] handleMessage_ChannelDetail: Incoming Message JSON=", n);
    Logger::log(LogLevel::Info, "[%s] %s", n, ZOKLogText::Escape(peer->acceptedDetails()).c_str());
    Logger::log(LogLevel::Info, "[%s] Client Message Protocol version %d OK", n, ChannelDetails::kMessageProtocol);
    Logger::log(LogLevel::Info, "[%s] handleMessage_ChannelDetail: Outgoing Message JSON=", n);
    Logger::log(LogLevel::Info, "[%s] %s", n, peer->configurationText().c_str());
    Logger::log(LogLevel::Info, "[%s] handleMessage_ChannelDetail: Client Message created", n);
}

ZOKResult TunnelManager::feedPeer(const MessagePtr& message) {
    const char* n = name.c_str();
    // A message of the peer before it had one (queued as its handshake
    // was replaced) has nothing to say.
    if (!peer || !message->isFromPeer())
        return Ok;
    const ServerHandshake::Event event =
        peer->feed(message->getKey(), message->getPayload(), message->getPayloadLength(), SteadyClock::nowNs());
    using enum ServerHandshake::Event;
    switch (event) {
    case Answered:
        if (peerLog.shows(LogLevel::Info))
            Logger::log(LogLevel::Info, "[%s] Got Client PONG (t+%f)", n, pongReceivedWatch.elapsedSeconds());
        pongReceivedWatch.start();
        break;
    case DetailsAccepted: {
        const bool shown = peerLog.shows(LogLevel::Info);
        if (shown)
            Logger::log(LogLevel::Info, "[%s] Client Message Protocol version %d OK", n,
                        ChannelDetails::kMessageProtocol);
        sameRoleSaid = false;  // a client at last
        if (shown) {
            Logger::log(LogLevel::Info, "[%s] handleMessage_ChannelDetail: Outgoing Message JSON=", n);
            Logger::log(LogLevel::Info, "[%s] %s", n, configuration().c_str());
        }
        if (!queueHandshakeFrames())
            return Null;
        if (shown)
            Logger::log(LogLevel::Info, "[%s] handleMessage_ChannelDetail: Client Message created", n);
        break;
    }
    case Started:
        // The client has started its end. An adapter that cannot open now is
        // tried again from the heartbeat at a measured pace; the "NoOp" itself
        // never travels back.
        sessionWanted = true;
        if (!tun->isOpen() && SteadyClock::nowNs() >= sessionRetryNs)
            startServerSession();
        break;
    case Restarted:
        if (peerLog.shows(LogLevel::Warn))
            Logger::log(LogLevel::Warn, "[%s] Received Client restart message", n);
        // Acted on once the message is off the queue.
        restartRequested = true;
        break;
    case DetailsRefused:
        // The spec's lines of a refusal; the client is let be, and its start
        // limit ends a handshake that never completes.
        if (peer->detailsVerdict() == ChannelDetails::Verdict::Mismatch) {
            if (peerLog.shows(LogLevel::Error))
                Logger::log(LogLevel::Error, "[%s] Server-Client Message Protocol mismatch: server=%d client=%lld", n,
                            ChannelDetails::kMessageProtocol, peer->detailsProtocol());
        } else if (peerLog.shows(LogLevel::Error)) {
            Logger::log(LogLevel::Error, "[%s] Client Message Protocol not found!", n);
        }
        break;
    case Ignored:
        // Only a client whose details were accepted starts the tunnel: a NoOp
        // before that is a stranger's, sent to hold the port as a running
        // tunnel, or one of an exchange that is over.
        if (message->getKey() == static_cast<uint16_t>(NoOp) && peerLog.shows(LogLevel::Warn))
            Logger::log(LogLevel::Warn, "[%s] NoOp before the client's details were accepted; ignored", n);
        break;
    case Broken: peerBroke(); break;
    default: break;
    }
    return Ok;
}

void TunnelManager::meetPeerOfOwnRole(uint16_t key) {
    // Two servers (or two clients) joined face to face: neither takes what
    // the other asks, so nothing they send may go back, and trying again at
    // once would only meet the same peer. Said once until a tunnel is
    // agreed again (or another peer comes), then only counted.
    // The same peer is the one at the same address: through a relay, each
    // attempt comes from another port.
    ++sameRoleMeetings;
    const std::string peer = channel ? channel->describePeer() : std::string();
    const std::string peerAt = channel ? channel->peerAddress() : std::string();
    const bool server = settings.mode == AppMode::SERVER;
    // A port that admits its peers ends this one alone and goes on with the
    // next that has completed its handshake, pausing for none.
    const bool admitting = channel && channel->admitsPeers();
    if (!sameRoleSaid || peerAt != sameRolePeer) {
        char then[64];
        if (admitting)
            std::snprintf(then, sizeof then, "it is ended");
        else
            std::snprintf(then, sizeof then, "trying again every %.1f s", sameRolePauseMs / 1000.0);
        Logger::log(LogLevel::Warn,
                    "[%s] The peer%s%s is a %s too (it sent %s): a tunnel needs a server at one end and a client at "
                    "the other; %s",
                    name.c_str(), peer.empty() ? "" : " ", ZOKLogText::Escape(peer).c_str(),
                    server ? "server" : "client", messageKeyToString(key).c_str(), then);
        sameRoleSaid = true;
        sameRolePeer = peerAt;
    }
    if (admitting) {
        endPeer();
        return;
    }
    sameRolePending = true;
    state = TunnelState::ERROR;
}

ZOKResult TunnelManager::protocolError(const char* what) {
    if (peerLog.shows(LogLevel::Error))
        Logger::log(LogLevel::Error, "[%s] Protocol error: %s; resetting the tunnel", name.c_str(), what);
    state = TunnelState::ERROR;
    return Ok;  // consumed: the reset empties the queue
}

ZOKResult TunnelManager::handleServerMessage(const MessagePtr& message) {
    // What the client sends goes to its handshake; the server's own
    // messages leave.
    switch (static_cast<MessageKey>(message->getKey())) {
    case ChannelDetail: return handleMessage_ChannelDetail(message);
    case NoOp: return handleMessage_NoOp(message);
    case Pong:
    case ClientConnect: return feedPeer(message);
    default: return NotConfigured;
    }
}

ZOKResult TunnelManager::handleClientMessage(const MessagePtr& message) {
    const char* n = name.c_str();
    uint16_t key = message->getKey();
    Logger::log(LogLevel::Trace, "[%s] Client::handleMessage: key=%s len=%d", n, messageKeyToString(key).c_str(),
                message->getLength());
    switch (static_cast<MessageKey>(key)) {
    case Ping: {
        if (peerLog.shows(LogLevel::Info))
            Logger::log(LogLevel::Info, "[%s] Got Server PING. Sending PONG... (t+%f)", n,
                        pongSentWatch.elapsedSeconds());
        pingReceivedWatch.start();
        pongSentWatch.start();
        return pushMessage(Pong, {}) ? Ok : Null;
    }
    case ReqChannelDetail: return handleMessageReqChannelDetail(message);
    case ChannelDetail:
        if (peerLog.shows(LogLevel::Info))
            Logger::log(LogLevel::Info, "[%s] Client got Channel Details!", n);
        return NotImplemented;
    case UpdateChannelConfig: return handleMessage_UpdateChannelConfig(message);
    default:
        Logger::log(LogLevel::Trace, "[%s] Client::handleMessage: Unsupported Message key %d", n, key);
        return NotImplemented;
    }
}

ZOKResult TunnelManager::handleMessageReqChannelDetail(const MessagePtr&) {
    const char* n = name.c_str();
    if (peerLog.shows(LogLevel::Info))
        Logger::log(LogLevel::Info,
                    "[%s] TunnelManager::handleMessageReqChannelDetail: Sending Channel details to server...", n);
    if (tun && tun->isOpen()) {
        if (peerLog.shows(LogLevel::Info))
            Logger::log(LogLevel::Info, "[%s] Stop existing tunnel", n);
        closeTunSession();
    }
    return pushMessage(ChannelDetail, ChannelDetails::make()) ? Ok : Null;
}

ZOKResult TunnelManager::handleMessage_ChannelDetail(const MessagePtr& message) {
    const char* n = name.c_str();
    if (!tun)
        return Null;
    Logger::log(LogLevel::Debug, "[%s] handleMessage_ChannelDetail", n);
    if (settings.mode == AppMode::CLIENT)
        return NotImplemented;
    if (peerLog.shows(LogLevel::Info)) {
        Logger::log(LogLevel::Info, "[%s] handleMessage_ChannelDetail: Incoming Message JSON=", n);
        Logger::log(LogLevel::Info, "[%s] %s", n, ZOKLogText::Escape(payloadText(message)).c_str());
    }
    return feedPeer(message);
}

ZOKResult TunnelManager::handleMessage_UpdateChannelConfig(const MessagePtr& message) {
    const char* n = name.c_str();
    if (!message || !host)
        return Null;  // the address goes to the application
    std::string text = payloadText(message);
    if (peerLog.shows(LogLevel::Info))
        Logger::log(LogLevel::Info, "[%s] handleMessage_UpdateChannelConfig: Message JSON: %s", n,
                    ZOKLogText::Escape(text).c_str());
    nlohmann::json value = parsePayload(text);
    if (value.is_discarded())
        return protocolError("channel configuration is not JSON");
    // Left at the head of the queue, a configuration without an address would
    // hold every message behind it until the heartbeat gave up.
    if (!value.is_object() || !value.contains("tunnelIp"))
        return protocolError("channel configuration has no \"tunnelIp\"");
    const nlohmann::json& field = value["tunnelIp"];
    if (!field.is_string())
        return protocolError("\"tunnelIp\" is not a string");
    std::string ip = field.get<std::string>();
    IPv4Address address;
    if (IPv4Address::parseStrict(ip, address) != IPv4Address::ParseResult::Ok || !isClientAddressAcceptable(address)) {
        if (peerLog.shows(LogLevel::Error))
            Logger::log(LogLevel::Error,
                        "[%s] handleMessage_UpdateChannelConfig: Refused tunnel IP %s (not a client address of the "
                        "networks from %s/%s on)",
                        n, ZOKLogText::Escape(ip).c_str(), host->hostSettings().baseTunnelIp.toString().c_str(),
                        host->hostSettings().subnetMask.toString().c_str());
        return protocolError("refused tunnel address");
    }
    host->setTunnelAddress(address);
    sameRoleSaid = false;  // a server at last
    if (peerLog.shows(LogLevel::Info))
        Logger::log(LogLevel::Info, "[%s] handleMessage_UpdateChannelConfig: Tunnel IP: %s", n,
                    ZOKLogText::Escape(ip).c_str());
    if (!pushMessage(NoOp, {}))
        return Null;
    if (!configureTun())
        return NotConfigured;
    if (!tun->isOpen())
        startClientSession();
    return Ok;
}

bool TunnelManager::startClientSession() {
    // One that cannot open now (a task limit refused its thread) is tried
    // again from the heartbeat after kSessionRetryMs, as a server's is.
    if (!tun->openSession()) {
        if (peerLog.shows(LogLevel::Error))
            Logger::log(LogLevel::Error, "[%s] handleMessage_UpdateChannelConfig: Error starting tunnel!",
                        name.c_str());
        sessionWanted = true;
        sessionRetryNs = SteadyClock::nowNs() + static_cast<int64_t>(kSessionRetryMs) * 1000000;
        return false;
    }
    sessionWanted = false;
    state = TunnelState::TUNNEL_RUNNING;
    return true;
}

ZOKResult TunnelManager::handleMessage_NoOp(const MessagePtr& message) {
    if (!message || !tun)
        return Null;
    Logger::log(LogLevel::Debug, "[%s] handleMessage_NoOp", name.c_str());
    return feedPeer(message);
}

bool TunnelManager::startServerSession() {
    const int64_t now = SteadyClock::nowNs();
    if (!tun->openSession()) {
        if (peerLog.shows(LogLevel::Error))
            Logger::log(LogLevel::Error, "[%s] handleMessage_NoOp: Error starting tunnel!", name.c_str());
        sessionRetryNs = now + static_cast<int64_t>(kSessionRetryMs) * 1000000;
        return false;
    }
    if (peerLog.shows(LogLevel::Info))
        Logger::log(LogLevel::Info, "[%s] handleMessage_NoOp: Tunnel started!", name.c_str());
    sessionWanted = false;
    state = TunnelState::TUNNEL_RUNNING;
    channelUpWatch.reset();
    return true;
}

bool TunnelManager::peerTakes(uint16_t key) const {
    using enum AppMode;
    switch (settings.mode) {
    case SERVER: return roleTakes(CLIENT, key);
    case CLIENT: return roleTakes(SERVER, key);
    default: return false;
    }
}

bool TunnelManager::roleTakes(AppMode mode, uint16_t key) {
    // Every key but "IP" (written into the adapter on arrival) is one role's.
    switch (static_cast<MessageKey>(key)) {
    case Pong:
    case ChannelDetail:
    case NoOp:
    case ClientConnect: return mode == AppMode::SERVER;
    case Ping:
    case ReqChannelDetail:
    case UpdateChannelConfig: return mode == AppMode::CLIENT;
    default: return false;
    }
}

bool TunnelManager::showsRole(AppMode mode, uint16_t key) {
    // No end of the other role passes these back: a server takes every
    // "Pong" and "ClientConnect", a client every "Ping", "ReqChannelDetail"
    // and "UpdateChannelConfig". (A server may pass back a client's details
    // or "NoOp" that it refused: those are no sign.)
    switch (static_cast<MessageKey>(key)) {
    case Ping:
    case ReqChannelDetail:
    case UpdateChannelConfig: return mode == AppMode::SERVER;
    case Pong:
    case ClientConnect: return mode == AppMode::CLIENT;
    default: return false;
    }
}

bool TunnelManager::isClientAddressAcceptable(const IPv4Address& address) const {
    // The server hands out networks of four addresses upwards from the
    // configured base by its last octet: base + 4k + 1 for itself, base + 4k
    // + 2 for its client. Only the client's address of one of them will do,
    // and it must be a host address under the mask.
    if (!host)
        return false;
    const IPv4Address& base = host->hostSettings().baseTunnelIp;
    uint32_t mask = host->hostSettings().subnetMask.toHostOrder();
    uint32_t a = address.toHostOrder();
    uint32_t b = base.toHostOrder();
    if (address.isZero() || (a & 0xFFFFFF00u) != (b & 0xFFFFFF00u) || (a & 0xFFu) < (b & 0xFFu))
        return false;
    if (((a & 0xFFu) - (b & 0xFFu)) % 4 != 2)
        return false;
    uint32_t host = a & ~mask;
    return host != 0 && host != (~mask & 0xFFFFFFFFu);
}

bool TunnelManager::configureTun() {
    const char* n = name.c_str();
    if (!channel || !tun || !host)
        return false;
    IPv4Address own, peer;
    if (settings.mode == AppMode::SERVER) {
        // The card's own network when it comes back and that is free, else
        // the lowest free one; the whole /30 (network, two hosts, broadcast)
        // must fit in the last octet.
        if (networkHeld)
            host->releaseTunnelNetwork(network);
        networkHeld = host->takeTunnelNetwork(name, network);
        if (!networkHeld) {
            Logger::log(LogLevel::Error, "[%s] configureTun: No tunnel network left after %s", n,
                        host->getTunnelAddress().toString().c_str());
            return false;
        }
        own = network;
        own.incrementLastOctet(1);
        peer = network;
        peer.incrementLastOctet(2);
        tun->setOwnAddress(own);
        tun->setP2pAddress(peer);
        tun->setId(host->nextTunnelId());
    } else if (settings.mode == AppMode::CLIENT) {
        own = host->getTunnelAddress();
        peer = own;
        peer.decrementLastOctet(1);
        tun->setOwnAddress(own);
        tun->setP2pAddress(peer);
        tun->setId(1);
    } else {
        return false;
    }
    // (A client configures its adapter at each configuration its server sends.)
    if (!peerLog.shows(LogLevel::Info))
        return true;
    Logger::log(LogLevel::Info, "[%s] configureTun: Tunnel own address: %s", n, tun->getOwnAddress().c_str());
    Logger::log(LogLevel::Info, "[%s] configureTun: Tunnel p2p address: %s", n, tun->getP2pAddress().c_str());
    if (settings.mode == AppMode::SERVER) {
        Logger::log(LogLevel::Info, "[%s] configureTun: Tunnel subnet mask: %s", n, tun->getSubnetMask().c_str());
        Logger::log(LogLevel::Info, "[%s] configureTun: Server Tunnel ID is %d", n, tun->getId());
    }
    return true;
}
