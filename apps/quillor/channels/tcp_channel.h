// TcpChannel: one tunnel over one TCP connection. The server listens on its
// channel port for its whole life and works with one client at a time; the
// client connects to the server's address and port without waiting: the
// connect goes on through later calls, for a bounded time.
// Who of those that connect gets the server's tunnel is its admission's to
// say (TcpAdmission, which holds the listener and runs the handshake of
// every connection that has no tunnel yet): the channel takes the connection
// it hands over, whose handshake is complete, with that handshake for its
// manager (takeHandshake) and what the client sent after it as its first
// bytes. Frames arrive through a reassembly buffer filled by large
// non-blocking reads. Frames sent go through a send
// buffer: at once, or within a send batch together in few large writes; what
// the socket does not take yet is finished by later calls, so no call waits
// on the peer.
// While the tunnel's adapter writer is lent to it (the tunnel runs) and
// frames come in runs, a receiving thread of its own reads the connection:
// it writes the "IP" frames into the adapter itself, so each direction of a
// busy tunnel has a thread (the run loop sends). A lone frame needs no
// second thread: the run loop reads it and writes it into the adapter, and
// an answer that the adapter has at once goes back in the same pass, without
// a thread hand-over on its way. The thread starts once the run loop takes
// many frames within a short time, and ends, handing the connection back,
// after a quiet spell or at a control frame, which it hands to the run loop:
// the run loop handles that before any frame behind it, on either path, while
// the tunnel's send queue moves (a control frame that meets a stalled queue
// waits in it, and the IP frames behind it go on into the adapter).
// Taken back (or ended), the run loop reads again where the thread stopped.
// A thread the system cannot make (a task limit) is not missed: the run loop
// reads on, and tries the thread again now and then.
// Use from the run-loop thread only (the receiving thread is its own).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "channel_if.h"
#include "frame_codec.h"
#include "frame_hand_off.h"
#include "ipv4_address.h"
#include "log_limiter.h"
#include "stop_event.h"
#include "tcp_admission.h"
#include "tcp_socket.h"

class TcpChannel : public ChannelIF {
public:
    explicit TcpChannel(const QuillorSettings& settings);
    ~TcpChannel() override;

    bool connect() override;
    bool stop() override;
    bool initServer() override;
    bool initClient() override;
    bool isRecvReady() override;
    bool isSendReady() override { return true; }
    ZOKResult receive(MessagePtr& out, bool blocking) override;
    // Frames where they lie in the reassembly buffer.
    ZOKResult receiveFrame(Frame& out) override;
    ZOKResult sendMessage(const MessagePtr& message) override;
    // Header and payload straight into the send buffer, no message made.
    ZOKResult sendFrame(uint16_t key, const uint8_t* payload, size_t length) override;
    bool isConnected() override { return _connfd.isValid() && connectDeadlineNs == 0; }
    // A client's connect under way, its deadline kConnectTimeoutMs after it began.
    bool isConnecting() const override { return connectDeadlineNs != 0; }
    uint32_t connectDueMs() const override;

    int getWaitDescriptor() const override;
    int getSendWaitDescriptor() const override { return _connfd.descriptor(); }
    bool hasPendingReceive() const override;
    bool hasPendingSend() const override { return txEnd > txBegin; }
    ZOKResult flush() override;
    void beginSendBatch() override { batching = true; }
    ZOKResult endSendBatch() override;
    // A server's port runs the handshake of every connection itself.
    bool admitsPeers() const override { return isServer(); }
    void setConfiguration(const std::string& payload) override;
    bool takeHandshake(std::optional<ServerHandshake>& out) override;
    // "at <address>:<port>" of the connected peer; empty without a connection.
    std::string describePeer() const override;
    // The connected peer's dotted address; empty without a connection.
    std::string peerAddress() const override;
    // The counts connectionLog holds back (the rest is written when the
    // channel goes), and a server's admission.
    void tend(bool woken) override;
    int64_t dueMs() const override;
    int getTendDescriptor() const override { return admission ? admission->descriptor() : -1; }
    // Connections held by the admission, waiting for the tunnel (tests).
    size_t waitingPeers() const { return admission ? admission->waiting() : 0; }
    // Other limits of the handshake than ServerHandshake::kLimits for
    // connections that arrive from now on (tests).
    void setHandshakeLimits(const ServerHandshake::Limits& limits);
    // Lent, a receiving thread reads the connection while frames come in
    // runs (see above).
    bool lendAdapter(AdapterWriter* writer) override;
    // The receiving thread was started and is not taken back yet (tests).
    bool hasReceivingThread() const { return receiving(); }

    // Makes the connection the admission hands over (the first that
    // completed its handshake) the current one, without blocking; false
    // when none is there.
    bool acceptChannel();
    // Port the listening socket is bound to (useful when the settings ask for 0).
    uint16_t getListenPort() const;

    // Longest time of a client's connect, milliseconds.
    static constexpr uint32_t kConnectTimeoutMs = 2000;
    // Size of the reassembly buffer: several largest frames, so one read
    // usually brings many frames.
    static constexpr size_t kReceiveBufferSize = 256 * 1024;
    // Size of the send buffer (several largest frames), and the bytes a send
    // batch gathers before it writes.
    static constexpr size_t kSendBufferSize = 256 * 1024;
    static constexpr size_t kSendBatchBytes = 64 * 1024;
    // Frames the receiving thread holds for the run loop at most.
    static constexpr size_t kHandOffCapacity = 256;
    // While lent, kBurstFrames frames taken by the run loop within
    // kBurstWindowNs start the receiving thread; the thread ends once the
    // connection has brought nothing for kQuietMs.
    static constexpr uint32_t kBurstFrames = 32;
    static constexpr int64_t kBurstWindowNs = 10 * 1000 * 1000;
    static constexpr int kQuietMs = 100;
    // After the system refused the receiving thread, the next try waits
    // this long (milliseconds): a refused start costs a system call, and a
    // flood sees a run of frames thousands of times a second.
    static constexpr uint32_t kReceiverRetryMs = 1000;

private:
    // The client's connect under way, looked at: true while it is under way
    // and in time, or once made; false when it failed or timed out.
    bool finishConnect();
    // The connection made: set up for the tunnel; true.
    bool connectionMade();
    // Says why the connect failed (the error report and the log) and closes
    // the socket; false.
    bool connectFailed(int error);
    // The next whole frame of the reassembly buffer, where it lies (until
    // the next fill): Ok, TryAgain when none is complete, InvalidSize for a
    // header that no frame can have.
    ZOKResult takeFrame(FrameCodec::Header& header, const uint8_t*& frame);
    // More bytes from the socket behind those not yet taken (waiting for
    // them when blocking): Ok when some came, TryAgain, or how the
    // connection failed or ended.
    ZOKResult fill(bool blocking);
    // The receive path's connection notices; false without a connection.
    bool noteReceive();
    // What the receiving thread handed over, first; TryAgain when nothing
    // waits there (and the run loop may read itself when no thread runs).
    ZOKResult takeHandedOver(MessagePtr& out);
    bool receiving() const { return receiver.joinable(); }
    void startReceiving();
    // Returns once the thread no longer reads or writes.
    void stopReceiving();
    // A frame the run loop took: counted towards a run of them (while lent).
    void noteFrameTaken();
    // Hands the connection to the receiving thread when a run of frames was
    // seen; between two takes, so no frame handed out lies in the buffer.
    void receiveOnBurst();
    void receiveLoop();
    void clearBuffers();
    // The bytes of one frame, in two pieces, into the send buffer (sent at
    // once outside a batch): Ok once committed, TryAgain when they do not
    // fit yet (nothing taken), the socket's failure.
    ZOKResult commit(const uint8_t* first, size_t firstSize, const uint8_t* second, size_t secondSize);
    void noteAddresses();
    // `text`, a colon and the reason on the standard error stream; those a
    // peer can cause again and again are bounded by kind (connectionLog).
    void reportError(const char* text, int error = TcpSocket::lastError());

    // Makes a connection accepted the current one.
    void takeConnection(TcpSocket accepted);

    // An IPv4 socket address, host order.
    struct SocketAddress {
        uint32_t address = 0;
        uint16_t port = 0;
    };

    TcpSocket _connfd;              // the connection
    int64_t connectDeadlineNs = 0;  // steady clock: a client's connect under way ends by then; 0: none
    // The handshake of the connection the admission handed over, until its
    // manager takes it; the configuration and limits the admission gives.
    std::optional<ServerHandshake> handedHandshake;
    std::string configuration;
    ServerHandshake::Limits handshakeLimits = ServerHandshake::kLimits;
    SocketAddress localAddr;  // bound to (server) or connected to (client)
    SocketAddress peerAddr;   // the accepted client's
    IPv4Address serverIp;
    IPv4Address clientIp;
    std::string serverText, clientText;  // the two addresses, dotted, for log lines

    std::vector<uint8_t> rx;  // received bytes; [rxBegin, rxEnd) not yet taken
    size_t rxBegin = 0;
    size_t rxEnd = 0;

    std::vector<uint8_t> tx;  // frames committed; [txBegin, txEnd) not yet sent
    size_t txBegin = 0;
    size_t txEnd = 0;
    bool batching = false;  // within a send batch

    // The receiving thread, while the writer is lent and a connection stands;
    // the reassembly buffer is its own meanwhile.
    AdapterWriter* lentWriter = nullptr;
    std::thread receiver;
    std::atomic<bool> receiverStopping{false};
    // Set by the thread as it ends of itself (after a quiet spell, or behind
    // a control frame); a null message of its hand-off then tells the run
    // loop to join it and read again.
    std::atomic<bool> receiverQuiet{false};
    // The run loop's frames of the current window, while lent.
    int64_t burstWindowNs = 0;
    uint32_t burstFrames = 0;
    bool burstSeen = false;
    // The last start of the thread failed (said once until one works), and
    // when the next may be tried (steady clock).
    bool receiverFailed = false;
    int64_t receiverRetryNs = 0;
    StopEvent receiverStop;  // ends its wait for the connection
    FrameHandOff handOff{kHandOffCapacity};

    // The receive path's connection notices, one line per change of this
    // channel's state: "connfd is invalid!" and "connfd is ready" written.
    bool invalidReported = false;
    bool readyReported = false;
    // Peers decide how often a server accepts and drops a connection.
    LogLimiter connectionLog;
    // A server's: who of those that connect gets the tunnel (uses connectionLog).
    std::unique_ptr<TcpAdmission> admission;
};
