// TcpChannel: one tunnel over one TCP connection. The server listens on its
// channel port and accepts one client; the client connects to the server's
// address and port, with a bounded wait. Frames arrive through a reassembly
// buffer filled by large non-blocking reads. Frames sent go through a send
// buffer: at once, or within a send batch together in few large writes; what
// the socket does not take yet is finished by later calls, so no call waits
// on the peer.
// Use from the run-loop thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "channel_if.h"
#include "ipv4_address.h"
#include "log_limiter.h"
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
    ZOKResult sendMessage(const MessagePtr& message) override;
    bool isConnected() override { return _connfd.isValid(); }

    int getWaitDescriptor() const override;
    bool hasPendingReceive() const override;
    bool hasPendingSend() const override { return txEnd > txBegin; }
    ZOKResult flush() override;
    void beginSendBatch() override { batching = true; }
    ZOKResult endSendBatch() override;
    bool takeWaitingPeer() override;
    // "at <address>:<port>" of the connected peer; empty without a connection.
    std::string describePeer() const override;

    // Accepts a waiting client without blocking; false when none is waiting.
    bool acceptChannel();
    // Port the listening socket is bound to (useful when the settings ask for 0).
    uint16_t getListenPort() const;

    // Longest wait of a client's connect, milliseconds.
    static constexpr uint32_t kConnectTimeoutMs = 2000;
    // Size of the reassembly buffer: several largest frames, so one read
    // usually brings many frames.
    static constexpr size_t kReceiveBufferSize = 256 * 1024;
    // Size of the send buffer (several largest frames), and the bytes a send
    // batch gathers before it writes.
    static constexpr size_t kSendBufferSize = 256 * 1024;
    static constexpr size_t kSendBatchBytes = 64 * 1024;

private:
    // A whole frame from the reassembly buffer into out: Ok, TryAgain when
    // none is complete, InvalidSize for a header that no frame can have.
    ZOKResult takeFrame(MessagePtr& out);
    void clearBuffers();
    void noteAddresses();
    // `text`, a colon and the reason on the standard error stream.
    void reportError(const char* text, int error = TcpSocket::lastError()) const;

    // An IPv4 socket address, host order.
    struct SocketAddress {
        uint32_t address = 0;
        uint16_t port = 0;
    };

    TcpSocket _sockfd;        // listening socket (server)
    TcpSocket _connfd;        // the connection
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

    // The receive path's connection notices, one line per change of this
    // channel's state: "connfd is invalid!" and "connfd is ready" written.
    bool invalidReported = false;
    bool readyReported = false;
    // Peers decide how often a server accepts and drops a connection.
    LogLimiter connectionLog;
};
