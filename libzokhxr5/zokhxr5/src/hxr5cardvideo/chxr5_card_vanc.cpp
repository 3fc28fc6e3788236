// CHXR5CardVideo: the VANC mode of a channel, which is no register of its own but
// the frame geometry chosen for the channel's standard ("tall" and "taller"
// add the ancillary lines above the picture), and the VANC data shift bit.
#include "chxr5_card_video.h"
#include "hxr5_device_features.h"
#include "zok_debug.h"

namespace {

// Turns a VANC mode into a frame geometry and back. The setter reads the channel's standard and
// current geometry, looks up the matching family of three geometries and writes the one for the
// mode; the getter compares the geometry in use with the same sizes, so the mode itself is not
// stored. The data shift is separate and has a bit of its own. Without independent channel mode
// the mode functions work on channel 1, while the shift functions keep the channel they are given.
constexpr uint32_t kVancShiftMask = 1u << 31;  // channel control register
constexpr uint32_t kVancShiftShift = 31;

// The geometries of the VANC modes off, tall and taller.
struct VancGeometries {
    HXR5FrameGeometry off, tall, taller;
};
// Tall adds 32 lines to the picture and taller adds 34: 1080 becomes 1112 or 1114.
constexpr VancGeometries k1920 = {HXR5_FG_1920x1080, HXR5_FG_1920x1112, HXR5_FG_1920x1114};
constexpr VancGeometries k2048 = {HXR5_FG_2048x1080, HXR5_FG_2048x1112, HXR5_FG_2048x1114};
// There is one VANC height for 720p, so both slots hold 1280x740 and a taller request reads back
// as tall.
constexpr VancGeometries k720 = {HXR5_FG_1280x720, HXR5_FG_1280x740, HXR5_FG_1280x740};
constexpr VancGeometries k525 = {HXR5_FG_720x486, HXR5_FG_720x508, HXR5_FG_720x514};
constexpr VancGeometries k625 = {HXR5_FG_720x576, HXR5_FG_720x598, HXR5_FG_720x612};
constexpr VancGeometries k2K = {HXR5_FG_2048x1556, HXR5_FG_2048x1588, HXR5_FG_2048x1588};

bool IsOneOf(HXR5FrameGeometry g, std::initializer_list<HXR5FrameGeometry> list) {
    for (HXR5FrameGeometry candidate : list)
        if (g == candidate)
            return true;
    return false;
}

// The geometry family of a standard, given the channel's geometry now; null
// where the geometry stays as it is.
const VancGeometries* GeometriesOf(HXR5Standard standard, HXR5FrameGeometry current) {
    switch (standard) {
    case HXR5_STANDARD_1080:
    case HXR5_STANDARD_1080p:
        // These standards come in two widths, so the geometry in use picks the family. The list
        // names all three heights because the channel may already be in a VANC mode: 1920x1114
        // must still lead to 1920x1080 for off.
        if (IsOneOf(current, {HXR5_FG_1920x1080, HXR5_FG_1920x1114, HXR5_FG_1920x1112}))
            return &k1920;
        if (IsOneOf(current, {HXR5_FG_2048x1114, HXR5_FG_2048x1080, HXR5_FG_2048x1112}))
            return &k2048;
        // With another geometry the setter writes back the one it read.
        return nullptr;
    // The standard itself gives the width here, so even mode off moves a 1920x1080 channel to
    // 2048x1080.
    case HXR5_STANDARD_2Kx1080p:
    case HXR5_STANDARD_2Kx1080i: return &k2048;
    case HXR5_STANDARD_720: return &k720;
    case HXR5_STANDARD_525: return &k525;
    case HXR5_STANDARD_625: return &k625;
    case HXR5_STANDARD_2K: return &k2K;
    default: return nullptr;
    }
}

}  // namespace

bool CHXR5CardVideo::SetVANCDataEnable(bool vancOn, bool taller, HXR5Channel channel) {
    const HXR5VANCMode mode = vancOn ? HXR5VANCMode(taller ? 2 : 1) : HXR5_VANCMODE_OFF;
    if (!IsIndependentChannelMode())
        channel = HXR5_CHANNEL1;
    return SetVANCMode(mode, channel);
}

// Refuses taller while VANC is off, a pair that SetVANCDataEnable takes as plain off. The two
// unnamed flags have no effect.
bool CHXR5CardVideo::SetVANCDataEnableChecked(bool vancOn, bool taller, bool, bool, HXR5Channel channel) {
    if (taller && !vancOn)
        return false;
    const HXR5VANCMode mode = vancOn ? HXR5VANCMode(taller ? 2 : 1) : HXR5_VANCMODE_OFF;
    return SetVANCMode(mode, channel);
}

bool CHXR5CardVideo::SetVANCMode(const HXR5ChannelSet& channels, HXR5VANCMode mode) {
    return ForEachChannel(channels, [&](HXR5Channel channel) { return SetVANCMode(mode, channel); });
}

bool CHXR5CardVideo::SetVANCMode(HXR5VANCMode mode, HXR5Channel channel) {
    // This comes before the test for the extra channel, so with shared controls a request for that
    // channel lands on channel 1 too.
    if (!IsIndependentChannelMode())
        channel = HXR5_CHANNEL1;
    // On the extra channel off succeeds without a write, and every other mode fails.
    if (IsMRChannel(channel))
        return mode == HXR5_VANCMODE_OFF;
    // The upper bound matters because the choice of geometry below treats any mode that is neither
    // off nor tall as taller.
    if (IsInvalidChannel(channel) || mode > HXR5_VANCMODE_TALLER)
        return false;
    HXR5Standard standard = HXR5_STANDARD_INVALID;
    HXR5FrameGeometry current = HXR5_FG_INVALID;
    GetStandard(standard, channel);
    GetFrameGeometry(current, channel);
    if (standard > HXR5_STANDARD_4096i)
        return false;
    const std::string standardName = HXR5StandardToString(standard, false);
    // Stays the current geometry when the standard has no family, as with UHD.
    HXR5FrameGeometry geometry = current;
    if (const VancGeometries* family = GeometriesOf(standard, current))
        geometry = mode == HXR5_VANCMODE_OFF ? family->off : mode == HXR5_VANCMODE_TALL ? family->tall : family->taller;
    // The warnings change nothing: the geometry is already chosen, and for 720p and 2K the taller
    // slot holds the tall size.
    if (mode == HXR5_VANCMODE_TALLER && standard == HXR5_STANDARD_720)
        ReportSetting(ZOK_DebugSeverity_Warning, __LINE__, "SetVANCMode",
                      "'taller' mode requested for 720p -- using 'tall' geometry instead");
    else if (mode == HXR5_VANCMODE_TALLER && standard == HXR5_STANDARD_2K)
        ReportSetting(ZOK_DebugSeverity_Warning, __LINE__, "SetVANCMode",
                      "'taller' mode requested for 2K standard '" + standardName + "' -- using 'tall' instead");
    else if (mode != HXR5_VANCMODE_OFF && standard >= HXR5_STANDARD_3840x2160p)
        ReportSetting(
            ZOK_DebugSeverity_Warning, __LINE__, "SetVANCMode",
            "'tall' or 'taller' mode requested for '" + standardName + "' -- using non-VANC geometry instead");
    bool ok = SetFrameGeometry(geometry, false, channel);
    // Names the mode asked for beside the geometry used, so the two can differ in height, as for
    // 720p taller.
    ReportSetting(ZOK_DebugSeverity_Info, __LINE__, "SetVANCMode",
                  QuotedDisplayName() + " Ch" + std::to_string(channel + 1) + ": set to " +
                      HXR5VANCModeToString(mode, false) + " for " + standardName + " and " +
                      HXR5FrameGeometryToString(geometry, false));
    // Devices outside the device table keep the VANC lines out of the limiter.
    if (!HXR5DeviceFeature1(GetDeviceID()))
        ok = SetVideoLimiting(mode != HXR5_VANCMODE_OFF ? HXR5_VIDEOLIMITING_OFF : HXR5_VIDEOLIMITING_LEGALSDI) && ok;
    // The limiter call above stands left of "&& ok", so it is made even after a failed geometry
    // write, and either failure makes the result false.
    return ok;
}

bool CHXR5CardVideo::GetVANCMode(HXR5VANCMode& mode, HXR5Channel channel) {
    if (!IsIndependentChannelMode())
        channel = HXR5_CHANNEL1;
    if (IsMRChannel(channel)) {
        mode = HXR5_VANCMODE_OFF;
        return true;
    }
    // Failures from here on leave the mode invalid, not at the caller's old value.
    mode = HXR5_VANCMODE_INVALID;
    if (IsInvalidChannel(channel))
        return false;
    HXR5Standard standard = HXR5_STANDARD_INVALID;
    HXR5FrameGeometry g = HXR5_FG_INVALID;
    GetStandard(standard, channel);
    // A geometry that cannot be read tells no mode.
    if (!GetFrameGeometry(g, channel))
        return false;
    switch (standard) {
    case HXR5_STANDARD_1080:
    case HXR5_STANDARD_1080p:
    case HXR5_STANDARD_2Kx1080p:
    case HXR5_STANDARD_2Kx1080i:
        // The height alone decides, whatever the width; a geometry outside these lists counts as
        // off.
        mode = IsOneOf(g, {HXR5_FG_1920x1114, HXR5_FG_2048x1114})   ? HXR5_VANCMODE_TALLER
               : IsOneOf(g, {HXR5_FG_1920x1112, HXR5_FG_2048x1112}) ? HXR5_VANCMODE_TALL
                                                                    : HXR5_VANCMODE_OFF;
        return true;
    case HXR5_STANDARD_720: mode = g == HXR5_FG_1280x740 ? HXR5_VANCMODE_TALL : HXR5_VANCMODE_OFF; return true;
    case HXR5_STANDARD_525:
        mode = g == HXR5_FG_720x508   ? HXR5_VANCMODE_TALL
               : g == HXR5_FG_720x514 ? HXR5_VANCMODE_TALLER
                                      : HXR5_VANCMODE_OFF;
        return true;
    case HXR5_STANDARD_625:
        mode = g == HXR5_FG_720x598   ? HXR5_VANCMODE_TALL
               : g == HXR5_FG_720x612 ? HXR5_VANCMODE_TALLER
                                      : HXR5_VANCMODE_OFF;
        return true;
    case HXR5_STANDARD_2K: mode = g == HXR5_FG_2048x1588 ? HXR5_VANCMODE_TALL : HXR5_VANCMODE_OFF; return true;
    default:
        // The quad standards have no VANC geometries, so the answer is off whatever geometry was
        // read.
        if (standard >= HXR5_STANDARD_3840x2160p && standard <= HXR5_STANDARD_4096i) {
            mode = HXR5_VANCMODE_OFF;
            return true;
        }
        return false;
    }
}

bool CHXR5CardVideo::SetVANCShiftMode(const HXR5ChannelSet& channels, bool shift) {
    return ForEachChannel(channels, [&](HXR5Channel channel) { return SetVANCShiftMode(channel, shift); });
}

bool CHXR5CardVideo::SetVANCShiftMode(HXR5Channel channel, bool shift) {
    if (IsMRChannel(channel))
        return !shift;
    // Also guards the index into kChannelControlRegisters below.
    if (IsInvalidChannel(channel))
        return false;
    ReportSetting(ZOK_DebugSeverity_Info, __LINE__, "SetVANCShiftMode",
                  QuotedDisplayName() + " Ch" + std::to_string(channel + 1) + ": Vanc data shift " +
                      (shift ? "enabled" : "disabled"));
    // The mask confines the write to bit 31: switching the shift off turns 0x80000081 into 0x81.
    return WriteRegister(kChannelControlRegisters[channel], shift ? 1 : 0, kVancShiftMask, kVancShiftShift);
}

bool CHXR5CardVideo::GetVANCShiftMode(HXR5Channel channel, bool& shift) {
    shift = false;
    if (IsMRChannel(channel))
        return true;
    return !IsInvalidChannel(channel) &&
           ReadFlag(kChannelControlRegisters[channel], kVancShiftMask, kVancShiftShift, shift);
}
