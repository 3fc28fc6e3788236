// CHXR5CardVideo: the video format of a channel, composed from its standard,
// frame rate, geometry, link-B mode and quad modes and spread over them when
// set, and the accessors of those fields and of the driver's format-related
// virtual registers.
#include "chxr5_card_video.h"
#include "hxr5_make_video_format.h"
#include "hxr5_raster_descriptor.h"
#include "hxr5_video_conversions.h"

namespace {

// Fields of the channel's global control register.
constexpr uint32_t kRateLowMask = 0x7;  // frame rate bits 0-2
// Bit 3 of the frame rate lies apart from bits 0-2, so a rate takes two writes and two reads.
constexpr uint32_t kRateHighMask = 1u << 22;
constexpr uint32_t kRateHighShift = 22;
// Three bits hold the values 0 to 7; SetStandard folds the larger standards into them and
// GetStandard raises them again from the quad modes.
constexpr uint32_t kStandardMask = 0x380;
constexpr uint32_t kStandardShift = 7;
// kRegMROutControl: the extra channel's standard and frame rate.
constexpr uint32_t kMRStandardMask = 0xF;
constexpr uint32_t kMRRateMask = 0x70;
constexpr uint32_t kMRRateShift = 4;

// The value 1 makes SetVideoFormat preserve the timing whatever its caller asked.
constexpr uint32_t kEveryFrameTaskFilterMax = 2;
constexpr uint32_t kDefaultOutputTiming = 0x08001000;
// kRegFlashProgramReg bit 9: the firmware reports frame dimensions.
constexpr uint32_t kFrameDimensionsBit = 9;

// Both ends of a range count, so {6, 7} matches 6 and 7.
bool IsIn(uint32_t value, std::initializer_list<std::pair<uint32_t, uint32_t>> ranges) {
    for (const auto& range : ranges)
        if (value >= range.first && value <= range.second)
            return true;
    return false;
}

// Formats of segmented frames ("1080sf25"), link B ("1080p50b"), four times
// one frame store (UHD, 4K) and eight-K.
bool IsSegmentedFrameFormat(uint32_t f) {
    // A format may be in more than one of these tables: 80 to 82 are segmented and four-times
    // formats as well.
    return IsIn(f, {{6, 7},
                    {15, 16},
                    {27, 30},
                    {36, 37},
                    {80, 82},
                    {86, 88},
                    {94, 95},
                    {98, 99},
                    {200, 202},
                    {208, 209},
                    {250, 252},
                    {258, 259}});
}
bool IsLinkBFormat(uint32_t f) {
    return IsIn(f, {{18, 20}, {117, 121}, {213, 215}, {267, 271}, {300, 307}, {358, 360}, {410, 414}});
}
bool IsFourTimesFormat(uint32_t f) { return IsIn(f, {{80, 109}, {200, 307}}); }
// Shares no number with the four-times ranges, so the order of those two branches in
// SetVideoFormat does not matter.
bool IsEightKFormat(uint32_t f) { return IsIn(f, {{350, 360}, {400, 414}}); }

}  // namespace

bool CHXR5CardVideo::SetVideoFormat(const HXR5ChannelSet& channels, HXR5VideoFormat format, bool preserveTiming) {
    return ForEachChannel(channels,
                          [&](HXR5Channel channel) { return SetVideoFormat(format, preserveTiming, false, channel); });
}

// Checks the channel and format first, then writes standard, geometry, rate, link B, the format
// number, the quad modes, the progressive flag and the timing. A failed step does not stop or undo
// the others, so after false the channel may hold a mixture of old and new settings.
bool CHXR5CardVideo::SetVideoFormat(HXR5VideoFormat format, bool preserveTiming, bool, HXR5Channel channel) {
    uint32_t filter = 0;
    if (GetVReg10270(filter) && filter == 1)
        preserveTiming = true;
    const bool independent = IsIndependentChannelMode();
    // The channel names registers and a virtual register of its own: one
    // beyond the tables is refused before anything is written.
    if (independent && IsInvalidChannel(channel))
        return false;
    const HXR5Channel c = independent ? channel : HXR5_CHANNEL1;
    // Support by the device is asked only for formats 200 to 271; for the others it is enough that
    // the number is valid.
    if (!HXR5VideoFormatIsValid(format) || (format >= 200 && format <= 271 && !IsVideoFormatSupported(format)))
        return false;

    // Every step is carried out; the result tells whether all of them took.
    bool ok = true;
    int32_t hOffset = 0, vOffset = 0;
    bool hRead = false, vRead = false;
    // The offsets must be read before the standard and geometry are written, so that the values
    // put back at the end are those from before the change.
    if (preserveTiming) {
        hRead = GetHorizontalTimingOffset(hOffset, 0);
        vRead = GetVerticalTimingOffset(vOffset, 0);
        ok = hRead && vRead;
    }
    HXR5Standard standard = HXR5VideoFormatToStandard(format);
    // The conversion yields the progressive standard for these wide and quad formats; segmented
    // frames need its interlaced partner.
    if (IsSegmentedFrameFormat(format)) {
        if (standard == HXR5_STANDARD_2Kx1080p)
            standard = HXR5_STANDARD_2Kx1080i;
        else if (standard == HXR5_STANDARD_3840x2160p)
            standard = HXR5_STANDARD_3840i;
        else if (standard == HXR5_STANDARD_4096x2160p)
            standard = HXR5_STANDARD_4096i;
    }
    // Here and below the call stands left of "&& ok", so it runs even after an earlier failure.
    // With the operands swapped the first failure would skip the remaining steps.
    ok = SetStandard(standard, c) && ok;
    ok = SetFrameGeometry(HXR5VideoFormatToFrameGeometry(format), preserveTiming, c) && ok;
    ok = SetFrameRate(HXR5VideoFormatToFrameRate(format), c) && ok;
    ok = SetLinkBMode(IsLinkBFormat(format), c) && ok;
    // The channel index is added to the first channel's register number, so channel 3 uses
    // kVRegVideoFormatCh1 + 2.
    ok = WriteRegister(uint32_t(kVRegVideoFormatCh1) + c, format) && ok;

    // Switching a mode off that the device lacks is no failure.
    const bool hasQuad = IsSupported(kFeatureChannelGlobalControls);
    const bool hasQuadQuad = IsSupported(kFeatureQuadQuadMode);
    bool on = false;
    // A channel already in quad frames has that mode enabled again; otherwise the combined quad or
    // 2SI switch is turned on. The eight-K mode is switched off first where the device has it.
    if (IsFourTimesFormat(format)) {
        if (hasQuadQuad)
            ok = SetQuadQuadFrameEnable(false, c) && ok;
        if (GetQuadFrameEnable(on, c) && on)
            ok = SetQuadFrameEnable(true, c) && ok;
        else
            ok = SetQuadOr2SIMode(true, c) && ok;
    } else if (IsEightKFormat(format)) {
        // Follows the same pattern: squares stay if they are on, otherwise the plain quad-quad
        // mode is enabled.
        if (GetQuadQuadSquaresEnable(on, c) && on)
            ok = SetQuadQuadSquaresEnable(true, c) && ok;
        else
            ok = SetQuadQuadFrameEnable(true, c) && ok;
    } else {
        if (hasQuad)
            ok = SetQuadOr2SIMode(false, c) && ok;
        if (hasQuadQuad)
            ok = SetQuadQuadFrameEnable(false, c) && ok;
        // With shared controls c is channel 1, so its settings are the ones handed on.
        if (!independent)
            ok = CopyGlobalControls(c, HXR5_CHANNEL1, HXR5_CHANNEL8) && ok;
    }
    // This flag has no channel: setting a format on one channel changes what GetVideoFormat reads
    // for the others too.
    ok = SetProgressivePicture(HXR5VideoFormatIsProgressivePicture(format) ? 1 : 0) && ok;

    if (preserveTiming) {
        // Only offsets that were read are written back.
        if (hRead)
            ok = SetHorizontalTimingOffset(hOffset, 0) && ok;
        if (vRead)
            ok = SetVerticalTimingOffset(vOffset, 0) && ok;
    } else {
        ok = SetOutputTimingControl(kDefaultOutputTiming, c) && ok;
    }
    if (IsSupported(kFeatureIndependentChannelMode) && !independent) {
        // Spreads channel 1's write mode over every frame store.
        HXR5RegWriteMode mode = HXR5_REGWRITE_SYNCTOFIELD;
        // Here the order is meant to stop early: the mode is written back only if it could be
        // read, so the initial value never reaches the card.
        ok = GetRegisterWriteMode(mode, HXR5_CHANNEL1) && SetRegisterWriteMode(mode, HXR5_CHANNEL1) && ok;
    }
    return ok;
}

// The single reads are not checked. Each output has a starting value, and HXR5MakeVideoFormat
// decides from what was collected whether there is a format.
bool CHXR5CardVideo::GetVideoFormat(HXR5VideoFormat& format, HXR5Channel channel) {
    // The extra channel keeps its identity even with shared controls, since its standard and rate
    // are in a register of their own.
    if (!IsIndependentChannelMode() && !IsMRChannel(channel))
        channel = HXR5_CHANNEL1;
    HXR5Standard standard = HXR5_STANDARD_INVALID;
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    HXR5FrameRate rate = HXR5_FRAMERATE_UNKNOWN;
    bool linkB = false;
    uint32_t progressivePicture = 0;
    GetStandard(standard, channel);
    GetFrameGeometry(geometry, channel);
    GetFrameRate(rate, channel);
    GetLinkBMode(linkB, channel);
    GetProgressivePicture(progressivePicture);
    bool squares = false;
    // A quad geometry means squares unless the device also knows the TSI mode; then the quad frame
    // setting tells the two apart.
    if (geometry == HXR5_FG_4x1920x1080 || geometry == HXR5_FG_4x2048x1080) {
        squares = true;
        if (IsSupported(kFeatureChannelTsiMode))
            GetQuadFrameEnable(squares, channel);
    }
    return HXR5MakeVideoFormat(&format, rate, geometry, standard, linkB, progressivePicture != 0, squares);
}

bool CHXR5CardVideo::GetVReg10270(uint32_t& value) {
    return ReadField(kVRegEveryFrameTaskFilter, 0xFFFFFFFF, 0, value);
}

bool CHXR5CardVideo::SetVReg10270(uint32_t value) {
    if (value > kEveryFrameTaskFilterMax)
        return false;
    return WriteRegister(kVRegEveryFrameTaskFilter, value);
}

bool CHXR5CardVideo::SetStandard(HXR5Standard standard, HXR5Channel channel) {
    // The extra channel keeps its standard in bits 0-3 of kRegMROutControl,
    // where GetStandard reads it (bits 7-9 there belong to the input frame).
    if (IsMRChannel(channel))
        return WriteRegister(kRegMROutControl, standard, kMRStandardMask, 0);
    uint32_t reg = 0;
    if (!GlobalControlRegisterOf(channel, reg))
        return false;
    // The register holds the standard of one frame store, in three bits.
    HXR5Standard stored = standard;
    // An eight-K standard is reduced here first, and the result is tested again by the next
    // condition, so these two steps must keep their order.
    if (stored == HXR5_STANDARD_7680 || stored == HXR5_STANDARD_8192)
        stored = HXR5QuadStandardToStandard(stored);
    if ((stored >= HXR5_STANDARD_3840x2160p && stored <= HXR5_STANDARD_4096HFR) || stored == HXR5_STANDARD_3840i ||
        stored == HXR5_STANDARD_4096i)
        stored = HXR5QuadStandardToStandard(stored);
    // The 2048 width is not stored: 2Kx1080p reads back as 1080p, and the geometry has to tell the
    // width.
    if (stored == HXR5_STANDARD_2Kx1080p)
        stored = HXR5_STANDARD_1080p;
    else if (stored == HXR5_STANDARD_2Kx1080i)
        stored = HXR5_STANDARD_1080;
    // 1080p has the value 4, which becomes 0x200 in the register.
    return WriteRegister(reg, stored, kStandardMask, kStandardShift);
}

bool CHXR5CardVideo::GetStandard(HXR5Standard& standard, HXR5Channel channel) {
    standard = HXR5_STANDARD_INVALID;
    uint32_t value = 0;
    if (IsMRChannel(channel)) {
        if (!ReadField(kRegMROutControl, kMRStandardMask, 0, value))
            return false;
        standard = HXR5Standard(value);
        return true;
    }
    uint32_t reg = 0;
    if (!GlobalControlRegisterOf(channel, reg) || !ReadField(reg, kStandardMask, kStandardShift, value))
        return false;
    standard = HXR5Standard(value);
    if (!IsIndependentChannelMode())
        channel = HXR5_CHANNEL1;
    bool result = true;
    // The stored standard is raised once for quad and once more for quad-quad: 1080p with quad on
    // becomes 3840x2160p. If the quad state cannot be read, the result is false and standard keeps
    // the stored value.
    if (IsSupported(kFeatureChannelGlobalControls)) {
        bool quad = false;
        if (!GetQuadOr2SIMode(quad, channel))
            return false;
        if (quad)
            standard = HXR5StandardToQuadStandard(standard, false);
    }
    if (IsSupported(kFeatureQuadQuadMode)) {
        bool quadQuad = false;
        // Quad-quad is asked of channel 1 whatever channel was given.
        result = GetQuadQuadFrameEnable(quadQuad, HXR5_CHANNEL1);
        if (result && quadQuad)
            standard = HXR5StandardToQuadStandard(standard, false);
    }
    return result;
}

bool CHXR5CardVideo::IsProgressiveStandard(bool& progressive, HXR5Channel channel) {
    progressive = false;
    uint32_t reg = 0;
    uint32_t standard = HXR5_STANDARD_INVALID;
    bool linkB = false;
    // The stored standard of one frame store: 1080p stands for its
    // four-times forms too.
    if (!GlobalControlRegisterOf(channel, reg) || !ReadField(reg, kStandardMask, kStandardShift, standard) ||
        !GetLinkBMode(linkB, channel))
        return false;
    // Link B makes the answer true even where the stored standard is the interlaced 1080.
    progressive = standard == HXR5_STANDARD_720 || standard == HXR5_STANDARD_1080p || linkB;
    return true;
}

bool CHXR5CardVideo::IsSDStandard(bool& isSD, HXR5Channel channel) {
    isSD = false;
    uint32_t reg = 0;
    uint32_t standard = HXR5_STANDARD_INVALID;
    if (!GlobalControlRegisterOf(channel, reg) || !ReadField(reg, kStandardMask, kStandardShift, standard))
        return false;
    isSD = standard == HXR5_STANDARD_525 || standard == HXR5_STANDARD_625;
    return true;
}

bool CHXR5CardVideo::SetFrameRate(HXR5FrameRate rate, HXR5Channel channel) {
    if (IsMRChannel(channel) || rate > 15)
        return false;  // the extra channel's rate is fixed; the field holds four bits
    uint32_t reg = 0;
    if (!GlobalControlRegisterOf(channel, reg))
        return false;
    // Rate 9 is written as 1 in bits 0-2 and 1 in bit 22. If the first write fails, the second is
    // not tried.
    return WriteRegister(reg, rate & 7, kRateLowMask, 0) &&
           WriteRegister(reg, (rate >> 3) & 1, kRateHighMask, kRateHighShift);
}

bool CHXR5CardVideo::GetFrameRate(HXR5FrameRate& rate, HXR5Channel channel) {
    rate = HXR5_FRAMERATE_UNKNOWN;
    uint32_t value = 0;
    // The extra channel's rate field has three bits, so it can report rates 0 to 7 only.
    if (IsMRChannel(channel)) {
        if (!ReadField(kRegMROutControl, kMRRateMask, kMRRateShift, value))
            return false;
        rate = HXR5FrameRate(value);
        return true;
    }
    uint32_t reg = 0;
    uint32_t high = 0;
    if (!GlobalControlRegisterOf(channel, reg) || !ReadField(reg, kRateLowMask, 0, value) ||
        !ReadField(reg, kRateHighMask, kRateHighShift, high))
        return false;
    // Reverses the split of SetFrameRate: 1 * 8 + 1 gives 9.
    rate = HXR5FrameRate(high * 8 + value);
    return true;
}

bool CHXR5CardVideo::SetLinkBMode(bool on, HXR5Channel channel) {
    // Link B cannot be turned on for the extra channel; turning it off succeeds without a write.
    if (IsMRChannel(channel))
        return !on;
    if (!IsIndependentChannelMode())
        channel = HXR5_CHANNEL1;
    else if (IsInvalidChannel(channel))
        return false;
    // The channel is now either channel 1 or checked, so the index stays inside the table.
    const HXR5RegisterField& field = kLinkBModeFields[channel];
    return WriteRegister(field.registerNumber, on ? 1 : 0, field.mask, field.shift);
}

bool CHXR5CardVideo::GetLinkBMode(bool& on, HXR5Channel channel) {
    on = false;
    if (IsMRChannel(channel))
        return true;
    if (!IsIndependentChannelMode())
        channel = HXR5_CHANNEL1;
    else if (IsInvalidChannel(channel))
        return false;
    const HXR5RegisterField& field = kLinkBModeFields[channel];
    return ReadFlag(field.registerNumber, field.mask, field.shift, on);
}

bool CHXR5CardVideo::SetProgressivePicture(uint32_t value) { return WriteRegister(kVRegProgressivePicture, value); }

bool CHXR5CardVideo::GetProgressivePicture(uint32_t& value) {
    value = 0;
    return ReadField(kVRegProgressivePicture, 0xFFFFFFFF, 0, value);
}

bool CHXR5CardVideo::SetDefaultVideoOutMode(uint32_t value) { return WriteRegister(kVRegDefaultVideoOutMode, value); }

bool CHXR5CardVideo::GetDefaultVideoOutMode(uint32_t& value) {
    value = 0;
    return ReadField(kVRegDefaultVideoOutMode, 0xFFFFFFFF, 0, value);
}

// Drops the success flag, so a pair of zeros is the sign of failure here.
std::pair<uint32_t, uint32_t> CHXR5CardVideo::GetFrameDimensions(HXR5Channel channel) {
    std::pair<uint32_t, uint32_t> dimensions(0, 0);
    GetFrameDimensionsOut(dimensions, channel);
    return dimensions;
}

bool CHXR5CardVideo::GetFrameDimensionsOut(std::pair<uint32_t, uint32_t>& dimensions, HXR5Channel channel) {
    dimensions = {0, 0};
    bool announced = false;
    // Fails both when the register cannot be read and when the firmware does not set the bit.
    if (!ReadFlag(kRegFlashProgramReg, 1u << kFrameDimensionsBit, kFrameDimensionsBit, announced) || !announced)
        return false;
    HXR5Standard standard = HXR5_STANDARD_INVALID;
    HXR5VANCMode vanc = HXR5_VANCMODE_INVALID;
    if (!GetStandard(standard, channel) || !GetVANCMode(vanc, channel))
        return false;
    // The pixel format is fixed to 10-bit YCbCr and not read from the channel; standard and VANC
    // mode are what vary.
    const HXR5RasterDescriptor raster(standard, HXR5_FBF_10BIT_YCBCR, vanc);
    dimensions = {raster.GetPixelsPerLine(), raster.GetLines()};
    return dimensions.first != 0 || dimensions.second != 0;
}

// Works on channel 1 and, unlike GetFrameDimensionsOut, does not ask for the firmware bit. Zero
// lines count as failure.
bool CHXR5CardVideo::GetActiveLineCount(uint32_t& lines) {
    lines = 0;
    HXR5Standard standard = HXR5_STANDARD_INVALID;
    HXR5VANCMode vanc = HXR5_VANCMODE_INVALID;
    if (!GetStandard(standard, HXR5_CHANNEL1) || !GetVANCMode(vanc, HXR5_CHANNEL1))
        return false;
    lines = HXR5RasterDescriptor(standard, HXR5_FBF_10BIT_YCBCR, vanc).GetLines();
    return lines != 0;
}
