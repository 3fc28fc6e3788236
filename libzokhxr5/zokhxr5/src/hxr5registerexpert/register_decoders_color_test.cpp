/*
 * Pins the exact text produced by the colour decoders and their fixed-point formatters. The
 * formatters are called directly through a table of function pointers; the decoders go through
 * golden rows of decoder, register number, value, device, line index and expected text. Index -1
 * compares the whole text, while an index from 0 up picks one line, so adding, dropping or moving
 * a printed line breaks these rows. Only the LUT control tests need devices of a particular kind,
 * because that text depends on the device's LUT version.
 */
#include "register_decoders_color.h"

#include <gtest/gtest.h>

#include "hxr5_device_quantities.h"
#include "register_decoder_test_support.h"

namespace {

// The same raw field goes through two formats to show that only the binary point moves: 0x0040 is
// 64, which is 64/16 = 4.0000 in the 12-bit form and 64/64 = 1.00000 in the 10-bit form. Signed
// forms are sign and magnitude, not two's complement: 0xC001 has its sign bit set and magnitude
// 0x4001 = 16385, so it reads -16385/4 = -4096.25. For the same reason 0x8000 must print as -0.00,
// keeping the sign of a zero magnitude.
TEST(ColorDecoders, FixedPointForms) {
    struct Case {
        std::string (*format)(uint32_t);
        uint32_t field;
        const char* text;
    };
    // The largest values also pin the rounding: 0xFFFF in the 10-bit form is 65535/64 =
    // 1023.984375, which has to come out as 1023.98438 with five decimals.
    const Case cases[] = {
        {UnsignedOffset12BitText, 0x0040, "4.0000"},
        {UnsignedOffset10BitText, 0x0040, "1.00000"},
        {UnsignedOffset12BitText, 0xFFFF, "4095.9375"},
        {UnsignedOffset10BitText, 0xFFFF, "1023.98438"},
        {SignedOffset12BitText, 0xC001, "-4096.25"},
        {SignedOffset10BitText, 0xC001, "-1024.0625"},
        {SignedOffset12BitText, 0x7FFF, "8191.75"},
        {SignedOffset10BitText, 0x7FFF, "2047.9375"},
        {SignedOffset12BitText, 0x8000, "-0.00"},
        {CoefficientText, 0x08000, "1.0000000000"},
        {CoefficientText, 0x3FFFF, "-3.9999694824"},
        {CoefficientText, 0x20000, "-0.0000000000"},
        {KeyGainText, 0x0001000, "1.000000"},
        {KeyGainText, 0x1FFFFFF, "-4095.999756"},
        // Bits outside the field play no part.
        {UnsignedOffset12BitText, 0xFFFF0040, "4.0000"},
    };
    // The raw field is streamed in hexadecimal on a failure, since the rows share this one
    // assertion and would otherwise be hard to tell apart.
    for (const Case& c : cases)
        EXPECT_EQ(c.format(c.field), c.text) << std::hex << c.field;
}

// Register numbers choose labels as well as layouts. Enhanced converter blocks start at 5120 and
// repeat every 64 registers, so 5184 is again a mode register and 5583 = 5120 + 7*64 + 15 is a key
// offset register. Coefficients sit above unused low bits: 0x01000000 shifted down by 9 is 0x8000,
// or 1.0, and the key gain 0x00010000 shifted down by 4 is 0x1000, also 1.0. Rows expecting an
// empty text hand a decoder a block offset that belongs to the other one.
TEST(ColorDecoders, ConverterGoldens) {
    ExpectGoldens({
        {DecodeCSCoeff1234, 142, 0, kNoDevice, -1,
         "Video Key Sync Status: OK\nMake Alpha From Key Input: Disabled\nMatrix Select: Rec709\n"
         "Use Custom Coeffs: N\nCoefficient1: 0x0000\nCoefficient2: 0x0000"},
        {DecodeCSCoeff1234, 470, 0xF0007FFF, kNoDevice, -1,
         "Video Key Sync Status: SyncFail\nMake Alpha From Key Input: Enabled\nMatrix Select: Rec601\n"
         "Use Custom Coeffs: Y\nCoefficient1: 0x07FF\nCoefficient2: 0x0001"},
        {DecodeCSCoeff1234, 147, 0x12345678, kNoDevice, 4, "Coefficient1: 0x067A"},
        {DecodeCSCoeff1234, 147, 0x12345678, kNoDevice, 5, "Coefficient2: 0x08D1"},
        {DecodeCSCoeff1234, 143, 0x80000000, kNoDevice, 0, "RGB Range: SMPTE (0x040-0x3C0)"},
        {DecodeCSCoeff1234, 471, 0x7FFFFFFF, kNoDevice, -1,
         "RGB Range: Full (0x000-0x3FF)\nCoefficient3: 0x07FF\nCoefficient4: 0x1FFF"},
        {DecodeCSCoeff567890, 144, 0x12345678, kNoDevice, -1, "Coefficient5: 0x067A\nCoefficient6: 0x08D1"},
        {DecodeCSCoeff567890, 468, 0, kNoDevice, -1, "Coefficient7: 0x0000\nCoefficient8: 0x0000"},
        {DecodeCSCoeff567890, 300, 0, kNoDevice, -1, "Coefficient9: 0x0000\nCoefficient10: 0x0000"},
        {DecodeEnhancedCSCMode, 5120, 0x00003136, kNoDevice, -1,
         "Filter select: ?\nFilter edge control: Filter to extended pixels\nOutput pixel format: ?\n"
         "Input pixel format: YCbCr 4:2:2"},
        {DecodeEnhancedCSCMode, 5184, 0, kNoDevice, -1,
         "Filter select: Full\nFilter edge control: Filter to black\nOutput pixel format: RGB 4:4:4\n"
         "Input pixel format: RGB 4:4:4"},
        {DecodeEnhancedCSCOffset, 5121, 0x00400040, kNoDevice, -1,
         "Component 0 input offset: 4.0000 (12-bit), 1.00000 (10-bit)\n"
         "Component 1 input offset: 4.0000 (12-bit), 1.00000 (10-bit)"},
        {DecodeEnhancedCSCOffset, 5122, 0x00400040, kNoDevice, -1,
         "Component 2 input offset: 4.0000 (12-bit), 1.00000 (10-bit)"},
        {DecodeEnhancedCSCOffset, 5132, 0x00000010, kNoDevice, 0,
         "Component A output offset: 1.0000 (12-bit), 0.25000 (10-bit)"},
        {DecodeEnhancedCSCOffset, 5133, 0, kNoDevice, -1,
         "Component C output offset: 0.0000 (12-bit), 0.00000 (10-bit)"},
        {DecodeEnhancedCSCOffset, 5135, 0x0040C001, kNoDevice, -1,
         "Key input offset: -4096.25 (12-bit), -1024.0625 (10-bit)\n"
         "Key output offset: 4.0000 (12-bit), 1.00000 (10-bit)"},
        {DecodeEnhancedCSCOffset, 5583, 0xFFFF7FFF, kNoDevice, -1,
         "Key input offset: 8191.75 (12-bit), 2047.9375 (10-bit)\n"
         "Key output offset: 4095.9375 (12-bit), 1023.98438 (10-bit)"},
        {DecodeEnhancedCSCOffset, 5125, 0x00400040, kNoDevice, -1, ""},
        {DecodeEnhancedCSCKeyMode, 5134, 0, kNoDevice, -1,
         "Key Source Select: Key Input\nKey Output Range: Full Range"},
        {DecodeEnhancedCSCKeyMode, 5134, 0x11, kNoDevice, -1,
         "Key Source Select: Video Y Input\nKey Output Range: SMPTE Range"},
        {DecodeEnhancedCSCCoefficient, 5123, 0x01000000, kNoDevice, -1, "A0 coefficient: 1.0000000000 (0x00008000)"},
        {DecodeEnhancedCSCCoefficient, 5131, 0x07FFFE00, kNoDevice, -1, "C2 coefficient: -3.9999694824 (0x0003FFFF)"},
        {DecodeEnhancedCSCCoefficient, 5123, 0x04000000, kNoDevice, -1, "A0 coefficient: -0.0000000000 (0x00020000)"},
        {DecodeEnhancedCSCCoefficient, 5126, 0, kNoDevice, 0, "B0 coefficient: 0.0000000000 (0x00000000)"},
        {DecodeEnhancedCSCCoefficient, 5136, 0x00010000, kNoDevice, -1, "Key gain: 1.000000 (00001000)"},
        {DecodeEnhancedCSCCoefficient, 5136, 0x1FFFFFF0, kNoDevice, -1, "Key gain: -4095.999756 (01FFFFFF)"},
        {DecodeEnhancedCSCCoefficient, 5122, 0x01000000, kNoDevice, -1, ""},
    });
}

// Each colour fills 512 registers, red from 512, green from 1024 and blue from 1536, with two
// entries per register. Register 1538 therefore holds blue entries 2*(1538-1536) = 4 and 5. An
// entry is the upper ten bits of its half-word: 0x12345678 gives 0x5678 >> 6 = 345 for the even
// entry and 0x1234 >> 6 = 72 for the odd one.
TEST(ColorDecoders, LUTEntries) {
    ExpectGoldens({
        {DecodeLUT, 1024, 0x12345678, kNoDevice, -1, "Green[000]: 345\nGreen[001]: 072"},
        {DecodeLUT, 1023, 0x00400040, kNoDevice, -1, "Red[1022]: 001\nRed[1023]: 001"},
        {DecodeLUT, 512, 0xFFC0FFC0, kNoDevice, -1, "Red[000]: 1023\nRed[001]: 1023"},
        {DecodeLUT, 1538, 0x00000140, kNoDevice, -1, "Blue[004]: 005\nBlue[005]: 000"},
        {DecodeLUT, 2047, 0, kNoDevice, -1, "Blue[1022]: 000\nBlue[1023]: 000"},
        // Outside the entry registers there is no colour and no index.
        {DecodeLUT, 511, 0x12345678, kNoDevice, -1, ""},
        {DecodeLUT, 2048, 0x12345678, kNoDevice, -1, ""},
        {DecodeLUT, 0, 0x12345678, kNoDevice, -1, ""},
        {DecodeLUT, 0xFFFFFFFF, 0x12345678, kNoDevice, -1, ""},
    });
}

// Version 1 and version 2 control registers each print a notice when the device has another LUT
// version. The version 1 decoder still adds the LUT3 and LUT4 bank lines after its notice, from
// bits 30 and 31, whereas the version 2 decoder prints the notice alone.
TEST(ColorDecoders, LUTControlByVersion) {
    const auto version = [](uint32_t v) {
        // The temporary string lives until the end of this full expression, so the pointer from
        // c_str() stays valid during the call.
        return DeviceWhere([v](HXR5DeviceID d) { return HXR5DeviceVersionLUT(d) == v; },
                           ("of LUT version " + std::to_string(v)).c_str());
    };
    const HXR5DeviceID v1 = version(1);
    const HXR5DeviceID v2 = version(2);
    ExpectGoldens({
        {DecodeLUTV1ControlReg, 69, 0xFFFFFFFF, v1, -1,
         "LUT Saturation Value: 0x03FF (1023)\nLUT Output Bank Select: Set\nLUT Mode: 3-Way (3)\n"
         "LUT3 Bank Select: Set\nLUT4 Bank Select: Set"},
        {DecodeLUTV1ControlReg, 68, 0x30123ABC, v1, -1,
         "LUT Saturation Value: 0x02BC (700)\nLUT Output Bank Select: Not Set\nLUT Mode: RGB (1)\n"
         "LUT5 Host Bank Select: Set\nLUT5 Output Bank Select: Not Set\nLUT5 Select: Set\nConfig 2nd LUT Set: Y\n"
         "LUT3 Bank Select: Not Set\nLUT4 Bank Select: Not Set"},
        {DecodeLUTV1ControlReg, 68, 0x80000000, v2, -1,
         "(Register data relevant for V1 LUT, this device has V2 LUT)\nLUT3 Bank Select: Not Set\n"
         "LUT4 Bank Select: Set"},
        {DecodeLUTV1ControlReg, 69, 0x40000000, kUnknownDevice, -1,
         "(Register data relevant for V1 LUT, this device has V0 LUT)\nLUT3 Bank Select: Set\n"
         "LUT4 Bank Select: Not Set"},
        {DecodeLUTV2ControlReg, 376, 0x12345678, v1, -1, "(Register data relevant for V2 LUT, this device has V1LUT)"},
        {DecodeLUTV2ControlReg, 376, 0, kUnknownDevice, -1,
         "(Register data relevant for V2 LUT, this device has V0LUT)"},
    });
    const std::vector<std::string> lines = TextLines(DecodeLUTV2ControlReg(376, 0x12345678, v2));
    // An assertion that stops the test is needed here, because the checks below index up to
    // lines[25].
    ASSERT_EQ(lines.size(), 26u);
    // Expected bits of 0x12345678, lowest bit first, one for each LUT. The enables come from the
    // low byte 0x78, the host banks from 0x56 and the output banks from 0x34.
    const char* const enabled[] = {"N", "N", "N", "Y", "Y", "Y", "Y", "N"};
    const char* const host[] = {"0", "1", "1", "0", "1", "0", "1", "0"};
    const char* const output[] = {"0", "0", "1", "0", "1", "1", "0", "0"};
    for (int m = 1; m <= 8; ++m) {
        const std::string lut = "LUT" + std::to_string(m);
        EXPECT_EQ(lines[3 * (m - 1)], lut + " Enabled: " + enabled[m - 1]);
        EXPECT_EQ(lines[3 * (m - 1) + 1], lut + " Host Access Bank Select: " + host[m - 1]);
        EXPECT_EQ(lines[3 * (m - 1) + 2], lut + " Output Bank Select: " + output[m - 1]);
    }
    // The two closing lines come from the top byte, 0x12.
    EXPECT_EQ(lines[24], "12-Bit LUT mode: 12-bit");
    EXPECT_EQ(lines[25], "12-Bit LUT page reg: 2");
}

}  // namespace
