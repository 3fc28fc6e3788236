// CHXR5DriverInterface: the capability questions. A question is answered from
// a register field of the card where the card states it, else from the
// capability tables for the device ID that register 50 gives now.
#include "chxr5_driver_interface.h"
#include "hxr5_audio_types.h"
#include "hxr5_channel_types.h"
#include "hxr5_conversion_mode.h"
#include "hxr5_device_value_tables.h"
#include "hxr5_routing_helpers.h"
#include "hxr5_rpc_client_api.h"
#include "hxr5_supported_values.h"

namespace {

struct RegisterField {
    uint32_t id;
    uint32_t registerNumber;
    uint32_t mask;
    uint32_t shift;
    bool inverted;
};

// Yes/no questions the card answers in its registers.
constexpr RegisterField kBoolFields[] = {
    {kFeatureAudioMixer, kRegGlobalControl2, 0x40000, 18, false},
    {kFeature90, kRegMRSupport, 0x7, 0, false},
    {kFeatureBRYIVProduct, kRegGlobalControl2, 0x80000, 19, false},
    {kFeature108, kRegBOBStatus, 0xF, 0, true},
    {kFeatureAudioStartOnVBI, kRegCanDoStatus, 0x2, 1, false},
    {kFeatureCrosspointROM, kRegCanDoStatus, 0x1, 0, false},
};

constexpr RegisterField kNumericFields[] = {
    {kQuantity2044, kRegGlobalControl2, 0x80000, 19, false},
};

template <size_t N>
const RegisterField* FindField(const RegisterField (&fields)[N], uint32_t id) {
    for (const RegisterField& f : fields)
        if (f.id == id)
            return &f;
    return nullptr;
}

template <typename Set>
void Insert(std::set<uint32_t>& items, const Set& values) {
    for (auto v : values)
        items.insert(uint32_t(v));
}

constexpr uint32_t kLastConversionMode = 36;
constexpr uint32_t kLastTCIndex = 26;
constexpr uint32_t kLastReferenceSource = 18;
constexpr uint32_t kLastInputKind = 4;

}  // namespace

bool CHXR5DriverInterface::IsSupported(HXR5FeatureID feature) {
    if (!IsOpen())
        return false;
    uint32_t value = 0;
    return GetBoolParam(feature, value) && value != 0;
}

uint32_t CHXR5DriverInterface::GetNumSupported(HXR5QuantityID quantity) {
    if (!IsOpen())
        return 0;
    uint32_t value = 0;
    return GetNumericParam(quantity, value) ? value : 0;
}

bool CHXR5DriverInterface::GetBoolParamRegisterField(HXR5FeatureID feature, HXR5RegisterInfo& field, bool& inverted) {
    field = HXR5RegisterInfo(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    inverted = false;
    const RegisterField* f = FindField(kBoolFields, feature);
    if (!f)
        return false;
    field = HXR5RegisterInfo(f->registerNumber, 0, f->mask, f->shift);
    inverted = f->inverted;
    return true;
}

bool CHXR5DriverInterface::GetNumericParamRegisterField(HXR5QuantityID quantity, HXR5RegisterInfo& field) {
    field = HXR5RegisterInfo(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    const RegisterField* f = FindField(kNumericFields, quantity);
    if (!f)
        return false;
    field = HXR5RegisterInfo(f->registerNumber, 0, f->mask, f->shift);
    return true;
}

bool CHXR5DriverInterface::GetBoolParam(HXR5FeatureID feature, uint32_t& value) {
    // A remote device's plug-in answers first.
    bool remoteAnswer = false;
    if (IsRemote() && _remoteClient->HXR5GetBoolParam(feature, remoteAnswer)) {
        value = remoteAnswer ? 1 : 0;
        return true;
    }
    HXR5RegisterInfo field;
    bool inverted = false;
    if (GetBoolParamRegisterField(feature, field, inverted)) {
        uint32_t bits = 0;
        if (!ReadRegister(field.fRegNum, bits, field.fRegMask, field.fRegShift))
            return false;
        value = (inverted ? bits == 0 : bits != 0) ? 1 : 0;
        return true;
    }
    const HXR5DeviceID deviceID = GetDeviceID();
    if (feature >= kHXR5NumFeatureIDs)
        return false;
    if (feature == kFeatureLocalDevice) {
        value = IsRemote() ? 0 : 1;
        return true;
    }
    const bool audioMixer = feature == kFeature116 && IsSupported(kFeatureAudioMixer);
    bool answer = false;
    if (!HXR5DeviceGetBoolParam(deviceID, feature, audioMixer, answer))
        return false;
    value = answer ? 1 : 0;
    return true;
}

bool CHXR5DriverInterface::GetNumericParam(HXR5QuantityID quantity, uint32_t& value) {
    value = 0;
    if (IsRemote() && _remoteClient->HXR5GetNumericParam(quantity, value))
        return true;
    value = 0;
    HXR5RegisterInfo field;
    if (GetNumericParamRegisterField(quantity, field))
        return ReadRegister(field.fRegNum, value, field.fRegMask, field.fRegShift);
    const HXR5DeviceID deviceID = GetDeviceID();
    const bool audioMixer = (quantity == kQuantity2046 || quantity == kQuantity2047) && IsSupported(kFeatureAudioMixer);
    return HXR5DeviceGetNumericParam(deviceID, quantity, audioMixer, value);
}

std::set<uint32_t> CHXR5DriverInterface::GetSupportedItems(HXR5SupportedItemKind kind) {
    std::set<uint32_t> items;
    if (!IsOpen())
        return items;
    if (IsRemote() && _remoteClient->HXR5GetSupportedItems(kind, items))
        return items;
    items.clear();
    const HXR5DeviceID deviceID = GetDeviceID();
    switch (kind) {
    case kHXR5ItemDeviceIDs: Insert(items, HXR5GetSupportedDeviceIDs(kHXR5DeviceKindAll)); break;
    case kHXR5ItemStandards: {
        HXR5StandardSet standards;
        HXR5DeviceGetSupportedStandards(deviceID, standards);
        Insert(items, standards);
        break;
    }
    case kHXR5ItemFrameBufferFormats: {
        HXR5FrameBufferFormatSet formats;
        HXR5DeviceGetSupportedPixelFormats(deviceID, formats);
        Insert(items, formats);
        break;
    }
    case kHXR5ItemFrameGeometries: {
        HXR5FrameGeometrySet geometries;
        HXR5DeviceGetSupportedGeometries(deviceID, geometries);
        Insert(items, geometries);
        break;
    }
    case kHXR5ItemFrameRates: {
        HXR5FrameRateSet rates;
        HXR5DeviceGetSupportedFrameRates(deviceID, rates);
        Insert(items, rates);
        break;
    }
    case kHXR5ItemVideoFormats: {
        HXR5VideoFormatSet formats;
        HXR5DeviceGetSupportedVideoFormats(deviceID, formats);
        Insert(items, formats);
        break;
    }
    case kHXR5ItemModes:
        if (IsSupported(kFeatureVideoOutput))
            items.insert(0);
        if (IsSupported(kFeatureVideoInput))
            items.insert(1);
        break;
    case kHXR5ItemInputSources: {
        HXR5InputSourceSet sources;
        HXR5DeviceGetSupportedInputSources(deviceID, sources, HXR5_IOKIND_ALL);
        Insert(items, sources);
        break;
    }
    case kHXR5ItemOutputDestinations: {
        HXR5OutputDestinationSet destinations;
        HXR5DeviceGetSupportedOutputDestinations(deviceID, destinations, HXR5_IOKIND_ALL);
        Insert(items, destinations);
        break;
    }
    case kHXR5ItemChannels: {
        const uint32_t frameStores = GetNumSupported(kCountFrameStores);
        for (uint32_t channel = 0; channel < frameStores; ++channel)
            items.insert(channel);
        break;
    }
    case kHXR5ItemReferenceSources: {
        if (!IsSupported(kFeatureVideoOutput))
            break;
        HXR5InputSourceSet sources;
        HXR5DeviceGetSupportedInputSources(deviceID, sources, HXR5_IOKIND_ALL);
        for (HXR5InputSource source : sources) {
            const uint32_t reference = HXR5InputSourceToReferenceSource(source);
            if (reference <= kLastReferenceSource)
                items.insert(reference);
        }
        items.insert(HXR5_REFERENCE_FREERUN);
        if (GetNumSupported(kCountReferenceInputs) != 0)
            items.insert(HXR5_REFERENCE_EXTERNAL);
        break;
    }
    case kHXR5ItemAudioRates:
        items.insert(HXR5_AUDIO_48K);
        if (IsSupported(kFeatureAudio96k))
            items.insert(HXR5_AUDIO_96K);
        if (IsSupported(kFeatureAudio192k))
            items.insert(HXR5_AUDIO_192K);
        break;
    case kHXR5ItemInputKinds: {
        if (!IsSupported(kFeatureVideoInput))
            break;
        HXR5InputSourceSet sources;
        HXR5DeviceGetSupportedInputSources(deviceID, sources, HXR5_IOKIND_ALL);
        for (HXR5InputSource source : sources) {
            const uint32_t inputKind = HXR5InputSourceToInputKind(source);
            if (inputKind <= kLastInputKind)
                items.insert(inputKind);
        }
        break;
    }
    case kHXR5ItemWidgets: {
        HXR5WidgetSet widgets;
        GetWidgetsOfDevice(deviceID, widgets);
        Insert(items, widgets);
        break;
    }
    case kHXR5ItemConversionModes:
        for (uint32_t mode = 0; mode <= kLastConversionMode; ++mode)
            if (HXR5DeviceSupportsConversionMode(deviceID, HXR5ConversionMode(mode)))
                items.insert(mode);
        break;
    case kHXR5ItemInputTCIndexes:
    case kHXR5ItemOutputTCIndexes:
        for (uint32_t index = 0; index <= kLastTCIndex; ++index) {
            const bool supported = kind == kHXR5ItemInputTCIndexes
                                       ? HXR5DeviceSupportsInputTCIndex(deviceID, HXR5TCIndex(index))
                                       : HXR5DeviceSupportsOutputTCIndex(deviceID, HXR5TCIndex(index));
            if (supported)
                items.insert(index);
        }
        break;
    default: break;
    }
    return items;
}
