#include "tunnel_manager.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "channel_factory.h"
#include "io_waiter.h"
#include "logger.h"
#include "quillor_app.h"
#include "steady_clock.h"
#include "windows_tun.h"

using enum ZOKResult;
using enum MessageKey;

namespace {

// Every manager of the process, for the shared pacing wait. Touched only on
// the run-loop thread.
std::vector<TunnelManager*>& registry() {
    static std::vector<TunnelManager*> all;
    return all;
}

// The daemon's message-protocol number, as the channel details carry it.
constexpr int kMessageProtocol = 0;

bool isActive(TunnelState s) { return s == TunnelState::CHANNEL_UP || s == TunnelState::TUNNEL_RUNNING; }

// Per-packet trace lines only when they are written: their arguments cost
// more than the packet's own work.
bool tracing() { return Logger::getLevel() == LogLevel::Trace; }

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

// Peer text as a log line may show it: control bytes (line ends, terminal
// escapes) as \xNN, so a peer can neither forge lines nor drive the console.
std::string loggable(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

TunnelManager::TunnelManager(const std::string& name, const QuillorSettings& settings, QuillorApp* app,
                             CardEntryPtr card)
    : TunnelManager(name, settings, app, makeChannel(settings, std::move(card)),
                    std::make_unique<WindowsTun>(settings.mode == AppMode::SERVER)) {}

TunnelManager::TunnelManager(const std::string& name, const QuillorSettings& settings, QuillorApp* app,
                             std::unique_ptr<ChannelIF> channel, std::unique_ptr<TunIF> tun)
    : name(name), channel(std::move(channel)), tun(std::move(tun)), app(app), settings(settings) {
    if (this->tun)
        this->tun->setSubnetMask(settings.subnetMask);
    registry().push_back(this);
}

TunnelManager::~TunnelManager() {
    // The channel's thread lets go of the adapter before either goes.
    takeTunBack();
    Logger::log(LogLevel::Info, "[%s] ChanSendQ: MaxSize=%zu MaxMessageSize=%zu", name.c_str(), sendQueue.getMaxSize(),
                sendQueue.getMaxMessageSize());
    // The tunnel's network is free for the next one (or for its card, back).
    if (networkHeld && app)
        app->releaseTunnelNetwork(network);
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool TunnelManager::init() {
    if (!channel || !tun)
        return false;
    if (settings.mode == AppMode::SERVER) {
        if (!configureTun() || !channel->initServer() || !tun->open())
            return false;
    } else {
        if (!channel->initClient() || !tun->open())
            return false;
        // The connection just made is the tunnel's first: the first reset
        // keeps it rather than dropping it unused and connecting again.
        freshConnection = channel->isConnected();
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
    meterAdapterWrites();
    const char* n = name.c_str();
    if (state == TunnelState::RESET && resumeNs != 0) {
        // The pause after an error is a real one: a closed or refusing peer is
        // always "ready", so waiting for work would end it at once. Other
        // managers' work still ends this step's wait.
        const int64_t left = resumeNs - SteadyClock::nowNs();
        if (left > 0) {
            waitForWork(std::min<uint32_t>(kIdleWaitMs, static_cast<uint32_t>((left + 999999) / 1000000)));
            return false;
        }
        resumeNs = 0;
    }
    if (state == TunnelState::RESET) {
        pingTimer.stop();
        statsTimer.stop();
        for (Stopwatch* w : {&channelUpWatch, &pingSentWatch, &pingReceivedWatch, &pongSentWatch, &pongReceivedWatch})
            w->reset();
        sendQueue.clear();
        restartRequested = false;
        channelSeen = tunSeen = {};
        Logger::log(LogLevel::Warn, "[%s] Stopping Channel...", n);
        if (!channel) {
            Logger::log(LogLevel::Error, "[%s] Channel not connected!", n);
        } else if (channel->isConnected() && !freshConnection && !channel->stop()) {
            state = TunnelState::ERROR;
        }
        Logger::log(LogLevel::Warn, "[%s] Stopping Tunnel...", n);
        if (tun && tun->isOpen() && !closeTunSession())
            state = TunnelState::ERROR;
        if (state != TunnelState::ERROR)
            state = TunnelState::CONNECT;
    }

    connectChannel();
    heartbeat();

    // Finish a frame the socket took only in part before anything else.
    if (isActive(state) && channel && channel->hasPendingSend()) {
        ZOKResult r = channel->flush();
        if (r != Ok && r != TryAgain) {
            Logger::log(LogLevel::Error, "[%s] Sending to channel failed: %s", n, ZOKResultToString(r).c_str());
            state = TunnelState::ERROR;
        }
        // The socket took all it held: a message it could not take may go now.
        if (r == Ok)
            queueStalled = false;
    }

    if (state == TunnelState::ERROR) {
        Logger::log(LogLevel::Error, "[%s] TunnelManager error state encountered!", n);
        if (settings.mode == AppMode::CLIENT)
            clientConnectSent = false;
        state = TunnelState::RESET;
        // A server waits for its next client at the same pace; a client backs
        // off while its reconnects keep failing.
        if (settings.mode == AppMode::CLIENT && errorPauseMs > 0)
            errorPauseMs = std::min(errorPauseMs * 2, kMaxReconnectPauseMs);
        else
            errorPauseMs = kErrorWaitMs;
        resumeNs = SteadyClock::nowNs() + static_cast<int64_t>(errorPauseMs) * 1000000;
    }
    if (state == TunnelState::TUNNEL_RUNNING)
        errorPauseMs = 0;

    if (app && app->settings.showStats && statsTimer.expired()) {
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
    // An idle step waits for data, or until some manager has something due.
    if (sleepMs)
        waitForWork(kIdleWaitLimitMs);
    // A channel that holds nothing unsent has nothing to wait for: a message
    // it refused (or a handler held back) is offered again from the next pass.
    if (queueStalled && channel && !channel->hasPendingSend())
        queueStalled = false;
    lendTun();
    return state == TunnelState::TUNNEL_RUNNING;
}

void TunnelManager::lendTun() {
    TunIF* wanted = state == TunnelState::TUNNEL_RUNNING && channel && tun && tun->isOpen() &&
                            tun->sendsFromAnyThread() && !lendRefused
                        ? tun.get()
                        : nullptr;
    if (wanted == lentTun)
        return;
    if (wanted == nullptr) {
        takeTunBack();
        return;
    }
    if (channel->lendAdapter(wanted))
        lentTun = wanted;
    else
        lendRefused = true;
}

void TunnelManager::takeTunBack() {
    if (lentTun == nullptr || !channel)
        return;
    channel->lendAdapter(nullptr);
    lentTun = nullptr;
    meterAdapterWrites();
}

bool TunnelManager::closeTunSession() {
    takeTunBack();
    return tun->closeSession();
}

void TunnelManager::meterAdapterWrites() {
    if (!channel)
        return;
    adapterWrites.clear();
    channel->takeAdapterWrites(adapterWrites);
    for (const AdapterWrite& w : adapterWrites)
        tunWriteMeter.add(w.bytes, w.timeNs);
}

uint32_t TunnelManager::dueInMs(int64_t nowNs) {
    // A manager that data cannot wake (a transport or adapter without a wait
    // descriptor), or one that is still connecting, keeps the short pace.
    if (!isActive(state) || channel->getWaitDescriptor() < 0 ||
        (state == TunnelState::TUNNEL_RUNNING && tun && tun->isOpen() && tun->getDescriptor() < 0))
        return kIdleWaitMs;
    // Nor does a newcomer wake a server whose peer has not completed the
    // handshake: it looks for one at the short pace.
    if (settings.mode == AppMode::SERVER && state == TunnelState::CHANNEL_UP && !handshakeDone)
        return kIdleWaitMs;
    double due = kIdleWaitLimitMs / 1000.0;
    auto upTo = [&](double seconds) { due = std::min(due, seconds); };
    auto timerDue = [&](const IntervalTimer& t) {
        if (t.isRunning())
            upTo((static_cast<double>(t.getPeriod()) - t.elapsedMs(nowNs)) / 1000.0);
    };
    if (app && app->settings.showStats)
        timerDue(statsTimer);
    if (settings.mode == AppMode::SERVER) {
        timerDue(pingTimer);
        if (state == TunnelState::TUNNEL_RUNNING)
            upTo(kHeartbeatLimit - pongReceivedWatch.elapsedSeconds(nowNs));
        else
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

void TunnelManager::waitForWork(uint32_t timeoutMs) {
    const int64_t now = SteadyClock::nowNs();
    std::vector<IoWaiter::Item> items;
    // Which manager each item is, and whether it is its adapter.
    std::vector<std::pair<TunnelManager*, bool>> owners;
    int64_t earliestResumeNs = 0;
    for (TunnelManager* m : registry())
        m->channelSeen = m->tunSeen = {};
    for (TunnelManager* m : registry()) {
        if (!m->channel || m->state == TunnelState::STALE_CARD)
            continue;
        timeoutMs = std::min(timeoutMs, m->dueInMs(now));
        // A pausing manager's channel is not watched (a dead connection stays
        // readable); the wait ends no later than its pause.
        if (m->isPausing()) {
            if (earliestResumeNs == 0 || m->resumeNs < earliestResumeNs)
                earliestResumeNs = m->resumeNs;
            continue;
        }
        bool active = isActive(m->state);
        // A whole frame in memory, or messages queued that can go: work now.
        if (active && (m->channel->hasPendingReceive() || m->isQueueReady()))
            return;
        items.push_back({m->channel->getWaitDescriptor(), true, active && m->channel->hasPendingSend()});
        owners.emplace_back(m, false);
        if (m->state == TunnelState::TUNNEL_RUNNING && m->tun && m->tun->isOpen()) {
            items.push_back({m->tun->getDescriptor(), true, false});
            owners.emplace_back(m, true);
        }
    }
    if (earliestResumeNs != 0) {
        const int64_t left = std::max<int64_t>(earliestResumeNs - SteadyClock::nowNs(), 0);
        timeoutMs = static_cast<uint32_t>(std::min<int64_t>(timeoutMs, (left + 999999) / 1000000));
    }
    IoWaiter::waitAndMark(items.data(), items.size(), timeoutMs);
    // What the wait saw answers the readiness questions of the next pass.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].descriptor >= 0)
            (owners[i].second ? owners[i].first->tunSeen : owners[i].first->channelSeen) = {true, items[i].readable};
    }
}

void TunnelManager::look() {
    IoWaiter::Item items[2] = {{channel ? channel->getWaitDescriptor() : -1, true, false},
                               {tun && tun->isOpen() ? tun->getDescriptor() : -1, true, false}};
    IoWaiter::waitAndMark(items, 2, 0);
    channelSeen = {items[0].descriptor >= 0, items[0].readable};
    tunSeen = {items[1].descriptor >= 0, items[1].readable};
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
            state = TunnelState::ERROR;
        } else {
            Logger::log(LogLevel::Info, "[%s] connectChannel: Server Channel connected OK", n);
            if (!pushMessage(ReqChannelDetail, {}))
                state = TunnelState::ERROR;
        }
    } else if (settings.mode == AppMode::CLIENT) {
        const bool fresh = freshConnection && channel->isConnected();
        freshConnection = false;
        if (!fresh && !channel->connect())
            state = TunnelState::ERROR;
    } else {
        state = TunnelState::ERROR;
    }
    if (state != TunnelState::CONNECT)
        return false;
    statsTimer.start();
    pingTimer.start();
    for (Stopwatch* w : {&pingSentWatch, &pingReceivedWatch, &pongSentWatch, &pongReceivedWatch, &channelUpWatch})
        w->start();
    handshakeDone = false;
    sessionWanted = false;
    connectedNs = SteadyClock::nowNs();
    state = TunnelState::CHANNEL_UP;
    return true;
}

void TunnelManager::heartbeat() {
    if (!isActive(state))
        return;
    const char* n = name.c_str();
    if (settings.mode == AppMode::SERVER) {
        if (!sendPing()) {
            Logger::log(LogLevel::Warn, "[%s] Channel heartbeat error!", n);
            state = TunnelState::ERROR;
        } else if (state == TunnelState::CHANNEL_UP && channelUpWatch.elapsedSeconds() >= kChannelUpLimit) {
            Logger::log(LogLevel::Warn, "[%s] Tunnel not started for 30sec! Restarting Channel...", n);
            state = TunnelState::ERROR;
        } else if (state == TunnelState::CHANNEL_UP && !handshakeDone) {
            checkHandshake();
        } else if (state == TunnelState::CHANNEL_UP && sessionWanted && tun && !tun->isOpen() &&
                   SteadyClock::nowNs() >= sessionRetryNs) {
            startServerSession();
        }
        if (state == TunnelState::TUNNEL_RUNNING) {
            double since = pongReceivedWatch.elapsedSeconds();
            if (since > kHeartbeatLimit) {
                Logger::log(LogLevel::Warn, "[%s] No Client heartbeat PONG received for %d seconds (t+%f)!", n,
                            static_cast<int>(kHeartbeatLimit), since);
                state = TunnelState::ERROR;
            }
        }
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
    if (!pingTimer.isRunning() || !pingTimer.expired())
        return true;
    MessagePtr ping = makeMessage(Ping, 0);
    if (!ping)
        return false;
    ZOKResult r = channel->sendMessage(ping);
    // A full socket is not a dead peer: the Ping goes at the next step.
    if (r == TryAgain)
        return true;
    if (r != Ok) {
        Logger::log(LogLevel::Warn, "[%s] Sending PING failed!", name.c_str());
        return false;
    }
    Logger::log(LogLevel::Info, "[%s] Sending PING (t+%f)", name.c_str(), pingSentWatch.elapsedSeconds());
    pingSentWatch.start();
    pingTimer.restart();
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
    // All complete frames up to a budget, so a busy link costs few passes;
    // a control frame ends the call, so that it is handled before anything
    // that followed it.
    const int64_t now = SteadyClock::nowNs();
    size_t bytes = 0;
    for (size_t frames = 0; frames < kFramesPerPass && bytes < kBytesPerPass; ++frames) {
        MessagePtr message;
        ZOKResult r = channel->receive(message, false);
        if (r == TryAgain)
            return true;
        if (r == TimedOut) {
            channel->onRecvTimeout();
            return true;
        }
        if (r != Ok || !message) {
            Logger::log(LogLevel::Error, "[%s] readFromChannel: Error receiving channel Message: %s", n,
                        ZOKResultToString(r).c_str());
            state = TunnelState::ERROR;
            return false;
        }
        uint16_t key = message->getKey();
        if (!isValidMessageKey(key)) {
            Logger::log(LogLevel::Error, "[%s] readFromChannel: Invalid Message key=%s len=%d", n,
                        messageKeyToString(key).c_str(), message->getLength());
            state = TunnelState::ERROR;
            return false;
        }
        if (tracing())
            Logger::log(LogLevel::Trace, "[%s] readFromChannel: key=%s len=%d", n, messageKeyToString(key).c_str(),
                        message->getLength());
        if (key != static_cast<uint16_t>(IP)) {
            message->markFromPeer();
            sendQueue.push(message);
            return true;
        }
        bytes += message->getSize();
        if (tun && tun->isOpen() && message->getPayloadLength() > 0 && tun->sendMsg(message) == Ok) {
            tunWriteMeter.add(message->getSize(), now);
            if (tracing())
                Logger::log(LogLevel::Trace, "[%s] handleMessageIP: Wrote tun msg with len %d", n,
                            message->getLength());
        }
        // Without a whole frame in memory, the next receive would only ask
        // the socket again: the next pass does.
        if (!channel->hasPendingReceive())
            return true;
    }
    return true;
}

bool TunnelManager::readFromTunnel() {
    const char* n = name.c_str();
    if (state != TunnelState::TUNNEL_RUNNING) {
        Logger::log(LogLevel::Trace, "[%s] readFromTunnel: Tunnel %d not ready! State=%d", n, tun ? tun->getId() : -1,
                    static_cast<int>(state));
        return false;
    }
    if (!tun || !tun->isOpen()) {
        Logger::log(LogLevel::Error, "[%s] readFromTunnel: Tunnel %d not connected!", n, tun ? tun->getId() : -1);
        return false;
    }
    // Packets up to a budget while the queue has room (the first one is read
    // in any case, and dropped when the queue is full).
    const int64_t now = SteadyClock::nowNs();
    size_t bytes = 0;
    for (size_t packets = 0; packets < kPacketsPerPass && bytes < kBytesPerPass; ++packets) {
        if (packets > 0 && sendQueue.size() >= kQueueCapacity)
            return true;
        MessagePtr message;
        ZOKResult r = tun->recvMsg(message);
        if (r == Ok && message) {
            tunReadMeter.add(message->getSize(), now);
            bytes += message->getSize();
            if (tracing())
                Logger::log(LogLevel::Trace, "[%s] readFromTunnel: Read message from tunnel %d with len=%d", n,
                            tun->getId(), message->getLength());
            sendQueue.push(message);
            continue;
        }
        // A packet ignored: look for the next. Ok without a packet is an empty
        // read, Null or TryAgain nothing waiting.
        if (r == NotImplemented)
            continue;
        if (r == Ok || r == Null || r == TryAgain)
            return true;
        Logger::log(LogLevel::Error, "[%s] readFromTunnel: Error receiving tunnel %d Message: Result=%s (%d)", n,
                    tun->getId(), ZOKResultToString(r).c_str(), static_cast<int>(r));
        state = TunnelState::ERROR;
        return false;
    }
    return true;
}

bool TunnelManager::handleQueue() {
    if (!isActive(state))
        return false;
    const char* n = name.c_str();
    // The frames of this pass leave the channel together, when it ends.
    struct SendBatch {
        TunnelManager& manager;
        ~SendBatch() { manager.endSendBatch(); }
    };
    if (channel)
        channel->beginSendBatch();
    SendBatch batch{*this};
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
        ZOKResult r;
        if (settings.mode == AppMode::SERVER) {
            r = handleServerMessage(message);
        } else if (settings.mode == AppMode::CLIENT) {
            r = handleClientMessage(message);
        } else {
            r = NotImplemented;
        }
        if (r == InvalidArgument || r == NotConfigured || r == NotImplemented) {
            if (!channel) {
                state = TunnelState::ERROR;
                return false;
            }
            // Not taken here. One of this end's own leaves; one from the peer
            // goes back only when the peer's role takes its key, so that a
            // message neither end takes never travels to and fro.
            if (message->isFromPeer() && !peerTakes(message->getKey())) {
                Logger::log(LogLevel::Warn, "[%s] %s message from the peer not taken; dropped", n,
                            messageKeyToString(message->getKey()).c_str());
                r = Ok;
            } else {
                r = channel->sendMessage(message);
            }
        }
        if (r != Ok) {
            if (r == TimedOut) {
                Logger::log(LogLevel::Trace, "[%s] Timed Out handling Channel Message!", n);
                channel->onSendTimeout();
            } else if (r == TryAgain) {
                Logger::log(LogLevel::Trace, "[%s] Try Again handling Channel Message...", n);
            } else if (r == NetworkError || r == NotConfigured || r == IoError) {
                // The connection is gone, or a frame broke off on the way
                // (the transport is out of step); the reset empties the queue.
                Logger::log(LogLevel::Error, "[%s] Channel send failed: %s", n, ZOKResultToString(r).c_str());
                state = TunnelState::ERROR;
            }
            queueStalled = true;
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
        Logger::log(LogLevel::Error, "[%s] Channel send failed: %s", name.c_str(), ZOKResultToString(r).c_str());
        state = TunnelState::ERROR;
    }
}

void TunnelManager::checkHandshake() {
    // A peer that connects and never completes the handshake must not hold
    // the port: after a grace a waiting newcomer takes its place, and after
    // the limit it is dropped. A peer that completed it is never displaced.
    const int64_t elapsedMs = (SteadyClock::nowNs() - connectedNs) / 1000000;
    if (elapsedMs >= handshakeGraceMs && channel->takeWaitingPeer()) {
        Logger::log(LogLevel::Warn, "[%s] A new client takes the place of one that did not complete the handshake",
                    name.c_str());
        connectedNs = SteadyClock::nowNs();
        restartRequested = false;
        restartProtocol();
    } else if (elapsedMs >= handshakeLimitMs) {
        Logger::log(LogLevel::Warn, "[%s] Client did not complete the handshake within %u ms; dropping it",
                    name.c_str(), handshakeLimitMs);
        state = TunnelState::ERROR;
    }
}

void TunnelManager::restartProtocol() {
    // Same connection, fresh session: drop what the old one still had queued,
    // close the adapter session and ask for the client's details again.
    restartRequested = false;
    sessionWanted = false;
    sendQueue.clear();
    if (tun && tun->isOpen())
        closeTunSession();
    state = TunnelState::CHANNEL_UP;
    channelUpWatch.start();
    pongReceivedWatch.start();
    if (!pushMessage(ReqChannelDetail, {}))
        state = TunnelState::ERROR;
}

bool TunnelManager::pushMessage(MessageKey key, const std::string& payload) {
    MessagePtr m = makeMessage(key, payload.size(), payload.empty() ? nullptr : payload.data());
    if (!m)
        return false;
    sendQueue.push(m);
    return true;
}

ZOKResult TunnelManager::protocolError(const char* what) {
    Logger::log(LogLevel::Error, "[%s] Protocol error: %s; resetting the tunnel", name.c_str(), what);
    state = TunnelState::ERROR;
    return Ok;  // consumed: the reset empties the queue
}

ZOKResult TunnelManager::handleServerMessage(const MessagePtr& message) {
    switch (static_cast<MessageKey>(message->getKey())) {
    case Pong:
        Logger::log(LogLevel::Info, "[%s] Got Client PONG (t+%f)", name.c_str(), pongReceivedWatch.elapsedSeconds());
        pongReceivedWatch.start();
        return Ok;
    case ChannelDetail: return handleMessage_ChannelDetail(message);
    case NoOp: return handleMessage_NoOp(message);
    case ClientConnect:
        if (message->getPayloadLength() >= 1 && message->getPayload()[0] == 1) {
            Logger::log(LogLevel::Warn, "[%s] Received Client restart message", name.c_str());
            restartRequested = true;
        }
        return Ok;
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
        Logger::log(LogLevel::Info, "[%s] Got Server PING. Sending PONG... (t+%f)", n, pongSentWatch.elapsedSeconds());
        pingReceivedWatch.start();
        pongSentWatch.start();
        return pushMessage(Pong, {}) ? Ok : Null;
    }
    case ReqChannelDetail: return handleMessageReqChannelDetail(message);
    case ChannelDetail: Logger::log(LogLevel::Info, "[%s] Client got Channel Details!", n); return NotImplemented;
    case UpdateChannelConfig: return handleMessage_UpdateChannelConfig(message);
    default:
        Logger::log(LogLevel::Trace, "[%s] Client::handleMessage: Unsupported Message key %d", n, key);
        return NotImplemented;
    }
}

ZOKResult TunnelManager::handleMessageReqChannelDetail(const MessagePtr&) {
    const char* n = name.c_str();
    Logger::log(LogLevel::Info,
                "[%s] TunnelManager::handleMessageReqChannelDetail: Sending Channel details to server...", n);
    if (tun && tun->isOpen()) {
        Logger::log(LogLevel::Info, "[%s] Stop existing tunnel", n);
        closeTunSession();
    }
    nlohmann::json details = {{"messageProtocol", kMessageProtocol}};
    return pushMessage(ChannelDetail, details.dump()) ? Ok : Null;
}

ZOKResult TunnelManager::handleMessage_ChannelDetail(const MessagePtr& message) {
    const char* n = name.c_str();
    if (!tun)
        return Null;
    Logger::log(LogLevel::Debug, "[%s] handleMessage_ChannelDetail", n);
    if (settings.mode == AppMode::CLIENT)
        return NotImplemented;
    std::string text = payloadText(message);
    Logger::log(LogLevel::Info, "[%s] handleMessage_ChannelDetail: Incoming Message JSON=", n);
    Logger::log(LogLevel::Info, "[%s] %s", n, loggable(text).c_str());
    nlohmann::json value = parsePayload(text);
    if (value.is_discarded())
        return protocolError("channel details are not JSON");
    if (!value.is_object() || !value.contains("messageProtocol")) {
        Logger::log(LogLevel::Error, "[%s] Client Message Protocol not found!", n);
        return NotConfigured;
    }
    // The protocol number is an integer: neither a boolean nor a fraction is
    // taken for one.
    const nlohmann::json& field = value["messageProtocol"];
    if (!field.is_number_integer())
        return protocolError("\"messageProtocol\" is not an integer");
    const long long protocol =
        field.is_number_unsigned() && field.get<unsigned long long>() > LLONG_MAX ? LLONG_MAX : field.get<long long>();
    if (protocol != kMessageProtocol) {
        Logger::log(LogLevel::Error, "[%s] Server-Client Message Protocol mismatch: server=%d client=%lld", n,
                    kMessageProtocol, protocol);
        return NotConfigured;
    }
    Logger::log(LogLevel::Info, "[%s] Client Message Protocol version %d OK", n, kMessageProtocol);
    handshakeDone = true;
    nlohmann::json config = {{"tunnelIp", tun->getP2pAddress()}};
    std::string out = config.dump();
    Logger::log(LogLevel::Info, "[%s] handleMessage_ChannelDetail: Outgoing Message JSON=", n);
    Logger::log(LogLevel::Info, "[%s] %s", n, out.c_str());
    if (!pushMessage(UpdateChannelConfig, out))
        return Null;
    Logger::log(LogLevel::Info, "[%s] handleMessage_ChannelDetail: Client Message created", n);
    return Ok;
}

ZOKResult TunnelManager::handleMessage_UpdateChannelConfig(const MessagePtr& message) {
    const char* n = name.c_str();
    if (!message || !app)
        return Null;  // the address goes to the application
    std::string text = payloadText(message);
    Logger::log(LogLevel::Info, "[%s] handleMessage_UpdateChannelConfig: Message JSON: %s", n, loggable(text).c_str());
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
        Logger::log(LogLevel::Error,
                    "[%s] handleMessage_UpdateChannelConfig: Refused tunnel IP %s (not a client address of the "
                    "networks from %s/%s on)",
                    n, loggable(ip).c_str(), app->settings.baseTunnelIp.toString().c_str(),
                    app->settings.subnetMask.toString().c_str());
        return protocolError("refused tunnel address");
    }
    app->tunnelAddress = address;
    Logger::log(LogLevel::Info, "[%s] handleMessage_UpdateChannelConfig: Tunnel IP: %s", n, loggable(ip).c_str());
    if (!pushMessage(NoOp, {}))
        return Null;
    if (!configureTun())
        return NotConfigured;
    if (!tun->isOpen() && tun->openSession())
        state = TunnelState::TUNNEL_RUNNING;
    return Ok;
}

ZOKResult TunnelManager::handleMessage_NoOp(const MessagePtr& message) {
    if (!message || !tun)
        return Null;
    Logger::log(LogLevel::Debug, "[%s] handleMessage_NoOp", name.c_str());
    if (tun->isOpen())
        return Ok;
    // The client has started its end. An adapter that cannot open now is
    // tried again from the heartbeat at a measured pace; the "NoOp" itself
    // never travels back.
    sessionWanted = true;
    if (SteadyClock::nowNs() < sessionRetryNs)
        return Ok;
    return startServerSession() ? Ok : NotConfigured;
}

bool TunnelManager::startServerSession() {
    const int64_t now = SteadyClock::nowNs();
    if (!tun->openSession()) {
        Logger::log(LogLevel::Error, "[%s] handleMessage_NoOp: Error starting tunnel!", name.c_str());
        sessionRetryNs = now + static_cast<int64_t>(kSessionRetryMs) * 1000000;
        return false;
    }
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

bool TunnelManager::isClientAddressAcceptable(const IPv4Address& address) const {
    // The server hands out networks of four addresses upwards from the
    // configured base by its last octet: base + 4k + 1 for itself, base + 4k
    // + 2 for its client. Only the client's address of one of them will do,
    // and it must be a host address under the mask.
    if (!app)
        return false;
    const IPv4Address& base = app->settings.baseTunnelIp;
    uint32_t mask = app->settings.subnetMask.toHostOrder();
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
    if (!channel || !tun || !app)
        return false;
    IPv4Address own, peer;
    if (settings.mode == AppMode::SERVER) {
        // The card's own network when it comes back and that is free, else
        // the lowest free one; the whole /30 (network, two hosts, broadcast)
        // must fit in the last octet.
        if (networkHeld)
            app->releaseTunnelNetwork(network);
        networkHeld = app->takeTunnelNetwork(name, network);
        if (!networkHeld) {
            Logger::log(LogLevel::Error, "[%s] configureTun: No tunnel network left after %s", n,
                        app->tunnelAddress.toString().c_str());
            return false;
        }
        own = network;
        own.incrementLastOctet(1);
        peer = network;
        peer.incrementLastOctet(2);
        app->tunnelCount += 1;
        tun->setOwnAddress(own);
        tun->setP2pAddress(peer);
        tun->setId(app->tunnelCount);
    } else if (settings.mode == AppMode::CLIENT) {
        own = app->tunnelAddress;
        peer = own;
        peer.decrementLastOctet(1);
        tun->setOwnAddress(own);
        tun->setP2pAddress(peer);
        tun->setId(1);
    } else {
        return false;
    }
    Logger::log(LogLevel::Info, "[%s] configureTun: Tunnel own address: %s", n, tun->getOwnAddress().c_str());
    Logger::log(LogLevel::Info, "[%s] configureTun: Tunnel p2p address: %s", n, tun->getP2pAddress().c_str());
    if (settings.mode == AppMode::SERVER) {
        Logger::log(LogLevel::Info, "[%s] configureTun: Tunnel subnet mask: %s", n, tun->getSubnetMask().c_str());
        Logger::log(LogLevel::Info, "[%s] configureTun: Server Tunnel ID is %d", n, tun->getId());
    }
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
