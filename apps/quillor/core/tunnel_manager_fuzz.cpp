// Fuzz target (libFuzzer) over the daemon's frame reader and message
// handling: a server and a client manager joined by a fake channel, each
// with a fake adapter. The input is a byte stream: its first byte chooses
// whether the two agree their tunnel first; then, per frame, one byte says
// which end it reaches and the frame reader takes the frame from the bytes
// after it, as a channel takes frames from its transport. After every frame
// both ends handle what they have until nothing travels any more.
//
// It stops (std::abort) when the reader takes other bytes than the frame's,
// when an end sends a frame it would itself refuse (an undefined key, a
// length word that is not its payload's), or when a frame keeps travelling
// between the ends: a message neither end takes must never go to and fro.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "channel_fake.h"
#include "frame_codec.h"
#include "logger.h"
#include "quillor_app_fake.h"
#include "tun_fake.h"
#include "tunnel_manager.h"

namespace {

QuillorSettings settingsFor(AppMode mode) {
    QuillorSettings s;
    s.protocol = ChannelProtocol::TCP;
    s.mode = mode;
    return s;
}

// Passes of both ends within which every exchange that an input starts has
// ended (the longest, a client's restart, takes five).
constexpr int kSettlePasses = 32;

// One end: its manager and its fakes.
struct End {
    QuillorAppFake app;
    ChannelFake* channel = nullptr;
    TunFake* tun = nullptr;
    std::unique_ptr<TunnelManager> manager;

    End(AppMode mode, const std::shared_ptr<ChannelFakeWire>& wire) : app(settingsFor(mode)) {
        app.tunnelAddress = app.settings.baseTunnelIp;
        auto c = std::make_unique<ChannelFake>(settingsFor(mode), wire);
        auto t = std::make_unique<TunFake>();
        channel = c.get();
        tun = t.get();
        manager = std::make_unique<TunnelManager>(mode == AppMode::SERVER ? "srv" : "cli", settingsFor(mode), &app,
                                                  std::move(c), std::move(t));
    }

    bool active() const {
        const TunnelState s = manager->getState();
        return s == TunnelState::CHANNEL_UP || s == TunnelState::TUNNEL_RUNNING;
    }
    // What the run loop does with a ready manager, without the state
    // machine's step (its pacing waits).
    void pass() {
        manager->readFromChannel();
        manager->handleQueue();
        if (manager->isTunnelReady())
            manager->readFromTunnel();
    }
};

// A frame an end sent must be one that it would take from its peer.
void checkSent(const ChannelFakeWire::Frame& f) {
    if (f.size() < Message::kHeaderSize || f.size() > Message::kHeaderSize + Message::kMaxPayload)
        std::abort();
    const FrameCodec::Header h = FrameCodec::readHeader(f.data());
    if (!isValidMessageKey(h.key) || h.frameSize() != f.size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Logger::setLevel(LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    auto wire = std::make_shared<ChannelFakeWire>();
    End server(AppMode::SERVER, wire);
    End client(AppMode::CLIENT, wire);
    if (!server.manager->init() || !client.manager->init() || !server.channel->connect())
        std::abort();
    server.manager->setState(TunnelState::CHANNEL_UP);
    client.manager->setState(TunnelState::CHANNEL_UP);

    size_t sentChecked[2] = {0, 0};
    // Both ends handle what they have until nothing travels; a reset end (the
    // tunnel's next reset empties it) takes nothing more.
    auto settle = [&] {
        for (int i = 0;; ++i) {
            for (End* e : {&server, &client}) {
                if (!e->active())
                    (e == &server ? wire->toServer : wire->toClient).clear();
            }
            const bool quiet = wire->toServer.empty() && wire->toClient.empty() && !server.manager->isQueueReady() &&
                               !client.manager->isQueueReady();
            if (quiet)
                break;
            if (i == kSettlePasses)
                std::abort();  // a frame keeps travelling between the ends
            server.pass();
            client.pass();
        }
        for (size_t i = sentChecked[0]; i < wire->sentByServer.size(); ++i)
            checkSent(wire->sentByServer[i]);
        for (size_t i = sentChecked[1]; i < wire->sentByClient.size(); ++i)
            checkSent(wire->sentByClient[i]);
        sentChecked[0] = wire->sentByServer.size();
        sentChecked[1] = wire->sentByClient.size();
    };

    // The server's request that starts the agreement, as its channel's
    // coming up sends it.
    if (data[0] & 1) {
        wire->toClient.push_back({2, 0, 0, 0});
        settle();
    }
    for (size_t at = 1; at < size;) {
        const bool toServer = data[at++] & 1;
        MessagePtr m;
        size_t consumed = 0;
        const ZOKResult r = FrameCodec::take(data + at, size - at, m, consumed, "fuzz");
        if (r != ZOKResult::Ok)
            break;  // the stream ends inside a frame, or a header no frame has: a channel resets
        if (!m || consumed != m->getSize() || consumed > size - at ||
            std::memcmp(m->getBuffer(), data + at, consumed) != 0 || m->getLength() != m->getPayloadLength())
            std::abort();
        (toServer ? wire->toServer : wire->toClient).emplace_back(data + at, data + at + consumed);
        at += consumed;
        settle();
    }
    return 0;
}
