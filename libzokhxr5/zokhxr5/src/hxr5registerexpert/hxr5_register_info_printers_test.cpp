/*
 * Pins the exact text of the register printers: the short form, the source-code form in several
 * radixes, and the failure lines of a register-write message. The expected strings include names
 * and decoded values from the register tables, so a change there can fail these tests too.
 */
#include "hxr5_register_info_printers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "hxr5_types_test_support.h"

namespace {

// Leaves out the device ID, so the default argument of PrintCode applies.
std::string Code(const HXR5RegisterInfo& info, int radix) {
    std::ostringstream out;
    HXR5RegisterInfo::PrintCode(info, out, radix);
    return out.str();
}

}  // namespace

TEST(HXR5RegisterInfo, ShortForm) {
    EXPECT_EQ(Text(HXR5RegisterInfo(0, 0x1A)), "[kRegGlobalControl|0: val=0x0000001A]");
    // Mask and shift appear only when they differ from all ones and zero, as the record above
    // shows by leaving them out.
    EXPECT_EQ(Text(HXR5RegisterInfo(50, 1, 0xFF00, 8)), "[kRegBoardID|50: val=0x00000001 msk=0x0000FF00 shf=8]");
    // 2312 lies in a gap of the register tables.
    EXPECT_EQ(Text(HXR5RegisterInfo(2312, 2)), "[Reg 0x0908|2312: val=0x00000002]");
    // The placeholder uses four hex digits up to 0xFFFF and eight beyond; 0x12345 is 74565.
    EXPECT_EQ(Text(HXR5RegisterInfo(0x12345, 0)), "[Reg 0x00012345|74565: val=0x00000000]");
    std::ostringstream code;
    HXR5PrintRegisterInfo(code, HXR5RegisterInfo(0, 1), true);
    EXPECT_EQ(code.str(),
              "theDevice.WriteRegister (kRegGlobalControl, 0x00000001);\t// Reg 0  // Frame Rate: 60.00, Frame "
              "Geometry: 1920x1080, Standard: 1080i, Reference Source: Reference In, Ch 2 link B 1080p 50/60: Off, "
              "LEDs ...., Register Clocking: Sync To Field, Ch 1 RP-188 output: Disabled, Ch 2 RP-188 output: "
              "Disabled, Color Correction: Channel: 1 Bank 0");
}

TEST(HXR5RegisterInfo, SourceCodeForm) {
    // Register 2 has a decoder without text.
    const HXR5RegisterInfo info(2, 0x00000180, 0x00000F00, 8);
    const std::pair<int, std::string> radixes[] = {
        {2, "00000000.00000000.00000001.10000000, 00000000.00000000.00001111.00000000"},
        {8, "600, 7400"},
        {10, "384, 3840"},
        {16, "0x00000180, 0x00000F00"},
        {7, "0x00000180, 0x00000F00"},
    };
    for (const auto& [radix, values] : radixes)
        EXPECT_EQ(Code(info, radix), "theDevice.WriteRegister (kRegCh1PCIAccessFrame, " + values + ", 8);\t// Reg 2")
            << radix;
    // Decimal values are signed. The mask and shift are defaults here and so are missing from the
    // call.
    EXPECT_EQ(Code(HXR5RegisterInfo(2, 0xFFFFFFFF), 10),
              "theDevice.WriteRegister (kRegCh1PCIAccessFrame, -1);\t// Reg 2");
    // Without a name the number becomes the argument and the placeholder moves to the comment.
    EXPECT_EQ(Code(HXR5RegisterInfo(2312, 5), 16), "theDevice.WriteRegister (2312, 0x00000005);\t// Reg 0x0908");

    // A read-only register is commented out; its decoded lines follow on one line.
    EXPECT_EQ(Code(HXR5RegisterInfo(63, 7), 16),
              "//\ttheDevice.WriteRegister (kRegCPLDVersion, 0x00000007);\t// Reg 63  // CPLD Version: 3, "
              "Failsafe Bitfile Loaded: No, Force Reload: N");
}

TEST(HXR5WriteRegistersMessage, FailureLines) {
    const HXR5RegisterInfoList regs{HXR5RegisterInfo(1, 10), HXR5RegisterInfo(2, 20, 0xF, 4)};
    HXR5WriteRegistersMessage message(regs);
    const std::string quiet = Text(message);
    EXPECT_EQ(quiet.find("[HXR5regW v0 vers=0 sz=104]: numRegs=2 inRegInfos=0X"), 0u);
    EXPECT_NE(quiet.find(" numFailures=0 outBadRegIndexes=0X"), std::string::npos);
    EXPECT_EQ(quiet.substr(quiet.size() - 58), "/         4: [hxr5 rawVers=0x0480001D clientSDK=18.0.0.29]");
    // With no failures the message stays on one line, even though both buffers are there.
    EXPECT_EQ(quiet.find('\n'), std::string::npos);

    // The driver reports record 1 in slot 0 and an index beyond the records in slot 1.
    uint16_t* slots = static_cast<uint16_t*>(message.outBadRegIndexes.GetHostPointer());
    // Index 1 picks the second record, register 2 with value 20 (0x14), mask 0xF and shift 4.
    // Index 7 is beyond the two records and must give no line.
    slots[0] = 1;
    slots[1] = 7;
    // A count above zero switches the failure list on; the printer then walks the slots and not
    // this count.
    message.numFailures = 1;
    const std::string loud = Text(message);
    // Starts at the first line break, which leaves out the header with its varying pointers.
    EXPECT_EQ(loud.substr(loud.find('\n')),
              "\nFailure 0:\t[kRegCh1PCIAccessFrame|2: val=0x00000014 msk=0x0000000F shf=4]\n");
}
