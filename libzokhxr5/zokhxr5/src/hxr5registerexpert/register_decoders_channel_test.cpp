/*
 * Checks the channel, interrupt and conversion decoders against exact expected text. Most checks
 * are table rows that name a decoder, a register number, a value, a device, a line index and the
 * expected text; index -1 compares the whole output. Devices are chosen by the feature a test
 * needs rather than by model name, so the rows don't depend on a particular model. A separate test
 * covers the interrupt tables as a whole, looking for lines that react to a bit that isn't theirs.
 */
#include "register_decoders_channel.h"

#include <gtest/gtest.h>

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "register_decoder_test_support.h"

namespace {

// Full-text rows fix the number and order of the lines; single-line rows then change one field at
// a time and look at the line it should affect.
TEST(ChannelControlDecoders, Goldens) {
    // The predicate is the same feature query the decoder uses, so the chosen device is certain to
    // take the branch under test.
    const HXR5DeviceID withOverride = DeviceWhere(HXR5DeviceFeatureFrameSizeOverride, "with frame-size override");
    const HXR5DeviceID withoutOverride =
        DeviceWhere([](HXR5DeviceID d) { return !HXR5DeviceFeatureFrameSizeOverride(d); }, "without the override");
    // Shared by three rows that must all leave out the override line: a model without the feature,
    // an unknown device, and a register other than channel 1 on a model with the feature. The last
    // has bit 29 set, which shows that the bit is ignored there.
    const char* const kZeroWithoutOverride =
        "Mode: Display\nFormat: HXR5_FBF_10BIT_YCBCR\nChannel: Enabled\nDorer Squeeze: Normal\nFlip Vertical: Normal\n"
        "DRT Display: Off\nFrame Buffer Mode: Frame\nDither: No dithering\nFrame Size: 2 MB\nRGB Range: Black = 0\n"
        "VANC Data Shift: Normal 8 bit conversion";
    ExpectGoldens({
        {DecodeChannelControlReg, 1, 0, withoutOverride, -1, kZeroWithoutOverride},
        {DecodeChannelControlReg, 1, 0, kUnknownDevice, -1, kZeroWithoutOverride},
        {DecodeChannelControlReg, 5, 0x20000000, withOverride, -1, kZeroWithoutOverride},
        {DecodeChannelControlReg, 1, 0, withOverride, 9, "Frame Size Override: Disabled"},
        {DecodeChannelControlReg, 1, 0x20000000, withOverride, 9, "Frame Size Override: Enabled"},
        {DecodeChannelControlReg, 1, 0x01000000, withOverride, 10, "RGB Range: Black = 0x40"},
        {DecodeChannelControlReg, 1, 0x00000001, kUnknownDevice, 0, "Mode: Capture"},
        {DecodeChannelControlReg, 1, 0x00000040, kUnknownDevice, 1, "Format: HXR5_FBF_48BIT_RGB"},
        {DecodeChannelControlReg, 1, 0x0000005E, kUnknownDevice, 1, "Format: HXR5_FBF_8BIT_YCBCR_422PL2"},
        {DecodeChannelControlReg, 1, 0x00000004, kUnknownDevice, 1, "Format: HXR5_FBF_ARGB"},
        {DecodeChannelControlReg, 1, 0x00000080, kUnknownDevice, 2, "Channel: Disabled"},
        {DecodeChannelControlReg, 1, 0x00000200, kUnknownDevice, 3, "Dorer Squeeze: Squeeze"},
        {DecodeChannelControlReg, 1, 0x00000400, kUnknownDevice, 4, "Flip Vertical: Upside Down"},
        {DecodeChannelControlReg, 1, 0x00001000, kUnknownDevice, 6, "Frame Buffer Mode: Field"},
        {DecodeChannelControlReg, 1, 0x00010000, kUnknownDevice, 7, "Dither: Dither 8-bit inputs"},
        {DecodeChannelControlReg, 1, 0x00100000, kUnknownDevice, 8, "Frame Size: 4 MB"},
        {DecodeChannelControlReg, 1, 0x00300000, kUnknownDevice, 8, "Frame Size: 16 MB"},
        {DecodeChannelControlReg, 1, 0x80000000, kUnknownDevice, 10, "VANC Data Shift: Enabled"},

        {DecodeChannelControlExtReg, 165, 0, kUnknownDevice, -1,
         "Input Video 2:1 Decimate: Disabled\nHDMI Rx Direct: Disabled\n3:2 Pulldown Mode: Disabled"},
        {DecodeChannelControlExtReg, 166, 7, kUnknownDevice, -1,
         "Input Video 2:1 Decimate: Enabled\nHDMI Rx Direct: Enabled\n3:2 Pulldown Mode: Enabled"},

        {DecodeVidIntControl, 20, 0x00000080, kUnknownDevice, 6, "UART Tx Interrupt EnableY"},
        {DecodeVidIntControl, 20, 0x00000080, kUnknownDevice, 7, "UART Rx Interrupt EnableN"},
        {DecodeVidIntControl, 20, 0x00008000, kUnknownDevice, 8, "UART Rx Interrupt ClearActive"},
        {DecodeVidIntControl, 20, 0x00200000, kUnknownDevice, 13, "Output 4 Vertical Clear: Active"},
        {DecodeVidIntControl, 20, 0x80000000, kUnknownDevice, 22, "Output 1 Vertical Clear: Active"},
        {DecodeVidIntControl2, 266, 0x40000000, kUnknownDevice, 19, "Input 3 Vertical Clear: Active"},
        {DecodeVidIntControl2, 266, 0x00000100, kUnknownDevice, 2, "Input 5 Vertical Enable: Y"},
        {DecodeVidIntControl2, 266, 0x00010000, kUnknownDevice, 10, "Output 8 Vertical Clear: Active"},
        {DecodeVidIntControl2, 266, 0x02000000, kUnknownDevice, 14, "Input 8 Vertical Clear: Active"},
    });
}

// Complements the single-line rows, which would not notice a second line reading the same bit by
// mistake.
TEST(ChannelControlDecoders, InterruptControlLinesShowOnlyTheirBit) {
    // Each value sets one shown bit; every other line keeps its clear word.
    const auto lines1 = TextLines(DecodeVidIntControl(20, 0x00000080, kUnknownDevice));
    // An assertion that ends the test on a mismatch, since the loop below relies on the position
    // of each line. The number equals the rows in the decoder's table and has to change with them.
    ASSERT_EQ(lines1.size(), 23u);
    for (size_t i = 0; i < lines1.size(); ++i) {
        if (i != 6) {
            // Compares the bare word, because some labels in this table have no colon before it.
            // "Active" does not end in "Inactive", so a clear line that wrongly reads as set still
            // fails.
            EXPECT_TRUE(lines1[i].ends_with("N") || lines1[i].ends_with("Inactive")) << lines1[i];
        }
    }
    const auto lines2 = TextLines(DecodeVidIntControl2(266, 0x40000000, kUnknownDevice));
    ASSERT_EQ(lines2.size(), 20u);
    // Stops one short of the end: 0x40000000 sets bit 30, which belongs to the last row, so the
    // final line is the one allowed to differ.
    for (size_t i = 0; i + 1 < lines2.size(); ++i)
        EXPECT_TRUE(lines2[i].ends_with(": N") || lines2[i].ends_with(": Inactive")) << lines2[i];
    // Bits that no line shows change nothing.
    EXPECT_EQ(DecodeVidIntControl(20, 0x10017E08, kUnknownDevice), DecodeVidIntControl(20, 0, kUnknownDevice));
    // The mask holds exactly the bits the second table has no row for: 0, 3 to 7, 20 to 24 and 31.
    // The mask for the first table likewise holds 3, 9 to 14, 16 and 28. Giving one of these bits
    // a row means taking it out of the mask.
    EXPECT_EQ(DecodeVidIntControl2(266, 0x81F000F9, kUnknownDevice), DecodeVidIntControl2(266, 0, kUnknownDevice));
}

// Covers both layouts of the one register number, chosen by whether the device has a converter.
TEST(ChannelControlDecoders, ConversionControlByConverterCount) {
    // Greater than zero here and equal to zero below match the decoder's own split, so the two
    // devices land on opposite sides of it.
    const HXR5DeviceID converter =
        DeviceWhere([](HXR5DeviceID d) { return HXR5DeviceCountUpDownConverters(d) > 0; }, "with a converter");
    const HXR5DeviceID board =
        DeviceWhere([](HXR5DeviceID d) { return HXR5DeviceCountUpDownConverters(d) == 0; }, "without a converter");
    // Several values serve more than one row, to show that neighbouring fields stay apart.
    // 0x08800000 sets bits 23 and 27, code 1 in both frame rates; 0x00028080 sets bits 7, 15 and
    // 17 and must leave the pulldown line at bit 6 disabled. The rows ending right after the label
    // fix the output for codes without a name. For the board layout, 0x05000000 shifted down by 23
    // is 10, shown as 0x0A.
    ExpectGoldens({
        {DecodeConversionCtrl, 131, 0, converter, -1,
         "Input Video Standard: 1080i\nInput Video Frame Rate: Unknown\nOutput Video Standard: 1080i\n"
         "Output Video Frame Rate: Unknown\nUp Convert Mode: Anamorphic\nDown Convert Mode: Letterbox\n"
         "SD Anamorphic ISO Convert Mode: Letterbox\nDownCvt 2-3 Pulldown: Disabled\nVert Filter Preload: Enabled\n"
         "Output Vid Std PsF (Deint Mode): Disabled\nUp Conv Line21 Pass|Blank Mode: 0\nUFC Clock: Disabled"},
        {DecodeConversionCtrl, 131, 0x00000100, converter, 4, "Up Convert Mode: 4\u00D73 Pillar Box"},
        {DecodeConversionCtrl, 131, 0x00000500, converter, 4, "Up Convert Mode: "},
        {DecodeConversionCtrl, 131, 0x00000700, converter, 4, "Up Convert Mode: "},
        {DecodeConversionCtrl, 131, 0x00000030, converter, 5, "Down Convert Mode: Zoomed 14\u00D79"},
        {DecodeConversionCtrl, 131, 0x00500000, converter, 6, "SD Anamorphic ISO Convert Mode: Pass-Through"},
        {DecodeConversionCtrl, 131, 0x00600000, converter, 6, "SD Anamorphic ISO Convert Mode: "},
        {DecodeConversionCtrl, 131, 0x00004001, converter, 0, "Input Video Standard: 720p"},
        {DecodeConversionCtrl, 131, 0x00004001, converter, 2, "Output Video Standard: 1080p"},
        {DecodeConversionCtrl, 131, 0x08800000, converter, 1, "Input Video Frame Rate: 60.00"},
        {DecodeConversionCtrl, 131, 0x08800000, converter, 3, "Output Video Frame Rate: 60.00"},
        {DecodeConversionCtrl, 131, 0x00028080, converter, 7, "DownCvt 2-3 Pulldown: Disabled"},
        {DecodeConversionCtrl, 131, 0x00028080, converter, 8, "Vert Filter Preload: Disabled"},
        {DecodeConversionCtrl, 131, 0x00028080, converter, 9, "Output Vid Std PsF (Deint Mode): Enabled"},
        {DecodeConversionCtrl, 131, 0x00028080, converter, 10, "Up Conv Line21 Pass|Blank Mode: 1"},
        {DecodeConversionCtrl, 131, 0x05000000, board, -1,
         "Bitfile ID: 0x0A\nMemory Test: Start: N\nMemory Test: Done: N\nMemory Test: Passed: N"},
        {DecodeConversionCtrl, 131, 0x70000000, kUnknownDevice, -1,
         "Bitfile ID: 0x00\nMemory Test: Start: Y\nMemory Test: Done: Y\nMemory Test: Passed: Y"},
    });
}

}  // namespace
