/*
 * Checks which byte order each decoder assumes and how the label/value printer lays out its lines.
 * The expected texts show that a version 0 identifier stops after two lines, while version 1
 * prints the full set of fields.
 */
#include "register_decoders_vpid.h"

#include <gtest/gtest.h>

#include <sstream>

#include "register_decoder_test_support.h"
#include "register_text.h"

namespace {

TEST(VPIDDecoders, ByteOrderOfInputsAndOutputs) {
    EXPECT_EQ(DecodeOutputVPID(234, 0, kUnknownDevice), "Raw Value: 0x00000000\nVersion: 0");
    EXPECT_EQ(DecodeOutputVPID(234, 0x00000080, kUnknownDevice), "Raw Value: 0x00000080\nVersion: 0");
    // The input decoder moves the low byte 0x80 to the top, giving version 1. The same value in an
    // output register stays 0x00000080 and reads as version 0.
    const std::vector<std::string> input = TextLines(DecodeInputVPID(188, 0x00000080, kUnknownDevice));
    ASSERT_EQ(input.size(), 18u);
    EXPECT_EQ(input[0], "Raw Value: 0x80000000");
    EXPECT_EQ(input[1], "Version: 1");
    const char* const labels[] = {"Standard",
                                  "Video Format",
                                  "Progressive Transport",
                                  "Progressive Picture",
                                  "Frame Rate",
                                  "Sampling",
                                  "Channel",
                                  "Links",
                                  "Bit Depth",
                                  "3Ga",
                                  "Two Sample Interleave",
                                  "Aspect Ratio",
                                  "Xfer Characteristics",
                                  "Colorimetry",
                                  "Luminance",
                                  "RGB Range"};
    for (size_t i = 0; i < std::size(labels); ++i)
        EXPECT_EQ(input[i + 2].rfind(std::string(labels[i]) + ": ", 0), 0u) << input[i + 2];
    EXPECT_EQ(DecodeInputVPID(188, 0x44332211, kUnknownDevice), "Raw Value: 0x11223344\nVersion: 0");
}

TEST(VPIDDecoders, LabelValueLines) {
    auto print = [](const std::vector<std::pair<std::string, std::string>>& pairs) {
        std::ostringstream out;
        PrintLabelValueList(out, pairs);
        return out.str();
    };
    EXPECT_EQ(print({}), "");
    EXPECT_EQ(print({{"Raw Value", "0x1"}}), "Raw Value: 0x1");
    // A label ending in a colon gets only a blank, one ending in a blank gets nothing, another
    // gets both.
    EXPECT_EQ(print({{"A:", "1"}, {"B ", "2"}, {"C", "3"}}), "A: 1\nB 2\nC: 3");
    // An empty label hides its value too, but its line break stays.
    EXPECT_EQ(print({{"", "hidden"}, {"A", "1"}, {"", "x"}}), "\nA: 1\n");
}

}  // namespace
