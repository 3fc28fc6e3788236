// Audio and HDMI enumerations: audio systems, channel pairs and quads, sample
// format and rate, and the HDMI output's channel count, bit depth, colour
// space, protocol and range, with their to-text functions. All functions are
// pure and thread-safe; a value without a text gives an empty string.
#pragma once

#include <cstdint>
#include <set>
#include <string>

// The card's audio systems 1..8 as 0..7.
enum HXR5AudioSystem : uint32_t {
    HXR5_AUDIOSYSTEM_1 = 0,
    HXR5_AUDIOSYSTEM_2 = 1,
    HXR5_AUDIOSYSTEM_3 = 2,
    HXR5_AUDIOSYSTEM_4 = 3,
    HXR5_AUDIOSYSTEM_5 = 4,
    HXR5_AUDIOSYSTEM_6 = 5,
    HXR5_AUDIOSYSTEM_7 = 6,
    HXR5_AUDIOSYSTEM_8 = 7,
    HXR5_AUDIOSYSTEM_INVALID = 8,
};

// Value n names the audio channels 2n+1 and 2n+2, counted from 1.
enum HXR5AudioChannelPair : uint32_t {
    HXR5_AudioChannel1_2 = 0,
    HXR5_AudioChannel3_4 = 1,
    HXR5_AudioChannel5_6 = 2,
    HXR5_AudioChannel7_8 = 3,
    HXR5_AudioChannel9_10 = 4,
    HXR5_AudioChannel11_12 = 5,
    HXR5_AudioChannel13_14 = 6,
    HXR5_AudioChannel15_16 = 7,
    HXR5_AudioChannel17_18 = 8,
    HXR5_AudioChannel19_20 = 9,
    HXR5_AudioChannel21_22 = 10,
    HXR5_AudioChannel23_24 = 11,
    HXR5_AudioChannel25_26 = 12,
    HXR5_AudioChannel27_28 = 13,
    HXR5_AudioChannel29_30 = 14,
    HXR5_AudioChannel31_32 = 15,
    HXR5_AudioChannel33_34 = 16,
    HXR5_AudioChannel35_36 = 17,
    HXR5_AudioChannel37_38 = 18,
    HXR5_AudioChannel39_40 = 19,
    HXR5_AudioChannel41_42 = 20,
    HXR5_AudioChannel43_44 = 21,
    HXR5_AudioChannel45_46 = 22,
    HXR5_AudioChannel47_48 = 23,
    HXR5_AudioChannel49_50 = 24,
    HXR5_AudioChannel51_52 = 25,
    HXR5_AudioChannel53_54 = 26,
    HXR5_AudioChannel55_56 = 27,
    HXR5_AudioChannel57_58 = 28,
    HXR5_AudioChannel59_60 = 29,
    HXR5_AudioChannel61_62 = 30,
    HXR5_AudioChannel63_64 = 31,
    HXR5_AudioChannel65_66 = 32,
    HXR5_AudioChannel67_68 = 33,
    HXR5_AudioChannel69_70 = 34,
    HXR5_AudioChannel71_72 = 35,
    HXR5_AudioChannel73_74 = 36,
    HXR5_AudioChannel75_76 = 37,
    HXR5_AudioChannel77_78 = 38,
    HXR5_AudioChannel79_80 = 39,
    HXR5_AudioChannel81_82 = 40,
    HXR5_AudioChannel83_84 = 41,
    HXR5_AudioChannel85_86 = 42,
    HXR5_AudioChannel87_88 = 43,
    HXR5_AudioChannel89_90 = 44,
    HXR5_AudioChannel91_92 = 45,
    HXR5_AudioChannel93_94 = 46,
    HXR5_AudioChannel95_96 = 47,
    HXR5_AudioChannel97_98 = 48,
    HXR5_AudioChannel99_100 = 49,
    HXR5_AudioChannel101_102 = 50,
    HXR5_AudioChannel103_104 = 51,
    HXR5_AudioChannel105_106 = 52,
    HXR5_AudioChannel107_108 = 53,
    HXR5_AudioChannel109_110 = 54,
    HXR5_AudioChannel111_112 = 55,
    HXR5_AudioChannel113_114 = 56,
    HXR5_AudioChannel115_116 = 57,
    HXR5_AudioChannel117_118 = 58,
    HXR5_AudioChannel119_120 = 59,
    HXR5_AudioChannel121_122 = 60,
    HXR5_AudioChannel123_124 = 61,
    HXR5_AudioChannel125_126 = 62,
    HXR5_AudioChannel127_128 = 63,
    HXR5_AUDIO_CHANNEL_PAIR_INVALID = 64,
};

// Value n names the audio channels 4n+1 to 4n+4, counted from 1.
enum HXR5AudioChannelQuad : uint32_t {
    HXR5_AudioChannel1_4 = 0,
    HXR5_AudioChannel5_8 = 1,
    HXR5_AudioChannel9_12 = 2,
    HXR5_AudioChannel13_16 = 3,
    HXR5_AudioChannel17_20 = 4,
    HXR5_AudioChannel21_24 = 5,
    HXR5_AudioChannel25_28 = 6,
    HXR5_AudioChannel29_32 = 7,
    HXR5_AudioChannel33_36 = 8,
    HXR5_AudioChannel37_40 = 9,
    HXR5_AudioChannel41_44 = 10,
    HXR5_AudioChannel45_48 = 11,
    HXR5_AudioChannel49_52 = 12,
    HXR5_AudioChannel53_56 = 13,
    HXR5_AudioChannel57_60 = 14,
    HXR5_AudioChannel61_64 = 15,
    HXR5_AudioChannel65_68 = 16,
    HXR5_AudioChannel69_72 = 17,
    HXR5_AudioChannel73_76 = 18,
    HXR5_AudioChannel77_80 = 19,
    HXR5_AudioChannel81_84 = 20,
    HXR5_AudioChannel85_88 = 21,
    HXR5_AudioChannel89_92 = 22,
    HXR5_AudioChannel93_96 = 23,
    HXR5_AudioChannel97_100 = 24,
    HXR5_AudioChannel101_104 = 25,
    HXR5_AudioChannel105_108 = 26,
    HXR5_AudioChannel109_112 = 27,
    HXR5_AudioChannel113_116 = 28,
    HXR5_AudioChannel117_120 = 29,
    HXR5_AudioChannel121_124 = 30,
    HXR5_AudioChannel125_128 = 31,
    HXR5_AUDIO_CHANNEL_QUAD_INVALID = 32,
};

// Ordered sets; operations on a set visit it in ascending order.
typedef std::set<HXR5AudioSystem> HXR5AudioSystemSet;
typedef std::set<HXR5AudioChannelPair> HXR5AudioChannelPairSet;

// Where an audio system's input comes from; embedded audio and source 3 take
// a video input number too.
enum HXR5AudioSource : uint32_t {
    HXR5_AUDIO_SOURCE_EMBEDDED = 0,
    HXR5_AUDIO_SOURCE_AES = 1,
    HXR5_AUDIO_SOURCE_ANALOG = 2,
    HXR5_AUDIO_SOURCE_3 = 3,
    HXR5_AUDIO_SOURCE_4 = 4,
    HXR5_AUDIO_SOURCE_INVALID = 5,
};

// Audio sample format.
enum HXR5AudioFormat : uint32_t {
    HXR5_AUDIO_FORMAT_LPCM = 0,
    HXR5_AUDIO_FORMAT_DOLBY = 1,
};

// Audio sample rate.
enum HXR5AudioRate : uint32_t {
    HXR5_AUDIO_48K = 0,
    HXR5_AUDIO_96K = 1,
    HXR5_AUDIO_192K = 2,
    HXR5_AUDIO_RATE_INVALID = 3,
};

// Audio channel count of the HDMI output.
enum HXR5HDMIAudioChannels : uint32_t {
    HXR5_HDMIAudio2Channels = 0,
    HXR5_HDMIAudio8Channels = 1,
};

// Bit depth of the HDMI output.
enum HXR5HDMIBitDepth : uint32_t {
    HXR5_HDMI8Bit = 0,
    HXR5_HDMI10Bit = 1,
    HXR5_HDMI12Bit = 2,
};

// Colour space of the HDMI output.
enum HXR5HDMIColorSpace : uint32_t {
    HXR5_HDMIColorSpaceAuto = 0,
    HXR5_HDMIColorSpaceRGB = 1,
    HXR5_HDMIColorSpaceYCbCr = 2,
};

// Protocol of the HDMI output.
enum HXR5HDMIProtocol : uint32_t {
    HXR5_HDMIProtocolHDMI = 0,
    HXR5_HDMIProtocolDVI = 1,
};

// Signal range of the HDMI output.
enum HXR5HDMIRange : uint32_t {
    HXR5_HDMIRangeSMPTE = 0,
    HXR5_HDMIRangeFull = 1,
};

// Audio system n: "AudSys<n+1>" / "HXR5_AUDIOSYSTEM_<n+1>"; every other value
// "NoAudio" / "HXR5_AUDIOSYSTEM_INVALID".
std::string HXR5AudioSystemToString(HXR5AudioSystem value, bool forDisplay);
// Pair n: "<2n+1>-<2n+2>" / "HXR5_AudioChannel<2n+1>_<2n+2>"; above 63 "" and
// "HXR5_AUDIO_CHANNEL_PAIR_INVALID".
std::string HXR5AudioChannelPairToString(HXR5AudioChannelPair value, bool forDisplay);
// Quad n: "<4n+1>-<4n+4>" / "HXR5_AudioChannel<4n+1>_<4n+4>"; above 31 "" and
// "HXR5_AUDIO_CHANNEL_QUAD_INVALID".
std::string HXR5AudioChannelQuadToString(HXR5AudioChannelQuad value, bool forDisplay);

// With forDisplay the display text ("48 kHz"), else the enumerator name.

std::string HXR5AudioFormatToString(HXR5AudioFormat value, bool forDisplay);

std::string HXR5AudioRateToString(HXR5AudioRate value, bool forDisplay);

std::string HXR5HDMIAudioChannelsToString(HXR5HDMIAudioChannels value, bool forDisplay);

std::string HXR5HDMIBitDepthToString(HXR5HDMIBitDepth value, bool forDisplay);

std::string HXR5HDMIColorSpaceToString(HXR5HDMIColorSpace value, bool forDisplay);

std::string HXR5HDMIProtocolToString(HXR5HDMIProtocol value, bool forDisplay);

std::string HXR5HDMIRangeToString(HXR5HDMIRange value, bool forDisplay);
