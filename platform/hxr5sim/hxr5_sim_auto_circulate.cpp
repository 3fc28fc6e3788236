/*
 * Simulates the AutoCirculate frame rings of a card, held in the card's shared state. Commands
 * change a ring's state and range, while vertical interrupts move running rings on and update
 * their buffer levels, drop counts and frame times. Commands, stamps and status first advance the
 * card's tickers to the present, so that they work on current figures. Nothing here takes a lock;
 * the functions work directly on the shared state.
 */
#include "hxr5_sim_auto_circulate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// StatusLocked writes these numbers unchanged into the status record, so renumbering them changes
// what its reader sees.
constexpr uint32_t kIdle = 0;
constexpr uint32_t kInitialised = 1;
constexpr uint32_t kRunning = 2;
constexpr uint32_t kPaused = 3;
constexpr uint32_t kStatusEnd = 108;  // the status fields end where the 'stat' trailer starts

// Per channel 0..7: the AutoCirculate crosspoints and the vertical-interrupt
// kinds that move their rings.
constexpr uint32_t kOutputCrosspoints[8] = {0, 1, 6, 7, 10, 11, 12, 13};
constexpr uint32_t kInputCrosspoints[8] = {2, 3, 8, 9, 14, 15, 16, 17};
// No kind appears twice in the two vertical tables together, so one interrupt kind moves at most
// one ring; VerticalLocked relies on this when it returns after the first match.
constexpr uint32_t kOutputVerticals[8] = {0, 34, 35, 36, 37, 38, 39, 40};
constexpr uint32_t kInputVerticals[8] = {2, 3, 24, 25, 29, 30, 31, 32};

// Both ends belong to the ring: frames 10 to 13 are 4. kInit refuses an end before the start,
// which would break this count. Widening first keeps the full 32-bit range from overflowing.
uint64_t FrameCount(const HXR5SimAutoCirculateChannel& ring) { return uint64_t(ring.endFrame) - ring.startFrame + 1; }

void ResetCounts(HXR5SimAutoCirculateChannel& ring) {
    ring.prerolled = 0;
    ring.flushes = 0;
    ring.processed = 0;
    ring.dropped = 0;
    ring.bufferLevel = 0;
    ring.lastFrameNs = 0;
    std::fill(std::begin(ring.frameNs), std::end(ring.frameNs), 0);
}

// Only the first kHXR5SimRingStampFrames frames of a ring have room for a time; others are passed
// over silently.
void StampFrame(HXR5SimAutoCirculateChannel& ring, uint32_t frame, uint64_t atNs) {
    if (frame >= ring.startFrame && frame - ring.startFrame < kHXR5SimRingStampFrames)
        ring.frameNs[frame - ring.startFrame] = atNs;
}

// n frames pass on a running ring, the last at lastNs, periodNs apart.
void PassFrames(HXR5SimAutoCirculateChannel& ring, bool output, uint64_t n, uint64_t lastNs, uint64_t periodNs) {
    // Handles all n frames by arithmetic, so catching up after a long gap costs no more than a
    // short one. Output example: with 1 frame pre-rolled, 2 buffered and n = 5, one plays from the
    // pre-roll, two from the buffer, and 2 count as dropped. All 5 count as processed.
    const uint64_t count = FrameCount(ring);
    ring.processed += n;
    uint64_t left = n;
    if (ring.prerolled > 0) {
        const uint64_t used = std::min<uint64_t>(left, uint64_t(ring.prerolled));
        ring.prerolled -= int64_t(used);
        if (output)
            left -= used;  // pre-rolled frames play without a transfer
    }
    if (output) {
        const uint64_t played = std::min(left, ring.bufferLevel);
        ring.bufferLevel -= played;
        ring.dropped += left - played;
    } else {
        // One frame of the ring is always the one being captured.
        const uint64_t room = count - 1 > ring.bufferLevel ? count - 1 - ring.bufferLevel : 0;
        // In a ring of 4 with 2 frames buffered there is room for 1 more, so of 3 captured frames
        // 1 is kept and 2 are dropped.
        const uint64_t kept = std::min(left, room);
        ring.bufferLevel += kept;
        ring.dropped += left - kept;
    }
    // Each stamped frame that a pass reached keeps the time of the last one:
    // d passes before the end for a frame d frames behind the final one.
    const uint64_t position = (uint64_t(ring.activeFrame) - ring.startFrame + n % count) % count;
    const uint64_t stamped = std::min<uint64_t>(count, kHXR5SimRingStampFrames);
    for (uint64_t j = 0; j < stamped; ++j) {
        // For a ring of 4 at index 2 and n = 2, the position wraps to 0. Index 0 is 0 behind and
        // gets lastNs, index 3 is 1 behind and gets lastNs - periodNs; indexes 1 and 2 were not
        // reached and keep their old times.
        const uint64_t behind = (position + count - j) % count;
        if (behind < n)
            ring.frameNs[j] = lastNs - behind * periodNs;
    }
    ring.activeFrame = uint32_t(ring.startFrame + position);
    ring.lastFrameNs = lastNs;
}

}  // namespace

HXR5SimAutoCirculateChannel* HXR5SimAutoCirculate::RingLocked(HXR5SimCard& card, uint32_t crosspoint) {
    return crosspoint < kHXR5SimAutoCirculateChannels ? &card.Shared().autoCirculate[crosspoint] : nullptr;
}

uint32_t HXR5SimAutoCirculate::RunLocked(HXR5SimCard& card, const Command& command) {
    HXR5SimAutoCirculateChannel* ring = RingLocked(card, command.crosspoint);
    if (!ring)
        return EINVAL;
    // Bring the ring up to the present before the command changes it.
    card.AdvanceTickersLocked(HXR5SimCard::NowNs());
    switch (command.code) {
    case kInit:
        // A ring in use must be stopped or aborted first; one that is only initialised may be set
        // up again.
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
        ResetCounts(*ring);
        return 0;
    case kStart:
    case kStartAt:
        if (ring->state == kIdle)
            return EPERM;
        // The time comes as high word, then low word: 1 and 5 make 4294967301. 0 means no start
        // time, so the ring moves from the next interrupt on.
        ring->startTime = command.code == kStartAt ? uint64_t(command.words[0]) << 32 | command.words[1] : 0;
        // Only a freshly initialised ring begins at its first frame. Starting a paused one resumes
        // where it stood, with its counts kept.
        if (ring->state == kInitialised) {
            ring->activeFrame = ring->startFrame;
            ring->lastFrameNs = ring->startTime ? ring->startTime : HXR5SimCard::NowNs();
            StampFrame(*ring, ring->activeFrame, ring->lastFrameNs);
        }
        ring->state = kRunning;
        return 0;
    case kStop:
        // The caller is told of success while the ring keeps its state; stopsIgnored is the trace
        // of it. kAbort does not look at this switch and still makes the ring idle.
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
        // A request that does not fit the state, such as resuming a running ring, changes nothing
        // and still succeeds.
        return 0;
    case kFlush:
        // Frames waiting in the ring are thrown away.
        ring->bufferLevel = 0;
        // Flushed frames are not added to the dropped count, and the pre-roll stays.
        ++ring->flushes;
        return 0;
    case kPreroll: {
        // Frames of a ring in use, at most the ring's frames in all; a
        // negative count takes pre-rolled frames back, down to none.
        if (ring->state == kIdle)
            return EPERM;
        // The word is read as signed. In a ring of 4 with 3 pre-rolled, -5 gives 0, while +2 would
        // give 5 and is refused with the count unchanged.
        const int64_t left = std::max<int64_t>(0, ring->prerolled + int32_t(command.words[0]));
        if (uint64_t(left) > FrameCount(*ring))
            return EINVAL;
        ring->prerolled = left;
        return 0;
    }
    default: return EINVAL;
    }
}

void HXR5SimAutoCirculate::VerticalLocked(HXR5SimCard& card, uint32_t kind, uint64_t ticks, uint64_t lastNs,
                                          uint64_t periodNs) {
    for (uint32_t channel = 0; channel < 8; ++channel) {
        const bool output = kOutputVerticals[channel] == kind;
        if (!output && kInputVerticals[channel] != kind)
            continue;
        HXR5SimAutoCirculateChannel& ring =
            card.Shared().autoCirculate[output ? kOutputCrosspoints[channel] : kInputCrosspoints[channel]];
        if (ring.state != kRunning || ticks == 0)
            return;
        uint64_t counted = ticks;
        if (ring.startTime != 0) {
            // Only the interrupts at or after the start time.
            if (lastNs < ring.startTime)
                return;
            if (periodNs != 0)
                counted = std::min(ticks, (lastNs - ring.startTime) / periodNs + 1);
        }
        PassFrames(ring, output, counted, lastNs, periodNs);
        return;
    }
}

HXR5SimAutoCirculateChannel* HXR5SimAutoCirculate::ChannelRingLocked(HXR5SimCard& card, uint64_t channel) {
    if (channel >= 8)
        return nullptr;
    HXR5SimAutoCirculateChannel* ring = RingLocked(card, kOutputCrosspoints[channel]);
    // The output ring wins when both are in use. The input ring is returned even when idle, so
    // callers must check the state; null comes back only for a channel outside 0 to 7.
    return ring->state != kIdle ? ring : RingLocked(card, kInputCrosspoints[channel]);
}

void HXR5SimAutoCirculate::StampLocked(HXR5SimCard& card, const HXR5SimAutoCirculateChannel& ring, uint32_t frame,
                                       uint8_t* to) {
    card.AdvanceTickersLocked(HXR5SimCard::NowNs());
    // A frame outside the ring, or beyond the stamped ones, reports time 0; the other figures are
    // still filled in.
    const bool inRing = ring.state != kIdle && frame >= ring.startFrame && frame <= ring.endFrame &&
                        frame - ring.startFrame < kHXR5SimRingStampFrames;
    const uint64_t words[4] = {inRing ? ring.frameNs[frame - ring.startFrame] : 0, HXR5SimCard::NowNs(), ring.processed,
                               ring.dropped};
    // Writes 36 bytes in all, four 64-bit words and the active frame, so the target needs that
    // much room. memcpy spares it any alignment.
    std::memcpy(to, words, sizeof words);
    std::memcpy(to + sizeof words, &ring.activeFrame, 4);
}

uint32_t HXR5SimAutoCirculate::StatusLocked(HXR5SimCard& card, HXR5SimRequest& r) {
    const HXR5SimAutoCirculateChannel* ring = RingLocked(card, r.U32(32));
    if (!ring || r.record.size() < kStatusEnd)
        return EINVAL;
    card.AdvanceTickersLocked(HXR5SimCard::NowNs());
    // Clearing first leaves the gap at bytes 52 to 55, which no field below fills, as zeros.
    std::fill(r.record.begin() + 36, r.record.begin() + kStatusEnd, 0);
    r.SetU32(36, ring->state);
    r.SetU32(40, ring->startFrame);
    r.SetU32(44, ring->endFrame);
    r.SetU32(48, ring->activeFrame);
    r.SetU64(56, ring->startTime);
    r.SetU64(64, static_cast<uint64_t>(ring->prerolled));
    r.SetU64(72, ring->flushes);
    r.SetU64(80, ring->processed);
    r.SetU64(88, ring->dropped);
    r.SetU64(96, ring->bufferLevel);
    r.SetU32(104, ring->audioSystem);
    return 0;
}
