/*
 * Runs a table of raw standard, rate and geometry numbers through HXR5MakeVideoFormat and checks
 * the returned flag and the written format separately. The rows visit each group of standards, the
 * flags that change the outcome, and combinations that have no format. A last test covers the null
 * result pointer.
 */
#include "hxr5_make_video_format.h"

#include <gtest/gtest.h>

namespace {

struct MakeCase {
    // Standard, rate and geometry are plain integers, cast at the call, so that rows can also hold
    // values such as 0xFFFFFFFF that name no standard.
    uint32_t standard;
    uint32_t rate;
    uint32_t geometry;
    bool progressive;
    bool segmented;
    bool square;
    // Kept apart from the format because true with format 0 is a valid outcome, as in the row for
    // standard 4 at rate 11.
    bool ok;
    // Rows that expect failure hold 0 here, the value the function leaves behind when nothing
    // matches.
    uint32_t format;
};

// Neighbouring rows often differ in one input to isolate its effect. Standard 14, rate 4, geometry
// 16 gives 94 with square division and 208 without, the two entries of one quad1920 pair; standard
// 3 gives 33 at rates 0 and 19 alike because its rate is ignored.
const MakeCase kMakeCases[] = {
    // 1080 interlaced: interlaced, segmented, progressive picture, geometry 10.
    {0, 3, 0, false, false, false, true, 3},
    {0, 3, 0, false, true, false, true, 30},
    {0, 3, 0, true, false, false, true, 20},
    {0, 3, 10, true, false, false, true, 121},
    {0, 5, 10, true, false, false, true, 119},
    {0, 6, 10, true, false, false, true, 118},
    {0, 5, 5, true, false, false, true, 18},
    {0, 5, 13, false, false, false, true, 27},  // 2K geometry
    {0, 3, 10, false, true, false, true, 30},   // no 2K value at rate 3
    {0, 7, 0, false, false, false, true, 6},
    {14, 4, 16, false, false, true, true, 94},    // 3840i square division
    {14, 4, 16, false, false, false, true, 208},  // interleave
    {15, 6, 17, false, false, true, true, 87},
    {15, 6, 17, false, false, false, true, 251},
    {0, 1, 0, false, false, false, false, 0},
    // Progressive standards; the two scan flags do not matter.
    {4, 1, 0, false, true, false, true, 25},
    {4, 8, 10, true, false, false, true, 114},
    {8, 2, 16, false, false, true, true, 101},
    {8, 2, 16, false, false, false, true, 211},
    {9, 5, 17, false, false, false, true, 255},
    {12, 7, 18, false, false, false, true, 350},
    {13, 1, 19, false, false, false, true, 409},
    {10, 9, 16, false, false, false, true, 116},
    {11, 10, 17, false, false, true, true, 106},
    {11, 12, 17, false, false, false, true, 265},
    {4, 11, 0, false, false, false, true, 0},  // a match without a format
    {4, 0, 0, false, false, false, false, 0},
    {4, 13, 0, false, false, false, false, 0},
    // 720, 525, 625, 2K.
    {1, 1, 1, false, false, false, true, 5},
    {1, 8, 1, false, false, false, true, 17},
    {1, 3, 1, false, false, false, false, 0},
    {2, 4, 2, false, true, false, true, 36},
    {2, 4, 2, false, false, false, true, 32},
    {2, 7, 2, false, false, false, true, 34},
    {2, 5, 2, false, false, false, false, 0},
    {3, 0, 3, false, false, false, true, 33},
    {3, 19, 3, false, false, false, true, 33},
    {3, 5, 3, false, true, false, true, 37},
    {5, 14, 11, false, false, false, true, 64},
    {5, 1, 11, false, false, false, false, 0},
    // No formats at all.
    {6, 5, 10, false, false, false, false, 0},
    {7, 5, 10, false, false, false, false, 0},
    {16, 5, 0, false, false, false, false, 0},
    {0xFFFFFFFF, 5, 0, false, false, false, false, 0},
};

TEST(HXR5MakeVideoFormat, ComposesTheListedFormats) {
    for (const MakeCase& c : kMakeCases) {
        // Starts at a number that no row expects, so a call that fails without resetting the
        // result is caught by the format check.
        HXR5VideoFormat format = static_cast<HXR5VideoFormat>(999);
        EXPECT_EQ(
            HXR5MakeVideoFormat(&format, static_cast<HXR5FrameRate>(c.rate), static_cast<HXR5FrameGeometry>(c.geometry),
                                static_cast<HXR5Standard>(c.standard), c.progressive, c.segmented, c.square),
            c.ok)
            << "standard " << c.standard << " rate " << c.rate << " geometry " << c.geometry;
        EXPECT_EQ(format, c.format) << "standard " << c.standard << " rate " << c.rate << " geometry " << c.geometry;
    }
}

// The other arguments would compose format 3, so the null pointer alone must cause the refusal.
TEST(HXR5MakeVideoFormat, NullResult) {
    EXPECT_FALSE(
        HXR5MakeVideoFormat(nullptr, HXR5_FRAMERATE_3000, HXR5_FG_1920x1080, HXR5_STANDARD_1080, false, false, false));
}

}  // namespace
