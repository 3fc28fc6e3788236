#include "tcp_admission.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "channel_details.h"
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

}  // namespace

TcpAdmission::TcpAdmission(LogLimiter& log) : log(log), greeting(Message::kHeaderSize) {
    FrameCodec::writeHeader(greeting.data(), {static_cast<uint16_t>(MessageKey::ReqChannelDetail), 0});
}

TcpAdmission::~TcpAdmission() {
    while (!held.empty())
        end(held.begin());
}

bool TcpAdmission::listen(uint16_t port) {
    listener.close();
    listenerWatched = false;
    auto failed = [&](const char* text) {
        const int error = TcpSocket::lastError();
        std::fprintf(stderr, "%s: %s\n", text, TcpSocket::errorText(error).c_str());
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

size_t TcpAdmission::accepted() const {
    return static_cast<size_t>(std::count_if(held.begin(), held.end(), [](const Held& h) { return h.answered; }));
}

bool TcpAdmission::mayFollowDetails(uint16_t key) {
    return key == static_cast<uint16_t>(MessageKey::NoOp) || key == static_cast<uint16_t>(MessageKey::Pong);
}

uint16_t TcpAdmission::startKey() { return static_cast<uint16_t>(MessageKey::NoOp); }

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

void TcpAdmission::service(int64_t nowNs) {
    if (!listener.isValid())
        return;
    if (!listenerWatched && nowNs >= listenerBackNs)
        listenerWatched = watch.add(listener.descriptor(), kListenerToken);
    uint64_t tokens[kMaxHeld + 16];
    const size_t ready = watch.ready(tokens, sizeof tokens / sizeof tokens[0]);
    bool newcomers = false;
    for (size_t i = 0; i < ready; ++i) {
        if (tokens[i] == kListenerToken) {
            newcomers = true;
            continue;
        }
        auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.token == tokens[i]; });
        if (it != held.end() && !hear(*it))
            end(it);
    }
    if (newcomers)
        acceptNewcomers(nowNs);
    endExpired(nowNs);
}

void TcpAdmission::acceptNewcomers(int64_t nowNs) {
    for (size_t i = 0; i < kAcceptsPerLook; ++i) {
        Held h;
        const TcpSocket::Io io = listener.accept(h.socket);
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
        h.socket.setNonBlocking(true);
        h.socket.setNoDelay(true);
        h.socket.peerAddress(h.address, h.port);
        // Greeted at once: a client answers in one round trip, whoever else
        // waits. A few bytes into a socket that has sent nothing back yet:
        // they fit, or the connection is no good.
        size_t sent = 0;
        if (h.socket.send(greeting.data(), greeting.size(), sent) != TcpSocket::Io::Ok || sent != greeting.size())
            continue;
        if (held.size() >= kMaxHeld) {
            // The oldest that has not answered makes room (it was greeted
            // long before the newcomer); when all have answered, the oldest.
            auto victim = std::find_if(held.begin(), held.end(), [](const Held& w) { return !w.answered; });
            if (victim == held.end())
                victim = held.begin();
            say("connections let go to make room", LogLevel::Warn,
                "%zu connections wait for the tunnel; the one from %s is let go to make room", held.size(),
                where(*victim).c_str());
            end(victim);
        }
        h.token = nextToken++;
        if (!watch.add(h.socket.descriptor(), h.token))
            continue;
        h.arrivedNs = nowNs;
        h.startByNs = nowNs + msToNs(startLimitMs);
        held.push_back(std::move(h));
    }
}

bool TcpAdmission::hear(Held& h) {
    uint8_t chunk[2048];
    size_t count = 0;
    switch (h.socket.receive(chunk, sizeof chunk, count)) {
    case TcpSocket::Io::WouldBlock: return true;
    case TcpSocket::Io::Ok: break;
    default: return false;  // closed or failed before its handshake: it costs only itself
    }
    // A client sends nothing more after its details until the tunnel's
    // configuration comes.
    const auto sentMore = [&] {
        say("connections that sent a frame out of order", LogLevel::Warn,
            "the connection from %s sent more after its channel details, before it was given the tunnel; it is ended",
            where(h).c_str());
        return false;
    };
    if (h.answered)
        return sentMore();
    h.bytes.insert(h.bytes.end(), chunk, chunk + count);
    size_t at = 0;
    while (h.bytes.size() - at >= Message::kHeaderSize) {
        const FrameCodec::Header header = FrameCodec::readHeader(h.bytes.data() + at);
        if (!isValidMessageKey(header.key)) {
            say("connections that spoke something else than the protocol", LogLevel::Warn,
                "the connection from %s sent bytes that are no frame of the tunnel (key %u); it is ended",
                where(h).c_str(), static_cast<unsigned>(header.key));
            return false;
        }
        if (header.length > kMaxHandshakePayload) {
            say("connections that sent a frame out of order", LogLevel::Warn,
                "the connection from %s sent a frame of %u bytes before its handshake was complete; it is ended",
                where(h).c_str(), static_cast<unsigned>(header.length));
            return false;
        }
        if (h.bytes.size() - at < header.frameSize())
            break;
        if (!judgeFrame(h, header.key, h.bytes.data() + at + Message::kHeaderSize, header.length))
            return false;
        if (h.answered)
            h.details.assign(h.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             h.bytes.begin() + static_cast<std::ptrdiff_t>(at + header.frameSize()));
        at += header.frameSize();
        if (h.answered && at < h.bytes.size())
            return sentMore();
    }
    h.bytes.erase(h.bytes.begin(), h.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool TcpAdmission::judgeFrame(Held& h, uint16_t key, const uint8_t* payload, size_t length) {
    using enum MessageKey;
    if (key == static_cast<uint16_t>(ClientConnect) && !h.hello) {
        // A client says so once, first; its byte asks for a fresh session,
        // which a connection that has no tunnel yet is anyway.
        h.hello = true;
        return true;
    }
    if (key == static_cast<uint16_t>(ChannelDetail)) {
        long long protocol = 0;
        const ChannelDetails::Verdict verdict = ChannelDetails::judge(payload, length, protocol);
        if (verdict == ChannelDetails::Verdict::Accepted) {
            h.answered = true;
            return true;
        }
        say("connections whose channel details were refused", LogLevel::Warn,
            "the connection from %s sent channel details that are refused (%s); it is ended", where(h).c_str(),
            ChannelDetails::describe(verdict, protocol).c_str());
        return false;
    }
    say("connections that sent a frame out of order", LogLevel::Warn,
        "the connection from %s sent %s before its handshake was complete; it is ended", where(h).c_str(),
        messageKeyToString(key).c_str());
    return false;
}

std::deque<TcpAdmission::Held>::iterator TcpAdmission::end(std::deque<Held>::iterator at) {
    watch.remove(at->socket.descriptor());
    at->socket.close();
    return held.erase(at);
}

void TcpAdmission::endExpired(int64_t nowNs) {
    for (auto it = held.begin(); it != held.end();) {
        if (nowNs < it->startByNs) {
            ++it;
            continue;
        }
        say("connections that did not start their end in time", LogLevel::Warn,
            "the connection from %s did not start its end of the tunnel within %u ms of its connect%s; it is ended",
            where(*it).c_str(), static_cast<unsigned>((it->startByNs - it->arrivedNs) / 1000000),
            it->answered ? " (it waited for the tunnel)" : "");
        it = end(it);
    }
}

int64_t TcpAdmission::dueMs(int64_t nowNs) const {
    if (!listener.isValid())
        return -1;
    int64_t due = -1;
    if (!listenerWatched)
        due = SteadyClock::msUntil(listenerBackNs, nowNs);
    if (!held.empty()) {
        int64_t earliest = held.front().startByNs;
        for (const Held& h : held)
            earliest = std::min(earliest, h.startByNs);
        // The end of the slot the deadline falls in: deadlines close together
        // are met at one wake-up, none before its time.
        const int64_t slot = msToNs(kDueSlotMs);
        const int64_t wake = (earliest + slot - 1) / slot * slot;
        const int64_t ms = SteadyClock::msUntil(wake, nowNs);
        due = due < 0 ? ms : std::min(due, ms);
    }
    return due;
}

bool TcpAdmission::take(Handed& out, int64_t nowNs) {
    endExpired(nowNs);
    auto it = std::find_if(held.begin(), held.end(), [](const Held& h) { return h.answered; });
    if (it == held.end())
        return false;
    watch.remove(it->socket.descriptor());
    out.socket = std::move(it->socket);
    out.details = std::move(it->details);
    out.address = it->address;
    out.port = it->port;
    out.arrivedNs = it->arrivedNs;
    out.startByNs = it->startByNs;
    held.erase(it);
    return true;
}
