// The colour registers: the enhanced colour-space converter blocks (64
// numbers each, 17 defined), the older converters' coefficient registers, the
// LUT control registers and the 1536 LUT entry registers.
#include <string>

#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"
#include "register_text.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;
constexpr RegisterAccess RW = kRegAccess_ReadWrite;

// The block number goes between prefix and label, as in kRegEnhancedCSC1Mode.
constexpr RegisterBlockForm kEnhancedForm = {"kRegEnhancedCSC", BlockNumberPlace::BeforeLabel, "", {C::CSC}};
// The first field is the offset from the start of a block. CoeffA0 of block 3 is therefore
// register 5120 + 2 x 64 + 3 = 5251. Offsets 17 to 63 have no entry and stay undefined.
constexpr RegisterBlockEntry kEnhanced[] = {
    {0, "Mode", D::DecodeEnhancedCSCMode, RW, false},
    {1, "InOffset0_1", D::DecodeEnhancedCSCOffset, RW, false},
    {2, "InOffset2", D::DecodeEnhancedCSCOffset, RW, false},
    {3, "CoeffA0", D::DecodeEnhancedCSCCoefficient, RW, false},
    {4, "CoeffA1", D::DecodeEnhancedCSCCoefficient, RW, false},
    {5, "CoeffA2", D::DecodeEnhancedCSCCoefficient, RW, false},
    {6, "CoeffB0", D::DecodeEnhancedCSCCoefficient, RW, false},
    {7, "CoeffB1", D::DecodeEnhancedCSCCoefficient, RW, false},
    {8, "CoeffB2", D::DecodeEnhancedCSCCoefficient, RW, false},
    {9, "CoeffC0", D::DecodeEnhancedCSCCoefficient, RW, false},
    {10, "CoeffC1", D::DecodeEnhancedCSCCoefficient, RW, false},
    {11, "CoeffC2", D::DecodeEnhancedCSCCoefficient, RW, false},
    {12, "OutOffsetA_B", D::DecodeEnhancedCSCOffset, RW, false},
    {13, "OutOffsetC", D::DecodeEnhancedCSCOffset, RW, false},
    {14, "KeyMode", D::DecodeEnhancedCSCKeyMode, RW, false},
    {15, "KeyClipOffset", D::DecodeEnhancedCSCOffset, RW, false},
    {16, "KeyGain", D::DecodeEnhancedCSCCoefficient, RW, false},
};

// The coefficient registers 1_2 .. 9_10 of converters 1 to 8 (names of the basic registers).
constexpr RegisterBlockForm kCoefficientForm = {"", BlockNumberPlace::None, "", {C::CSC}};
// The bases come from named constants because these blocks are not taken as evenly spaced. Each
// base states its own channel class.
constexpr RegisterBlockInstance kCoefficientBases[] = {
    {kRegCSCoefficients1_2, 1, C::Channel1},  {kRegCS2Coefficients1_2, 2, C::Channel2},
    {kRegCS3Coefficients1_2, 3, C::Channel3}, {kRegCS4Coefficients1_2, 4, C::Channel4},
    {kRegCS5Coefficients1_2, 5, C::Channel5}, {kRegCS6Coefficients1_2, 6, C::Channel6},
    {kRegCS7Coefficients1_2, 7, C::Channel7}, {kRegCS8Coefficients1_2, 8, C::Channel8},
};
// Each converter's five registers must follow one another directly, since offsets 0 to 4 are added
// to its base. Each holds two coefficients: the first two registers cover 1 to 4, the other three
// 5 to 10, which is why the decoder changes at offset 2.
constexpr RegisterBlockEntry kCoefficients[] = {
    {0, "", D::DecodeCSCoeff1234, RW, false},   {1, "", D::DecodeCSCoeff1234, RW, false},
    {2, "", D::DecodeCSCoeff567890, RW, false}, {3, "", D::DecodeCSCoeff567890, RW, false},
    {4, "", D::DecodeCSCoeff567890, RW, false},
};

// These rows carry only the LUT class; the registers of channels 1 and 2 get no channel class
// here.
constexpr RegisterRow kLUTControlRows[] = {
    {kRegCh1ColorCorrectionControl, "", D::DecodeLUTV1ControlReg, RW, {C::LUT}},
    {kRegCh2ColorCorrectionControl, "", D::DecodeLUTV1ControlReg, RW, {C::LUT}},
    {kRegLUTV2Control, "", D::DecodeLUTV2ControlReg, RW, {C::LUT}},
};

// The three tables lie end to end: red 512 to 1023, green 1024 to 1535, blue 1536 to 2047. A
// larger count would make each colour run into the next, so the bases would have to move with it.
constexpr uint32_t kLUTEntriesPerColour = 512;
constexpr uint32_t kRedLUT = 512;
constexpr uint32_t kGreenLUT = 1024;
constexpr uint32_t kBlueLUT = 1536;

}  // namespace

void SetupCSCLUTRegs(RegisterDatabase& db) {
    DefineRegisterBlock(db, kEnhancedForm, StridedBlockInstances(5120, 64, 8, 1, true), kEnhanced);
    DefineRegisterBlock(db, kCoefficientForm, kCoefficientBases, kCoefficients);
    DefineRegisterRows(db, kLUTControlRows);
    // Decoder and class name are the same for all 1536 entries, so they are looked up once before
    // the loop.
    const RegisterDecoder* lut = &RegisterDecoderFor(D::DecodeLUT);
    const std::string& lutClass = RegisterClassName(C::LUT);
    for (uint32_t i = 0; i < kLUTEntriesPerColour; ++i) {
        // The largest index is 511, so three digits are enough. One index serves the same entry of
        // all three colours: i = 5 gives registers 517, 1029 and 1541.
        const std::string index = DecimalText(i, 3);
        db.AddRegister(kRedLUT + i, "kRegLUTRed" + index, lut, RW, lutClass);
        db.AddRegister(kGreenLUT + i, "kRegLUTGreen" + index, lut, RW, lutClass);
        db.AddRegister(kBlueLUT + i, "kRegLUTBlue" + index, lut, RW, lutClass);
    }
}
