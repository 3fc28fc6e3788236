#include "hxr5_sim_bridge.h"

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "hxr5_sim_far_side.h"
#include "hxr5_sim_frame.h"

namespace {

// Each wait on the card is this long, so that a stop or an ended connection is seen soon.
constexpr uint32_t kSliceMs = 100;

}  // namespace

int HXR5SimBridge::FromPeer(HXR5SimSocket& connection, const std::atomic<bool>& ended) {
    HXR5SimFarSide far(card);
    std::vector<uint8_t> payload;
    for (;;) {
        uint8_t header[HXR5SimFrame::kHeaderBytes];
        if (const int error = connection.ReceiveAll(header, sizeof(header), ended))
            return error;
        const uint16_t key = static_cast<uint16_t>(header[0] | header[1] << 8);
        const uint16_t length = static_cast<uint16_t>(header[2] | header[3] << 8);
        if (length > HXR5SimFrame::kMaxPayload)
            return EPROTO;
        payload.resize(length);
        if (const int error = connection.ReceiveAll(payload.data(), length, ended))
            return error;
        for (;;) {
            const uint32_t error = far.PushFrame(key, payload.data(), length, kSliceMs);
            if (error == 0)
                break;
            if (error != ETIMEDOUT)
                return static_cast<int>(error);
            if (ended.load())
                return EINTR;
        }
        toHost.fetch_add(1);
    }
}

int HXR5SimBridge::Carry(HXR5SimSocket& connection) {
    std::atomic<bool> ended{false};
    int peerResult = 0;
    std::thread fromPeer([&] {
        peerResult = FromPeer(connection, ended);
        ended.store(true);
    });
    HXR5SimFarSide far(card);
    int result = 0;
    std::vector<uint8_t> frame;
    while (!ended.load()) {
        if (stopping.load()) {
            result = EINTR;
            break;
        }
        const uint32_t error = far.PopFrame(frame, kSliceMs);
        if (error == ETIMEDOUT)
            continue;
        if (error != 0) {
            result = static_cast<int>(error);
            break;
        }
        if (const int sent = connection.SendAll(frame.data(), frame.size(), ended)) {
            result = sent;
            break;
        }
        fromHost.fetch_add(1);
    }
    ended.store(true);
    connection.Shutdown();
    fromPeer.join();
    if (result == 0 || result == EINTR)
        result = stopping.load() ? EINTR : peerResult;
    return result == ECONNRESET ? 0 : result;
}
