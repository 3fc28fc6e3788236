#include "hxr5_sim_auto_circulate.h"

#include <cerrno>

namespace {

constexpr uint32_t kIdle = 0;
constexpr uint32_t kInitialised = 1;
constexpr uint32_t kRunning = 2;
constexpr uint32_t kPaused = 3;
constexpr uint32_t kStatusEnd = 108;  // the status fields end where the 'stat' trailer starts

}  // namespace

HXR5SimAutoCirculateChannel* HXR5SimAutoCirculate::RingLocked(HXR5SimCard& card, uint32_t crosspoint) {
    return crosspoint < kHXR5SimAutoCirculateChannels ? &card.Shared().autoCirculate[crosspoint] : nullptr;
}

uint32_t HXR5SimAutoCirculate::RunLocked(HXR5SimCard& card, const Command& command) {
    HXR5SimAutoCirculateChannel* ring = RingLocked(card, command.crosspoint);
    if (!ring)
        return EINVAL;
    switch (command.code) {
    case kInit:
        if (ring->state == kRunning || ring->state == kPaused)
            return EBUSY;
        if (command.words[1] < command.words[0])
            return EINVAL;
        ring->state = kInitialised;
        ring->startFrame = command.words[0];
        ring->endFrame = command.words[1];
        ring->audioSystem = command.words[2];
        ring->channels = command.words[3] ? command.words[3] : 1;
        ring->activeFrame = ring->startFrame;
        ring->startTime = 0;
        ring->prerolled = 0;
        ring->flushes = 0;
        return 0;
    case kStart:
    case kStartAt:
        if (ring->state == kIdle)
            return EPERM;
        if (ring->state == kInitialised)
            ring->activeFrame = ring->startFrame;
        ring->state = kRunning;
        ring->startTime = command.code == kStartAt ? uint64_t(command.words[0]) << 32 | command.words[1] : 0;
        return 0;
    case kStop:
        if (card.Shared().ignoreStop) {
            ++ring->stopsIgnored;
            return 0;
        }
        ring->state = kIdle;
        return 0;
    case kAbort: ring->state = kIdle; return 0;
    case kPauseOrResume:
        // First byte 0 pauses a running ring, 1 resumes a paused one.
        if (command.bytes[0] == 0 && ring->state == kRunning)
            ring->state = kPaused;
        else if (command.bytes[0] == 1 && ring->state == kPaused)
            ring->state = kRunning;
        return 0;
    case kFlush: ++ring->flushes; return 0;
    case kPreroll: ring->prerolled += int32_t(command.words[0]); return 0;
    default: return EINVAL;
    }
}

uint32_t HXR5SimAutoCirculate::StatusLocked(HXR5SimCard& card, HXR5SimRequest& r) {
    const HXR5SimAutoCirculateChannel* ring = RingLocked(card, r.U32(32));
    if (!ring || r.record.size() < kStatusEnd)
        return EINVAL;
    std::fill(r.record.begin() + 36, r.record.begin() + kStatusEnd, 0);
    r.SetU32(36, ring->state);
    r.SetU32(40, ring->startFrame);
    r.SetU32(44, ring->endFrame);
    r.SetU32(48, ring->activeFrame);
    r.SetU64(56, ring->startTime);
    r.SetU64(64, static_cast<uint64_t>(ring->prerolled));
    r.SetU64(72, ring->flushes);
    r.SetU32(104, ring->audioSystem);
    return 0;
}
