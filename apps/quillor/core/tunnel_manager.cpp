#include "tunnel_manager.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "io_waiter.h"
#include "logger.h"
#include "steady_clock.h"

using enum ZOKResult;
using enum MessageKey;

namespace {

bool isActive(TunnelState s) { return s == TunnelState::CHANNEL_UP || s == TunnelState::TUNNEL_RUNNING; }

// Per-packet trace lines only when they are written: their arguments cost
// more than the packet's own work.
bool tracing() { return Logger::getLevel() == LogLevel::Trace; }

// The kind, among the lines a peer can cause, of a read of the adapter
// while its session is closed.
constexpr const char* kClosedSessionReads = "reads of the adapter while its session is closed";

}  // namespace

TunnelManager::TunnelManager(const std::string& name, const QuillorSettings& settings, TunnelHost* host,
                             std::unique_ptr<ChannelIF> channel, std::unique_ptr<TunIF> tun)
    : name(name),
      channel(std::move(channel)),
      tun(std::move(tun)),
      host(host),
      settings(settings),
      peerLog("[" + name + "] ") {
    if (this->tun) {
        this->tun->setSubnetMask(settings.subnetMask);
        writer = std::make_unique<AdapterWriter>(*this->tun);
    }
}

TunnelManager::~TunnelManager() {
    // The channel's thread lets go of the adapter before either goes.
    takeTunBack();
    Logger::log(LogLevel::Info, "[%s] ChanSendQ: MaxSize=%zu MaxMessageSize=%zu", name.c_str(), sendQueue.getMaxSize(),
                sendQueue.getMaxMessageSize());
    // The tunnel's network is free for the next one (or for its card, back).
    if (networkHeld && host)
        host->releaseTunnelNetwork(network);
    // What the peer did last is not lost with the tunnel (the channel and
    // the adapter write theirs as they go).
    peerLog.flushAll();
}

bool TunnelManager::init() {
    if (!channel || !tun)
        return false;
    if (settings.mode == AppMode::SERVER) {
        if (!configureTun())
            return false;
        // A channel that admits its peers itself hands each the configuration.
        channel->setConfiguration(configuration());
        if (!channel->initServer() || !tun->open())
            return false;
    } else {
        if (!channel->initClient() || !tun->open())
            return false;
        // The connection begun (or made) here is the tunnel's first: the
        // steps finish it, and the first reset keeps it rather than dropping
        // it unused and connecting again.
        freshConnection = channel->isConnected() || channel->isConnecting();
    }
    Logger::log(LogLevel::Info, "[%s] TunnelManager initialized OK", name.c_str());
    return true;
}

void TunnelManager::close() {
    takeTunBack();
    if (channel) {
        channel->stop();
        channel.reset();
    }
    if (tun) {
        tun->closeSession();
        writer.reset();
        tun.reset();
    }
}

bool TunnelManager::isPausing() const {
    return state == TunnelState::RESET && resumeNs != 0 && SteadyClock::nowNs() < resumeNs;
}

bool TunnelManager::tick() {
    // A manager whose card has gone waits, untouched, to be dropped.
    if (state == TunnelState::STALE_CARD) {
        takeTunBack();
        return false;
    }
    channelSeenQuiet = false;  // an answer of the last pass tells nothing of this one
    meterAdapterWrites();
    // Counts of held-back lines are written once their period is over,
    // whether or not anything more comes.
    peerLog.flush();
    if (channel) {
        // The channel's own work (a server's port and those waiting on it)
        // when the last wait or look saw its descriptor ready, and in
        // CONNECT, where a server waits for a peer; what is due on time the
        // channel does in any case.
        const bool woken = tendSeen.ready || state == TunnelState::CONNECT;
        tendSeen = {};
        channel->tend(woken);
    }
    if (tun)
        tun->flushLog();
    // The connect init began goes on, without waiting, before the first
    // reset; when it fails (the channel says why) the next step connects anew.
    if (state == TunnelState::RESET && freshConnection && channel && channel->isConnecting()) {
        if (!channel->connect())
            freshConnection = false;
        return false;
    }
    const char* n = name.c_str();
    if (state == TunnelState::RESET && resumeNs != 0) {
        // In the pause after an error the step does nothing; the run loop's
        // wait lasts no longer than the pause (waitInterest), without
        // watching the channel: a closed or refusing peer is always "ready".
        if (resumeNs > SteadyClock::nowNs())
            return false;
        resumeNs = 0;
    }
    if (state == TunnelState::RESET) {
        statsTimer.stop();
        for (Stopwatch* w : {&channelUpWatch, &pingSentWatch, &pingReceivedWatch, &pongSentWatch, &pongReceivedWatch})
            w->reset();
        sendQueue.clear();
        restartRequested = false;
        peer.reset();
        channelSeen = tunSeen = {};
        // The lines of a reset that a peer caused count with its error line.
        if (!peerReset || peerLog.alsoShows(kPeerResets, LogLevel::Warn))
            Logger::log(LogLevel::Warn, "[%s] Stopping Channel...", n);
        if (!channel) {
            Logger::log(LogLevel::Error, "[%s] Channel not connected!", n);
        } else if (channel->isConnected() && !freshConnection && !channel->stop()) {
            state = TunnelState::ERROR;
        }
        if (!peerReset || peerLog.alsoShows(kPeerResets, LogLevel::Warn))
            Logger::log(LogLevel::Warn, "[%s] Stopping Tunnel...", n);
        peerReset = false;
        if (tun && tun->isOpen() && !closeTunSession())
            state = TunnelState::ERROR;
        // An adapter deleted under the tunnel is made anew, under its name;
        // one that cannot be made yet is tried again after the error's pause.
        if (tun && tun->isGone()) {
            sayAdapterGone();
            if (tun->remakeAdapter())
                adapterGoneSaid = false;
            else
                state = TunnelState::ERROR;
        }
        if (state != TunnelState::ERROR)
            state = TunnelState::CONNECT;
    }

    connectChannel();
    heartbeat();
    // Whichever call found the adapter gone (a sending thread's, or a
    // session that would not open on it), the reset mends it.
    if (isActive(state) && tun && tun->isGone()) {
        sayAdapterGone();
        state = TunnelState::ERROR;
    }

    // Finish a frame the socket took only in part before anything else.
    if (isActive(state) && channel && channel->hasPendingSend()) {
        ZOKResult r = channel->flush();
        if (r != Ok && r != TryAgain) {
            if (peerLog.allows("failed sends", LogLevel::Error))
                Logger::log(LogLevel::Error, "[%s] Sending to channel failed: %s", n, ZOKResultToString(r).c_str());
            endPeer();
        }
        // The socket took all it held: a message it could not take may go now.
        if (r == Ok)
            queueStalled = false;
    }

    if (state == TunnelState::ERROR) {
        // With a connection, the peer may have caused the error, as often as
        // it likes: the reset's lines are bounded as its other lines are, and
        // so are those of the attempts to connect again for a while after
        // (a peer that comes and goes makes them too). A tunnel that has had
        // no connection for that long keeps its cycle in full (the logger
        // shortens that).
        const int64_t now = SteadyClock::nowNs();
        if (channel && channel->isConnected())
            lastConnectionNs = now;
        peerReset = lastConnectionNs != 0 && now - lastConnectionNs < kPeerResetsMs * 1000000;
        if (!peerReset || peerLog.allows(kPeerResets, LogLevel::Error))
            Logger::log(LogLevel::Error, "[%s] TunnelManager error state encountered!", n);
        if (settings.mode == AppMode::CLIENT)
            clientConnectSent = false;
        state = TunnelState::RESET;
        // A client backs off while its reconnects keep failing. Facing a
        // peer of its own role, either end waits longer: that peer will not
        // go away at once.
        if (sameRolePending)
            errorPauseMs = sameRolePauseMs;
        else if (settings.mode == AppMode::CLIENT && errorPauseMs > 0)
            errorPauseMs = std::min(errorPauseMs * 2, kMaxReconnectPauseMs);
        else
            errorPauseMs = kErrorWaitMs;
        sameRolePending = false;
        resumeNs = SteadyClock::nowNs() + static_cast<int64_t>(errorPauseMs) * 1000000;
    }
    if (state == TunnelState::TUNNEL_RUNNING)
        errorPauseMs = 0;

    if (host && host->hostSettings().showStats && statsTimer.expired()) {
        // Average and peak of one direction over the same stretch (whole
        // seconds back to its oldest frame), so the peak is never the smaller.
        const int64_t now = SteadyClock::nowNs();
        const RateMeter::Reading recv = tunReadMeter.reading(1.0, now);
        const RateMeter::Reading send = tunWriteMeter.reading(1.0, now);
        Logger::log(LogLevel::Info,
                    "[%s] [tun] recv avg=%.2fB/sec peak=%.2fB/sec max=%zuB min=%zuB | send avg=%.2fB/sec "
                    "peak=%.2fB/sec max=%zuB min=%zuB",
                    n, recv.average, recv.peak, static_cast<size_t>(tunReadMeter.max()),
                    static_cast<size_t>(tunReadMeter.min()), send.average, send.peak,
                    static_cast<size_t>(tunWriteMeter.max()), static_cast<size_t>(tunWriteMeter.min()));
        statsTimer.restart();
    }

    uint32_t wantSleep =
        (tunWriteMeter.average() <= kIdleRate && tunReadMeter.average() <= kIdleRate) ? kIdleWaitMs : 0;
    if (wantSleep != sleepMs) {
        Logger::log(LogLevel::Debug, "[%s] Set sleep duration: %ums", n, wantSleep);
        sleepMs = wantSleep;
    }
    // A channel that holds nothing unsent has nothing to wait for: a message
    // it refused (or a handler held back) is offered again from the next pass.
    if (queueStalled && channel && !channel->hasPendingSend())
        queueStalled = false;
    lendTun();
    return state == TunnelState::TUNNEL_RUNNING;
}

void TunnelManager::lendTun() {
    // The frames a channel receives go into the adapter from its own
    // receiving thread while the tunnel runs, where it has one and the
    // adapter takes packets from any thread: a run of frames then needs no
    // hand-over to this thread. Else, and outside the running tunnel, this
    // thread writes them (readFromChannel).
    const bool wanted = state == TunnelState::TUNNEL_RUNNING && channel && tun && writer && tun->isOpen() &&
                        tun->sendsFromAnyThread() && !lendRefused;
    if (wanted == writerLent)
        return;
    if (!wanted) {
        takeTunBack();
        return;
    }
    if (channel->lendAdapter(writer.get()))
        writerLent = true;
    else
        lendRefused = true;
}

void TunnelManager::takeTunBack() {
    if (!writerLent || !channel)
        return;
    channel->lendAdapter(nullptr);
    writerLent = false;
    meterAdapterWrites();
}

bool TunnelManager::closeTunSession() {
    takeTunBack();
    return tun->closeSession();
}

void TunnelManager::meterAdapterWrites() {
    if (!writer)
        return;
    adapterWrites.clear();
    writer->takeWrites(adapterWrites);
    for (const AdapterWrite& w : adapterWrites)
        tunWriteMeter.add(w.bytes, w.timeNs);
}

uint32_t TunnelManager::dueInMs(int64_t nowNs) {
    // A connect under way ends by its deadline at the latest.
    if (channel->isConnecting())
        return channel->connectDueMs();
    // The connection init made waits for the first reset: now.
    if (state == TunnelState::RESET && freshConnection)
        return 0;
    // A pause is one wait until it ends (TunnelWait has its end).
    if (isPausing())
        return UINT32_MAX;
    // A server waiting for its peer sleeps until its channel's descriptor
    // shows one (or the channel has something due): one without such a
    // descriptor looks again at the short pace.
    if (awaitsPeer())
        return channel->getTendDescriptor() >= 0 ? UINT32_MAX : kIdleWaitMs;
    // A manager that data cannot wake (a transport or adapter without a wait
    // descriptor), or one that is still connecting, keeps the short pace.
    if (!isActive(state) || channel->getWaitDescriptor() < 0 ||
        (state == TunnelState::TUNNEL_RUNNING && tun && tun->isOpen() && tun->getDescriptor() < 0))
        return kIdleWaitMs;
    double due = kIdleWaitLimitMs / 1000.0;
    auto upTo = [&](double seconds) { due = std::min(due, seconds); };
    auto timerDue = [&](const IntervalTimer& t) {
        if (t.isRunning())
            upTo((static_cast<double>(t.getPeriod()) - t.elapsedMs(nowNs)) / 1000.0);
    };
    if (host && host->hostSettings().showStats)
        timerDue(statsTimer);
    if (settings.mode == AppMode::SERVER) {
        // The peer's handshake: a Ping, its start limit, its Pong limit.
        if (peer && peer->dueNs() != INT64_MAX)
            upTo(static_cast<double>(peer->dueNs() - nowNs) / 1e9);
        if (state == TunnelState::CHANNEL_UP)
            upTo(kChannelUpLimit - channelUpWatch.elapsedSeconds(nowNs));
    } else {
        upTo(kHeartbeatLimit - pingReceivedWatch.elapsedSeconds(nowNs));
    }
    // The adapter's next attempt after it failed to open.
    if (sessionWanted && sessionRetryNs > nowNs)
        upTo(static_cast<double>(sessionRetryNs - nowNs) / 1e9);
    // A millisecond past the limit, which is checked with "more than".
    return due <= 0.0 ? 0 : static_cast<uint32_t>(due * 1000.0) + 1;
}

uint32_t TunnelManager::logDueMs() const {
    // The next count of held-back lines, here, in the channel or in the
    // adapter; none held back: no bound.
    int64_t due = peerLog.msUntilDue();
    for (int64_t other : {channel ? channel->dueMs() : -1, tun ? tun->logDueMs() : -1})
        if (other >= 0 && (due < 0 || other < due))
            due = other;
    return due < 0 ? UINT32_MAX : static_cast<uint32_t>(std::min<int64_t>(due, UINT32_MAX));
}

bool TunnelManager::awaitsPeer() const {
    return state == TunnelState::CONNECT && settings.mode == AppMode::SERVER && channel && !channel->isConnected();
}

TunnelWait::Interest TunnelManager::waitInterest(int64_t nowNs) {
    TunnelWait::Interest in;
    if (!channel || state == TunnelState::STALE_CARD)
        return in;
    in.watched = true;
    in.dueMs = std::min(dueInMs(nowNs), logDueMs());
    // The channel's own descriptor is watched in every state, a pause's too:
    // a server's port brings newcomers whatever the tunnel does.
    in.tendDescriptor = channel->getTendDescriptor();
    if (isPausing()) {
        in.pausing = true;
        in.resumeNs = resumeNs;
        return in;
    }
    // A connect under way: until the socket shows its end (writable, or its
    // error) or its time is over.
    if (channel->isConnecting()) {
        in.channelDescriptor = in.channelSendDescriptor = channel->getSendWaitDescriptor();
        in.channelWrite = true;
        return in;
    }
    // A reset without a pause connects again at the next step.
    if (state == TunnelState::RESET) {
        in.workNow = true;
        return in;
    }
    // A server waiting for its peer: only the channel's own descriptor.
    if (awaitsPeer())
        return in;
    if (sleepMs == 0)
        in.dueMs = std::min(in.dueMs, kBusyWaitMs);
    const bool active = isActive(state);
    // A whole frame in memory, or messages queued that can go: work now.
    if (active && (channel->hasPendingReceive() || isQueueReady())) {
        in.workNow = true;
        return in;
    }
    in.channelDescriptor = channel->getWaitDescriptor();
    in.channelWrite = active && channel->hasPendingSend();
    in.channelSendDescriptor = channel->getSendWaitDescriptor();
    if (state == TunnelState::TUNNEL_RUNNING && tun && tun->isOpen()) {
        in.tunWatched = true;
        in.tunDescriptor = tun->getDescriptor();
    }
    return in;
}

void TunnelManager::sawReadiness(const TunnelWait::Seen& channelSaw, const TunnelWait::Seen& tunSaw,
                                 const TunnelWait::Seen& tendSaw) {
    channelSeen = channelSaw;
    tunSeen = tunSaw;
    tendSeen = tendSaw;
}

void TunnelManager::look() {
    // The channel's own descriptor in one look of kTendLookEvery: a busy
    // tunnel, whose passes never wait, still sees what comes to it within a
    // few passes, and its other looks cost no more than channel and adapter.
    const bool tend = channel && ++looksSinceTend >= kTendLookEvery;
    IoWaiter::Item items[3] = {{channel ? channel->getWaitDescriptor() : -1, true, false},
                               {tun && tun->isOpen() ? tun->getDescriptor() : -1, true, false},
                               {tend ? channel->getTendDescriptor() : -1, true, false}};
    IoWaiter::waitAndMark(items, items[2].descriptor >= 0 ? 3 : 2, 0);
    channelSeen = {items[0].descriptor >= 0, items[0].readable};
    tunSeen = {items[1].descriptor >= 0, items[1].readable};
    if (tend) {
        looksSinceTend = 0;
        tendSeen = {items[2].descriptor >= 0, items[2].readable};
    }
}

bool TunnelManager::connectChannel() {
    if (state != TunnelState::CONNECT)
        return true;
    const char* n = name.c_str();
    if (!channel) {
        state = TunnelState::ERROR;
    } else if (settings.mode == AppMode::SERVER) {
        if (!channel->connect()) {
            Logger::log(LogLevel::Error, "[%s] connectChannel: Error starting Server Channel!", n);
            state = TunnelState::ERROR;
        } else if (!channel->isConnected()) {
            // No peer yet: the server waits for one here, and the run loop's
            // wait watches the channel's own descriptor for it (awaitsPeer).
            return false;
        } else {
            // A peer can make the tunnel reset again and again.
            if (peerLog.allows("connects of the channel", LogLevel::Info))
                Logger::log(LogLevel::Info, "[%s] connectChannel: Server Channel connected OK", n);
            // The peer's handshake: the channel's, complete, or one of our own,
            // which greets it now.
            peer.reset();
            // (A channel of our own is a link that outlives its sessions: the
            // card's mailbox.)
            if (channel->admitsPeers())
                state = channel->takeHandshake(peer) ? state : TunnelState::ERROR;
            else
                peer.emplace(configuration(), SteadyClock::nowNs(), handshakeLimits, ServerHandshake::Link::Shared);
        }
    } else if (settings.mode == AppMode::CLIENT) {
        // The connection init made, else a new one; one under way goes on
        // at each step, which never waits for it: the state stays CONNECT
        // until it is made, and the run loop's wait watches it.
        const bool fresh = freshConnection && channel->isConnected();
        freshConnection = false;
        if (!fresh && !channel->connect())
            state = TunnelState::ERROR;
        else if (channel->isConnecting())
            return true;
    } else {
        state = TunnelState::ERROR;
    }
    if (state != TunnelState::CONNECT)
        return false;
    statsTimer.start();
    for (Stopwatch* w : {&pingSentWatch, &pingReceivedWatch, &pongSentWatch, &pongReceivedWatch, &channelUpWatch})
        w->start();
    sessionWanted = false;
    peerRoleShown = false;
    state = TunnelState::CHANNEL_UP;
    if (peer)
        takePeer();
    return true;
}

void TunnelManager::takePeer() {
    // Its Pong limit counts from its last answer, wherever it gave it.
    pongReceivedWatch.start(peer->heardNs());
    if (!queueHandshakeFrames()) {
        state = TunnelState::ERROR;
        return;
    }
    // One whose handshake is complete has started its end: the tunnel starts.
    if (peer->started()) {
        sayHandshake();
        sameRoleSaid = false;  // a client at last
        sessionWanted = true;
        if (tun && !tun->isOpen() && SteadyClock::nowNs() >= sessionRetryNs)
            startServerSession();
    }
}

void TunnelManager::heartbeat() {
    if (!isActive(state))
        return;
    const char* n = name.c_str();
    if (settings.mode == AppMode::SERVER) {
        if (!peer) {
            state = TunnelState::ERROR;
            return;
        }
        if (!sendPing()) {
            if (peerLog.alsoShows("failed Pings", LogLevel::Warn))
                Logger::log(LogLevel::Warn, "[%s] Channel heartbeat error!", n);
            endPeer();
            return;
        }
        if (state == TunnelState::CHANNEL_UP && channelUpWatch.elapsedSeconds() >= kChannelUpLimit) {
            Logger::log(LogLevel::Warn, "[%s] Tunnel not started for 30sec! Restarting Channel...", n);
            state = TunnelState::ERROR;
            return;
        }
        if (state == TunnelState::CHANNEL_UP && sessionWanted && tun && !tun->isOpen() &&
            SteadyClock::nowNs() >= sessionRetryNs)
            startServerSession();
        // Its handshake's limits: its start, and once it has started, in
        // every state, its answers to the Pings.
        peer->advance(SteadyClock::nowNs());
        if (peer->broken())
            peerBroke();
        return;
    }
    if (state != TunnelState::TUNNEL_RUNNING) {
        if (!channel) {
            Logger::log(LogLevel::Error, "[%s] Channel not connected!", n);
        } else if (channel->isConnected() && !clientConnectSent) {
            Logger::log(LogLevel::Info, "[%s] Send Client Connect Message", n);
            const uint8_t restart = 1;
            MessagePtr m = makeMessage(ClientConnect, 1, &restart);
            if (m) {
                clientConnectSent = true;
                channel->sendMessage(m);
            }
        } else if (sessionWanted && tun && !tun->isOpen() && SteadyClock::nowNs() >= sessionRetryNs) {
            startClientSession();
        }
    }
    if (pingReceivedWatch.elapsedSeconds() > kHeartbeatLimit) {
        Logger::log(LogLevel::Warn, "[%s] No Server heartbeat PING received for %d seconds!", n,
                    static_cast<int>(kHeartbeatLimit));
        state = TunnelState::ERROR;
    }
}

bool TunnelManager::sendPing() {
    if (!channel)
        return false;
    const int64_t now = SteadyClock::nowNs();
    if (!peer || !peer->pingDue(now))
        return true;
    MessagePtr ping = makeMessage(Ping, 0);
    if (!ping)
        return false;
    ZOKResult r = channel->sendMessage(ping);
    // A full socket is not a dead peer: the Ping goes at the next step.
    if (r == TryAgain)
        return true;
    if (r != Ok) {
        // The peer's reset, as often as it likes.
        if (peerLog.allows("failed Pings", LogLevel::Warn))
            Logger::log(LogLevel::Warn, "[%s] Sending PING failed!", name.c_str());
        return false;
    }
    Logger::log(LogLevel::Info, "[%s] Sending PING (t+%f)", name.c_str(), pingSentWatch.elapsedSeconds());
    pingSentWatch.start();
    peer->pingSent(now);
    return true;
}

bool TunnelManager::isChannelReady() {
    if (!channel) {
        Logger::log(LogLevel::Error, "[%s] Channel not connected!", name.c_str());
        return false;
    }
    if (!channel->isConnected())
        return false;
    // What the last wait or look saw, else one look at channel and adapter
    // together (the adapter's question in this pass needs no look of its own).
    if (channel->hasPendingReceive() || channel->getWaitDescriptor() < 0)
        return channel->isRecvReady();
    if (!channelSeen.known)
        look();
    channelSeen.known = false;
    // Seen with nothing to read: this pass's readFromChannel asks the
    // channel nothing (a packet from the adapter goes out without a read of
    // the connection before it).
    channelSeenQuiet = !channelSeen.ready;
    return channelSeen.ready;
}

bool TunnelManager::readFromChannel() {
    if (!isActive(state))
        return false;
    const char* n = name.c_str();
    if (!channel) {
        Logger::log(LogLevel::Error, "[%s] Channel not connected!", n);
        return false;
    }
    if (!channel->isConnected())
        return false;
    if (channelSeenQuiet) {
        channelSeenQuiet = false;
        return true;
    }
    // All complete frames up to a budget, so a busy link costs few passes;
    // a control frame ends the call, so that it is handled before anything
    // that followed it (unless the send queue is stalled: then it waits in
    // the queue, and the IP frames behind it go on into the adapter). The IP
    // frames go into the adapter as one run.
    std::optional<AdapterWriter::Run> toAdapter;
    size_t bytes = 0;
    for (size_t frames = 0; frames < kFramesPerPass && bytes < kBytesPerPass; ++frames) {
        // Where the channel keeps its frames, an IP frame goes from there into
        // the adapter without a message.
        ChannelIF::Frame frame;
        ZOKResult r = channel->receiveFrame(frame);
        if (r == TryAgain)
            return true;
        if (r == TimedOut) {
            channel->onRecvTimeout();
            return true;
        }
        if (r != Ok) {
            if (peerLog.allows("receive errors", LogLevel::Error))
                Logger::log(LogLevel::Error, "[%s] readFromChannel: Error receiving channel Message: %s", n,
                            ZOKResultToString(r).c_str());
            endPeer();
            return false;
        }
        const uint16_t key = frame.key;
        if (!isValidMessageKey(key)) {
            if (peerLog.allows("frames with a key no message has", LogLevel::Error))
                Logger::log(LogLevel::Error, "[%s] readFromChannel: Invalid Message key=%s len=%d", n,
                            messageKeyToString(key).c_str(), frame.length);
            endPeer();
            return false;
        }
        if (tracing())
            Logger::log(LogLevel::Trace, "[%s] readFromChannel: key=%s len=%d", n, messageKeyToString(key).c_str(),
                        frame.length);
        if (key != static_cast<uint16_t>(IP)) {
            MessagePtr message = std::move(frame.message);
            if (!message && Message::create(key, frame.length, frame.payload, message) != Ok) {
                state = TunnelState::ERROR;
                return false;
            }
            message->markFromPeer();
            sendQueue.push(message);
            return true;
        }
        bytes += Message::kHeaderSize + frame.length;
        if (tun && tun->isOpen() && writer && frame.length > 0) {
            if (!toAdapter)
                toAdapter.emplace(*writer);
            if (toAdapter->write(frame.payload, frame.length) == Ok && tracing())
                Logger::log(LogLevel::Trace, "[%s] handleMessageIP: Wrote tun msg with len %d", n, frame.length);
        }
        // Without a whole frame in memory, the next receive would only ask
        // the socket again: the next pass does.
        if (!channel->hasPendingReceive())
            return true;
    }
    return true;
}

// The frames sent while it lives leave the channel together, when it ends.
class TunnelManager::SendBatch {
public:
    explicit SendBatch(TunnelManager& manager) : manager(manager) {
        if (manager.channel)
            manager.channel->beginSendBatch();
    }
    ~SendBatch() { manager.endSendBatch(); }
    SendBatch(const SendBatch&) = delete;
    SendBatch& operator=(const SendBatch&) = delete;

private:
    TunnelManager& manager;
};

bool TunnelManager::readFromTunnel() {
    const char* n = name.c_str();
    if (state != TunnelState::TUNNEL_RUNNING) {
        // Said once for each state it is asked in, not at every pass: a
        // pass that has nothing to do writes no line, whatever the level.
        if (notReadyState != state) {
            notReadyState = state;
            Logger::log(LogLevel::Trace, "[%s] readFromTunnel: Tunnel %d not ready! State=%d", n,
                        tun ? tun->getId() : -1, static_cast<int>(state));
        }
        return false;
    }
    notReadyState = TunnelState::TUNNEL_RUNNING;
    if (!tun || !tun->isOpen()) {
        // A server that asks a running client for its details again closes
        // the client's session, and the tunnel still runs: every frame it
        // sends after that brings a pass here, as often as it likes.
        if (peerLog.allows(kClosedSessionReads, LogLevel::Error))
            Logger::log(LogLevel::Error, "[%s] readFromTunnel: Tunnel %d not connected!", n, tun ? tun->getId() : -1);
        return false;
    }
    // Packets up to a budget while the queue has room (the first one is read
    // in any case, and dropped when the queue is full). While nothing waits
    // in the queue a packet goes into the channel at once, as a frame made
    // from the adapter's own bytes; one the channel cannot take now, and every
    // packet behind it, waits in the queue as a message, in order.
    const int64_t now = SteadyClock::nowNs();
    SendBatch batch(*this);
    size_t bytes = 0;
    for (size_t packets = 0; packets < kPacketsPerPass && bytes < kBytesPerPass; ++packets) {
        if (packets > 0 && sendQueue.size() >= kQueueCapacity)
            return true;
        const uint8_t* packet = nullptr;
        size_t length = 0;
        ZOKResult r = tun->receivePacket(packet, length);
        if (r == Ok) {
            const size_t frame = length + Message::kHeaderSize;
            tunReadMeter.add(frame, now);
            bytes += frame;
            if (tracing())
                Logger::log(LogLevel::Trace, "[%s] readFromTunnel: Read message from tunnel %d with len=%d", n,
                            tun->getId(), static_cast<int>(length));
            ZOKResult sent = TryAgain;
            if (sendQueue.size() == 0 && !queueStalled && channel)
                sent = channel->sendFrame(static_cast<uint16_t>(IP), packet, length);
            if (sent != Ok) {
                if (sendQueue.size() == 0 && !queueStalled)
                    noteSendFailure(sent);
                MessagePtr message;
                if (isActive(state) && Message::create(static_cast<uint16_t>(IP), length, packet, message) == Ok)
                    sendQueue.push(message);
            }
            tun->releasePacket(packet);
            if (!isActive(state))
                return false;
            continue;
        }
        // A packet ignored: look for the next. Null or TryAgain: nothing waiting.
        if (r == NotImplemented)
            continue;
        if (r == Null || r == TryAgain)
            return true;
        if (r == NotFound && tun->isGone()) {
            sayAdapterGone();
            state = TunnelState::ERROR;
            return false;
        }
        Logger::log(LogLevel::Error, "[%s] readFromTunnel: Error receiving tunnel %d Message: Result=%s (%d)", n,
                    tun->getId(), ZOKResultToString(r).c_str(), static_cast<int>(r));
        state = TunnelState::ERROR;
        return false;
    }
    return true;
}

void TunnelManager::sayAdapterGone() {
    if (adapterGoneSaid)
        return;
    adapterGoneSaid = true;
    // Whoever deletes adapters may do so as often as they like.
    if (!peerLog.allows("adapters gone", LogLevel::Error))
        return;
    const std::string adapter = tun->getInterfaceName();
    Logger::log(LogLevel::Error,
                "[%s] The adapter%s%s is gone (its interface was deleted): the tunnel resets and makes it anew",
                name.c_str(), adapter.empty() ? "" : " ", adapter.c_str());
}

void TunnelManager::noteSendFailure(ZOKResult r) {
    const char* n = name.c_str();
    if (r == TimedOut) {
        Logger::log(LogLevel::Trace, "[%s] Timed Out handling Channel Message!", n);
        channel->onSendTimeout();
    } else if (r == TryAgain) {
        Logger::log(LogLevel::Trace, "[%s] Try Again handling Channel Message...", n);
    } else if (r == NetworkError || r == NotConfigured || r == IoError) {
        // The connection is gone, or a frame broke off on the way (the
        // transport is out of step); the reset empties the queue.
        if (peerLog.allows("failed sends", LogLevel::Error))
            Logger::log(LogLevel::Error, "[%s] Channel send failed: %s", n, ZOKResultToString(r).c_str());
        endPeer();
        return;
    }
    queueStalled = true;
}

bool TunnelManager::handleQueue() {
    if (!isActive(state))
        return false;
    const char* n = name.c_str();
    SendBatch batch(*this);
    // Each entry is offered once per step at most: a message that cannot go
    // now waits for the next step, so the heartbeat checks keep running.
    queueStalled = false;
    while (sendQueue.size() > 0 && isActive(state)) {
        MessagePtr message = sendQueue.front();
        if (!message) {
            Logger::log(LogLevel::Trace, "[%s] Channel Message is NULL!", n);
            state = TunnelState::ERROR;
            return false;
        }
        if (tracing())
            Logger::log(LogLevel::Trace, "[%s] Channel Message: key=%s len=%d", n,
                        messageKeyToString(message->getKey()).c_str(), message->getSize());
        const uint16_t key = message->getKey();
        const bool fromPeer = message->isFromPeer();
        // What a control message makes this end log counts against its
        // kind, so that no peer can flood the log: those from the peer, and
        // this end's own, which answer them.
        std::optional<LogLimiter::Event> peerEvent;
        if (key != static_cast<uint16_t>(IP))
            peerEvent.emplace(
                peerLog, messageKeyToString(key) + (fromPeer ? " messages from the peer" : " messages to the peer"));
        if (fromPeer) {
            // Only a peer of this end's own role sends that; the reset
            // empties the queue.
            if (showsRole(settings.mode, key)) {
                meetPeerOfOwnRole(key);
                return true;
            }
            if (roleTakes(settings.mode, key))
                peerRoleShown = true;
        }
        ZOKResult r;
        const uint64_t peerBefore = peerChanges;
        if (settings.mode == AppMode::SERVER) {
            r = handleServerMessage(message);
        } else if (settings.mode == AppMode::CLIENT) {
            r = handleClientMessage(message);
        } else {
            r = NotImplemented;
        }
        // The message ended its peer, and the queue was the old peer's.
        if (peerChanges != peerBefore)
            return true;
        if (r == InvalidArgument || r == NotConfigured || r == NotImplemented) {
            if (!channel) {
                state = TunnelState::ERROR;
                return false;
            }
            // Not taken here. One of this end's own leaves; one from the peer
            // goes back only when the peer's role takes its key and the peer
            // has shown that it has that role, so that a message neither end
            // takes, or one between two ends of one role, never travels to
            // and fro.
            if (fromPeer && !(peerRoleShown && peerTakes(key))) {
                if (peerLog.shows(LogLevel::Warn))
                    Logger::log(LogLevel::Warn, "[%s] %s message from the peer not taken; dropped", n,
                                messageKeyToString(key).c_str());
                r = Ok;
            } else {
                r = channel->sendMessage(message);
            }
        }
        if (r != Ok) {
            noteSendFailure(r);
            return true;
        }
        if (tracing())
            Logger::log(LogLevel::Trace, "[%s] Handled Message %s", n, messageKeyToString(message->getKey()).c_str());
        sendQueue.pop();
        if (restartRequested)
            restartProtocol();
    }
    return true;
}

void TunnelManager::endSendBatch() {
    if (!channel)
        return;
    ZOKResult r = channel->endSendBatch();
    if (r != Ok && isActive(state)) {
        if (peerLog.allows("failed sends", LogLevel::Error))
            Logger::log(LogLevel::Error, "[%s] Channel send failed: %s", name.c_str(), ZOKResultToString(r).c_str());
        endPeer();
    }
}

bool TunnelManager::pushMessage(MessageKey key, const std::string& payload) {
    MessagePtr m = makeMessage(key, payload.size(), payload.empty() ? nullptr : payload.data());
    if (!m)
        return false;
    sendQueue.push(m);
    return true;
}

bool TunnelManager::isQueueReady() const { return isActive(state) && sendQueue.size() > 0 && !queueStalled; }

bool TunnelManager::isTunnelReady() {
    if (!tun || !tun->isOpen() || !tun->isRecvReady())
        return false;
    // An adapter that offers a wait descriptor is ready only while a packet waits.
    if (tun->getDescriptor() < 0)
        return true;
    if (!tunSeen.known)
        look();
    tunSeen.known = false;
    return tunSeen.ready;
}
