#include "tcp_admission.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frame_codec.h"
#include "logger.h"
#include "message.h"
#include "steady_clock.h"

namespace {

constexpr uint64_t kListenerToken = 0;

constexpr int64_t msToNs(int64_t ms) { return ms * 1000000; }

std::string dotted(uint32_t host) {
    return std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 0xFF) + "." +
           std::to_string((host >> 8) & 0xFF) + "." + std::to_string(host & 0xFF);
}

// What one read takes from a connection: a started client's packets may be
// large.
constexpr size_t kChunkSize = 64 * 1024;

// The kind of line, among those strangers cause, of each broken rule.
const char* kindOf(ServerHandshake::Fault fault) {
    using enum ServerHandshake::Fault;
    switch (fault) {
    case NotProtocol: return "connections that spoke something else than the protocol";
    case SameRole: return "connections of the server's own role";
    case Refused: return "connections whose channel details were refused";
    case Late: return "connections that did not start their end in time";
    case Silent: return "connections that answered no Ping";
    default: return "connections that sent a frame out of order";
    }
}

}  // namespace

TcpAdmission::TcpAdmission(LogLimiter& log) : log(log), chunk(kChunkSize) {}

TcpAdmission::~TcpAdmission() {
    while (!held.empty())
        end(held.begin());
}

bool TcpAdmission::listen(uint16_t port) {
    listener.close();
    listenerWatched = false;
    auto failed = [&](const char* text) {
        const int error = TcpSocket::lastError();
        std::fprintf(stderr, "%s (port %u): %s\n", text, static_cast<unsigned>(port),
                     TcpSocket::errorText(error).c_str());
        listener.close();
        return false;
    };
    if (!watch.valid() || !listener.open())
        return failed("TcpChannel::initServer socket error");
    // A restarted server must get its port back while old connections linger.
    listener.setReuseAddress(true);
    if (!listener.setNonBlocking(true))
        return failed("TcpChannel::initServer socket error");
    // Never listen on a socket that holds no port.
    if (!listener.bind(0, port))
        return failed("TcpChannel::initServer bind error");
    // Whatever comes is taken into the queue; service takes it from there.
    if (!listener.listen(TcpSocket::kMaxBacklog))
        return failed("TcpChannel::initServer listen error");
    if (!watch.add(listener.descriptor(), kListenerToken))
        return failed("TcpChannel::initServer socket error");
    listenerWatched = true;
    return true;
}

uint16_t TcpAdmission::port() const {
    uint32_t address = 0;
    uint16_t p = 0;
    return listener.localAddress(address, p) ? p : 0;
}

int TcpAdmission::descriptor() const { return listener.isValid() ? watch.descriptor() : -1; }

size_t TcpAdmission::started() const {
    return static_cast<size_t>(std::count_if(held.begin(), held.end(), [](const Held& h) { return h.hs.started(); }));
}

std::string TcpAdmission::where(const Held& h) { return dotted(h.address) + ":" + std::to_string(h.port); }

void TcpAdmission::say(const char* kind, LogLevel level, const char* format, ...) {
    if (!log.allows(kind, level))
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Logger::log(level, "TcpChannel: port %u: %s", static_cast<unsigned>(port()), text);
}

void TcpAdmission::sayBroken(const Held& h) {
    say(kindOf(h.hs.fault()), LogLevel::Warn, "the connection from %s %s; it is ended", where(h).c_str(),
        h.hs.why().c_str());
}

void TcpAdmission::service(int64_t nowNs) {
    if (!listener.isValid())
        return;
    if (!listenerWatched && nowNs >= listenerBackNs)
        listenerWatched = watch.add(listener.descriptor(), kListenerToken);
    // Those that started with more behind it and were not taken wait their
    // turn: what they sent is read now.
    for (auto it = held.begin(); it != held.end();) {
        if (it->keptForTunnel) {
            it->keptForTunnel = false;
            if (!feedFrames(*it, nowNs)) {
                it = end(it);
                continue;
            }
        }
        ++it;
    }
    uint64_t tokens[kMaxHeld + 16];
    const size_t ready = watch.ready(tokens, sizeof tokens / sizeof tokens[0]);
    bool newcomers = false;
    for (size_t i = 0; i < ready; ++i) {
        if (tokens[i] == kListenerToken) {
            newcomers = true;
            continue;
        }
        auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.token == tokens[i]; });
        if (it != held.end() && !hear(*it, nowNs))
            end(it);
    }
    if (newcomers)
        acceptNewcomers(nowNs);
    advance(nowNs);
    noteDue();
}

void TcpAdmission::noteDue() {
    // Asked at every step of the run loop: what is due, kept from the last
    // change rather than looked for among those held each time.
    keptAny = std::any_of(held.begin(), held.end(), [](const Held& h) { return h.keptForTunnel; });
    earliestDueNs = INT64_MAX;
    for (const Held& h : held)
        earliestDueNs = std::min(earliestDueNs, h.hs.dueNs());
}

void TcpAdmission::acceptNewcomers(int64_t nowNs) {
    for (size_t i = 0; i < kAcceptsPerLook; ++i) {
        TcpSocket socket;
        const TcpSocket::Io io = listener.accept(socket);
        if (io == TcpSocket::Io::Failed) {
            // Out of descriptors, say: what waits stays in the queue, and the
            // listener is looked at again a while later, not at every wait.
            const int error = TcpSocket::lastError();
            if (log.allows("failed accepts", LogLevel::Error))
                Logger::log(LogLevel::Error, "TcpChannel::errno: %d", error);
            if (log.allows("error reports \"TcpChannel::acceptChannel: Error accepting\"", LogLevel::Error))
                std::fprintf(stderr, "TcpChannel::acceptChannel: Error accepting: %s\n",
                             TcpSocket::errorText(error).c_str());
            watch.remove(listener.descriptor());
            listenerWatched = false;
            listenerBackNs = nowNs + msToNs(kAcceptRetryMs);
            return;
        }
        if (io != TcpSocket::Io::Ok)
            return;
        socket.setNonBlocking(true);
        socket.setNoDelay(true);
        Held h(std::move(socket), nextToken++, ServerHandshake(configuration, nowNs, limits));
        h.socket.peerAddress(h.address, h.port);
        // Greeted at once: a client answers in one round trip, whoever else
        // waits. A few bytes into a socket that has sent nothing back yet:
        // they fit, or the connection is no good.
        if (!answer(h, nowNs))
            continue;
        if (held.size() >= kMaxHeld) {
            // The oldest that has not completed the handshake makes room (it
            // was greeted long before the newcomer); when all have, the oldest.
            auto victim = std::find_if(held.begin(), held.end(), [](const Held& w) { return !w.hs.started(); });
            if (victim == held.end())
                victim = held.begin();
            say("connections let go to make room", LogLevel::Warn,
                "%zu connections wait for the tunnel; the one from %s is let go to make room", held.size(),
                where(*victim).c_str());
            end(victim);
        }
        if (!watch.add(h.socket.descriptor(), h.token))
            continue;
        // Every connection accepted is shown, or counted with the others.
        if (log.allows("TcpChannel: accepted connections", LogLevel::Info))
            Logger::log(LogLevel::Info, "TcpChannel::acceptChannel: Client connected: %s", dotted(h.address).c_str());
        held.push_back(std::move(h));
    }
}

bool TcpAdmission::answer(Held& h, int64_t nowNs) {
    auto sendFrame = [&](uint16_t key, const std::string& payload) {
        uint8_t frame[Message::kHeaderSize + ServerHandshake::kMaxControlPayload];
        const size_t size = Message::kHeaderSize + payload.size();
        if (size > sizeof frame)
            return false;
        FrameCodec::writeHeader(frame, {key, static_cast<uint16_t>(payload.size())});
        std::memcpy(frame + Message::kHeaderSize, payload.data(), payload.size());
        // A frame of the handshake is a few bytes to a client that reads
        // what it is sent: one whose socket takes less has stopped reading.
        size_t sent = 0;
        return h.socket.send(frame, size, sent) == TcpSocket::Io::Ok && sent == size;
    };
    ServerHandshake::Frame f;
    while (h.hs.takeOutgoing(f))
        if (!sendFrame(static_cast<uint16_t>(f.key), f.payload))
            return false;
    if (h.hs.pingDue(nowNs)) {
        if (!sendFrame(static_cast<uint16_t>(MessageKey::Ping), {}))
            return false;
        h.hs.pingSent(nowNs);
    }
    return true;
}

bool TcpAdmission::hear(Held& h, int64_t nowNs) {
    size_t count = 0;
    switch (h.socket.receive(chunk.data(), chunk.size(), count)) {
    case TcpSocket::Io::WouldBlock: return true;
    case TcpSocket::Io::Ok: break;
    default: return false;  // closed or failed before it had the tunnel: it costs only itself
    }
    h.bytes.insert(h.bytes.end(), chunk.data(), chunk.data() + count);
    return feedFrames(h, nowNs);
}

bool TcpAdmission::feedFrames(Held& h, int64_t nowNs) {
    size_t at = 0;
    bool ok = true;
    while (h.bytes.size() - at >= Message::kHeaderSize) {
        const FrameCodec::Header header = FrameCodec::readHeader(h.bytes.data() + at);
        // Judged by its header first: a stranger's long frame is never kept.
        if (!h.hs.admits(header.key, header.length)) {
            ok = false;
            break;
        }
        if (h.bytes.size() - at < header.frameSize())
            break;
        const bool wasStarted = h.hs.started();
        h.hs.feed(header.key, h.bytes.data() + at + Message::kHeaderSize, header.length, nowNs);
        at += header.frameSize();
        if (h.hs.broken()) {
            ok = false;
            break;
        }
        if (!answer(h, nowNs))
            return false;
        // What follows its start is its tunnel's, should it be taken now; a
        // client that waits its turn is read on (its packets dropped).
        if (!wasStarted && h.hs.started()) {
            h.keptForTunnel = at < h.bytes.size();
            break;
        }
    }
    h.bytes.erase(h.bytes.begin(), h.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    if (!ok)
        sayBroken(h);
    return ok;
}

std::deque<TcpAdmission::Held>::iterator TcpAdmission::end(std::deque<Held>::iterator at) {
    watch.remove(at->socket.descriptor());
    at->socket.close();
    return held.erase(at);
}

void TcpAdmission::advance(int64_t nowNs) {
    for (auto it = held.begin(); it != held.end();) {
        if (nowNs < it->hs.dueNs()) {
            ++it;
            continue;
        }
        it->hs.advance(nowNs);
        // A client that waits its turn may have more to read than it brought
        // with its start.
        if (!it->hs.broken() && it->hs.started() && !feedFrames(*it, nowNs)) {
            it = end(it);
            continue;
        }
        if (it->hs.broken()) {
            sayBroken(*it);
            it = end(it);
            continue;
        }
        if (!answer(*it, nowNs)) {
            it = end(it);
            continue;
        }
        ++it;
    }
}

int64_t TcpAdmission::dueMs(int64_t nowNs) const {
    if (!listener.isValid())
        return -1;
    // What one that waits its turn sent behind its start is read at once.
    if (keptAny)
        return 0;
    int64_t due = -1;
    if (!listenerWatched)
        due = SteadyClock::msUntil(listenerBackNs, nowNs);
    if (earliestDueNs != INT64_MAX) {
        // The end of the slot it falls in: what is due close together is done
        // at one wake-up, none of it before its time.
        const int64_t slot = msToNs(kDueSlotMs);
        const int64_t wake = (earliestDueNs + slot - 1) / slot * slot;
        const int64_t ms = SteadyClock::msUntil(wake, nowNs);
        due = due < 0 ? ms : std::min(due, ms);
    }
    return due;
}

bool TcpAdmission::take(Handed& out, int64_t nowNs) {
    advance(nowNs);
    // The first to complete the handshake, whoever arrived before it.
    auto first = held.end();
    for (auto it = held.begin(); it != held.end(); ++it)
        if (it->hs.started() && (first == held.end() || it->hs.startedNs() < first->hs.startedNs()))
            first = it;
    if (first == held.end()) {
        noteDue();
        return false;
    }
    watch.remove(first->socket.descriptor());
    out.socket = std::move(first->socket);
    out.handshake.emplace(std::move(first->hs));
    out.unread = std::move(first->bytes);
    out.address = first->address;
    out.port = first->port;
    held.erase(first);
    noteDue();
    return true;
}
