/*
 * Checks the exact text printed for register records, register lists, timecodes, HDMI output
 * status and the write-registers message, together with the decoding and buffer set-up behind it.
 * Two small helpers stream a value or a WriteRegister source line into a string, which the tests
 * compare with literals or with the library's own enum-to-string functions. No card takes part:
 * the message test plays the driver by filling in the failure slots itself.
 */
#include "hxr5_register_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "hxr5_hdmi_output_status.h"
#include "hxr5_register_list.h"
#include "hxr5_rp188.h"
#include "hxr5_time_code_map.h"
#include "hxr5_write_registers_message.h"

namespace {

template <typename T>
std::string Text(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string Code(const HXR5RegisterInfo& info, int radix) {
    std::ostringstream out;
    HXR5RegisterInfo::PrintCode(info, out, radix);
    return out.str();
}

}  // namespace

TEST(HXR5RegisterInfo, ShortForm) {
    EXPECT_EQ(Text(HXR5RegisterInfo(0, 0x1A)), "[kRegGlobalControl|0: val=0x0000001A]");
    // A record built with its own mask and shift prints both; the one above, built without them,
    // prints the value alone.
    EXPECT_EQ(Text(HXR5RegisterInfo(50, 1, 0xFF00, 8)), "[kRegBoardID|50: val=0x00000001 msk=0x0000FF00 shf=8]");
    // 2312 lies in a gap of the register tables.
    EXPECT_EQ(Text(HXR5RegisterInfo(2312, 2)), "[Reg 0x0908|2312: val=0x00000002]");
    // Registers without a name show their number in hex and decimal, with four hex digits for 2312
    // but eight for 74565.
    EXPECT_EQ(Text(HXR5RegisterInfo(0x12345, 0)), "[Reg 0x00012345|74565: val=0x00000000]");
    std::ostringstream code;
    // The final true selects the source-code form, where the decoded lines are joined by commas
    // behind the register comment.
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
    // The value 0x180 is 600 in octal and 384 in decimal, and the mask 0xF00 is 7400 and 3840. The
    // shift stays 8 even in the octal row, and the unsupported radix 7 falls back to hex.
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
    // Decimal output is signed, so 0xFFFFFFFF becomes -1; without a mask and shift of its own, the
    // record prints neither argument.
    EXPECT_EQ(Code(HXR5RegisterInfo(2, 0xFFFFFFFF), 10),
              "theDevice.WriteRegister (kRegCh1PCIAccessFrame, -1);\t// Reg 2");
    EXPECT_EQ(Code(HXR5RegisterInfo(2312, 5), 16), "theDevice.WriteRegister (2312, 0x00000005);\t// Reg 0x0908");

    // A read-only register is commented out; its decoded lines follow on one line.
    EXPECT_EQ(Code(HXR5RegisterInfo(63, 7), 16),
              "//\ttheDevice.WriteRegister (kRegCPLDVersion, 0x00000007);\t// Reg 63  // CPLD Version: 3, "
              "Failsafe Bitfile Loaded: No, Force Reload: N");
}

TEST(HXR5WriteRegistersMessage, LayoutAndFailureLines) {
    const HXR5RegisterInfoList regs{HXR5RegisterInfo(1, 10), HXR5RegisterInfo(2, 20, 0xF, 4)};
    HXR5WriteRegistersMessage message(regs);
    EXPECT_EQ(message.numRegs, 2u);
    // Two records of 16 bytes make 32, and two 16-bit index slots make 4.
    EXPECT_EQ(message.inRegInfos.GetByteCount(), 32u);
    EXPECT_EQ(message.outBadRegIndexes.GetByteCount(), 4u);
    EXPECT_EQ(std::memcmp(message.inRegInfos.GetHostPointer(), regs.data(), 32), 0);

    const std::string quiet = Text(message);
    EXPECT_EQ(quiet.find("[HXR5regW v0 vers=0 sz=104]: numRegs=2 inRegInfos=0X"), 0u);
    EXPECT_NE(quiet.find(" numFailures=0 outBadRegIndexes=0X"), std::string::npos);
    EXPECT_EQ(quiet.substr(quiet.size() - 58), "/         4: [hxr5 rawVers=0x0480001D clientSDK=18.0.0.29]");
    // While numFailures is 0 the printer returns before the line break that opens the failure
    // list.
    EXPECT_EQ(quiet.find('\n'), std::string::npos);

    // The driver reports record 1 in slot 0 and an index beyond the records in slot 1.
    uint16_t* slots = static_cast<uint16_t*>(message.outBadRegIndexes.GetHostPointer());
    // Index 1 selects the second record, register 2 with value 20 (0x14). Index 7 is not below the
    // record count of 2, so slot 1 prints nothing.
    slots[0] = 1;
    slots[1] = 7;
    message.numFailures = 1;
    const std::string loud = Text(message);
    EXPECT_EQ(loud.substr(loud.find('\n')),
              "\nFailure 0:\t[kRegCh1PCIAccessFrame|2: val=0x00000014 msk=0x0000000F shf=4]\n");
}

TEST(HXR5RegisterList, Helpers) {
    const HXR5RegisterInfoList regs{HXR5RegisterInfo(5, 1), HXR5RegisterInfo(3), HXR5RegisterInfo(5, 2)};
    // Register 5 is listed twice; the search returns the first entry, value 1, and gives end() for
    // a number that is absent.
    EXPECT_EQ(HXR5FindRegisterInfo(5, regs)->fRegValue, 1u);
    EXPECT_EQ(HXR5FindRegisterInfo(4, regs), regs.end());
    EXPECT_EQ(HXR5RegisterNumberSet(regs), (std::set<uint32_t>{3, 5}));
    std::set<uint32_t> a{1, 2};
    EXPECT_EQ(HXR5IntegerSetUnion(a, {2, 9}), (std::set<uint32_t>{1, 2, 9}));

    std::ostringstream out;
    // Words print as four hex digits, each followed by a space. The list keeps its given order,
    // the set prints sorted, and the empty list adds nothing after the last bar.
    PrintUWords(out, {1, 255}) << "|";
    PrintStringList(out, {"b", "a"}) << "|";
    PrintStringSet(out, {"b", "a"}) << "|";
    PrintStringList(out, {});
    EXPECT_EQ(out.str(), "2 UWords: 0001 00FF|b, a|a, b|");
}

TEST(HXR5RP188, Printers) {
    EXPECT_EQ(Text(HXR5RP188()), "{invalid}");
    EXPECT_EQ(Text(HXR5RP188(0, 0x30030004, 0x10002)), "{Dx00000000|Lx30030004|Hx00010002}");
    // The map orders its entries by index, so index 1 prints before index 3 although it is
    // inserted second.
    HXR5TimeCodeMap map{{HXR5TCIndex(3), HXR5RP188()}, {HXR5TCIndex(1), HXR5RP188(1, 2, 3)}};
    EXPECT_EQ(Text(map), "2:[" + HXR5TCIndexToString(HXR5TCIndex(1), true) + "={Dx00000001|Lx00000002|Hx00000003}, " +
                             HXR5TCIndexToString(HXR5TCIndex(3), true) + "={invalid}]");
}

TEST(HXR5HDMIOutputStatus, DecodeAndPrint) {
    HXR5HDMIOutputStatus status;
    EXPECT_TRUE(status.SetFromRegValue(0));
    EXPECT_FALSE(status.fEnabled);
    EXPECT_EQ(status.fVideoRate, HXR5_FRAMERATE_UNKNOWN);
    EXPECT_EQ(status.fColorSpace, HXR5HDMIColorSpace(3));
    const std::string off = Text(status);
    // A disabled output goes straight from the enabled line to the protocol, leaving out the video
    // lines.
    EXPECT_EQ(off.substr(0, 21), "Enabled: N\nProtocol: ");

    // 0x1012 has 2 in its lowest hex digit, 1 in the next and bit 12 set, and decodes to standard
    // 2, frame rate 1 and RGB.
    EXPECT_TRUE(status.SetFromRegValue(0x00001012));
    EXPECT_TRUE(status.fEnabled);
    EXPECT_EQ(status.fVideoStandard, HXR5Standard(2));
    EXPECT_EQ(status.fVideoRate, HXR5FrameRate(1));
    EXPECT_EQ(status.fColorSpace, HXR5_HDMIColorSpaceRGB);
    EXPECT_EQ(status.fRGBRange, HXR5HDMIRange(0));
    EXPECT_EQ(status.fAudioRate, HXR5AudioRate(0));
    const std::string on = Text(status);
    EXPECT_EQ(on.substr(0, 27), "Enabled: Y\nIs 4:2:0: N\nColo");
    EXPECT_NE(on.find("\nRGB Range: " + HXR5HDMIRangeToString(HXR5HDMIRange(0), true) + "\nProtocol: "),
              std::string::npos);
    EXPECT_EQ(on.substr(on.rfind('\n')),
              "\nAudio Channels: " + HXR5HDMIAudioChannelsToString(HXR5HDMIAudioChannels(0), true));

    // Reusing the same object shows that a new decode replaces the old colour space; the RGB range
    // line disappears with YCbCr.
    EXPECT_TRUE(status.SetFromRegValue(0x00000010));
    EXPECT_EQ(status.fColorSpace, HXR5_HDMIColorSpaceYCbCr);
    EXPECT_EQ(Text(status).find("RGB Range"), std::string::npos);
}
