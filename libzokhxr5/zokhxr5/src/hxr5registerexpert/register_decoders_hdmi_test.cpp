/*
 * Checks the text of the HDMI register decoders against expected strings, for raw values chosen to
 * set particular fields. Devices are not named: a predicate on HDMI version, port counts or the
 * HDR feature goes to DeviceWhere, and the device it returns is put into the rows that depend on
 * that property. ExpectGoldens then runs rows of decoder, register number, value, device, line
 * index and expected text. Index -1 compares the whole text and any other index picks one line
 * counted from 0, so adding or reordering a decoder line shifts the indices used here.
 */
#include "register_decoders_hdmi.h"

#include <gtest/gtest.h>

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "register_decoder_test_support.h"

namespace {

// Picks a device by exact HDMI version. The description is built as a temporary string, which
// lives until the return expression has been evaluated, so its c_str() pointer is valid only
// during the DeviceWhere call.
HXR5DeviceID HDMIVersion(uint32_t version) {
    return DeviceWhere([version](HXR5DeviceID d) { return HXR5DeviceVersionHDMI(d) == version; },
                       ("of HDMI version " + std::to_string(version)).c_str());
}

// Covers the input control bits with an unknown device, so the layout has to come out without any
// model information. The all-zero row fixes the full set of 21 lines and their order; the rows
// with an index rely on that order, for example 19 for the AVI gamut and 20 for EDID, which both
// change with bit 31.
TEST(HDMIDecoders, InputControl) {
    // In 0x0050000C bits 2-3 hold 3, giving channels 7-8, and bits 20 and 22 give source 5. In
    // 0x60000000 bits 29-30 hold 3. The last row, 0x150F07F3, sets the single-bit flags below bit
    // 31 together while leaving the multi-bit selectors at 0, so a flag that strayed into a
    // selector would show up.
    ExpectGoldens({
        {DecodeHDMIInputControl, 127, 0, kUnknownDevice, -1,
         "HDMI In EDID Write-Enable: Disabled\nHDMI Force Output Params: Not Set\nHDMI In Audio Chan Select: 1-2\n"
         "hdmi_rx_8ch_src_off: N\nSwap HDMI In Audio Ch. 3/4: N\nSwap HDMI Out Audio Ch. 3/4: N\n"
         "HDMI Prefer 420: Not Set\nhdmi_rx_spdif_err: Not Set\nhdmi_rx_afifo_under: Not Set\n"
         "hdmi_rx_afifo_empty: Not Set\nH polarity: Normal\nV polarity: Normal\nF polarity: Normal\n"
         "DE polarity: Normal\nTx Src Sel: 0 (0x0000)\nTx Center Cut: Not Set\nTx 12 bit: Not Set\n"
         "RGB Input Gamut: Narrow Range (SMPTE)\nTx_ch12_sel: 0 (0x0000)\nInput AVI Gamut: Narrow Range (SMPTE)\n"
         "EDID: Not Set"},
        {DecodeHDMIInputControl, 10648, 0x80000000, kUnknownDevice, 19, "Input AVI Gamut: Full Range"},
        {DecodeHDMIInputControl, 10648, 0x80000000, kUnknownDevice, 20, "EDID: Set"},
        {DecodeHDMIInputControl, 127, 0x0050000C, kUnknownDevice, 2, "HDMI In Audio Chan Select: 7-8"},
        {DecodeHDMIInputControl, 127, 0x0050000C, kUnknownDevice, 14, "Tx Src Sel: 5 (0x0005)"},
        {DecodeHDMIInputControl, 127, 0x60000000, kUnknownDevice, 18, "Tx_ch12_sel: 3 (0x0003)"},
        {DecodeHDMIInputControl, 127, 0x150F07F3, kUnknownDevice, -1,
         "HDMI In EDID Write-Enable: Enabled\nHDMI Force Output Params: Set\nHDMI In Audio Chan Select: 1-2\n"
         "hdmi_rx_8ch_src_off: Y\nSwap HDMI In Audio Ch. 3/4: Y\nSwap HDMI Out Audio Ch. 3/4: Y\n"
         "HDMI Prefer 420: Set\nhdmi_rx_spdif_err: Set\nhdmi_rx_afifo_under: Set\nhdmi_rx_afifo_empty: Set\n"
         "H polarity: Inverted\nV polarity: Inverted\nF polarity: Inverted\nDE polarity: Inverted\n"
         "Tx Src Sel: 0 (0x0000)\nTx Center Cut: Set\nTx 12 bit: Set\nRGB Input Gamut: Full Range\n"
         "Tx_ch12_sel: 0 (0x0000)\nInput AVI Gamut: Narrow Range (SMPTE)\nEDID: Not Set"},
    });
}

TEST(HDMIDecoders, InputStatusByVersion) {
    const HXR5DeviceID v1 = HDMIVersion(1);
    // Accepts any version from 2 up, because the wider standard field is expected of later
    // versions as well.
    const HXR5DeviceID v2 = DeviceWhere([](HXR5DeviceID d) { return HXR5DeviceVersionHDMI(d) >= 2; }, "HDMI 2+");
    // The value 0x05000090 carries both layouts at once: bits 24-26 hold 5 (SXGA) and bits 4-9
    // hold 9 (4096p), so only the choice of version decides the result. The top four bits select
    // the rate: 1 is 60.00, 10 is 47.95, while 0, 11 and 15 read invalid. The final row shows that
    // an unknown device follows the version 1 layout, since 0x06000000 gives standard 6 there and
    // would give 0 from bits 4-9.
    ExpectGoldens({
        {DecodeHDMIInputStatus, 126, 0, v1, -1,
         "HDMI Input: Unlocked\nHDMI Input: Unstable\nColor Mode: YCbCr\nBitdepth: 8-bit\nAudio Channels: 8\n"
         "Scan Mode: Interlaced\nStandard: HD\nVideo Standard: 1080i\nProtocol: HDMI\nVideo Rate : invalid"},
        {DecodeHDMIInputStatus, 126, 0x0800700F, v1, -1,
         "HDMI Input: Locked\nHDMI Input: Stable\nColor Mode: RGB\nBitdepth: 10-bit\nAudio Channels: 2\n"
         "Scan Mode: Progressive\nStandard: SD\nVideo Standard: 1080i\nProtocol: DVI\nVideo Rate : invalid"},
        // Version 1 reads the standard from bits 24-26, version 2 from bits 4-9.
        {DecodeHDMIInputStatus, 126, 0x05000090, v1, 7, "Video Standard: SXGA"},
        {DecodeHDMIInputStatus, 126, 0x05000090, v2, 7, "Video Standard: 4096p"},
        {DecodeHDMIInputStatus, 10647, 0x000000A0, v2, 7, "Video Standard: "},
        {DecodeHDMIInputStatus, 10647, 0x000001F0, v2, 7, "Video Standard: "},
        // Indices 32 to 63 lie past the table and print nothing.
        {DecodeHDMIInputStatus, 10657, 0x00000200, v2, 7, "Video Standard: "},
        {DecodeHDMIInputStatus, 10657, 0x000003F0, v2, 7, "Video Standard: "},
        {DecodeHDMIInputStatus, 126, 0x10000000, v1, 9, "Video Rate : 60.00"},
        {DecodeHDMIInputStatus, 126, 0xA0000000, v1, 9, "Video Rate : 47.95"},
        {DecodeHDMIInputStatus, 126, 0xB0000000, v1, 9, "Video Rate : invalid"},
        {DecodeHDMIInputStatus, 126, 0xF0000000, v1, 9, "Video Rate : invalid"},
        {DecodeHDMIInputStatus, 126, 0x06000000, kUnknownDevice, 7, "Video Standard: 2K1080p"},
    });
}

TEST(HDMIDecoders, OutputControlByVersionAndPorts) {
    const HXR5DeviceID v1 = HDMIVersion(1);
    const HXR5DeviceID v2 = HDMIVersion(2);
    // The two port predicates differ only in whether HDMI inputs exist, which isolates the
    // condition for the loopback line.
    const HXR5DeviceID inAndOut = DeviceWhere(
        [](HXR5DeviceID d) { return HXR5DeviceCountHDMIInputs(d) > 0 && HXR5DeviceCountHDMIOutputs(d) > 0; },
        "with HDMI inputs and outputs");
    const HXR5DeviceID outOnly = DeviceWhere(
        [](HXR5DeviceID d) { return HXR5DeviceCountHDMIInputs(d) == 0 && HXR5DeviceCountHDMIOutputs(d) > 0; },
        "with HDMI outputs only");
    // The version changes the name in front of the brackets: code 5 is SXGA on version 1 and 1556i
    // on version 2, with 2K in brackets both times. A code without a front name leaves it blank,
    // as code 6 does on version 1. In 0x003F0000 bits 16-21 are all ones, so the two-bit fields
    // there hold 3 and read as unknown; 0x00290000 puts 1, 2 and 2 into the same three pairs.
    ExpectGoldens({
        {DecodeHDMIOutputControl, 125, 0, kUnknownDevice, -1,
         "Video Standard:  (1080i)\nColor Mode: YCbCr\nVideo Rate: \nScan Mode: Interlaced\nBit Depth: 8-bit\n"
         "Output Color Sampling: 4:2:2\nOutput Bit Depth: 8\nSrc Color Sampling: YC422\n"
         "Src Bits Per Component: 8\nOutput Range: SMPTE\nAudio Channels: 2\nOutput: HDMI"},
        {DecodeHDMIOutputControl, 125, 0, v1, 0, "Video Standard: 1080i"},
        {DecodeHDMIOutputControl, 125, 2, v1, 0, "Video Standard: 480i (525i)"},
        {DecodeHDMIOutputControl, 125, 5, v1, 0, "Video Standard: SXGA (2K)"},
        {DecodeHDMIOutputControl, 125, 6, v1, 0, "Video Standard:  (2K1080p)"},
        {DecodeHDMIOutputControl, 125, 5, v2, 0, "Video Standard: 1556i (2K)"},
        {DecodeHDMIOutputControl, 125, 6, v2, 0, "Video Standard: 2Kx1080p (2K1080p)"},
        {DecodeHDMIOutputControl, 125, 8, v2, 0, "Video Standard: UHD"},
        {DecodeHDMIOutputControl, 125, 10, v2, 0, "Video Standard:  (UHD HFR)"},
        {DecodeHDMIOutputControl, 10646, 0x00001400, v2, 2, "Video Rate: 47.95"},
        {DecodeHDMIOutputControl, 10646, 0x00001800, v2, 2, "Video Rate: "},
        {DecodeHDMIOutputControl, 10656, 0x003F0000, v2, 6, "Output Bit Depth: Unknown/invalid"},
        {DecodeHDMIOutputControl, 10656, 0x003F0000, v2, 7, "Src Color Sampling: Unknown/invalid"},
        {DecodeHDMIOutputControl, 10656, 0x00290000, v2, 6, "Output Bit Depth: 12"},
        {DecodeHDMIOutputControl, 10656, 0x00290000, v2, 7, "Src Color Sampling: YC420"},
        {DecodeHDMIOutputControl, 10656, 0x00290000, v2, 8, "Src Bits Per Component: 10"},
        {DecodeHDMIOutputControl, 125, 0xF000E100, v2, 1, "Color Mode: RGB"},
        {DecodeHDMIOutputControl, 125, 0xF000E100, v2, 9, "Output Range: Full"},
        {DecodeHDMIOutputControl, 125, 0xF000E100, v2, 10, "Audio Channels: 8"},
        {DecodeHDMIOutputControl, 125, 0xF000E100, v2, 11, "Output: DVI"},
        {DecodeHDMIOutputControl, 125, 0x80000000, inAndOut, 12, "Audio Loopback: On"},
    });
    // Audio Loopback is a thirteenth line that needs both HDMI inputs and outputs. Bit 31 is set
    // in all three calls, so the line count depends on the device alone; an unknown device gets 12
    // lines, like one with outputs only.
    EXPECT_EQ(TextLines(DecodeHDMIOutputControl(125, 0x80000000, inAndOut)).size(), 13u);
    EXPECT_EQ(TextLines(DecodeHDMIOutputControl(125, 0x80000000, outOnly)).size(), 12u);
    EXPECT_EQ(TextLines(DecodeHDMIOutputControl(125, 0x80000000, kUnknownDevice)).size(), 12u);
}

TEST(HDMIDecoders, HDRByFeature) {
    const HXR5DeviceID hdr = DeviceWhere(HXR5DeviceFeatureHDMIHDROut, "with HDMI HDR output");
    const HXR5DeviceID noHDR =
        DeviceWhere([](HXR5DeviceID d) { return !HXR5DeviceFeatureHDMIHDROut(d); }, "without HDMI HDR output");
    // Without the HDR feature both decoders must return an empty string even for registers they
    // otherwise handle. The values are nonzero so that an empty result cannot be put down to empty
    // fields.
    for (uint32_t reg : {330u, 335u, 336u, 10649u, 10655u, 10688u}) {
        EXPECT_EQ(DecodeHDMIOutHDRPrimary(reg, 0x3D093D09, noHDR), "") << reg;
        EXPECT_EQ(DecodeHDMIOutHDRControl(reg, 0xFFFFFFFF, noHDR), "") << reg;
    }
    // Chromaticities are steps of 0.00002 with X in the low half: 0x3D09 is 15625, giving 0.31250.
    // The limit is 50000 (0xC350), which reads 1.00000, and 0xC351 is printed in hexadecimal as
    // invalid. For EOTF, codes 3 and 7 both read HLG. Register 335 has the content level in the
    // low half (0x03E8, 1000) and the frame level in the high half (0x0190, 400). Registers 329,
    // 336, 10655 and 10688 lie just outside metadata runs, so the primary decoder returns nothing
    // for them.
    ExpectGoldens({
        {DecodeHDMIOutHDRControl, 336, 0, hdr, -1,
         "HDMI Out Dolby Vision Enabled: N\nHDMI HDR Out Enabled: N\nConstant Luminance: N\nEOTF: Trad Gamma SDR\n"
         "Static MetaData Desc ID: 00 (0)"},
        {DecodeHDMIOutHDRControl, 10655, 0x1F0200C1, hdr, -1,
         "HDMI Out Dolby Vision Enabled: Y\nHDMI HDR Out Enabled: Y\nConstant Luminance: Y\nEOTF: SMPTE ST 2084\n"
         "Static MetaData Desc ID: 1F (31)"},
        {DecodeHDMIOutHDRControl, 336, 0x00070000, hdr, 3, "EOTF: HLG"},
        {DecodeHDMIOutHDRControl, 336, 0x00030000, hdr, 3, "EOTF: HLG"},
        {DecodeHDMIOutHDRControl, 336, 0x00010000, hdr, 3, "EOTF: Trad Gamma HDR"},
        {DecodeHDMIOutHDRPrimary, 330, 0x00003D09, hdr, -1, "X: 0.31250\nY: 0.00000"},
        {DecodeHDMIOutHDRPrimary, 333, 0xC350C351, hdr, -1, "X: C351(invalid)\nY: 1.00000"},
        {DecodeHDMIOutHDRPrimary, 10663, 0x00010002, hdr, -1, "X: 0.00004\nY: 0.00002"},
        // Mastering luminance: minimum in units of 0.0001 cd/m2 above, maximum below.
        {DecodeHDMIOutHDRPrimary, 334, 0x000103E8, hdr, -1, "Min: 0.00001\nMax: 1000.00000"},
        {DecodeHDMIOutHDRPrimary, 10653, 0xFFFF0000, hdr, -1, "Min: 0.65535\nMax: 0.00000"},
        {DecodeHDMIOutHDRPrimary, 335, 0x019003E8, hdr, -1,
         "Max Content Light Level: 1000.00000\nMax Frame Light Level: 400.00000"},
        {DecodeHDMIOutHDRPrimary, 10687, 0x00010002, hdr, -1,
         "Max Content Light Level: 2.00000\nMax Frame Light Level: 1.00000"},
        {DecodeHDMIOutHDRPrimary, 336, 0x3D093D09, hdr, -1, ""},
        {DecodeHDMIOutHDRPrimary, 10655, 0x3D093D09, hdr, -1, ""},
        {DecodeHDMIOutHDRPrimary, 10688, 0x3D093D09, hdr, -1, ""},
        {DecodeHDMIOutHDRPrimary, 329, 0x3D093D09, hdr, -1, ""},
    });
}

}  // namespace
