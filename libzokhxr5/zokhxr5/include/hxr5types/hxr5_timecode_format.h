// HXR5TimecodeFormat: the rate of an RP188 time code. Formats 5 to 8 are the
// high-rate ones that carry their frame count as a frame pair.
#pragma once

#include <cstdint>

enum HXR5TimecodeFormat : uint32_t {
    HXR5_TCFORMAT_UNKNOWN = 0,  // 30 fps; as an argument: the object's own format
    HXR5_TCFORMAT_24FPS = 1,
    HXR5_TCFORMAT_25FPS = 2,
    HXR5_TCFORMAT_30FPS = 3,
    HXR5_TCFORMAT_30FPSDF = 4,
    HXR5_TCFORMAT_48FPS = 5,
    HXR5_TCFORMAT_50FPS = 6,
    HXR5_TCFORMAT_60FPS = 7,
    HXR5_TCFORMAT_60FPSDF = 8,
};
