/*
 * Turns enum values into text and converts channels, input sources and output destinations into
 * related enums, all by looking them up in constant tables. The ToString functions pass a row
 * table and the caller's forDisplay flag to HXR5EnumRowText. The conversions go through Pick,
 * which uses the enum value itself as the array index and returns the target enum's invalid or
 * none value past the end. Row tables must pass a compile-time order check, while the conversion
 * tables depend purely on position. Nothing here changes at run time, so the functions share no
 * mutable state.
 */
#include "hxr5_channel_types.h"

#include "hxr5_enum_text.h"

namespace {

// Each row ties an enumerator to its display text, and HXR5_CHANNEL_INVALID has a row of its own.
// It therefore gets a text like a real channel, unlike a number that has no row.
constexpr HXR5EnumRow kChannels[] = {
    HXR5_ENUM_ROW(HXR5_CHANNEL1, "Ch1"),        HXR5_ENUM_ROW(HXR5_CHANNEL2, "Ch2"),
    HXR5_ENUM_ROW(HXR5_CHANNEL3, "Ch3"),        HXR5_ENUM_ROW(HXR5_CHANNEL4, "Ch4"),
    HXR5_ENUM_ROW(HXR5_CHANNEL5, "Ch5"),        HXR5_ENUM_ROW(HXR5_CHANNEL6, "Ch6"),
    HXR5_ENUM_ROW(HXR5_CHANNEL7, "Ch7"),        HXR5_ENUM_ROW(HXR5_CHANNEL8, "Ch8"),
    HXR5_ENUM_ROW(HXR5_CHANNEL_INVALID, "n/a"),
};
// A row added out of order stops the build here, so a new enumerator goes where its numeric value
// belongs, not simply at the end.
static_assert(HXR5EnumRowsSorted(kChannels));

// Rows follow the numeric values, not the families of names. SDI inputs 1 and 2 have values 1 and
// 2, but SDI input 3 has value 6, after free run (3), analog (4) and the first HDMI input (5).
// Grouping the SDI rows together would break the order check below.
constexpr HXR5EnumRow kReferenceSources[] = {
    HXR5_ENUM_ROW(HXR5_REFERENCE_EXTERNAL, "Reference In"),   HXR5_ENUM_ROW(HXR5_REFERENCE_INPUT1, "SDI In 1"),
    HXR5_ENUM_ROW(HXR5_REFERENCE_INPUT2, "SDI In 2"),         HXR5_ENUM_ROW(HXR5_REFERENCE_FREERUN, "Free Run"),
    HXR5_ENUM_ROW(HXR5_REFERENCE_ANALOG_INPUT1, "Analog In"), HXR5_ENUM_ROW(HXR5_REFERENCE_HDMI_INPUT1, "HDMI In 1"),
    HXR5_ENUM_ROW(HXR5_REFERENCE_INPUT3, "SDI In 3"),         HXR5_ENUM_ROW(HXR5_REFERENCE_INPUT4, "SDI In 4"),
    HXR5_ENUM_ROW(HXR5_REFERENCE_INPUT5, "SDI In 5"),         HXR5_ENUM_ROW(HXR5_REFERENCE_INPUT6, "SDI In 6"),
    HXR5_ENUM_ROW(HXR5_REFERENCE_INPUT7, "SDI In 7"),         HXR5_ENUM_ROW(HXR5_REFERENCE_INPUT8, "SDI In 8"),
    HXR5_ENUM_ROW(HXR5_REFERENCE_SFP1_PTP, "SFP 1 PTP"),      HXR5_ENUM_ROW(HXR5_REFERENCE_SFP1_PCR, "SFP 1 PCR"),
    HXR5_ENUM_ROW(HXR5_REFERENCE_SFP2_PTP, "SFP 2 PTP"),      HXR5_ENUM_ROW(HXR5_REFERENCE_SFP2_PCR, "SFP 2 PCR"),
    HXR5_ENUM_ROW(HXR5_REFERENCE_HDMI_INPUT2, "HDMI In 2"),   HXR5_ENUM_ROW(HXR5_REFERENCE_HDMI_INPUT3, "HDMI In 3"),
    HXR5_ENUM_ROW(HXR5_REFERENCE_HDMI_INPUT4, "HDMI In 4"),
};
static_assert(HXR5EnumRowsSorted(kReferenceSources));

// The numbering is interleaved here too: VITC for SDI 1 to 4 has values 1 to 4, and for SDI 5 to 8
// values 9 to 12. Embedded LTC takes 5 and 6 for the first two inputs and 13 to 18 for the rest.
// Only the VITC2 values, 19 to 26, form one unbroken run.
constexpr HXR5EnumRow kTCIndexes[] = {
    HXR5_ENUM_ROW(HXR5_TCINDEX_DEFAULT, "DEFAULT"),   HXR5_ENUM_ROW(HXR5_TCINDEX_SDI1, "SDI1-VITC"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI2, "SDI2-VITC"),    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI3, "SDI3-VITC"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI4, "SDI4-VITC"),    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI1_LTC, "SDI1-LTC"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI2_LTC, "SDI2-LTC"), HXR5_ENUM_ROW(HXR5_TCINDEX_LTC1, "LTC1"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_LTC2, "LTC2"),         HXR5_ENUM_ROW(HXR5_TCINDEX_SDI5, "SDI5-VITC"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI6, "SDI6-VITC"),    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI7, "SDI7-VITC"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI8, "SDI8-VITC"),    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI3_LTC, "SDI3-LTC"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI4_LTC, "SDI4-LTC"), HXR5_ENUM_ROW(HXR5_TCINDEX_SDI5_LTC, "SDI5-LTC"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI6_LTC, "SDI6-LTC"), HXR5_ENUM_ROW(HXR5_TCINDEX_SDI7_LTC, "SDI7-LTC"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI8_LTC, "SDI8-LTC"), HXR5_ENUM_ROW(HXR5_TCINDEX_SDI1_2, "SDI1-VITC2"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI2_2, "SDI2-VITC2"), HXR5_ENUM_ROW(HXR5_TCINDEX_SDI3_2, "SDI3-VITC2"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI4_2, "SDI4-VITC2"), HXR5_ENUM_ROW(HXR5_TCINDEX_SDI5_2, "SDI5-VITC2"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI6_2, "SDI6-VITC2"), HXR5_ENUM_ROW(HXR5_TCINDEX_SDI7_2, "SDI7-VITC2"),
    HXR5_ENUM_ROW(HXR5_TCINDEX_SDI8_2, "SDI8-VITC2"), HXR5_ENUM_ROW(HXR5_TCINDEX_INVALID, ""),
};
static_assert(HXR5EnumRowsSorted(kTCIndexes));

constexpr HXR5EnumRow kMixerModes[] = {
    HXR5_ENUM_ROW(HXR5MIXERMODE_FOREGROUND_ON, "FGOn"), HXR5_ENUM_ROW(HXR5MIXERMODE_MIX, "Mix"),
    HXR5_ENUM_ROW(HXR5MIXERMODE_SPLIT, "Split"),        HXR5_ENUM_ROW(HXR5MIXERMODE_FOREGROUND_OFF, "FGOff"),
    HXR5_ENUM_ROW(HXR5MIXERMODE_INVALID, ""),
};
static_assert(HXR5EnumRowsSorted(kMixerModes));

constexpr HXR5EnumRow kMixerInputControls[] = {
    HXR5_ENUM_ROW(HXR5MIXERINPUTCONTROL_FULLRASTER, "FullRaster"),
    HXR5_ENUM_ROW(HXR5MIXERINPUTCONTROL_SHAPED, "Shaped"),
    HXR5_ENUM_ROW(HXR5MIXERINPUTCONTROL_UNSHAPED, "Unshaped"),
    HXR5_ENUM_ROW(HXR5MIXERINPUTCONTROL_INVALID, ""),
};
static_assert(HXR5EnumRowsSorted(kMixerInputControls));

constexpr HXR5EnumRow kRegWriteModes[] = {
    HXR5_ENUM_ROW(HXR5_REGWRITE_SYNCTOFIELD, "Sync To Field"),
    HXR5_ENUM_ROW(HXR5_REGWRITE_SYNCTOFRAME, "Sync To Frame"),
    HXR5_ENUM_ROW(HXR5_REGWRITE_IMMEDIATE, "Immediate"),
};
static_assert(HXR5EnumRowsSorted(kRegWriteModes));

// The values have a gap: the first four are 0 to 3, but HXR5_AncRgn_All is 65535. Rows must
// therefore be matched by value, as a row's position says nothing about its value beyond the first
// four.
constexpr HXR5EnumRow kAncRegions[] = {
    HXR5_ENUM_ROW(HXR5_AncRgn_Field1, "AncF1"),       HXR5_ENUM_ROW(HXR5_AncRgn_Field2, "AncF2"),
    HXR5_ENUM_ROW(HXR5_AncRgn_MonField1, "MonAncF1"), HXR5_ENUM_ROW(HXR5_AncRgn_MonField2, "MonAncF2"),
    HXR5_ENUM_ROW(HXR5_AncRgn_All, "AncAll"),
};
static_assert(HXR5EnumRowsSorted(kAncRegions));

// Results per channel 0..7.
constexpr HXR5Crosspoint kInputCrosspoints[] = {
    HXR5CROSSPOINT_INPUT1, HXR5CROSSPOINT_INPUT2, HXR5CROSSPOINT_INPUT3, HXR5CROSSPOINT_INPUT4,
    HXR5CROSSPOINT_INPUT5, HXR5CROSSPOINT_INPUT6, HXR5CROSSPOINT_INPUT7, HXR5CROSSPOINT_INPUT8,
};
// The crosspoint numbers are not evenly spaced: channels 1 and 2 give 0 and 1, but channel 3 gives
// 6. That is why a table is used instead of adding an offset to the channel.
constexpr HXR5Crosspoint kOutputCrosspoints[] = {
    HXR5CROSSPOINT_CHANNEL1, HXR5CROSSPOINT_CHANNEL2, HXR5CROSSPOINT_CHANNEL3, HXR5CROSSPOINT_CHANNEL4,
    HXR5CROSSPOINT_CHANNEL5, HXR5CROSSPOINT_CHANNEL6, HXR5CROSSPOINT_CHANNEL7, HXR5CROSSPOINT_CHANNEL8,
};
// Position is the zero-based channel value, so entry 2 belongs to channel 3 and holds value 13.
// Reordering entries would silently change the conversion.
constexpr HXR5TCIndex kEmbeddedLTC[] = {
    HXR5_TCINDEX_SDI1_LTC, HXR5_TCINDEX_SDI2_LTC, HXR5_TCINDEX_SDI3_LTC, HXR5_TCINDEX_SDI4_LTC,
    HXR5_TCINDEX_SDI5_LTC, HXR5_TCINDEX_SDI6_LTC, HXR5_TCINDEX_SDI7_LTC, HXR5_TCINDEX_SDI8_LTC,
};
// Read when the caller asks for VITC2 and not LTC. It needs the same eight-entry channel order as
// its two neighbours, so that one channel value picks the same SDI number in each.
constexpr HXR5TCIndex kVITC2[] = {
    HXR5_TCINDEX_SDI1_2, HXR5_TCINDEX_SDI2_2, HXR5_TCINDEX_SDI3_2, HXR5_TCINDEX_SDI4_2,
    HXR5_TCINDEX_SDI5_2, HXR5_TCINDEX_SDI6_2, HXR5_TCINDEX_SDI7_2, HXR5_TCINDEX_SDI8_2,
};
// The default table, used when neither flag is set.
constexpr HXR5TCIndex kVITC[] = {
    HXR5_TCINDEX_SDI1, HXR5_TCINDEX_SDI2, HXR5_TCINDEX_SDI3, HXR5_TCINDEX_SDI4,
    HXR5_TCINDEX_SDI5, HXR5_TCINDEX_SDI6, HXR5_TCINDEX_SDI7, HXR5_TCINDEX_SDI8,
};

// Results per input source 0..12.
constexpr HXR5InputKind kInputKinds[] = {
    HXR5_INPUTKIND_ANALOG, HXR5_INPUTKIND_HDMI, HXR5_INPUTKIND_HDMI, HXR5_INPUTKIND_HDMI, HXR5_INPUTKIND_HDMI,
    HXR5_INPUTKIND_SDI,    HXR5_INPUTKIND_SDI,  HXR5_INPUTKIND_SDI,  HXR5_INPUTKIND_SDI,  HXR5_INPUTKIND_SDI,
    HXR5_INPUTKIND_SDI,    HXR5_INPUTKIND_SDI,  HXR5_INPUTKIND_SDI,
};
// Runs parallel to kInputKinds: entry 0 is analog, 1 to 4 are HDMI and 5 to 12 are SDI. A new
// input source must be put at the same position in both, or its kind and its reference would
// describe different connectors.
constexpr HXR5ReferenceSource kInputReferences[] = {
    HXR5_REFERENCE_ANALOG_INPUT1, HXR5_REFERENCE_HDMI_INPUT1, HXR5_REFERENCE_HDMI_INPUT2, HXR5_REFERENCE_HDMI_INPUT3,
    HXR5_REFERENCE_HDMI_INPUT4,   HXR5_REFERENCE_INPUT1,      HXR5_REFERENCE_INPUT2,      HXR5_REFERENCE_INPUT3,
    HXR5_REFERENCE_INPUT4,        HXR5_REFERENCE_INPUT5,      HXR5_REFERENCE_INPUT6,      HXR5_REFERENCE_INPUT7,
    HXR5_REFERENCE_INPUT8,
};

// Results per output destination 0..9.
constexpr HXR5Channel kOutputChannels[] = {
    HXR5_CHANNEL1, HXR5_CHANNEL1, HXR5_CHANNEL1, HXR5_CHANNEL2, HXR5_CHANNEL3,
    HXR5_CHANNEL4, HXR5_CHANNEL5, HXR5_CHANNEL6, HXR5_CHANNEL7, HXR5_CHANNEL8,
};

// The entry of a table indexed by value, or the fallback beyond its end.
template <typename T, size_t N>
T Pick(const T (&table)[N], uint32_t index, T fallback) {
    // The index is unsigned, so a negative value cast to the enum arrives as a huge number and
    // fails this single check as well. T is deduced from both the table and the fallback, so a
    // fallback from a different enum does not compile.
    return index < N ? table[index] : fallback;
}

}  // namespace

std::string HXR5ChannelToString(HXR5Channel value, bool forDisplay) {
    return HXR5EnumRowText(kChannels, value, forDisplay);
}

std::string HXR5ReferenceSourceToString(HXR5ReferenceSource value, bool forDisplay) {
    return HXR5EnumRowText(kReferenceSources, value, forDisplay);
}

std::string HXR5TCIndexToString(HXR5TCIndex value, bool forDisplay) {
    return HXR5EnumRowText(kTCIndexes, value, forDisplay);
}

std::string HXR5MixerModeToString(HXR5MixerMode value, bool forDisplay) {
    return HXR5EnumRowText(kMixerModes, value, forDisplay);
}

std::string HXR5MixerInputControlToString(HXR5MixerInputControl value, bool forDisplay) {
    return HXR5EnumRowText(kMixerInputControls, value, forDisplay);
}

std::string HXR5RegWriteModeToString(HXR5RegWriteMode value, bool forDisplay) {
    return HXR5EnumRowText(kRegWriteModes, value, forDisplay);
}

std::string HXR5AncRegionToString(HXR5AncRegion value, bool forDisplay) {
    return HXR5EnumRowText(kAncRegions, value, forDisplay);
}

// Channel 3 has value 2 and picks the third entry. HXR5_CHANNEL_INVALID is 8, one past the last
// index, so it yields the invalid crosspoint without a separate test.
HXR5Crosspoint HXR5ChannelToInputCrosspoint(HXR5Channel channel) {
    return Pick(kInputCrosspoints, channel, HXR5CROSSPOINT_INVALID);
}

HXR5Crosspoint HXR5ChannelToOutputCrosspoint(HXR5Channel channel) {
    return Pick(kOutputCrosspoints, channel, HXR5CROSSPOINT_INVALID);
}

HXR5TCIndex HXR5ChannelToTimeCodeIndex(HXR5Channel channel, bool isLTC, bool isVITC2) {
    // LTC is tested first and wins when both flags are set. For channel value 2, LTC gives 13,
    // VITC2 alone gives 21 and neither flag gives 3.
    if (isLTC)
        return Pick(kEmbeddedLTC, channel, HXR5_TCINDEX_INVALID);
    if (isVITC2)
        return Pick(kVITC2, channel, HXR5_TCINDEX_INVALID);
    return Pick(kVITC, channel, HXR5_TCINDEX_INVALID);
}

// Source 0 is analog, 1 to 4 are HDMI and 5 to 12 are SDI. From 13 up the answer is
// HXR5_INPUTKIND_NONE.
HXR5InputKind HXR5InputSourceToInputKind(HXR5InputSource source) {
    return Pick(kInputKinds, source, HXR5_INPUTKIND_NONE);
}

HXR5ReferenceSource HXR5InputSourceToReferenceSource(HXR5InputSource source) {
    return Pick(kInputReferences, source, HXR5_REFERENCE_INVALID);
}

// Several destinations can share a channel: 0, 1 and 2 all give channel 1. From 3 on the channel
// value is the destination minus 2, so destination 9 gives value 7, which is channel 8.
HXR5Channel HXR5OutputDestinationToChannel(HXR5OutputDestination destination) {
    return Pick(kOutputChannels, destination, HXR5_CHANNEL_INVALID);
}
