// HXR5FrameSize: the card's code for the size of one frame store; the codes
// are not in order of size. A pure lookup, any thread.
#pragma once

#include <cstdint>

enum HXR5FrameSize : int32_t {
    HXR5_FRAMESIZE_2MB = 0,
    HXR5_FRAMESIZE_4MB = 1,
    HXR5_FRAMESIZE_8MB = 2,
    HXR5_FRAMESIZE_16MB = 3,
    HXR5_FRAMESIZE_6MB = 4,
    HXR5_FRAMESIZE_10MB = 5,
    HXR5_FRAMESIZE_12MB = 6,
    HXR5_FRAMESIZE_14MB = 7,
    HXR5_FRAMESIZE_18MB = 8,
    HXR5_FRAMESIZE_20MB = 9,
    HXR5_FRAMESIZE_22MB = 10,
    HXR5_FRAMESIZE_24MB = 11,
    HXR5_FRAMESIZE_26MB = 12,
    HXR5_FRAMESIZE_28MB = 13,
    HXR5_FRAMESIZE_30MB = 14,
    HXR5_FRAMESIZE_32MB = 15,
};

// Bytes of a frame store; 0 for any value outside the codes.
uint32_t HXR5FrameSizeToByteCount(HXR5FrameSize frameSize);
