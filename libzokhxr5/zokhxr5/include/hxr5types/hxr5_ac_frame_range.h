// HXR5ACFrameRange: the frames an AutoCirculate set-up asks for, either a
// number of frames to be found free or an explicit first..last range. A
// plain value.
#pragma once

#include <cstdint>

struct HXR5ACFrameRange {
    static HXR5ACFrameRange Count(uint16_t frames) { return {true, frames, 0, 0}; }
    static HXR5ACFrameRange Frames(uint16_t first, uint16_t last) { return {false, 0, first, last}; }

    // Count given with no frames, or a last frame below the first.
    bool IsEmpty() const { return countGiven ? frameCount == 0 : lastFrame < firstFrame; }

    bool countGiven = false;  // true: frameCount frames; false: firstFrame..lastFrame
    uint16_t frameCount = 0;
    uint16_t firstFrame = 0;
    uint16_t lastFrame = 0;
};
