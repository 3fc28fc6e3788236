// Converter and analog controls on simulated cards: every single-field
// setting against its register bits, the conversion mode on devices with one
// and two converters (and its failed writes and reads), and the analog-output
// selection.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "hxr5_video_conversions.h"

namespace {

// One row ties a setter and its getter to the register bits they share, so a single loop can drive
// all the settings. The mask is given in place, not shifted down, so the largest value a field can
// hold is mask >> shift.
struct ConverterField {
    const char* name;
    // Pointers to members need a card to be called on, hence the form ((*c.card).*f.set)(value) in
    // the loop below.
    bool (CHXR5Card::*set)(uint32_t);
    bool (CHXR5Card::*get)(uint32_t&);
    uint32_t reg, mask, shift;
};

// Pastes the name into both Set##name and Get##name, so a row can't pair a setter with the getter
// of another setting. A setting fits here if both methods take a uint32_t; the clock switch, which
// takes a bool, has its own test.
#define F(name, reg, mask, shift) \
    { #name, &CHXR5Card::Set##name, &CHXR5Card::Get##name, reg, mask, shift }
// Register, mask and shift of each setting as the converter table gives them.
const ConverterField kConverterFields[] = {
    F(UpConvertMode, 131, 0x700, 8),
    F(ConverterOutStandard, 131, 0x7000, 12),
    F(ConverterOutRate, 131, 0x78000000, 27),
    F(ConverterInStandard, 131, 0x7, 0),
    F(ConverterInRate, 131, 0x7800000, 23),
    F(ConverterPulldown, 131, 0x40, 6),
    F(ConversionControlBits16To17, 131, 0x30000, 16),
    F(DownConvertMode, 131, 0x30, 4),
    F(IsoConvertMode, 131, 0x700000, 20),
    F(ConverterOutPsF, 131, 0x8000, 15),
    F(ProcAmpSDRegsInitialized, 10200, 0xFFFFFFFF, 0),
    F(ProcAmpStandardDefBrightness, 10201, 0xFFFFFFFF, 0),
    F(ProcAmpStandardDefContrast, 10202, 0xFFFFFFFF, 0),
    F(ProcAmpStandardDefSaturation, 10203, 0xFFFFFFFF, 0),
    F(ProcAmpStandardDefHue, 10204, 0xFFFFFFFF, 0),
    F(ProcAmpStandardDefCbOffset, 10205, 0xFFFFFFFF, 0),
    F(ProcAmpStandardDefCrOffset, 10206, 0xFFFFFFFF, 0),
    F(ProcAmpHDRegsInitialized, 10220, 0xFFFFFFFF, 0),
    F(ProcAmpHighDefBrightness, 10221, 0xFFFFFFFF, 0),
    F(ProcAmpHighDefContrast, 10222, 0xFFFFFFFF, 0),
    F(ProcAmpHighDefSaturationCb, 10223, 0xFFFFFFFF, 0),
    F(ProcAmpHighDefSaturationCr, 10224, 0xFFFFFFFF, 0),
    F(ProcAmpHighDefCbOffset, 10226, 0xFFFFFFFF, 0),
    F(ProcAmpHighDefCrOffset, 10227, 0xFFFFFFFF, 0),
    F(ProcAmpC1Y, 84, 0xFFF, 0),
    F(ProcAmpC1CB, 84, 0xFFF0000, 16),
    F(ProcAmpC1CR, 85, 0xFFF, 0),
    F(ProcAmpC2CB, 85, 0xFFF0000, 16),
    F(ProcAmpC2CR, 86, 0xFFF, 0),
    F(ProcAmpOffsetY, 86, 0xFFF0000, 16),
    F(AnalogInputControl, 82, 0x1F, 0),
    F(AnalogOutBits13To15, 128, 0xE000, 13),
    F(AnalogOutBits21To24, 128, 0x1E00000, 21),
    F(StereoCompressorBits0To3, 192, 0xF, 0),
    F(StereoCompressorBits4To7, 192, 0xF0, 4),
    F(StereoCompressorBit4, 192, 0x10, 4),
    F(StereoCompressorBit5, 192, 0x20, 5),
    F(StereoCompressorBit6, 192, 0x40, 6),
    F(StereoCompressorBit7, 192, 0x80, 7),
    F(StereoCompressorBits8To10, 192, 0x700, 8),
    F(StereoCompressorBits16To23, 192, 0xFF0000, 16),
    F(StereoCompressorBits24To31, 192, 0xFF000000, 24),
};
#undef F

// Several rows overlap, such as StereoCompressorBits4To7 and StereoCompressorBit4, so the register
// is set afresh before each step and no step depends on what an earlier row left behind.
TEST(CardConvertersTest, EverySettingIsItsOwnField) {
    for (const char* device : {"0x10266400", "0x10518450"}) {
        CHXR5SimulatedCard c(device);
        for (const ConverterField& f : kConverterFields) {
            SCOPED_TRACE(std::string(device) + " " + f.name);
            // The pattern has ones and zeros in each hex digit, so a setter that disturbs its
            // neighbours shows up either way. For UpConvertMode, mask 0x700, the expected result
            // is 0x5A5A5F5A.
            c.Set(f.reg, 0x5A5A5A5A);
            // All ones is wider than most of the fields: the setter must cut the value to its mask
            // instead of spilling into the bits above.
            ASSERT_TRUE(((*c.card).*f.set)(0xFFFFFFFF));
            EXPECT_EQ(c.Get(f.reg), 0x5A5A5A5A | f.mask) << "only the field's bits change";
            c.Set(f.reg, 0);
            // A value of 1 shows where the field starts: for ConverterOutRate it must land on bit
            // 27, giving 0x08000000.
            ASSERT_TRUE(((*c.card).*f.set)(1));
            EXPECT_EQ(c.Get(f.reg), (1u << f.shift) & f.mask);
            // With the whole field set the getter must return it shifted down: ConverterInRate
            // gives 0x7800000 >> 23 = 15.
            c.Set(f.reg, f.mask);
            uint32_t value = 0;
            ASSERT_TRUE(((*c.card).*f.get)(value));
            EXPECT_EQ(value, f.mask >> f.shift);
            // The fault is armed for one access, which the getter's read uses up. Many rows share
            // a register, so a fault left over would fail the next row.
            ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, f.reg, EIO, 1), 0u);
            value = 77;
            EXPECT_FALSE(((*c.card).*f.get)(value));
            EXPECT_EQ(value, 77u) << "untouched after a failed read";
        }
    }
}

// The two bits are handled as a pair on writing: setting 1 turns 0x00010000 into 0x00020000, so
// bit 16 has to be cleared in the same call.
TEST(CardConvertersTest, Line21ModeIsBit17AndClearsBit16) {
    CHXR5SimulatedCard c("0x10266400");
    c.Set(kRegConversionControl, 0x00010000);
    ASSERT_TRUE(c.card->SetUpConvertLine21Mode(1));
    EXPECT_EQ(c.Get(kRegConversionControl), 0x00020000u);
    // Both bits are set here, so a getter that read them as one two-bit value would return 3
    // instead of 1.
    c.Set(kRegConversionControl, 0x00030000);
    uint32_t value = 0;
    ASSERT_TRUE(c.card->GetUpConvertLine21Mode(value));
    EXPECT_EQ(value, 1u);

    // The clock switch is bit 31. The two bits set above must survive it, which gives 0x80030000.
    ASSERT_TRUE(c.card->SetUFCClock(true));
    EXPECT_EQ(c.Get(kRegConversionControl), 0x80030000u);
    bool on = false;
    ASSERT_TRUE(c.card->GetUFCClock(on));
    EXPECT_TRUE(on);
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, kRegConversionControl, EIO, 1), 0u);
    // Preset to true, because a getter that cleared its result on failure would go unnoticed with
    // false.
    on = true;
    EXPECT_FALSE(c.card->GetUFCClock(on));
    EXPECT_TRUE(on) << "left as it was";
}

// Builds the expected register value from its fields, at the shifts listed in the table above.
// Nothing is masked, so the arguments must fit their fields. Input 0, output 2 and pulldown 1 give
// 0x2000 | 0x40 = 0x2040.
uint32_t ConversionControl(uint32_t in, uint32_t out, uint32_t pulldown, uint32_t psf, uint32_t inRate = 0,
                           uint32_t outRate = 0) {
    return in | out << 12 | pulldown << 6 | psf << 15 | inRate << 23 | outRate << 27;
}

TEST(CardConvertersTest, ConversionModesOnOneAndTwoConverters) {
    // The standards and flags a mode must write. Modes may share a row's values: 12 and 15 both
    // expect 0/2 with pulldown, so the register alone can't tell them apart.
    struct Mode {
        uint32_t mode, in, out, pulldown, psf;
    };
    const Mode modes[] = {{0, 0, 2, 0, 0},  {1, 0, 3, 0, 0},  {3, 1, 3, 0, 0},  {4, 2, 0, 0, 0},  {7, 3, 1, 0, 0},
                          {9, 1, 0, 0, 0},  {12, 0, 2, 1, 0}, {14, 0, 2, 0, 0}, {15, 0, 2, 1, 0}, {19, 0, 1, 0, 0},
                          {22, 2, 0, 0, 0}, {24, 3, 3, 0, 0}, {25, 2, 2, 0, 1}, {28, 0, 0, 0, 1}, {30, 4, 1, 0, 0}};
    CHXR5SimulatedCard one("0x10266400");  // one converter: no rates
    CHXR5SimulatedCard two("0x10518450");  // two converters: rates from the mode's formats
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        // Bit 31 is set beforehand on the first card to show that a mode change leaves it alone:
        // mode 12 must give 0x80002040.
        one.Set(kRegConversionControl, 0x80000000);
        two.Set(kRegConversionControl, 0);
        ASSERT_TRUE(one.card->SetConversionMode(HXR5ConversionMode(m.mode)));
        ASSERT_TRUE(two.card->SetConversionMode(HXR5ConversionMode(m.mode)));
        EXPECT_EQ(one.Get(kRegConversionControl), 0x80000000 | ConversionControl(m.in, m.out, m.pulldown, m.psf));
        const HXR5ConversionMode mode = HXR5ConversionMode(m.mode);
        // The expected rates come from the library's own conversion functions, so this checks that
        // the rates of the mode's formats reach bits 23 and 27, not that those functions are
        // right.
        EXPECT_EQ(two.Get(kRegConversionControl),
                  ConversionControl(m.in, m.out, m.pulldown, m.psf,
                                    HXR5VideoFormatToFrameRate(HXR5ConversionModeToInputFormat(mode)),
                                    HXR5VideoFormatToFrameRate(HXR5ConversionModeToOutputFormat(mode))));
    }
    // Mode 31 must be refused before anything is written, so the arbitrary value has to survive.
    one.Set(kRegConversionControl, 0x1234);
    EXPECT_FALSE(one.card->SetConversionMode(HXR5ConversionMode(31)));
    EXPECT_EQ(one.Get(kRegConversionControl), 0x1234u);

    // Reading back: pairs of standards to the lowest mode, 37 for none.
    struct Back {
        // The result and the return value are separate: 2/3 reads well but matches no mode, so it
        // gives 37 with true, while input standards 5 and 7 give 37 with false.
        uint32_t in, out, mode;
        bool ok;
    };
    for (const Back& b : {Back{0, 2, 0, true}, Back{0, 3, 1, true}, Back{1, 2, 2, true}, Back{1, 3, 3, true},
                          Back{2, 0, 4, true}, Back{2, 1, 5, true}, Back{2, 2, 23, true}, Back{3, 0, 6, true},
                          Back{3, 1, 7, true}, Back{3, 3, 24, true}, Back{4, 1, 30, true}, Back{2, 3, 37, true},
                          Back{1, 0, 37, true}, Back{5, 1, 37, false}, Back{7, 2, 37, false}}) {
        one.Set(kRegConversionControl, ConversionControl(b.in, b.out, 0, 0));
        // 99 is none of the expected results, so a mode that the call left unwritten would be
        // noticed.
        HXR5ConversionMode mode = HXR5ConversionMode(99);
        EXPECT_EQ(one.card->GetConversionMode(mode), b.ok) << b.in << "/" << b.out;
        EXPECT_EQ(uint32_t(mode), b.mode) << b.in << "/" << b.out;
    }
}

// A failed write no longer reports success, though the other fields are still
// written; a failed read no longer reports a mode from an unread standard.
TEST(CardConvertersTest, ConversionModeFailuresAreReported) {
    CHXR5SimulatedCard c("0x10266400");
    c.Set(kRegConversionControl, 0);
    // Only the first write is made to fail. Mode 12 still has to get its later fields into the
    // register, 0x2040, while the call as a whole returns false.
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegisterWrite, kRegConversionControl, EIO, 1), 0u);
    EXPECT_FALSE(c.card->SetConversionMode(HXR5ConversionMode(12)));
    EXPECT_EQ(c.Get(kRegConversionControl), ConversionControl(0, 2, 1, 0)) << "the first write failed, 0 is 0";

    c.Set(kRegConversionControl, ConversionControl(2, 0, 0, 0));
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, kRegConversionControl, EIO, 1), 0u);
    // The pair 2/0 stands for mode 4, and the variable starts at 4 as well, so 37 can only come
    // from the call marking the failure itself.
    HXR5ConversionMode mode = HXR5ConversionMode(4);
    EXPECT_FALSE(c.card->GetConversionMode(mode));
    EXPECT_EQ(uint32_t(mode), 37u);
}

TEST(CardConvertersTest, AnalogOutSelection) {
    // A selection is stored in two fields, high at bit 21 and low at bit 13. The read-back value
    // differs where two selections share a pair: 10 writes 12/0 like 9 and reads back as 9.
    struct Selection {
        uint32_t selection, high, low, readBack;
    };
    const Selection selections[] = {
        {0, 12, 2, 0},  {1, 8, 2, 1},    {2, 9, 2, 2},   {3, 10, 2, 3},  {4, 1, 2, 4},
        {5, 2, 2, 5},   {6, 12, 3, 6},   {7, 8, 3, 7},   {8, 0, 3, 8},   {9, 12, 0, 9},
        {10, 12, 0, 9}, {11, 12, 1, 11}, {12, 8, 0, 12}, {13, 8, 0, 12}, {14, 8, 1, 14},
    };
    CHXR5SimulatedCard c("0x10266400");
    for (const Selection& s : selections) {
        // These low bits lie outside both fields and must be kept: selection 6 gives 12 << 21 | 3
        // << 13 | 0x1F = 0x0180601F.
        c.Set(kRegAnalogOutControl, 0x1F);
        ASSERT_TRUE(c.card->SetAnalogOutSelection(s.selection));
        EXPECT_EQ(c.Get(kRegAnalogOutControl), 0x1F | s.high << 21 | s.low << 13) << s.selection;
        uint32_t selection = 99;
        ASSERT_TRUE(c.card->GetAnalogOutSelection(selection));
        EXPECT_EQ(selection, s.readBack);
    }
    EXPECT_FALSE(c.card->SetAnalogOutSelection(15));
    // No selection uses the pair 5/2. Unlike the conversion mode, which is set to 37, the caller's
    // value must stay as it was.
    c.Set(kRegAnalogOutControl, 5u << 21 | 2u << 13);
    uint32_t selection = 99;
    EXPECT_FALSE(c.card->GetAnalogOutSelection(selection));
    EXPECT_EQ(selection, 99u);
    // The 3-bit field is not written after a failed first write.
    c.Set(kRegAnalogOutControl, 0);
    // The fault covers one write, so a second one would succeed and leave 0x6000 in the register.
    // Reading 0 proves it was not tried.
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegisterWrite, kRegAnalogOutControl, EIO, 1), 0u);
    EXPECT_FALSE(c.card->SetAnalogOutSelection(6));
    EXPECT_EQ(c.Get(kRegAnalogOutControl), 0u);
}

}  // namespace
