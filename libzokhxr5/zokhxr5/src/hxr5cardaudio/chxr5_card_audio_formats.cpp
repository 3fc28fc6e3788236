// CHXR5CardAudio: the format of the card's audio systems (channel count, sample
// rate, loopback, PCM), where their input comes from, which channel pairs the
// hardware detects, where the audio outputs (AES, analog monitor, HDMI, SDI
// embedders) take their samples from, delays, analog direction and level.
// Most accessors are one field of one register, kept in the table below and
// reached through one setter and one getter. Nothing here reports: a refusal
// or a failed register access is a false result.
#include <algorithm>
#include <iterator>

#include "chxr5_card_audio.h"
#include "hxr5_audio_system_registers.h"

namespace {

constexpr uint32_t kAll = 0xFFFFFFFF;
// Marks a table row without a feature requirement; AudioFieldOf skips the support test when it
// meets this value.
constexpr uint32_t kNoFeature = kHXR5NumFeatureIDs;

// Where a field lies: a register of the audio system, or kRegGlobalControl2
// at bit shift + system.
enum class AudioRegister { Control, SourceSelect, Delay, GlobalControl2 };

// One row describes a field for all audio systems: the register is looked up by system number at
// run time, while mask, position and conditions stay the same.
struct AudioFieldSpec {
    AudioRegister where;
    uint32_t mask;  // of the field at shift 0
    uint32_t shift;
    uint32_t feature;        // the device must have it (kNoFeature: none)
    bool belowQuantity2047;  // the system must be below kQuantity2047 as well
};

// Indexes into kAudioFields.
enum AudioFieldID : uint32_t {
    // The order has to match the rows of kAudioFields, since the value is used directly as the
    // index. An entry added in only one of the two places would shift each later field onto its
    // neighbour's row.
    kFieldLoopBack,
    kFieldAESConverterDisable,
    kFieldSlaveMode64,
    kFieldControlBit2,
    kFieldEmbeddedClock,
    kFieldPCMDisabled,
    kFieldAESSyncMode,
    kFieldEraseHead,
    kFieldLowerDelay,
    kFieldUpperDelay,
    kFieldPlayCapture,
    kFieldEmbeddedLow,
    kFieldEmbeddedHigh,
    kField96k,
};

// The two delay rows share one register: 13 bits from bit 0 and 13 bits from bit 16. The
// GlobalControl2 row gives bit 4 as its base, to which AudioFieldOf adds the system number.
constexpr AudioFieldSpec kAudioFields[] = {
    {AudioRegister::Control, 1, kAudioControlLoopbackBit, kNoFeature, false},
    {AudioRegister::Control, 1, kAudioControlAESConverterDisableBit, kNoFeature, false},
    {AudioRegister::Control, 1, kAudioControlSlaveMode64Bit, kFeatureAudioSlaveMode64Ch, false},
    {AudioRegister::Control, 1, kAudioControlBit2, kFeatureIPVideo, false},
    {AudioRegister::SourceSelect, 1, kAudioSourceEmbeddedClockBit, kNoFeature, false},
    {AudioRegister::SourceSelect, 1, kAudioSourcePCMDisabledBit, kNoFeature, false},
    {AudioRegister::SourceSelect, 1, kAudioSourceAESSyncModeBit, kNoFeature, true},
    {AudioRegister::SourceSelect, 1, kAudioSourceEraseHeadBit, kNoFeature, true},
    {AudioRegister::Delay, 0x1FFF, 0, kFeatureAudioDelay, false},
    {AudioRegister::Delay, 0x1FFF, 16, kFeatureAudioDelay, false},
    {AudioRegister::GlobalControl2, 1, 4, kNoFeature, false},
    {AudioRegister::SourceSelect, 1, kAudioSourceEmbeddedLowBit, kNoFeature, false},
    {AudioRegister::SourceSelect, 1, kAudioSourceEmbeddedHighBit, kNoFeature, false},
    {AudioRegister::Control, 1, kAudioControl96kBit, kNoFeature, false},
};

// kRegAudioOutputSourceMap: four 4-bit AES output groups from bit 0, the
// analog monitor's pair (bits 16-19) and system (20-21), and the HDMI output
// source of HDMI hardware up to version 3 in bits 24-31.
constexpr uint32_t kMonitorMask = 0x3F0000;
// Within the shifted field the pair takes the low four bits and the system the two above them, so
// pair 3 of system 2 is stored as 0x23.
constexpr uint32_t kMonitorShift = 16;
constexpr uint32_t kHDMISourceMask = 0xFF000000;
constexpr uint32_t kHDMISourceShift = 24;
// Up to this version the HDMI source is a byte of kRegAudioOutputSourceMap; above it the source is
// spread over each output's own input and output control registers.
constexpr uint32_t kLastHDMISourceMapVersion = 3;

// kRegBOBAudioControl of the breakout board.
constexpr uint32_t kBOBAnalogLevelMask = 0xF0;
// Level (bits 4-7) and select (bits 8-11) share one register, so each is written through its own
// mask.
constexpr uint32_t kBOBAnalogLevelShift = 4;
constexpr uint32_t kBOBAnalogSelectMask = 0xF00;
constexpr uint32_t kBOBAnalogSelectShift = 8;

// HDMI output and input control fields of an output.
constexpr uint32_t kHDMIOutSecondHalfBit = 5;
// One bit that selects between the two HXR5HDMIAudioChannels values, 2 and 8 channels.
constexpr uint32_t kHDMIOutChannelsBit = 29;
constexpr uint32_t kHDMIBits16Mask = 0x30000;
constexpr uint32_t kHDMIBits16Shift = 16;
constexpr uint32_t kHDMIInSystemMask = 0xF00000;
constexpr uint32_t kHDMIInSystemShift = 20;
constexpr uint32_t kHDMIInPairMask = 0x60000000;
constexpr uint32_t kHDMIInPairShift = 29;

constexpr uint32_t kReserved115 = kRegReserved115;       // bit n: audio system n at 192 kHz
constexpr uint32_t kAESPairs0To3AbsentMask = 0xF000000;  // kRegInputStatus
constexpr uint32_t kAESPairs0To3AbsentShift = 24;
// Each input takes two consecutive registers: input 3 has its words at 2136 and 2137.
constexpr uint32_t kSDIInputAudioDetectFirst = 2130;  // + 2 x input; the second word follows

constexpr uint32_t kPairsPerSystemPCM = 8;
// Also the base of the "none" value: GetAudioSystemInputSource presets its input to one more than
// this, 8.
constexpr uint32_t kMaxEmbeddedInput = 7;
// Two 32-bit detect words give pairs 0 to 63.
constexpr uint32_t kMaxPair = 63;

// The register code of each HXR5AudioSource.
constexpr uint32_t kSourceCodes[] = {1, 0, 9, 10, 11};

bool IsSystem(uint32_t system) { return system < kHXR5AudioSystemCount; }

uint32_t Bit(uint32_t bit) { return 1u << bit; }

}  // namespace

// Turns a table row and a system number into a concrete register, mask and shift, or refuses. The
// table-based setters and getters all pass through here, so system range, feature and quantity
// limits are enforced in one place. The id indexes the table unchecked and must be an
// AudioFieldID.
bool CHXR5CardAudio::AudioFieldOf(uint32_t id, uint32_t system, HXR5RegisterField& field) {
    const AudioFieldSpec& spec = kAudioFields[id];
    if (!IsSystem(system))
        return false;
    if (spec.feature != kNoFeature && !IsSupported(HXR5FeatureID(spec.feature)))
        return false;
    // A second, device-dependent limit on top of the table's size; it applies to the AES sync mode
    // and erase head rows.
    if (spec.belowQuantity2047 && system >= GetNumSupported(kQuantity2047))
        return false;
    const HXR5AudioSystemRegisters& r = kAudioSystemRegisters[system];
    uint32_t shift = spec.shift;
    switch (spec.where) {
    case AudioRegister::Control: field.registerNumber = r.control; break;
    case AudioRegister::SourceSelect: field.registerNumber = r.sourceSelect; break;
    case AudioRegister::Delay: field.registerNumber = r.delay; break;
    case AudioRegister::GlobalControl2:
        field.registerNumber = kRegGlobalControl2;
        // The systems sit next to each other in this one register: play-capture mode of system 3
        // is bit 4 + 3 = 7.
        shift += system;
        break;
    }
    // The spec's mask is for shift 0, so it moves with the final shift: the upper delay's 0x1FFF
    // becomes 0x1FFF0000.
    field.mask = spec.mask << shift;
    field.shift = shift;
    return true;
}

// A value too wide for its field is refused, not cut off: the delays take up to 0x1FFF, so 0x2000
// fails before anything is written. Flag setters pass a bool, which arrives as 0 or 1.
bool CHXR5CardAudio::SetAudioField(uint32_t id, uint32_t system, uint32_t value) {
    HXR5RegisterField field;
    if (!AudioFieldOf(id, system, field) || value > (field.mask >> field.shift))
        return false;
    return WriteRegister(field.registerNumber, value, field.mask, field.shift);
}

// Reads the field shifted down to bit 0. The register is not touched when AudioFieldOf refuses the
// request.
bool CHXR5CardAudio::GetAudioField(uint32_t id, uint32_t system, uint32_t& value) {
    HXR5RegisterField field;
    return AudioFieldOf(id, system, field) && ReadField(field.registerNumber, field.mask, field.shift, value);
}

bool CHXR5CardAudio::GetAudioFlag(uint32_t id, uint32_t system, bool& value) {
    HXR5RegisterField field;
    return AudioFieldOf(id, system, field) && ReadFlag(field.registerNumber, field.mask, field.shift, value);
}

// Field accessors.

bool CHXR5CardAudio::SetAudioLoopBack(uint32_t value, HXR5AudioSystem system) {
    // Checked before the clock write below, so that a bad value or system changes nothing.
    if (value > 1 || !IsSystem(system))
        return false;
    // Looped-back audio runs on the board reference.
    if (value == 1 && !SetAudioField(kFieldEmbeddedClock, system, 0))
        return false;
    // The clock is already switched at this point, so loopback is not enabled on the embedded
    // clock. Turning loopback off leaves the clock as it is and does not bring back an earlier
    // setting.
    return SetAudioField(kFieldLoopBack, system, value);
}

// The result covers the whole set: a refused system makes it false even if others were changed.
bool CHXR5CardAudio::SetAudioLoopBack(uint32_t value, const HXR5AudioSystemSet& systems) {
    return HXR5ForEachAudioSystem(systems, [&](HXR5AudioSystem s) { return SetAudioLoopBack(value, s); });
}

bool CHXR5CardAudio::GetAudioLoopBack(uint32_t& value, HXR5AudioSystem system) {
    // 2 is neither state of the one-bit field, and it remains when the system is refused.
    value = 2;
    return GetAudioField(kFieldLoopBack, system, value);
}

bool CHXR5CardAudio::SetAudioAESRateConverterDisable(bool disable, HXR5AudioSystem system) {
    return SetAudioField(kFieldAESConverterDisable, system, disable);
}

bool CHXR5CardAudio::GetAudioAESRateConverterDisable(bool& disable, HXR5AudioSystem system) {
    return GetAudioFlag(kFieldAESConverterDisable, system, disable);
}

bool CHXR5CardAudio::SetAudioSlaveMode64(HXR5AudioSystem system, bool on) {
    return SetAudioField(kFieldSlaveMode64, system, on);
}

bool CHXR5CardAudio::GetAudioSlaveMode64(HXR5AudioSystem system, bool& on) {
    // A device without the 64-channel slave mode returns false with the flag off, so the output is
    // defined even on refusal.
    on = false;
    return GetAudioFlag(kFieldSlaveMode64, system, on);
}

bool CHXR5CardAudio::SetAudioControlBit2(HXR5AudioSystem system, bool on) {
    return SetAudioField(kFieldControlBit2, system, on);
}

bool CHXR5CardAudio::GetAudioControlBit2(HXR5AudioSystem system, bool& on) {
    return GetAudioFlag(kFieldControlBit2, system, on);
}

// 0 is the board reference, which loopback selects, and 1 the clock of the embedded input, which
// SetAudioSystemInputSource selects for embedded sources.
bool CHXR5CardAudio::SetEmbeddedAudioClock(uint32_t clock, HXR5AudioSystem system) {
    return SetAudioField(kFieldEmbeddedClock, system, clock);
}

bool CHXR5CardAudio::GetEmbeddedAudioClock(uint32_t& clock, HXR5AudioSystem system) {
    return GetAudioField(kFieldEmbeddedClock, system, clock);
}

bool CHXR5CardAudio::SetAudioPCMDisabled(HXR5AudioSystem system, bool disabled) {
    return SetAudioField(kFieldPCMDisabled, system, disabled);
}

bool CHXR5CardAudio::GetAudioPCMDisabled(HXR5AudioSystem system, bool& disabled) {
    return GetAudioFlag(kFieldPCMDisabled, system, disabled);
}

bool CHXR5CardAudio::SetAESSyncModeBit(HXR5AudioSystem system, bool on) {
    return SetAudioField(kFieldAESSyncMode, system, on);
}

bool CHXR5CardAudio::GetAESSyncModeBit(HXR5AudioSystem system, bool& on) {
    return GetAudioFlag(kFieldAESSyncMode, system, on);
}

bool CHXR5CardAudio::SetAudioEraseHeadEnable(HXR5AudioSystem system, bool on) {
    return SetAudioField(kFieldEraseHead, system, on);
}

bool CHXR5CardAudio::GetAudioEraseHeadEnable(HXR5AudioSystem system, bool& on) {
    // Systems at or above kQuantity2047 are refused by the table row, and the flag then stays
    // false.
    on = false;
    return GetAudioFlag(kFieldEraseHead, system, on);
}

bool CHXR5CardAudio::SetAudioLowerDelay(HXR5AudioSystem system, uint32_t delay) {
    return SetAudioField(kFieldLowerDelay, system, delay);
}

bool CHXR5CardAudio::GetAudioLowerDelay(HXR5AudioSystem system, uint32_t& delay) {
    return GetAudioField(kFieldLowerDelay, system, delay);
}

// Lies in the same register as the lower delay, from bit 16, so the two can be set independently.
bool CHXR5CardAudio::SetAudioUpperDelay(HXR5AudioSystem system, uint32_t delay) {
    return SetAudioField(kFieldUpperDelay, system, delay);
}

bool CHXR5CardAudio::GetAudioUpperDelay(HXR5AudioSystem system, uint32_t& delay) {
    return GetAudioField(kFieldUpperDelay, system, delay);
}

bool CHXR5CardAudio::SetAudioPlayCaptureMode(HXR5AudioSystem system, bool on) {
    return SetAudioField(kFieldPlayCapture, system, on);
}

bool CHXR5CardAudio::GetAudioPlayCaptureMode(HXR5AudioSystem system, bool& on) {
    return GetAudioFlag(kFieldPlayCapture, system, on);
}

// The level has two possible homes: bits 4-7 of the breakout board's register, or a field in the
// first audio system's control register. Setter and getter both ask here, so they always agree on
// which one is used.
HXR5RegisterField CHXR5CardAudio::AnalogLevelField() {
    if (IsSupported(kFeature108))
        return {kRegBOBAudioControl, kBOBAnalogLevelMask, kBOBAnalogLevelShift};
    return {kRegAud1Control, kAudioControlAnalogLevelMask, kAudioControlAnalogLevelShift};
}

bool CHXR5CardAudio::SetAudioAnalogLevel(uint32_t level) {
    const HXR5RegisterField field = AnalogLevelField();
    // The highest level follows from whichever field was chosen; on the breakout board it is 0xF0
    // >> 4 = 15. A higher level is refused without a write.
    return level <= (field.mask >> field.shift) && WriteRegister(field.registerNumber, level, field.mask, field.shift);
}

bool CHXR5CardAudio::GetAudioAnalogLevel(uint32_t& level) {
    const HXR5RegisterField field = AnalogLevelField();
    return ReadField(field.registerNumber, field.mask, field.shift, level);
}

bool CHXR5CardAudio::SetAudioOutputMonitorSource(HXR5AudioChannelPair pair, HXR5AudioSystem system) {
    // Keeps the pair inside the low four bits, so adding 16 x system cannot disturb it.
    if (pair > 7 || !IsSystem(system))
        return false;
    // The field keeps the two low bits of the system.
    const uint32_t value = (pair + 16 * system) & (kMonitorMask >> kMonitorShift);
    // Pair 3 of system 2 gives 3 + 32 = 0x23. For system 6 the mask drops the upper bit, and the
    // field holds system 2.
    return WriteRegister(kRegAudioOutputSourceMap, value, kMonitorMask, kMonitorShift);
}

bool CHXR5CardAudio::GetAudioOutputMonitorSource(HXR5AudioChannelPair& pair, HXR5AudioSystem& system) {
    uint32_t value = 0;
    if (!ReadField(kRegAudioOutputSourceMap, kMonitorMask, kMonitorShift, value))
        return false;
    // Undoes the packing: 0x23 yields pair 3 and system 2. Because of the two-bit system part, the
    // result is never above system 3.
    pair = HXR5AudioChannelPair(value & 0xF);
    system = HXR5AudioSystem(value >> 4);
    return true;
}

// Finds the disable bit of an SDI output's embedder. Outputs share a control register in twos,
// that of the even-numbered system: outputs 2 and 3 both use the row of system 2.
bool CHXR5CardAudio::EmbedderField(uint32_t output, HXR5RegisterField& field) {
    if (output > 7 || output >= GetNumSupported(kCountSDIOutputs))
        return false;
    // Names count outputs from 1 while the number here counts from 0, so an even number takes the
    // "odd" bit.
    const uint32_t bit = output % 2 == 0 ? kAudioControlEmbedderOddDisableBit : kAudioControlEmbedderEvenDisableBit;
    field = {kAudioSystemRegisters[output & ~1u].control, Bit(bit), bit};
    return true;
}

// The hardware bit disables, so the value is inverted: enabling writes 0.
bool CHXR5CardAudio::SetAudioOutputEmbedderState(uint32_t output, bool enabled) {
    HXR5RegisterField field;
    return EmbedderField(output, field) &&
           WriteRegister(field.registerNumber, enabled ? 0 : 1, field.mask, field.shift);
}

bool CHXR5CardAudio::GetAudioOutputEmbedderState(uint32_t output, bool& enabled) {
    // A refused output or a failed read reports true here together with a false result, so callers
    // must look at the result first.
    enabled = true;
    HXR5RegisterField field;
    bool disabled = false;
    if (!EmbedderField(output, field) || !ReadFlag(field.registerNumber, field.mask, field.shift, disabled))
        return false;
    enabled = !disabled;
    return true;
}

// The register bit means receive, hence transmitting writes 0. The group number, 0 or 1, is also
// the bit number.
bool CHXR5CardAudio::SetAnalogAudioTransmitEnable(uint32_t group, bool transmit) {
    if (!IsSupported(kFeatureBidirectionalAnalogAudio) || group > 1)
        return false;
    return WriteRegister(kRegGlobalControl3, transmit ? 0 : 1, Bit(group), group);
}

bool CHXR5CardAudio::GetAnalogAudioTransmitEnable(uint32_t group, bool& transmit) {
    // Set first so that a device without bidirectional analog audio, or a group above 1, leaves it
    // false.
    transmit = false;
    bool receive = false;
    if (!IsSupported(kFeatureBidirectionalAnalogAudio) || group > 1 ||
        !ReadFlag(kRegGlobalControl3, Bit(group), group, receive))
        return false;
    transmit = !receive;
    return true;
}

bool CHXR5CardAudio::SetSuspendSystemAudio(bool suspend) {
    return WriteRegister(kVRegSuspendSystemAudio, suspend ? 1 : 0);
}

bool CHXR5CardAudio::GetSuspendSystemAudio(bool& suspend) {
    return ReadFlag(kVRegSuspendSystemAudio, kAll, 0, suspend);
}

// Accepts 0 to 15. SetAudioSystemInputSource uses it with 1 for analog input on devices with
// kFeature108 and with 0 otherwise.
bool CHXR5CardAudio::SetBreakoutBoardAnalogSelect(uint32_t value) {
    if (!IsSupported(kFeatureBreakoutBoard) || value > (kBOBAnalogSelectMask >> kBOBAnalogSelectShift))
        return false;
    return WriteRegister(kRegBOBAudioControl, value, kBOBAnalogSelectMask, kBOBAnalogSelectShift);
}

bool CHXR5CardAudio::IsHDMIOutput(uint32_t output) { return output < GetNumSupported(kCountHDMIOutputs); }

// Each HDMI output has an input control and an output control register; the flag picks one. A
// failed lookup ends the field accessors below before any access.
bool CHXR5CardAudio::HDMIAudioRegister(bool inputControl, uint32_t output, uint32_t& registerNumber) {
    return inputControl ? GetHDMIInputControlRegister(registerNumber, output)
                        : GetHDMIOutControlRegister(registerNumber, output);
}

// The output's register is looked up first, then the value is checked against the field's width,
// so a two-bit field refuses 4 instead of storing 0.
bool CHXR5CardAudio::SetHDMIAudioField(bool inputControl, uint32_t mask, uint32_t shift, uint32_t output,
                                       uint32_t value) {
    uint32_t reg = 0;
    return HDMIAudioRegister(inputControl, output, reg) && value <= (mask >> shift) &&
           WriteRegister(reg, value, mask, shift);
}

bool CHXR5CardAudio::GetHDMIAudioField(bool inputControl, uint32_t mask, uint32_t shift, uint32_t output,
                                       uint32_t& value) {
    uint32_t reg = 0;
    return HDMIAudioRegister(inputControl, output, reg) && ReadField(reg, mask, shift, value);
}

bool CHXR5CardAudio::SetHDMIOutAudioChannels(HXR5HDMIAudioChannels channels, uint32_t output) {
    return SetHDMIAudioField(false, Bit(kHDMIOutChannelsBit), kHDMIOutChannelsBit, output, channels);
}

// The caller's value is assigned only after a successful read, so a failure leaves it untouched.
bool CHXR5CardAudio::GetHDMIOutAudioChannels(HXR5HDMIAudioChannels& channels, uint32_t output) {
    uint32_t value = 0;
    if (!GetHDMIAudioField(false, Bit(kHDMIOutChannelsBit), kHDMIOutChannelsBit, output, value))
        return false;
    channels = HXR5HDMIAudioChannels(value);
    return true;
}

// Bits 16-17 of the input control register, so values 0 to 3 fit. SetHDMIOutControlBits16 writes
// the same bit positions in the output control register.
bool CHXR5CardAudio::SetHDMIInputControlBits16(uint32_t value, uint32_t output) {
    return SetHDMIAudioField(true, kHDMIBits16Mask, kHDMIBits16Shift, output, value);
}

bool CHXR5CardAudio::GetHDMIInputControlBits16(uint32_t& value, uint32_t output) {
    return GetHDMIAudioField(true, kHDMIBits16Mask, kHDMIBits16Shift, output, value);
}

bool CHXR5CardAudio::SetHDMIOutControlBits16(uint32_t value, uint32_t output) {
    return SetHDMIAudioField(false, kHDMIBits16Mask, kHDMIBits16Shift, output, value);
}

bool CHXR5CardAudio::GetHDMIOutControlBits16(uint32_t& value, uint32_t output) {
    return GetHDMIAudioField(false, kHDMIBits16Mask, kHDMIBits16Shift, output, value);
}

// Raw accesses.

bool CHXR5CardAudio::ReadAudioSourceSelect(uint32_t& value, HXR5AudioSystem system) {
    return IsSystem(system) && ReadField(kAudioSystemRegisters[system].sourceSelect, kAll, 0, value);
}

// Replaces the register as a whole, including the source code, embedded input, clock and PCM bits
// that other methods here set one by one.
bool CHXR5CardAudio::WriteAudioSourceSelect(uint32_t value, HXR5AudioSystem system) {
    return IsSystem(system) && WriteRegister(kAudioSystemRegisters[system].sourceSelect, value);
}

bool CHXR5CardAudio::ReadAudioCounter(uint32_t& value, HXR5AudioSystem system) {
    return IsSystem(system) && ReadField(kRegAud1Counter, kAll, 0, value);
}

// Channel count and sample rate.

bool CHXR5CardAudio::SetNumberAudioChannels(uint32_t count, HXR5AudioSystem system) {
    // Only the three counts that the two control bits can express are accepted.
    if (!IsSystem(system) || (count != 6 && count != 8 && count != 16))
        return false;
    const uint32_t control = kAudioSystemRegisters[system].control;
    // The 8-channel bit keeps its old value here; it has no effect on the count, because
    // GetNumberAudioChannels looks at the 16-channel bit first.
    if (count == 16)
        return WriteBits({{control, kAudioControl16ChannelBit, 1}});
    // The 16-channel bit has to be cleared as well, or it would go on overriding the 8-channel
    // bit. With both bits clear the count is 6.
    return WriteBits({{control, kAudioControl16ChannelBit, 0}, {control, kAudioControl8ChannelBit, count == 8}});
}

bool CHXR5CardAudio::SetNumberAudioChannels(uint32_t count, const HXR5AudioSystemSet& systems) {
    return HXR5ForEachAudioSystem(systems, [&](HXR5AudioSystem s) { return SetNumberAudioChannels(count, s); });
}

bool CHXR5CardAudio::GetNumberAudioChannels(uint32_t& count, HXR5AudioSystem system) {
    uint32_t control = 0;
    if (!IsSystem(system) || !ReadField(kAudioSystemRegisters[system].control, kAll, 0, control))
        return false;
    // The wide bit wins: with both bits set the answer is 16, not 8.
    if (control & Bit(kAudioControl16ChannelBit))
        count = 16;
    else
        count = (control & Bit(kAudioControl8ChannelBit)) ? 8 : 6;
    return true;
}

bool CHXR5CardAudio::SetAudioRate(HXR5AudioRate rate, HXR5AudioSystem system) {
    // The first audio system has no 192 kHz setting, so that combination is refused before either
    // rate bit changes.
    if (!IsSystem(system) || (rate == HXR5_AUDIO_192K && system == HXR5_AUDIOSYSTEM_1))
        return false;
    // Both writes are made; either may fail.
    const bool rate96 = SetAudioField(kField96k, system, rate == HXR5_AUDIO_96K);
    // The 192 kHz flag is in a separate register, one bit per system. Every call writes both
    // flags, so going from 192 to 96 kHz clears the one and sets the other. 48 kHz is both flags
    // clear.
    const bool rate192 = WriteRegister(kReserved115, rate == HXR5_AUDIO_192K ? 1 : 0, Bit(system), system);
    return rate96 && rate192;
}

bool CHXR5CardAudio::GetAudioRate(HXR5AudioRate& rate, HXR5AudioSystem system) {
    bool rate96 = false;
    bool rate192 = false;
    if (!GetAudioFlag(kField96k, system, rate96) || !ReadFlag(kReserved115, Bit(system), system, rate192))
        return false;
    // The caller's rate is left unassigned in this case, as it is after a failed read.
    if (rate96 && rate192)
        return false;  // no rate has both
    rate = rate192 ? HXR5_AUDIO_192K : rate96 ? HXR5_AUDIO_96K : HXR5_AUDIO_48K;
    return true;
}

// Input source and embedded input.

bool CHXR5CardAudio::SetAudioSystemInputSource(HXR5AudioSystem system, HXR5AudioSource source, uint32_t embeddedInput) {
    // The upper bound on the source protects the index into kSourceCodes, which has five entries.
    if (!IsSystem(system) || system >= GetNumSupported(kQuantity2046) || source > HXR5_AUDIO_SOURCE_4)
        return false;
    // Written first; if a later step fails the result is false, but the new source code is already
    // in the register.
    if (!WriteRegister(kAudioSystemRegisters[system].sourceSelect, kSourceCodes[source], kAudioSourceCodeMask, 0))
        return false;
    bool ok = true;
    // Only these two sources use the embeddedInput argument. They also switch the clock to the
    // embedded one, and the clock is left alone if the input is refused.
    if (source == HXR5_AUDIO_SOURCE_EMBEDDED || source == HXR5_AUDIO_SOURCE_3)
        ok = SetEmbeddedAudioInput(embeddedInput, system) && SetEmbeddedAudioClock(1, system);
    if (IsSupported(kFeatureBreakoutBoard)) {
        const bool analog = IsSupported(kFeature108) && source == HXR5_AUDIO_SOURCE_ANALOG;
        // The call stands before "&& ok" so that the breakout board is updated even when the
        // embedded step failed; the other order would skip it.
        ok = SetBreakoutBoardAnalogSelect(analog ? 1 : 0) && ok;
    }
    return ok;
}

bool CHXR5CardAudio::GetAudioSystemInputSource(HXR5AudioSystem system, HXR5AudioSource& source,
                                               uint32_t& embeddedInput) {
    // Both outputs start as invalid values, source and input 8, so a refusal or an unknown code
    // cannot pass for a real selection.
    source = HXR5_AUDIO_SOURCE_INVALID;
    embeddedInput = kMaxEmbeddedInput + 1;
    uint32_t code = 0;
    if (!IsSystem(system) || system >= GetNumSupported(kQuantity2046) ||
        !ReadField(kAudioSystemRegisters[system].sourceSelect, kAudioSourceCodeMask, 0, code))
        return false;
    code &= 0xF;
    // Searches the code table backwards from register code to source: code 9 is found at index 2.
    // Codes not in the table, such as 5, end in false.
    for (uint32_t s = 0; s < std::size(kSourceCodes); ++s) {
        if (kSourceCodes[s] != code)
            continue;
        source = HXR5AudioSource(s);
        // The input number is looked up for the embedded source only; for the others it stays at
        // 8.
        return source != HXR5_AUDIO_SOURCE_EMBEDDED || GetEmbeddedAudioInput(embeddedInput, system);
    }
    return false;
}

bool CHXR5CardAudio::SetEmbeddedAudioInput(uint32_t input, HXR5AudioSystem system) {
    // The lowest bit of the input has its own field, which is written for every device.
    if (input > kMaxEmbeddedInput || !SetAudioField(kFieldEmbeddedLow, system, input & 1))
        return false;
    // Inputs 4 to 7 are 0 to 3 of the second half of the audio systems.
    const bool highBit = GetNumSupported(kCountSDIInputs) > 2 || input > 3 || GetNumSupported(kCountHDMIInputs) > 1;
    // Input 6 writes low bit 0 and high bit 1. Its remaining bit is not stored, since the half in
    // which the system lies stands for it. With few inputs and a number up to 3 the high bit is
    // not written.
    return !highBit || SetAudioField(kFieldEmbeddedHigh, system, (input >> 1) & 1);
}

bool CHXR5CardAudio::GetEmbeddedAudioInput(uint32_t& input, HXR5AudioSystem system) {
    uint32_t low = 0;
    if (!GetAudioField(kFieldEmbeddedLow, system, low))
        return false;
    // With two SDI inputs at most, the low bit alone is the input number, and the high bit is not
    // read.
    if (GetNumSupported(kCountSDIInputs) <= 2) {
        input = low;
        return true;
    }
    uint32_t high = 0;
    if (!GetAudioField(kFieldEmbeddedHigh, system, high))
        return false;
    // Systems from the fifth on see inputs 4 to 7: low 1 and high 1 give 3 on the first system and
    // 7 on the fifth.
    input = low + 2 * high + (system >= HXR5_AUDIOSYSTEM_5 ? 4 : 0);
    return true;
}

// PCM and the channel pairs.

bool CHXR5CardAudio::PCMControlField(HXR5AudioSystem system, HXR5AudioChannelPair pair, HXR5RegisterField& field) {
    if (!IsSystem(system) || pair >= kPairsPerSystemPCM || !IsSupported(kFeaturePCMControl))
        return false;
    // Each system has one byte, four systems to a register. System index 5 with pair 2 gives 8 x 1
    // + 2 = bit 10 of the second register.
    const uint32_t bit = 8 * (system % 4) + pair;
    field = {system < 4 ? uint32_t(kRegPCMControl4321) : uint32_t(kRegPCMControl8765), Bit(bit), bit};
    return true;
}

bool CHXR5CardAudio::SetAudioPCMControl(HXR5AudioSystem system, HXR5AudioChannelPair pair, bool nonPCM) {
    HXR5RegisterField field;
    return PCMControlField(system, pair, field) &&
           WriteRegister(field.registerNumber, nonPCM ? 1 : 0, field.mask, field.shift);
}

// Makes the hardware match the set exactly: pairs in it are marked non-PCM, the other pairs of the
// eight are marked PCM.
bool CHXR5CardAudio::SetAudioPCMControl(HXR5AudioSystem system, const HXR5AudioChannelPairSet& nonPCMPairs) {
    // The set is ordered, so its last element is the highest pair. Testing it here refuses a bad
    // set before the first write; an empty set passes and clears all eight.
    if (!nonPCMPairs.empty() && *nonPCMPairs.rbegin() >= kPairsPerSystemPCM)
        return false;  // a pair without a field
    for (uint32_t pair = 0; pair < kPairsPerSystemPCM; ++pair) {
        const HXR5AudioChannelPair p = HXR5AudioChannelPair(pair);
        // Stops at the first failed write, so the pairs before it already have their new state.
        if (!SetAudioPCMControl(system, p, nonPCMPairs.count(p) != 0))
            return false;
    }
    return true;
}

bool CHXR5CardAudio::GetAudioPCMControl(HXR5AudioSystem system, HXR5AudioChannelPair pair, bool& nonPCM) {
    HXR5RegisterField field;
    return PCMControlField(system, pair, field) && ReadFlag(field.registerNumber, field.mask, field.shift, nonPCM);
}

// Combines two controls: the PCM-disabled flag for the whole system and the per-pair bits, which
// matter only while that flag is off.
bool CHXR5CardAudio::GetNonPCMChannelPairs(HXR5AudioSystem system, HXR5AudioChannelPairSet& pairs) {
    pairs.clear();
    uint32_t count = 0;
    bool disabled = false;
    if (!GetNumberAudioChannels(count, system) || !GetAudioPCMDisabled(system, disabled))
        return false;
    // The flag covers each pair in use: 16 channels give pairs 0 to 7, 6 channels give pairs 0 to
    // 2.
    if (disabled) {
        for (uint32_t pair = 0; pair < count / 2; ++pair)
            pairs.insert(HXR5AudioChannelPair(pair));
        return true;
    }
    // Without per-pair control nothing else can mark a pair as non-PCM, so an empty set is a valid
    // answer and not a failure.
    if (!IsSupported(kFeaturePCMControl))
        return true;
    HXR5RegisterField field;
    uint32_t bits = 0;
    // The first pair's field supplies the register and the start of the system's byte, and one
    // read then fetches all eight bits. For system index 2 that is mask 0xFF0000 at shift 16.
    if (!PCMControlField(system, HXR5_AudioChannel1_2, field) ||
        !ReadField(field.registerNumber, 0xFFu << field.shift, field.shift, bits))
        return false;
    for (uint32_t pair = 0; pair < kPairsPerSystemPCM; ++pair)
        if (bits & Bit(pair))
            pairs.insert(HXR5AudioChannelPair(pair));
    return true;
}

// Here a set bit means that the pair is present, unlike the AES detection below, whose bits mean
// absent.
bool CHXR5CardAudio::GetDetectedAudioChannelPairs(HXR5AudioSystem system, HXR5AudioChannelPairSet& pairs) {
    pairs.clear();
    uint32_t bits = 0;
    if (!IsSystem(system))
        return false;
    const HXR5AudioSystemRegisters& r = kAudioSystemRegisters[system];
    // The table gives each system both its detect register and the position of its byte there.
    if (!ReadField(r.detect, 0xFFu << r.detectShift, r.detectShift, bits))
        return false;
    for (uint32_t pair = 0; pair < 8; ++pair)
        if (bits & Bit(pair))
            pairs.insert(HXR5AudioChannelPair(pair));
    return true;
}

bool CHXR5CardAudio::IsAudioChannelPairPresent(HXR5AudioSystem system, HXR5AudioChannelPair pair, bool& present) {
    HXR5AudioChannelPairSet pairs;
    if (!GetDetectedAudioChannelPairs(system, pairs))
        return false;
    // Only pairs 0 to 7 can be in the set, so a higher pair is reported as absent with a true
    // result.
    present = pairs.count(pair) != 0;
    return true;
}

// The eight AES pairs are split over two registers, four absent bits in each; both reads must
// succeed before any pair is reported.
bool CHXR5CardAudio::GetDetectedAESChannelPairs(HXR5AudioChannelPairSet& pairs) {
    pairs.clear();
    uint32_t low = 0;
    uint32_t high = 0;
    if (!IsSupported(kFeatureAESAudioIn) ||
        !ReadField(kRegInputStatus, kAESPairs0To3AbsentMask, kAESPairs0To3AbsentShift, low) ||
        !ReadField(kRegAud1SourceSelect, kAudioSourceAESPairs4To7AbsentMask, kAudioSourceAESPairs4To7AbsentShift, high))
        return false;
    // Joins the halves into one byte. Low 0xC with high 0xF gives 0xFC, which leaves pairs 0 and 1
    // as detected.
    const uint32_t absent = low | high << 4;
    for (uint32_t pair = 0; pair < 8; ++pair)
        if ((absent & Bit(pair)) == 0)
            pairs.insert(HXR5AudioChannelPair(pair));
    return true;
}

// One routine serves both questions: it lists the pairs whose detect bit equals the present
// argument.
bool CHXR5CardAudio::GetSDIInputAudioPairs(uint32_t input, bool present, HXR5AudioChannelPairSet& pairs) {
    pairs.clear();
    if (!IsSupported(kFeatureSDIInputAudioDetect) || input > 7 || input >= GetNumSupported(kCountSDIInputs))
        return false;
    // Pairs 0 to 31 in the first word, 32 to 63 in the second, which only
    // devices with more than 16 channels have; only the device's pairs count.
    const uint32_t maxChannels = GetNumSupported(kCountMaxAudioChannels);
    // Limits the loop to pairs the device has, so unused bits do not show up as absent pairs: 16
    // channels give 8 pairs. The cap of 64 keeps the index into the two words valid.
    const uint32_t pairCount = std::min<uint32_t>(maxChannels / 2, kMaxPair + 1);
    uint32_t words[2] = {0, 0};
    const uint32_t first = kSDIInputAudioDetectFirst + 2 * input;
    if (!ReadField(first, kAll, 0, words[0]))
        return false;
    // When this read is skipped the second word stays 0, and the small pair count keeps the loop
    // from reaching it.
    if (maxChannels >= 17 && !ReadField(first + 1, kAll, 0, words[1]))
        return false;
    for (uint32_t pair = 0; pair < pairCount; ++pair) {
        // Pair 40 is bit 8 of the second word.
        const bool bit = (words[pair / 32] & Bit(pair % 32)) != 0;
        if (bit != present)
            pairs.insert(HXR5AudioChannelPair(pair));
    }
    return true;
}

bool CHXR5CardAudio::GetSDIInputAudioPairsPresent(uint32_t input, HXR5AudioChannelPairSet& pairs) {
    return GetSDIInputAudioPairs(input, true, pairs);
}

bool CHXR5CardAudio::GetSDIInputAudioPairsAbsent(uint32_t input, HXR5AudioChannelPairSet& pairs) {
    return GetSDIInputAudioPairs(input, false, pairs);
}

bool CHXR5CardAudio::IsSDIInputAudioPairPresent(uint32_t input, HXR5AudioChannelPair pair, bool& present) {
    HXR5AudioChannelPairSet pairs;
    // Pairs above 63 are refused. One within that range but beyond the device's count is reported
    // as absent, with a true result.
    if (pair > kMaxPair || !GetSDIInputAudioPairsPresent(input, pairs))
        return false;
    present = pairs.count(pair) != 0;
    return true;
}

// Output routing.

bool CHXR5CardAudio::SetAESOutputSource(uint32_t group, HXR5AudioSystem system, HXR5AudioChannelQuad quad) {
    // The 4-bit field holds system x 4 + quad: systems and quads 0 to 3.
    if (group > 3 || system > 3 || quad > 3)
        return false;
    // System 2 with quad 3 is 2 x 4 + 3 = 11; for group 1 it goes into bits 4-7, and the mask
    // covers that group alone.
    return WriteRegister(kRegAudioOutputSourceMap, system * 4 + quad, 0xFu << (4 * group), 4 * group);
}

bool CHXR5CardAudio::GetAESOutputSource(uint32_t group, HXR5AudioSystem& system, HXR5AudioChannelQuad& quad) {
    system = HXR5_AUDIOSYSTEM_INVALID;
    quad = HXR5_AUDIO_CHANNEL_QUAD_INVALID;
    const uint32_t outputs = GetNumSupported(kCountAESAudioOutputs);
    uint32_t value = 0;
    // A group stands for four AES outputs, so group 2 needs a device with at least 12. Otherwise
    // both outputs keep their invalid values.
    if (group > 3 || outputs < 4 || outputs < 4 * (group + 1) ||
        !ReadField(kRegAudioOutputSourceMap, 0xFu << (4 * group), 4 * group, value))
        return false;
    // Reverses the setter's packing: 11 gives system 2 and quad 3.
    system = HXR5AudioSystem(value / 4);
    quad = HXR5AudioChannelQuad(value % 4);
    return true;
}

bool CHXR5CardAudio::SetAnalogAudioIOConfiguration(uint32_t configuration) {
    if (configuration > 3)
        return false;
    // 0 both groups transmit, 1 channels 5-8 only, 2 channels 1-4 only, 3 neither.
    const bool group0 = configuration == 0 || configuration == 2;
    const bool group1 = configuration == 0 || configuration == 1;
    // The second group is not written if the first fails, so a false result can leave just group 0
    // changed.
    return SetAnalogAudioTransmitEnable(0, group0) && SetAnalogAudioTransmitEnable(1, group1);
}

bool CHXR5CardAudio::GetAnalogAudioIOConfiguration(uint32_t& configuration) {
    bool group0 = false;
    bool group1 = false;
    if (!GetAnalogAudioTransmitEnable(0, group0) || !GetAnalogAudioTransmitEnable(1, group1))
        return false;
    // The inverse of the setter's mapping: only group 0 transmitting is 2, only group 1 is 1. The
    // caller's value is set only when both groups could be read.
    configuration = group0 ? (group1 ? 0 : 2) : (group1 ? 1 : 3);
    return true;
}

// Routes one channel pair to an HDMI output. Newer hardware splits the pair into a half of the
// eight channels and a position within it; older hardware takes system and pair as two halves of
// one byte.
bool CHXR5CardAudio::SetHDMIOutAudioSource2Channel(HXR5AudioChannelPair pair, HXR5AudioSystem system, uint32_t output) {
    if (pair > kMaxPair || !IsSystem(system) || !IsHDMIOutput(output))
        return false;
    if (GetNumSupported(kVersionHDMI) <= kLastHDMISourceMapVersion)
        return WriteRegister(kRegAudioOutputSourceMap, ((system << 4) | pair) & 0xFF, kHDMISourceMask,
                             kHDMISourceShift);
    uint32_t in = 0;
    uint32_t out = 0;
    // Both registers are looked up before the first write, so a failed lookup leaves the routing
    // unchanged.
    if (!HDMIAudioRegister(true, output, in) || !HDMIAudioRegister(false, output, out))
        return false;
    // Pair 6 becomes second half 1 and position 2. The writes run in this order and stop at the
    // first failure; the switch to 2-channel output comes last, once the source is in place.
    return WriteRegister(in, system, kHDMIInSystemMask, kHDMIInSystemShift) &&
           WriteRegister(out, pair >= 4 ? 1 : 0, Bit(kHDMIOutSecondHalfBit), kHDMIOutSecondHalfBit) &&
           WriteRegister(in, pair % 4, kHDMIInPairMask, kHDMIInPairShift) &&
           SetHDMIOutAudioChannels(HXR5_HDMIAudio2Channels, output);
}

bool CHXR5CardAudio::GetHDMIOutAudioSource2Channel(HXR5AudioChannelPair& pair, HXR5AudioSystem& system,
                                                   uint32_t output) {
    if (!IsHDMIOutput(output))
        return false;
    uint32_t a = 0;
    uint32_t b = 0;
    if (GetNumSupported(kVersionHDMI) <= kLastHDMISourceMapVersion) {
        if (!ReadField(kRegAudioOutputSourceMap, kHDMISourceMask, kHDMISourceShift, a))
            return false;
        // Pair 5 of system 2 is stored as 0x25 and comes back as pair 5, system 2.
        pair = HXR5AudioChannelPair(a & 0x7);
        system = HXR5AudioSystem(a >> 4);
        return true;
    }
    uint32_t in = 0;
    uint32_t out = 0;
    uint32_t secondHalf = 0;
    if (!HDMIAudioRegister(true, output, in) || !HDMIAudioRegister(false, output, out) ||
        !ReadField(in, kHDMIInSystemMask, kHDMIInSystemShift, a) ||
        !ReadField(out, Bit(kHDMIOutSecondHalfBit), kHDMIOutSecondHalfBit, secondHalf) ||
        !ReadField(in, kHDMIInPairMask, kHDMIInPairShift, b))
        return false;
    system = HXR5AudioSystem(a);
    // Puts the pair together from its two registers: second half 1 and position 2 give pair 6.
    pair = HXR5AudioChannelPair(4 * secondHalf + b);
    return true;
}

bool CHXR5CardAudio::SetHDMIOutAudioSource8Channel(HXR5AudioChannelQuad quad, HXR5AudioSystem system, uint32_t output) {
    if (quad > 15 || !IsSystem(system) || !IsHDMIOutput(output))
        return false;
    if (GetNumSupported(kVersionHDMI) <= kLastHDMISourceMapVersion) {
        // Older hardware takes two neighbouring quarters of a system's channels, one in each half
        // of the byte. System 1 with quad 1 gives low 6 and high 7, so the byte is 0x76.
        const uint32_t low = system * 4 + (quad == 0 ? 0 : 2);
        const uint32_t high = low + 1;
        return WriteRegister(kRegAudioOutputSourceMap, ((high << 4) | low) & 0xFF, kHDMISourceMask, kHDMISourceShift);
    }
    uint32_t in = 0;
    uint32_t out = 0;
    if (!HDMIAudioRegister(true, output, in) || !HDMIAudioRegister(false, output, out))
        return false;
    // Eight channels need no position within the half, so the pair field is not written. Quad 1
    // selects the second half, and the channel count is switched last.
    return WriteRegister(in, system, kHDMIInSystemMask, kHDMIInSystemShift) &&
           WriteRegister(out, quad == 1 ? 1 : 0, Bit(kHDMIOutSecondHalfBit), kHDMIOutSecondHalfBit) &&
           SetHDMIOutAudioChannels(HXR5_HDMIAudio8Channels, output);
}

bool CHXR5CardAudio::GetHDMIOutAudioSource8Channel(HXR5AudioChannelQuad& quad, HXR5AudioSystem& system,
                                                   uint32_t output) {
    if (!IsHDMIOutput(output))
        return false;
    uint32_t a = 0;
    if (GetNumSupported(kVersionHDMI) <= kLastHDMISourceMapVersion) {
        if (!ReadField(kRegAudioOutputSourceMap, kHDMISourceMask, kHDMISourceShift, a))
            return false;
        // The low half of the byte is enough. From 0x76 the two lowest bits are 2, which means
        // quad 1, and the two above them give system 1.
        quad = HXR5AudioChannelQuad((a & 0x3) != 0 ? 1 : 0);
        system = HXR5AudioSystem((a >> 2) & 0x3);
        return true;
    }
    uint32_t in = 0;
    uint32_t out = 0;
    uint32_t secondHalf = 0;
    if (!HDMIAudioRegister(true, output, in) || !HDMIAudioRegister(false, output, out) ||
        !ReadField(out, Bit(kHDMIOutSecondHalfBit), kHDMIOutSecondHalfBit, secondHalf) ||
        !ReadField(in, kHDMIInSystemMask, kHDMIInSystemShift, a))
        return false;
    // The second-half bit is the quad itself, 0 or 1.
    quad = HXR5AudioChannelQuad(secondHalf);
    system = HXR5AudioSystem(a);
    return true;
}
