// CHXR5CardVideo: the mixer/keyers (inputs, mode, coefficient, mattes, VANC
// source) and the output video limiting of the first video processing
// register. A mixer index at or above kCountMixers is refused before any
// report or register access.
#include "chxr5_card_video.h"
#include "hxr5_hex.h"
#include "zok_debug.h"

namespace {

// Fields of the video processing control register.
constexpr uint32_t kLimitingMask = 0x1800;  // first register only
// Each shift is the position of its mask's lowest bit, so a mask and its shift must change
// together. For limiting, 0x1800 covers bits 11 and 12, and a register value of 0x1000 reads back
// as 2.
constexpr uint32_t kLimitingShift = 11;
// The constants ending in Bit are bit positions, not masks. Setters hand the position to
// WriteBits, while getters build the mask as 1u shifted by it.
constexpr uint32_t kVancFromFGBit = 13;
constexpr uint32_t kBit14 = 14;
constexpr uint32_t kFGMatteBit = 18;
constexpr uint32_t kBGMatteBit = 19;
constexpr uint32_t kFGInputMask = 0x300000;
constexpr uint32_t kFGInputShift = 20;
constexpr uint32_t kBGInputMask = 0xC00000;
constexpr uint32_t kBGInputShift = 22;
constexpr uint32_t kModeMask = 0x3000000;
constexpr uint32_t kModeShift = 24;
constexpr uint32_t kBit26 = 26;
// The polarity is inverted: a set bit means the inputs are not in sync.
constexpr uint32_t kNotInSyncBit = 27;

// The flat matte register: Cb in bits 0-9, Y - 64 in 10-19, Cr in 20-29.
constexpr uint32_t kMatteCodeMask = 0x3FF;
// Added back when a matte is read, so the ten-bit luma code 0 to 1023 stands for Y 64 to 1087.
constexpr uint32_t kMatteBlack = 64;

// Source lines of the reports, as readers of the debug log know them.
constexpr int32_t kLineVancFromFG = 2923;
constexpr int32_t kLineFGInput = 2944;
constexpr int32_t kLineBGInput = 2967;
constexpr int32_t kLineMode = 2990;
constexpr int32_t kLineCoefficient = 3014;
constexpr int32_t kLineMatte = 3106;

std::string Hex3(uint32_t value) { return HXR5Hex(value, 3); }

// Within the device's mixers and the four-entry register tables.
bool IsMixer(CHXR5CardVideo& card, uint16_t mixer) {
    // Both bounds matter. The table size keeps the register lookups in range whatever count the
    // device gives, and the device count refuses mixers the card lacks. Callers must test this
    // before they index a register table.
    return mixer < kVideoProcessingRegisters.size() && mixer < card.GetNumSupported(kCountMixers);
}

}  // namespace

bool CHXR5CardVideo::SetVideoLimiting(HXR5VideoLimiting limiting) {
    // Uses the real source line, unlike the mixer setters with their fixed numbers, so the
    // reported line moves when code above it is edited.
    ReportSetting(ZOK_DebugSeverity_Info, __LINE__, "SetVideoLimiting",
                  QuotedDisplayName() + " set to " + HXR5VideoLimitingToString(limiting, false));
    // Goes through mask and shift so that the mixer fields in the same register keep their values.
    // There is no mixer argument because only the first register has this field.
    return WriteRegister(kRegVidProc1Control, limiting, kLimitingMask, kLimitingShift);
}

// On a failed read the caller's value is left untouched, whereas the mixer getters reset their
// output before they do anything else.
bool CHXR5CardVideo::GetVideoLimiting(HXR5VideoLimiting& limiting) {
    uint32_t value = 0;
    if (!ReadField(kRegVidProc1Control, kLimitingMask, kLimitingShift, value))
        return false;
    limiting = HXR5VideoLimiting(value);
    return true;
}

bool CHXR5CardVideo::SetMixerVancOutputFromForeground(uint16_t mixer, bool fromForeground) {
    if (!IsMixer(*this, mixer))
        return false;
    // The index is zero-based but reports count from one, so mixer 0 is logged as Mixer1.
    ReportSetting(
        ZOK_DebugSeverity_Info, kLineVancFromFG, "SetMixerVancOutputFromForeground",
        QuotedDisplayName() + " Mixer" + std::to_string(mixer + 1) + ": Vanc from " + (fromForeground ? "FG" : "BG"));
    return WriteBits({{kVideoProcessingRegisters[mixer], kVancFromFGBit, fromForeground}});
}

bool CHXR5CardVideo::GetMixerVancOutputFromForeground(uint16_t mixer, bool& fromForeground) {
    // Cleared before the index check, so a refused mixer also leaves a defined value. The && then
    // keeps the register table from being indexed with a bad mixer.
    fromForeground = false;
    return IsMixer(*this, mixer) &&
           ReadFlag(kVideoProcessingRegisters[mixer], 1u << kVancFromFGBit, kVancFromFGBit, fromForeground);
}

bool CHXR5CardVideo::SetMixerFGInputControl(uint16_t mixer, HXR5MixerInputControl control) {
    if (!IsMixer(*this, mixer))
        return false;
    ReportSetting(ZOK_DebugSeverity_Info, kLineFGInput, "SetMixerFGInputControl",
                  QuotedDisplayName() + " Mixer" + std::to_string(mixer + 1) +
                      ": FG input ctrl=" + HXR5MixerInputControlToString(control, false));
    // The field takes two bits, so a control value of 2 becomes 0x200000 and the background field
    // just above it is not disturbed.
    return WriteRegister(kVideoProcessingRegisters[mixer], control, kFGInputMask, kFGInputShift);
}

bool CHXR5CardVideo::GetMixerFGInputControl(uint16_t mixer, HXR5MixerInputControl& control) {
    // The INVALID value is 3, which the two-bit field can also hold. Only the return value
    // therefore tells a failed read from a register that contains 3.
    control = HXR5MIXERINPUTCONTROL_INVALID;
    uint32_t value = 0;
    if (!IsMixer(*this, mixer) || !ReadField(kVideoProcessingRegisters[mixer], kFGInputMask, kFGInputShift, value))
        return false;
    control = HXR5MixerInputControl(value);
    return true;
}

bool CHXR5CardVideo::SetMixerBGInputControl(uint16_t mixer, HXR5MixerInputControl control) {
    if (!IsMixer(*this, mixer))
        return false;
    ReportSetting(ZOK_DebugSeverity_Info, kLineBGInput, "SetMixerBGInputControl",
                  QuotedDisplayName() + " Mixer" + std::to_string(mixer + 1) +
                      ": BG input ctrl=" + HXR5MixerInputControlToString(control, false));
    // Same encoding as the foreground field but two bits higher: a control value of 1 becomes
    // 0x400000.
    return WriteRegister(kVideoProcessingRegisters[mixer], control, kBGInputMask, kBGInputShift);
}

bool CHXR5CardVideo::GetMixerBGInputControl(uint16_t mixer, HXR5MixerInputControl& control) {
    control = HXR5MIXERINPUTCONTROL_INVALID;
    uint32_t value = 0;
    if (!IsMixer(*this, mixer) || !ReadField(kVideoProcessingRegisters[mixer], kBGInputMask, kBGInputShift, value))
        return false;
    control = HXR5MixerInputControl(value);
    return true;
}

bool CHXR5CardVideo::SetMixerMode(uint16_t mixer, HXR5MixerMode mode) {
    if (!IsMixer(*this, mixer))
        return false;
    ReportSetting(
        ZOK_DebugSeverity_Info, kLineMode, "SetMixerMode",
        QuotedDisplayName() + " Mixer" + std::to_string(mixer + 1) + ": mode=" + HXR5MixerModeToString(mode, false));
    // The mode fills bits 24 and 25, directly below the status bits 26 and 27, so the mask must
    // not grow upwards. Mode 3 is written as 0x3000000.
    return WriteRegister(kVideoProcessingRegisters[mixer], mode, kModeMask, kModeShift);
}

bool CHXR5CardVideo::GetMixerMode(uint16_t mixer, HXR5MixerMode& mode) {
    // This INVALID value is 4, which does not fit the two-bit field, so a successful read cannot
    // produce it.
    mode = HXR5MIXERMODE_INVALID;
    uint32_t value = 0;
    if (!IsMixer(*this, mixer) || !ReadField(kVideoProcessingRegisters[mixer], kModeMask, kModeShift, value))
        return false;
    mode = HXR5MixerMode(value);
    return true;
}

bool CHXR5CardVideo::SetMixerCoefficient(uint16_t mixer, uint32_t coefficient) {
    if (!IsMixer(*this, mixer))
        return false;
    ReportSetting(ZOK_DebugSeverity_Info, kLineCoefficient, "SetMixerCoefficient",
                  QuotedDisplayName() + " Mixer" + std::to_string(mixer + 1) + ": mixCoeff=" + HXR5Hex8(coefficient));
    // The coefficient has a register of its own and is written whole, with no mask and no range
    // check.
    return WriteRegister(kMixerCoefficientRegisters[mixer], coefficient);
}

bool CHXR5CardVideo::GetMixerCoefficient(uint16_t mixer, uint32_t& coefficient) {
    coefficient = 0;
    return IsMixer(*this, mixer) && ReadField(kMixerCoefficientRegisters[mixer], 0xFFFFFFFF, 0, coefficient);
}

bool CHXR5CardVideo::GetMixerInputsInSync(uint16_t mixer, bool& inSync) {
    inSync = false;
    // Starts as true and is inverted only after a successful read, so on failure inSync stays
    // false and the caller is not told of a sync that was never seen.
    bool notInSync = true;
    if (!IsMixer(*this, mixer) ||
        !ReadFlag(kVideoProcessingRegisters[mixer], 1u << kNotInSyncBit, kNotInSyncBit, notInSync))
        return false;
    inSync = !notInSync;
    return true;
}

bool CHXR5CardVideo::GetMixerFGMatteEnabled(uint16_t mixer, bool& on) {
    on = false;
    return IsMixer(*this, mixer) && ReadFlag(kVideoProcessingRegisters[mixer], 1u << kFGMatteBit, kFGMatteBit, on);
}

bool CHXR5CardVideo::SetMixerFGMatteEnabled(uint16_t mixer, bool on) {
    // The matte switches write one bit and make no report, unlike the input, mode and colour
    // setters.
    return IsMixer(*this, mixer) && WriteBits({{kVideoProcessingRegisters[mixer], kFGMatteBit, on}});
}

bool CHXR5CardVideo::GetMixerBGMatteEnabled(uint16_t mixer, bool& on) {
    on = false;
    return IsMixer(*this, mixer) && ReadFlag(kVideoProcessingRegisters[mixer], 1u << kBGMatteBit, kBGMatteBit, on);
}

bool CHXR5CardVideo::SetMixerBGMatteEnabled(uint16_t mixer, bool on) {
    return IsMixer(*this, mixer) && WriteBits({{kVideoProcessingRegisters[mixer], kBGMatteBit, on}});
}

bool CHXR5CardVideo::GetMixerMatteColor(uint16_t mixer, HXR5MatteColor& color) {
    // The default colour replaces the caller's value first and is what remains after a refusal or
    // a failed read.
    color = HXR5MatteColor();
    uint32_t packed = 0;
    if (!IsMixer(*this, mixer) || !ReadField(kFlatMatteRegisters[mixer], 0xFFFFFFFF, 0, packed))
        return false;
    color.fCb = uint16_t(packed & kMatteCodeMask);
    // Undoes the offset applied by SetMixerMatteColor. For 0x20000200 the luma code is 0, giving Y
    // 64, while Cb and Cr are both 0x200, or 512.
    color.fY = uint16_t(((packed >> 10) & kMatteCodeMask) + kMatteBlack);
    color.fCr = uint16_t((packed >> 20) & kMatteCodeMask);
    return true;
}

bool CHXR5CardVideo::SetMixerMatteColor(uint16_t mixer, const HXR5MatteColor& color) {
    if (!IsMixer(*this, mixer))
        return false;
    // Luma below black is stored as code 0. Without the comparison the unsigned subtraction would
    // wrap: Y 40 would give 40 - 64, masked to 1000, a very bright code. Y 1023 is stored as 959.
    const uint32_t y = color.fY < kMatteBlack ? 0 : (color.fY - kMatteBlack) & kMatteCodeMask;
    // Chroma has no offset; only its low ten bits are kept, so that an oversized value cannot
    // spill into the neighbouring field. 0xFFFF becomes 0x3FF.
    const uint32_t cb = color.fCb & kMatteCodeMask;
    const uint32_t cr = color.fCr & kMatteCodeMask;
    // With Y code 959 (0x3BF) and both chroma codes 0x3FF this gives 0x3FF00000 | 0xEFC00 | 0x3FF
    // = 0x3FFEFFFF.
    const uint32_t packed = cr << 20 | y << 10 | cb;
    const uint32_t reg = kFlatMatteRegisters[mixer];
    // Logs the codes as stored, not the caller's colour, so Y 64 appears as 0.
    ReportSetting(ZOK_DebugSeverity_Info, kLineMatte, "SetMixerMatteColor",
                  QuotedDisplayName() + " Mixer" + std::to_string(mixer + 1) + ": set to YCbCr=" + std::to_string(y) +
                      "|" + std::to_string(cb) + "|" + std::to_string(cr) + ":" + Hex3(y) + "|" + Hex3(cb) + "|" +
                      Hex3(cr) + ", write " + HXR5Hex8(packed) + " into reg " + std::to_string(reg));
    return WriteRegister(reg, packed);
}

bool CHXR5CardVideo::GetMixerControlBit26(uint16_t mixer, bool& value) {
    value = false;
    return IsMixer(*this, mixer) && ReadFlag(kVideoProcessingRegisters[mixer], 1u << kBit26, kBit26, value);
}

bool CHXR5CardVideo::SetMixerControlBit14(uint16_t mixer, bool value) {
    return IsMixer(*this, mixer) && WriteBits({{kVideoProcessingRegisters[mixer], kBit14, value}});
}

bool CHXR5CardVideo::GetMixerControlBit14(uint16_t mixer, bool& value) {
    value = false;
    return IsMixer(*this, mixer) && ReadFlag(kVideoProcessingRegisters[mixer], 1u << kBit14, kBit14, value);
}
