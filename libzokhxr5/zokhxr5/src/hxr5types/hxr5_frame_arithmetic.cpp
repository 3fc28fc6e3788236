#include "hxr5_frame_arithmetic.h"

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_device_table.h"

#include <initializer_list>

namespace {

constexpr uint32_t kBaseFrameSize = 0x800000;

// Frame counts of the devices whose audio buffers do not sit at the top of
// frame memory; 0 for the others.
constexpr HXR5DeviceTable<uint32_t> kFixedFrameCounts =
    HXR5DeviceTable<uint32_t>::Parse("32: D1, D2, D3, D7; 16: D4, D9, D12; 64: D5; 56: D6; 24: D10; 0: the others");

// Devices of the frame-size groups; every other known device is in group B.
constexpr HXR5DeviceRows kGroupA = HXR5ParseDeviceRows("D1-D5, D7, D9, D10, D32, D57");
constexpr HXR5DeviceRows kGroupC = HXR5ParseDeviceRows("D12, D67, D75");

// Devices with a further 6 frames reserved.
constexpr HXR5DeviceRows kSixFramesReserved = HXR5ParseDeviceRows("D51, D57");

enum class FrameGroup { A, B, C };

FrameGroup GroupOf(uint32_t row) {
    if (kGroupA.Contains(row))
        return FrameGroup::A;
    if (row == 0 || kGroupC.Contains(row))
        return FrameGroup::C;
    return FrameGroup::B;
}

bool IsOneOf(uint32_t value, std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) {
        if (v == value)
            return true;
    }
    return false;
}

// The HD and 2K geometries with VANC lines or 2K width that take 16 MiB.
bool IsLargeHDGeometry(HXR5FrameGeometry g) { return IsOneOf(g, {4, 5, 8, 10, 11, 12, 13}); }

// Frame size in 8 MiB units.
uint32_t FrameUnits(FrameGroup group, HXR5FrameGeometry g, HXR5FrameBufferFormat f) {
    switch (group) {
    case FrameGroup::A: return IsOneOf(g, {8, 10, 11, 12, 13}) ? 2 : 1;
    case FrameGroup::C: return 1;
    case FrameGroup::B: break;
    }
    const bool deep = IsOneOf(f, {16, 17, 21});  // 48-bit RGB, 12-bit RGB, 10-bit ARGB
    const bool wideDeep = deep || IsOneOf(f, {2, 3, 4, 6, 7, 15});
    if (g == 0)
        return (deep || f == 22) ? 2 : 1;
    if (IsLargeHDGeometry(g))
        return f == 22 ? 4 : 2;
    if (g == 16)
        return deep ? 8 : 4;
    if (g == 17)
        return wideDeep ? 8 : 4;
    if (g == 18)
        return deep ? 32 : 16;
    if (g == 19)
        return wideDeep ? 32 : 16;
    return 1;
}

// The divisor of the frame count for a format.
uint32_t FrameMultiple(FrameGroup group, HXR5FrameGeometry g, HXR5FrameBufferFormat f) {
    uint32_t m = 1;
    switch (group) {
    case FrameGroup::A: m = IsOneOf(g, {8, 10, 11, 12, 13}) ? 2 : 1; break;
    case FrameGroup::C: m = 1; break;
    case FrameGroup::B:
        if (g == 0 || g == 16)
            m = IsOneOf(f, {16, 17, 21, 22}) ? 2 : 1;
        else if (IsLargeHDGeometry(g) || g == 17)
            m = f == 22 ? 4 : 2;
        if (g == 16 || g == 17)
            m *= 4;
        else if (g == 18 || g == 19)
            m *= 16;
        break;
    }
    if (f == 16 || f == 17)
        m *= 2;
    return m;
}

}  // namespace

uint32_t HXR5DeviceBaseFrameSize(HXR5DeviceID) { return kBaseFrameSize; }

uint32_t HXR5DeviceCountVideoFrames(HXR5DeviceID deviceID) {
    if (!HXR5DeviceFeatureAudioBuffersAtMemoryTop(deviceID))
        return kFixedFrameCounts(deviceID);
    const uint32_t frames = HXR5DeviceSizeFrameMemory(deviceID) >> 23;
    const uint32_t perAudioSystem = HXR5DeviceFeatureChannelTsiMode(deviceID) ? 4 : 1;
    uint32_t reserved = HXR5DeviceCountAudioSystems(deviceID) * perAudioSystem;
    if (kSixFramesReserved.Contains(HXR5DeviceIDToRow(deviceID)))
        reserved += 6;
    return frames > reserved ? frames - reserved : 0;
}

uint32_t HXR5DeviceFrameBufferSize(HXR5DeviceID deviceID, HXR5FrameGeometry geometry, HXR5FrameBufferFormat format) {
    const FrameGroup group = GroupOf(HXR5DeviceIDToRow(deviceID));
    return FrameUnits(group, geometry, format) * kBaseFrameSize;
}

uint32_t HXR5DeviceCountVideoFramesForFormat(HXR5DeviceID deviceID, HXR5FrameGeometry geometry,
                                             HXR5FrameBufferFormat format) {
    const FrameGroup group = GroupOf(HXR5DeviceIDToRow(deviceID));
    // Where the multiple is smaller than the frame size (the 256 MiB cells of
    // geometries 18 and 19), dividing by it would place frames beyond the
    // frame memory: count whole frames of the real size instead.
    const uint32_t units = FrameUnits(group, geometry, format);
    const uint32_t m = FrameMultiple(group, geometry, format);
    return HXR5DeviceCountVideoFrames(deviceID) / (m > units ? m : units);
}

uint32_t HXR5DeviceFrameCountMinus2(HXR5DeviceID deviceID) { return HXR5DeviceCountVideoFrames(deviceID) - 2; }

uint32_t HXR5DeviceFrameCountMinusAudioSystems(HXR5DeviceID deviceID) {
    return HXR5DeviceCountVideoFrames(deviceID) - HXR5DeviceCountAudioSystems(deviceID);
}

uint32_t HXR5DeviceFrameCountForFormatMinus2(HXR5DeviceID deviceID, HXR5FrameGeometry geometry,
                                             HXR5FrameBufferFormat format) {
    return HXR5DeviceCountVideoFramesForFormat(deviceID, geometry, format) - 2;
}

uint32_t HXR5DeviceLastFrameForFormat(HXR5DeviceID deviceID, HXR5FrameGeometry geometry, HXR5FrameBufferFormat format) {
    return HXR5DeviceCountVideoFramesForFormat(deviceID, geometry, format) - 1;
}
