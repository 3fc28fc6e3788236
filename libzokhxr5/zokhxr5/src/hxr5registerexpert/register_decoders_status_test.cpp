/*
 * Checks the texts of the five status decoders against fixed register values. A test picks a model
 * by its capabilities through DeviceWhere, or passes kUnknownDevice, then calls a decoder and
 * compares the number of lines or the lines themselves. A golden row gives the decoder, register
 * number, value, model, line index and expected text; the index counts from 0, and -1 goes with
 * the whole text. Many values set a single bit, so that such a row ties one bit to one line. The
 * tests share no state and can run in any order.
 */
#include "register_decoders_status.h"

#include <gtest/gtest.h>

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "register_decoder_test_support.h"

namespace {

TEST(StatusDecoders, StatusLinesFollowTheModel) {
    // The output count is exact and the other two are zero because the line count is compared
    // exactly below; a model with more outputs or a UART could give extra lines.
    const HXR5DeviceID small = DeviceWhere(
        [](HXR5DeviceID d) {
            return HXR5DeviceCountSDIOutputs(d) == 2 && HXR5DeviceCountUARTs(d) == 0 &&
                   HXR5DeviceCountLTCInputs(d) == 0;
        },
        "with 2 SDI outputs, no UART, no LTC input");
    // Lower bounds are enough here: the test expects the same 30 lines from whichever model
    // matches, so a fifth output or a third UART must add nothing to this register's text.
    const HXR5DeviceID large = DeviceWhere(
        [](HXR5DeviceID d) {
            return HXR5DeviceCountSDIOutputs(d) >= 4 && HXR5DeviceCountUARTs(d) >= 2 &&
                   HXR5DeviceCountLTCInputs(d) >= 1;
        },
        "with 4 SDI outputs, 2 UARTs and an LTC input");
    // A value of 0 still gives the full list, since the model and not the set bits decides which
    // lines appear. The two models differ by 11 lines.
    EXPECT_EQ(TextLines(DecodeStatusReg(21, 0, small)).size(), 19u);
    EXPECT_EQ(TextLines(DecodeStatusReg(21, 0, large)).size(), 30u);

    // Bit 31 alone must turn one line active and leave the other 29 at rest, which catches a
    // decoder that reads a neighbouring bit or uses one bit twice.
    const auto lines = TextLines(DecodeStatusReg(21, 0x80000000, large));
    ASSERT_EQ(lines.size(), 30u);
    // A line at rest ends in one of three ways, depending on its kind: Inactive for interrupts and
    // blanks, 0 for field IDs, N for the LTC presence line.
    for (const std::string& line : lines) {
        if (line.starts_with("Output 1 Vertical Interrupt: "))
            EXPECT_EQ(line, "Output 1 Vertical Interrupt: Active");
        else
            EXPECT_TRUE(line.ends_with(": Inactive") || line.ends_with(": 0") || line.ends_with(": N")) << line;
    }
    // The same line can sit at another index on another model, so each index holds only for the
    // model in its row. Index 18 is the last of the small model's 19 lines, and the UART and LTC
    // rows need the large one.
    ExpectGoldens({
        {DecodeStatusReg, 21, 0x00200000, small, 1, "Input 1 Field ID: 1"},
        {DecodeStatusReg, 21, 0x00000004, large, 12, "Output 3 Vertical Blank: Active"},
        {DecodeStatusReg, 21, 0x00000200, large, 22, "Generic UART Interrupt: Active"},
        {DecodeStatusReg, 21, 0x04000000, large, 25, "Uart 2 Tx Interrupt: Active"},
        {DecodeStatusReg, 21, 0x00020000, large, 26, "LTC In 1 Present: Y"},
        {DecodeStatusReg, 21, 0x10000000, small, 18, "Audio 50Hz Interrupt: Active"},
        {DecodeStatusReg, 21, 0x00001000, small, 12, "Aux Vertical Interrupt: Active"},
    });
}

TEST(StatusDecoders, Status2) {
    // An unknown model still gets 32 lines, so this decoder does not cut its list down by
    // capabilities as the one for register 21 does.
    const auto lines = TextLines(DecodeStatus2Reg(265, 0, kUnknownDevice));
    ASSERT_EQ(lines.size(), 32u);
    for (const std::string& line : lines)
        EXPECT_TRUE(line.ends_with(": Inactive") || line.ends_with(": 0")) << line;
    // Bit 21 is the field ID of input 3 here, while in register 21 it belongs to input 1. The last
    // two rows check that bits 0 and 1 belong to the HDMI input and not to an output.
    ExpectGoldens({
        {DecodeStatus2Reg, 265, 0, kUnknownDevice, 0, "Input 3 Vertical Blank: Inactive"},
        {DecodeStatus2Reg, 265, 0x00200000, kUnknownDevice, 1, "Input 3 Field ID: 1"},
        {DecodeStatus2Reg, 265, 0x02000000, kUnknownDevice, 17, "Input 8 Vertical Interrupt: Active"},
        {DecodeStatus2Reg, 265, 0x80000000, kUnknownDevice, 20, "Output 5 Vertical Interrupt: Active"},
        {DecodeStatus2Reg, 265, 0x00000004, kUnknownDevice, 27, "Output 8 Vertical Blank: Active"},
        {DecodeStatus2Reg, 265, 0x00400000, kUnknownDevice, 29, "Output 8 Vertical Interrupt: Active"},
        {DecodeStatus2Reg, 265, 0x00000001, kUnknownDevice, 30, "HDMI In Hot-Plug Detect Interrupt: Active"},
        {DecodeStatus2Reg, 265, 0x00000002, kUnknownDevice, 31, "HDMI In Chip Interrupt: Active"},
    });
}

TEST(StatusDecoders, InputStatus) {
    // Rate and geometry codes of the two inputs have a part in the top bits. For input 1, bit 30
    // with bit 4 gives 2K x 1556, and bit 30 alone gives 2K x 1080. Input 2 reads 48.00 from bits
    // 29 and 8 together, whereas the reference reads it from 9 in bits 16 to 19. The AES bits are
    // inverted: a set bit means Invalid, so the zero value reports four valid pairs. Geometry
    // names also differ, 1125 for an input and HXR5_SG_1125 for the reference.
    ExpectGoldens({
        {DecodeInputStatusReg, 22, 0, kUnknownDevice, -1,
         "Input 1 Frame Rate: Unknown\nInput 1 Geometry: Unknown\nInput 1 Scan Mode: Interlaced\n"
         "Input 2 Frame Rate: Unknown\nInput 2 Geometry: Unknown\nInput 2 Scan Mode: Interlaced\n"
         "Reference Frame Rate: Unknown\nReference Geometry: HXR5_SG_UNKNOWN\nReference Scan Mode: Interlaced\n"
         "AES Channel 1-2: Valid\nAES Channel 3-4: Valid\nAES Channel 5-6: Valid\nAES Channel 7-8: Valid"},
        {DecodeInputStatusReg, 22, 0x40000010, kUnknownDevice, 1, "Input 1 Geometry: 2K x 1556"},
        {DecodeInputStatusReg, 22, 0x40000000, kUnknownDevice, 1, "Input 1 Geometry: 2K x 1080"},
        {DecodeInputStatusReg, 22, 0x00000070, kUnknownDevice, 1, "Input 1 Geometry: Reserved"},
        {DecodeInputStatusReg, 22, 0x00000040, kUnknownDevice, 1, "Input 1 Geometry: 1125"},
        {DecodeInputStatusReg, 22, 0x00700000, kUnknownDevice, 7, "Reference Geometry: Invalid"},
        {DecodeInputStatusReg, 22, 0x00400000, kUnknownDevice, 7, "Reference Geometry: HXR5_SG_1125"},
        {DecodeInputStatusReg, 22, 0x10000000, kUnknownDevice, 0, "Input 1 Frame Rate: 50.00"},
        {DecodeInputStatusReg, 22, 0x00000080, kUnknownDevice, 2, "Input 1 Scan Mode: Progressive"},
        {DecodeInputStatusReg, 22, 0x20000100, kUnknownDevice, 3, "Input 2 Frame Rate: 48.00"},
        {DecodeInputStatusReg, 22, 0x80002000, kUnknownDevice, 4, "Input 2 Geometry: Invalid HI"},
        {DecodeInputStatusReg, 22, 0x00090000, kUnknownDevice, 6, "Reference Frame Rate: 48.00"},
        {DecodeInputStatusReg, 22, 0x00800000, kUnknownDevice, 8, "Reference Scan Mode: Progressive"},
        {DecodeInputStatusReg, 22, 0x01000000, kUnknownDevice, 9, "AES Channel 1-2: Invalid"},
        {DecodeInputStatusReg, 22, 0x08000000, kUnknownDevice, 12, "AES Channel 7-8: Invalid"},
    });
}

TEST(StatusDecoders, SDIInputStatus) {
    using namespace std::string_literals;
    // Exactly four inputs, so that the register for inputs 5 to 8 has nothing to describe on this
    // model.
    const HXR5DeviceID fourInputs =
        DeviceWhere([](HXR5DeviceID d) { return HXR5DeviceCountSDIInputs(d) == 4; }, "with 4 SDI inputs");
    const HXR5DeviceID fast = DeviceWhere(
        [](HXR5DeviceID d) { return HXR5DeviceFeatureSDI12G(d) && HXR5DeviceCountSDIInputs(d) >= 1; }, "with 12G SDI");
    const HXR5DeviceID slow =
        DeviceWhere([](HXR5DeviceID d) { return !HXR5DeviceFeatureSDI12G(d) && HXR5DeviceCountSDIInputs(d) >= 1; },
                    "with SDI inputs and without 12G");
    const HXR5DeviceID converts =
        DeviceWhere([](HXR5DeviceID d) { return HXR5DeviceFeatureSDI3GbTo3Ga(d) && HXR5DeviceCountSDIInputs(d) >= 1; },
                    "with 3Gb-to-3Ga conversion");
    // The first golden compares the whole text, so the model must have both inputs of register 232
    // and none of the features that would change a line or add mux lines.
    const HXR5DeviceID plain = DeviceWhere(
        [](HXR5DeviceID d) {
            return HXR5DeviceCountSDIInputs(d) >= 2 && !HXR5DeviceFeatureSDI12G(d) &&
                   !HXR5DeviceFeatureSDI3GbTo3Ga(d) && !HXR5DeviceFeatureTsiMux(d);
        },
        "with 2 SDI inputs and no 12G, conversion or TSI mux");
    const HXR5DeviceID tsi =
        DeviceWhere([](HXR5DeviceID d) { return HXR5DeviceFeatureTsiMux(d) && HXR5DeviceCountSDIInputs(d) >= 1; },
                    "with TSI muxes");

    // Three separate reasons for an empty text, each tried with all bits set: the model lacks
    // inputs 5 to 8, the register number is not one of the three known, and the unknown model has
    // no inputs to list.
    EXPECT_EQ(DecodeSDIInputStatusReg(457, 0xFFFFFFFF, fourInputs), "");
    EXPECT_EQ(DecodeSDIInputStatusReg(999, 0xFFFFFFFF, fast), "");
    EXPECT_EQ(DecodeSDIInputStatusReg(232, 0xFFFFFFFF, kUnknownDevice), "");
    // An input owns one byte and five lines. In 0x00003200, bits 9, 12 and 13 fall in the second
    // byte, so the three flags of input 2 read Y and those of input 1 stay N. For 0x000000C1 a 12G
    // model lists 3G, 6G and 12G, but a slower one drops the two upper speeds and keeps 3G. With
    // no speed left to show, the line ends at the colon without a trailing space.
    ExpectGoldens({
        {DecodeSDIInputStatusReg, 232, 0x00003200, plain, -1,
         "SDI In 1 Link Speed: 1.5G\nSDI In 1 SMPTE Level B: N\nSDI In 1 Link A VPID Valid: N\n"
         "SDI In 1 Link B VPID Valid: N\nSDI In 1 3Gb-to-3Ga Conversion: n/a\n"
         "SDI In 2 Link Speed: 1.5G\nSDI In 2 SMPTE Level B: Y\nSDI In 2 Link A VPID Valid: Y\n"
         "SDI In 2 Link B VPID Valid: Y\nSDI In 2 3Gb-to-3Ga Conversion: n/a"},
        {DecodeSDIInputStatusReg, 232, 0x000000C1, fast, 0, "SDI In 1 Link Speed: 3G 6G 12G"},
        {DecodeSDIInputStatusReg, 232, 0x00000040, fast, 0, "SDI In 1 Link Speed: 6G"},
        {DecodeSDIInputStatusReg, 232, 0x00000040, slow, 0, "SDI In 1 Link Speed:"},
        {DecodeSDIInputStatusReg, 232, 0x000000C1, slow, 0, "SDI In 1 Link Speed: 3G"},
        {DecodeSDIInputStatusReg, 232, 0x00000004, converts, 4, "SDI In 1 3Gb-to-3Ga Conversion: Enabled"},
        {DecodeSDIInputStatusReg, 232, 0x00000000, converts, 4, "SDI In 1 3Gb-to-3Ga Conversion: Disabled"},
    });
    // Bits 16 and 18 mark the first and third mux as failed. The mux lines follow the ten lines of
    // two inputs, hence 14 in all and indexes 10 to 13.
    const auto tsiLines = TextLines(DecodeSDIInputStatusReg(232, 0x00050000, tsi));
    // An ASSERT ends the test on a wrong count; with an EXPECT the indexing below could run past
    // the end of the vector.
    ASSERT_EQ(tsiLines.size(), 14u);
    EXPECT_EQ(tsiLines[10], "TsiMux1 Sync Fail: FAILED");
    EXPECT_EQ(tsiLines[11], "TsiMux2 Sync Fail: OK");
    EXPECT_EQ(tsiLines[12], "TsiMux3 Sync Fail: FAILED");
    EXPECT_EQ(tsiLines[13], "TsiMux4 Sync Fail: OK");
    // Only the first status register reports the muxes.
    EXPECT_EQ(TextLines(DecodeSDIInputStatusReg(287, 0x00050000, fourInputs)).size(), 10u);
    const auto fiveToEight = [](HXR5DeviceID d) { return HXR5DeviceCountSDIInputs(d) >= 8; };
    // Bit 24 is the lowest bit of the fourth byte, which belongs to input 8. Four inputs of five
    // lines make 20, so the lines of input 8 start at 3 * 5 = 15.
    const auto last =
        TextLines(DecodeSDIInputStatusReg(457, 0x01000000, DeviceWhere(fiveToEight, "with 8 SDI inputs")));
    ASSERT_EQ(last.size(), 20u);
    EXPECT_EQ(last[15], "SDI In 8 Link Speed: 3G"s);
}

TEST(StatusDecoders, SDIInputStatus2NamesItsInputsByRegister) {
    // Scan mode comes first here, unlike in register 22, so the indexes run scan mode, rate,
    // geometry, then the same for the second input at 3 to 5. Register 459 and the unrelated
    // number 12 both name inputs 7 and 8, as the decoder falls back to that pair.
    ExpectGoldens({
        {DecodeSDIInputStatus2Reg, 288, 0, kUnknownDevice, -1,
         "Input 3 Scan Mode: Interlaced\nInput 3 Frame Rate: Unknown\nInput 3 Geometry: Unknown\n"
         "Input 4 Scan Mode: Interlaced\nInput 4 Frame Rate: Unknown\nInput 4 Geometry: Unknown"},
        {DecodeSDIInputStatus2Reg, 458, 0x00000080, kUnknownDevice, 0, "Input 5 Scan Mode: Progressive"},
        {DecodeSDIInputStatus2Reg, 458, 0x40000010, kUnknownDevice, 2, "Input 5 Geometry: 2K x 1556"},
        {DecodeSDIInputStatus2Reg, 458, 0x00008000, kUnknownDevice, 3, "Input 6 Scan Mode: Progressive"},
        {DecodeSDIInputStatus2Reg, 459, 0x20000000, kUnknownDevice, 4, "Input 8 Frame Rate: 50.00"},
        {DecodeSDIInputStatus2Reg, 12, 0, kUnknownDevice, 0, "Input 7 Scan Mode: Interlaced"},
    });
}

}  // namespace
