/*
 * Checks the field layout for 525, where field 0 takes the later limit, and for 1080, where it
 * takes the earlier one, then an 8K standard and an invalid one.
 */
#include "hxr5_smpte_line_number.h"

#include <gtest/gtest.h>

TEST(HXR5SmpteLineNumber, FieldLayout) {
    const HXR5SmpteLineNumber ntsc(HXR5_STANDARD_525);
    EXPECT_EQ(ntsc.fFirstActiveLine[0], 21u);
    EXPECT_EQ(ntsc.fFirstActiveLine[1], 283u);
    EXPECT_FALSE(ntsc.fFirstFieldTop);
    EXPECT_EQ(ntsc.GetLastActiveLine(0), 525u);
    EXPECT_EQ(ntsc.GetLastActiveLine(1), 263u);
    const HXR5SmpteLineNumber hd(HXR5_STANDARD_1080);
    EXPECT_TRUE(hd.fFirstFieldTop);
    EXPECT_EQ(hd.GetLastActiveLine(0), 560u);
    EXPECT_EQ(hd.GetLastActiveLine(1), 1123u);
    // Field numbers above 1 give 0.
    EXPECT_EQ(hd.GetLastActiveLine(2), 0u);
    EXPECT_EQ(HXR5SmpteLineNumber(HXR5_STANDARD_8192).fFirstActiveLine[0], 42u);
    EXPECT_EQ(HXR5SmpteLineNumber(HXR5_STANDARD_INVALID).GetLastActiveLine(0), 0u);
}
