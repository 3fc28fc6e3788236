/*
 * Turns frame size codes 0 to 15 into bytes; other codes give 0.
 */
#include "hxr5_frame_size.h"

namespace {

// The order is not ascending: code 3 is 16 MiB, code 4 is 6 MiB.
constexpr uint32_t kMiB[16] = {2, 4, 8, 16, 6, 10, 12, 14, 18, 20, 22, 24, 26, 28, 30, 32};

}  // namespace

uint32_t HXR5FrameSizeToByteCount(HXR5FrameSize frameSize) {
    const int32_t code = frameSize;
    return code >= 0 && code < 16 ? kMiB[code] * 1048576u : 0;
}
