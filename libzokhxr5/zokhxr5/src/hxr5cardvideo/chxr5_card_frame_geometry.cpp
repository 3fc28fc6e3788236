// CHXR5CardVideo: frame-buffer format, frame geometry and frame size of the frame
// stores, and the cached frame-buffer figures that follow from them.
#include "chxr5_card_video.h"
#include "hxr5_device_features.h"
#include "hxr5_frame_arithmetic.h"
#include "hxr5_video_conversions.h"
#include "zok_debug.h"

namespace {

// Four bits, 3 to 6, so the codes run from 0 to 15; code 9 is stored as 0x48.
constexpr uint32_t kGeometryMask = 0x78;  // the channel's global control register
constexpr uint32_t kGeometryShift = 3;
// The five-bit format code is split around bit 5, which belongs to neither part and must be left
// alone. Format 26 is 0xA in the low part and 1 in the high part, stored as 0x14 | 0x40 = 0x54.
constexpr uint32_t kFormatLowMask = 0x1E;  // the channel control register, bits 1-4
constexpr uint32_t kFormatLowShift = 1;
constexpr uint32_t kFormatHighMask = 0x40;  // bit 6: format bit 4
constexpr uint32_t kFormatHighShift = 6;
constexpr uint32_t kFrameSizeMask = 0x300000;  // kRegCh1Control bits 20-21
constexpr uint32_t kFrameSizeShift = 20;
constexpr uint32_t kFrameSizeOverrideMask = 1u << 29;
// The field has two bits and can give 0 to 3, so 16 can't be mistaken for a code read from the
// card.
constexpr uint32_t kInvalidFrameSizeCode = 16;
constexpr uint32_t kMiB = 1u << 20;

// The VPID values a channel's outputs announce, three virtual registers per channel.
constexpr uint32_t kVPIDRegistersPerChannel = 3;

}  // namespace

// Reads the geometry code of one frame store, then raises it to the four-times geometry once for
// quad mode and once more for quad-quad mode. The result is set to HXR5_FG_INVALID first, so a
// refused channel or a failed first read leaves that value.
bool CHXR5CardVideo::GetFrameGeometry(HXR5FrameGeometry& geometry, HXR5Channel channel) {
    geometry = HXR5_FG_INVALID;
    if (IsMRChannel(channel)) {
        geometry = HXR5_FG_4x1920x1080;
        return true;
    }
    // When the channels share their controls, channel 1's register answers for all of them. The
    // channel is therefore checked only in independent mode.
    if (!IsIndependentChannelMode())
        channel = HXR5_CHANNEL1;
    else if (IsInvalidChannel(channel))
        return false;
    uint32_t value = 0;
    if (!ReadField(kGlobalControlRegisters[channel], kGeometryMask, kGeometryShift, value))
        return false;
    geometry = HXR5FrameGeometry(value);
    // With neither feature the quad state is not asked for, and the register's code is the answer
    // as it stands.
    if (!IsSupported(kFeatureChannelGlobalControls) && !IsSupported(kFeatureTsiMux))
        return true;
    bool quad = false;
    // Callers must go by the return value: at this point geometry already holds the code of a
    // single store.
    if (!GetQuadOr2SIMode(quad, channel))
        return false;
    if (quad)
        geometry = HXR5GeometryToQuadGeometry(geometry);
    if (!IsSupported(kFeatureQuadQuadMode))
        return true;
    // Asked of channel 1 whatever channel was passed. With both modes on, 1920x1080 becomes
    // 4x1920x1080 and then 4x3840x2160.
    bool quadQuad = false;
    const bool read = GetQuadQuadFrameEnable(quadQuad, HXR5_CHANNEL1);
    if (read && quadQuad)
        geometry = HXR5GeometryToQuadGeometry(geometry);
    return read;
}

// Writes the geometry of one frame store and then brings the cached frame size and count up to
// date. The quad-mode bits are not changed here, and the unnamed bool has no effect.
bool CHXR5CardVideo::SetFrameGeometry(HXR5FrameGeometry geometry, bool, HXR5Channel channel) {
    if (IsMRChannel(channel))
        return false;
    if (!IsIndependentChannelMode())
        channel = HXR5_CHANNEL1;
    else if (IsInvalidChannel(channel))
        return false;
    // The quad state lives in the quad-mode bits: the register holds the
    // geometry of one frame store.
    HXR5FrameGeometry value = geometry;
    // The order of the two steps matters: 4x3840x2160 is first reduced to 4x1920x1080, which the
    // second test then reduces to 1920x1080. Without this feature a four-times value goes
    // unreduced to the range check below.
    if (IsSupported(kFeatureChannelGlobalControls)) {
        if (value == HXR5_FG_4x3840x2160 || value == HXR5_FG_4x4096x2160)
            value = HXR5QuadGeometryToGeometry(value);
        if (value == HXR5_FG_4x1920x1080 || value == HXR5_FG_4x2048x1080)
            value = HXR5QuadGeometryToGeometry(value);
    }
    if (value > HXR5_FG_720x612)
        return false;  // no code of the 4-bit field: nothing is written
    // The old geometry has to be read before the write, as it can't be recovered afterwards. If
    // either read fails, nothing has been written yet.
    HXR5FrameGeometry current = HXR5_FG_INVALID;
    HXR5FrameBufferFormat format = HXR5_FBF_INVALID;
    if (!GetFrameGeometry(current, channel) || !GetLargestFrameBufferFormat(format))
        return false;
    const HXR5DeviceID deviceID = GetDeviceID();
    // Compares the geometry asked for, not the reduced value, because the current geometry from
    // GetFrameGeometry also includes the quad state.
    const bool resize = IsSupported(kFeature1) && HXR5DeviceFrameBufferSize(deviceID, current, format) !=
                                                      HXR5DeviceFrameBufferSize(deviceID, geometry, format);
    const bool written = WriteRegister(kGlobalControlRegisters[channel], value, kGeometryMask, kGeometryShift);
    // Must follow the write, since it reads the geometry back from the card. With the override on
    // it fills the cached figures itself and returns true, which rules out the calculation below.
    const bool overridden = GetFrameSizeAndCount(_frameBufferSize, _numFrameBuffers);
    // The cached figures follow only a geometry the card took.
    if (written && !overridden && resize) {
        _frameBufferSize = HXR5DeviceFrameBufferSize(deviceID, geometry, format);
        _numFrameBuffers = HXR5DeviceCountVideoFramesForFormat(deviceID, geometry, format);
    }
    return written;
}

// The channels go one by one through the overload below, so checks, cached figures, reports and
// VPID values are handled per channel.
bool CHXR5CardVideo::SetFrameBufferFormat(const HXR5ChannelSet& channels, HXR5FrameBufferFormat format, bool flag,
                                          uint32_t transferCharacteristics, uint32_t colorimetry, uint32_t luminance) {
    return ForEachChannel(channels, [&](HXR5Channel channel) {
        return SetFrameBufferFormat(channel, format, flag, transferCharacteristics, colorimetry, luminance);
    });
}

// Writes the two parts of the format, refreshes the cached figures, reports the outcome and stores
// the VPID values. The unnamed bool has no effect.
bool CHXR5CardVideo::SetFrameBufferFormat(HXR5Channel channel, HXR5FrameBufferFormat format, bool,
                                          uint32_t transferCharacteristics, uint32_t colorimetry, uint32_t luminance) {
    if (IsMRChannel(channel))
        return format == HXR5_FBF_8BIT_YCBCR;  // the extra channel's only format
    if (IsInvalidChannel(channel) || format >= HXR5_FBF_INVALID)
        return false;
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    HXR5FrameBufferFormat oldFormat = HXR5_FBF_INVALID;
    // The old format is needed for the resize test and for the messages. If this read fails, the
    // method ends before any write, the VPID values included.
    if (!GetFrameGeometryAndFormat(channel, geometry, oldFormat))
        return false;
    const uint32_t reg = kChannelControlRegisters[channel];
    // Two masked writes leave bit 5 and the rest of the register alone: format 26 turns 0x81 into
    // 0xD5. The second is not tried if the first fails.
    const bool written = WriteRegister(reg, format & 0x0F, kFormatLowMask, kFormatLowShift) &&
                         WriteRegister(reg, (format >> 4) & 1, kFormatHighMask, kFormatHighShift);
    const bool overridden = GetFrameSizeAndCount(_frameBufferSize, _numFrameBuffers);
    // The geometry is channel 1's, since the cached figures are one pair for the whole card and
    // not kept per channel.
    if (written && !overridden && FormatChangeResizesFrames(channel, geometry, oldFormat, format)) {
        const HXR5DeviceID deviceID = GetDeviceID();
        _frameBufferSize = HXR5DeviceFrameBufferSize(deviceID, geometry, format);
        _numFrameBuffers = HXR5DeviceCountVideoFramesForFormat(deviceID, geometry, format);
    }
    const std::string from = HXR5FrameBufferFormatToString(oldFormat, false);
    const std::string to = HXR5FrameBufferFormatToString(format, false);
    // Channels count from 0 in the code and from 1 in the messages.
    const std::string number = std::to_string(channel + 1);
    // A failure is reported as an error and a real change as information; setting the format
    // already in place reports nothing.
    if (!written)
        ReportSetting(ZOK_DebugSeverity_Error, __LINE__, "SetFrameBufferFormat",
                      QuotedDisplayName() + ": Failed to change channel " + number + " FBF from " + from + " to " + to);
    else if (oldFormat != format)
        ReportSetting(ZOK_DebugSeverity_Info, __LINE__, "SetFrameBufferFormat",
                      QuotedDisplayName() + ": Channel " + number + " FBF changed from " + from + " to " + to);
    // What the outputs announce is kept whether or not the format changed.
    const uint32_t vpid = kVPIDRegistersPerChannel * channel;
    // Channel 3 has index 2, so its values start 6 registers after channel 1's. The results of
    // these writes are not checked: the return value speaks for the format alone, and the values
    // are stored even when the format write failed.
    WriteRegister(kVRegHXR5VPIDTransferCharacteristics1 + vpid, transferCharacteristics);
    WriteRegister(kVRegHXR5VPIDColorimetry1 + vpid, colorimetry);
    WriteRegister(kVRegHXR5VPIDLuminance1 + vpid, luminance);
    return written;
}

// On failure the caller's format is left untouched, unlike GetFrameGeometry, which resets its
// result. GetLargestFrameBufferFormat depends on this for its default.
bool CHXR5CardVideo::GetFrameBufferFormat(HXR5Channel channel, HXR5FrameBufferFormat& format) {
    if (IsMRChannel(channel)) {
        format = HXR5_FBF_8BIT_YCBCR;
        return true;
    }
    if (IsInvalidChannel(channel))
        return false;
    uint32_t low = 0;
    uint32_t high = 0;
    const uint32_t reg = kChannelControlRegisters[channel];
    if (!ReadRegister(reg, low, kFormatLowMask, kFormatLowShift) ||
        !ReadRegister(reg, high, kFormatHighMask, kFormatHighShift))
        return false;
    // Reverses the split: 0x54 gives high 1 and low 10, so 1 * 16 + 10 = 26.
    format = HXR5FrameBufferFormat(high * 16 + low);
    return true;
}

// The channel is checked but does not choose the register: the code sits in channel 1's control
// register for all channels. Neither the override bit nor the cached figures are touched here,
// which is what SetFrameSize adds.
bool CHXR5CardVideo::SetFrameSizeCode(HXR5Channel channel, HXR5FrameSize code) {
    if (IsInvalidChannel(channel) || code < HXR5_FRAMESIZE_2MB || code > HXR5_FRAMESIZE_16MB)
        return false;
    return WriteRegister(kRegCh1Control, uint32_t(code), kFrameSizeMask, kFrameSizeShift);
}

bool CHXR5CardVideo::GetFrameSize(HXR5Channel channel, HXR5FrameSize& code) {
    code = HXR5FrameSize(kInvalidFrameSizeCode);
    uint32_t value = 0;
    if (IsInvalidChannel(channel) || !ReadField(kRegCh1Control, kFrameSizeMask, kFrameSizeShift, value))
        return false;
    code = HXR5FrameSize(value);
    return true;
}

// False covers three cases: the device has no such feature, the register could not be read, or the
// bit is clear. Callers then use the calculated sizes.
bool CHXR5CardVideo::GetFrameSizeOverride() {
    if (!HXR5DeviceFeatureFrameSizeOverride(GetDeviceID()))
        return false;
    bool on = false;
    return ReadFlag(kRegCh1Control, kFrameSizeOverrideMask, 29, on) && on;
}

// Sets the size code and turns the override on, then refills the cached figures from the register.
bool CHXR5CardVideo::SetFrameSize(HXR5FrameSize code) {
    uint32_t overridable = 0;
    if (!GetBoolParam(kFeatureFrameSizeOverride, overridable) || !overridable)
        return false;
    if (code < HXR5_FRAMESIZE_2MB || code > HXR5_FRAMESIZE_16MB)
        return false;  // not a frame-size code: nothing is written
    uint32_t control = 0;
    if (!ReadRegister(kRegCh1Control, control))
        return false;
    // The code and the override bit go out in one write, so the card does not see one without the
    // other. 0x5 with the 4 MB code becomes 0x20100005.
    control = (control & ~kFrameSizeMask) | uint32_t(code) << kFrameSizeShift | kFrameSizeOverrideMask;
    if (!WriteRegister(kRegCh1Control, control))
        return false;
    // The result is that of the refresh, so false may also come after the register has been
    // written.
    return GetFrameSizeAndCount(_frameBufferSize, _numFrameBuffers);
}

// Compares the formats of channels 1 and 2, both measured in channel 1's geometry; other channels
// are not looked at.
bool CHXR5CardVideo::GetLargestFrameBufferFormat(HXR5FrameBufferFormat& format) {
    HXR5FrameBufferFormat first = HXR5_FBF_INVALID;
    // This default stands in for channel 2 on a one-channel device, because a failed
    // GetFrameBufferFormat leaves it as it is.
    HXR5FrameBufferFormat second = HXR5_FBF_8BIT_YCBCR;
    if (!GetFrameBufferFormat(HXR5_CHANNEL1, first))
        return false;
    // A device with one channel has no second format to ask.
    if (!GetFrameBufferFormat(HXR5_CHANNEL2, second) && GetNumSupported(kQuantity2009) >= 2)
        return false;
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    if (!GetFrameGeometry(geometry, HXR5_CHANNEL1))
        return false;
    const HXR5DeviceID deviceID = GetDeviceID();
    // The comparison is strict, so channel 1's format is returned when both need the same size.
    const bool secondLarger =
        HXR5DeviceFrameBufferSize(deviceID, geometry, second) > HXR5DeviceFrameBufferSize(deviceID, geometry, first);
    format = secondLarger ? second : first;
    return true;
}

// The geometry comes from channel 1 and the format from the channel passed. Both reads are made
// even if the first fails.
bool CHXR5CardVideo::GetFrameGeometryAndFormat(HXR5Channel channel, HXR5FrameGeometry& geometry,
                                               HXR5FrameBufferFormat& format) {
    const bool geometryRead = GetFrameGeometry(geometry, HXR5_CHANNEL1);
    const bool formatRead = GetFrameBufferFormat(channel, format);
    return geometryRead && formatRead;
}

bool CHXR5CardVideo::FormatChangeResizesFrames(HXR5Channel, HXR5FrameGeometry geometry, HXR5FrameBufferFormat oldFormat,
                                               HXR5FrameBufferFormat newFormat) {
    const HXR5DeviceID deviceID = GetDeviceID();
    // The override is tested last, so its register is read only when the sizes do differ.
    return IsSupported(kFeature1) &&
           HXR5DeviceFrameBufferSize(deviceID, geometry, oldFormat) !=
               HXR5DeviceFrameBufferSize(deviceID, geometry, newFormat) &&
           !GetFrameSizeOverride();
}

// The same test with the format held fixed and the geometry changing.
bool CHXR5CardVideo::GeometryChangeResizesFrames(HXR5Channel, HXR5FrameGeometry oldGeometry,
                                                 HXR5FrameGeometry newGeometry, HXR5FrameBufferFormat format) {
    const HXR5DeviceID deviceID = GetDeviceID();
    return IsSupported(kFeature1) &&
           HXR5DeviceFrameBufferSize(deviceID, oldGeometry, format) !=
               HXR5DeviceFrameBufferSize(deviceID, newGeometry, format) &&
           !GetFrameSizeOverride();
}

// Doubles as the test for the override: false means the figures were not set and both arguments
// are unchanged, so callers can pass the cached members directly.
bool CHXR5CardVideo::GetFrameSizeAndCount(uint32_t& size, uint32_t& count) {
    if (!GetFrameSizeOverride())
        return false;
    uint32_t control = 0;
    if (!ReadRegister(kRegCh1Control, control))
        return false;
    // Counted in 8 MiB frames, as case 2 shows. The other cases keep size times count the same: 64
    // available frames give 256 of 2 MiB, 128 of 4 MiB or 32 of 16 MiB.
    const uint32_t available = GetNumAvailableFrames();
    uint32_t newSize = 0;
    uint32_t newCount = 0;
    switch ((control & kFrameSizeMask) >> kFrameSizeShift) {
    case 0: newSize = 2 * kMiB, newCount = 4 * available; break;
    case 1: newSize = 4 * kMiB, newCount = 2 * available; break;
    case 2: newSize = 8 * kMiB, newCount = available; break;
    default: newSize = 16 * kMiB, newCount = available / 2; break;
    }
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    // The return value is not used: a geometry left at HXR5_FG_INVALID matches neither branch
    // below, and the figures stay unscaled.
    GetFrameGeometry(geometry, HXR5_CHANNEL1);
    if (geometry == HXR5_FG_4x1920x1080 || geometry == HXR5_FG_4x2048x1080) {
        // A four-times frame takes four ordinary ones: 4 MiB frames become 16 MiB and a quarter as
        // many. The larger pair of geometries applies the factor twice, hence 16.
        newSize *= 4;
        newCount /= 4;
    } else if (geometry == HXR5_FG_4x3840x2160 || geometry == HXR5_FG_4x4096x2160) {
        newSize *= 16;
        newCount /= 16;
    }
    // Assigned at the very end, so a failed register read above leaves the caller's figures
    // intact.
    size = newSize;
    count = newCount;
    return true;
}
