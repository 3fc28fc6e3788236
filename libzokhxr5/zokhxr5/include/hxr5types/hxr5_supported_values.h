// The sets of values a device supports (video formats, standards, geometries,
// frame rates, pixel formats, inputs, outputs), built from the capability
// tables, and the set of known device IDs with chosen kinds of capability.
// Sets are ascending without duplicates. Pure; any thread may call them.
#pragma once

#include "hxr5_channel_types.h"
#include "hxr5_device_id.h"
#include "hxr5_video_types.h"

#include <cstdint>
#include <set>

using HXR5VideoFormatSet = std::set<HXR5VideoFormat>;
using HXR5StandardSet = std::set<HXR5Standard>;
using HXR5FrameGeometrySet = std::set<HXR5FrameGeometry>;
using HXR5FrameRateSet = std::set<HXR5FrameRate>;
using HXR5FrameBufferFormatSet = std::set<HXR5FrameBufferFormat>;
using HXR5InputSourceSet = std::set<HXR5InputSource>;
using HXR5OutputDestinationSet = std::set<HXR5OutputDestination>;
using HXR5DeviceIDSet = std::set<HXR5DeviceID>;

// Kinds of connector for the input and output sets: bit 0 SDI, bit 1 HDMI,
// bit 2 analog. Only the single kinds and all three together are accepted.
enum HXR5IOKindMask : uint32_t {
    HXR5_IOKIND_SDI = 0x1,
    HXR5_IOKIND_HDMI = 0x2,
    HXR5_IOKIND_ANALOG = 0x4,
    HXR5_IOKIND_ALL = 0x7,
};

// Chooses kinds of device for HXR5GetSupportedDeviceIDs: a device is taken when
// any selected kind holds for it. Bit 3 alone means the software device.
using HXR5DeviceKindMask = uint16_t;
constexpr HXR5DeviceKindMask kHXR5DeviceKindSoftware = 0x0008;
constexpr HXR5DeviceKindMask kHXR5DeviceKindAll = 0xFFFF;

// Each builder empties its set first and returns false with an empty set when
// it cannot build it (out of memory, a mask it does not accept).

// DEVICE_ID_NOTFOUND: every valid video format; any other device: the formats
// its capability table holds.
bool HXR5DeviceGetSupportedVideoFormats(HXR5DeviceID deviceID, HXR5VideoFormatSet& formats);
// The standards, geometry families and frame rates of those video formats.
bool HXR5DeviceGetSupportedStandards(HXR5DeviceID deviceID, HXR5StandardSet& standards);
bool HXR5DeviceGetSupportedGeometries(HXR5DeviceID deviceID, HXR5FrameGeometrySet& geometries);
bool HXR5DeviceGetSupportedFrameRates(HXR5DeviceID deviceID, HXR5FrameRateSet& rates);
bool HXR5DeviceGetSupportedPixelFormats(HXR5DeviceID deviceID, HXR5FrameBufferFormatSet& formats);
// DEVICE_ID_NOTFOUND: every input of the chosen kinds.
bool HXR5DeviceGetSupportedInputSources(HXR5DeviceID deviceID, HXR5InputSourceSet& sources, uint32_t kindMask);
// DEVICE_ID_NOTFOUND: 8 SDI outputs, HDMI and analog.
bool HXR5DeviceGetSupportedOutputDestinations(HXR5DeviceID deviceID, HXR5OutputDestinationSet& destinations,
                                              uint32_t kindMask);

// The known device IDs that the mask selects (0xFFFF: all 75; 0: none).
HXR5DeviceIDSet HXR5GetSupportedDeviceIDs(HXR5DeviceKindMask mask);
