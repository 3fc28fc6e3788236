// CHXR5CardVideo: the HDMI connectors: which register holds an output's or an
// input's fields (by the device's HDMI hardware version), and the fields of
// the output control, input status and control, 3D, rasterizer and output
// status registers.
#include <array>

#include "chxr5_card_video.h"
#include "hxr5_video_conversions.h"

namespace {

// The per-output registers of HDMI version 6 and above, outputs 0..3 (4..7
// repeat output 0's), and the one register of versions 1 to 5.
struct HXR5HDMIOutputRegisters {
    // Serves every accepted output on versions 1 to 5, so writing a field for one output there
    // changes it for the others as well.
    uint32_t legacy;
    // Indexed by output number; used only when the version is above 5.
    std::array<uint32_t, 4> perOutput;
};

// GetHDMIOutRegister indexes this table by HDMIOutRegisterKind, so the rows must stay in the order
// of that enum. The numbers are listed because no fixed stride links the outputs: from output 0 to
// 1 the control register moves by 10 (10646 to 10656), the status word by 18 (10641 to 10659).
constexpr std::array<HXR5HDMIOutputRegisters, CHXR5CardVideo::kHDMIOutRegisterKinds> kHDMIOutputRegisters = {{
    {kRegHDMIOutControl, {10646, 10656, 10667, 10678}},
    {kRegHDMIInputStatus, {10647, 10657, 10668, 10679}},
    {kRegHDMIInputControl, {10648, 10658, 10669, 10680}},
    {kVRegHDMIOutStatus1, {10641, 10659, 10670, 10681}},
    {kRegHDMIHDRGreenPrimary, {10649, 10660, 10671, 10682}},
    {kRegHDMIHDRBluePrimary, {10650, 10661, 10672, 10683}},
    {kRegHDMIHDRRedPrimary, {10651, 10662, 10673, 10684}},
    {kRegHDMIHDRWhitePoint, {10652, 10663, 10674, 10685}},
    {kRegHDMIHDRMasteringLuminence, {10653, 10664, 10675, 10686}},
    {kRegHDMIHDRLightLevel, {10654, 10665, 10676, 10687}},
    {kRegHDMIHDRControl, {10655, 10666, 10677, 10688}},
}};

// The status and control registers of HDMI inputs 0..3 on devices with more
// than one input.
constexpr std::array<uint32_t, 4> kHDMIInputStatusRegisters = {7445, 9493, 11283, 12307};
// Each entry is one above the same input's status register, which the test relies on.
constexpr std::array<uint32_t, 4> kHDMIInputControlRegisters = {7446, 9494, 11284, 12308};

// Bit 2 of an input's status register, bit 8 of an output's control register: RGB.
constexpr uint32_t kHDMIInRGBBit = 2;
// Both constants are bit numbers, not masks: they have to be shifted before use, as 1u << 8 gives
// mask 0x100.
constexpr uint32_t kHDMIOutRGBBit = 8;

}  // namespace

// Every output field goes through this lookup. On failure registerNumber keeps the caller's value,
// so callers must test the result before they use the number.
bool CHXR5CardVideo::GetHDMIOutRegister(HDMIOutRegisterKind kind, uint32_t& registerNumber, uint32_t output) {
    // The output is checked against the device's own count, so a two-output card refuses output 2
    // although the table has an entry for it. The kind check keeps the table index in range.
    if (output >= GetNumSupported(kCountHDMIOutputs) || kind >= kHDMIOutRegisterKinds)
        return false;
    // The version decides between the two layouts; 0 means there is no HDMI hardware and thus no
    // register to name.
    const uint32_t version = GetNumSupported(kVersionHDMI);
    if (version == 0)
        return false;
    const HXR5HDMIOutputRegisters& registers = kHDMIOutputRegisters[kind];
    // For kind kHDMIOutControl, output 1 gives 10656 on version 6 but kRegHDMIOutControl on
    // version 4. An output above 3 falls back to entry 0, which also keeps the index inside the
    // four-entry array.
    registerNumber = version > 5 ? registers.perOutput[output < 4 ? output : 0] : registers.legacy;
    return true;
}

bool CHXR5CardVideo::GetHDMIOutControlRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutControl, registerNumber, output);
}
bool CHXR5CardVideo::GetHDMIOutStatusRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutStatus, registerNumber, output);
}
// The second argument is an output number, although the register is named for the input. On
// versions 1 to 5 the result is kRegHDMIInputControl, the same register that holds a single
// input's control fields.
bool CHXR5CardVideo::GetHDMIInputControlRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutInputControl, registerNumber, output);
}
// This kind has the same number for output 0 in both layouts, 10641; only outputs 1 to 3 move with
// the version.
bool CHXR5CardVideo::GetHDMIOutStatusWordRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutStatusWord, registerNumber, output);
}
bool CHXR5CardVideo::GetHDMIOutHDRGreenPrimaryRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRGreenPrimary, registerNumber, output);
}
bool CHXR5CardVideo::GetHDMIOutHDRBluePrimaryRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRBluePrimary, registerNumber, output);
}
bool CHXR5CardVideo::GetHDMIOutHDRRedPrimaryRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRRedPrimary, registerNumber, output);
}
bool CHXR5CardVideo::GetHDMIOutHDRWhitePointRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRWhitePoint, registerNumber, output);
}
bool CHXR5CardVideo::GetHDMIOutHDRMasteringLuminanceRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRMasteringLuminance, registerNumber, output);
}
bool CHXR5CardVideo::GetHDMIOutHDRLightLevelRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRLightLevel, registerNumber, output);
}
bool CHXR5CardVideo::GetHDMIOutHDRControlRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRControl, registerNumber, output);
}

// Unlike the output lookup, this one clears registerNumber first, so a refused input leaves 0
// there. The control flag picks the control register when true and the status register when false.
bool CHXR5CardVideo::GetHDMIInputRegister(uint32_t& registerNumber, uint32_t input, bool control) {
    registerNumber = 0;
    const uint32_t inputs = GetNumSupported(kCountHDMIInputs);
    if (input >= inputs)
        return false;
    // A lone input uses the original register pair; as soon as there are two or more, even input 0
    // moves to its own block, 7445 and 7446.
    if (inputs == 1) {
        registerNumber = control ? kRegHDMIInputControl : kRegHDMIInputStatus;
        return true;
    }
    // The device's count has already been checked, but it could exceed the table; this guards the
    // array index.
    if (input >= kHDMIInputStatusRegisters.size())
        return false;  // the register blocks serve four inputs
    registerNumber = control ? kHDMIInputControlRegisters[input] : kHDMIInputStatusRegisters[input];
    return true;
}

// Fetches the whole word, with a full mask and no shift, so that the caller can pick out its bits.
// When the lookup refuses the input, nothing is read and value stays as it was.
bool CHXR5CardVideo::ReadHDMIInputRegister(uint32_t& value, uint32_t input, bool control) {
    uint32_t registerNumber = 0;
    return GetHDMIInputRegister(registerNumber, input, control) && ReadField(registerNumber, 0xFFFFFFFF, 0, value);
}

// Output fields through the lookups.

bool CHXR5CardVideo::SetHDMIOutField(HDMIOutRegisterKind kind, uint32_t output, uint32_t mask, uint32_t shift,
                                     uint32_t value) {
    uint32_t registerNumber = 0;
    // The && stops a refused output from ending in a write to register 0. The value is shifted up
    // and cut to the mask, and the register's other bits are kept, which lets many fields share
    // one register.
    return GetHDMIOutRegister(kind, registerNumber, output) && WriteRegister(registerNumber, value, mask, shift);
}

bool CHXR5CardVideo::GetHDMIOutField(HDMIOutRegisterKind kind, uint32_t output, uint32_t mask, uint32_t shift,
                                     uint32_t& value) {
    uint32_t registerNumber = 0;
    // The result comes back shifted down to bit 0, and a refused output causes no register access.
    return GetHDMIOutRegister(kind, registerNumber, output) && ReadField(registerNumber, mask, shift, value);
}

// Takes a bit number and derives both mask and shift from it: bit 6 becomes mask 0x40, shift 6.
bool CHXR5CardVideo::SetHDMIOutBit(HDMIOutRegisterKind kind, uint32_t output, uint32_t bit, bool on) {
    return SetHDMIOutField(kind, output, 1u << bit, bit, on ? 1 : 0);
}

// Changes the caller's flag only after a successful read, so getters that promise a value on
// failure must preset it themselves.
bool CHXR5CardVideo::GetHDMIOutBit(HDMIOutRegisterKind kind, uint32_t output, uint32_t bit, bool& on) {
    uint32_t value = 0;
    if (!GetHDMIOutField(kind, output, 1u << bit, bit, value))
        return false;
    on = value != 0;
    return true;
}

// Input 0's fields in kRegHDMIInputControl, on devices with an HDMI input.
bool CHXR5CardVideo::IsHDMIInputZero(uint32_t input) { return input == 0 && GetNumSupported(kCountHDMIInputs) > 0; }

// Gives 1 for RGB and 0 otherwise, from the input's own status register. On failure mode is left
// alone.
bool CHXR5CardVideo::GetHDMIInputColorMode(uint32_t& mode, uint32_t input) {
    uint32_t status = 0;
    if (!ReadHDMIInputRegister(status, input, false))
        return false;
    mode = (status >> kHDMIInRGBBit) & 1;
    return true;
}

bool CHXR5CardVideo::SetHDMIInputRGBGamut(uint32_t value, uint32_t input) {
    return IsHDMIInputZero(input) && WriteRegister(kRegHDMIInputControl, value, 1u << 28, 28);
}
bool CHXR5CardVideo::GetHDMIInputRGBGamut(uint32_t& value, uint32_t input) {
    return IsHDMIInputZero(input) && ReadField(kRegHDMIInputControl, 1u << 28, 28, value);
}

// Bit 12 set means two channels and clear means eight. Since channels is preset to 2, a refused
// input or a failed read leaves 2 there, and only the return value tells that from a real answer.
bool CHXR5CardVideo::GetHDMIInputAudioChannels(uint32_t& channels, uint32_t input) {
    channels = 2;
    uint32_t status = 0;
    if (input != 0 || !ReadField(kRegHDMIInputStatus, 0xFFFFFFFF, 0, status))
        return false;
    channels = (status >> 12) & 1 ? HXR5_HDMIAudio2Channels : HXR5_HDMIAudio8Channels;
    return true;
}

// These are the bits that SetHDMIInput8ChannelSource (bit 4) and, where the shared register is
// used, SetHDMIInputSwapAudio34 (bit 5) handle singly. A write here replaces both settings: value
// 3 turns the 8-channel source off and the swap on.
bool CHXR5CardVideo::SetHDMIInputBits4To5(uint32_t value, uint32_t input) {
    return IsHDMIInputZero(input) && WriteRegister(kRegHDMIInputControl, value, 0x30, 4);
}
bool CHXR5CardVideo::GetHDMIInputBits4To5(uint32_t& value, uint32_t input) {
    return IsHDMIInputZero(input) && ReadField(kRegHDMIInputControl, 0x30, 4, value);
}

// The field is one bit, so the preset 2 can't be mistaken for a value read from the device; it
// remains when the read fails.
bool CHXR5CardVideo::GetHDMIInputProtocol(uint32_t& protocol, uint32_t input) {
    protocol = 2;
    uint32_t status = 0;
    if (!ReadHDMIInputRegister(status, input, false))
        return false;
    protocol = (status >> 27) & 1;
    return true;
}

bool CHXR5CardVideo::GetHDMIInputLock(bool& locked, uint32_t input) {
    locked = false;
    uint32_t status = 0;
    if (!ReadHDMIInputRegister(status, input, false))
        return false;
    // The DVI device reports a lock only when bits 0 and 1 are both set, the others by bit 0
    // alone. A status of 1 is therefore unlocked on the first and locked on the rest.
    locked = GetDeviceID() == DEVICE_ID_TIBUWQIDVI ? (status & 3) == 3 : (status & 1) != 0;
    return true;
}

// The register holds "8-channel source off".
bool CHXR5CardVideo::SetHDMIInput8ChannelSource(bool on, uint32_t input) {
    // Because the bit is inverted, turning the source off writes 1 to bit 4 (0x10) and turning it
    // on clears it.
    return input == 0 && WriteBit(kRegHDMIInputControl, 4, !on);
}
// Reads into a separate flag so that the inversion happens once, and only after a successful read;
// otherwise the caller's value stays.
bool CHXR5CardVideo::GetHDMIInput8ChannelSource(bool& on, uint32_t input) {
    bool off = false;
    if (input != 0 || !ReadBit(kRegHDMIInputControl, 4, off))
        return false;
    on = !off;
    return true;
}

// An HDMI input takes the depth its source sends: there is no setting.
bool CHXR5CardVideo::SetHDMIInputBitDepth(uint32_t /*depth*/, uint32_t /*input*/) { return false; }

// The result is a code from 0 to 2. The value 3 stands for no depth, both when the read fails and
// when the register itself holds 3.
bool CHXR5CardVideo::GetHDMIInputBitDepth(uint32_t& depth, uint32_t input) {
    depth = 3;
    // Version 1 has the depth in bit 3 of the status register, later versions in bits 12 and 13 of
    // the control register.
    const bool fromStatus = GetNumSupported(kVersionHDMI) <= 1;
    uint32_t value = 0;
    // The negated flag asks for the control register exactly when the depth isn't in the status
    // register.
    if (!ReadHDMIInputRegister(value, input, !fromStatus))
        return false;
    // A control word of 0x2000 gives (0x2000 >> 12) & 3 = 2. The status form has one bit, so it
    // can give only 0 or 1.
    depth = fromStatus ? (value >> 3) & 1 : (value >> 12) & 3;
    return depth < 3;
}

// On the HDMI-only device every input has its own control register.
bool CHXR5CardVideo::HDMIInputSwapAudioRegister(uint32_t input, uint32_t& registerNumber) {
    // The argument is taken as a channel and converted to an index before it is compared with the
    // input count.
    const uint32_t index = HXR5ChannelToIndex(HXR5Channel(input));
    if (index >= GetNumSupported(kCountHDMIInputs))
        return false;
    if (GetDeviceID() != DEVICE_ID_TIBUHDMI) {
        // Here every accepted input shares one register, so setting the swap for one input shows
        // up for the others too.
        registerNumber = kRegHDMIInputControl;
        return true;
    }
    return GetHDMIInputRegister(registerNumber, index, true);
}

// The preset makes the answer false when the input is refused before any read.
bool CHXR5CardVideo::GetHDMIInputSwapAudio34(bool& on, uint32_t input) {
    on = false;
    uint32_t registerNumber = 0;
    return HDMIInputSwapAudioRegister(input, registerNumber) && ReadBit(registerNumber, 5, on);
}
bool CHXR5CardVideo::SetHDMIInputSwapAudio34(bool on, uint32_t input) {
    uint32_t registerNumber = 0;
    return HDMIInputSwapAudioRegister(input, registerNumber) && WriteBit(registerNumber, 5, on);
}

bool CHXR5CardVideo::GetHDMIInputAVIGamut(uint32_t& gamut, uint32_t input) {
    uint32_t registerNumber = 0;
    return GetHDMIInputRegister(registerNumber, input, true) && ReadField(registerNumber, 1u << 31, 31, gamut);
}

// There are two information registers, one for input 0 and one for input 1, so higher inputs are
// refused with info at 0. The low four bits are returned: 0x1B gives 0xB.
bool CHXR5CardVideo::GetHDMIInputAVIInfo(uint32_t& info, uint32_t input) {
    info = 0;
    return input <= 1 && ReadField(input == 0 ? kVRegHDMIInAviInfo1 : kVRegHDMIInAviInfo2, 0xF, 0, info);
}
// Reads the bit just above the field that GetHDMIInputAVIInfo returns, from the same register.
bool CHXR5CardVideo::GetHDMIInputAVIInfoBit4(bool& on, uint32_t input) {
    on = false;
    return input <= 1 && ReadBit(input == 0 ? kVRegHDMIInAviInfo1 : kVRegHDMIInAviInfo2, 4, on);
}

// The guard for the output registers that take no output number, such as the 3D control, and so
// don't pass through GetHDMIOutRegister and its checks.
bool CHXR5CardVideo::HasHDMIOutput() { return GetNumSupported(kCountHDMIOutputs) > 0; }

bool CHXR5CardVideo::SetHDMIOut3DBit3(bool on) { return HasHDMIOutput() && WriteBit(kRegHDMIOut3DControl, 3, on); }
bool CHXR5CardVideo::GetHDMIOut3DBit3(bool& on) { return HasHDMIOutput() && ReadBit(kRegHDMIOut3DControl, 3, on); }
// The value is given unshifted: 0xA is stored as 0xA0, and bit 3 of the same register is kept.
bool CHXR5CardVideo::SetHDMIOut3DBits4To7(uint32_t value) {
    return HasHDMIOutput() && WriteRegister(kRegHDMIOut3DControl, value, 0xF0, 4);
}
bool CHXR5CardVideo::GetHDMIOut3DBits4To7(uint32_t& value) {
    return HasHDMIOutput() && ReadField(kRegHDMIOut3DControl, 0xF0, 4, value);
}
bool CHXR5CardVideo::SetHDMIOutControlBit7(bool on) { return HasHDMIOutput() && WriteBit(kRegHDMIOutControl, 7, on); }

// Version 1 has three bits for the standard, later versions four. Setter and getter must use the
// same mask, or version 1 would touch or report bit 3, which isn't part of its field.
uint32_t CHXR5CardVideo::HDMIOutStandardMask() { return GetNumSupported(kVersionHDMI) == 1 ? 0x7 : 0xF; }

// The standard isn't range-checked; bits outside the mask are dropped, so 9 is stored as 1 on
// version 1. The field covers bit 1, so this call also replaces what SetHDMIOutControlBit1 wrote.
bool CHXR5CardVideo::SetHDMIOutVideoStandard(uint32_t standard, uint32_t output) {
    return SetHDMIOutField(kHDMIOutControl, output, HDMIOutStandardMask(), 0, standard);
}
// Does the lookup itself rather than through GetHDMIOutField, so that a refused output can be
// given HXR5_STANDARD_INVALID.
bool CHXR5CardVideo::GetHDMIOutVideoStandard(uint32_t& standard, uint32_t output) {
    uint32_t registerNumber = 0;
    if (!GetHDMIOutControlRegister(registerNumber, output)) {
        standard = HXR5_STANDARD_INVALID;
        return false;
    }
    return ReadField(registerNumber, HDMIOutStandardMask(), 0, standard);
}

// The field has two bits but only 0 to 2 are accepted; 2 is stored as 0x80000.
bool CHXR5CardVideo::SetHDMIOutSourceSampling(uint32_t sampling, uint32_t output) {
    return sampling <= 2 && SetHDMIOutField(kHDMIOutControl, output, 0xC0000, 18, sampling);
}
bool CHXR5CardVideo::GetHDMIOutSourceSampling(uint32_t& sampling, uint32_t output) {
    return GetHDMIOutField(kHDMIOutControl, output, 0xC0000, 18, sampling);
}
bool CHXR5CardVideo::SetHDMIOutVideoRate(uint32_t rate, uint32_t output) {
    return rate >= 1 && rate <= 18 && SetHDMIOutField(kHDMIOutControl, output, 0x1E00, 9, rate);
}
// Returns the field as stored, without the setter's range check, so it can report 0, which the
// setter refuses.
bool CHXR5CardVideo::GetHDMIOutVideoRate(uint32_t& rate, uint32_t output) {
    return GetHDMIOutField(kHDMIOutControl, output, 0x1E00, 9, rate);
}
bool CHXR5CardVideo::SetHDMIOutRange(uint32_t range, uint32_t output) {
    return range < 2 && SetHDMIOutField(kHDMIOutControl, output, 1u << 28, 28, range);
}
bool CHXR5CardVideo::GetHDMIOutRange(uint32_t& range, uint32_t output) {
    return GetHDMIOutField(kHDMIOutControl, output, 1u << 28, 28, range);
}

// One bit can hold only two states, so any other value, Auto included, is refused before the
// register is looked up.
bool CHXR5CardVideo::SetHDMIOutColorSpace(HXR5HDMIColorSpace space, uint32_t output) {
    if (space != HXR5_HDMIColorSpaceRGB && space != HXR5_HDMIColorSpaceYCbCr)
        return false;
    return SetHDMIOutBit(kHDMIOutControl, output, kHDMIOutRGBBit, space == HXR5_HDMIColorSpaceRGB);
}
bool CHXR5CardVideo::GetHDMIOutColorSpace(HXR5HDMIColorSpace& space, uint32_t output) {
    bool rgb = false;
    if (!GetHDMIOutBit(kHDMIOutControl, output, kHDMIOutRGBBit, rgb))
        return false;
    space = rgb ? HXR5_HDMIColorSpaceRGB : HXR5_HDMIColorSpaceYCbCr;
    return true;
}
// Raw access to the bit that SetHDMIOutColorSpace sets. There is no range check and only the
// lowest bit counts, so 2 would be stored as 0.
bool CHXR5CardVideo::SetHDMIOutColorModeBit(uint32_t value, uint32_t output) {
    return SetHDMIOutField(kHDMIOutControl, output, 1u << kHDMIOutRGBBit, kHDMIOutRGBBit, value);
}
// Clears value only once the output is accepted; a refused output leaves the caller's value.
bool CHXR5CardVideo::GetHDMIOutColorModeBit(uint32_t& value, uint32_t output) {
    uint32_t registerNumber = 0;
    if (!GetHDMIOutControlRegister(registerNumber, output))
        return false;
    value = 0;
    return ReadField(registerNumber, 1u << kHDMIOutRGBBit, kHDMIOutRGBBit, value);
}

// 10-bit is bit 14 of the control register; 12-bit is 2 in its bits 20 and 21 plus bit 26 of the
// output's input control register; 8-bit is all of them clear. Each call writes all three, so
// nothing of the previous depth remains.
bool CHXR5CardVideo::SetHDMIOutBitDepth(HXR5HDMIBitDepth depth, uint32_t output) {
    if (depth > HXR5_HDMI12Bit)
        return false;
    uint32_t control = 0, inputControl = 0;
    // Both registers are looked up before the first write, so a refused output changes neither.
    if (!GetHDMIOutControlRegister(control, output) || !GetHDMIInputControlRegister(inputControl, output))
        return false;
    // All three are written whatever one of them answers.
    const bool tenBit = WriteBit(control, 14, depth == HXR5_HDMI10Bit);
    // 12-bit stores 2 << 20 = 0x200000; the other depths store 0 to clear an earlier 12-bit
    // setting.
    const bool depthField = WriteRegister(control, depth == HXR5_HDMI12Bit ? 2 : 0, 0x300000, 20);
    const bool twelveBit = WriteBit(inputControl, 26, depth == HXR5_HDMI12Bit);
    // False can mean that some of the writes took effect, so after a failure the two registers may
    // disagree.
    return tenBit && depthField && twelveBit;
}

// Presets 3, which is no valid depth, so a failed lookup or read can't pass for 8-bit.
bool CHXR5CardVideo::GetHDMIOutBitDepth(HXR5HDMIBitDepth& depth, uint32_t output) {
    depth = HXR5HDMIBitDepth(3);
    uint32_t control = 0, inputControl = 0;
    if (!GetHDMIOutControlRegister(control, output) || !GetHDMIInputControlRegister(inputControl, output))
        return false;
    bool tenBit = false, twelveBit = false;
    if (!ReadBit(control, 14, tenBit) || !ReadBit(inputControl, 26, twelveBit))
        return false;
    // The 12-bit flag wins if both flags are set. Bits 20 and 21 aren't consulted.
    depth = twelveBit ? HXR5_HDMI12Bit : tenBit ? HXR5_HDMI10Bit : HXR5_HDMI8Bit;
    return true;
}

bool CHXR5CardVideo::SetHDMIOutProtocol(HXR5HDMIProtocol protocol, uint32_t output) {
    return protocol < 2 && SetHDMIOutField(kHDMIOutControl, output, 1u << 30, 30, protocol);
}
bool CHXR5CardVideo::GetHDMIOutProtocol(uint32_t& protocol, uint32_t output) {
    return GetHDMIOutField(kHDMIOutControl, output, 1u << 30, 30, protocol);
}

// Bit 1 lies inside the video standard's field, so order matters: set the standard first, then
// this bit, or the standard overwrites it.
bool CHXR5CardVideo::SetHDMIOutControlBit1(bool on, uint32_t output) {
    return SetHDMIOutBit(kHDMIOutControl, output, 1, on);
}
bool CHXR5CardVideo::GetHDMIOutControlBit1(bool& on, uint32_t output) {
    return GetHDMIOutBit(kHDMIOutControl, output, 1, on);
}
bool CHXR5CardVideo::SetHDMIOutAudioLoopback(bool on, uint32_t output) {
    return SetHDMIOutBit(kHDMIOutControl, output, 31, on);
}
bool CHXR5CardVideo::GetHDMIOutAudioLoopback(bool& on, uint32_t output) {
    return GetHDMIOutBit(kHDMIOutControl, output, 31, on);
}
// On versions 1 to 5 this register also holds a single input's control fields. The output fields
// here use bits 1, 6, 7, 24 and 26, the input fields bits 4, 5, 12, 13, 28 and 31; a new field
// must avoid both sets.
bool CHXR5CardVideo::SetHDMIOutPrefer420(bool on, uint32_t output) {
    return SetHDMIOutBit(kHDMIOutInputControl, output, 7, on);
}
bool CHXR5CardVideo::GetHDMIOutPrefer420(bool& on, uint32_t output) {
    return GetHDMIOutBit(kHDMIOutInputControl, output, 7, on);
}
// On versions 1 to 5 this is the register a single input's status is read from; bits 10 and 11
// belong to the output.
bool CHXR5CardVideo::GetHDMIOutStatusBit11(uint32_t& value, uint32_t output) {
    return GetHDMIOutField(kHDMIOutStatus, output, 1u << 11, 11, value);
}
bool CHXR5CardVideo::GetHDMIOutStatusBit10(uint32_t& value, uint32_t output) {
    return GetHDMIOutField(kHDMIOutStatus, output, 1u << 10, 10, value);
}
// The preset is needed because GetHDMIOutBit leaves the flag untouched on failure. The output's
// swap is bit 6, next to the input's bit 5.
bool CHXR5CardVideo::GetHDMIOutSwapAudio34(bool& on, uint32_t output) {
    on = false;
    return GetHDMIOutBit(kHDMIOutInputControl, output, 6, on);
}
bool CHXR5CardVideo::SetHDMIOutSwapAudio34(bool on, uint32_t output) {
    return SetHDMIOutBit(kHDMIOutInputControl, output, 6, on);
}
bool CHXR5CardVideo::SetHDMIOutForceParams(bool on, uint32_t output) {
    return SetHDMIOutBit(kHDMIOutInputControl, output, 1, on);
}
bool CHXR5CardVideo::GetHDMIOutForceParams(bool& on, uint32_t output) {
    return GetHDMIOutBit(kHDMIOutInputControl, output, 1, on);
}
bool CHXR5CardVideo::SetHDMIOutCenterCut(bool on, uint32_t output) {
    return SetHDMIOutBit(kHDMIOutInputControl, output, 24, on);
}
bool CHXR5CardVideo::GetHDMIOutCenterCut(bool& on, uint32_t output) {
    return GetHDMIOutBit(kHDMIOutInputControl, output, 24, on);
}

// The single-bit rasterizer settings pass true and need an HDMI output as well; the field in bits
// 0 and 1 passes false and needs only version 2 or higher.
bool CHXR5CardVideo::HasRasterizer(bool needOutput) {
    return GetNumSupported(kVersionHDMI) > 1 && (!needOutput || HasHDMIOutput());
}
bool CHXR5CardVideo::SetRasterizerBit8(bool on) {
    return HasRasterizer(true) && WriteBit(kRegRasterizerControl, 8, on);
}
bool CHXR5CardVideo::GetRasterizerBit8(bool& on) {
    return HasRasterizer(true) && ReadBit(kRegRasterizerControl, 8, on);
}
bool CHXR5CardVideo::SetRasterizerBit2(bool on) {
    return HasRasterizer(true) && WriteBit(kRegRasterizerControl, 2, on);
}
bool CHXR5CardVideo::GetRasterizerBit2(bool& on) {
    return HasRasterizer(true) && ReadBit(kRegRasterizerControl, 2, on);
}
bool CHXR5CardVideo::SetRasterizerBit4(bool on) {
    return HasRasterizer(true) && WriteBit(kRegRasterizerControl, 4, on);
}
bool CHXR5CardVideo::GetRasterizerBit4(bool& on) {
    return HasRasterizer(true) && ReadBit(kRegRasterizerControl, 4, on);
}
// The mask keeps the single-bit settings in the same register, so the calls can come in any order;
// values above 3 lose their upper bits.
bool CHXR5CardVideo::SetRasterizerBits0To1(uint32_t value) {
    return HasRasterizer(false) && WriteRegister(kRegRasterizerControl, value, 0x3, 0);
}
bool CHXR5CardVideo::GetRasterizerBits0To1(uint32_t& value) {
    return HasRasterizer(false) && ReadField(kRegRasterizerControl, 0x3, 0, value);
}

// Resets the caller's status first, so nothing from an earlier call survives a failure.
bool CHXR5CardVideo::GetHDMIOutStatus(HXR5HDMIOutputStatus& status, uint32_t output) {
    status = HXR5HDMIOutputStatus();
    uint32_t registerNumber = 0, word = 0;
    // The version test is needed on top of the lookup, which accepts versions 1 to 3 and would
    // name a register. It comes first, so those devices see no register read.
    if (GetNumSupported(kVersionHDMI) <= 3 || !GetHDMIOutStatusWordRegister(registerNumber, output) ||
        !ReadField(registerNumber, 0xFFFFFFFF, 0, word))
        return false;
    // The decoder's own verdict is passed on, so false can also come from a word that was read
    // without error.
    return status.SetFromRegValue(word);
}
