// CHXR5Card: frame-buffer format, frame geometry and frame size of the frame
// stores, and the cached frame-buffer figures that follow from them.
#include "chxr5_card.h"
#include "hxr5_device_features.h"
#include "hxr5_video_conversions.h"

namespace {

constexpr uint32_t kGeometryMask = 0x78;  // the channel's global control register
constexpr uint32_t kGeometryShift = 3;
constexpr uint32_t kFormatLowMask = 0x1E;  // the channel control register, bits 1-4
constexpr uint32_t kFormatLowShift = 1;
constexpr uint32_t kFormatHighMask = 0x40;  // bit 6: format bit 4
constexpr uint32_t kFormatHighShift = 6;
constexpr uint32_t kFrameSizeMask = 0x300000;  // kRegCh1Control bits 20-21
constexpr uint32_t kFrameSizeShift = 20;
constexpr uint32_t kFrameSizeOverrideMask = 1u << 29;
constexpr uint32_t kInvalidFrameSizeCode = 16;
constexpr uint32_t kMiB = 1u << 20;

}  // namespace

bool CHXR5Card::GetFrameGeometry(HXR5FrameGeometry& geometry, HXR5Channel channel) {
    geometry = HXR5_FG_INVALID;
    if (IsMRChannel(channel)) {
        geometry = HXR5_FG_4x1920x1080;
        return true;
    }
    // Outside independent channel mode the channel 1 register answers for every channel, so the
    // argument is replaced instead of checked. In that mode it must be valid before it indexes the
    // register table.
    if (!IsIndependentChannelMode())
        channel = HXR5_CHANNEL1;
    else if (IsInvalidChannel(channel))
        return false;
    uint32_t value = 0;
    if (!ReadField(kGlobalControlRegisters[channel], kGeometryMask, kGeometryShift, value))
        return false;
    geometry = HXR5FrameGeometry(value);
    if (!IsSupported(kFeatureChannelGlobalControls) && !IsSupported(kFeatureTsiMux))
        return true;
    bool quad = false;
    // A false return from here on leaves the geometry read so far in place, not HXR5_FG_INVALID.
    if (!GetQuadOr2SIMode(quad, channel))
        return false;
    if (quad)
        geometry = HXR5GeometryToQuadGeometry(geometry);
    if (!IsSupported(kFeatureQuadQuadMode))
        return true;
    bool quadQuad = false;
    // The second enlargement builds on the first and is read from channel 1 whatever the channel:
    // 1920x1080 with both modes on goes 0 -> 16 -> 18.
    const bool read = GetQuadQuadFrameEnable(quadQuad, HXR5_CHANNEL1);
    if (read && quadQuad)
        geometry = HXR5GeometryToQuadGeometry(geometry);
    return read;
}

// Unlike GetFrameGeometry, this leaves the output untouched on failure.
bool CHXR5Card::GetFrameBufferFormat(HXR5Channel channel, HXR5FrameBufferFormat& format) {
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
    // The five-bit code is split around bit 5: a register value of 0x42 gives low 1 and high 1,
    // hence format 17.
    format = HXR5FrameBufferFormat(high * 16 + low);
    return true;
}

// The channel is only validated; the size code comes from the channel 1 register for all of them.
bool CHXR5Card::GetFrameSize(HXR5Channel channel, uint32_t& code) {
    code = kInvalidFrameSizeCode;
    if (IsInvalidChannel(channel))
        return false;
    return ReadField(kRegCh1Control, kFrameSizeMask, kFrameSizeShift, code);
}

// A failed read counts as no override.
bool CHXR5Card::GetFrameSizeOverride() {
    if (!HXR5DeviceFeatureFrameSizeOverride(GetDeviceID()))
        return false;
    bool on = false;
    return ReadFlag(kRegCh1Control, kFrameSizeOverrideMask, 29, on) && on;
}

bool CHXR5Card::SetFrameSize(uint32_t code) {
    uint32_t overridable = 0;
    if (!GetBoolParam(kFeatureFrameSizeOverride, overridable) || !overridable)
        return false;
    // A larger code would spill past the two-bit field: 4 << 20 sets bit 22.
    if (code > 3)
        return false;  // not a frame-size code: nothing is written
    uint32_t control = 0;
    if (!ReadRegister(kRegCh1Control, control))
        return false;
    // Code 2 on a zero register gives 0x20200000.
    control = (control & ~kFrameSizeMask) | code << kFrameSizeShift | kFrameSizeOverrideMask;
    if (!WriteRegister(kRegCh1Control, control))
        return false;
    // Must follow the write, since the override bit and size code are read back from the register.
    // If this fails, the register has changed but the cached figures have not.
    return GetFrameSizeAndCount(_frameBufferSize, _numFrameBuffers);
}

bool CHXR5Card::GetFrameSizeAndCount(uint32_t& size, uint32_t& count) {
    if (!GetFrameSizeOverride())
        return false;
    uint32_t control = 0;
    if (!ReadRegister(kRegCh1Control, control))
        return false;
    const uint32_t available = GetNumAvailableFrames();
    uint32_t newSize = 0;
    uint32_t newCount = 0;
    // Available frames count as 8 MiB units, so 64 of them make 256 frames of 2 MiB or 32 of 16
    // MiB; an odd count loses its remainder in the last case.
    switch ((control & kFrameSizeMask) >> kFrameSizeShift) {
    case 0: newSize = 2 * kMiB, newCount = 4 * available; break;
    case 1: newSize = 4 * kMiB, newCount = 2 * available; break;
    case 2: newSize = 8 * kMiB, newCount = available; break;
    default: newSize = 16 * kMiB, newCount = available / 2; break;
    }
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    // The result is not tested: any geometry other than the four quad ones leaves the figures
    // unscaled.
    GetFrameGeometry(geometry, HXR5_CHANNEL1);
    // One larger picture takes the room of 4 or 16 frames: 64 frames of 8 MiB become 16 of 32 MiB,
    // or 4 of 128 MiB.
    if (geometry == HXR5_FG_4x1920x1080 || geometry == HXR5_FG_4x2048x1080) {
        newSize *= 4;
        newCount /= 4;
    } else if (geometry == HXR5_FG_4x3840x2160 || geometry == HXR5_FG_4x4096x2160) {
        newSize *= 16;
        newCount /= 16;
    }
    // Stored only at the end, so SetFrameSize's cached members keep their old values on failure.
    size = newSize;
    count = newCount;
    return true;
}
