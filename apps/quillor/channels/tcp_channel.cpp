#include "tcp_channel.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "frame_codec.h"
#include "logger.h"
#include "steady_clock.h"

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
    stopReceiving();
    _connfd.close();
    admission.reset();
    // What the peers did last is not lost with the channel.
    connectionLog.flushAll();
}

void TcpChannel::reportError(const char* text, int error) {
    // The report goes to standard error whatever the log; a peer decides how
    // often most of them come.
    if (connectionLog.allows(std::string("error reports \"") + text + "\"", LogLevel::Error))
        std::fprintf(stderr, "%s: %s\n", text, TcpSocket::errorText(error).c_str());
}

void TcpChannel::noteAddresses() {
    serverText = serverIp.toString();
    clientText = clientIp.toString();
}

void TcpChannel::clearBuffers() {
    rxBegin = rxEnd = 0;
    txBegin = txEnd = 0;
    handOff.reset();
    burstFrames = 0;
    burstSeen = false;
}

bool TcpChannel::initServer() {
    serverIp = IPv4Address();
    if (!validPort(settings.channelPort)) {
        Logger::log(LogLevel::Error, "TcpChannel::initServer: invalid port %d", settings.channelPort);
        return false;
    }
    if (!admission) {
        admission = std::make_unique<TcpAdmission>(connectionLog);
        admission->setLimits(handshakeLimits);
        admission->setConfiguration(configuration);
    }
    localAddr = {0, static_cast<uint16_t>(settings.channelPort)};
    if (!admission->listen(localAddr.port)) {
        localAddr = {};
        return false;
    }
    return true;
}

void TcpChannel::setHandshakeLimits(const ServerHandshake::Limits& limits) {
    handshakeLimits = limits;
    if (admission)
        admission->setLimits(limits);
}

void TcpChannel::setConfiguration(const std::string& payload) {
    configuration = payload;
    if (admission)
        admission->setConfiguration(payload);
}

bool TcpChannel::takeHandshake(std::optional<ServerHandshake>& out) {
    if (!handedHandshake)
        return false;
    out = std::move(handedHandshake);
    handedHandshake.reset();
    return true;
}

bool TcpChannel::initClient() {
    stopReceiving();
    _connfd.close();
    connectDeadlineNs = 0;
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
    switch (_connfd.beginConnect(localAddr.address, localAddr.port)) {
    case TcpSocket::Connect::Made: return connectionMade();
    case TcpSocket::Connect::UnderWay:
        // Made by later calls of connect, which never wait for it.
        connectDeadlineNs = SteadyClock::nowNs() + int64_t(kConnectTimeoutMs) * 1000000;
        return true;
    default: return connectFailed(TcpSocket::lastError());
    }
}

bool TcpChannel::finishConnect() {
    int error = 0;
    const TcpSocket::Connect c = _connfd.connectOutcome(error);
    if (c == TcpSocket::Connect::UnderWay) {
        if (SteadyClock::nowNs() < connectDeadlineNs)
            return true;
        error = ETIMEDOUT;
    }
    connectDeadlineNs = 0;
    return c == TcpSocket::Connect::Made ? connectionMade() : connectFailed(error);
}

uint32_t TcpChannel::connectDueMs() const {
    const int64_t left = connectDeadlineNs - SteadyClock::nowNs();
    // A millisecond past the deadline, which is checked with "before".
    return left <= 0 ? 0 : static_cast<uint32_t>(left / 1000000) + 1;
}

bool TcpChannel::connectionMade() {
    _connfd.setNonBlocking(true);
    _connfd.setNoDelay(true);
    uint32_t address = 0;
    uint16_t port = 0;
    if (_connfd.localAddress(address, port))
        clientIp = fromHostOrder(address);
    noteAddresses();
    return true;
}

bool TcpChannel::connectFailed(int error) {
    reportError("TcpChannel::initClient connect error", error);
    // The log says where, and why.
    Logger::log(LogLevel::Error, "TcpChannel::initClient: cannot connect to the quillor server %s port %d: %s",
                serverIp.toString().c_str(), static_cast<int>(settings.channelPort),
                TcpSocket::errorText(error).c_str());
    _connfd.close();
    return false;
}

bool TcpChannel::acceptChannel() {
    if (!admission)
        return false;
    TcpAdmission::Handed handed;
    if (!admission->take(handed, SteadyClock::nowNs()))
        return false;
    takeConnection(std::move(handed.socket));
    // What it sent after its start is the tunnel's first bytes, as they came.
    std::memcpy(rx.data(), handed.unread.data(), std::min(handed.unread.size(), rx.size()));
    rxEnd = std::min(handed.unread.size(), rx.size());
    handedHandshake = std::move(handed.handshake);
    return true;
}

void TcpChannel::takeConnection(TcpSocket accepted) {
    stopReceiving();
    _connfd = std::move(accepted);
    clearBuffers();
    handedHandshake.reset();
    _connfd.setNonBlocking(true);
    _connfd.setNoDelay(true);
    if (_connfd.peerAddress(peerAddr.address, peerAddr.port))
        clientIp = fromHostOrder(peerAddr.address);
    uint32_t address = 0;
    uint16_t port = 0;
    if (_connfd.localAddress(address, port))
        serverIp = fromHostOrder(address);
    noteAddresses();
}

void TcpChannel::tend(bool woken) {
    connectionLog.flush();
    if (!admission)
        return;
    const int64_t now = SteadyClock::nowNs();
    if (woken || admission->dueMs(now) == 0)
        admission->service(now);
}

int64_t TcpChannel::dueMs() const {
    int64_t due = connectionLog.msUntilDue();
    auto upTo = [&](int64_t ms) {
        if (ms >= 0 && (due < 0 || ms < due))
            due = ms;
    };
    if (admission)
        upTo(admission->dueMs(SteadyClock::nowNs()));
    return due;
}

std::string TcpChannel::peerAddress() const {
    if (!_connfd.isValid())
        return {};
    return isServer() ? clientText : serverText;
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
        // A client goes on with its connect under way, or reconnects by
        // opening a fresh connection to the server.
        return isConnecting() ? finishConnect() : initClient();
    }
    if (!admission || !admission->isListening()) {
        if (initServer())
            acceptChannel();
    } else if (_connfd.isValid()) {
        // The listening socket stays: a client that comes meanwhile waits
        // with the admission.
        Logger::log(LogLevel::Debug, "Kill channel...");
        stop();
        Logger::log(LogLevel::Debug, "Accept channel...");
        acceptChannel();
        Logger::log(LogLevel::Debug, "DONE");
    } else {
        acceptChannel();
    }
    return true;
}

bool TcpChannel::stop() {
    stopReceiving();
    if (!_connfd.isValid()) {
        Logger::log(LogLevel::Error, "TcpChannel::stop: Connection is already closed");
        return true;
    }
    clearBuffers();
    handedHandshake.reset();
    connectDeadlineNs = 0;
    if (!_connfd.close()) {
        reportError("TcpChannel::stop: Couldn't close _connfd");
        return false;
    }
    // A server keeps listening for its whole life (until it is destroyed):
    // a client that comes while the tunnel resets waits in the backlog and
    // is taken by the next connect, never refused.
    if (connectionLog.allows("TcpChannel: connections closed", LogLevel::Info))
        Logger::log(LogLevel::Info, "TcpChannel::%s: _sockfd: %d, _connfd: %d", "stop",
                    admission ? admission->listenerDescriptor() : -1, -1);
    return true;
}

uint16_t TcpChannel::getListenPort() const { return admission ? admission->port() : 0; }

int TcpChannel::getWaitDescriptor() const {
    if (receiving())
        return handOff.descriptor();
    return _connfd.descriptor();
}

bool TcpChannel::hasPendingReceive() const {
    if (handOff.hasPending())
        return true;
    if (receiving() || rxEnd - rxBegin < Message::kHeaderSize)
        return false;
    // An oversize header, or one of no message's key, also counts: the
    // receive reports it.
    const FrameCodec::Header header = FrameCodec::readHeader(rx.data() + rxBegin);
    return rxEnd - rxBegin >= header.frameSize() || header.length > Message::kMaxPayload ||
           !isValidMessageKey(header.key);
}

bool TcpChannel::isRecvReady() {
    if (!_connfd.isValid())
        return false;
    if (hasPendingReceive())
        return true;
    if (receiving())
        return false;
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

ZOKResult TcpChannel::takeFrame(FrameCodec::Header& header, const uint8_t*& frame) {
    const size_t available = rxEnd - rxBegin;
    if (available < Message::kHeaderSize)
        return TryAgain;
    header = FrameCodec::readHeader(rx.data() + rxBegin);
    if (header.length > Message::kMaxPayload) {
        // Said (by the check) within the bound of its kind.
        if (connectionLog.allows("frames longer than any message", LogLevel::Error))
            return FrameCodec::checkHeader(header, "TcpChannel::receive");
        return InvalidSize;
    }
    // A key no message has is no frame of the tunnel, whatever length it
    // claims: the peer is judged by the header, not once that many bytes
    // have come.
    if (!isValidMessageKey(header.key)) {
        if (connectionLog.allows("frames with a key no message has", LogLevel::Error))
            Logger::log(LogLevel::Error, "TcpChannel::receive: Invalid Message key=%u len=%u",
                        static_cast<unsigned>(header.key), static_cast<unsigned>(header.length));
        return InvalidArgument;
    }
    const size_t size = header.frameSize();
    if (available < size)
        return TryAgain;
    // The bytes stay where they are until the next receive makes room.
    frame = rx.data() + rxBegin;
    rxBegin += size;
    Logger::log(LogLevel::Debug, "TcpChannel::receive: Message received (%zu bytes) | Server=%s Client=%s", size,
                serverText.c_str(), clientText.c_str());
    return Ok;
}

bool TcpChannel::noteReceive() {
    if (!_connfd.isValid()) {
        if (!invalidReported) {
            Logger::log(LogLevel::Debug, "TcpChannel::receive: connfd is invalid!");
            invalidReported = true;
            readyReported = false;
        }
        return false;
    }
    if (!invalidReported && !readyReported) {
        Logger::log(LogLevel::Info, "TcpChannel::receive connfd is ready");
        readyReported = true;
    }
    invalidReported = false;
    return true;
}

ZOKResult TcpChannel::fill(bool blocking) {
    // Make room behind the unread bytes, then read as much as fits.
    if (rxBegin > 0) {
        std::memmove(rx.data(), rx.data() + rxBegin, rxEnd - rxBegin);
        rxEnd -= rxBegin;
        rxBegin = 0;
    }
    for (;;) {
        size_t count = 0;
        TcpSocket::Io io = _connfd.receive(rx.data() + rxEnd, rx.size() - rxEnd, count);
        if (io == TcpSocket::Io::Ok) {
            rxEnd += count;
            return Ok;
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
                if (connectionLog.allows("frames cut short by the peer's close", LogLevel::Error)) {
                    Logger::log(LogLevel::Error, "TcpChannel::receive: ERROR - Unexpected message size!");
                    Logger::log(LogLevel::Error, "TcpChannel::receive: Expected %zuB, got %zuB", expected, rxEnd);
                }
                rxEnd = 0;
                return InvalidSize;
            }
            if (connectionLog.allows("connections closed by the peer", LogLevel::Warn))
                Logger::log(LogLevel::Warn, "TcpChannel::receive: Connection closed by peer");
            return NetworkError;
        }
        reportError("TcpChannel::receive: ERROR recieving full message");
        return NetworkError;
    }
}

ZOKResult TcpChannel::takeHandedOver(MessagePtr& out) {
    if (!receiving() && !handOff.hasPending())
        return TryAgain;
    const ZOKResult r = handOff.take(out);
    if (r != Ok || out)
        return r;
    // The thread's last word after a quiet spell: it ends (a word left by a
    // thread taken back before it was read asks nothing). Closed first, the
    // hand-off ends a wait for room that the thread may still be in.
    if (receiving() && receiverQuiet.load()) {
        handOff.close();
        receiver.join();
        receiverQuiet.store(false);
    }
    return TryAgain;
}

void TcpChannel::noteFrameTaken() {
    if (lentWriter == nullptr)
        return;
    const int64_t now = SteadyClock::nowNs();
    if (burstFrames == 0 || now - burstWindowNs > kBurstWindowNs) {
        burstWindowNs = now;
        burstFrames = 0;
    }
    if (++burstFrames >= kBurstFrames)
        burstSeen = true;
}

void TcpChannel::receiveOnBurst() {
    if (!burstSeen)
        return;
    burstSeen = false;
    burstFrames = 0;
    if (!receiving() && _connfd.isValid())
        startReceiving();
}

ZOKResult TcpChannel::receive(MessagePtr& out, bool blocking) {
    if (!noteReceive())
        return NotConfigured;
    receiveOnBurst();
    if (const ZOKResult r = takeHandedOver(out); r != TryAgain || receiving())
        return r;
    for (;;) {
        FrameCodec::Header header;
        const uint8_t* frame = nullptr;
        ZOKResult r = takeFrame(header, frame);
        if (r == Ok) {
            noteFrameTaken();
            return Message::create(header.key, header.length, frame + Message::kHeaderSize, out);
        }
        if (r != TryAgain)
            return r;
        if (r = fill(blocking); r != Ok)
            return r;
    }
}

ZOKResult TcpChannel::receiveFrame(Frame& out) {
    out = Frame{};
    if (!noteReceive())
        return NotConfigured;
    receiveOnBurst();
    if (const ZOKResult r = takeHandedOver(out.message); r != TryAgain || receiving()) {
        if (r == Ok && out.message) {
            out.key = out.message->getKey();
            out.length = out.message->getPayloadLength();
            out.payload = out.message->getPayload();
        }
        return r;
    }
    for (;;) {
        FrameCodec::Header header;
        const uint8_t* frame = nullptr;
        ZOKResult r = takeFrame(header, frame);
        if (r == Ok) {
            noteFrameTaken();
            out.key = header.key;
            out.length = header.length;
            out.payload = frame + Message::kHeaderSize;
            return Ok;
        }
        if (r != TryAgain)
            return r;
        if (r = fill(false); r != Ok)
            return r;
    }
}

ZOKResult TcpChannel::flush() {
    while (txBegin < txEnd) {
        size_t count = 0;
        TcpSocket::Io io = _connfd.send(tx.data() + txBegin, txEnd - txBegin, count);
        if (io == TcpSocket::Io::WouldBlock)
            return TryAgain;
        if (io != TcpSocket::Io::Ok) {
            // A peer's reset, as often as it likes.
            int error = TcpSocket::lastError();
            if (connectionLog.allows("failed sends", LogLevel::Error)) {
                Logger::log(LogLevel::Warn, "TcpChannel::sendMessage: errno: %d\n", error);
                Logger::log(LogLevel::Error, "TcpChannel::sendMessage: bytesSent=%d errno=%d", -1, error);
            }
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
    const ZOKResult r = commit(message->getBuffer(), size, nullptr, 0);
    Logger::log(LogLevel::Debug, "TcpChannel::sendMessage: Message sent (%zu bytes, bufSize=%d) | Server=%s Client=%s",
                size, message->getSize(), serverText.c_str(), clientText.c_str());
    return r;
}

ZOKResult TcpChannel::sendFrame(uint16_t key, const uint8_t* payload, size_t length) {
    if (!_connfd.isValid()) {
        Logger::log(LogLevel::Error, "TcpChannel::sendMessage: connfd is invalid!");
        return NotConfigured;
    }
    if (length > Message::kMaxPayload)
        return InvalidSize;
    uint8_t header[Message::kHeaderSize];
    FrameCodec::writeHeader(header, {key, static_cast<uint16_t>(length)});
    return commit(header, sizeof header, payload, length);
}

ZOKResult TcpChannel::commit(const uint8_t* first, size_t firstSize, const uint8_t* second, size_t secondSize) {
    const size_t size = firstSize + secondSize;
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
    std::memcpy(tx.data() + txEnd, first, firstSize);
    if (secondSize != 0)
        std::memcpy(tx.data() + txEnd + firstSize, second, secondSize);
    txEnd += size;
    ZOKResult r = Ok;
    if (!batching || txEnd - txBegin >= kSendBatchBytes)
        r = flush();
    // Sent, or committed with the rest kept for flush.
    return r == TryAgain ? Ok : r;
}

bool TcpChannel::lendAdapter(AdapterWriter* writer) {
    if (writer == nullptr) {
        stopReceiving();
        lentWriter = nullptr;
        return true;
    }
    // The thread starts with the first run of frames.
    lentWriter = writer;
    return true;
}

void TcpChannel::startReceiving() {
    if (receiving() || lentWriter == nullptr)
        return;
    // The thread only spares the run loop work: one the system cannot make
    // now (a task limit) is said once, the run loop goes on reading, and
    // the next try comes no sooner than kReceiverRetryMs later.
    const int64_t now = SteadyClock::nowNs();
    if (receiverFailed && now < receiverRetryNs)
        return;
    receiverStopping.store(false);
    receiverQuiet.store(false);
    handOff.open();
    try {
        receiver = std::thread([this] { receiveLoop(); });
    } catch (const std::system_error& e) {
        if (!receiverFailed)
            Logger::log(LogLevel::Warn,
                        "TcpChannel: cannot start the receiving thread (%s); the run loop reads the connection "
                        "itself and tries again at most every %u ms",
                        e.code().message().c_str(), kReceiverRetryMs);
        receiverFailed = true;
        receiverRetryNs = now + static_cast<int64_t>(kReceiverRetryMs) * 1000000;
        return;
    }
    receiverFailed = false;
}

void TcpChannel::stopReceiving() {
    if (!receiving())
        return;
    receiverStopping.store(true);
    handOff.close();
    receiverStop.set();
    receiver.join();
    receiverStop.wait(0, true);
    receiverQuiet.store(false);
}

void TcpChannel::receiveLoop() {
    std::vector<FrameHandOff::Item> batch;
    auto endWith = [&](ZOKResult failure) {
        batch.push_back({failure, {}});
        handOff.deliver(batch);
    };
    for (;;) {
        {
            // The IP frames of one read go into the adapter as one run. A
            // control frame ends the thread's run: it is handed to the run
            // loop, which handles it before anything that followed it (and
            // reads on from there), as it does with the frames it takes
            // itself: what a "ClientConnect" starts is not overtaken, unless
            // the tunnel's send queue is stalled then.
            AdapterWriter::Run toAdapter(*lentWriter);
            for (;;) {
                FrameCodec::Header header;
                const uint8_t* frame = nullptr;
                const ZOKResult r = takeFrame(header, frame);
                if (r == TryAgain)
                    break;
                if (r != Ok)
                    return endWith(r);
                const uint8_t* payload = frame + Message::kHeaderSize;
                if (header.key == static_cast<uint16_t>(MessageKey::IP)) {
                    if (header.length > 0)
                        toAdapter.write(payload, header.length);
                    continue;
                }
                FrameHandOff::Item item;
                item.result = Message::create(header.key, header.length, payload, item.message);
                const bool made = item.result == Ok;
                batch.push_back(std::move(item));
                if (made) {
                    receiverQuiet.store(true);
                    batch.push_back({Ok, {}});
                }
                handOff.deliver(batch);
                return;
            }
        }
        if (receiverStopping.load())
            return;
        const ZOKResult r = fill(false);
        if (r == Ok)
            continue;
        if (r != TryAgain)
            return endWith(r);
        // Until bytes come or the stop. A connection quiet that long goes
        // back to the run loop, which then reads it with its other work:
        // the thread costs no wake-up while the tunnel idles, and a lone
        // frame meets no hand-over.
        const TcpSocket::Wait w = _connfd.waitReadableOr(receiverStop.descriptor(), kQuietMs);
        if (w == TcpSocket::Wait::Failed)
            return endWith(NetworkError);
        if (w == TcpSocket::Wait::TimedOut) {
            receiverQuiet.store(true);
            batch.push_back({Ok, {}});
            handOff.deliver(batch);
            return;
        }
    }
}
