// TunnelManager: runs one tunnel. It is handed the tunnel's channel and
// adapter and owns them, agrees the tunnel with the peer's manager through
// the control messages, moves IPv4 packets between channel and adapter and
// keeps the link alive with Ping and Pong. It knows the channel and the
// adapter only by their interfaces, and its application only as its
// TunnelHost. Its code lies in two files: the state machine and the data
// path (tunnel_manager.cpp) and the control protocol's message handling
// (tunnel_manager_protocol.cpp). Every operation runs on the application's
// run-loop thread, and none waits: the run loop's own wait (TunnelWait)
// paces an idle manager by what it asks for (waitInterest). The host must
// outlive its managers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapter_writer.h"
#include "channel_if.h"
#include "interval_timer.h"
#include "log_limiter.h"
#include "message_queue.h"
#include "quillor_settings.h"
#include "rate_meter.h"
#include "server_handshake.h"
#include "stopwatch.h"
#include "tun_if.h"
#include "tunnel_host.h"
#include "tunnel_state.h"
#include "tunnel_wait.h"

class TunnelManager {
public:
    // Takes the given channel and adapter (either may be null: init then fails).
    TunnelManager(const std::string& name, const QuillorSettings& settings, TunnelHost* host,
                  std::unique_ptr<ChannelIF> channel, std::unique_ptr<TunIF> tun);
    ~TunnelManager();
    TunnelManager(const TunnelManager&) = delete;
    TunnelManager& operator=(const TunnelManager&) = delete;

    bool init();
    // One step of the state machine; true when the tunnel runs at its end.
    bool tick();
    bool isChannelReady();
    bool readFromChannel();
    bool readFromTunnel();
    bool handleQueue();
    bool isTunnelReady();
    // Messages wait in the send queue that can go now: the last pass did not
    // stop at one the channel could not take, or the channel can take more since.
    bool isQueueReady() const;
    void close();

    const std::string& getName() const { return name; }
    const std::string& getCardId() const { return settings.cardId; }
    const ChannelIF* getChannel() const { return channel.get(); }
    TunIF* getTun() const { return tun.get(); }
    TunnelState getState() const { return state; }
    void setState(TunnelState s) { state = s; }
    // The pause after the last error, milliseconds (0 before any error and
    // once the tunnel runs again).
    uint32_t getErrorPauseMs() const { return errorPauseMs; }
    // In the pause after an error: the manager neither connects nor watches
    // its channel until the pause is over, and the run loop waits once until
    // its end (only the channel's tend descriptor, a server's newcomers, may
    // wake it earlier).
    bool isPausing() const;
    // A connect of the channel is under way (a client's): the steps finish
    // it without waiting, the run loop's wait watches it.
    bool isConnecting() const { return channel && channel->isConnecting(); }
    // The channel has a connection.
    bool isConnected() const { return channel && channel->isConnected(); }
    // Another start limit of the handshakes this server runs than
    // ServerHandshake::kStartLimitMs, from its next one on (tests).
    void setHandshakeLimit(uint32_t limitMs) { handshakeLimits.startMs = limitMs; }
    // Another pause than kSameRolePauseMs after a peer of this end's own role (tests).
    void setSameRolePause(uint32_t ms) { sameRolePauseMs = ms; }
    // Another period of a server's Ping than 2 s, from its next connect on (tests).
    void setPingPeriod(uint32_t ms) { handshakeLimits.pingPeriodMs = ms; }
    // Times this manager found a peer of its own role at the other end.
    uint64_t getSameRoleMeetings() const { return sameRoleMeetings; }

    // Whether a role takes messages of that key from its peer: the server
    // "Pong", "ChannelDetail", "NoOp" and "ClientConnect", the client "Ping",
    // "ReqChannelDetail" and "UpdateChannelConfig" ("IP" goes to the adapter).
    static bool roleTakes(AppMode mode, uint16_t key);
    // Whether a message of that key from the peer shows that the peer has
    // that role: only that role sends it, and the other role never passes it
    // back (the server's "Ping", "ReqChannelDetail" and "UpdateChannelConfig",
    // the client's "Pong" and "ClientConnect").
    static bool showsRole(AppMode mode, uint16_t key);

    // Queue capacity of every manager.
    static constexpr size_t kQueueCapacity = 256;
    // Most a manager takes from its channel and from its adapter in one call
    // (frames or packets, and their bytes), so one busy direction cannot
    // starve the other.
    static constexpr size_t kFramesPerPass = 256;
    static constexpr size_t kPacketsPerPass = 256;
    static constexpr size_t kBytesPerPass = 256 * 1024;
    // A pass that did not wait looks at the channel's own descriptor (a
    // server's newcomers) in one look of this many.
    static constexpr uint32_t kTendLookEvery = 16;
    // Heartbeat limits, seconds: a client's without a Ping, as a server's
    // without a Pong (which its peer's handshake keeps), and a server's
    // tunnel that has not started.
    static constexpr double kHeartbeatLimit = ServerHandshake::kPongLimitMs / 1000.0;
    static constexpr double kChannelUpLimit = 30.0;
    // Pacing: below this rate (bytes per second, both directions) a manager
    // is idle, and the run loop may wait for it up to kIdleWaitMs, or, where
    // its channel and adapter can wake the wait, until the next thing due (a
    // Ping, a heartbeat limit, a statistics line), but at most
    // kIdleWaitLimitMs. Above it, a pass in which nothing was ready waits at
    // most kBusyWaitMs, so that a busy tunnel between packets neither sleeps
    // nor spins the processor. Milliseconds.
    static constexpr double kIdleRate = 1500.0;
    static constexpr uint32_t kIdleWaitMs = 50;
    static constexpr uint32_t kIdleWaitLimitMs = 2000;
    static constexpr uint32_t kBusyWaitMs = 1;
    // Pause after an error before the reset connects again. A client whose
    // reconnects keep failing doubles it up to kMaxReconnectPauseMs; it goes
    // back to kErrorWaitMs once a tunnel runs.
    static constexpr uint32_t kErrorWaitMs = 100;
    static constexpr uint32_t kMaxReconnectPauseMs = 5000;
    // After an adapter session failed to open, the next attempt waits this
    // long (milliseconds).
    static constexpr uint32_t kSessionRetryMs = 1000;
    // A manager whose peer has its own role (two servers or two clients face
    // to face) resets and waits this long before it tries again (milliseconds).
    static constexpr uint32_t kSameRolePauseMs = 5000;

    // What the run loop's pacing wait needs of this manager, and what it saw for it.
    TunnelWait::Interest waitInterest(int64_t nowNs);
    void sawReadiness(const TunnelWait::Seen& channel, const TunnelWait::Seen& tun, const TunnelWait::Seen& tend);

private:
    bool connectChannel();
    // Server: the peer the channel gave (a handshake of its own, or the one
    // its channel ran) becomes the tunnel's; one that has started its end
    // starts the tunnel.
    void takePeer();
    // The lines of a handshake the channel ran, for the peer taken.
    void sayHandshake();
    // The frames its handshake has to send, onto the send queue.
    bool queueHandshakeFrames();
    // Server: what a frame of the peer did to its handshake.
    ZOKResult feedPeer(const MessagePtr& message);
    // Server: the peer's handshake broke (said why); the peer is ended.
    void peerBroke();
    // The peer has failed or broken a rule: a channel that admits its peers
    // ends that one alone and gives the tunnel to the next that has completed
    // its handshake, at once, with no reset; else (or with none waiting) the
    // tunnel resets.
    void endPeer();
    // The configuration a server hands its client, from its adapter's addresses.
    std::string configuration() const;
    // Milliseconds until this manager has something due on time.
    uint32_t dueInMs(int64_t nowNs);
    // Milliseconds until a count of held-back log lines is due, of this
    // manager, its channel or its adapter, or the channel's own work (tend);
    // UINT32_MAX when none is.
    uint32_t logDueMs() const;
    // A server whose channel has no peer yet: it waits in CONNECT for one.
    bool awaitsPeer() const;
    // One look, without waiting, at channel and adapter together.
    void look();
    void heartbeat();
    bool sendPing();
    bool configureTun();
    ZOKResult handleServerMessage(const MessagePtr& message);
    ZOKResult handleClientMessage(const MessagePtr& message);
    ZOKResult handleMessage_ChannelDetail(const MessagePtr& message);
    ZOKResult handleMessage_NoOp(const MessagePtr& message);
    ZOKResult handleMessageReqChannelDetail(const MessagePtr& message);
    ZOKResult handleMessage_UpdateChannelConfig(const MessagePtr& message);
    // Server: opens the adapter's session; a failure is tried again after
    // kSessionRetryMs.
    bool startServerSession();
    // Client: the same, once the server's configuration came.
    bool startClientSession();
    // Whether the peer's role takes a message of that key.
    bool peerTakes(uint16_t key) const;
    // The peer has this end's role: says so once an episode, resets and waits.
    void meetPeerOfOwnRole(uint16_t key);
    class SendBatch;
    // Ends a send batch; a channel that failed resets the tunnel.
    void endSendBatch();
    // A message or frame the channel did not take: what the result asks for
    // (a time-out noted to the channel, a lost connection resets the tunnel),
    // and the queue waits until the channel can take more.
    void noteSendFailure(ZOKResult r);
    // Decides which thread writes the frames the channel receives into the
    // adapter: while the tunnel runs, the channel's own receiving thread
    // where the channel has one and the adapter takes packets from any
    // thread (the writer is lent to it); the run loop otherwise. The writer
    // comes back before the adapter's session closes.
    void lendTun();
    void takeTunBack();
    bool closeTunSession();
    // What went into the adapter (from whichever thread), into its meter.
    void meterAdapterWrites();
    // Server: the client opened a fresh session on the same connection.
    void restartProtocol();
    // The adapter has gone from under the tunnel: says so once an episode
    // (until it is made anew), within the bound of lines others can cause.
    void sayAdapterGone();
    bool isClientAddressAcceptable(const IPv4Address& address) const;
    // A control payload the peer got wrong: reset this tunnel.
    ZOKResult protocolError(const char* what);
    bool pushMessage(MessageKey key, const std::string& payload);

    std::string name;
    bool clientConnectSent = false;
    bool freshConnection = false;   // client: the connection init made (or began), not used yet
    bool restartRequested = false;  // set by "ClientConnect", acted on after its pop
    bool queueStalled = false;      // the last queue pass stopped at a message that could not go
    uint32_t sleepMs = 0;           // pacing chosen by the last step: kIdleWaitMs when idle, 0 when busy
    uint32_t errorPauseMs = 0;      // pause chosen after the last error
    int64_t resumeNs = 0;           // steady clock; end of the pause after an error
    // Server: the handshake of the peer the channel has now, and the limits
    // of those it runs itself.
    std::optional<ServerHandshake> peer;
    ServerHandshake::Limits handshakeLimits = ServerHandshake::kLimits;
    uint64_t peerChanges = 0;    // peers the tunnel went on with, one after the other
    int64_t sessionRetryNs = 0;  // steady clock; no session open is tried before it
    // The adapter has not opened yet, though the server's client started
    // its end (server) or the server's configuration came (client).
    bool sessionWanted = false;
    bool networkHeld = false;  // server: the application's network plan gave this tunnel `network`
    // This connection's peer has sent a message that only the other role
    // sends: only then does a message it passed to us go back to it.
    bool peerRoleShown = false;
    // The peers of this end's own role met since the last tunnel agreed:
    // said once (naming the peer), then counted.
    bool sameRoleSaid = false;
    std::string sameRolePeer;
    bool sameRolePending = false;  // the error at hand is such a meeting
    // The error at hand came with a connection, or within kPeerResetsMs of
    // the last error that did (a peer may cause it): its reset's lines count
    // against kPeerResets.
    bool peerReset = false;
    int64_t lastConnectionNs = 0;  // steady clock: the last error with a connection
    static constexpr const char* kPeerResets = "resets of the tunnel";
    static constexpr int64_t kPeerResetsMs = 60000;
    uint32_t sameRolePauseMs = kSameRolePauseMs;
    bool adapterGoneSaid = false;  // this loss of the adapter has been said
    uint64_t sameRoleMeetings = 0;
    IPv4Address network;
    TunnelState state = TunnelState::RESET;
    std::unique_ptr<ChannelIF> channel;
    std::unique_ptr<TunIF> tun;
    std::unique_ptr<AdapterWriter> writer;  // on `tun`, while there is one
    TunnelHost* host;
    QuillorSettings settings;
    MessageQueue sendQueue{kQueueCapacity};
    IntervalTimer statsTimer{1000};
    Stopwatch channelUpWatch, pingSentWatch, pingReceivedWatch, pongSentWatch, pongReceivedWatch;
    // What the last wait or look saw of the channel's and the adapter's
    // descriptors; a readiness question takes its answer from it once.
    TunnelWait::Seen channelSeen, tunSeen;
    // What the last wait or look saw of the channel's own descriptor (tend).
    TunnelWait::Seen tendSeen;
    uint32_t looksSinceTend = 0;
    // This pass's isChannelReady saw the channel with nothing to read.
    bool channelSeenQuiet = false;
    // The state the last "not ready" trace line of readFromTunnel named
    // (TUNNEL_RUNNING: none since the tunnel ran).
    TunnelState notReadyState = TunnelState::TUNNEL_RUNNING;
    bool writerLent = false;   // the channel's thread writes into the adapter
    bool lendRefused = false;  // the channel hands every frame out itself
    std::vector<AdapterWrite> adapterWrites;
    RateMeter tunWriteMeter{5.0};
    RateMeter tunReadMeter{5.0};
    // Bounds the lines that what the peer sends can cause.
    LogLimiter peerLog;
};
