// CHXR5CardStreaming: where a channel's frames lie in the card's frame memory, which
// frame holds an address, and where the ancillary regions lie at the end of a
// frame. Only reads: registers, virtual registers and the capability tables.
#include <map>

#include "chxr5_card_streaming.h"
#include "hxr5_device_features.h"
#include "hxr5_frame_size.h"
#include "hxr5_hex.h"
#include "zok_debug.h"

namespace {

// Computes byte positions in the card's frame memory from register state read anew on each call.
// LocateFrame finds a channel's frame size; the frame lookups multiply a frame number by it or
// divide an address by it, so both directions agree while the registers stay the same. The
// ancillary lookups work back from the end of channel 1's frame: one reads distances from that
// end, the other calls it for each region and turns the distances into offsets and sizes.
constexpr uint32_t kMiB = 1024 * 1024;
// kRegCh1Control: frame-size code in bits 20-21 (2, 4, 8 or 16 MiB), frame-size override in bit 29.
constexpr uint32_t kFrameSizeMask = 0x300000;
constexpr uint32_t kFrameSizeShift = 20;
constexpr uint32_t kFrameSizeMiB[4] = {2, 4, 8, 16};
constexpr uint32_t kOverrideBit = 29;
constexpr uint32_t kQuadFactor = 4;
constexpr uint32_t kQuadQuadFactor = 16;

// Distance of each region back from the end of the frame, in bytes.
constexpr uint32_t kRegionDistance[4] = {kVRegAncField1Offset, kVRegAncField2Offset, kVRegMonAncField1Offset,
                                         kVRegMonAncField2Offset};
// Region values below this index kRegionDistance directly, so its order must follow HXR5AncRegion.
constexpr uint32_t kRegionCount = 4;

bool IsMonitorRegion(uint32_t region) { return region == HXR5_AncRgn_MonField1 || region == HXR5_AncRgn_MonField2; }

}  // namespace

CHXR5CardStreaming::FrameLocation CHXR5CardStreaming::LocateFrame(HXR5Channel channel) {
    FrameLocation where;
    const bool mr = IsMRChannel(channel);
    // Without independent channels every channel has channel 1's modes (the
    // extra channel keeps its own).
    HXR5Channel modes = channel;
    if (!IsSupported(kFeatureIndependentChannelMode)) {
        modes = HXR5_CHANNEL1;
    } else if (GetIndependentChannelMode(where.independent) && !where.independent && !mr) {
        modes = HXR5_CHANNEL1;
    }

    uint32_t code = 0;
    // A failed read counts as code 0, so the frame is taken as 2 MiB; code 2 gives 8 MiB.
    if (!ReadRegister(kRegCh1Control, code, kFrameSizeMask, kFrameSizeShift))
        code = 0;
    where.frameBytes = kFrameSizeMiB[code & 3] * kMiB;

    // Here the size is the register's frame size times a mode factor: 4 MiB in quad mode makes 16
    // MiB. A mode counts as on only when its getter succeeds and reports it on.
    if (IsSupported(kFeature55)) {
        bool on = false;
        where.quadOr2SI = GetQuadOr2SIMode(on, modes) && on;
        on = false;
        where.quadQuad = GetQuadQuadFrameEnable(on, modes) && on;
        // Both modes can be on together, so quad-quad is tested first: 2 MiB then gives 32 MiB,
        // not 8.
        if (where.quadQuad)
            where.size = uint64_t(where.frameBytes) * kQuadQuadFactor;
        else
            where.size = uint64_t(where.frameBytes) * (where.quadOr2SI ? kQuadFactor : 1);
        if (where.quadOr2SI || where.quadQuad) {
            on = false;
            where.quadFrame = GetQuadFrameEnable(on, modes) && on;
            on = false;
            where.twoSI = Get2SIMode(on, modes) && on;
        }
    } else if (HXR5DeviceFeatureFrameSizeOverride(_boardID)) {
        bool override = false;
        if (!ReadFlag(kRegCh1Control, 1u << kOverrideBit, kOverrideBit, override))
            override = false;
        bool on = false;
        where.quadOr2SI = GetQuadOr2SIMode(on, modes) && on;
        // Quad mode takes precedence over the override: size stays 0 and the geometry fallback
        // below decides it.
        if (where.quadOr2SI) {
            on = false;
            where.quadFrame = GetQuadFrameEnable(on, modes) && on;
        } else if (override) {
            where.size = where.frameBytes;
        }
    }

    // A size of 0 marks that neither branch chose one, so FrameLocation has to start with size 0.
    // The fallback uses channel 1's geometry and format whichever channel was asked for.
    if (where.size == 0) {
        HXR5FrameGeometry geometry = HXR5_FG_INVALID;
        HXR5FrameBufferFormat format = HXR5_FBF_INVALID;
        GetFrameGeometry(geometry, HXR5_CHANNEL1);
        GetFrameBufferFormat(HXR5_CHANNEL1, format);
        where.size = GetFrameBufferSizeFor(geometry, format);
    }
    return where;
}

bool CHXR5CardStreaming::GetFrameInfo(uint16_t frame, HXR5Channel channel, uint32_t& frameBytes, bool& independent,
                                      bool& quadOr2SI, bool& quadQuad, bool& quadFrame, bool& twoSI, uint64_t& offset,
                                      uint64_t& size) {
    const FrameLocation where = LocateFrame(channel);
    frameBytes = where.frameBytes;
    independent = where.independent;
    quadOr2SI = where.quadOr2SI;
    quadQuad = where.quadQuad;
    quadFrame = where.quadFrame;
    twoSI = where.twoSI;
    size = where.size;
    // Widened before multiplying: frame 600 of 8 MiB starts at 4800 MiB, which 32 bits cannot
    // hold.
    offset = uint64_t(frame) * where.size;
    return true;
}

bool CHXR5CardStreaming::GetFrameOffsetAndSize(uint16_t frame, HXR5Channel channel, uint64_t& offset, uint64_t& size) {
    const FrameLocation where = LocateFrame(channel);
    size = where.size;
    offset = uint64_t(frame) * where.size;
    return true;
}

// The inverse of GetFrameInfo: the same channel rule and the same factors.
bool CHXR5CardStreaming::GetFrameNumberForAddress(uint64_t address, uint16_t& frame, HXR5Channel channel) {
    frame = 0;
    const uint64_t size = LocateFrame(channel).size;
    if (size == 0)
        return false;
    // Rounds down, so an address anywhere inside a frame finds it: with 8 MiB frames 0x17FFFFF is
    // still in frame 2 and 0x1800000 begins frame 3.
    frame = static_cast<uint16_t>(address / size);
    return true;
}

bool CHXR5CardStreaming::GetAncRegionOffsetFromEnd(uint32_t& distance, HXR5AncRegion region) {
    distance = 0;
    if (!IsSupported(kFeatureCustomAnc))
        return false;
    uint16_t major = 0, minor = 0, point = 0, build = 0;
    GetDriverVersionComponents(major, minor, point, build);
    // Monitor regions need driver 15.3 or later; a version of all zeros passes too.
    const bool monitors =
        major > 15 || (major == 15 && minor >= 3) || (major == 0 && minor == 0 && point == 0 && build == 0);
    if (region < kRegionCount) {
        if (IsMonitorRegion(region) && !monitors)
            return false;
        return ReadRegister(kRegionDistance[region], distance) && distance != 0;
    }
    if (region != HXR5_AncRgn_All)
        return false;
    const HXR5DeviceID deviceID = GetDeviceID();
    const bool withMonitors = monitors && (deviceID == DEVICE_ID_UXIP_2110 || deviceID == DEVICE_ID_UXIP_2110_RGB12);
    // The region farthest back covers the others, so the maximum is kept. Distances of 16, 8, 64
    // and 32 KiB give 64 KiB where monitor regions count and 16 KiB elsewhere.
    for (uint32_t r = 0; r < kRegionCount; ++r) {
        if (IsMonitorRegion(r) && !withMonitors)
            continue;
        uint32_t value = 0;
        if (ReadRegister(kRegionDistance[r], value) && value > distance)
            distance = value;
    }
    return distance > 0;
}

bool CHXR5CardStreaming::GetAncRegionOffsetAndSize(uint32_t& offset, uint32_t& size, HXR5AncRegion region) {
    offset = 0;
    size = 0;
    if (!IsSupported(kFeatureCustomAnc) || (region >= kRegionCount && region != HXR5_AncRgn_All))
        return false;
    // Unlike in LocateFrame, a frame size that cannot be read fails the call.
    HXR5FrameSize code = HXR5FrameSize(0);
    if (!GetFrameSize(HXR5_CHANNEL1, code))
        return false;
    const uint64_t frameBytes = HXR5FrameSizeToByteCount(code);

    std::map<uint32_t, uint32_t> distanceOf;  // region -> distance
    std::map<uint32_t, uint32_t> ownerOf;     // distance -> the lowest region at it
    for (uint32_t r = 0; r < kRegionCount; ++r) {
        uint32_t distance = 0;
        if (!GetAncRegionOffsetFromEnd(distance, HXR5AncRegion(r)))
            continue;
        distanceOf[r] = distance;
        // Regions come in rising order and emplace leaves an existing entry alone, so the lowest
        // region keeps a shared distance.
        ownerOf.emplace(distance, r);
    }
    if (distanceOf.empty())
        return false;

    // A region reaches from its distance down to the next smaller one any region owns.
    std::map<uint32_t, uint32_t> sizeOf;
    for (const auto& [r, distance] : distanceOf) {
        const auto owner = ownerOf.find(distance);
        // A region sharing its distance with a lower one gets no entry in sizeOf, so asking for it
        // alone fails below.
        if (owner->second != r) {
            if (ZOKDebug::IsActive(ZOK_DebugUnit_AncGeneric))
                ZOKDebug::Report(
                    ZOK_DebugUnit_AncGeneric, ZOK_DebugSeverity_Warning, "hxr5dma", __LINE__,
                    "0x" + HXR5Hex(reinterpret_cast<uintptr_t>(this), 16) +
                        "::CHXR5Card::GetAncRegionOffsetAndSize: " + HXR5AncRegionToString(HXR5AncRegion(r), false) +
                        " and " + HXR5AncRegionToString(HXR5AncRegion(owner->second), false) + " using same offset " +
                        HXR5Hex8(distance));
            continue;
        }
        // The map is sorted by distance, so the previous entry is the next region towards the
        // frame's end. With 16 and 8 KiB the first gets 16 - 8 = 8 KiB, and the nearest runs its
        // full 8 KiB to the end.
        sizeOf[r] = owner == ownerOf.begin() ? distance : distance - std::prev(owner)->first;
    }

    // Distances reach back from the end of the frame: one beyond its start is refused.
    if (region == HXR5_AncRgn_All) {
        // A farthest distance of 16 KiB in an 8 MiB frame gives offset 8372224 and size 16384. A
        // distance equal to the frame is accepted here with offset 0.
        const uint64_t largest = ownerOf.rbegin()->first;
        if (largest > frameBytes)
            return false;
        offset = static_cast<uint32_t>(frameBytes - largest);
        size = static_cast<uint32_t>(largest);
        return true;
    }
    const auto found = distanceOf.find(region);
    const auto sized = sizeOf.find(region);
    // The distance is checked before the unsigned subtraction below, which would wrap for one
    // larger than the frame.
    if (found == distanceOf.end() || sized == sizeOf.end() || found->second > frameBytes)
        return false;
    // A region at the very start of the frame, or one of no size, is no answer.
    const uint64_t start = frameBytes - found->second;
    if (start == 0 || sized->second == 0)
        return false;
    offset = static_cast<uint32_t>(start);
    size = sized->second;
    return true;
}
