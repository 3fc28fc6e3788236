/*
 * Carries one frame between host buffers and simulated frame memory in three stages. Under the
 * card's lock it picks the frame from the ring's active frame and buffer level. Without the lock
 * it works out the memory areas and copies the buffers. Under the lock again it moves the ring's
 * level by one, stamps the message and stores or looks up the frame's time codes. A request
 * refused before that last locked stage has not been counted as a transfer.
 */
#include "hxr5_sim_transfer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hxr5_channel_types.h"
#include "hxr5_device_features.h"
#include "hxr5_register_names.h"
#include "hxr5_sim_auto_circulate.h"
#include "hxr5_sim_driver.h"
#include "hxr5_sim_register_hooks.h"
#include "hxr5_sim_user_memory.h"

namespace {

enum class Direction { kNone, kPlayout, kCapture };

// Compares the number with both crosspoints of channels 0 to 7; a value found in neither mapping
// comes back as kNone, which Handle refuses before it looks at the ring.
Direction DirectionOf(uint32_t crosspoint) {
    for (uint32_t c = 0; c < 8; ++c) {
        if (uint32_t(HXR5ChannelToOutputCrosspoint(HXR5Channel(c))) == crosspoint)
            return Direction::kPlayout;
        if (uint32_t(HXR5ChannelToInputCrosspoint(HXR5Channel(c))) == crosspoint)
            return Direction::kCapture;
    }
    return Direction::kNone;
}

// A stretch of frame memory, by byte offset; size 0: none.
struct Area {
    uint64_t start = 0;
    uint64_t size = 0;
};

// Moves min(host bytes, area) between a host buffer and frame memory; a
// playout clears what the host did not fill, so an earlier frame's bytes do
// not linger (clearRest). 0 or EFAULT; moved holds the byte count.
uint32_t Move(HXR5SimCard& card, const HXR5SimBufferField& host, const Area& area, bool playout, bool clearRest,
              uint32_t& moved) {
    moved = 0;
    // An absent buffer or region is no error: nothing moves, the memory stays as it is and the
    // reported count is 0.
    if (host.address == 0 || host.byteCount == 0 || area.size == 0)
        return 0;
    // The smaller side limits the copy: 0x2000 host bytes for a 0x1000-byte region move 0x1000.
    const uint64_t count = std::min<uint64_t>(host.byteCount, area.size);
    uint8_t* memory = card.FrameMemory() + area.start;
    const int error = playout ? HXR5SimUserMemory::CopyIn(memory, host.address, count)
                              : HXR5SimUserMemory::CopyOut(host.address, memory, count);
    if (error != 0)
        return static_cast<uint32_t>(error);
    if (playout && clearRest)
        std::memset(memory + count, 0, area.size - count);
    moved = static_cast<uint32_t>(count);
    return 0;
}

// The ancillary regions of the frame that ends at frameEnd: field 2 ends the
// frame, field 1 lies just before it. A distance of 0, beyond the frame or
// out of order gives no region.
void AncRegions(uint64_t frameEnd, uint64_t frameBytes, uint32_t field1, uint32_t field2, Area& f1, Area& f2) {
    // With distances 0x4000 and 0x1000, field 2 gets the last 0x1000 bytes of the frame and field
    // 1 the 0x3000 bytes before them. A field2 of 0 gives field 2 no region and lets field 1 reach
    // to the frame's end.
    if (field2 != 0 && field2 <= frameBytes)
        f2 = {frameEnd - field2, field2};
    if (field1 > field2 && field1 <= frameBytes)
        f1 = {frameEnd - field1, uint64_t(field1) - field2};
}

}  // namespace

uint32_t HXR5SimTransfer::Handle(HXR5SimRequest& r) {
    const uint32_t crosspoint = r.U32(kCrosspoint);
    const Direction direction = DirectionOf(crosspoint);
    if (direction == Direction::kNone)
        return EINVAL;
    const bool playout = direction == Direction::kPlayout;
    const uint64_t frameBytes = HXR5SimDriver::FrameBytes(r.card);
    if (frameBytes == 0)
        return HXR5SimMutexGuard::kNotTaken;
    const HXR5SimBufferField video = HXR5SimBufferField::At(r, kVideoBuffer);
    // Only an oversized video buffer is refused; audio and ancillary buffers are cut to their
    // areas in Move.
    if (video.byteCount > frameBytes)
        return EINVAL;

    uint32_t frame = 0;
    // Audio systems are 0 to 7; 8 or more means the transfer has no audio area.
    uint32_t audioSystem = 8;
    uint32_t field1 = 0;
    uint32_t field2 = 0;
    bool extractsTimeCodes = false;
    {
        HXR5SimCard::Guard guard(r.card);
        if (!guard.Held())
            return guard.Error();
        const HXR5SimAutoCirculateChannel* ring = HXR5SimAutoCirculate::RingLocked(r.card, crosspoint);
        if (!ring)
            return EINVAL;
        if (ring->state == 0)
            return EPERM;
        // The frames the host has put in (playout) or not yet taken
        // (capture) follow and precede the active frame.
        r.card.AdvanceTickersLocked(HXR5SimCard::NowNs());
        const uint64_t count = uint64_t(ring->endFrame) - ring->startFrame + 1;
        const uint64_t position = ring->activeFrame - ring->startFrame;
        if (playout ? ring->bufferLevel >= count : ring->bufferLevel == 0)
            return EAGAIN;
        // In a ring of frames 1 and 2 with frame 1 active, a playout gets frame 1 at level 0 and
        // frame 2 at level 1. A capture with frame 2 active and level 1 gets offset 1 + 2 - 1 = 2,
        // which wraps to frame 1.
        const uint64_t offset = playout ? position + ring->bufferLevel : position + count - ring->bufferLevel;
        frame = static_cast<uint32_t>(ring->startFrame + offset % count);
        // A flag left in would push the number past 7, and the transfer would run without audio.
        audioSystem = ring->audioSystem & ~0x70000u;  // bits 16-18 are multi-link flags
        field1 = r.card.RegistersLocked().Peek(kVRegAncField1Offset);
        field2 = r.card.RegistersLocked().Peek(kVRegAncField2Offset);
        // IP-video devices have no SDI receiver that would extract time codes.
        extractsTimeCodes = !HXR5DeviceFeatureS2110(static_cast<HXR5DeviceID>(r.card.Shared().profile.deviceID));
    }
    const uint64_t memory = r.card.FrameMemorySize();
    const uint64_t frameStart = uint64_t(frame) * frameBytes;
    // The start is tested first so that memory - frameStart cannot wrap below zero.
    if (frameStart > memory || frameBytes > memory - frameStart)
        return ERANGE;
    Area audio;
    if (audioSystem < 8) {
        // With 32 MiB of frame memory, system 0 has the block from 24 MiB: playout at 24, capture
        // at 28. System 3 has the block at 0, and system 4 would need 40 MiB, so it is refused.
        if (memory < (audioSystem + 1) * kAudioBlockBytes)
            return ERANGE;
        audio = {memory - (audioSystem + 1) * kAudioBlockBytes + (playout ? 0 : kAudioAreaBytes), kAudioAreaBytes};
    }
    Area anc1;
    Area anc2;
    AncRegions(frameStart + frameBytes, frameBytes, field1, field2, anc1, anc2);

    uint32_t moved[4] = {};
    const struct {
        uint32_t field;
        Area area;
        bool clearRest;
    } buffers[4] = {
        {kVideoBuffer, {frameStart, frameBytes}, false},
        {kAudioBuffer, audio, false},
        {kAncBuffer1, anc1, true},
        {kAncBuffer2, anc2, true},
    };
    // The copies run without the card's lock, in table order. The first error ends the request:
    // earlier buffers have been copied by then, but the ring's level has not moved.
    for (uint32_t i = 0; i < 4; ++i)
        if (const uint32_t error = Move(r.card, HXR5SimBufferField::At(r, buffers[i].field), buffers[i].area, playout,
                                        buffers[i].clearRest, moved[i]))
            return error;

    // Time codes travel with the frame: a playout leaves its output time
    // codes (all invalid without any), a capture of that frame takes them.
    uint8_t codes[kHXR5SimTimeCodeBytes];
    // A short or missing output array leaves the rest at 0xFF, so those entries count as invalid.
    std::memset(codes, 0xFF, sizeof(codes));
    const HXR5SimBufferField output = HXR5SimBufferField::At(r, kOutputTimeCodes);
    if (playout && output.address != 0)
        if (const int error = HXR5SimUserMemory::CopyIn(codes, output.address,
                                                        std::min<uint32_t>(output.byteCount, kHXR5SimTimeCodeBytes)))
            return static_cast<uint32_t>(error);
    const uint32_t stamp = kStatus + kStatusFrameStamp;
    bool haveCodes = false;
    {
        HXR5SimCard::Guard guard(r.card);
        if (!guard.Held())
            return guard.Error();
        // The lock was released during the copies, so the ring is looked up again instead of
        // keeping the earlier pointer. The level moves only now, after the frame's bytes have been
        // copied.
        if (HXR5SimAutoCirculateChannel* ring = HXR5SimAutoCirculate::RingLocked(r.card, crosspoint)) {
            if (playout)
                ++ring->bufferLevel;
            else if (ring->bufferLevel > 0)
                --ring->bufferLevel;
            HXR5SimAutoCirculate::StampLocked(r.card, *ring, frame, r.record.data() + stamp + kStampTimes);
        }
        // Frames whose numbers differ by a multiple of the slot count share a slot, so the stored
        // frame number must match before a capture may use the codes.
        HXR5SimFrameTimeCodes& slot = r.card.Shared().frameTimeCodes[frame % kHXR5SimFrameTimeCodeSlots];
        if (playout) {
            slot.used = 1;
            slot.frame = frame;
            std::memcpy(slot.codes, codes, sizeof(codes));
        } else if (extractsTimeCodes && slot.used && slot.frame == frame) {
            std::memcpy(codes, slot.codes, sizeof(codes));
            haveCodes = true;
        }
        ++r.card.Shared().transfers;
    }
    const HXR5SimBufferField input = HXR5SimBufferField::At(r, stamp + kStampInputTimeCodes);
    // Without codes the host's array is left untouched, so a caller that fills it with invalid
    // codes beforehand can tell that none came.
    if (haveCodes && input.address != 0)
        if (const int error = HXR5SimUserMemory::CopyOut(input.address, codes,
                                                         std::min<uint32_t>(input.byteCount, kHXR5SimTimeCodeBytes)))
            return static_cast<uint32_t>(error);

    // The byte counts and the frame number are written last, so a request that fails leaves these
    // words as they came in.
    r.SetU32(kStatus + kStatusVideoBytes, moved[0]);
    r.SetU32(kStatus + kStatusAudioBytes, moved[1]);
    r.SetU32(kStatus + kStatusAnc1Bytes, moved[2]);
    r.SetU32(kStatus + kStatusAnc2Bytes, moved[3]);
    r.SetU32(stamp + kStampFrame, frame);
    return 0;
}
