/*
 * Answers which formats, standards, geometries, rates, inputs and outputs a device supports, and
 * which known devices match a kind mask. The set-filling functions empty the caller's set first
 * and return false with an empty set when memory runs out. Standards, geometries and frame rates
 * are derived from the device's video formats, so they depend on
 * HXR5DeviceGetSupportedVideoFormats succeeding. DEVICE_ID_NOTFOUND stands for no particular
 * device and widens the video format, input and output queries to everything valid.
 */
#include "hxr5_supported_values.h"

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_device_value_tables.h"
#include "hxr5_video_conversions.h"

#include <iterator>
#include <new>

namespace {

// Both limits are inclusive; a format value above them would never be tried.
constexpr uint32_t kLastVideoFormat = 414;
constexpr uint32_t kLastPixelFormat = 31;

// Takes one kind or all of them. A mix of two, such as SDI with HDMI, is refused even though the
// later bit tests could handle it.
bool IsAcceptedIOKindMask(uint32_t mask) {
    return mask == HXR5_IOKIND_SDI || mask == HXR5_IOKIND_HDMI || mask == HXR5_IOKIND_ANALOG || mask == HXR5_IOKIND_ALL;
}

// Builds a set from the device's video formats; Convert gives each member's
// value, kept when it is at most last.
template <typename Enum, typename Convert>
bool ConvertVideoFormats(HXR5DeviceID deviceID, std::set<Enum>& out, Convert convert, uint32_t first, uint32_t last) {
    out.clear();
    HXR5VideoFormatSet formats;
    if (!HXR5DeviceGetSupportedVideoFormats(deviceID, formats))
        return false;
    try {
        for (HXR5VideoFormat f : formats) {
            const Enum value = convert(f);
            // Drops the lookup's fallback result: format 213 is valid but has no standard, so it
            // adds nothing to a standard set.
            if (value >= first && value <= last)
                out.insert(value);
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    return true;
}

// What a bit of the device-kind mask asks of a device.
struct KindBit {
    // Single mask bit that switches this test on.
    HXR5DeviceKindMask bit;
    bool (*holds)(HXR5DeviceID);
};

// Bits 0x0400 and 0x0800 share one test and so select the same devices. A bit with no entry, such
// as 0x0200, selects nothing.
constexpr KindBit kKindBits[] = {
    {0x0001, HXR5DeviceKind0},
    {0x0002, HXR5DeviceFeature46},
    {0x0004, HXR5DeviceFeature69},
    {0x0010, [](HXR5DeviceID id) { return HXR5DeviceCountSDIInputs(id) + HXR5DeviceCountSDIOutputs(id) != 0; }},
    {0x0020, [](HXR5DeviceID id) { return HXR5DeviceCountHDMIInputs(id) + HXR5DeviceCountHDMIOutputs(id) != 0; }},
    {0x0040,
     [](HXR5DeviceID id) { return HXR5DeviceCountAnalogVideoInputs(id) + HXR5DeviceCountAnalogVideoOutputs(id) != 0; }},
    {0x0080, HXR5DeviceFeatureIPVideo},
    {0x0100, HXR5DeviceFeatureChannelGlobalControls},
    {0x0400, HXR5DeviceFeatureSDI12G},
    {0x0800, HXR5DeviceFeatureSDI12G},
    {0x1000, HXR5DeviceFeatureCustomAnc},
    {0x2000, HXR5DeviceFeatureSDIRelays},
};

// The set bits are alternatives: one test that holds is enough, so more bits can only widen the
// selection.
bool SelectedByMask(HXR5DeviceID id, HXR5DeviceKindMask mask) {
    // Skips the table, so a device that passes none of its tests is still selected.
    if (mask == kHXR5DeviceKindAll)
        return true;
    for (const KindBit& k : kKindBits) {
        if ((mask & k.bit) != 0 && k.holds(id))
            return true;
    }
    return false;
}

}  // namespace

bool HXR5DeviceGetSupportedVideoFormats(HXR5DeviceID deviceID, HXR5VideoFormatSet& formats) {
    formats.clear();
    try {
        for (uint32_t v = 0; v <= kLastVideoFormat; ++v) {
            const auto f = static_cast<HXR5VideoFormat>(v);
            const bool supported =
                deviceID == DEVICE_ID_NOTFOUND ? HXR5VideoFormatIsValid(f) : HXR5DeviceSupportsVideoFormat(deviceID, f);
            // Values rise through the loop, so the end is the right insertion hint and no search
            // is needed.
            if (supported)
                formats.insert(formats.end(), f);
        }
    } catch (const std::bad_alloc&) {
        // A partly filled set would look like a complete answer, so it is emptied before failure
        // is reported.
        formats.clear();
        return false;
    }
    return true;
}

bool HXR5DeviceGetSupportedStandards(HXR5DeviceID deviceID, HXR5StandardSet& standards) {
    return ConvertVideoFormats(deviceID, standards, HXR5VideoFormatToStandard, 0, HXR5_STANDARD_4096i);
}

// Does not go through ConvertVideoFormats because one format can add up to three geometries:
// format 1 has picture geometry 0 and brings in 0, 4 and 8.
bool HXR5DeviceGetSupportedGeometries(HXR5DeviceID deviceID, HXR5FrameGeometrySet& geometries) {
    geometries.clear();
    HXR5VideoFormatSet formats;
    if (!HXR5DeviceGetSupportedVideoFormats(deviceID, formats))
        return false;
    try {
        for (HXR5VideoFormat f : formats)
            geometries.merge(HXR5GetFrameGeometries(HXR5VideoFormatToFrameGeometry(f)));
    } catch (const std::bad_alloc&) {
        geometries.clear();
        return false;
    }
    return true;
}

bool HXR5DeviceGetSupportedFrameRates(HXR5DeviceID deviceID, HXR5FrameRateSet& rates) {
    // The range is given by the first and last rate values and leaves out the unknown rate.
    return ConvertVideoFormats(deviceID, rates, HXR5VideoFormatToFrameRate, HXR5_FRAMERATE_6000, HXR5_FRAMERATE_1798);
}

bool HXR5DeviceGetSupportedPixelFormats(HXR5DeviceID deviceID, HXR5FrameBufferFormatSet& formats) {
    formats.clear();
    try {
        for (uint32_t v = 0; v <= kLastPixelFormat; ++v) {
            const auto f = static_cast<HXR5FrameBufferFormat>(v);
            // The ID is passed on as it is; DEVICE_ID_NOTFOUND gets no special treatment here,
            // unlike in the video format query.
            if (HXR5DeviceSupportsFrameBufferFormat(deviceID, f))
                formats.insert(formats.end(), f);
        }
    } catch (const std::bad_alloc&) {
        formats.clear();
        return false;
    }
    return true;
}

bool HXR5DeviceGetSupportedInputSources(HXR5DeviceID deviceID, HXR5InputSourceSet& sources, uint32_t kindMask) {
    sources.clear();
    if (!IsAcceptedIOKindMask(kindMask))
        return false;
    try {
        for (uint32_t v = HXR5_INPUTSOURCE_ANALOG1; v < HXR5_INPUTSOURCE_INVALID; ++v) {
            const auto source = static_cast<HXR5InputSource>(v);
            if (deviceID != DEVICE_ID_NOTFOUND && !HXR5DeviceSupportsInputSource(deviceID, source))
                continue;
            // Relies on the enum order analog, HDMI, SDI. The highest group must be tested first,
            // since an SDI source also passes the HDMI comparison.
            const uint32_t kind = source >= HXR5_INPUTSOURCE_SDI1    ? HXR5_IOKIND_SDI
                                  : source >= HXR5_INPUTSOURCE_HDMI1 ? HXR5_IOKIND_HDMI
                                                                     : HXR5_IOKIND_ANALOG;
            if ((kindMask & kind) != 0)
                sources.insert(sources.end(), source);
        }
    } catch (const std::bad_alloc&) {
        sources.clear();
        return false;
    }
    return true;
}

bool HXR5DeviceGetSupportedOutputDestinations(HXR5DeviceID deviceID, HXR5OutputDestinationSet& destinations,
                                              uint32_t kindMask) {
    destinations.clear();
    if (!IsAcceptedIOKindMask(kindMask))
        return false;
    // Without a device the counts are set to the full range of destinations: eight SDI, one HDMI
    // and one analog.
    const bool any = deviceID == DEVICE_ID_NOTFOUND;
    const uint16_t sdi = any ? 8 : HXR5DeviceCountSDIOutputs(deviceID);
    const uint16_t hdmi = any ? 1 : HXR5DeviceCountHDMIOutputs(deviceID);
    const uint16_t analog = any ? 1 : HXR5DeviceCountAnalogVideoOutputs(deviceID);
    try {
        if ((kindMask & HXR5_IOKIND_ANALOG) != 0 && analog != 0)
            destinations.insert(HXR5_OUTPUTDEST_ANALOG);
        // The count matters only as zero or not: a device with two HDMI outputs still gets one
        // HDMI destination.
        if ((kindMask & HXR5_IOKIND_HDMI) != 0 && hdmi != 0)
            destinations.insert(HXR5_OUTPUTDEST_HDMI);
        if ((kindMask & HXR5_IOKIND_SDI) != 0) {
            for (uint32_t v = HXR5_OUTPUTDEST_SDI1; v <= HXR5_OUTPUTDEST_SDI8; ++v) {
                const auto destination = static_cast<HXR5OutputDestination>(v);
                // The channel is zero-based, so three SDI outputs admit channels 0, 1 and 2.
                if (HXR5OutputDestinationToChannel(destination) < sdi)
                    destinations.insert(destinations.end(), destination);
            }
        }
    } catch (const std::bad_alloc&) {
        destinations.clear();
        return false;
    }
    return true;
}

HXR5DeviceIDSet HXR5GetSupportedDeviceIDs(HXR5DeviceKindMask mask) {
    HXR5DeviceIDSet ids;
    if (mask == 0)
        return ids;
    try {
        // Matches only when this bit stands alone. Combined with others it has no entry in
        // kKindBits and adds nothing.
        if (mask == kHXR5DeviceKindSoftware) {
            ids.insert(DEVICE_ID_SOFTWARE);
            return ids;
        }
        for (const HXR5DeviceID id : kHXR5KnownDeviceIDs) {
            if (id != DEVICE_ID_NOTFOUND && SelectedByMask(id, mask))
                ids.insert(id);
        }
    } catch (const std::bad_alloc&) {
        // There is no error result here, so running out of memory looks the same to the caller as
        // no match.
        ids.clear();
    }
    return ids;
}
