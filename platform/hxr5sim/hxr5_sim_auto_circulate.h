// HXR5SimAutoCirculate: the simulated driver's AutoCirculate engine: one ring
// per crosspoint (0 .. kHXR5SimAutoCirculateChannels-1) in the card's shared
// memory, so every process sees one state. The control and init records
// drive it; the status record and the 'stat' message report it from the
// same fields. The caller holds the card's lock.
#pragma once

#include <cstdint>

#include "hxr5_sim_card.h"
#include "hxr5_sim_request.h"

class HXR5SimAutoCirculate {
public:
    // A command as the control (+24 command, +28 crosspoint, +32.. three
    // words, +44.. eight bytes) and extended init records (+32.. six words,
    // +72.. eight bytes) carry it.
    struct Command {
        uint32_t code;
        uint32_t crosspoint;
        uint32_t words[6];
        uint8_t bytes[8];
    };

    // Codes the engine acts on.
    static constexpr uint32_t kInit = 0;
    static constexpr uint32_t kStart = 1;
    static constexpr uint32_t kStop = 2;
    static constexpr uint32_t kPauseOrResume = 3;
    static constexpr uint32_t kFlush = 6;
    static constexpr uint32_t kPreroll = 7;
    static constexpr uint32_t kAbort = 9;
    static constexpr uint32_t kStartAt = 10;

    // The ring of a crosspoint; null outside the table.
    static HXR5SimAutoCirculateChannel* RingLocked(HXR5SimCard& card, uint32_t crosspoint);

    // Runs a command: 0 or an error number (EINVAL for an unknown crosspoint
    // or code or a ring whose last frame is before its first, EBUSY for an
    // init of a running ring, EPERM for a start before the init).
    static uint32_t RunLocked(HXR5SimCard& card, const Command& command);

    // Writes the ring's status into the record at the status offsets (+36
    // state, +40 first frame, +44 last frame, +48 active frame, +56 start
    // time, +64 pre-rolled frames not yet passed, +72 flushes, +80 frames
    // processed, +88 frames dropped, +96 buffer level, +104 audio-system
    // word; the other bytes from +36 to +107 zero), reading the crosspoint at
    // +32. The tickers are brought up to date first.
    static uint32_t StatusLocked(HXR5SimCard& card, HXR5SimRequest& request);

    // A vertical interrupt of `kind` was delivered `ticks` times, the last at
    // lastNs and each periodNs after the one before: the running ring of the
    // channel's output (output kinds) or input crosspoint (input kinds) moves
    // on one frame per interrupt, wrapping from its last frame to its first.
    // Interrupts before a start time do not count.
    static void VerticalLocked(HXR5SimCard& card, uint32_t kind, uint64_t ticks, uint64_t lastNs, uint64_t periodNs);

    // The time stamps of a frame of the ring (kStampBytes at `to`): u64 when
    // the frame last became active (0: not since the init, or not a frame of
    // the ring), u64 the clock now, u64 frames processed, u64 frames dropped,
    // u32 the active frame. Times are the card clock's (HXR5SimCard::NowNs).
    static constexpr uint32_t kStampBytes = 36;
    static void StampLocked(HXR5SimCard& card, const HXR5SimAutoCirculateChannel& ring, uint32_t frame, uint8_t* to);

    // The ring a frame stamp of a channel (0..7) reads: its output ring when
    // that one is in use, else its input ring; null for another channel.
    static HXR5SimAutoCirculateChannel* ChannelRingLocked(HXR5SimCard& card, uint64_t channel);
};
