/*
 * Compares the audio and HDMI text functions with literal expectations, both for display and as
 * enumerator names. Each row holds a raw number, the display text and the name, which lets the
 * tests pass numbers that have no enumerator. The numbered types are tried at both ends of their
 * range and beyond it, the table types at their first unlisted value.
 */
#include "hxr5_audio_types.h"

#include "hxr5_enum_text_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(HXR5AudioTypes, NumberedTexts) {
    // The value 8 is the first invalid system. 65536 would turn into system 1 if the value were
    // cut to 16 bits on the way.
    HXR5ExpectTexts("system", HXR5WrapToText(HXR5AudioSystemToString),
                    {
                        {0, "AudSys1", "HXR5_AUDIOSYSTEM_1"},
                        {7, "AudSys8", "HXR5_AUDIOSYSTEM_8"},
                        {8, "NoAudio", "HXR5_AUDIOSYSTEM_INVALID"},
                        {9, "NoAudio", "HXR5_AUDIOSYSTEM_INVALID"},
                        {65536, "NoAudio", "HXR5_AUDIOSYSTEM_INVALID"},
                        {0xFFFFFFFF, "NoAudio", "HXR5_AUDIOSYSTEM_INVALID"},
                    });
    // 0x80000000 doubled is 0 in 32 bits, so without the range check it would come out as pair
    // 1-2.
    HXR5ExpectTexts("pair", HXR5WrapToText(HXR5AudioChannelPairToString),
                    {
                        {0, "1-2", "HXR5_AudioChannel1_2"},
                        {1, "3-4", "HXR5_AudioChannel3_4"},
                        {63, "127-128", "HXR5_AudioChannel127_128"},
                        {64, "", "HXR5_AUDIO_CHANNEL_PAIR_INVALID"},
                        {0x80000000, "", "HXR5_AUDIO_CHANNEL_PAIR_INVALID"},
                        {0xFFFFFFFF, "", "HXR5_AUDIO_CHANNEL_PAIR_INVALID"},
                    });
    // Quad 31 ends at channel 128, the same last channel as pair 63, so 32 is the first invalid
    // value here.
    HXR5ExpectTexts("quad", HXR5WrapToText(HXR5AudioChannelQuadToString),
                    {
                        {0, "1-4", "HXR5_AudioChannel1_4"},
                        {1, "5-8", "HXR5_AudioChannel5_8"},
                        {31, "125-128", "HXR5_AudioChannel125_128"},
                        {32, "", "HXR5_AUDIO_CHANNEL_QUAD_INVALID"},
                        {0xFFFFFFFF, "", "HXR5_AUDIO_CHANNEL_QUAD_INVALID"},
                    });
    // The built texts name the same channels as the enumerators.
    EXPECT_EQ(HXR5AudioChannelPairToString(HXR5_AudioChannel65_66, false), "HXR5_AudioChannel65_66");
    // Ties the formula to the enumeration: this name comes out only if the enumerator has the
    // value 15, as 4 * 15 + 1 is 61. The pair above needs 32 in the same way.
    EXPECT_EQ(HXR5AudioChannelQuadToString(HXR5_AudioChannel61_64, false), "HXR5_AudioChannel61_64");
}

TEST(HXR5AudioTypes, TableTexts) {
    // A value without a row gives an empty text in both forms, so the name form does not fall back
    // to a number.
    HXR5ExpectTexts("format", HXR5WrapToText(HXR5AudioFormatToString),
                    {
                        {0, "LPCM", "HXR5_AUDIO_FORMAT_LPCM"},
                        {1, "Dolby", "HXR5_AUDIO_FORMAT_DOLBY"},
                        {2, "", ""},
                    });
    // 3 is the listed invalid rate and has texts; 4 is the first value without a row.
    HXR5ExpectTexts("rate", HXR5WrapToText(HXR5AudioRateToString),
                    {
                        {0, "48 kHz", "HXR5_AUDIO_48K"},
                        {2, "192 kHz", "HXR5_AUDIO_192K"},
                        {3, "???", "HXR5_AUDIO_RATE_INVALID"},
                        {4, "", ""},
                    });
    HXR5ExpectTexts("hdmi channels", HXR5WrapToText(HXR5HDMIAudioChannelsToString),
                    {
                        {0, "2-chl", "HXR5_HDMIAudio2Channels"},
                        {1, "8-chl", "HXR5_HDMIAudio8Channels"},
                        {2, "", ""},
                    });
    HXR5ExpectTexts("bit depth", HXR5WrapToText(HXR5HDMIBitDepthToString),
                    {
                        {0, "8-bit", "HXR5_HDMI8Bit"},
                        {2, "12-bit", "HXR5_HDMI12Bit"},
                        {3, "", ""},
                    });
    HXR5ExpectTexts("colour space", HXR5WrapToText(HXR5HDMIColorSpaceToString),
                    {
                        {0, "Auto", "HXR5_HDMIColorSpaceAuto"},
                        {2, "YCbCr", "HXR5_HDMIColorSpaceYCbCr"},
                        {3, "", ""},
                    });
    HXR5ExpectTexts("protocol", HXR5WrapToText(HXR5HDMIProtocolToString),
                    {
                        {0, "HDMI", "HXR5_HDMIProtocolHDMI"},
                        {1, "DVI", "HXR5_HDMIProtocolDVI"},
                        {2, "", ""},
                    });
    // The largest 32-bit value is tried as well, to show that the lookup stays within its rows far
    // beyond the last one.
    HXR5ExpectTexts("range", HXR5WrapToText(HXR5HDMIRangeToString),
                    {
                        {0, "SMPTE", "HXR5_HDMIRangeSMPTE"},
                        {1, "Full", "HXR5_HDMIRangeFull"},
                        {2, "", ""},
                        {0xFFFFFFFF, "", ""},
                    });
}

}  // namespace
