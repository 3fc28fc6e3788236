// CHXR5DriverInterface: the capability questions. A question is answered by a
// remote device's plug-in, else from a register field of the card where the
// card states it, else from the capability tables for the device ID that
// register 50 gives now; questions that follow from counts ask the counts.
#include "chxr5_driver_interface.h"
#include "hxr5_audio_types.h"
#include "hxr5_channel_types.h"
#include "hxr5_conversion_mode.h"
#include "hxr5_device_value_tables.h"
#include "hxr5_routing_helpers.h"
#include "hxr5_rpc_client_api.h"
#include "hxr5_supported_values.h"

namespace {

// Ties one feature or quantity ID to the bits of one register that answer it. The read takes both
// mask and shift, so the bits arrive right-aligned: mask 0x40000 with shift 18 gives 0 or 1, mask
// 0x7 with shift 0 gives 0 to 7. Mask and shift must agree, or the answer comes out scaled.
struct RegisterField {
    uint32_t id;
    uint32_t registerNumber;
    uint32_t mask;
    uint32_t shift;
    // Only GetBoolParam acts on this; the numeric lookup does not hand it on. When set, any
    // nonzero bit under the mask means no and all zeros mean yes.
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

// IDs here are quantities, not features, so this table is searched separately from kBoolFields.
// The one entry reads the same bit as kFeatureBRYIVProduct, so its numeric answer is 0 or 1.
constexpr RegisterField kNumericFields[] = {
    {kQuantity2044, kRegGlobalControl2, 0x80000, 19, false},
};

// Yes/no questions answered from the device's numeric answers: a sum of
// counts (in 32 bits) compared with a bound. Each count is asked of the device
// in full (a remote device's plug-in, a register field, the tables), so a
// remote device that states its counts answers these questions too.
enum class CountTest { kNotZero, kAtLeast, kEquals, kFromTo };

// How many bounds count depends on the test: kNotZero uses neither, kAtLeast and kEquals use low
// alone, and kFromTo uses both, inclusive. Bounds that do not apply are written as 0.
struct CountRule {
    uint32_t feature;
    HXR5QuantityID counts[4];  // summed; unused entries are 0
    CountTest test;
    uint32_t low;
    uint32_t high;
};

// The first match wins, so a feature belongs here once. A feature that also stood in kBoolFields
// would never get this far, because register fields are asked first. Example: SPI flash version 4
// makes kFeatureSPIFlash4 and kFeatureFlashBankSelect (3 to 6) true and kFeatureSPIFlash3 false.
constexpr CountRule kCountRules[] = {
    {kFeatureAESAudioIn, {kCountAESAudioInputs}, CountTest::kNotZero, 0, 0},
    {kFeatureAudio2Channels, {kCountMaxAudioChannels}, CountTest::kAtLeast, 2, 0},
    {kFeatureAudio6Channels, {kCountMaxAudioChannels}, CountTest::kAtLeast, 6, 0},
    {kFeatureAudio8Channels, {kCountMaxAudioChannels}, CountTest::kAtLeast, 8, 0},
    {kFeatureVideoInput, {kCountSDIInputs, kCountHDMIInputs, kCountAnalogVideoInputs}, CountTest::kNotZero, 0, 0},
    {kFeatureLUT, {kCountLUTs}, CountTest::kNotZero, 0, 0},
    {kFeatureVideoOutput, {kCountSDIOutputs, kCountHDMIOutputs, kCountAnalogVideoOutputs}, CountTest::kNotZero, 0, 0},
    {kFeatureCSC, {kCountCSCs}, CountTest::kNotZero, 0, 0},
    {kFeatureSPIFlash2, {kVersionSPIFlash}, CountTest::kEquals, 2, 0},
    {kFeatureSPIFlash3, {kVersionSPIFlash}, CountTest::kEquals, 3, 0},
    {kFeatureSPIFlash4, {kVersionSPIFlash}, CountTest::kEquals, 4, 0},
    {kFeature99, {kQuantity2050}, CountTest::kEquals, 2, 0},
    {kFeature100, {kQuantity2050}, CountTest::kEquals, 3, 0},
    {kFeatureAudioInput,
     {kCountSDIInputs, kQuantity2027, kQuantity2015, kCountAESAudioInputs},
     CountTest::kNotZero,
     0,
     0},
    {kFeatureAudioOutput,
     {kCountSDIOutputs, kQuantity2028, kQuantity2016, kCountAESAudioOutputs},
     CountTest::kNotZero,
     0,
     0},
    {kFeatureAESAudioOut, {kCountAESAudioOutputs}, CountTest::kNotZero, 0, 0},
    {kFeatureFlashBankSelect, {kVersionSPIFlash}, CountTest::kFromTo, 3, 6},
};

// Null means the feature does not follow from counts, and GetBoolParam then goes on to its
// remaining sources.
const CountRule* FindCountRule(uint32_t feature) {
    for (const CountRule& rule : kCountRules)
        if (rule.feature == feature)
            return &rule;
    return nullptr;
}

// Calls back into the device through GetNumSupported, so a count that cannot be had adds 0 instead
// of failing the question. The recursion ends because no quantity in the table leads back to a
// count rule; a new rule has to keep that so.
bool AnswerFromCounts(CHXR5DriverInterface& device, const CountRule& rule) {
    uint32_t sum = 0;
    // Zero entries are padding left by the shorter initializers and must not be put to the device
    // as a quantity.
    for (HXR5QuantityID count : rule.counts)
        if (count != 0)
            sum += device.GetNumSupported(count);
    switch (rule.test) {
    case CountTest::kNotZero: return sum != 0;
    case CountTest::kAtLeast: return sum >= rule.low;
    case CountTest::kEquals: return sum == rule.low;
    case CountTest::kFromTo: return sum >= rule.low && sum <= rule.high;
    }
    // Reached only by a test value outside the four enumerators.
    return false;
}

// Taking the array by reference lets one search serve both tables, whatever their lengths. The
// result points into the constant table, so it stays valid and is not the caller's to free.
template <size_t N>
const RegisterField* FindField(const RegisterField (&fields)[N], uint32_t id) {
    for (const RegisterField& f : fields)
        if (f.id == id)
            return &f;
    return nullptr;
}

// Widens each typed value to uint32_t so that sets of different enums fit one result type. It adds
// to what is already in items.
template <typename Set>
void Insert(std::set<uint32_t>& items, const Set& values) {
    for (auto v : values)
        items.insert(uint32_t(v));
}

// These four bounds are inclusive: the loops run with <=, so 36 means 37 conversion modes and 26
// means 27 timecode indexes. A value added beyond a bound is not reported until the bound is
// raised.
constexpr uint32_t kLastConversionMode = 36;
constexpr uint32_t kLastTCIndex = 26;
constexpr uint32_t kLastReferenceSource = 18;
constexpr uint32_t kLastInputKind = 4;

}  // namespace

// Folds "no answer" into "no": a closed device, a failed register read and an unknown feature all
// give false. A caller that must tell these apart needs GetBoolParam.
bool CHXR5DriverInterface::IsSupported(HXR5FeatureID feature) {
    if (!IsOpen())
        return false;
    uint32_t value = 0;
    return GetBoolParam(feature, value) && value != 0;
}

// As with IsSupported, 0 can mean a true count of zero, a closed device or a question without an
// answer.
uint32_t CHXR5DriverInterface::GetNumSupported(HXR5QuantityID quantity) {
    if (!IsOpen())
        return 0;
    uint32_t value = 0;
    return GetNumericParam(quantity, value) ? value : 0;
}

// Looks in the table only and reads no register. Both outputs are set in either case: an unknown
// feature leaves all-ones in the field and inverted false, so nothing from an earlier call
// survives.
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

// The numeric twin of the lookup above, with the same all-ones field when the quantity has no
// register.
bool CHXR5DriverInterface::GetNumericParamRegisterField(HXR5QuantityID quantity, HXR5RegisterInfo& field) {
    field = HXR5RegisterInfo(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    const RegisterField* f = FindField(kNumericFields, quantity);
    if (!f)
        return false;
    field = HXR5RegisterInfo(f->registerNumber, 0, f->mask, f->shift);
    return true;
}

// The return value says whether there is an answer; the answer itself is in value, which is
// written only on the paths that return true. The order of the sources matters, since the first
// one that knows the feature decides.
bool CHXR5DriverInterface::GetBoolParam(HXR5FeatureID feature, uint32_t& value) {
    // A remote device's plug-in answers first.
    bool remoteAnswer = false;
    // A plug-in that returns false has declined the question, not answered no, so the search goes
    // on below.
    if (IsRemote() && _remoteClient->HXR5GetBoolParam(feature, remoteAnswer)) {
        value = remoteAnswer ? 1 : 0;
        return true;
    }
    HXR5RegisterInfo field;
    bool inverted = false;
    if (GetBoolParamRegisterField(feature, field, inverted)) {
        uint32_t bits = 0;
        // Once a feature has a register field, a failed read ends the question; the tables are not
        // used as a substitute.
        if (!ReadRegister(field.fRegNum, bits, field.fRegMask, field.fRegShift))
            return false;
        // Reduces a field of several bits to 0 or 1. For kFeature90, bits of 5 give 1; for the
        // inverted kFeature108, bits of 3 give 0 and bits of 0 give 1.
        value = (inverted ? bits == 0 : bits != 0) ? 1 : 0;
        return true;
    }
    const HXR5DeviceID deviceID = GetDeviceID();
    if (feature >= kHXR5NumFeatureIDs)
        return false;
    // Must be settled before the tables, because the answer depends on how the device is reached
    // and not on its device ID.
    if (feature == kFeatureLocalDevice) {
        value = IsRemote() ? 0 : 1;
        return true;
    }
    if (const CountRule* rule = FindCountRule(feature)) {
        value = AnswerFromCounts(*this, *rule) ? 1 : 0;
        return true;
    }
    // True only when all three hold: at least one HDMI input or output, a device other than
    // DEVICE_ID_TIBUHDMI, and no audio mixer. The conditional operator binds last, so the whole
    // conjunction picks 1 or 0.
    if (feature == kFeature116) {
        const bool hdmi = GetNumSupported(kCountHDMIInputs) != 0 || GetNumSupported(kCountHDMIOutputs) != 0;
        value = hdmi && GetDeviceID() != DEVICE_ID_TIBUHDMI && !IsSupported(kFeatureAudioMixer) ? 1 : 0;
        return true;
    }
    bool answer = false;
    if (!HXR5DeviceGetBoolParam(deviceID, feature, false, answer))
        return false;
    value = answer ? 1 : 0;
    return true;
}

// Unlike GetBoolParam, this sets value to 0 before anything is asked. The sources come in the same
// order: plug-in, register field, derived count, tables.
bool CHXR5DriverInterface::GetNumericParam(HXR5QuantityID quantity, uint32_t& value) {
    value = 0;
    if (IsRemote() && _remoteClient->HXR5GetNumericParam(quantity, value))
        return true;
    // A plug-in that declined may still have written to value, and the multiplexer count below
    // adds to it, so it has to start from 0 again.
    value = 0;
    HXR5RegisterInfo field;
    if (GetNumericParamRegisterField(quantity, field))
        return ReadRegister(field.fRegNum, value, field.fRegMask, field.fRegShift);
    // Counts how many of the four widgets are in the set: Mux1 and Mux2 present give 2. Having
    // none is a valid answer of 0, so this returns true in any case.
    if (quantity == kCount425Mux) {
        // The 425 multiplexers among the device's widgets, as the device lists them.
        const std::set<uint32_t> widgets = GetSupportedItems(kHXR5ItemWidgets);
        for (HXR5WidgetID w : {HXR5_Wgt425Mux1, HXR5_Wgt425Mux2, HXR5_Wgt425Mux3, HXR5_Wgt425Mux4})
            value += widgets.count(uint32_t(w)) ? 1 : 0;
        return true;
    }
    const HXR5DeviceID deviceID = GetDeviceID();
    // The comparison comes first so that the mixer question, which can cost a register read, is
    // asked for these two quantities only.
    const bool audioMixer = (quantity == kQuantity2046 || quantity == kQuantity2047) && IsSupported(kFeatureAudioMixer);
    return HXR5DeviceGetNumericParam(deviceID, quantity, audioMixer, value);
}

// Gives the values of one kind as plain numbers, sorted and without duplicates. An empty set is
// ambiguous: the device may be closed, the kind unknown, or nothing of that kind supported.
std::set<uint32_t> CHXR5DriverInterface::GetSupportedItems(HXR5SupportedItemKind kind) {
    std::set<uint32_t> items;
    if (!IsOpen())
        return items;
    if (IsRemote() && _remoteClient->HXR5GetSupportedItems(kind, items))
        return items;
    // Drops whatever a declining plug-in may have put in, so the local answer is not mixed with a
    // partial remote one.
    items.clear();
    const HXR5DeviceID deviceID = GetDeviceID();
    switch (kind) {
    // This kind lists the known device IDs and does not depend on the device that is open.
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
    // Mode 0 goes with video output and mode 1 with video input, so a device with both gives {0,
    // 1}.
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
    // Channels are numbered from 0, one for each frame store: 4 frame stores give {0, 1, 2, 3},
    // and none give an empty set.
    case kHXR5ItemChannels: {
        const uint32_t frameStores = GetNumSupported(kCountFrameStores);
        for (uint32_t channel = 0; channel < frameStores; ++channel)
            items.insert(channel);
        break;
    }
    // Without a video output the set stays empty, free run included. Otherwise each input source
    // is mapped to its reference; results above kLastReferenceSource are dropped, and sources that
    // share a reference merge in the set.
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
    // 48 kHz is listed without asking; the two higher rates are separate questions, so one may
    // appear without the other.
    case kHXR5ItemAudioRates:
        items.insert(HXR5_AUDIO_48K);
        if (IsSupported(kFeatureAudio96k))
            items.insert(HXR5_AUDIO_96K);
        if (IsSupported(kFeatureAudio192k))
            items.insert(HXR5_AUDIO_192K);
        break;
    // Many sources can map to one kind, which the set stores once. Kinds above kLastInputKind are
    // left out.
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
    // GetNumericParam counts the 425 multiplexers from this set, so a change here also changes
    // that count.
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
    // Input and output indexes share the loop; kind alone decides which support question is put
    // for each index.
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
