// HXR5AutoCirculateStatusMessage ('stat', 120 bytes): the status of one
// AutoCirculate channel as the driver reports it; the card hands this record
// itself to its callers. A plain value without owned memory.
#pragma once

#include "hxr5_audio_types.h"
#include "hxr5_channel_types.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"

struct HXR5AutoCirculateStatusMessage {
    static constexpr uint32_t kSize = 120;
    static constexpr uint32_t kAudioFlagsMask = 0x70000;  // bits 16-18 of fAudioSystem

    explicit HXR5AutoCirculateStatusMessage(HXR5Crosspoint crosspoint = HXR5CROSSPOINT_INVALID);

    // Back to the values of a fresh record for no crosspoint; header and trailer stay.
    void Clear();

    bool IsIdle() const { return fState == 0; }
    uint32_t GetFrameCount() const { return fEndFrame - fStartFrame + 1; }
    HXR5AudioSystem GetAudioSystem() const { return HXR5AudioSystem(fAudioSystem & ~kAudioFlagsMask); }

    HXR5MessageHeader fHeader;
    uint32_t fCrosspoint;  // HXR5Crosspoint of the channel
    uint32_t fState;       // 0 idle, else in use
    uint32_t fStartFrame;
    uint32_t fEndFrame;     // the channel owns end - start + 1 frames
    uint32_t fWord48;       // 0 when built
    uint8_t fPad52[4];      // not written
    uint64_t fWords56[6];   // 0 when built
    uint32_t fAudioSystem;  // HXR5AudioSystem, flags in bits 16-18
    HXR5MessageTrailer fTrailer;
    uint8_t fPad116[4];  // not written
};

static_assert(std::is_standard_layout_v<HXR5AutoCirculateStatusMessage>);
static_assert(offsetof(HXR5AutoCirculateStatusMessage, fCrosspoint) == 32);
static_assert(offsetof(HXR5AutoCirculateStatusMessage, fState) == 36);
static_assert(offsetof(HXR5AutoCirculateStatusMessage, fStartFrame) == 40);
static_assert(offsetof(HXR5AutoCirculateStatusMessage, fEndFrame) == 44);
static_assert(offsetof(HXR5AutoCirculateStatusMessage, fWord48) == 48);
static_assert(offsetof(HXR5AutoCirculateStatusMessage, fWords56) == 56);
static_assert(offsetof(HXR5AutoCirculateStatusMessage, fAudioSystem) == 104);
static_assert(offsetof(HXR5AutoCirculateStatusMessage, fTrailer) == 108);
static_assert(sizeof(HXR5AutoCirculateStatusMessage) == HXR5AutoCirculateStatusMessage::kSize);
