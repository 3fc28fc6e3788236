// HXR5SupportedItemKind: the kinds of value sets the capability query
// (CHXR5DriverInterface::GetSupportedItems) lists for a device.
#pragma once

#include <cstdint>

enum HXR5SupportedItemKind : uint32_t {
    kHXR5ItemDeviceIDs = 0,  // every supported device ID, not only this device's
    kHXR5ItemStandards = 1,
    kHXR5ItemFrameBufferFormats = 2,
    kHXR5ItemFrameGeometries = 3,
    kHXR5ItemFrameRates = 4,
    kHXR5ItemKind5 = 5,  // lists nothing for a local device
    kHXR5ItemVideoFormats = 6,
    kHXR5ItemModes = 7,  // 0 display (video outputs), 1 capture (video inputs)
    kHXR5ItemInputSources = 8,
    kHXR5ItemOutputDestinations = 9,
    kHXR5ItemChannels = 10,
    kHXR5ItemReferenceSources = 11,
    kHXR5ItemAudioRates = 12,
    kHXR5ItemInputKinds = 13,
    kHXR5ItemWidgets = 14,
    kHXR5ItemConversionModes = 15,
    kHXR5ItemKind16 = 16,  // lists nothing for a local device
    kHXR5ItemInputTCIndexes = 17,
    kHXR5ItemOutputTCIndexes = 18,
};
