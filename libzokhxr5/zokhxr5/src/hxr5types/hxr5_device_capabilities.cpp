/*
 * Answers questions about a device by numeric feature or quantity ID. Two constant tables of
 * function pointers are built at compile time, one indexed by feature and one by quantity minus
 * the first quantity ID. Most entries forward to a per-device lookup function, and the rest
 * combine several lookups or compare one with a fixed value. The two public functions check the
 * ID, find the entry and call it; a null entry means the ID gets no answer, which is reported as
 * false and is different from an answer of false or zero.
 */
#include "hxr5_device_capabilities.h"

#include "hxr5_device_table.h"
#include "hxr5_device_value_tables.h"

#include <array>

namespace {

using FeatureAnswer = bool (*)(HXR5DeviceID, bool audioMixer);
using QuantityAnswer = uint32_t (*)(HXR5DeviceID, bool audioMixer);

// Adapts a lookup that takes only a device ID to the table's signature by dropping the mixer flag.
// The lookup is a template argument, so each one gets its own plain function whose address fits in
// the table.
template <bool (*Table)(HXR5DeviceID)>
bool FromTable(HXR5DeviceID id, bool) {
    return Table(id);
}

// The parameter is auto because the lookups need not share one return type; whatever integer they
// return is converted to uint32_t here.
template <auto Table>
uint32_t QuantityFromTable(HXR5DeviceID id, bool) {
    return Table(id);
}

// Gives a definite no. The caller sees success with value false, whereas a null entry would make
// the request itself fail.
bool AlwaysFalse(HXR5DeviceID, bool) { return false; }

bool HasVideoInput(HXR5DeviceID id, bool) {
    // The counts are added and the sum compared with zero, as + binds tighter than !=. One
    // connector of any of the three kinds is enough. Starting from uint32_t keeps the addition
    // unsigned.
    return uint32_t{HXR5DeviceCountSDIInputs(id)} + HXR5DeviceCountHDMIInputs(id) +
               HXR5DeviceCountAnalogVideoInputs(id) !=
           0;
}

bool HasVideoOutput(HXR5DeviceID id, bool) {
    return uint32_t{HXR5DeviceCountSDIOutputs(id)} + HXR5DeviceCountHDMIOutputs(id) +
               HXR5DeviceCountAnalogVideoOutputs(id) !=
           0;
}

// SDI inputs count as audio inputs here, so a device with SDI but no AES inputs still answers
// true. Feature 8 is the narrower question, looking at AES inputs alone.
bool HasAudioInput(HXR5DeviceID id, bool) {
    return uint32_t{HXR5DeviceCountSDIInputs(id)} + HXR5DeviceQuantity2027(id) + HXR5DeviceQuantity2015(id) +
               HXR5DeviceCountAESAudioInputs(id) !=
           0;
}

bool HasAudioOutput(HXR5DeviceID id, bool) {
    return uint32_t{HXR5DeviceCountSDIOutputs(id)} + HXR5DeviceQuantity2028(id) + HXR5DeviceQuantity2016(id) +
               HXR5DeviceCountAESAudioOutputs(id) !=
           0;
}

// A minimum, not an exact match: a device with 8 channels answers true for 2, 6 and 8, while one
// with 6 answers true for just the first two.
template <uint16_t Channels>
bool HasAudioChannels(HXR5DeviceID id, bool) {
    return HXR5DeviceCountMaxAudioChannels(id) >= Channels;
}

// An exact match, unlike the channel test above. A device with version 5 answers false for 2, 3
// and 4, so at most one of features 64, 65, 66 and 104 is true for a device.
template <uint16_t Version>
bool HasSPIFlashVersion(HXR5DeviceID id, bool) {
    return HXR5DeviceVersionSPIFlash(id) == Version;
}

template <uint16_t Value>
bool HasQuantity2050(HXR5DeviceID id, bool) {
    return HXR5DeviceQuantity2050(id) == Value;
}

// The one feature answer that depends on audioMixer. It needs at least one HDMI input or output,
// and is then turned off by the mixer flag or by the single excluded device.
bool Feature116(HXR5DeviceID id, bool audioMixer) {
    const bool hdmi = HXR5DeviceCountHDMIInputs(id) != 0 || HXR5DeviceCountHDMIOutputs(id) != 0;
    return hdmi && id != DEVICE_ID_TIBUHDMI && !audioMixer;
}

// Parsed at compile time, so looking up a device costs no string handling. The entries name device
// rows, so an ID must go through HXR5DeviceIDToRow before it is tested.
constexpr HXR5DeviceRows kFeature117Rows = HXR5ParseDeviceRows("D28, D34, D36-D38, D51-D55, D68, D69");

// Built by a lambda run in a constant expression, so an index beyond the array stops the build
// instead of writing out of bounds at run time.
constexpr std::array<FeatureAnswer, kHXR5NumFeatureIDs> kFeatureAnswers = [] {
    std::array<FeatureAnswer, kHXR5NumFeatureIDs> a{};  // null: not answered here
    a[0] = FromTable<HXR5DeviceFeature0>;
    // Seven feature IDs share one lookup, so a change to HXR5DeviceFeature1 alters the answer to
    // all of them.
    for (uint32_t f : {1, 29, 47, 67, 68, 71, 72})
        a[f] = FromTable<HXR5DeviceFeature1>;
    a[2] = FromTable<HXR5DeviceFeature2>;
    a[3] = FromTable<HXR5DeviceFeature3>;
    a[4] = FromTable<HXR5DeviceFeatureSDI3GbTo3Ga>;
    a[5] = FromTable<HXR5DeviceFeature5>;
    a[6] = FromTable<HXR5DeviceFeatureTsiMux>;
    a[7] = FromTable<HXR5DeviceFeatureChannelGlobalControls>;
    // A lambda without captures converts to a plain function pointer, which is what the array
    // stores; one with captures would not compile here.
    a[8] = [](HXR5DeviceID id, bool) { return HXR5DeviceCountAESAudioInputs(id) != 0; };
    a[9] = FromTable<HXR5DeviceFeatureAnalogAudioIn>;
    a[10] = FromTable<HXR5DeviceFeature10>;
    a[11] = FromTable<HXR5DeviceFeature11>;
    a[12] = HasAudioChannels<2>;
    a[13] = HasAudioChannels<6>;
    a[14] = HasAudioChannels<8>;
    a[15] = FromTable<HXR5DeviceFeatureAudio96k>;
    // Two IDs get the same pointer and so cannot disagree. The same pairing is used below for 107
    // and 122, 115 and 123, and 121 and 124.
    a[16] = a[77] = FromTable<HXR5DeviceFeatureAudioDelay>;
    a[17] = FromTable<HXR5DeviceFeature17>;
    a[18] = HasVideoInput;
    a[19] = [](HXR5DeviceID id, bool) { return HXR5DeviceCountLUTs(id) != 0; };
    a[20] = FromTable<HXR5DeviceFeatureCustomAnc>;
    a[21] = FromTable<HXR5DeviceFeature21>;
    a[22] = FromTable<HXR5DeviceFeature22>;
    a[23] = FromTable<HXR5DeviceFeature23>;
    a[24] = FromTable<HXR5DeviceFeatureEnhancedCSC>;
    a[25] = FromTable<HXR5DeviceFeature25>;
    a[27] = FromTable<HXR5DeviceFeature27>;
    a[28] = FromTable<HXR5DeviceFeature28>;
    a[30] = FromTable<HXR5DeviceFeature30>;
    a[31] = FromTable<HXR5DeviceFeature31>;
    a[32] = FromTable<HXR5DeviceFeature32>;
    a[33] = FromTable<HXR5DeviceFeature33>;
    a[34] = FromTable<HXR5DeviceFeatureIndependentChannelMode>;
    a[35] = FromTable<HXR5DeviceFeaturePCMControl>;
    a[36] = FromTable<HXR5DeviceFeatureSDIInputAudioDetect>;
    a[38] = HasVideoOutput;
    a[39] = [](HXR5DeviceID id, bool) { return HXR5DeviceCountCSCs(id) != 0; };
    a[40] = FromTable<HXR5DeviceFeatureUartBaudRate>;
    a[43] = FromTable<HXR5DeviceFeature43>;
    a[45] = FromTable<HXR5DeviceFeature45>;
    a[46] = FromTable<HXR5DeviceFeature46>;
    a[48] = FromTable<HXR5DeviceFeatureSDIErrorChecks>;
    a[49] = FromTable<HXR5DeviceFeatureAudioBuffersAtMemoryTop>;
    a[50] = FromTable<HXR5DeviceFeature50>;
    a[51] = FromTable<HXR5DeviceFeature51>;
    a[52] = FromTable<HXR5DeviceFeature52>;
    a[53] = FromTable<HXR5DeviceFeature53>;
    a[54] = FromTable<HXR5DeviceFeature54>;
    a[55] = FromTable<HXR5DeviceFeature55>;
    a[56] = FromTable<HXR5DeviceFeatureBiDirectionalSDI>;
    // Answered from the device's widget list instead of a count, so it follows whether the
    // HXR5_WgtCSC2 widget is present.
    a[57] = [](HXR5DeviceID id, bool) { return HXR5DeviceSupportsWidget(id, HXR5_WgtCSC2); };
    a[58] = FromTable<HXR5DeviceFeature58>;
    a[59] = FromTable<HXR5DeviceFeature59>;
    a[60] = FromTable<HXR5DeviceFeature60>;
    a[61] = FromTable<HXR5DeviceFeatureSDIRelays>;
    a[62] = FromTable<HXR5DeviceFeatureFlashBitfileHeader>;
    a[63] = FromTable<HXR5DeviceFeature63>;
    a[64] = HasSPIFlashVersion<2>;
    a[65] = HasSPIFlashVersion<3>;
    a[66] = HasSPIFlashVersion<4>;
    a[69] = FromTable<HXR5DeviceFeature69>;
    a[73] = FromTable<HXR5DeviceFeatureFrameSizeOverride>;
    a[74] = FromTable<HXR5DeviceFeature74>;
    a[75] = FromTable<HXR5DeviceFeature75>;
    a[78] = FromTable<HXR5DeviceFeatureHDMIHDROut>;
    a[79] = FromTable<HXR5DeviceFeature79>;
    a[80] = FromTable<HXR5DeviceFeatureChannelTsiMode>;
    a[81] = FromTable<HXR5DeviceFeatureSDI12G>;
    a[82] = FromTable<HXR5DeviceFeatureS2110>;
    a[83] = FromTable<HXR5DeviceFeatureQuadQuadMode>;
    a[84] = FromTable<HXR5DeviceFeatureAudio192k>;
    a[86] = FromTable<HXR5DeviceFeature86>;
    a[88] = FromTable<HXR5DeviceFeatureFramePulse>;
    a[89] = FromTable<HXR5DeviceFeatureExtraChannel>;
    a[91] = FromTable<HXR5DeviceFeature91>;
    a[92] = FromTable<HXR5DeviceFeatureIPVideo>;
    a[93] = FromTable<HXR5DeviceFeatureAudioSlaveMode64Ch>;
    a[94] = FromTable<HXR5DeviceFeature94>;
    a[95] = FromTable<HXR5DeviceFeatureFailsafeBitfileFlag>;
    a[96] = FromTable<HXR5DeviceFeatureBitfileDateTime>;
    a[97] = FromTable<HXR5DeviceFeature97>;
    a[98] = FromTable<HXR5DeviceFeatureBidirectionalAnalogAudio>;
    a[99] = HasQuantity2050<2>;
    a[100] = HasQuantity2050<3>;
    a[101] = FromTable<HXR5DeviceFeature101>;
    a[102] = FromTable<HXR5DeviceFeature102>;
    a[103] = FromTable<HXR5DeviceFeature103>;
    a[104] = HasSPIFlashVersion<5>;
    a[105] = FromTable<HXR5DeviceFeature105>;
    a[107] = a[122] = FromTable<HXR5DeviceFeatureBreakoutBoard>;
    a[110] = FromTable<HXR5DeviceFeature110>;
    a[112] = HasAudioInput;
    a[113] = HasAudioOutput;
    a[114] = [](HXR5DeviceID id, bool) { return HXR5DeviceCountAESAudioOutputs(id) != 0; };
    a[115] = a[123] = FromTable<HXR5DeviceFeatureIDSwitch>;
    a[116] = Feature116;
    a[117] = [](HXR5DeviceID id, bool) { return kFeature117Rows.Contains(HXR5DeviceIDToRow(id)); };
    a[118] = [](HXR5DeviceID id, bool) { return id == DEVICE_ID_TIBUXM; };
    a[119] = FromTable<HXR5DeviceFeaturePWMFan>;
    a[120] = FromTable<HXR5DeviceFeatureFlashBankSelect>;
    a[121] = a[124] = FromTable<HXR5DeviceFeatureIPAddressRegs>;
    // These IDs are known and answered with false for every device. Leaving them out would make
    // them fail like 26, which stays null.
    for (uint32_t f : {37, 41, 42, 44, 76, 87})
        a[f] = AlwaysFalse;
    return a;
}();

// Counts the 425 multiplexer widgets (94..97) of a device.
uint32_t Count425Mux(HXR5DeviceID id, bool) {
    // Each widget is tested on its own, so the result runs from 0 to 4 and the widgets present
    // need not be consecutive.
    uint32_t count = 0;
    for (HXR5WidgetID w : {HXR5_Wgt425Mux1, HXR5_Wgt425Mux2, HXR5_Wgt425Mux3, HXR5_Wgt425Mux4})
        count += HXR5DeviceSupportsWidget(id, w) ? 1 : 0;
    return count;
}

// Both end IDs belong to the range, hence the extra one; without it the last ID would have no
// slot.
constexpr size_t kNumQuantities = kHXR5LastQuantityID - kHXR5FirstQuantityID + 1;

constexpr std::array<QuantityAnswer, kNumQuantities> kQuantityAnswers = [] {
    std::array<QuantityAnswer, kNumQuantities> a{};  // null: not answered here
    // Lets the entries below be written with their public IDs: at(2005) reaches the slot five
    // after that of at(2000). An ID outside the range fails the build because the subtraction
    // gives an index the array does not have.
    auto at = [&a](uint32_t id) -> QuantityAnswer& { return a[id - kHXR5FirstQuantityID]; };
    at(2000) = QuantityFromTable<HXR5DeviceSizeFrameMemory>;
    at(2001) = QuantityFromTable<HXR5DeviceQuantity2001>;
    at(2002) = QuantityFromTable<HXR5DeviceQuantity2002>;
    at(2003) = QuantityFromTable<HXR5DeviceVersionHDMI>;
    at(2004) = QuantityFromTable<HXR5DeviceVersionLUT>;
    at(2005) = QuantityFromTable<HXR5DeviceCountMaxAudioChannels>;
    at(2006) = QuantityFromTable<HXR5DeviceMaxRegisterNumber>;
    at(2007) = QuantityFromTable<HXR5DeviceQuantity2007>;
    at(2008) = QuantityFromTable<HXR5DeviceQuantity2008>;
    at(2009) = QuantityFromTable<HXR5DeviceQuantity2009>;
    at(2010) = QuantityFromTable<HXR5DeviceQuantity2010>;
    at(2011) = QuantityFromTable<HXR5DeviceCountUpDownConverters>;
    at(2012) = QuantityFromTable<HXR5DeviceQuantity2012>;
    at(2013) = QuantityFromTable<HXR5DeviceCountAESAudioInputs>;
    at(2014) = QuantityFromTable<HXR5DeviceCountAESAudioOutputs>;
    at(2015) = QuantityFromTable<HXR5DeviceQuantity2015>;
    at(2016) = QuantityFromTable<HXR5DeviceQuantity2016>;
    at(2017) = QuantityFromTable<HXR5DeviceCountAnalogVideoInputs>;
    at(2018) = QuantityFromTable<HXR5DeviceCountAnalogVideoOutputs>;
    at(2019) = QuantityFromTable<HXR5DeviceCountAudioSystems>;
    // Two quantity IDs share one lookup here, as do 2022 and 2031 below.
    at(2020) = at(2037) = QuantityFromTable<HXR5DeviceQuantity2020>;
    at(2021) = QuantityFromTable<HXR5DeviceCountCSCs>;
    at(2022) = at(2031) = QuantityFromTable<HXR5DeviceQuantity2022>;
    at(2023) = QuantityFromTable<HXR5DeviceQuantity2023>;
    at(2024) = QuantityFromTable<HXR5DeviceQuantity2024>;
    at(2025) = QuantityFromTable<HXR5DeviceCountFrameStores>;
    // Always succeeds with zero, in contrast to 2044 and 2045, which are left null and fail. The
    // explicit return type is needed: a bare 0 would make the lambda return int, which does not
    // convert to QuantityAnswer.
    at(2026) = [](HXR5DeviceID, bool) -> uint32_t { return 0; };
    at(2027) = QuantityFromTable<HXR5DeviceQuantity2027>;
    at(2028) = QuantityFromTable<HXR5DeviceQuantity2028>;
    at(2029) = QuantityFromTable<HXR5DeviceCountHDMIInputs>;
    at(2030) = QuantityFromTable<HXR5DeviceCountHDMIOutputs>;
    at(2032) = QuantityFromTable<HXR5DeviceCountLUTs>;
    at(2033) = QuantityFromTable<HXR5DeviceCountMixers>;
    at(2034) = QuantityFromTable<HXR5DeviceQuantity2034>;
    at(2035) = QuantityFromTable<HXR5DeviceCountReferenceInputs>;
    at(2036) = QuantityFromTable<HXR5DeviceCountUARTs>;
    at(2038) = QuantityFromTable<HXR5DeviceCountSDIInputs>;
    at(2039) = QuantityFromTable<HXR5DeviceCountSDIOutputs>;
    at(2040) = QuantityFromTable<HXR5DeviceQuantity2040>;
    at(2041) = QuantityFromTable<HXR5DeviceQuantity2041>;
    at(2042) = QuantityFromTable<HXR5DeviceCountLTCInputs>;
    at(2043) = QuantityFromTable<HXR5DeviceCountLTCOutputs>;
    // With the mixer flag set, two is added to the audio system count here and one for 2047. A
    // device with 8 audio systems gives 10 and 9, and without the flag both give 8.
    at(2046) = [](HXR5DeviceID id, bool audioMixer) -> uint32_t {
        return HXR5DeviceCountAudioSystems(id) + (audioMixer ? 2u : 0u);
    };
    at(2047) = [](HXR5DeviceID id, bool audioMixer) -> uint32_t {
        return HXR5DeviceCountAudioSystems(id) + (audioMixer ? 1u : 0u);
    };
    at(2048) = Count425Mux;
    at(2049) = QuantityFromTable<HXR5DeviceVersionSPIFlash>;
    at(2050) = QuantityFromTable<HXR5DeviceQuantity2050>;
    return a;
}();

}  // namespace

bool HXR5DeviceGetBoolParam(HXR5DeviceID deviceID, HXR5FeatureID feature, bool audioMixer, bool& value) {
    // The size test comes first so that an oversized ID never indexes the array. On failure value
    // is left as the caller had it, so check the return value before reading it.
    if (feature >= kFeatureAnswers.size() || kFeatureAnswers[feature] == nullptr)
        return false;
    value = kFeatureAnswers[feature](deviceID, audioMixer);
    return true;
}

bool HXR5DeviceGetNumericParam(HXR5DeviceID deviceID, HXR5QuantityID quantity, bool audioMixer, uint32_t& value) {
    // Cleared before any check, so a failed request leaves zero behind, unlike the boolean
    // version. Zero can also be a real answer, and only the return value tells the two apart.
    value = 0;
    // Must run before the subtraction below, since an ID under the first one would wrap to an
    // index far outside the array.
    if (quantity < kHXR5FirstQuantityID || quantity > kHXR5LastQuantityID)
        return false;
    const QuantityAnswer answer = kQuantityAnswers[quantity - kHXR5FirstQuantityID];
    if (answer == nullptr)
        return false;
    value = answer(deviceID, audioMixer);
    return true;
}
