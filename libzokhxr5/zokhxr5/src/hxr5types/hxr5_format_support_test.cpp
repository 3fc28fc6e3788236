/*
 * Runs the format search on known and unknown devices and compares the yes or no answer. Some
 * cases have a matching format that the device lacks, others differ from a good case in a single
 * argument.
 */
#include "hxr5_format_support.h"

#include <gtest/gtest.h>

// The 1114-line case must answer like the 1080-line one, because the search normalizes the
// geometry before it compares.
TEST(HXR5FormatSupport, FirstMatchingFormatDecides) {
    struct Case {
        HXR5DeviceID device;
        HXR5FrameRate rate;
        HXR5FrameGeometry geometry;
        HXR5Standard standard;
        bool expected;
    } cases[] = {
        // 1080i50 (format 1): D28 carries it.
        {DEVICE_ID_UX4KPLUS, HXR5_FRAMERATE_2500, HXR5_FG_1920x1080, HXR5_STANDARD_1080, true},
        // The same with the geometry of its taller VANC raster.
        {DEVICE_ID_UX4KPLUS, HXR5_FRAMERATE_2500, HXR5_FG_1920x1114, HXR5_STANDARD_1080, true},
        // 23.98 on 1080-line interlaced rasters: format 6 comes first; D22 lacks it.
        {DEVICE_ID_TIBUIP_1RX_1TX_1SFP_J2K, HXR5_FRAMERATE_2398, HXR5_FG_1920x1080, HXR5_STANDARD_1080, false},
        {DEVICE_ID_UX4KPLUS, HXR5_FRAMERATE_2398, HXR5_FG_1920x1080, HXR5_STANDARD_1080, true},
        {DEVICE_ID_UX4KPLUS, HXR5_FRAMERATE_UNKNOWN, HXR5_FG_1920x1080, HXR5_STANDARD_1080, false},
        {DEVICE_ID_UX4KPLUS, HXR5_FRAMERATE_2500, HXR5_FG_1280x720, HXR5_STANDARD_1080, false},
        {HXR5DeviceID(0xFFFFFFFF), HXR5_FRAMERATE_2500, HXR5_FG_1920x1080, HXR5_STANDARD_1080, false},
    };
    // The hex setting stays on the stream, so std::dec is needed before the rate and geometry are
    // printed.
    for (const Case& c : cases)
        EXPECT_EQ(HXR5DeviceCanDoFormat(c.device, c.rate, c.geometry, c.standard), c.expected)
            << std::hex << c.device << std::dec << " rate " << c.rate << " geometry " << c.geometry;
}
