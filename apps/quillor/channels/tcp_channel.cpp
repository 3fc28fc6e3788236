#include "tcp_channel.h"

#include <cstdio>
#include <cstring>

#include "frame_codec.h"
#include "logger.h"

using enum ZOKResult;

namespace {

// An address from a host-order value (first octet in the top byte).
IPv4Address fromHostOrder(uint32_t host) {
    uint32_t word = (host >> 24) | ((host >> 8) & 0xFF00) | ((host << 8) & 0xFF0000) | (host << 24);
    return IPv4Address::fromNetworkWord(word);
}

bool validPort(int32_t port) { return port >= 0 && port <= 0xFFFF; }

}  // namespace

TcpChannel::TcpChannel(const QuillorSettings& settings)
    : ChannelIF(settings), rx(kReceiveBufferSize), tx(kSendBufferSize) {}

TcpChannel::~TcpChannel() {
    _connfd.close();
    _sockfd.close();
}

void TcpChannel::reportError(const char* text, int error) const {
    std::fprintf(stderr, "%s: %s\n", text, TcpSocket::errorText(error).c_str());
}

void TcpChannel::noteAddresses() {
    serverText = serverIp.toString();
    clientText = clientIp.toString();
}

void TcpChannel::clearBuffers() {
    rxBegin = rxEnd = 0;
    txBegin = txEnd = 0;
}

bool TcpChannel::initServer() {
    serverIp = IPv4Address();
    if (!validPort(settings.channelPort)) {
        Logger::log(LogLevel::Error, "TcpChannel::initServer: invalid port %d", settings.channelPort);
        return false;
    }
    if (!_sockfd.open()) {
        reportError("TcpChannel::initServer socket error");
        return false;
    }
    // A restarted server must get its port back while old connections linger.
    _sockfd.setReuseAddress(true);
    if (!_sockfd.setNonBlocking(true)) {
        reportError("TcpChannel::initServer socket error");
        _sockfd.close();
        return false;
    }
    localAddr = {0, static_cast<uint16_t>(settings.channelPort)};
    if (!_sockfd.bind(localAddr.address, localAddr.port)) {
        reportError("TcpChannel::initServer bind error");
        localAddr = {};
        // Never listen on a socket that holds no port: the next connect retries.
        _sockfd.close();
        return false;
    }
    if (!_sockfd.listen(1)) {
        reportError("TcpChannel::initServer listen error");
        _sockfd.close();
        return false;
    }
    return true;
}

bool TcpChannel::initClient() {
    _connfd.close();
    clearBuffers();
    if (!validPort(settings.channelPort) || settings.channelPort == 0) {
        Logger::log(LogLevel::Error, "TcpChannel::initClient: invalid port %d", settings.channelPort);
        return false;
    }
    if (!_connfd.open()) {
        reportError("TcpChannel::initClient socket error");
        return false;
    }
    serverIp = settings.serverAddress;
    localAddr = {serverIp.toHostOrder(), static_cast<uint16_t>(settings.channelPort)};
    if (!_connfd.connect(localAddr.address, localAddr.port, kConnectTimeoutMs)) {
        const int error = TcpSocket::lastError();
        reportError("TcpChannel::initClient connect error", error);
        // The log says where, and why.
        Logger::log(LogLevel::Error, "TcpChannel::initClient: cannot connect to the quillor server %s port %d: %s",
                    serverIp.toString().c_str(), static_cast<int>(settings.channelPort),
                    TcpSocket::errorText(error).c_str());
        _connfd.close();
        return false;
    }
    _connfd.setNonBlocking(true);
    _connfd.setNoDelay(true);
    uint32_t address = 0;
    uint16_t port = 0;
    if (_connfd.localAddress(address, port))
        clientIp = fromHostOrder(address);
    noteAddresses();
    return true;
}

bool TcpChannel::acceptChannel() {
    TcpSocket accepted;
    TcpSocket::Io io = _sockfd.accept(accepted);
    if (io != TcpSocket::Io::Ok) {
        if (io == TcpSocket::Io::Failed) {
            Logger::log(LogLevel::Error, "TcpChannel::errno: %d", TcpSocket::lastError());
            reportError("TcpChannel::acceptChannel: Error accepting");
        }
        return false;
    }
    _connfd = std::move(accepted);
    clearBuffers();
    _connfd.setNonBlocking(true);
    _connfd.setNoDelay(true);
    if (_connfd.peerAddress(peerAddr.address, peerAddr.port))
        clientIp = fromHostOrder(peerAddr.address);
    uint32_t address = 0;
    uint16_t port = 0;
    if (_connfd.localAddress(address, port))
        serverIp = fromHostOrder(address);
    noteAddresses();
    if (connectionLog.allows("TcpChannel: accepted connections", LogLevel::Info))
        Logger::log(LogLevel::Info, "TcpChannel::acceptChannel: Client connected: %s", clientIp.toString().c_str());
    return true;
}

bool TcpChannel::takeWaitingPeer() {
    // The listening socket stays open while a client is connected; accepting
    // from it drops the current connection (the assignment closes it).
    return isServer() && _sockfd.isValid() && _connfd.isValid() && acceptChannel();
}

std::string TcpChannel::describePeer() const {
    if (!_connfd.isValid())
        return {};
    if (isServer())
        return "at " + clientText + ":" + std::to_string(peerAddr.port);
    return "at " + serverText + ":" + std::to_string(settings.channelPort);
}

bool TcpChannel::connect() {
    if (!isServer()) {
        // A client reconnects by opening a fresh connection to the server.
        return initClient();
    }
    if (!_sockfd.isValid()) {
        if (initServer())
            acceptChannel();
    } else if (_connfd.isValid()) {
        Logger::log(LogLevel::Debug, "Kill channel...");
        stop();
        Logger::log(LogLevel::Debug, "Init server...");
        if (initServer()) {
            Logger::log(LogLevel::Debug, "Accept channel...");
            acceptChannel();
        }
        Logger::log(LogLevel::Debug, "DONE");
    } else {
        acceptChannel();
    }
    return true;
}

bool TcpChannel::stop() {
    if (!_connfd.isValid()) {
        Logger::log(LogLevel::Error, "TcpChannel::stop: Connection is already closed");
        return true;
    }
    clearBuffers();
    if (!_connfd.close()) {
        reportError("TcpChannel::stop: Couldn't close _connfd");
        return false;
    }
    if (_sockfd.isValid() && !_sockfd.close()) {
        reportError("TcpChannel::stop: Couldn't close _sockfd");
        return false;
    }
    if (connectionLog.allows("TcpChannel: connections closed", LogLevel::Info))
        Logger::log(LogLevel::Info, "TcpChannel::%s: _sockfd: %d, _connfd: %d", "stop", -1, -1);
    return true;
}

uint16_t TcpChannel::getListenPort() const {
    uint32_t address = 0;
    uint16_t port = 0;
    return _sockfd.localAddress(address, port) ? port : 0;
}

int TcpChannel::getWaitDescriptor() const { return _connfd.isValid() ? _connfd.descriptor() : _sockfd.descriptor(); }

bool TcpChannel::hasPendingReceive() const {
    if (rxEnd - rxBegin < Message::kHeaderSize)
        return false;
    // An oversize header also counts: the receive reports it.
    const FrameCodec::Header header = FrameCodec::readHeader(rx.data() + rxBegin);
    return rxEnd - rxBegin >= header.frameSize() || header.length > Message::kMaxPayload;
}

bool TcpChannel::isRecvReady() {
    if (!_connfd.isValid())
        return false;
    if (hasPendingReceive())
        return true;
    // Readable also when the peer has closed: the receive then reports it.
    // (One look per question: counting the bytes waiting for a debug line,
    // which is never written, would cost a second system call.)
    bool failed = false;
    if (_connfd.waitReadable(0, &failed))
        return true;
    if (failed) {
        const int error = TcpSocket::lastError();
        Logger::log(LogLevel::Error, "TcpChannel::isRecvReady: bytes=%d err=%d", -1, error);
        reportError("TcpChannel::isRecvReady: ioctl on Channel failed", error);
    }
    return false;
}

ZOKResult TcpChannel::takeFrame(MessagePtr& out) {
    size_t frame = 0;
    ZOKResult r = FrameCodec::take(rx.data() + rxBegin, rxEnd - rxBegin, out, frame, "TcpChannel::receive");
    if (r != Ok)
        return r;
    rxBegin += frame;
    if (rxBegin == rxEnd)
        rxBegin = rxEnd = 0;
    Logger::log(LogLevel::Debug, "TcpChannel::receive: Message received (%zu bytes) | Server=%s Client=%s", frame,
                serverText.c_str(), clientText.c_str());
    return Ok;
}

ZOKResult TcpChannel::receive(MessagePtr& out, bool blocking) {
    if (!_connfd.isValid()) {
        if (!invalidReported) {
            Logger::log(LogLevel::Debug, "TcpChannel::receive: connfd is invalid!");
            invalidReported = true;
            readyReported = false;
        }
        return NotConfigured;
    }
    if (!invalidReported && !readyReported) {
        Logger::log(LogLevel::Info, "TcpChannel::receive connfd is ready");
        readyReported = true;
    }
    invalidReported = false;

    for (;;) {
        ZOKResult r = takeFrame(out);
        if (r != TryAgain)
            return r;

        // Make room behind the unread bytes, then read as much as fits.
        if (rxBegin > 0) {
            std::memmove(rx.data(), rx.data() + rxBegin, rxEnd - rxBegin);
            rxEnd -= rxBegin;
            rxBegin = 0;
        }
        size_t count = 0;
        TcpSocket::Io io = _connfd.receive(rx.data() + rxEnd, rx.size() - rxEnd, count);
        if (io == TcpSocket::Io::Ok) {
            rxEnd += count;
            continue;
        }
        if (io == TcpSocket::Io::WouldBlock) {
            if (blocking && _connfd.waitReadable(1000))
                continue;
            return TryAgain;
        }
        if (io == TcpSocket::Io::Closed) {
            if (rxEnd > 0) {
                size_t expected = rxEnd >= Message::kHeaderSize ? FrameCodec::readHeader(rx.data()).frameSize()
                                                                : Message::kHeaderSize;
                Logger::log(LogLevel::Error, "TcpChannel::receive: ERROR - Unexpected message size!");
                Logger::log(LogLevel::Error, "TcpChannel::receive: Expected %zuB, got %zuB", expected, rxEnd);
                rxEnd = 0;
                return InvalidSize;
            }
            Logger::log(LogLevel::Warn, "TcpChannel::receive: Connection closed by peer");
            return NetworkError;
        }
        reportError("TcpChannel::receive: ERROR recieving full message");
        return NetworkError;
    }
}

ZOKResult TcpChannel::flush() {
    while (txBegin < txEnd) {
        size_t count = 0;
        TcpSocket::Io io = _connfd.send(tx.data() + txBegin, txEnd - txBegin, count);
        if (io == TcpSocket::Io::WouldBlock)
            return TryAgain;
        if (io != TcpSocket::Io::Ok) {
            int error = TcpSocket::lastError();
            Logger::log(LogLevel::Warn, "TcpChannel::sendMessage: errno: %d\n", error);
            Logger::log(LogLevel::Error, "TcpChannel::sendMessage: bytesSent=%d errno=%d", -1, error);
            txBegin = txEnd = 0;
            return NetworkError;
        }
        txBegin += count;
    }
    txBegin = txEnd = 0;
    return Ok;
}

ZOKResult TcpChannel::endSendBatch() {
    batching = false;
    ZOKResult r = flush();
    return r == TryAgain ? Ok : r;
}

ZOKResult TcpChannel::sendMessage(const MessagePtr& message) {
    if (!_connfd.isValid()) {
        Logger::log(LogLevel::Error, "TcpChannel::sendMessage: connfd is invalid!");
        return NotConfigured;
    }
    if (!message) {
        Logger::log(LogLevel::Error, "TcpChannel::sendMessage: Message is NULL!");
        return Null;
    }
    const size_t size = message->getSize();
    if (tx.size() - txEnd < size) {
        // Room behind what is still unsent: the rest of an earlier frame goes
        // first, or the byte stream loses step.
        ZOKResult r = flush();
        if (r != Ok && r != TryAgain)
            return r;
        if (txBegin > 0) {
            std::memmove(tx.data(), tx.data() + txBegin, txEnd - txBegin);
            txEnd -= txBegin;
            txBegin = 0;
        }
        if (tx.size() - txEnd < size)
            return TryAgain;  // nothing of it taken: the caller offers it again
    }
    std::memcpy(tx.data() + txEnd, message->getBuffer(), size);
    txEnd += size;
    ZOKResult r = Ok;
    if (!batching || txEnd - txBegin >= kSendBatchBytes)
        r = flush();
    Logger::log(LogLevel::Debug, "TcpChannel::sendMessage: Message sent (%zu bytes, bufSize=%d) | Server=%s Client=%s",
                size, message->getSize(), serverText.c_str(), clientText.c_str());
    // Sent, or committed with the rest kept for flush.
    return r == TryAgain ? Ok : r;
}
