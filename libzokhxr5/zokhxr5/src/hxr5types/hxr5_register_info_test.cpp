/*
 * Pins down the contents and printed text of several small register types: the write message,
 * register list helpers, timecode records and the HDMI output status. Each test builds a value
 * directly or decodes it from a register word, then compares fields, buffer sizes or exact text.
 * No device is involved.
 */
#include "hxr5_register_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "hxr5_hdmi_output_status.h"
#include "hxr5_register_list.h"
#include "hxr5_rp188.h"
#include "hxr5_time_code_map.h"
#include "hxr5_types_test_support.h"
#include "hxr5_write_registers_message.h"

TEST(HXR5WriteRegistersMessage, Layout) {
    const HXR5RegisterInfoList regs{HXR5RegisterInfo(1, 10), HXR5RegisterInfo(2, 20, 0xF, 4)};
    HXR5WriteRegistersMessage message(regs);
    EXPECT_EQ(message.numRegs, 2u);
    // Two records take 32 bytes, so each is 16 bytes, while the bad-index buffer has 2 bytes per
    // register.
    EXPECT_EQ(message.inRegInfos.GetByteCount(), 32u);
    EXPECT_EQ(message.outBadRegIndexes.GetByteCount(), 4u);
    // The message carries the records byte for byte in list order, so a change to the record's
    // layout changes what is sent.
    EXPECT_EQ(std::memcmp(message.inRegInfos.GetHostPointer(), regs.data(), 32), 0);
}

TEST(HXR5RegisterList, Helpers) {
    const HXR5RegisterInfoList regs{HXR5RegisterInfo(5, 1), HXR5RegisterInfo(3), HXR5RegisterInfo(5, 2)};
    // Register 5 occurs twice with values 1 and 2, and the first match wins.
    EXPECT_EQ(HXR5FindRegisterInfo(5, regs)->fRegValue, 1u);
    EXPECT_EQ(HXR5FindRegisterInfo(4, regs), regs.end());
    EXPECT_EQ(HXR5RegisterNumberSet(regs), (std::set<uint32_t>{3, 5}));
    std::set<uint32_t> a{1, 2};
    EXPECT_EQ(HXR5IntegerSetUnion(a, {2, 9}), (std::set<uint32_t>{1, 2, 9}));

    std::ostringstream out;
    // The bars separate the four outputs. The vector keeps its order b, a while the set sorts to
    // a, b, and the empty list adds nothing after the last bar.
    PrintUWords(out, {1, 255}) << "|";
    PrintStringList(out, {"b", "a"}) << "|";
    PrintStringSet(out, {"b", "a"}) << "|";
    PrintStringList(out, {});
    EXPECT_EQ(out.str(), "2 UWords: 0001 00FF|b, a|a, b|");
}

TEST(HXR5RP188, Printers) {
    EXPECT_EQ(Text(HXR5RP188()), "{invalid}");
    EXPECT_EQ(Text(HXR5RP188(0, 0x30030004, 0x10002)), "{Dx00000000|Lx30030004|Hx00010002}");
    // Index 3 is listed first but printed second, since the map orders by key.
    HXR5TimeCodeMap map{{HXR5TCIndex(3), HXR5RP188()}, {HXR5TCIndex(1), HXR5RP188(1, 2, 3)}};
    EXPECT_EQ(Text(map), "2:[" + HXR5TCIndexToString(HXR5TCIndex(1), true) + "={Dx00000001|Lx00000002|Hx00000003}, " +
                             HXR5TCIndexToString(HXR5TCIndex(3), true) + "={invalid}]");
}

TEST(HXR5HDMIOutputStatus, DecodeAndPrint) {
    HXR5HDMIOutputStatus status;
    // A zero word still decodes successfully: it describes a disabled output, not an error.
    EXPECT_TRUE(status.SetFromRegValue(0));
    EXPECT_FALSE(status.fEnabled);
    EXPECT_EQ(status.fVideoRate, HXR5_FRAMERATE_UNKNOWN);
    EXPECT_EQ(status.fColorSpace, HXR5HDMIColorSpace(3));
    const std::string off = Text(status);
    EXPECT_EQ(off.substr(0, 21), "Enabled: N\nProtocol: ");

    // Here 0x1012 yields standard 2, rate 1 and RGB, and only an RGB output gets the RGB Range
    // line.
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
    // Taking the text from the last newline proves that the audio channels end the output with no
    // newline after them.
    EXPECT_EQ(on.substr(on.rfind('\n')),
              "\nAudio Channels: " + HXR5HDMIAudioChannelsToString(HXR5HDMIAudioChannels(0), true));

    // Without the 0x1000 and 0x2 bits of the previous word, the colour space becomes YCbCr and the
    // range line disappears.
    EXPECT_TRUE(status.SetFromRegValue(0x00000010));
    EXPECT_EQ(status.fColorSpace, HXR5_HDMIColorSpaceYCbCr);
    EXPECT_EQ(Text(status).find("RGB Range"), std::string::npos);
}
