/*
 * Holds expected texts for the mixer decoders and the frame-store decoder. Rows pass through
 * ExpectGoldens, where index -1 compares the complete text and another index compares one line
 * counted from 0. The device is kNoDevice throughout, since these decoders do not look at it.
 * Whole-text rows fix labels and order, and the single-line rows depend on that order.
 */
#include "register_decoders_mixer.h"

#include <gtest/gtest.h>

#include "register_decoder_test_support.h"

namespace {

// The mixer decoders do not read the register number, so the different numbers in these rows
// change nothing; the value alone decides the text.
TEST(MixerDecoders, Goldens) {
    // 0x03000000 puts 3 in the mode field and reads Shaped, while 0x02000000 puts 2 there and
    // reads Unshaped. 0x00200000 sets only the upper foreground bit, and 0x00400000 only the lower
    // background bit, which shows that the neighbouring fields stay apart. In the second flat
    // matte row the luma field holds exactly 64, giving 000, while the all-zero row shows the
    // wrapped form FFFFFFC0.
    ExpectGoldens({
        {DecodeVidProcControl, 9, 0, kNoDevice, -1,
         "Mode: Full Raster\nFG Control: Full Raster\nBG Control: Full Raster\nVANC Pass-Thru: Foreground\n"
         "FG Matte: Disabled\nBG Matte: Disabled\nInput Sync: in sync\nLimiting: Legal SDI\nSplit Video Std: 1080i"},
        {DecodeVidProcControl, 247, 0x70000000, kNoDevice, 8, "Split Video Std: ?7?"},
        {DecodeVidProcControl, 247, 0x50000000, kNoDevice, 8, "Split Video Std: 1556i"},
        {DecodeVidProcControl, 485, 0x03000000, kNoDevice, 0, "Mode: Shaped"},
        {DecodeVidProcControl, 485, 0x02000000, kNoDevice, 0, "Mode: Unshaped"},
        {DecodeVidProcControl, 488, 0x00200000, kNoDevice, 1, "FG Control: Unshaped"},
        {DecodeVidProcControl, 488, 0x00400000, kNoDevice, 2, "BG Control: Shaped"},
        {DecodeVidProcControl, 9, 0x080C2000, kNoDevice, -1,
         "Mode: Full Raster\nFG Control: Full Raster\nBG Control: Full Raster\nVANC Pass-Thru: Background\n"
         "FG Matte: Enabled\nBG Matte: Enabled\nInput Sync: not in sync\nLimiting: Legal SDI\nSplit Video Std: 1080i"},
        {DecodeVidProcControl, 9, 0x00001800, kNoDevice, 7, "Limiting: Off"},
        {DecodeVidProcControl, 9, 0x00001000, kNoDevice, 7, "Limiting: Legal Broadcast"},
        {DecodeSplitControl, 12, 0x00001234, kNoDevice, 0, "Split Start: 1230 0004"},
        {DecodeSplitControl, 12, 0x7FFF0000, kNoDevice, -1,
         "Split Start: 0000 0000\nSplit Slope: 3FF8 0007\nSplit Type: Vertical"},
        {DecodeSplitControl, 12, 0, kNoDevice, 2, "Split Type: Horizontal"},
        {DecodeFlatMatteValue, 13, 0, kNoDevice, -1, "Flat Matte Cb: 000\nFlat Matte Y: FFFFFFC0\nFlat Matte Cr: 000"},
        {DecodeFlatMatteValue, 249, 0x3FF10000 | (64u << 10) | 0x3FF, kNoDevice, -1,
         "Flat Matte Cb: 3FF\nFlat Matte Y: 000\nFlat Matte Cr: 3FF"},
        {DecodeFlatMatteValue, 490, 0x000FFC00, kNoDevice, 1, "Flat Matte Y: 3BF"},
    });
}

// Register 13312 is 208 times 64, so it is offset 0 of a block and 13313 to 13375 are offsets 1 to
// 63. Register 13386 lies in the next block at offset 10 and must decode like 13322.
TEST(HXR7FrameStoreDecoder, Goldens) {
    // Filling unused bits with ones proves the masks: 0xFF123456 must lose its top byte and print
    // 0x123456, and 0xFFFF1FFF must keep only 13 bits, 8191. Paired fields use unequal halves,
    // such as 0x0898 and 0x0780 for 2200 and 1920, so swapped halves would fail. The last four
    // rows reduce to offsets 62, 2, 17 and 63, which have no layout, and all-ones values there
    // must still give an empty string.
    ExpectGoldens({
        {DecodeHXR7FSReg, 13313, 0x00100200, kNoDevice, -1, "ROI Horz Size: 512 [pixels]\nROI Vert Size: 16 [lines]"},
        {DecodeHXR7FSReg, 13312, 0x0F000780, kNoDevice, -1, "Line Pitch: 1920\nXfer Byte Count: 3840 [bytes/line]"},
        {DecodeHXR7FSReg, 13322, 0xFFFFFFFF, kNoDevice, -1, "Enabled: N"},
        {DecodeHXR7FSReg, 13322, 0x00000002, kNoDevice, -1, "Enabled: N"},
        {DecodeHXR7FSReg, 13322, 0, kNoDevice, -1,
         "Enabled: Y\nMode: Display\nDRT_DISP: Off\nFill Bit: 0\nDither: Disabled\nRGB8 Convert: Copy MSBs\n"
         "Progressive: N\nPixel Format: 0 HXR5_FBF_10BIT_YCBCR\nPix Clk Sel: 27 MHz\nSync: Sync to Frame"},
        {DecodeHXR7FSReg, 13386, 0x0024047D, kNoDevice, -1,
         "Enabled: Y\nMode: Capture\nDRT_DISP: On\nFill Bit: 1\nDither: Enabled\nRGB8 Convert: Use '00'\n"
         "Progressive: Y\nPixel Format: 4 HXR5_FBF_10BIT_RGB\nPix Clk Sel: 148.5 MHz\nSync: Immediate"},
        {DecodeHXR7FSReg, 13316, 0x00200010, kNoDevice, -1, "ROI F1 Horz Offset: 16\nROI F1 Vert Offset: 32"},
        {DecodeHXR7FSReg, 13317, 0x00200010, kNoDevice, -1, "ROI F2 Horz Offset: 16\nROI F2 Vert Offset: 32"},
        {DecodeHXR7FSReg, 13318, 0x08980780, kNoDevice, -1, "Disp Horz Active: 1920\nDisp Horz Total: 2200"},
        {DecodeHXR7FSReg, 13319, 0x00020001, kNoDevice, -1, "Disp FID Lo: 2\nDisp FID Hi: 1"},
        {DecodeHXR7FSReg, 13320, 0x04610015, kNoDevice, -1, "Disp F1 Active Start: 21\nDisp F1 Active End: 1121"},
        {DecodeHXR7FSReg, 13321, 0x04610015, kNoDevice, 0, "Disp F2 Active Start: 21"},
        {DecodeHXR7FSReg, 13323, 0xFFFF0010, kNoDevice, -1, "Unpacker Horz Offset: 16"},
        {DecodeHXR7FSReg, 13324, 0x03AC0040, kNoDevice, -1, "Disp Fill Cb|B: 64 0x0040\nDisp Fill Y|G: 940 0x03AC"},
        {DecodeHXR7FSReg, 13325, 0xFFFF0200, kNoDevice, -1, "Disp Fill Cr|R: 512 0x0200\nDisp Fill A: 65535 0xFFFF"},
        {DecodeHXR7FSReg, 13326, 0x000003FF, kNoDevice, -1, "ROI Fill Alpha: 1023 0x03FF"},
        {DecodeHXR7FSReg, 13327, 0x01C20001, kNoDevice, -1, "Field ID: Odd\nLine Count: 450"},
        {DecodeHXR7FSReg, 13328, 0xFF123456, kNoDevice, -1, "Output Timing Frame Pulse Preset: 1193046 0x123456"},
        {DecodeHXR7FSReg, 13332, 0xFFFF1FFF, kNoDevice, -1, "Output Video Offset: 8191 0x001FFF"},
        {DecodeHXR7FSReg, 13566, 0xFFFFFFFF, kNoDevice, -1, ""},
        {DecodeHXR7FSReg, 13314, 0xFFFFFFFF, kNoDevice, -1, ""},
        {DecodeHXR7FSReg, 13329, 0xFFFFFFFF, kNoDevice, -1, ""},
        {DecodeHXR7FSReg, 13375, 0xFFFFFFFF, kNoDevice, -1, ""},
    });
}

}  // namespace
