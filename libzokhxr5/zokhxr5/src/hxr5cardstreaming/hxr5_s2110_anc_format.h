// HXR5S2110AncFormat: what the card's ST 2110 ancillary conversion of both
// directions shares: the channel's frame rate and standard as the packet list
// and the time-code classes take them, and the form of the SMPTE ST 352 VPID
// packet. A plain value and constants.
#pragma once

#include <cstdint>

#include "hxr5_video_types.h"

struct HXR5S2110AncFormat {
    HXR5FrameRate rate = HXR5_FRAMERATE_UNKNOWN;
    HXR5Standard standard = HXR5_STANDARD_INVALID;
    bool progressive = false;
    uint32_t f2StartLine = 0;     // first line of field 2 for the packet list's writers
    int32_t timeBaseCode = 0;     // ZOKTimeBase frame-rate code of the rate
    uint32_t timecodeFormat = 0;  // HXR5TimecodeFormat of the rate for CRP188
};

// VPID packet: DID 0x41, SID 0x01, the 32-bit VPID most significant byte
// first, anywhere in HANC; data stream 2 carries VPID B (link B).
constexpr uint8_t kS2110VPIDDID = 0x41;
constexpr uint8_t kS2110VPIDSID = 0x01;
constexpr uint32_t kS2110VPIDDataCount = 4;
