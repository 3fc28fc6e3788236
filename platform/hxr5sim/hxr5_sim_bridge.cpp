#include "hxr5_sim_bridge.h"

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "hxr5_sim_far_side.h"
#include "hxr5_sim_frame.h"

namespace {

// A wait on the card ends with its change, the other side's end or a stop
// (the thread watches `ended`); this bound only keeps it finite.
constexpr uint32_t kWaitMs = 3600 * 1000;
// Frames move in runs of up to this many FIFO words each way (a run of
// frames costs one FIFO transfer and one socket call, not one per frame);
// a frame longer than that moves alone.
constexpr uint32_t kRunWords = 4096;
// Bytes taken from the connection at once.
constexpr size_t kReceiveBytes = 256 * 1024;

}  // namespace

int HXR5SimBridge::FromPeer(HXR5SimSocket& connection) {
    const HXR5SimCancel::Watch watch(ended);
    HXR5SimFarSide far(card);
    // Bytes from the peer not yet put into the FIFO: never more than one
    // frame short of whole, so a receive always has room.
    std::vector<uint8_t> held(kReceiveBytes + HXR5SimFrame::kHeaderBytes + HXR5SimFrame::kMaxPayload);
    size_t count = 0;
    // The run of whole frames from `runAt` in `held` on: their sizes and FIFO words.
    size_t runAt = 0;
    std::vector<uint32_t> sizes;
    uint32_t runWords = 0;
    const auto put = [&]() -> int {
        for (;;) {
            const uint32_t error = far.PushFrames(held.data() + runAt, sizes, runWords, kWaitMs);
            if (error == 0)
                break;
            if (error != ETIMEDOUT)
                return static_cast<int>(error);
        }
        toHost.fetch_add(static_cast<uint32_t>(sizes.size()));
        sizes.clear();
        runWords = 0;
        return 0;
    };
    for (;;) {
        size_t got = 0;
        if (const int error = connection.ReceiveSome(held.data() + count, kReceiveBytes, got, ended))
            return error;
        count += got;
        size_t at = 0;
        runAt = 0;
        while (count - at >= HXR5SimFrame::kHeaderBytes) {
            const uint8_t* header = held.data() + at;
            const uint16_t length = static_cast<uint16_t>(header[2] | header[3] << 8);
            if (length > HXR5SimFrame::kMaxPayload) {
                // The frames before it still go.
                if (!sizes.empty())
                    put();
                return EPROTO;
            }
            const size_t size = HXR5SimFrame::kHeaderBytes + length;
            if (count - at < size)
                break;
            const uint32_t words = static_cast<uint32_t>((size + 3) / 4);
            if (!sizes.empty() && runWords + words > kRunWords) {
                if (const int error = put())
                    return error;
                runAt = at;
            }
            sizes.push_back(static_cast<uint32_t>(size));
            runWords += words;
            at += size;
        }
        if (!sizes.empty())
            if (const int error = put())
                return error;
        std::memmove(held.data(), held.data() + at, count - at);
        count -= at;
    }
}

int HXR5SimBridge::Carry(HXR5SimSocket& connection) {
    int peerResult = 0;
    std::thread fromPeer([&] {
        peerResult = FromPeer(connection);
        ended.Raise();
    });
    int result = 0;
    {
        const HXR5SimCancel::Watch watch(ended);
        HXR5SimFarSide far(card);
        std::vector<uint8_t> bytes;
        while (!ended.IsRaised()) {
            uint32_t frames = 0;
            const uint32_t error = far.PopFrames(bytes, kRunWords, kWaitMs, frames);
            if (error == ETIMEDOUT)
                continue;
            if (error == EINTR && ended.IsRaised())
                break;
            if (error != 0) {
                result = static_cast<int>(error);
                break;
            }
            if (const int sent = connection.SendAll(bytes.data(), bytes.size(), ended)) {
                result = sent;
                break;
            }
            fromHost.fetch_add(frames);
        }
    }
    ended.Raise();
    connection.Shutdown();
    fromPeer.join();
    if (result == 0 || result == EINTR)
        result = stopping.load() ? EINTR : peerResult;
    return result == ECONNRESET ? 0 : result;
}
