// HXR5HDMIOutputStatus: the decoded HDMI output status register. Fields that
// the register does not set keep values outside their enumerations ("none").
// A plain value.
#pragma once

#include <cstdint>
#include <ostream>

#include "hxr5_audio_types.h"
#include "hxr5_video_types.h"

struct HXR5HDMIOutputStatus {
    HXR5HDMIOutputStatus();

    // Decodes the register value; always true.
    bool SetFromRegValue(uint32_t value);

    bool fEnabled;
    bool fIs420;
    HXR5HDMIColorSpace fColorSpace;
    HXR5HDMIRange fRGBRange;
    HXR5HDMIProtocol fProtocol;
    HXR5Standard fVideoStandard;
    HXR5FrameRate fVideoRate;  // HXR5_FRAMERATE_UNKNOWN: the output is off
    HXR5HDMIBitDepth fVideoBitDepth;
    HXR5AudioFormat fAudioFormat;
    HXR5AudioRate fAudioRate;
    HXR5HDMIAudioChannels fAudioChannels;
};

// "Enabled: Y" and, line by line, the fields' display texts.
std::ostream& operator<<(std::ostream& out, const HXR5HDMIOutputStatus& status);
