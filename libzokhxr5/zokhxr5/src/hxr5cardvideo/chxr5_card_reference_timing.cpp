// CHXR5CardVideo: the reference the outputs are timed against, the frame-pulse
// reference, when register writes take effect, and the horizontal and
// vertical output timing offsets.
#include "chxr5_card_video.h"
#include "hxr5_device_features.h"

namespace {

// kRegGlobalControl bits 10-12: the reference code.
constexpr uint32_t kReferenceMask = 0x1C00;
constexpr uint32_t kReferenceShift = 10;
// kRegGlobalControl2: bit 0 selects the second bank of codes, bit 1 PCR (1) or PTP (0).
constexpr uint32_t kReferenceBankBit = 0;
// Bit numbers, not masks: WriteBits takes them as they are, while ReadFlag needs the mask 1u <<
// bit beside the shift.
constexpr uint32_t kReferencePCRBit = 1;
// kRegGlobalControl3: frame pulse enable and its reference.
constexpr uint32_t kFramePulseEnableBit = 6;
constexpr uint32_t kFramePulseSourceMask = 0xF00;
constexpr uint32_t kFramePulseSourceShift = 8;
// The channel's global control register bits 20-21.
constexpr uint32_t kWriteModeMask = 0x300000;
constexpr uint32_t kWriteModeShift = 20;

// Output timing: register values of the defaults and limits.
constexpr int32_t kHDefault = 4096, kHMin = 2048, kHMax = 6144;
constexpr int32_t kVDefault = 2048, kVMin = 1024, kVMax = 3072;
// Polls of kRegLineCount while a horizontal step of one settles.
constexpr uint32_t kLineCountPolls = 1000001;

// How a reference source is coded: the 3-bit code, the bank bit and the PCR bit.
struct ReferenceCode {
    uint32_t code;
    uint32_t bank;
    // Matters only in the second bank with codes 4 and 5, where it tells PCR from PTP.
    uint32_t pcr;
};

// HDMI inputs 2-4 reuse codes 4, 6 and 7 of the first bank, so the code alone cannot name the
// source; GetReference settles it by device. The default branch uses the enumerator value itself
// as the code, so the sources that reach it must keep values that fit in three bits.
ReferenceCode CodeOf(HXR5ReferenceSource source) {
    switch (source) {
    case HXR5_REFERENCE_INPUT5:
    case HXR5_REFERENCE_INPUT6:
    case HXR5_REFERENCE_INPUT7:
    case HXR5_REFERENCE_INPUT8: return {uint32_t(source) - HXR5_REFERENCE_INPUT5, 1, 0};
    case HXR5_REFERENCE_SFP1_PCR: return {4, 1, 1};
    case HXR5_REFERENCE_SFP1_PTP: return {4, 1, 0};
    case HXR5_REFERENCE_SFP2_PCR: return {5, 1, 1};
    case HXR5_REFERENCE_SFP2_PTP: return {5, 1, 0};
    case HXR5_REFERENCE_HDMI_INPUT2: return {4, 0, 0};
    case HXR5_REFERENCE_HDMI_INPUT3: return {6, 0, 0};
    case HXR5_REFERENCE_HDMI_INPUT4: return {7, 0, 0};
    default: return {uint32_t(source), 0, 0};
    }
}

// Takes 64 bits so that a default plus or minus an extreme offset cannot overflow before it is
// limited.
int32_t Clamp(int64_t value, int32_t low, int32_t high) {
    return int32_t(value < low ? low : value > high ? high : value);
}

}  // namespace

bool CHXR5CardVideo::SetReference(HXR5ReferenceSource source, bool keepFramePulse) {
    // Checked before the first write, so a refused source changes no register.
    if (source > HXR5_REFERENCE_HDMI_INPUT4)
        return false;  // no code
    if (IsSupported(kFeature32) && source == HXR5_REFERENCE_EXTERNAL)
        SetLTCInputEnable(false);
    // The frame pulse goes off with a new reference unless the caller asks to keep it; its source
    // field stays as it was.
    if (IsSupported(kFeatureFramePulse) && !keepFramePulse)
        SetFramePulseEnable(false);
    const ReferenceCode code = CodeOf(source);
    const bool ipVideo = IsSupported(kFeatureIPVideo);
    // The bank and PCR bits select among the codes: they must take too.
    bool ok = true;
    if (ipVideo)
        ok = WriteBits({{kRegGlobalControl2, kReferencePCRBit, code.pcr}});
    // Written even when the bank is 0: a stale 1 would turn code 2, input 2, into input 7. The
    // write stands left of && so that it runs even if the PCR write failed, while ok remembers the
    // failure.
    if (GetNumSupported(kQuantity2009) > 4 || ipVideo || IsSupported(kFeature124))
        ok = WriteBits({{kRegGlobalControl2, kReferenceBankBit, code.bank}}) && ok;
    return WriteRegister(kRegGlobalControl, code.code, kReferenceMask, kReferenceShift) && ok;
}

// Builds the answer in steps: the code as a plain source, then the bank and PCR bits, then the
// selector register where the device has one, and last the HDMI device's names. A later step
// overrides the earlier ones.
bool CHXR5CardVideo::GetReference(HXR5ReferenceSource& source) {
    source = HXR5_REFERENCE_EXTERNAL;
    uint32_t code = 0;
    bool result = ReadField(kRegGlobalControl, kReferenceMask, kReferenceShift, code);
    if (result)
        source = HXR5ReferenceSource(code);
    const bool ipVideo = IsSupported(kFeatureIPVideo);
    const bool ipSelector = IsSupported(kFeature124);
    if (result && (GetNumSupported(kQuantity2009) > 4 || ipVideo) && !ipSelector) {
        // Without the bank bit the code would name another source.
        bool bank = false;
        result = ReadFlag(kRegGlobalControl2, 1u << kReferenceBankBit, kReferenceBankBit, bank);
        bool pcr = false;
        if (result && bank && ipVideo && (code == 4 || code == 5))
            result = ReadFlag(kRegGlobalControl2, 1u << kReferencePCRBit, kReferencePCRBit, pcr);
        if (result && bank) {
            // Codes 0-3 count up from input 5, so code 2 gives input 7.
            if (code <= 3)
                source = HXR5ReferenceSource(HXR5_REFERENCE_INPUT5 + code);
            else if (code == 4)
                source = pcr ? HXR5_REFERENCE_SFP1_PCR : HXR5_REFERENCE_SFP1_PTP;
            else if (code == 5)
                source = pcr ? HXR5_REFERENCE_SFP2_PCR : HXR5_REFERENCE_SFP2_PTP;
        }
    }
    // Here the selector decides both the source and the return value; values other than 1 and 2
    // mean free run.
    if (ipSelector) {
        uint32_t selector = 0;
        result = ReadField(kRegIPReferenceSelect, 0xFFFFFFFF, 0, selector);
        source = selector == 1   ? HXR5_REFERENCE_SFP1_PCR
                 : selector == 2 ? HXR5_REFERENCE_SFP2_PCR
                                 : HXR5_REFERENCE_FREERUN;
    }
    // This device uses the codes under other names: analog input 1, input 3 and input 4 stand for
    // HDMI inputs 2, 3 and 4.
    if (GetDeviceID() == DEVICE_ID_TIBUHDMI) {
        if (source == HXR5_REFERENCE_ANALOG_INPUT1)
            source = HXR5_REFERENCE_HDMI_INPUT2;
        else if (source == HXR5_REFERENCE_INPUT3)
            source = HXR5_REFERENCE_HDMI_INPUT3;
        else if (source == HXR5_REFERENCE_INPUT4)
            source = HXR5_REFERENCE_HDMI_INPUT4;
    }
    return result;
}

bool CHXR5CardVideo::SetFramePulseEnable(bool on) {
    return IsSupported(kFeatureFramePulse) && WriteBits({{kRegGlobalControl3, kFramePulseEnableBit, on}});
}

bool CHXR5CardVideo::GetFramePulseEnable(bool& on) {
    on = false;
    return IsSupported(kFeatureFramePulse) &&
           ReadFlag(kRegGlobalControl3, 1u << kFramePulseEnableBit, kFramePulseEnableBit, on);
}

bool CHXR5CardVideo::SetFramePulseReference(HXR5ReferenceSource source) {
    return IsSupported(kFeatureFramePulse) &&
           WriteRegister(kRegGlobalControl3, source, kFramePulseSourceMask, kFramePulseSourceShift);
}

bool CHXR5CardVideo::GetFramePulseReference(HXR5ReferenceSource& source) {
    source = HXR5_REFERENCE_EXTERNAL;
    uint32_t value = 0;
    if (!IsSupported(kFeatureFramePulse) ||
        !ReadField(kRegGlobalControl3, kFramePulseSourceMask, kFramePulseSourceShift, value))
        return false;
    source = HXR5ReferenceSource(value);
    return true;
}

// Three routes: the given channel's register in independent mode, the main register on devices
// without that mode, otherwise the register of each frame store. A write that fails ends the last
// route early, with the stores before it already switched.
bool CHXR5CardVideo::SetRegisterWriteMode(HXR5RegWriteMode mode, HXR5Channel channel) {
    if (IsInvalidChannel(channel))
        return false;
    if (IsIndependentChannelMode())
        return WriteRegister(kGlobalControlRegisters[channel], mode, kWriteModeMask, kWriteModeShift);
    if (!IsSupported(kFeatureIndependentChannelMode))
        return WriteRegister(kRegGlobalControl, mode, kWriteModeMask, kWriteModeShift);
    // Every frame store keeps a copy of the mode.
    for (uint32_t c = 0; c < GetNumSupported(kCountFrameStores) && c < kGlobalControlRegisters.size(); ++c)
        if (!WriteRegister(kGlobalControlRegisters[c], mode, kWriteModeMask, kWriteModeShift))
            return false;
    return true;
}

bool CHXR5CardVideo::GetRegisterWriteMode(HXR5RegWriteMode& mode, HXR5Channel channel) {
    mode = HXR5_REGWRITE_SYNCTOFIELD;
    uint32_t reg = 0;
    uint32_t value = 0;
    if (IsInvalidChannel(channel) || !GlobalControlRegisterOf(channel, reg) ||
        !ReadField(reg, kWriteModeMask, kWriteModeShift, value))
        return false;
    mode = HXR5RegWriteMode(value);
    return true;
}

// The format serves only as a condition: the limits are the same for all formats, but if channel
// 1's format cannot be read the call fails and leaves the outputs untouched.
bool CHXR5CardVideo::GetOutputTimingLimits(uint32_t& hDefault, uint32_t& hMin, uint32_t& hMax, uint32_t& vDefault,
                                           uint32_t& vMin, uint32_t& vMax) {
    HXR5VideoFormat format = HXR5_FORMAT_UNKNOWN;
    if (!GetVideoFormat(format, HXR5_CHANNEL1))
        return false;
    hDefault = kHDefault, hMin = kHMin, hMax = kHMax;
    vDefault = kVDefault, vMin = kVMin, vMax = kVMax;
    return true;
}

// The limits call makes the setter fail early when the format is unreadable; the arithmetic uses
// the constants. The offset counts from 4096, is added or subtracted depending on the device, and
// is then limited: +10000 on an adding device gives 6144.
bool CHXR5CardVideo::SetHorizontalTimingOffset(int32_t offset, uint32_t output) {
    uint32_t hDefault, hMin, hMax, vDefault, vMin, vMax;
    if (!GetOutputTimingLimits(hDefault, hMin, hMax, vDefault, vMin, vMax))
        return false;
    const bool plus = HXR5DeviceFeature1(GetDeviceID());
    const int32_t target = Clamp(plus ? int64_t(kHDefault) + offset : int64_t(kHDefault) - offset, kHMin, kHMax);
    uint32_t value = 0;
    if (!GetOutputTimingControl(value, output))
        return false;
    // The vertical half shares the register and must be written back unchanged.
    const uint32_t upper = value & 0xFFFF0000;
    const int32_t h = int32_t(value & 0xFFFF);
    if (target == h)
        return true;
    // From 4096 to 4097 the register first takes 4099, three away, and from 4097 to 4096 it first
    // takes 4094.
    if (target == h + 1 || h == target + 1) {
        // A step of one goes by way of a step of three, one line apart.
        const int32_t first = target == h + 1 ? target + 2 : target - 2;
        if (!SetOutputTimingControl(upper | uint32_t(first), output))
            return false;
        // Read after the first write, so that a changed count means the line has moved on since
        // then.
        uint32_t start = 0;
        if (!ReadRegister(kRegLineCount, start))
            return false;
        bool moved = false;
        // The bound ends the wait if the counter stands still; the call then fails and the
        // register keeps the intermediate value.
        for (uint32_t poll = 0; poll < kLineCountPolls && !moved; ++poll) {
            uint32_t now = 0;
            if (!ReadRegister(kRegLineCount, now))
                return false;
            moved = now != start;
        }
        if (!moved)
            return false;
    }
    return SetOutputTimingControl(upper | uint32_t(target), output);
}

// Reverses the setter's arithmetic, so an offset that was limited reads back limited: 10000
// returns as 2048.
bool CHXR5CardVideo::GetHorizontalTimingOffset(int32_t& offset, uint32_t output) {
    uint32_t hDefault, hMin, hMax, vDefault, vMin, vMax;
    uint32_t value = 0;
    if (!GetOutputTimingLimits(hDefault, hMin, hMax, vDefault, vMin, vMax) || !GetOutputTimingControl(value, output))
        return false;
    const int32_t h = int32_t(value & 0xFFFF);
    offset = HXR5DeviceFeature1(GetDeviceID()) ? h - kHDefault : kHDefault - h;
    return true;
}

// Unlike the horizontal setter, this one writes in a single step, and also when the value does not
// change.
bool CHXR5CardVideo::SetVerticalTimingOffset(int32_t offset, uint32_t output) {
    uint32_t hDefault, hMin, hMax, vDefault, vMin, vMax;
    if (!GetOutputTimingLimits(hDefault, hMin, hMax, vDefault, vMin, vMax))
        return false;
    const bool plus = HXR5DeviceFeature1(GetDeviceID());
    const int32_t target = Clamp(plus ? int64_t(kVDefault) + offset : int64_t(kVDefault) - offset, kVMin, kVMax);
    uint32_t value = 0;
    if (!GetOutputTimingControl(value, output))
        return false;
    return SetOutputTimingControl(uint32_t(target) << 16 | (value & 0xFFFF), output);
}

bool CHXR5CardVideo::GetVerticalTimingOffset(int32_t& offset, uint32_t output) {
    uint32_t hDefault, hMin, hMax, vDefault, vMin, vMax;
    uint32_t value = 0;
    if (!GetOutputTimingLimits(hDefault, hMin, hMax, vDefault, vMin, vMax) || !GetOutputTimingControl(value, output))
        return false;
    const int32_t v = int32_t(value >> 16);
    offset = HXR5DeviceFeature1(GetDeviceID()) ? v - kVDefault : kVDefault - v;
    return true;
}

// Outside independent mode a valid output index selects nothing: the same value goes to the main
// register and, where the device has independent mode, to the copies too.
bool CHXR5CardVideo::SetOutputTimingControl(uint32_t value, uint32_t output) {
    const uint16_t index = uint16_t(output);
    if (IsInvalidSDIOutputIndex(index) || index >= kOutputTimingRegisters.size())
        return false;
    if (IsIndependentChannelMode())
        return WriteRegister(kOutputTimingRegisters[index], value);
    if (!IsSupported(kFeatureIndependentChannelMode))
        return WriteRegister(kRegOutputTimingControl, value);
    // Every output keeps a copy, the last channel's first.
    const uint32_t channels = GetNumSupported(kQuantity2009);
    // Index of the last copy, one less than the channel count for 8, 4 and 2; other counts write
    // the main register alone.
    const uint32_t copies = channels == 8 ? 7 : channels == 4 ? 3 : channels == 2 ? 1 : 0;
    bool ok = true;
    // Stops at 1, as the main register follows last. A failed copy does not stop the others but
    // makes the result false.
    for (uint32_t i = copies; i >= 1; --i)
        ok = WriteRegister(kOutputTimingRegisters[i], value) && ok;
    return WriteRegister(kRegOutputTimingControl, value) && ok;
}

// Outside independent mode the main register answers for every valid output, matching the setter,
// which gives it the same value as the copies.
bool CHXR5CardVideo::GetOutputTimingControl(uint32_t& value, uint32_t output) {
    const uint16_t index = uint16_t(output);
    if (IsInvalidSDIOutputIndex(index) || index >= kOutputTimingRegisters.size())
        return false;
    const uint32_t reg = IsIndependentChannelMode() ? kOutputTimingRegisters[index] : kRegOutputTimingControl;
    return ReadField(reg, 0xFFFFFFFF, 0, value);
}
