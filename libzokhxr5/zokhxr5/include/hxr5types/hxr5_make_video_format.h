// HXR5MakeVideoFormat: composes the video format that a channel's frame rate,
// frame geometry and standard registers describe, together with the
// progressive-picture, segmented-frame and square-division flags. Pure; any
// thread may call it.
#pragma once

#include "hxr5_video_types.h"

// Sets *format (0 first) and returns true when the combination names a format;
// a few high-frame-rate combinations return true with 0. Returns false with 0
// when none matches, and false without writing anything for a null format.
bool HXR5MakeVideoFormat(HXR5VideoFormat* format, HXR5FrameRate rate, HXR5FrameGeometry geometry, HXR5Standard standard,
                         bool progressivePicture, bool segmentedFrame, bool squareDivision);
