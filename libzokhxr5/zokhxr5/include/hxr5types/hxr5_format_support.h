// Whether a device can run the video format that a frame rate, a geometry and
// a standard describe. A pure function of the capability tables; any thread.
#pragma once

#include "hxr5_device_id.h"
#include "hxr5_video_types.h"

// Asks the per-device table about the first valid format (in ascending order)
// with that rate, standard and picture geometry (a VANC geometry counts as the
// picture it extends); false when no format matches.
bool HXR5DeviceCanDoFormat(HXR5DeviceID deviceID, HXR5FrameRate rate, HXR5FrameGeometry geometry,
                           HXR5Standard standard);

inline bool HXR5GetSupportedVideoFormat(HXR5DeviceID deviceID, HXR5FrameRate rate, HXR5FrameGeometry geometry,
                                        HXR5Standard standard) {
    return HXR5DeviceCanDoFormat(deviceID, rate, geometry, standard);
}
