/*
 * Looks for a video format that has the wanted rate, standard and normalized geometry, then lets
 * the device tables decide whether the device carries it.
 */
#include "hxr5_format_support.h"

#include "hxr5_device_value_tables.h"
#include "hxr5_video_conversions.h"

namespace {

constexpr uint32_t kLastVideoFormat = 414;

}  // namespace

bool HXR5DeviceCanDoFormat(HXR5DeviceID deviceID, HXR5FrameRate rate, HXR5FrameGeometry geometry,
                           HXR5Standard standard) {
    const HXR5FrameGeometry picture = HXR5GetNormalizedFrameGeometry(geometry);
    for (uint32_t f = 1; f <= kLastVideoFormat; ++f) {
        const HXR5VideoFormat format = HXR5VideoFormat(f);
        if (!HXR5VideoFormatIsValid(format))
            continue;
        // The lowest-numbered match settles the answer, even a negative one; later formats with
        // the same three properties are not tried.
        if (HXR5VideoFormatToFrameRate(format) == rate && HXR5VideoFormatToStandard(format) == standard &&
            HXR5VideoFormatToFrameGeometry(format) == picture)
            return HXR5DeviceSupportsVideoFormat(deviceID, format);
    }
    return false;
}
