// CHXR5CardVideo: HDR static metadata of the HDMI outputs, field by field, as a
// record in register units and as a record of floats, the two ready presets,
// HDR and Dolby Vision signalling, and the metadata the driver captured from
// HDMI inputs 0 and 1. Output 0's values are also kept in virtual registers.
#include <array>
#include <cmath>

#include "chxr5_card_video.h"

namespace {

// A coordinate of 1.0 in steps of 0.00002 is 50000 units. The setters take 50000 and refuse 50001,
// and ToUnits gets the same bound for the float form.
constexpr uint32_t kChromaticityLimit = 50000;
// No uint32_t exceeds this, so the limit test in SetHDRField passes. The width of such a field is
// bounded by the uint8_t or uint16_t parameter of its public setter instead.
constexpr uint32_t kNoLimit = 0xFFFFFFFF;

// Bit 0 is also the kConstantLuminance row of the field table: the setter goes through the table,
// the getter through this bit.
constexpr uint32_t kConstantLuminanceBit = 0;
constexpr uint32_t kDolbyVisionBit = 6;
constexpr uint32_t kHDROutEnableBit = 7;

// A metadata field: the kind of its output register, its bits there, output
// 0's virtual register and the largest value a setter takes.
struct HDRField {
    // A kind and not a register number, because the number depends on the card and the output and
    // is looked up at each call.
    CHXR5CardVideo::HDMIOutRegisterKind kind;
    uint32_t mask, shift;
    uint32_t virtualRegister;
    uint32_t limit;
};

// These values index kHDRFields, and the first twelve are also the slot numbers of ValueSlots:
// SetHDRData and GetHDRData pass a slot number straight on as the field index. Changing the order
// here means changing the table and ValueSlots in the same way.
enum HDRFieldIndex : uint32_t {
    kGreenX,
    kGreenY,
    kBlueX,
    kBlueY,
    kRedX,
    kRedY,
    kWhiteX,
    kWhiteY,
    kMaxMastering,
    kMinMastering,
    kMaxContent,
    kMaxFrameAverage,
    kEOTF,
    kDescriptorID,
    kConstantLuminance,
    kHDRFieldCount
};

// Rows follow HDRFieldIndex. Two fields share one register, the first in the low half and the
// second in the high half: red 35400 and 14600 give 0x39088A48. The last three rows share the
// control register with the signalling bits 6 and 7, so their masks must stay clear of those. A
// row left out still compiles and is filled with zeros.
constexpr std::array<HDRField, kHDRFieldCount> kHDRFields = {{
    {CHXR5CardVideo::kHDMIOutHDRGreenPrimary, 0xFFFF, 0, 10560, kChromaticityLimit},
    {CHXR5CardVideo::kHDMIOutHDRGreenPrimary, 0xFFFF0000, 16, 10561, kChromaticityLimit},
    {CHXR5CardVideo::kHDMIOutHDRBluePrimary, 0xFFFF, 0, 10562, kChromaticityLimit},
    {CHXR5CardVideo::kHDMIOutHDRBluePrimary, 0xFFFF0000, 16, 10563, kChromaticityLimit},
    {CHXR5CardVideo::kHDMIOutHDRRedPrimary, 0xFFFF, 0, 10564, kChromaticityLimit},
    {CHXR5CardVideo::kHDMIOutHDRRedPrimary, 0xFFFF0000, 16, 10565, kChromaticityLimit},
    {CHXR5CardVideo::kHDMIOutHDRWhitePoint, 0xFFFF, 0, 10566, kChromaticityLimit},
    {CHXR5CardVideo::kHDMIOutHDRWhitePoint, 0xFFFF0000, 16, 10567, kChromaticityLimit},
    {CHXR5CardVideo::kHDMIOutHDRMasteringLuminance, 0xFFFF, 0, 10568, kNoLimit},
    {CHXR5CardVideo::kHDMIOutHDRMasteringLuminance, 0xFFFF0000, 16, 10569, kNoLimit},
    {CHXR5CardVideo::kHDMIOutHDRLightLevel, 0xFFFF, 0, 10570, kNoLimit},
    {CHXR5CardVideo::kHDMIOutHDRLightLevel, 0xFFFF0000, 16, 10571, kNoLimit},
    {CHXR5CardVideo::kHDMIOutHDRControl, 0xFF0000, 16, 10558, kNoLimit},
    {CHXR5CardVideo::kHDMIOutHDRControl, 0xFF000000, 24, 10557, kNoLimit},
    {CHXR5CardVideo::kHDMIOutHDRControl, 0x1, 0, 10559, kNoLimit},
}};

// The record's fields in record order, as 16-bit slots.
std::array<uint16_t*, 12> ValueSlots(HXR5HDRRegisterValues& v) {
    // The pointers lead into v, so they are valid only while v lives, and writing through them
    // changes it. The transfer function and the descriptor ID are not among the slots; callers
    // handle them separately.
    return {&v.greenPrimaryX,         &v.greenPrimaryY,         &v.bluePrimaryX,         &v.bluePrimaryY,
            &v.redPrimaryX,           &v.redPrimaryY,           &v.whitePointX,          &v.whitePointY,
            &v.maxMasteringLuminance, &v.minMasteringLuminance, &v.maxContentLightLevel, &v.maxFrameAverageLightLevel};
}

constexpr HXR5HDRRegisterValues kBT2020Preset = {8500,  39850, 6550, 2300, 35400, 14600, 15635,
                                                 16450, 10000, 50,   0,    0,     2,     0};
// Same white point, minimum luminance and transfer function as the preset above; the primaries and
// the maximum luminance differ. Green x 13250 stands for 0.265.
constexpr HXR5HDRRegisterValues kDCIP3Preset = {13250, 34500, 7500, 3000, 34000, 16000, 15635,
                                                16450, 744,   50,   0,    0,     2,     0};

// value / unit in single precision, truncated toward zero; false outside 0..limit (NaN too).
bool ToUnits(float value, float unit, uint32_t limit, uint16_t& out) {
    const float units = value / unit;
    // Both tests are negated because a comparison with NaN is false, which refuses it here. The
    // upper bound is limit + 1, exclusive, since the fraction is cut off afterwards: with a limit
    // of 50000, 50000.5 passes and becomes 50000, while 50001 is refused.
    if (!(units >= 0.0f) || !(units < float(limit) + 1.0f))
        return false;
    // Converting a float that is out of range to an unsigned integer is undefined, so this must
    // stay behind the test above. The limits passed in, 50000 and 0xFFFF, both fit 16 bits.
    out = uint16_t(uint32_t(units));
    return true;
}

}  // namespace

// Checks the limit, the HDR feature and the output before any write, so a refusal for one of these
// changes no register. The index itself is not checked and must be below kHDRFieldCount.
bool CHXR5CardVideo::SetHDRField(uint32_t index, uint32_t value, uint32_t output) {
    const HDRField& field = kHDRFields[index];
    if (value > field.limit || !IsSupported(kFeatureHDMIHDROut))
        return false;
    uint32_t registerNumber = 0;
    // Looked up before the virtual register is written, so an output the card does not have leaves
    // that register alone too.
    if (!GetHDMIOutRegister(field.kind, registerNumber, output))
        return false;
    // The virtual register holds this one field as a plain value, without mask or shift. If its
    // write fails, the hardware register is not touched.
    if (output == 0 && !WriteRegister(field.virtualRegister, value))
        return false;
    return WriteRegister(registerNumber, value, field.mask, field.shift);
}

// Reads the hardware register for output 0 as well, not its virtual copy. The order of the
// conditions matters: the lookup fills in registerNumber, which ReadField then uses.
bool CHXR5CardVideo::GetHDRField(uint32_t index, uint32_t& value, uint32_t output) {
    const HDRField& field = kHDRFields[index];
    uint32_t registerNumber = 0;
    return IsSupported(kFeatureHDMIHDROut) && GetHDMIOutRegister(field.kind, registerNumber, output) &&
           ReadField(registerNumber, field.mask, field.shift, value);
}

bool CHXR5CardVideo::SetHDRField16(uint32_t index, uint16_t value, uint32_t output) {
    return SetHDRField(index, value, output);
}

// The read goes through a local word, so the caller's value is unchanged on failure.
bool CHXR5CardVideo::GetHDRField16(uint32_t index, uint16_t& value, uint32_t output) {
    uint32_t word = 0;
    if (!GetHDRField(index, word, output))
        return false;
    value = uint16_t(word);
    return true;
}

// False means either that the bit is off or that it could not be read; a caller cannot tell the
// two apart.
bool CHXR5CardVideo::GetHDRControlBit(uint32_t bit, uint32_t output) {
    uint32_t registerNumber = 0;
    bool on = false;
    return IsSupported(kFeatureHDMIHDROut) && GetHDMIOutHDRControlRegister(registerNumber, output) &&
           ReadBit(registerNumber, bit, on) && on;
}

// Signalling changes take effect at a frame boundary on the older HDMI
// hardware: wait for field 0 there.
bool CHXR5CardVideo::SetHDRControlBit(uint32_t bit, bool on, uint32_t output) {
    uint32_t registerNumber = 0;
    if (!IsSupported(kFeatureHDMIHDROut) || !GetHDMIOutHDRControlRegister(registerNumber, output))
        return false;
    // The result is kept until after the wait, so it reports the write alone; what the wait
    // returns is ignored.
    const bool written = WriteBit(registerNumber, bit, on);
    // On HDMI version 4 a preset, which switches signalling off and on, therefore waits twice; on
    // version 6 it does not wait.
    if (GetNumSupported(kVersionHDMI) < 6)
        WaitForOutputFieldID(0, HXR5_CHANNEL1);
    return written;
}

bool CHXR5CardVideo::SetHDMIHDROutEnable(bool enable, uint32_t output) {
    return SetHDRControlBit(kHDROutEnableBit, enable, output);
}
bool CHXR5CardVideo::GetHDMIHDROutEnable(uint32_t output) { return GetHDRControlBit(kHDROutEnableBit, output); }
bool CHXR5CardVideo::SetHDMIDolbyVisionEnable(bool enable, uint32_t output) {
    return SetHDRControlBit(kDolbyVisionBit, enable, output);
}
bool CHXR5CardVideo::GetHDMIDolbyVisionEnable(uint32_t output) { return GetHDRControlBit(kDolbyVisionBit, output); }
// Goes through the field table, so output 0's virtual register 10559 follows, and there is no wait
// for a field as with the two signalling bits.
bool CHXR5CardVideo::SetHDMIHDRConstantLuminance(uint8_t value, uint32_t output) {
    return SetHDRField(kConstantLuminance, value, output);
}
bool CHXR5CardVideo::GetHDMIHDRConstantLuminance(uint32_t output) {
    return GetHDRControlBit(kConstantLuminanceBit, output);
}

// Defines one setter and getter pair per use. Nothing checks that name and index belong together,
// so a wrong index would compile and reach another field. The limit comes from the table row:
// coordinates above 50000 are refused, luminance and light levels take all 16 bits.
#define HXR5_HDR_VALUE_ACCESSORS(name, index)                                 \
    bool CHXR5CardVideo::SetHDMIHDR##name(uint16_t value, uint32_t output) {  \
        return SetHDRField16(index, value, output);                           \
    }                                                                         \
    bool CHXR5CardVideo::GetHDMIHDR##name(uint16_t& value, uint32_t output) { \
        return GetHDRField16(index, value, output);                           \
    }
HXR5_HDR_VALUE_ACCESSORS(GreenPrimaryX, kGreenX)
HXR5_HDR_VALUE_ACCESSORS(GreenPrimaryY, kGreenY)
HXR5_HDR_VALUE_ACCESSORS(BluePrimaryX, kBlueX)
HXR5_HDR_VALUE_ACCESSORS(BluePrimaryY, kBlueY)
HXR5_HDR_VALUE_ACCESSORS(RedPrimaryX, kRedX)
HXR5_HDR_VALUE_ACCESSORS(RedPrimaryY, kRedY)
HXR5_HDR_VALUE_ACCESSORS(WhitePointX, kWhiteX)
HXR5_HDR_VALUE_ACCESSORS(WhitePointY, kWhiteY)
HXR5_HDR_VALUE_ACCESSORS(MaxMasteringLuminance, kMaxMastering)
HXR5_HDR_VALUE_ACCESSORS(MinMasteringLuminance, kMinMastering)
HXR5_HDR_VALUE_ACCESSORS(MaxContentLightLevel, kMaxContent)
HXR5_HDR_VALUE_ACCESSORS(MaxFrameAverageLightLevel, kMaxFrameAverage)
#undef HXR5_HDR_VALUE_ACCESSORS

bool CHXR5CardVideo::SetHDMIHDRElectroOpticalTransferFunction(uint8_t value, uint32_t output) {
    return SetHDRField(kEOTF, value, output);
}
bool CHXR5CardVideo::GetHDMIHDRElectroOpticalTransferFunction(uint8_t& value, uint32_t output) {
    uint32_t word = 0;
    if (!GetHDRField(kEOTF, word, output))
        return false;
    // The field mask is eight bits wide, so the cast loses nothing.
    value = uint8_t(word);
    return true;
}
bool CHXR5CardVideo::SetHDMIHDRStaticMetadataDescriptorID(uint8_t value, uint32_t output) {
    return SetHDRField(kDescriptorID, value, output);
}
bool CHXR5CardVideo::GetHDMIHDRStaticMetadataDescriptorID(uint8_t& value, uint32_t output) {
    uint32_t word = 0;
    if (!GetHDRField(kDescriptorID, word, output))
        return false;
    value = uint8_t(word);
    return true;
}

// Writes field by field in index order and stops at the first failure; the fields before it stay
// written.
bool CHXR5CardVideo::SetHDRData(const HXR5HDRRegisterValues& values, uint32_t output) {
    // ValueSlots needs a writable record, and the caller's is const.
    HXR5HDRRegisterValues copy = values;
    const std::array<uint16_t*, 12> slots = ValueSlots(copy);
    for (uint32_t i = 0; i < slots.size(); ++i)
        if (!SetHDRField(i, *slots[i], output))
            return false;
    return SetHDRField(kEOTF, values.electroOpticalTransferFunction, output) &&
           SetHDRField(kDescriptorID, values.staticMetadataDescriptorID, output);
}

// On failure the record may already hold the fields read before the failing one.
bool CHXR5CardVideo::GetHDRData(HXR5HDRRegisterValues& values, uint32_t output) {
    const std::array<uint16_t*, 12> slots = ValueSlots(values);
    for (uint32_t i = 0; i < slots.size(); ++i)
        if (!GetHDRField16(i, *slots[i], output))
            return false;
    // Both bytes are read before either is stored in the record.
    uint8_t eotf = 0, id = 0;
    if (!GetHDMIHDRElectroOpticalTransferFunction(eotf, output) || !GetHDMIHDRStaticMetadataDescriptorID(id, output))
        return false;
    values.electroOpticalTransferFunction = eotf;
    values.staticMetadataDescriptorID = id;
    return true;
}

// Every float must lie in its range: a value outside it (or NaN) would wrap
// into a wrong register value, so the record is refused before any write.
bool CHXR5CardVideo::SetHDRFloatValues(const HXR5HDRFloatValues& floats, uint32_t output) {
    // The size of one register step: 0.17 / 0.00002 gives 8500, and a minimum luminance of 0.005 /
    // 0.0001 gives 50.
    constexpr float kChromaUnit = 0.00002f;
    constexpr float kLuminanceUnit = 0.0001f;
    const float chroma[8] = {floats.greenPrimaryX, floats.greenPrimaryY, floats.bluePrimaryX, floats.bluePrimaryY,
                             floats.redPrimaryX,   floats.redPrimaryY,   floats.whitePointX,  floats.whitePointY};
    // All conversions go into this local record, and the card is first written by SetHDRData in
    // the last line, so one bad float leaves the card as it was.
    HXR5HDRRegisterValues values{};
    const std::array<uint16_t*, 12> slots = ValueSlots(values);
    for (int i = 0; i < 8; ++i)
        if (!ToUnits(chroma[i], kChromaUnit, kChromaticityLimit, *slots[i]))
            return false;
    // Sixteen bits in steps of 0.0001 end just below 6.5536; 6.6 would be 66000 units and is
    // refused.
    if (!ToUnits(floats.minMasteringLuminance, kLuminanceUnit, 0xFFFF, values.minMasteringLuminance))
        return false;
    // Maximum luminance and light levels have the same unit in both records and are copied
    // unscaled: 1000 stays 1000.
    values.maxMasteringLuminance = floats.maxMasteringLuminance;
    values.maxContentLightLevel = floats.maxContentLightLevel;
    values.maxFrameAverageLightLevel = floats.maxFrameAverageLightLevel;
    values.electroOpticalTransferFunction = floats.electroOpticalTransferFunction;
    values.staticMetadataDescriptorID = floats.staticMetadataDescriptorID;
    return SetHDRData(values, output);
}

// The conversion can fail after a good read, as when all eight coordinates are above 50000.
bool CHXR5CardVideo::GetHDRFloatValues(HXR5HDRFloatValues& floats, uint32_t output) {
    HXR5HDRRegisterValues values{};
    return GetHDRData(values, output) && HXR5HDRRegisterValuesToFloats(floats, values);
}

// HDR signalling off while the metadata changes, then on.
bool CHXR5CardVideo::EnableHDRPreset(const HXR5HDRRegisterValues& preset, uint32_t output) {
    if (!IsSupported(kFeatureHDMIHDROut))
        return false;
    // The three results are kept rather than chained with &&, so signalling is switched on again
    // even when a metadata write fails. The caller still gets false then.
    const bool off = SetHDMIHDROutEnable(false, output);
    const bool data = SetHDRData(preset, output);
    const bool on = SetHDMIHDROutEnable(true, output);
    return off && data && on;
}

bool CHXR5CardVideo::EnableHDMIHDRBT2020(uint32_t output) { return EnableHDRPreset(kBT2020Preset, output); }
bool CHXR5CardVideo::EnableHDMIHDRDCIP3(uint32_t output) { return EnableHDRPreset(kDCIP3Preset, output); }

bool CHXR5CardVideo::GetHDMIInputHDRValues(HXR5HDRRegisterValues& values, uint32_t input) {
    // Cleared first, so a bad input number or absent metadata leaves zeros and not the caller's
    // old values.
    values = HXR5HDRRegisterValues{};
    if (input > 1)
        return false;
    // Info, then green, blue, red, white, mastering luminance, light level.
    const uint32_t first = input == 0 ? 10625 : 10633;
    uint32_t info = 0;
    // Bit 0 says that metadata is present. The transfer function sits in bits 8 to 11 and the
    // descriptor ID in bits 12 to 15: 0x3201 gives 2 and 3.
    if (!ReadField(first, 0xFFFFFFFF, 0, info) || (info & 1) == 0)
        return false;
    values.electroOpticalTransferFunction = uint8_t((info >> 8) & 0xF);
    values.staticMetadataDescriptorID = uint8_t((info >> 12) & 0xF);
    const std::array<uint16_t*, 12> slots = ValueSlots(values);
    // Register first + 1 + pair holds two slots, low half first. For input 0, pair 4 reads 10630
    // and fills slots 8 and 9, the maximum and minimum mastering luminance.
    for (uint32_t pair = 0; pair < 6; ++pair) {
        uint32_t word = 0;
        if (!ReadField(first + 1 + pair, 0xFFFFFFFF, 0, word))
            return false;
        *slots[2 * pair] = uint16_t(word);
        *slots[2 * pair + 1] = uint16_t(word >> 16);
    }
    return true;
}

// Clears the floats before reading, so they are zero when the input gives no metadata.
bool CHXR5CardVideo::GetHDMIInputHDRFloatValues(HXR5HDRFloatValues& floats, uint32_t input) {
    floats = HXR5HDRFloatValues{};
    HXR5HDRRegisterValues values{};
    return GetHDMIInputHDRValues(values, input) && HXR5HDRRegisterValuesToFloats(floats, values);
}
