// CHXR5CardVideo: frame stores and the extra channel: capture or display, the
// single-bit options of the channel control register, the frames a store
// plays, captures and shows the host, enabling and disabling, and the
// independent-channel-mode switch on which every global-control accessor
// depends.
#include "chxr5_card_video.h"
#include "hxr5_device_features.h"

namespace {

// Turns channel requests into masked register reads and writes. Ordinary channels go through
// register tables indexed by channel number; where the extra channel is handled, IsMRChannel picks
// it out first and the answer comes from its own registers or is fixed. Failure travels back as a
// false return, and many getters set their output to a stated initial value before they read. The
// address getters share base-address members in which zero means not mapped yet, so the first
// request triggers the mapping. CopyGlobalControls reads a whole group of settings before it
// writes any of them to other channels.
constexpr uint32_t kIndependentChannelModeMask = 1u << 16;  // in kRegGlobalControl2

// Fields of the channel control register.
constexpr uint32_t kModeMask = 1u << 0;
constexpr uint32_t kCh1Bit5Mask = 1u << 5;
// The bit has inverted sense: set means the store is off, so a control register of 0 belongs to an
// enabled store.
constexpr uint32_t kDisabledMask = 1u << 7;
constexpr uint32_t kFlipMask = 1u << 10;
constexpr uint32_t kDRTMask = 1u << 11;
constexpr uint32_t kDitherMask = 1u << 16;
// Lowest bit of a three-bit value whose upper two bits sit apart, in bits 25-26. The value 5
// (binary 101) is bit 17 plus 2 in the upper part, 0x20000 + 0x4000000 = 0x4020000.
constexpr uint32_t kField17LowMask = 1u << 17;
constexpr uint32_t kBit18Mask = 1u << 18;
constexpr uint32_t kField17HighMask = 3u << 25;
// Reported by GetChannelControlField17 when the field cannot be read, so a caller that sees 5 must
// check the return value too.
constexpr uint32_t kField17Initial = 5;

// kRegMROutControl and the extra channel's quadrant registers.
constexpr uint32_t kMRInputFrameMask = 0xFF00;
constexpr uint32_t kMRInputFrameShift = 8;
// Shares its register with the input frame in bits 8-15, so either one must be written through its
// mask to leave the other alone.
constexpr uint32_t kMROutputEnableMask = 1u << 20;
constexpr uint32_t kMRQuadInUseMask = 1u << 24;

// Used with shift 0 where a field fills the whole register.
constexpr uint32_t kAll = 0xFFFFFFFF;

// Counts the zero bits below the lowest set bit, so 1u << 11 gives 11. The mask must not be 0, for
// which __builtin_ctz has no defined result.
uint32_t ShiftOf(uint32_t mask) { return uint32_t(__builtin_ctz(mask)); }

// The global controls CopyGlobalControls carries, in the order it writes them.
struct GlobalControlField {
    // The mask is in register position, before the shift: 0x19D & 0x380 is 0x180, and shifted
    // right by 7 that is 3.
    uint32_t mask;
    uint32_t shift;
};
constexpr GlobalControlField kStandardField = {0x380, 7};
constexpr GlobalControlField kRateField = {0x7, 0};
// One more rate bit, held at bit 22 away from the low three, so a copy of the rate must carry both
// fields.
constexpr GlobalControlField kRateHighField = {0x400000, 22};
constexpr GlobalControlField kGeometryField = {0x78, 3};

// The frame stores that are enabled (or disabled); a store that cannot be
// asked is left out and makes the answer false.
bool ChannelsInState(CHXR5CardVideo& card, bool enabled, HXR5ChannelSet& channels) {
    // Whatever the caller's set held before is dropped, even if every query then fails.
    channels.clear();
    uint32_t failures = 0;
    for (uint32_t channel = 0; channel < card.GetNumSupported(kCountFrameStores); ++channel) {
        bool on = false;
        // A failed query does not end the loop; the remaining stores are still asked, so the set
        // is usable even when the answer is false.
        if (!card.IsChannelEnabled(HXR5Channel(channel), on))
            ++failures;
        else if (on == enabled)
            channels.insert(HXR5Channel(channel));
    }
    return failures == 0;
}

}  // namespace

bool CHXR5CardVideo::SetMode(const HXR5ChannelSet& channels, HXR5Mode mode) {
    return ForEachChannel(channels, [&](HXR5Channel channel) { return SetMode(channel, mode); });
}

bool CHXR5CardVideo::SetMode(HXR5Channel channel, HXR5Mode mode) {
    if (IsMRChannel(channel))
        return mode == HXR5_MODE_CAPTURE;  // the extra channel only captures
    // Any mode other than capture clears the bit and so selects display.
    return WriteChannelField(kChannelControlRegisters, channel, kModeMask, 0, mode == HXR5_MODE_CAPTURE ? 1 : 0);
}

bool CHXR5CardVideo::GetMode(HXR5Channel channel, HXR5Mode& mode) {
    mode = HXR5_MODE_DISPLAY;
    if (IsMRChannel(channel)) {
        mode = HXR5_MODE_CAPTURE;
        return true;
    }
    uint32_t value = 0;
    if (!ReadChannelField(kChannelControlRegisters, channel, kModeMask, 0, value))
        return false;
    // The bit is cast straight to the enum, so 1 must stay the value of HXR5_MODE_CAPTURE,
    // matching what SetMode writes.
    mode = HXR5Mode(value);
    return true;
}

bool CHXR5CardVideo::SetDRTDisplay(HXR5Channel channel, bool on) {
    return WriteChannelField(kChannelControlRegisters, channel, kDRTMask, ShiftOf(kDRTMask), on ? 1 : 0);
}

bool CHXR5CardVideo::GetDRTDisplay(HXR5Channel channel, bool& on) {
    on = false;
    // The channel check has to come first, because the register table is indexed directly here and
    // not through ReadChannelField.
    return !IsInvalidChannel(channel) && ReadFlag(kChannelControlRegisters[channel], kDRTMask, ShiftOf(kDRTMask), on);
}

// Takes two writes, low bit first. If the second fails, the low bit has already changed. Only
// three bits of the value are kept: 9 would be stored as low 1 and high 0, which reads back as 1.
bool CHXR5CardVideo::SetChannelControlField17(HXR5Channel channel, uint32_t value) {
    return WriteChannelField(kChannelControlRegisters, channel, kField17LowMask, 17, value & 1) &&
           WriteChannelField(kChannelControlRegisters, channel, kField17HighMask, 25, (value >> 1) & 3);
}

bool CHXR5CardVideo::GetChannelControlField17(HXR5Channel channel, uint32_t& value) {
    value = kField17Initial;
    uint32_t low = 0;
    uint32_t high = 0;
    if (!ReadChannelField(kChannelControlRegisters, channel, kField17LowMask, 17, low) ||
        !ReadChannelField(kChannelControlRegisters, channel, kField17HighMask, 25, high))
        return false;
    // Puts the parts together again: bit 17 set and 2 in bits 25-26 give 1 + 2 * 2 = 5.
    value = low + 2 * high;
    return true;
}

bool CHXR5CardVideo::SetChannelControlBit18(HXR5Channel channel, bool value) {
    return WriteChannelField(kChannelControlRegisters, channel, kBit18Mask, 18, value ? 1 : 0);
}

bool CHXR5CardVideo::GetChannelControlBit18(HXR5Channel channel, bool& value) {
    value = false;
    return !IsInvalidChannel(channel) && ReadFlag(kChannelControlRegisters[channel], kBit18Mask, 18, value);
}

bool CHXR5CardVideo::SetFlipVertical(HXR5Channel channel, bool upsideDown) {
    if (IsMRChannel(channel))
        return !upsideDown;  // the extra channel shows frames upright only
    return WriteChannelField(kChannelControlRegisters, channel, kFlipMask, ShiftOf(kFlipMask), upsideDown ? 1 : 0);
}

// The extra channel succeeds with false and no flip bit is read, in line with SetFlipVertical,
// which accepts only upright for it.
bool CHXR5CardVideo::GetFlipVertical(HXR5Channel channel, bool& upsideDown) {
    upsideDown = false;
    if (IsMRChannel(channel))
        return true;
    return !IsInvalidChannel(channel) &&
           ReadFlag(kChannelControlRegisters[channel], kFlipMask, ShiftOf(kFlipMask), upsideDown);
}

// Takes no channel, since the bit is written in channel 1's control register alone.
bool CHXR5CardVideo::SetCh1ControlBit5(bool value) {
    return WriteRegister(kRegCh1Control, value ? 1 : 0, kCh1Bit5Mask, ShiftOf(kCh1Bit5Mask));
}

bool CHXR5CardVideo::GetCh1ControlBit5(bool& value) {
    value = false;
    return ReadFlag(kRegCh1Control, kCh1Bit5Mask, ShiftOf(kCh1Bit5Mask), value);
}

bool CHXR5CardVideo::SetOutputFrame(HXR5Channel channel, uint32_t frame) {
    if (IsMRChannel(channel))
        return false;  // the extra channel has no output frame
    return WriteChannelField(kOutputFrameRegisters, channel, kAll, 0, frame);
}

bool CHXR5CardVideo::GetOutputFrame(HXR5Channel channel, uint32_t& frame) {
    frame = 0;
    if (IsMRChannel(channel))
        return false;
    return ReadChannelField(kOutputFrameRegisters, channel, kAll, 0, frame);
}

bool CHXR5CardVideo::SetInputFrame(HXR5Channel channel, uint32_t frame) {
    // The extra channel has eight bits for its frame, so 0 to 255 fit. With 0x100005 in the
    // register, frame 0x3A gives 0x103A05.
    if (IsMRChannel(channel))
        return WriteRegister(kRegMROutControl, frame, kMRInputFrameMask, kMRInputFrameShift);
    return WriteChannelField(kInputFrameRegisters, channel, kAll, 0, frame);
}

bool CHXR5CardVideo::GetInputFrame(HXR5Channel channel, uint32_t& frame) {
    frame = 0;
    if (IsMRChannel(channel))
        return ReadField(kRegMROutControl, kMRInputFrameMask, kMRInputFrameShift, frame);
    return ReadChannelField(kInputFrameRegisters, channel, kAll, 0, frame);
}

bool CHXR5CardVideo::FlipOutputAndPCIAccessFrames(HXR5Channel channel) {
    if (IsInvalidChannel(channel))
        return false;
    uint32_t access = 0;
    uint32_t output = 0;
    // Both frames are read before either is written, as the swap needs both old values. With
    // access 3 and output 4, the output becomes 3 and then the access frame 4. The wait comes
    // last, so false can also mean that the swap was done but no interrupt arrived; calling again
    // would then swap the frames back.
    return GetPCIAccessFrame(channel, access) && GetOutputFrame(channel, output) && SetOutputFrame(channel, access) &&
           WriteRegister(kPCIAccessFrameRegisters[channel], output) && WaitForOutputVerticalInterrupt(channel, 1);
}

bool CHXR5CardVideo::SetPCIAccessFrame(HXR5Channel channel, uint32_t frame, bool wait) {
    if (IsInvalidChannel(channel))
        return false;
    const bool written = WriteRegister(kPCIAccessFrameRegisters[channel], frame);
    // The outcome of the wait is dropped on purpose of the contract: only the register write
    // decides what is returned.
    if (wait)
        WaitForOutputVerticalInterrupt(channel, 1);
    return written;
}

bool CHXR5CardVideo::GetPCIAccessFrame(HXR5Channel channel, uint32_t& frame) {
    frame = 0;
    return ReadChannelField(kPCIAccessFrameRegisters, channel, kAll, 0, frame);
}

bool CHXR5CardVideo::GetFrameBufferBaseAddress(uint64_t& address) {
    // A zero base stands for not mapped. If mapping fails, the caller's address is left as it was.
    if (_frameBaseAddress == 0 && !MapFrameBuffers())
        return false;
    address = _frameBaseAddress;
    return true;
}

bool CHXR5CardVideo::GetPCIAccessFrameAddress(HXR5Channel channel, uint64_t& address) {
    uint32_t frame = 0;
    if (IsInvalidChannel(channel) || !GetPCIAccessFrame(channel, frame))
        return false;
    // A frame beyond the frame memory has no address; it is not taken as frame 0.
    if (frame >= GetNumFrameBuffers())
        return false;
    // Needed for both kinds of card below, since the per-window addresses are also used only after
    // this check.
    if (_frameBaseAddress == 0 && !MapFrameBuffers())
        return false;
    if (HXR5DeviceFeature1(GetDeviceID())) {
        // Frames lie one after another, at a stride of the frame size with its two low bits
        // cleared. Frame 6 with a size of 0x800000 starts 0x3000000 past the base. The index is
        // widened first because the product can exceed 32 bits.
        address = _frameBaseAddress + uint64_t(frame) * (GetFrameBufferSize() & ~3u);
        return true;
    }
    // Cards outside the table show the host one frame per window.
    address = channel == HXR5_CHANNEL1 ? _frameAddress1 : _frameAddress2;
    return true;
}

bool CHXR5CardVideo::GetRegisterAddress(uint32_t registerNumber, uint64_t& address) {
    if (_registerBaseAddress == 0 && !MapRegisters())
        return false;
    // Registers are four bytes wide, so a window of 0x1000 bytes ends with register 1023. The
    // multiplication is done in 64 bits; in 32 bits, register 0x40000000 would wrap to offset 0
    // and pass.
    if (uint64_t(registerNumber) * 4 >= _registerAreaLength)
        return false;
    address = _registerBaseAddress + uint64_t(registerNumber) * 4;
    return true;
}

bool CHXR5CardVideo::GetFlashBaseAddress(uint64_t& address) {
    if (_flashBaseAddress == 0 && !MapVexo2Flash())
        return false;
    address = _flashBaseAddress;
    return true;
}

bool CHXR5CardVideo::DisableChannel(HXR5Channel channel) {
    if (IsMRChannel(channel))
        return SetMROutputEnable(false);
    return WriteChannelField(kChannelControlRegisters, channel, kDisabledMask, ShiftOf(kDisabledMask), 1);
}

bool CHXR5CardVideo::DisableChannels(const HXR5ChannelSet& channels) {
    return ForEachChannel(channels, [&](HXR5Channel channel) { return DisableChannel(channel); });
}

bool CHXR5CardVideo::EnableChannel(HXR5Channel channel) {
    if (IsMRChannel(channel))
        return SetMROutputEnable(true);
    return WriteChannelField(kChannelControlRegisters, channel, kDisabledMask, ShiftOf(kDisabledMask), 0);
}

// The result counts failed enables only; a failed disable of another store does not show in it.
// Stores not in the set are left as they are unless disableOthers is true.
bool CHXR5CardVideo::EnableChannels(const HXR5ChannelSet& channels, bool disableOthers) {
    uint32_t failures = 0;
    // The count is asked again at every step, as the loops over frame stores do.
    for (uint32_t channel = 0; channel < GetNumSupported(kCountFrameStores); ++channel) {
        if (channels.count(HXR5Channel(channel)) != 0)
            failures += EnableChannel(HXR5Channel(channel)) ? 0 : 1;
        else if (disableOthers)
            DisableChannel(HXR5Channel(channel));
    }
    return failures == 0;
}

bool CHXR5CardVideo::IsChannelEnabled(HXR5Channel channel, bool& enabled) {
    enabled = false;
    // For the extra channel this reports whether a quadrant is in use, which is read from other
    // registers than the output enable bit that EnableChannel and DisableChannel write.
    if (IsMRChannel(channel))
        return GetMRQuadEnabled(enabled);
    uint32_t disabled = 0;
    if (!ReadChannelField(kChannelControlRegisters, channel, kDisabledMask, ShiftOf(kDisabledMask), disabled))
        return false;
    // Turns the inverted bit round, so the caller gets true for a cleared bit.
    enabled = disabled == 0;
    return true;
}

bool CHXR5CardVideo::GetEnabledChannels(HXR5ChannelSet& channels) { return ChannelsInState(*this, true, channels); }

bool CHXR5CardVideo::GetDisabledChannels(HXR5ChannelSet& channels) { return ChannelsInState(*this, false, channels); }

bool CHXR5CardVideo::SetDither8BitInputs(HXR5Channel channel, bool dither) {
    return WriteChannelField(kChannelControlRegisters, channel, kDitherMask, ShiftOf(kDitherMask), dither ? 1 : 0);
}

bool CHXR5CardVideo::GetDither8BitInputs(HXR5Channel channel, bool& dither) {
    dither = false;
    return !IsInvalidChannel(channel) &&
           ReadFlag(kChannelControlRegisters[channel], kDitherMask, ShiftOf(kDitherMask), dither);
}

bool CHXR5CardVideo::SetIndependentChannelMode(bool on) {
    // The feature is checked before the register is touched, so an unsupported card is refused
    // with nothing written.
    if (!IsSupported(kFeatureIndependentChannelMode))
        return false;
    return WriteRegister(kRegGlobalControl2, on ? 1 : 0, kIndependentChannelModeMask, 16);
}

bool CHXR5CardVideo::GetIndependentChannelMode(bool& on) {
    on = false;
    if (!IsSupported(kFeatureIndependentChannelMode))
        return false;
    return ReadFlag(kRegGlobalControl2, kIndependentChannelModeMask, 16, on);
}

bool CHXR5CardVideo::SetMROutputEnable(bool on) {
    if (!IsMRSupported())
        return false;
    return WriteRegister(kRegMROutControl, on ? 1 : 0, kMROutputEnableMask, ShiftOf(kMROutputEnableMask));
}

bool CHXR5CardVideo::GetMRQuadEnabled(bool& on) {
    on = false;
    if (!IsMRSupported())
        return false;
    bool any = false;
    // The loop reads all four quadrants even after one is found in use, so a failed read of any of
    // them makes the call fail, with the output still false.
    for (uint32_t reg : {kRegMRQ1Control, kRegMRQ2Control, kRegMRQ3Control, kRegMRQ4Control}) {
        uint32_t value = 0;
        if (!ReadRegister(reg, value))
            return false;
        any = any || (value & kMRQuadInUseMask) != 0;
    }
    on = any;
    return true;
}

// The extra channel's number is one past the last counted channel, because numbering starts at 0:
// with a count of 8 it is 8. On a card without the extra channel no number matches.
bool CHXR5CardVideo::IsMRChannel(uint32_t channel) {
    return IsMRSupported() && channel == GetNumSupported(kQuantity2009);
}

// A missing feature and a failed read both count as off, so callers cannot tell them from a
// cleared bit.
bool CHXR5CardVideo::IsIndependentChannelMode() {
    bool on = false;
    return IsSupported(kFeatureIndependentChannelMode) && GetIndependentChannelMode(on) && on;
}

bool CHXR5CardVideo::GlobalControlRegisterOf(uint32_t channel, uint32_t& registerNumber) {
    // With the mode off, one register serves all channels, and even a channel number outside the
    // table is given the first entry. The range is checked only when the table is indexed by
    // channel.
    if (!IsIndependentChannelMode()) {
        registerNumber = kGlobalControlRegisters[0];
        return true;
    }
    if (IsInvalidChannel(channel))
        return false;
    registerNumber = kGlobalControlRegisters[channel];
    return true;
}

// Copies standard, rate, geometry, link B mode and video format from one channel to the inclusive
// range first to last. An empty range succeeds before the source is even checked. Because first is
// not above last after that, checking last covers the whole range.
bool CHXR5CardVideo::CopyGlobalControls(HXR5Channel source, HXR5Channel first, HXR5Channel last) {
    if (first > last)
        return true;
    // The tables have eight entries: a channel beyond them is refused untouched.
    if (IsInvalidChannel(source) || IsInvalidChannel(last))
        return false;
    // Each channel's own table entry is used here whether or not independent channel mode is on,
    // unlike in GlobalControlRegisterOf.
    const uint32_t sourceRegister = kGlobalControlRegisters[source];
    const HXR5RegisterField& sourceLinkB = kLinkBModeFields[source];
    uint32_t standard = 0, rate = 0, rateHigh = 0, geometry = 0, linkB = 0, format = 0;
    // All six values are read before the first write, so a failed read leaves the targets
    // unchanged.
    if (!ReadField(sourceRegister, kStandardField.mask, kStandardField.shift, standard) ||
        !ReadField(sourceRegister, kRateField.mask, kRateField.shift, rate) ||
        !ReadField(sourceRegister, kRateHighField.mask, kRateHighField.shift, rateHigh) ||
        !ReadField(sourceRegister, kGeometryField.mask, kGeometryField.shift, geometry) ||
        !ReadField(sourceLinkB.registerNumber, sourceLinkB.mask, sourceLinkB.shift, linkB) ||
        !ReadField(uint32_t(kVRegVideoFormatCh1) + source, kAll, 0, format))
        return false;
    // The source may lie inside the range; it then gets its own values back. If a channel fails,
    // those before it keep the new settings, since nothing is rolled back.
    for (uint32_t channel = first; channel <= last; ++channel) {
        const uint32_t reg = kGlobalControlRegisters[channel];
        const HXR5RegisterField& link = kLinkBModeFields[channel];
        // The whole group is written; a failure in it ends the copy after it.
        bool ok = WriteRegister(reg, standard, kStandardField.mask, kStandardField.shift);
        ok = WriteRegister(reg, rate, kRateField.mask, kRateField.shift) && ok;
        ok = WriteRegister(reg, rateHigh, kRateHighField.mask, kRateHighField.shift) && ok;
        // Link B goes through its own table because its register and bit position differ between
        // channels.
        ok = WriteRegister(link.registerNumber, linkB, link.mask, link.shift) && ok;
        ok = WriteRegister(reg, geometry, kGeometryField.mask, kGeometryField.shift) && ok;
        ok = WriteRegister(kVRegVideoFormatCh1 + channel, format) && ok;
        if (!ok)
            return false;
    }
    return true;
}
