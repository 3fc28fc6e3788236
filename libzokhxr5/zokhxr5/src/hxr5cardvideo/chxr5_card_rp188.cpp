// CHXR5CardVideo: each channel's RP188 registers (control word and the 64
// time-code bits) and the card's analog LTC inputs and outputs with their
// data, presence and frame-timing fields.
#include "chxr5_card_video.h"

namespace {

// The RP188 DBB register.
constexpr uint32_t kDBBMask = 0xFF;
// The DBB register is shared by four fields: the DBB byte in bits 0-7, the source code here, the
// bypass bit and the filter byte. Each setter writes through its own mask so that the neighbouring
// fields keep their values.
constexpr uint32_t kSourceMask = 0x600000;  // bits 21-22
constexpr uint32_t kSourceShift = 21;
constexpr uint32_t kBypassBit = 23;
constexpr uint32_t kFilterMask = 0xFF000000;
constexpr uint32_t kFilterShift = 24;
// Source channel of each 2-bit source code, for channels 1-4 (5-8 add 4).
constexpr uint32_t kSourceOfCode[4] = {0, 2, 1, 3};

// kRegFS1ReferenceSelect: LTC from the reference connector, embedded LTC input.
constexpr uint32_t kLTCFromReference1Bit = 4;
constexpr uint32_t kLTCFromReference2Bit = 5;
constexpr uint32_t kEmbeddedLTCBit = 8;
// kRegStatus bit 17: LTC present on the reference input.
constexpr uint32_t kReferenceLTCBit = 17;
// The device whose reference-LTC switch is inverted.
constexpr HXR5DeviceID kInvertedLTCDevice = DEVICE_ID_MAGLEN24;

// kRegLTCStatusControl and the data registers of LTC 1 and 2.
struct LTCPort {
    uint32_t presentBit;    // inputs
    uint32_t inputTiming;   // shift of the input's 3-bit frame-timing field
    uint32_t outputTiming;  // shift of the output's 3-bit frame-timing field
    uint32_t low, high;     // data registers
};
// All of these fields live in kRegLTCStatusControl and don't overlap: LTC 1 uses bits 0, 1-3 and
// 16-18, LTC 2 bits 8, 9-11 and 20-22. Reading an input and writing an output of the same index go
// to the same pair of data registers.
constexpr LTCPort kLTCPorts[2] = {{0, 1, 16, kRegLTCAnalogBits0_31, kRegLTCAnalogBits32_63},
                                  {8, 9, 20, kRegLTC2AnalogBits0_31, kRegLTC2AnalogBits32_63}};
constexpr uint32_t kTimingFieldMask = 0x7;

// A frame-timing field holds the channel index less one in three bits:
// channels 1-7 as 0-6 and channel 0 as 7, which reads back as channel 0.
uint32_t TimingFieldOf(HXR5Channel channel) { return (uint32_t(channel) - 1) & kTimingFieldMask; }
// Inverse of TimingFieldOf: field 2 gives index 3, and field 7 gives 8, which the mask wraps to
// index 0.
HXR5Channel TimingChannelOf(uint32_t field) { return HXR5Channel((field + 1) & kTimingFieldMask); }

}  // namespace

bool CHXR5CardVideo::SetRP188Mode(HXR5Channel channel, uint32_t mode) {
    if (IsInvalidChannel(channel))
        return false;
    // The register as well as the bit position depends on the channel, so both come from the
    // table. The channel check must precede this lookup, as the channel is the index.
    const HXR5RegisterField& field = kRP188OutputEnableFields[channel];
    return WriteRegister(field.registerNumber, mode, field.mask, field.shift);
}

bool CHXR5CardVideo::GetRP188Mode(HXR5Channel channel, uint32_t& mode) {
    // Set before the checks, so an invalid channel or a failed read leaves 2 in mode.
    mode = 2;
    if (IsInvalidChannel(channel))
        return false;
    const HXR5RegisterField& field = kRP188OutputEnableFields[channel];
    return ReadField(field.registerNumber, field.mask, field.shift, mode);
}

bool CHXR5CardVideo::SetRP188Data(HXR5Channel channel, const HXR5RP188& timecode) {
    if (IsInvalidChannel(channel) || !timecode.IsValid())
        return false;
    // The mask keeps the source, bypass and filter bits: writing DBB 0x112 over 0xAB0000CD stores
    // 0xAB000012, dropping what doesn't fit the byte. The writes stop at the first failure, and
    // registers written before it keep their new values.
    return WriteRegister(kRP188DBBRegisters[channel], timecode.fDBB, kDBBMask, 0) &&
           WriteRegister(kRP188Low32Registers[channel], timecode.fLow) &&
           WriteRegister(kRP188High32Registers[channel], timecode.fHigh);
}

bool CHXR5CardVideo::GetRP188Data(HXR5Channel channel, HXR5RP188& timecode) {
    timecode = HXR5RP188();
    if (IsInvalidChannel(channel))
        return false;
    // The three reads go into a local record, so a failure halfway leaves the caller with the
    // invalid record set above and not with a mix of new and missing words.
    HXR5RP188 read(0, 0, 0);
    if (!ReadField(kRP188DBBRegisters[channel], kDBBMask, 0, read.fDBB) ||
        !ReadField(kRP188Low32Registers[channel], 0xFFFFFFFF, 0, read.fLow) ||
        !ReadField(kRP188High32Registers[channel], 0xFFFFFFFF, 0, read.fHigh))
        return false;
    timecode = read;
    return true;
}

bool CHXR5CardVideo::SetRP188FilterDBB(HXR5Channel channel, uint16_t filter) {
    // The field has eight bits, so the upper byte of filter is lost: 0x1AB is stored as 0xAB.
    return WriteChannelField(kRP188DBBRegisters, channel, kFilterMask, kFilterShift, filter);
}

bool CHXR5CardVideo::GetRP188FilterDBB(HXR5Channel channel, uint16_t& filter) {
    uint32_t value = 0;
    if (!ReadChannelField(kRP188DBBRegisters, channel, kFilterMask, kFilterShift, value))
        return false;
    filter = uint16_t(value);
    return true;
}

bool CHXR5CardVideo::IsRP188BypassEnabled(HXR5Channel channel, bool& enabled) {
    uint32_t value = 0;
    if (!ReadChannelField(kRP188DBBRegisters, channel, 0xFFFFFFFF, 0, value))
        return false;
    // The shift binds tighter than the &, so this isolates bit 23 of the whole register value. On
    // a failed read enabled keeps the caller's value.
    enabled = (value >> kBypassBit & 1) != 0;
    return true;
}

bool CHXR5CardVideo::DisableRP188Bypass(HXR5Channel channel) {
    // Clears bit 23 alone: 0xFFFFFFFF becomes 0xFF7FFFFF, so the source code stays selected for a
    // later EnableRP188Bypass.
    return WriteChannelField(kRP188DBBRegisters, channel, 1u << kBypassBit, kBypassBit, 0);
}

bool CHXR5CardVideo::EnableRP188Bypass(HXR5Channel channel) {
    return WriteChannelField(kRP188DBBRegisters, channel, 1u << kBypassBit, kBypassBit, 1);
}

bool CHXR5CardVideo::SetRP188Source(HXR5Channel channel, HXR5Channel source) {
    const uint16_t from = uint16_t(source);
    // Both channels are checked because both are used as table indexes below.
    if (IsInvalidChannel(channel) || IsInvalidChannel(from))
        return false;
    return WriteRegister(kRP188DBBRegisters[channel], kRP188SourceCodes[from], kSourceMask, kSourceShift);
}

bool CHXR5CardVideo::GetRP188Source(HXR5Channel channel, HXR5Channel& source) {
    uint32_t code = 0;
    if (!ReadChannelField(kRP188DBBRegisters, channel, kSourceMask, kSourceShift, code))
        return false;
    // The code has two bits, so it can't run past the table. It names a channel within a group of
    // four, and the group is that of the channel being read: code 1 gives index 2 for channels 1-4
    // and index 6 for channels 5-8.
    source = HXR5Channel(kSourceOfCode[code] + (channel >= HXR5_CHANNEL5 ? 4 : 0));
    return true;
}

bool CHXR5CardVideo::SetLTCInputEnable(bool on) {
    // The comparison acts as an exclusive or: on most devices "on" writes 1, on the inverted one
    // it writes 0. Both reference bits get the same value.
    const uint32_t value = (GetDeviceID() == kInvertedLTCDevice) != on ? 1 : 0;
    return WriteBits({{kRegFS1ReferenceSelect, kLTCFromReference1Bit, value},
                      {kRegFS1ReferenceSelect, kLTCFromReference2Bit, value}});
}

bool CHXR5CardVideo::GetLTCInputEnable(bool& on) {
    bool bit = false;
    if (!ReadFlag(kRegFS1ReferenceSelect, 1u << kLTCFromReference1Bit, kLTCFromReference1Bit, bit))
        return false;
    // Undoes the inversion of SetLTCInputEnable. Bit 4 stands for the pair, since the setter
    // writes bits 4 and 5 alike.
    on = bit != (GetDeviceID() == kInvertedLTCDevice);
    return true;
}

bool CHXR5CardVideo::GetLTCInputPresent(bool& present, uint16_t input) {
    present = false;
    // The limit of 2 is the size of kLTCPorts and guards the index even if the device reports more
    // inputs.
    if (input >= GetNumSupported(kCountLTCInputs) || input >= 2)
        return false;
    // The first input counts as present if either the reference connector or its own analog port
    // carries LTC. When the status read fails or shows no LTC there, the presence bit of the port
    // decides, along with the return value.
    if (input == 0) {
        bool onReference = false;
        if (ReadFlag(kRegStatus, 1u << kReferenceLTCBit, kReferenceLTCBit, onReference) && onReference) {
            present = true;
            return true;
        }
    }
    const uint32_t bit = kLTCPorts[input].presentBit;
    return ReadFlag(kRegLTCStatusControl, 1u << bit, bit, present);
}

bool CHXR5CardVideo::ReadAnalogLTCInput(uint16_t input, HXR5RP188Struct& timecode) {
    timecode = HXR5RP188Struct();
    if (input >= GetNumSupported(kCountLTCInputs) || input >= 2)
        return false;
    // DBB stays 0 on success, because the analog ports supply just the two time-code words.
    HXR5RP188Struct read = {0, 0, 0};
    if (!ReadField(kLTCPorts[input].low, 0xFFFFFFFF, 0, read.Low) ||
        !ReadField(kLTCPorts[input].high, 0xFFFFFFFF, 0, read.High))
        return false;
    timecode = read;
    return true;
}

bool CHXR5CardVideo::ReadAnalogLTCInputRP188(uint16_t input, HXR5RP188& timecode) {
    // ReadAnalogLTCInput overwrites its argument even when it fails, so a local takes the result
    // and the caller's timecode changes on success alone.
    HXR5RP188Struct read;
    if (!ReadAnalogLTCInput(input, read))
        return false;
    timecode = HXR5RP188(read.DBB, read.Low, read.High);
    return true;
}

bool CHXR5CardVideo::GetLTCInputFrameTiming(uint16_t input, HXR5Channel& channel) {
    uint32_t field = 0;
    if (input >= GetNumSupported(kCountLTCInputs) || input >= 2 ||
        !ReadField(kRegLTCStatusControl, kTimingFieldMask << kLTCPorts[input].inputTiming, kLTCPorts[input].inputTiming,
                   field))
        return false;
    channel = TimingChannelOf(field);
    return true;
}

bool CHXR5CardVideo::SetLTCInputFrameTiming(uint16_t input, HXR5Channel channel) {
    // The channel check matters here: index 8 would be masked to field 7, the same as index 0, and
    // select the wrong channel silently.
    if (input >= GetNumSupported(kCountLTCInputs) || input >= 2 || IsInvalidChannel(channel))
        return false;
    return WriteRegister(kRegLTCStatusControl, TimingFieldOf(channel), kTimingFieldMask << kLTCPorts[input].inputTiming,
                         kLTCPorts[input].inputTiming);
}

bool CHXR5CardVideo::WriteAnalogLTCOutput(uint16_t output, const HXR5RP188Struct& timecode) {
    if (output >= GetNumSupported(kCountLTCOutputs) || output >= 2)
        return false;
    // DBB of the record is ignored. The low word goes first, and if that write fails the high word
    // isn't attempted.
    return WriteRegister(kLTCPorts[output].low, timecode.Low) && WriteRegister(kLTCPorts[output].high, timecode.High);
}

bool CHXR5CardVideo::WriteAnalogLTCOutputRP188(uint16_t output, const HXR5RP188& timecode) {
    HXR5RP188Struct record;
    record.DBB = timecode.fDBB;
    record.Low = timecode.fLow;
    record.High = timecode.fHigh;
    return WriteAnalogLTCOutput(output, record);
}

bool CHXR5CardVideo::GetLTCOutputFrameTiming(uint16_t output, HXR5Channel& channel) {
    bool independent = false;
    uint32_t field = 0;
    // An output has a timing channel of its own only in independent channel mode. Outside it, or
    // if the mode can't be read, the call fails before the timing field is touched and channel is
    // left as it was.
    if (output >= GetNumSupported(kCountLTCOutputs) || output >= 2 || !GetIndependentChannelMode(independent) ||
        !independent ||
        !ReadField(kRegLTCStatusControl, kTimingFieldMask << kLTCPorts[output].outputTiming,
                   kLTCPorts[output].outputTiming, field))
        return false;
    channel = TimingChannelOf(field);
    return true;
}

bool CHXR5CardVideo::SetLTCOutputFrameTiming(uint16_t output, HXR5Channel channel) {
    bool independent = false;
    // The same mode condition as in the getter, tested before the write, so a refused call leaves
    // the register unchanged.
    if (output >= GetNumSupported(kCountLTCOutputs) || output >= 2 || IsInvalidChannel(channel) ||
        !GetIndependentChannelMode(independent) || !independent)
        return false;
    return WriteRegister(kRegLTCStatusControl, TimingFieldOf(channel),
                         kTimingFieldMask << kLTCPorts[output].outputTiming, kLTCPorts[output].outputTiming);
}

bool CHXR5CardVideo::SetLTCEmbeddedInputEnable(bool on) {
    return WriteBits({{kRegFS1ReferenceSelect, kEmbeddedLTCBit, on}});
}

bool CHXR5CardVideo::GetLTCEmbeddedInputEnable(bool& on) {
    return ReadFlag(kRegFS1ReferenceSelect, 1u << kEmbeddedLTCBit, kEmbeddedLTCBit, on);
}
