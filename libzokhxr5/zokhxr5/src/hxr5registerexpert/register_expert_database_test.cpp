// The complete database as the register expert builds it: the overlaps
// between tables and the totals of its containers and classes, each derived
// from the register families' own counts.
#include <gtest/gtest.h>

#include "register_decoder_test_support.h"
#include "register_tables.h"

namespace {

const RegisterDatabase& Complete() {
    static const std::unique_ptr<RegisterDatabase> db = BuildRegisterExpertDatabase();
    return *db;
}

TEST(CompleteRegisterDatabase, OverlapsKeepTheFirstNameAndDecoderAndJoinClasses) {
    const RegisterDatabase& db = Complete();
    // Named and given the base decoder by the multi-raster table; the HDMI table adds classes.
    EXPECT_EQ(db.FindRegisterName(5952), "kRegMRQ1Control");
    EXPECT_EQ(db.FindDecoder(5952), Decoder(RegisterDecoderID::Base));
    EXPECT_EQ(db.DecodeRegisterValue(5952, 0xFFFFFFFF, HXR5DeviceID(0xFFFFFFFF)), "");
    EXPECT_EQ(db.FindClassesOfRegister(5952),
              (std::set<std::string>{"kRegClass_HDMI", "kRegClass_Output", "kRegClass_Channel1"}));
    EXPECT_TRUE(db.FindClassesOfRegister(5956).empty());
    EXPECT_TRUE(db.FindClassesOfRegister(5959).empty());
    EXPECT_EQ(db.FindRegisterName(5957), "Reg 0x1745");
    // Given its decoder by the HDMI table, its name by the virtual table.
    EXPECT_EQ(db.FindRegisterName(10641), "kVRegHDMIOutStatus1");
    EXPECT_EQ(db.FindDecoder(10641), Decoder(RegisterDecoderID::Base));
    EXPECT_EQ(db.FindClassesOfRegister(10641),
              (std::set<std::string>{"kRegClass_HDMI", "kRegClass_Output", "kRegClass_Channel1", "kRegClass_Virtual"}));
    EXPECT_EQ(db.FindRegisterName(10646), "VIRTUALREG_START+646");
    EXPECT_EQ(db.FindDecoder(10646), Decoder(RegisterDecoderID::DecodeHDMIOutputControl));
    EXPECT_EQ(db.FindClassesOfRegister(10646),
              (std::set<std::string>{"kRegClass_HDMI", "kRegClass_Output", "kRegClass_Channel1", "kRegClass_Virtual"}));
    EXPECT_EQ(db.FindDecoder(10653), Decoder(RegisterDecoderID::DecodeHDMIOutHDRPrimary));
    EXPECT_EQ(db.FindDecoder(10688), Decoder(RegisterDecoderID::DecodeHDMIOutHDRControl));
    // Below 512 the basic names stay, whatever a table passes.
    EXPECT_EQ(db.FindRegisterName(143), "kRegCSCoefficients3_4");
    EXPECT_EQ(db.FindRegisterName(5), "kRegCh2Control");
    // Every number up to 512 has a name, so the decimal fall-back never shows.
    for (uint32_t reg = 0; reg <= 512; ++reg)
        EXPECT_TRUE(db.HasName(reg)) << reg;
    // Every virtual register has a name, a decoder and the virtual class.
    for (uint32_t reg = 10000; reg <= 11023; ++reg) {
        EXPECT_TRUE(db.HasName(reg)) << reg;
        EXPECT_NE(db.FindDecoder(reg), nullptr) << reg;
        EXPECT_TRUE(db.RegisterHasClass(reg, "kRegClass_Virtual")) << reg;
    }
    EXPECT_EQ(db.FindRegisterName(11024), "Reg 0x2B10");
}

TEST(CompleteRegisterDatabase, Totals) {
    const RegisterDatabase::Sizes sizes = Complete().GetSizes();
    // Names: the 512 basic names; 3 high basic registers; 1024 route ROM;
    // 8 x 23 + 8 x 19 ancillary; 4 x 15 auxiliary; 26 audio mixer; 6
    // multi-raster; 2 x (25 + 19 + 25) HDMI block registers; 50 SDI error;
    // 136 enhanced converter and 1536 LUT; 5 breakout box; 8 LED; 6 clock
    // monitor; 256 HXR7 frame store; the 1024 virtual registers.
    EXPECT_EQ(sizes.names, 512u + 3 + 1024 + 336 + 60 + 26 + 6 + 138 + 50 + 1672 + 5 + 8 + 6 + 256 + 1024);
    EXPECT_EQ(sizes.nameIndex, sizes.names);
    // Decoders: basic 87, VPID 32, ancillary 8 x (23 + 18), auxiliary 60,
    // crosspoint 35 + 1024, DMA 26, timecode 61, audio 47 + 26, multi-raster
    // 6, mixer 13, HDMI 209 (its 4 multi-raster registers had one), SDI error
    // 50, colour 1715, breakout box 5, LED 8, clock monitor 6, HXR7 256, and the
    // virtual registers but the 44 the HDMI table gave one.
    EXPECT_EQ(sizes.decoders,
              87u + 32 + 328 + 60 + 1059 + 26 + 61 + 73 + 6 + 13 + 209 + 50 + 1715 + 5 + 8 + 6 + 256 + (1024 - 44));
    EXPECT_EQ(sizes.inputToLane, 124u);
    EXPECT_EQ(sizes.laneToInput, 124u);
    EXPECT_EQ(sizes.classNames, 0u);
    // The sum of the class sizes below, plus the 17 pairs defined twice:
    // the virtual class of 10010, 10011 and 10185; HDR, VPID and channel 1 of
    // 10530 to 10532; audio of 10642; ancillary of 10392 and 10393; HDMI and
    // output of 10641.
    EXPECT_EQ(sizes.classEntries, 8509u + 17);
}

TEST(CompleteRegisterDatabase, ClassSizes) {
    const RegisterDatabase& db = Complete();
    const std::pair<const char*, size_t> classes[] = {
        // basic 11, VPID inputs 16, route ROM 1024, timecode 2, audio 22, SDI error 18, DMA rates 16
        {"kRegClass_ReadOnly", 11 + 16 + 1024 + 2 + 22 + 18 + 16},
        {"kRegClass_WriteOnly", 0},
        // basic, VPID, ancillary, auxiliary, timecode, audio, mixer, HDMI, SDI error, colour, HXR7, virtual VPID
        {"kRegClass_Channel1", 16 + 4 + 41 + 15 + 9 + 7 + 4 + 73 + 6 + 22 + 64 + 3},
        {"kRegClass_Channel2", 14 + 4 + 41 + 15 + 7 + 7 + 3 + 50 + 6 + 22 + 64 + 3},
        {"kRegClass_Channel3", 12 + 4 + 41 + 15 + 7 + 7 + 3 + 19 + 6 + 22 + 64 + 3},
        {"kRegClass_Channel4", 12 + 4 + 41 + 15 + 7 + 7 + 3 + 19 + 6 + 22 + 64 + 3},
        {"kRegClass_Channel5", 12 + 4 + 41 + 7 + 7 + 3 + 6 + 22 + 3},
        {"kRegClass_Channel6", 12 + 4 + 41 + 7 + 7 + 3 + 6 + 22 + 3},
        {"kRegClass_Channel7", 12 + 4 + 41 + 7 + 7 + 3 + 6 + 22 + 3},
        {"kRegClass_Channel8", 11 + 4 + 41 + 7 + 7 + 3 + 6 + 22 + 3},
        // basic, VPID, ancillary, auxiliary, timecode, audio, HDMI, SDI error, virtual
        {"kRegClass_Input", 16 + 16 + 184 + 60 + 2 + 8 + 115 + 48 + 73},
        // basic, VPID, ancillary, timecode, audio, HDMI, virtual
        {"kRegClass_Output", 23 + 16 + 144 + 2 + 9 + 98 + 40},
        {"kRegClass_Routing", 35},
        {"kRegClass_XptROM", 1024},
        {"kRegClass_Info", 6},
        {"kRegClass_Interrupt", 4},
        {"kRegClass_Timecode", 61 + 2},
        {"kRegClass_Audio", 1 + 73 + 24},
        {"kRegClass_AES", 1},
        {"kRegClass_VPID", 32 + 24 + 8},
        {"kRegClass_HDMI", 1 + 213 + 18},
        {"kRegClass_HDR", 35 + 75},
        {"kRegClass_DMA", 26 + 19},
        {"kRegClass_Anc", 328 + 7},
        {"kRegClass_Aux", 60},
        {"kRegClass_SDIError", 50},
        {"kRegClass_CSC", 176},
        {"kRegClass_LUT", 1539},
        {"kRegClass_Mixer", 13},
        {"kRegClass_HXR7FrameStore", 256},
        {"kRegClass_Virtual", 1024},
        {"kRegClass_IP", 86},
    };
    ASSERT_EQ(std::size(classes), kNumRegisterClasses);
    size_t sum = 0;
    for (const auto& [name, size] : classes) {
        EXPECT_EQ(db.FindRegistersOfClass(name).size(), size) << name;
        sum += size;
    }
    EXPECT_EQ(sum, 8509u);
}

}  // namespace
