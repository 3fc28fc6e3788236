// Frame arithmetic on top of the capability tables: how many 8 MiB video frames
// a device has, how large one frame buffer of a geometry and pixel format is, and
// how many such frames fit. All sizes are bytes, all counts and sizes unsigned
// 32-bit. Pure functions; any thread may call them.
#pragma once

#include "hxr5_device_id.h"
#include "hxr5_video_types.h"

#include <cstdint>

// 0x800000 (8 MiB) for every ID, known or not.
uint32_t HXR5DeviceBaseFrameSize(HXR5DeviceID deviceID);

// Number of 8 MiB frames available for video (frame memory less the audio
// buffers at its top); 0 for unknown IDs.
uint32_t HXR5DeviceCountVideoFrames(HXR5DeviceID deviceID);

// Bytes of one frame buffer; 8 MiB for unknown IDs.
uint32_t HXR5DeviceFrameBufferSize(HXR5DeviceID deviceID, HXR5FrameGeometry geometry, HXR5FrameBufferFormat format);

// Number of frames of that geometry and format. Never more than fit into the
// video frames: count times HXR5DeviceFrameBufferSize stays within them.
uint32_t HXR5DeviceCountVideoFramesForFormat(HXR5DeviceID deviceID, HXR5FrameGeometry geometry,
                                             HXR5FrameBufferFormat format);

// The subtractions below are plain unsigned ones: with no frames they wrap
// (0 minus 2 gives 0xFFFFFFFE), which callers read as "no such frame".
uint32_t HXR5DeviceFrameCountMinus2(HXR5DeviceID deviceID);
uint32_t HXR5DeviceFrameCountMinusAudioSystems(HXR5DeviceID deviceID);
uint32_t HXR5DeviceFrameCountForFormatMinus2(HXR5DeviceID deviceID, HXR5FrameGeometry geometry,
                                             HXR5FrameBufferFormat format);
uint32_t HXR5DeviceLastFrameForFormat(HXR5DeviceID deviceID, HXR5FrameGeometry geometry, HXR5FrameBufferFormat format);
