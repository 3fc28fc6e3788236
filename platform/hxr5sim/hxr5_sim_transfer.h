// HXR5SimTransfer: the simulated driver's 'xfer' message, the per-frame
// AutoCirculate transfer. It moves the host's video, audio and ancillary
// buffers of the message between host memory and a frame of the ring of the
// message's crosspoint: a playout fills the frame after those the host has
// put in, a capture takes the oldest frame captured and not yet taken. It
// fills the transfer status: byte counts, the frame stamp and, for a capture
// on a device with SDI time-code extraction, the time codes the playout that
// wrote the frame carried. Ancillary regions are
// moved as bytes, so an IP-video device's regions stay in the RTP form the
// host wrote. The caller holds no lock; safe from any thread.
#pragma once

#include <cstdint>

#include "hxr5_sim_request.h"

class HXR5SimTransfer {
public:
    // Offsets in the 'xfer' message.
    static constexpr uint32_t kVideoBuffer = 32;
    static constexpr uint32_t kAudioBuffer = 56;
    static constexpr uint32_t kAncBuffer1 = 80;
    static constexpr uint32_t kAncBuffer2 = 104;
    static constexpr uint32_t kOutputTimeCodes = 128;
    static constexpr uint32_t kStatus = 152;
    static constexpr uint32_t kCrosspoint = 584;
    // Offsets in the transfer status ('xfst') that this driver fills.
    static constexpr uint32_t kStatusVideoBytes = 36;
    static constexpr uint32_t kStatusAudioBytes = 40;
    static constexpr uint32_t kStatusAnc1Bytes = 44;
    static constexpr uint32_t kStatusAnc2Bytes = 48;
    static constexpr uint32_t kStatusFrameStamp = 56;
    // Offsets in the frame stamp ('stmp').
    static constexpr uint32_t kStampFrame = 40;  // u32: the frame moved
    static constexpr uint32_t kStampTimes = 48;  // the ring's stamps of that frame (HXR5SimAutoCirculate::StampLocked)
    static constexpr uint32_t kStampInputTimeCodes = 88;

    // Audio: each system's 8 MiB block below the top of frame memory (system
    // 0 highest); playout is written from its start, capture read from 4 MiB in.
    static constexpr uint64_t kAudioBlockBytes = 8ull << 20;
    static constexpr uint64_t kAudioAreaBytes = 4ull << 20;

    // 0 or an error number: EINVAL for a crosspoint that is neither an input
    // nor an output crosspoint or a video buffer larger than a frame, EPERM
    // for a ring that is not initialised, EAGAIN for a playout ring whose
    // frames are all put in or a capture ring with no frame captured, ERANGE for a frame or audio block
    // outside frame memory, EFAULT for unreadable host memory.
    static uint32_t Handle(HXR5SimRequest& request);
};
