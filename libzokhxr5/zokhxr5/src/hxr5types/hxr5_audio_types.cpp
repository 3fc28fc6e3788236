/*
 * Converts audio and HDMI enumeration values to text, in a short display form or as the
 * enumerator's name, chosen by forDisplay. Audio systems, channel pairs and channel quads are
 * numbered regularly, so their texts are computed from the value. The remaining types look their
 * value up in a table of rows, and a value without a row gives an empty string. Each table is
 * checked for order at compile time.
 */
#include "hxr5_audio_types.h"

#include "hxr5_enum_text.h"

namespace {

constexpr HXR5EnumRow kAudioFormats[] = {
    HXR5_ENUM_ROW(HXR5_AUDIO_FORMAT_LPCM, "LPCM"),
    HXR5_ENUM_ROW(HXR5_AUDIO_FORMAT_DOLBY, "Dolby"),
};
// Rows must stay in the order this check demands; a row added in the wrong place stops the build
// instead of breaking the lookup at run time. The same holds for each table below.
static_assert(HXR5EnumRowsSorted(kAudioFormats));

constexpr HXR5EnumRow kAudioRates[] = {
    HXR5_ENUM_ROW(HXR5_AUDIO_48K, "48 kHz"),
    HXR5_ENUM_ROW(HXR5_AUDIO_96K, "96 kHz"),
    HXR5_ENUM_ROW(HXR5_AUDIO_192K, "192 kHz"),
    HXR5_ENUM_ROW(HXR5_AUDIO_RATE_INVALID, "???"),
};
static_assert(HXR5EnumRowsSorted(kAudioRates));

constexpr HXR5EnumRow kHDMIAudioChannels[] = {
    HXR5_ENUM_ROW(HXR5_HDMIAudio2Channels, "2-chl"),
    HXR5_ENUM_ROW(HXR5_HDMIAudio8Channels, "8-chl"),
};
static_assert(HXR5EnumRowsSorted(kHDMIAudioChannels));

constexpr HXR5EnumRow kHDMIBitDepths[] = {
    HXR5_ENUM_ROW(HXR5_HDMI8Bit, "8-bit"),
    HXR5_ENUM_ROW(HXR5_HDMI10Bit, "10-bit"),
    HXR5_ENUM_ROW(HXR5_HDMI12Bit, "12-bit"),
};
static_assert(HXR5EnumRowsSorted(kHDMIBitDepths));

constexpr HXR5EnumRow kHDMIColorSpaces[] = {
    HXR5_ENUM_ROW(HXR5_HDMIColorSpaceAuto, "Auto"),
    HXR5_ENUM_ROW(HXR5_HDMIColorSpaceRGB, "RGB"),
    HXR5_ENUM_ROW(HXR5_HDMIColorSpaceYCbCr, "YCbCr"),
};
static_assert(HXR5EnumRowsSorted(kHDMIColorSpaces));

constexpr HXR5EnumRow kHDMIProtocols[] = {
    HXR5_ENUM_ROW(HXR5_HDMIProtocolHDMI, "HDMI"),
    HXR5_ENUM_ROW(HXR5_HDMIProtocolDVI, "DVI"),
};
static_assert(HXR5EnumRowsSorted(kHDMIProtocols));

constexpr HXR5EnumRow kHDMIRanges[] = {
    HXR5_ENUM_ROW(HXR5_HDMIRangeSMPTE, "SMPTE"),
    HXR5_ENUM_ROW(HXR5_HDMIRangeFull, "Full"),
};
static_assert(HXR5EnumRowsSorted(kHDMIRanges));

// Channels first..last of a numbered group: "first-last" or prefix + "first_last".
std::string ChannelRangeText(uint32_t first, uint32_t last, bool forDisplay) {
    const char* separator = forDisplay ? "-" : "_";
    std::string text = forDisplay ? "" : "HXR5_AudioChannel";
    return text + std::to_string(first) + separator + std::to_string(last);
}

}  // namespace

std::string HXR5AudioSystemToString(HXR5AudioSystem value, bool forDisplay) {
    // The comparison catches the invalid value and everything above it, so only real systems reach
    // the numbering, which starts at 1: value 0 gives "AudSys1".
    if (value >= HXR5_AUDIOSYSTEM_INVALID)
        return forDisplay ? "NoAudio" : "HXR5_AUDIOSYSTEM_INVALID";
    const std::string number = std::to_string(static_cast<uint32_t>(value) + 1);
    return (forDisplay ? "AudSys" : "HXR5_AUDIOSYSTEM_") + number;
}

std::string HXR5AudioChannelPairToString(HXR5AudioChannelPair value, bool forDisplay) {
    // Checked before the arithmetic, because doubling a huge value could wrap around and name a
    // valid pair such as 1-2.
    if (value >= HXR5_AUDIO_CHANNEL_PAIR_INVALID)
        return forDisplay ? "" : "HXR5_AUDIO_CHANNEL_PAIR_INVALID";
    // Values count from 0 and channels from 1: pair 63 covers 2 * 63 + 1 = 127 to 128.
    return ChannelRangeText(2 * value + 1, 2 * value + 2, forDisplay);
}

std::string HXR5AudioChannelQuadToString(HXR5AudioChannelQuad value, bool forDisplay) {
    // An invalid quad displays as nothing, unlike an invalid audio system, which displays as
    // "NoAudio".
    if (value >= HXR5_AUDIO_CHANNEL_QUAD_INVALID)
        return forDisplay ? "" : "HXR5_AUDIO_CHANNEL_QUAD_INVALID";
    // Each quad covers four channels: value 1 gives 5-8 and value 31 gives 125-128.
    return ChannelRangeText(4 * value + 1, 4 * value + 4, forDisplay);
}

std::string HXR5AudioFormatToString(HXR5AudioFormat value, bool forDisplay) {
    return HXR5EnumRowText(kAudioFormats, value, forDisplay);
}

std::string HXR5AudioRateToString(HXR5AudioRate value, bool forDisplay) {
    return HXR5EnumRowText(kAudioRates, value, forDisplay);
}

std::string HXR5HDMIAudioChannelsToString(HXR5HDMIAudioChannels value, bool forDisplay) {
    return HXR5EnumRowText(kHDMIAudioChannels, value, forDisplay);
}

std::string HXR5HDMIBitDepthToString(HXR5HDMIBitDepth value, bool forDisplay) {
    return HXR5EnumRowText(kHDMIBitDepths, value, forDisplay);
}

std::string HXR5HDMIColorSpaceToString(HXR5HDMIColorSpace value, bool forDisplay) {
    return HXR5EnumRowText(kHDMIColorSpaces, value, forDisplay);
}

std::string HXR5HDMIProtocolToString(HXR5HDMIProtocol value, bool forDisplay) {
    return HXR5EnumRowText(kHDMIProtocols, value, forDisplay);
}

std::string HXR5HDMIRangeToString(HXR5HDMIRange value, bool forDisplay) {
    return HXR5EnumRowText(kHDMIRanges, value, forDisplay);
}
