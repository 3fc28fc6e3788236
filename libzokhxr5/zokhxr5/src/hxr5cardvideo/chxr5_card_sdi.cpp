// CHXR5CardVideo: the SDI ports' plain register fields: output standard, link
// speed, audio systems and spare bits; transmit direction of bidirectional
// ports; 3Gb-to-3Ga conversion and the 3G status of inputs; the bypass relays
// and their watchdog; the receivers' status and error counts.
#include <array>

#include "chxr5_card_video.h"

namespace {

// SDI output control register fields.
constexpr uint32_t kOutStandardMask = 0x7;
// Lies just above the three bits of the standard code, so the code and this mode bit are written
// separately without disturbing each other.
constexpr uint32_t kOut2Kx1080Bit = 3;
constexpr uint32_t kOut6GBit = 16;
constexpr uint32_t kOut12GBit = 17;
// The link speed setters clear this bit or the 6G bit before writing the other; the 6G getter
// treats both bits set as 12G.
constexpr uint32_t kOut3GBit = 24;
constexpr uint32_t kOut3GbBit = 25;
// The audio system of each data stream: bits of weight 4, 2 and 1.
constexpr std::array<uint32_t, 3> kDS1AudioSystemBits = {18, 28, 30};
// Each bit lies one above the DS1 bit of the same weight. System 5 is 4 + 1, so it sets bits 18
// and 30 for DS1 and bits 19 and 31 for DS2.
constexpr std::array<uint32_t, 3> kDS2AudioSystemBits = {19, 29, 31};

// Transmit enable of outputs 1..8 in kRegSDITransmitControl.
constexpr std::array<uint32_t, 8> kTransmitEnableBits = {28, 29, 30, 31, 24, 25, 26, 27};

// The byte of SDI input 1..8 in the input 3G status registers.
constexpr std::array<HXR5RegisterField, 8> kSDIInput3GStatusBytes = {{
    {kRegSDIInput3GStatus, 0xFF, 0},
    {kRegSDIInput3GStatus, 0xFF00, 8},
    {kRegSDIInput3GStatus2, 0xFF, 0},
    {kRegSDIInput3GStatus2, 0xFF00, 8},
    {kRegSDI5678Input3GStatus, 0xFF, 0},
    {kRegSDI5678Input3GStatus, 0xFF00, 8},
    {kRegSDI5678Input3GStatus, 0xFF0000, 16},
    {kRegSDI5678Input3GStatus, 0xFF000000, 24},
}};
// Counted from the start of an input's own byte, not of the register; SDIInput3GStatusBit adds the
// byte's shift.
constexpr uint32_t k3GbTo3GaBit = 2;

// kRegSDIWatchdogControlStatus (bits per relay pair 0 and 1).
constexpr uint32_t kRelayManualControlBit = 0;
// The pair number is added to the manual control, watchdog enable and position bits, so pair 1 has
// its enable at bit 5 and its position at bit 9.
constexpr uint32_t kRelayWatchdogEnableBit = 4;
constexpr uint32_t kRelayPositionBit = 8;
// One bit for the whole watchdog; no pair number is added to it.
constexpr uint32_t kWatchdogStatusBit = 12;
// Differs from the 0 and 1 of a bit that was read, so a caller can tell a failed read from a real
// state.
constexpr uint32_t kRelayStateUnknown = 2;

// The receiver status register of an input.
constexpr uint32_t kReceiverLockedBit = 16;
// The lock and error bits share their register with the unlock tally, which takes up the low 16
// bits.
constexpr uint32_t kReceiverTRSErrorBit = 24;

}  // namespace

// Narrows an input's status byte to one bit of it. Input 5 with bit 2 starts from mask 0xFF00 and
// shift 8 and ends with shift 10 and mask 0x400. The bit must stay within 0..7, or it lands in the
// byte of another input. An input past the table returns false and leaves the field as it was.
bool CHXR5CardVideo::SDIInput3GStatusBit(uint32_t input, uint32_t bit, HXR5RegisterField& field) {
    if (input >= kSDIInput3GStatusBytes.size())
        return false;
    field = kSDIInput3GStatusBytes[input];
    field.shift += bit;
    // Built from the sum, so the shift has to be adjusted first; the byte mask copied from the
    // table is replaced.
    field.mask = 1u << field.shift;
    return true;
}

// This byte overlaps fields that have setters of their own: the 3G and 3Gb bits (24 and 25) and
// the weight 2 and weight 1 audio system bits of both data streams (28 to 31). Writing it replaces
// all of them at once.
bool CHXR5CardVideo::SetSDIOut1ControlHighByte(uint32_t value) {
    return WriteRegister(kRegSDIOut1Control, value, 0xFF000000, 24);
}
bool CHXR5CardVideo::GetSDIOut1ControlHighByte(uint32_t& value) {
    return ReadField(kRegSDIOut1Control, 0xFF000000, 24, value);
}
bool CHXR5CardVideo::SetSDIOut2ControlHighByte(uint32_t value) {
    return WriteRegister(kRegSDIOut2Control, value, 0xFF000000, 24);
}
bool CHXR5CardVideo::GetSDIOut2ControlHighByte(uint32_t& value) {
    return ReadField(kRegSDIOut2Control, 0xFF000000, 24, value);
}

// One refused output makes the result false, but what was written to the other outputs of the set
// stays.
bool CHXR5CardVideo::SetSDIOutputStandard(const HXR5ChannelSet& outputs, HXR5Standard standard) {
    return ForEachChannel(outputs,
                          [&](HXR5Channel output) { return SetSDIOutputStandard(uint32_t(output), standard); });
}

// Writes the standard code and the 2Kx1080 bit, but not the link speed. A four-times standard
// reads back as itself only if the 6G or 12G bit is set too: 14 goes out as code 0 and, without a
// link speed bit, comes back as 0.
bool CHXR5CardVideo::SetSDIOutputStandard(uint32_t output, HXR5Standard standard) {
    const uint16_t index = uint16_t(output);
    if (IsInvalidSDIOutputIndex(index) || index >= kSDIOutControlRegisters.size())
        return false;
    // The 2048-wide and four-times standards go out as their 1080 codes with
    // or without the 2Kx1080 mode.
    uint32_t code = standard;
    bool wide = false;
    switch (uint32_t(standard)) {
    case 6:
    case 9:
    case 11:
        // Standards 6, 9 and 11 leave the same register contents. On reading, the link speed
        // separates 6 from 9, while 11 cannot be told from 9.
        code = 4;
        wide = true;
        break;
    case 7:
    case 15:
        code = 0;
        wide = true;
        break;
    case 8:
    case 10: code = 4; break;
    case 14: code = 0; break;
    default: break;
    }
    // The code goes first. If that write fails the 2Kx1080 bit is left alone; if the second one
    // fails, the new code is already in the register.
    return WriteRegister(kSDIOutControlRegisters[index], code, kOutStandardMask, 0) &&
           SetSDIOut2Kx1080Enable(index, wide);
}

// Rebuilds the standard from the code, the 2Kx1080 bit and the link speed bits. A refused output
// index leaves the standard untouched, while a failed read of the code sets it to invalid.
bool CHXR5CardVideo::GetSDIOutputStandard(uint32_t output, HXR5Standard& standard) {
    const uint16_t index = uint16_t(output);
    if (IsInvalidSDIOutputIndex(index) || index >= kSDIOutControlRegisters.size())
        return false;
    uint32_t code = 0;
    if (!ReadField(kSDIOutControlRegisters[index], kOutStandardMask, 0, code)) {
        standard = HXR5_STANDARD_INVALID;
        return false;
    }
    bool wide = false, sixG = false, twelveG = false;
    // The first failed read stops the chain and the flags not yet read stay false. The standard is
    // still filled in from what is known, so it counts only when the result is true.
    const bool ok =
        GetSDIOut2Kx1080Enable(index, wide) && GetSDIOut6GEnable(index, sixG) && GetSDIOut12GEnable(index, twelveG);
    const bool quad = sixG || twelveG;
    // Only codes 0 and 4 have variants; other codes pass unchanged whatever the speed. Code 4 with
    // 2Kx1080 and 12G gives 9, and code 2 with 12G stays 2.
    if (code == 0)
        code = quad ? (wide ? 15 : 14) : (wide ? 7 : 0);
    else if (code == 4)
        code = quad ? (wide ? 9 : 8) : (wide ? 6 : 4);
    standard = HXR5Standard(code);
    return ok;
}

bool CHXR5CardVideo::SetSDITransmitEnable(const HXR5ChannelSet& outputs, bool on) {
    return ForEachChannel(outputs, [&](HXR5Channel output) { return SetSDITransmitEnable(uint32_t(output), on); });
}

// Outputs 0 to 3 use bits 28 to 31 and outputs 4 to 7 use bits 24 to 27, so the bit has to come
// from the table and not from adding the output number to a base.
bool CHXR5CardVideo::SetSDITransmitEnable(uint32_t output, bool on) {
    if (IsInvalidChannel(output))
        return false;
    // Succeeds without a register write, even when asked to turn transmission off;
    // GetSDITransmitEnable goes on reporting such ports as on.
    if (!IsSupported(kFeatureBiDirectionalSDI))
        return true;  // the ports only transmit
    if (output >= GetNumSupported(kCountSDIOutputs))
        return false;
    return WriteBit(kRegSDITransmitControl, kTransmitEnableBits[output], on);
}

bool CHXR5CardVideo::GetSDITransmitEnable(uint32_t output, bool& on) {
    if (IsInvalidChannel(output) || output >= GetNumSupported(kCountSDIOutputs))
        return false;
    if (!IsSupported(kFeatureBiDirectionalSDI)) {
        on = true;
        return true;
    }
    return ReadBit(kRegSDITransmitControl, kTransmitEnableBits[output], on);
}

// A port whose direction cannot be read is left out like one that receives, and the result is true
// either way.
bool CHXR5CardVideo::GetTransmitSDIs(HXR5ChannelSet& outputs) {
    outputs.clear();
    for (uint32_t output = 0; output < GetNumSupported(kCountSDIOutputs); ++output) {
        bool on = false;
        if (GetSDITransmitEnable(output, on) && on)
            outputs.insert(HXR5Channel(output));
    }
    return true;
}

// Shared by the 2Kx1080, 3G and 3Gb setters. The output is checked as a channel number only, not
// against the device's output count, and the check must come before the table lookup.
bool CHXR5CardVideo::SetSDIOutControlBit(uint32_t output, uint32_t bit, bool on) {
    return !IsInvalidChannel(output) && WriteBit(kSDIOutControlRegisters[output], bit, on);
}

bool CHXR5CardVideo::GetSDIOutControlBit(uint32_t output, uint32_t bit, bool& on) {
    return !IsInvalidChannel(output) && ReadBit(kSDIOutControlRegisters[output], bit, on);
}

bool CHXR5CardVideo::SetSDIOut2Kx1080Enable(uint32_t output, bool on) {
    return SetSDIOutControlBit(output, kOut2Kx1080Bit, on);
}
bool CHXR5CardVideo::GetSDIOut2Kx1080Enable(uint32_t output, bool& on) {
    return GetSDIOutControlBit(output, kOut2Kx1080Bit, on);
}
bool CHXR5CardVideo::SetSDIOut3GEnable(uint32_t output, bool on) { return SetSDIOutControlBit(output, kOut3GBit, on); }
bool CHXR5CardVideo::GetSDIOut3GEnable(uint32_t output, bool& on) { return GetSDIOutControlBit(output, kOut3GBit, on); }
bool CHXR5CardVideo::SetSDIOut3GbEnable(uint32_t output, bool on) {
    return SetSDIOutControlBit(output, kOut3GbBit, on);
}
bool CHXR5CardVideo::GetSDIOut3GbEnable(uint32_t output, bool& on) {
    return GetSDIOutControlBit(output, kOut3GbBit, on);
}

// Without per-channel TSI the 6G and 12G bits of every output are output 3's.
uint32_t CHXR5CardVideo::SDIOutLinkSpeedRegister(uint32_t output) {
    // On a device that shares the register, a speed set through one output changes what every
    // output reads back.
    return IsSupported(kFeatureChannelTsiMode) ? kSDIOutControlRegisters[output] : uint32_t(kRegSDIOut3Control);
}

bool CHXR5CardVideo::SetSDIOut6GEnable(uint32_t output, bool on) {
    if (IsInvalidChannel(output))
        return false;
    const uint32_t control = SDIOutLinkSpeedRegister(output);
    // The 12G bit is cleared even when 6G is being turned off, so switching 6G off also ends 12G.
    // If the clearing fails, the 6G bit is not touched.
    return WriteBit(control, kOut12GBit, false) && WriteBit(control, kOut6GBit, on);
}

bool CHXR5CardVideo::GetSDIOut6GEnable(uint32_t output, bool& on) {
    if (IsInvalidChannel(output))
        return false;
    const uint32_t control = SDIOutLinkSpeedRegister(output);
    bool sixG = false, twelveG = false;
    if (!ReadBit(control, kOut6GBit, sixG) || !ReadBit(control, kOut12GBit, twelveG))
        return false;
    // With both bits set the link counts as 12G and this reports false, although the read itself
    // succeeds.
    on = sixG && !twelveG;
    return true;
}

bool CHXR5CardVideo::SetSDIOut12GEnable(uint32_t output, bool on) {
    if (IsInvalidChannel(output))
        return false;
    const uint32_t control = SDIOutLinkSpeedRegister(output);
    // Mirrors the 6G setter: the other speed's bit goes first, and turning 12G off leaves neither
    // speed set.
    return WriteBit(control, kOut6GBit, false) && WriteBit(control, kOut12GBit, on);
}

bool CHXR5CardVideo::GetSDIOut12GEnable(uint32_t output, bool& on) {
    return !IsInvalidChannel(output) && ReadBit(SDIOutLinkSpeedRegister(output), kOut12GBit, on);
}

bool CHXR5CardVideo::SetSDIOutputAudioSystem(const HXR5ChannelSet& outputs, HXR5AudioSystem system, bool ds2) {
    return ForEachChannel(outputs, [&](HXR5Channel output) {
        return ds2 ? SetSDIOutputDS2AudioSystem(output, system) : SetSDIOutputAudioSystem(output, system);
    });
}

// Both data streams come through here and differ only in the bit table. The system is checked
// against the device's own quantity, so a device with two systems refuses system 2 although three
// bits could hold it.
bool CHXR5CardVideo::SetSDIAudioSystemField(uint32_t output, bool ds2, HXR5AudioSystem system) {
    if (output >= GetNumSupported(kCountSDIOutputs) || output >= kSDIOutControlRegisters.size() ||
        system >= GetNumSupported(kQuantity2046))
        return false;
    const std::array<uint32_t, 3>& bits = ds2 ? kDS2AudioSystemBits : kDS1AudioSystemBits;
    const uint32_t control = kSDIOutControlRegisters[output];
    // Three separate writes, weight 4 first, so the field passes through other numbers: going from
    // 3 to 4 it reads 7, then 5, then 4. A failure part way leaves such an intermediate value.
    return WriteBit(control, bits[0], (system & 4) != 0) && WriteBit(control, bits[1], (system & 2) != 0) &&
           WriteBit(control, bits[2], (system & 1) != 0);
}

bool CHXR5CardVideo::GetSDIAudioSystemField(uint32_t output, bool ds2, HXR5AudioSystem& system) {
    // Set before the checks, so each failure leaves a value that three bits cannot produce (0 to
    // 7).
    system = HXR5AudioSystem(8);
    if (output >= GetNumSupported(kCountSDIOutputs) || output >= kSDIOutControlRegisters.size())
        return false;
    const std::array<uint32_t, 3>& bits = ds2 ? kDS2AudioSystemBits : kDS1AudioSystemBits;
    const uint32_t control = kSDIOutControlRegisters[output];
    bool four = false, two = false, one = false;
    if (!ReadBit(control, bits[0], four) || !ReadBit(control, bits[1], two) || !ReadBit(control, bits[2], one))
        return false;
    system = HXR5AudioSystem((four ? 4 : 0) + (two ? 2 : 0) + (one ? 1 : 0));
    return true;
}

bool CHXR5CardVideo::SetSDIOutputAudioSystem(uint32_t output, HXR5AudioSystem system) {
    return SetSDIAudioSystemField(output, false, system);
}
bool CHXR5CardVideo::GetSDIOutputAudioSystem(uint32_t output, HXR5AudioSystem& system) {
    return GetSDIAudioSystemField(output, false, system);
}
bool CHXR5CardVideo::SetSDIOutputDS2AudioSystem(uint32_t output, HXR5AudioSystem system) {
    return SetSDIAudioSystemField(output, true, system);
}
bool CHXR5CardVideo::GetSDIOutputDS2AudioSystem(uint32_t output, HXR5AudioSystem& system) {
    return GetSDIAudioSystemField(output, true, system);
}

// Bypass relays and their watchdog.

bool CHXR5CardVideo::GetRelayBit(uint32_t pair, uint32_t bit, uint32_t& out) {
    // Set before the checks, so a refused pair or a failed read hands back 2 and not the caller's
    // old value.
    out = kRelayStateUnknown;
    bool on = false;
    if (!IsSupported(kFeatureSDIRelays) || pair > 1 || !ReadBit(kRegSDIWatchdogControlStatus, bit + pair, on))
        return false;
    out = on ? 1 : 0;
    return true;
}

bool CHXR5CardVideo::GetSDIRelayPosition(uint32_t& position, uint32_t pair) {
    return GetRelayBit(pair, kRelayPositionBit, position);
}

bool CHXR5CardVideo::GetSDIRelayManualControl(uint32_t& control, uint32_t pair) {
    return GetRelayBit(pair, kRelayManualControlBit, control);
}

bool CHXR5CardVideo::SetSDIRelayManualControl(uint32_t control, uint32_t pair) {
    // The kick comes last in the condition, so nothing is written for a missing feature or a bad
    // pair, and a failed kick stops the change below.
    if (!IsSupported(kFeatureSDIRelays) || pair > 1 || !KickSDIWatchdog())
        return false;
    // Only 1 sets the bit. Any other value clears it, including the 2 that the getter leaves after
    // a failure.
    return WriteBit(kRegSDIWatchdogControlStatus, kRelayManualControlBit + pair, control == 1);
}

bool CHXR5CardVideo::GetSDIWatchdogEnable(bool& on, uint32_t pair) {
    on = false;
    return IsSupported(kFeatureSDIRelays) && pair <= 1 &&
           ReadBit(kRegSDIWatchdogControlStatus, kRelayWatchdogEnableBit + pair, on);
}

bool CHXR5CardVideo::SetSDIWatchdogEnable(bool on, uint32_t pair) {
    // Same order as for manual control: checks first, then the kick, then the write.
    if (!IsSupported(kFeatureSDIRelays) || pair > 1 || !KickSDIWatchdog())
        return false;
    return WriteBit(kRegSDIWatchdogControlStatus, kRelayWatchdogEnableBit + pair, on);
}

bool CHXR5CardVideo::GetSDIWatchdogStatus(uint32_t& status) {
    status = kRelayStateUnknown;
    bool on = false;
    if (!IsSupported(kFeatureSDIRelays) || !ReadBit(kRegSDIWatchdogControlStatus, kWatchdogStatusBit, on))
        return false;
    status = on ? 1 : 0;
    return true;
}

bool CHXR5CardVideo::GetSDIWatchdogTimeout(uint32_t& ticks) {
    ticks = 0;
    return IsSupported(kFeatureSDIRelays) && ReadField(kRegSDIWatchdogTimeout, 0xFFFFFFFF, 0, ticks);
}

bool CHXR5CardVideo::SetSDIWatchdogTimeout(uint32_t ticks) {
    // Needs no feature check of its own, since the kick returns false on a device without relays
    // and the timeout is then not written.
    return KickSDIWatchdog() && WriteRegister(kRegSDIWatchdogTimeout, ticks);
}

// The watchdog takes a kick as its two kick words, the second register first
// (kHXR5SDIWatchdogKick2Value into kRegSDIWatchdogKick2, then
// kHXR5SDIWatchdogKick1Value into kRegSDIWatchdogKick1).
bool CHXR5CardVideo::KickSDIWatchdog() {
    // The && keeps the two words in order and leaves out the second when the first fails.
    return IsSupported(kFeatureSDIRelays) && WriteRegister(kRegSDIWatchdogKick2, kHXR5SDIWatchdogKick2Value) &&
           WriteRegister(kRegSDIWatchdogKick1, kHXR5SDIWatchdogKick1Value);
}

// Inputs.

bool CHXR5CardVideo::SetSDIInput3GbTo3GaConversion(uint32_t input, bool on) {
    HXR5RegisterField field{};
    // The helper must come last: it fills in the field only once the feature and the input have
    // been accepted.
    if (!IsSupported(kFeatureSDI3GbTo3Ga) || IsInvalidSDIInputIndex(input) ||
        !SDIInput3GStatusBit(input, k3GbTo3GaBit, field))
        return false;
    // The one-bit mask confines the change to this input's conversion bit; the same register also
    // holds bytes of other inputs.
    return WriteRegister(field.registerNumber, on ? 1 : 0, field.mask, field.shift);
}

bool CHXR5CardVideo::SetSDIInput3GbTo3GaConversion(const HXR5ChannelSet& inputs, bool on) {
    return ForEachChannel(inputs,
                          [&](HXR5Channel input) { return SetSDIInput3GbTo3GaConversion(uint32_t(input), on); });
}

bool CHXR5CardVideo::GetSDIInput3GbTo3GaConversion(uint32_t input, bool& on) {
    HXR5RegisterField field{};
    if (!IsSupported(kFeatureSDI3GbTo3Ga) || IsInvalidSDIInputIndex(input) ||
        !SDIInput3GStatusBit(input, k3GbTo3GaBit, field))
        return false;
    return ReadFlag(field.registerNumber, field.mask, field.shift, on);
}

// Unlike SetSDIOutControlBit, this asks for a feature, which the caller names along with the bit,
// and it also bounds the output by the size of the register table.
bool CHXR5CardVideo::SetSDIOutSpareBit(uint32_t output, HXR5FeatureID feature, uint32_t bit, bool on) {
    return IsSupported(feature) && !IsInvalidSDIOutputIndex(output) && output < kSDIOutControlRegisters.size() &&
           WriteBit(kSDIOutControlRegisters[output], bit, on);
}

bool CHXR5CardVideo::GetSDIOutSpareBit(uint32_t output, HXR5FeatureID feature, uint32_t bit, bool& on) {
    return IsSupported(feature) && !IsInvalidSDIOutputIndex(output) && output < kSDIOutControlRegisters.size() &&
           ReadBit(kSDIOutControlRegisters[output], bit, on);
}

bool CHXR5CardVideo::SetSDIOutControlBit23(const HXR5ChannelSet& outputs, bool on) {
    return ForEachChannel(outputs, [&](HXR5Channel output) { return SetSDIOutControlBit23(uint32_t(output), on); });
}
bool CHXR5CardVideo::SetSDIOutControlBit23(uint32_t output, bool on) {
    // Depends on the same feature as the 3Gb-to-3Ga conversion of the inputs, whereas bit 22 has a
    // different one.
    return SetSDIOutSpareBit(output, kFeatureSDI3GbTo3Ga, 23, on);
}
bool CHXR5CardVideo::GetSDIOutControlBit23(uint32_t output, bool& on) {
    return GetSDIOutSpareBit(output, kFeatureSDI3GbTo3Ga, 23, on);
}
bool CHXR5CardVideo::SetSDIOutControlBit22(const HXR5ChannelSet& outputs, bool on) {
    return ForEachChannel(outputs, [&](HXR5Channel output) { return SetSDIOutControlBit22(uint32_t(output), on); });
}
bool CHXR5CardVideo::SetSDIOutControlBit22(uint32_t output, bool on) {
    return SetSDIOutSpareBit(output, kFeature5, 22, on);
}
bool CHXR5CardVideo::GetSDIOutControlBit22(uint32_t output, bool& on) {
    return GetSDIOutSpareBit(output, kFeature5, 22, on);
}

// The receivers.

bool CHXR5CardVideo::ReadReceiverField(uint32_t input, bool counts, uint32_t mask, uint32_t shift, uint32_t& value) {
    // Zeroed first, so a device without error checks or a bad input yields 0.
    value = 0;
    if (!IsSupported(kFeatureSDIErrorChecks) || IsInvalidChannel(input))
        return false;
    // Each input has two registers: one with the lock bit, the error bit and the unlock tally, the
    // other with both CRC counts.
    const uint32_t registerNumber = counts ? kSDIInputErrorCountRegisters[input] : kSDIInputErrorRegisters[input];
    return ReadField(registerNumber, mask, shift, value);
}

// False can also mean that the register could not be read; the caller cannot tell that from an
// input without the error.
bool CHXR5CardVideo::GetSDITRSError(uint32_t input) {
    uint32_t value = 0;
    return ReadReceiverField(input, false, 1u << kReceiverTRSErrorBit, kReceiverTRSErrorBit, value) && value != 0;
}

bool CHXR5CardVideo::GetSDILock(uint32_t input) {
    uint32_t value = 0;
    return ReadReceiverField(input, false, 1u << kReceiverLockedBit, kReceiverLockedBit, value) && value != 0;
}

// A failure gives 0, the same as an input that has not lost lock.
uint32_t CHXR5CardVideo::GetSDIUnlockTally(uint32_t input) {
    uint32_t value = 0;
    return ReadReceiverField(input, false, 0xFFFF, 0, value) ? value : 0;
}

uint32_t CHXR5CardVideo::GetCRCErrorCountA(uint32_t input) {
    uint32_t value = 0;
    return ReadReceiverField(input, true, 0xFFFF, 0, value) ? value : 0;
}

// The upper half of the register whose lower half is count A: 0x00070009 gives 9 for A and 7 for
// B.
uint32_t CHXR5CardVideo::GetCRCErrorCountB(uint32_t input) {
    uint32_t value = 0;
    return ReadReceiverField(input, true, 0xFFFF0000, 16, value) ? value : 0;
}
