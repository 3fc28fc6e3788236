/*
 * Checks the rejection rule and the scaling of the HDR conversion with a single input that is
 * changed between two calls.
 */
#include "hxr5_hdr_values.h"

#include <gtest/gtest.h>

TEST(HXR5HDRValues, RegisterValuesToFloats) {
    HXR5HDRRegisterValues in{65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 1000, 50, 800, 400, 2, 0};
    HXR5HDRFloatValues out{};
    // A marker value: it must survive the rejected call below.
    out.maxMasteringLuminance = 7;
    EXPECT_FALSE(HXR5HDRRegisterValuesToFloats(out, in));
    EXPECT_EQ(out.maxMasteringLuminance, 7u);
    // One value at the limit is enough for acceptance; the other seven stay at 65535 and are
    // scaled too.
    in.whitePointY = 50000;
    ASSERT_TRUE(HXR5HDRRegisterValuesToFloats(out, in));
    EXPECT_FLOAT_EQ(out.whitePointY, 1.0f);
    EXPECT_FLOAT_EQ(out.greenPrimaryX, 65535 * 0.00002f);
    EXPECT_FLOAT_EQ(out.minMasteringLuminance, 0.005f);
    EXPECT_EQ(out.maxMasteringLuminance, 1000u);
    EXPECT_EQ(out.maxFrameAverageLightLevel, 400u);
    EXPECT_EQ(out.electroOpticalTransferFunction, 2u);
}
