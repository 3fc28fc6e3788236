/*
 * Checks a 32-bit VPID value in three ways: composing it from a video format and flags, decoding
 * formats and fields from raw words, and rendering it as text. The expected words are literals, so
 * a shifted field or a changed table entry shows up as a mismatch. An unsupported format is
 * reported through a zero value, not through the return value of the compose call. The text checks
 * pin wording and spacing exactly.
 */
#include "chxr5_vpid.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string Printed(const CHXR5VPID& vpid) {
    std::ostringstream out;
    vpid.Print(out);
    return out.str();
}

}  // namespace

TEST(CHXR5VPID, Compose) {
    struct Case {
        uint32_t format;
        bool rgb, rgb12, levelB, tsi;
        uint32_t channel;
        uint32_t expected;
    } cases[] = {
        {1, false, false, false, false, 0, 0x85052001},
        {23, false, false, false, false, 0, 0x89C98001},
        {23, false, false, true, false, 0, 0x8AC92001},
        {100, false, false, false, true, 2, 0x97C98085},
        {203, true, false, false, false, 0, 0xCEC22201},
        {4, false, false, true, false, 0, 0x8BCA0001},
        {21, false, false, false, false, 0, 0},
        {213, false, false, false, false, 0, 0},
        {10, false, true, false, false, 0, 0},  // 12-bit without rgb
        {9999, false, false, false, false, 0, 0},
        {1, false, false, false, false, 5, 0x85052041},  // channel 5 lands as 1 in bits 6-7
    };
    for (const Case& c : cases) {
        // Starting from a nonzero value shows that composing replaces the whole word: the rows
        // that expect 0 would fail if any of 0x12345678 survived. The call returns true for those
        // rows too, so a caller has to look at the value to notice an unsupported format.
        CHXR5VPID vpid(0x12345678);
        EXPECT_TRUE(vpid.ComposeVPID(HXR5VideoFormat(c.format), c.rgb, c.rgb12, c.levelB, c.tsi, c.channel));
        EXPECT_EQ(vpid.GetVPID(), c.expected) << "format " << c.format << std::hex << " got 0x" << vpid.GetVPID();
    }
    CHXR5VPID vpid;
    EXPECT_TRUE(vpid.ComposeVPIDForTransport(HXR5VideoFormat(10), HXR5_FBF_48BIT_RGB, true, true, 0));
    EXPECT_EQ(vpid.GetVPID(), 0x87C52202u);
    // Composes into the same object without Clear, so bits left over from 0x87C52202 would spoil
    // this result.
    EXPECT_TRUE(vpid.ComposeVPIDForTransport(HXR5VideoFormat(10), HXR5_FBF_12BIT_RGB_PACKED, false, false, 0));
    EXPECT_EQ(vpid.GetVPID(), 0x85C52001u);
}

TEST(CHXR5VPID, Decode) {
    const std::pair<uint32_t, uint32_t> formats[] = {
        {0x89C98001, 23}, {0x97C98085, 100}, {0xC0C22001, 203}, {0x85052001, 1},
        {0x81050000, 33}, {0x8BCA0001, 4},   {0x12345678, 0},   {0x85C00000, 0},
    };
    for (const auto& [value, format] : formats)
        EXPECT_EQ(CHXR5VPID(value).GetVideoFormat(), HXR5VideoFormat(format)) << std::hex << value;

    // Where the aspect-ratio flag and colorimetry sit depends on the standard.
    EXPECT_TRUE(CHXR5VPID(0x85002000).GetAspectRatio16x9());
    // Bit 13 is the 16x9 flag under standard 0x85, but under 0x89 it is the upper colorimetry bit,
    // which is why the same bit reads as colorimetry 2 below.
    EXPECT_FALSE(CHXR5VPID(0x89002000).GetAspectRatio16x9());
    EXPECT_EQ(CHXR5VPID(0x89002000).GetColorimetry(), 2u);
    // Colorimetry 3 sets both of its bits: 15 and 12 under standard 0x85 (0x9000), 13 and 12 under
    // 0xC0 (0x3000).
    EXPECT_EQ(CHXR5VPID(0x85000000).SetColorimetry(3).GetVPID(), 0x85009000u);
    EXPECT_EQ(CHXR5VPID(0xC0000000).SetColorimetry(3).GetVPID(), 0xC0003000u);

    // The range shares the lowest bit of the bit depth: setting it turns depth 0 into 1 and 2 into
    // 3, and clearing it brings back 2.
    EXPECT_EQ(CHXR5VPID(0x85000000).SetRGBRange(true).GetBitDepth(), 1u);
    CHXR5VPID gbr(0x85000202);
    EXPECT_EQ(gbr.SetRGBRange(true).GetBitDepth(), 3u);
    EXPECT_EQ(gbr.GetRGBRange(), 1u);
    EXPECT_EQ(gbr.SetRGBRange(false).GetBitDepth(), 2u);
    // Oversized arguments are cut to the field width: 5 & 3 is 1, 13 & 7 is 5, and 0x1C5 keeps its
    // low byte 0xC5.
    EXPECT_EQ(CHXR5VPID().SetChannel(5).GetChannel(), 1u);
    EXPECT_EQ(CHXR5VPID().SetChannelWide(13).GetChannelWide(), 5u);
    EXPECT_EQ(CHXR5VPID(0xFFFFFFFF).SetStandard(0x1C5).GetStandard(), 0xC5u);
    EXPECT_EQ(CHXR5VPID(7).Clear().GetVPID(), 0u);
}

TEST(CHXR5VPID, Texts) {
    EXPECT_EQ(Printed(CHXR5VPID(0x85052001)),
              "VPID 0x85052001: v1 1080 Single Link 1080i50 rate=25.00 samp=YCbCr 4:2:2 chan=1 links=1 "
              "bitd=10 3Ga=N tsi=N 16x9=Y xfer=SDR colo=Rec709 lumi=YCbCr rng=Narrow");
    EXPECT_EQ(Printed(CHXR5VPID(0)), "VPID 0x00000000: v0");
    // With the top bit clear the value counts as v0 and no field is printed, even though all the
    // other bits are set.
    EXPECT_EQ(Printed(CHXR5VPID(0x7FFFFFFF)), "VPID 0x7FFFFFFF: v0");
    ZOKLabelValuePairs pairs;
    EXPECT_EQ(CHXR5VPID(0).GetInfo(pairs).size(), 2u);
    // Emptied so that the count and the indexes below cover the second call only.
    pairs.clear();
    CHXR5VPID(0x85052001).GetInfo(pairs);
    ASSERT_EQ(pairs.size(), 18u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"Raw Value", "0x85052001"}));
    EXPECT_EQ(pairs[9], (std::pair<std::string, std::string>{"Links", "1"}));
    EXPECT_EQ(pairs[13], (std::pair<std::string, std::string>{"Aspect Ratio", "16x9"}));
    const std::string table = CHXR5VPID(0x85052001).AsString(true);
    EXPECT_NE(table.find("Two Sample Interleave"), std::string::npos);
    EXPECT_EQ(CHXR5VPID(0x85052001).AsString(false), Printed(CHXR5VPID(0x85052001)));

    std::ostringstream multi;
    CHXR5VPID(0x97C98085).PrintMultiLine(multi);
    EXPECT_NE(multi.str().find("\nStandard =\t2160 Quad Link 3Ga\nFormat =  "), std::string::npos);
    EXPECT_NE(multi.str().find("\nLinks = mult\nBit Depth =10\n3Ga= Y\nTSI = Y\n"), std::string::npos);

    EXPECT_EQ(VPIDStandardToString(0), "Unknown");
    EXPECT_EQ(VPIDStandardToString(210), "4320_QuadLink_12Gb");
    EXPECT_EQ(VPIDStandardToString(211), "");
    EXPECT_TRUE(VPIDStandardIsSingleLink(207));
    EXPECT_FALSE(VPIDStandardIsSingleLink(208));
}
