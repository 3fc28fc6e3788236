/*
 * Checks the enum texts and the conversions against plain numbers and strings instead of
 * enumerator names. A renumbered enumerator therefore fails the test even when the tables still
 * match it by name. Each conversion is run over its whole valid range and then over values beyond
 * it, including the largest unsigned value, to pin down the fallbacks.
 */
#include "hxr5_channel_types.h"

#include "hxr5_enum_text_test_support.h"

#include <gtest/gtest.h>

namespace {

// Each row gives a numeric value, its display text and its identifier, so one row covers both
// settings of forDisplay. The rows past the last enumerator pin down what an unknown number
// returns.
TEST(HXR5ChannelTypes, Texts) {
    HXR5ExpectTexts("channel", HXR5WrapToText(HXR5ChannelToString),
                    {
                        {0, "Ch1", "HXR5_CHANNEL1"},
                        {7, "Ch8", "HXR5_CHANNEL8"},
                        {8, "n/a", "HXR5_CHANNEL_INVALID"},
                        {9, "", ""},
                        {0xFFFFFFFF, "", ""},
                    });
    // The samples include the points where numbering leaves the naming order, such as 5 for HDMI
    // input 1 followed by 6 for SDI input 3.
    HXR5ExpectTexts("reference", HXR5WrapToText(HXR5ReferenceSourceToString),
                    {
                        {0, "Reference In", "HXR5_REFERENCE_EXTERNAL"},
                        {3, "Free Run", "HXR5_REFERENCE_FREERUN"},
                        {5, "HDMI In 1", "HXR5_REFERENCE_HDMI_INPUT1"},
                        {6, "SDI In 3", "HXR5_REFERENCE_INPUT3"},
                        {11, "SDI In 8", "HXR5_REFERENCE_INPUT8"},
                        {13, "SFP 1 PCR", "HXR5_REFERENCE_SFP1_PCR"},
                        {18, "HDMI In 4", "HXR5_REFERENCE_HDMI_INPUT4"},
                        {19, "", ""},
                    });
    // Values 4 and 9 are both VITC, for SDI 4 and SDI 5, with LTC entries between them. Value 19
    // marks the start of the VITC2 run and 26 its end.
    HXR5ExpectTexts("tc", HXR5WrapToText(HXR5TCIndexToString),
                    {
                        {0, "DEFAULT", "HXR5_TCINDEX_DEFAULT"},
                        {4, "SDI4-VITC", "HXR5_TCINDEX_SDI4"},
                        {6, "SDI2-LTC", "HXR5_TCINDEX_SDI2_LTC"},
                        {8, "LTC2", "HXR5_TCINDEX_LTC2"},
                        {9, "SDI5-VITC", "HXR5_TCINDEX_SDI5"},
                        {15, "SDI5-LTC", "HXR5_TCINDEX_SDI5_LTC"},
                        {18, "SDI8-LTC", "HXR5_TCINDEX_SDI8_LTC"},
                        {19, "SDI1-VITC2", "HXR5_TCINDEX_SDI1_2"},
                        {26, "SDI8-VITC2", "HXR5_TCINDEX_SDI8_2"},
                        {27, "", "HXR5_TCINDEX_INVALID"},
                        {28, "", ""},
                    });
    HXR5ExpectTexts("mixer mode", HXR5WrapToText(HXR5MixerModeToString),
                    {
                        {0, "FGOn", "HXR5MIXERMODE_FOREGROUND_ON"},
                        {3, "FGOff", "HXR5MIXERMODE_FOREGROUND_OFF"},
                        {4, "", "HXR5MIXERMODE_INVALID"},
                        {5, "", ""},
                    });
    HXR5ExpectTexts("mixer input", HXR5WrapToText(HXR5MixerInputControlToString),
                    {
                        {1, "Shaped", "HXR5MIXERINPUTCONTROL_SHAPED"},
                        {3, "", "HXR5MIXERINPUTCONTROL_INVALID"},
                        {4, "", ""},
                    });
    HXR5ExpectTexts("write mode", HXR5WrapToText(HXR5RegWriteModeToString),
                    {
                        {0, "Sync To Field", "HXR5_REGWRITE_SYNCTOFIELD"},
                        {2, "Immediate", "HXR5_REGWRITE_IMMEDIATE"},
                        {3, "", ""},
                    });
    // 65534 and 65536 sit either side of HXR5_AncRgn_All, so a lookup that matched the nearest row
    // instead of the exact value would fail.
    HXR5ExpectTexts("anc region", HXR5WrapToText(HXR5AncRegionToString),
                    {
                        {0, "AncF1", "HXR5_AncRgn_Field1"},
                        {3, "MonAncF2", "HXR5_AncRgn_MonField2"},
                        {4, "", ""},
                        {65534, "", ""},
                        {65535, "AncAll", "HXR5_AncRgn_All"},
                        {65536, "", ""},
                    });
}

// Lets the tests pass numbers that have no enumerator.
HXR5Channel Ch(uint32_t v) { return static_cast<HXR5Channel>(v); }

TEST(HXR5ChannelTypes, ChannelConversions) {
    // Expected values by zero-based channel. They restate the numbering independently of the
    // tables under test, so a deliberate renumbering has to be made here as well.
    const uint32_t inputs[] = {2, 3, 8, 9, 14, 15, 16, 17};
    const uint32_t outputs[] = {0, 1, 6, 7, 10, 11, 12, 13};
    const uint32_t ltc[] = {5, 6, 13, 14, 15, 16, 17, 18};
    const uint32_t vitc[] = {1, 2, 3, 4, 9, 10, 11, 12};
    for (uint32_t ch = 0; ch < 8; ++ch) {
        EXPECT_EQ(HXR5ChannelToInputCrosspoint(Ch(ch)), inputs[ch]) << ch;
        EXPECT_EQ(HXR5ChannelToOutputCrosspoint(Ch(ch)), outputs[ch]) << ch;
        EXPECT_EQ(HXR5ChannelToTimeCodeIndex(Ch(ch), true, false), ltc[ch]) << ch;
        // With both flags set the LTC value is expected, which fixes the precedence between them.
        EXPECT_EQ(HXR5ChannelToTimeCodeIndex(Ch(ch), true, true), ltc[ch]) << ch;
        // VITC2 values are consecutive, so the expected value can be computed: channel 0 gives 19
        // and channel 7 gives 26.
        EXPECT_EQ(HXR5ChannelToTimeCodeIndex(Ch(ch), false, true), 19 + ch) << ch;
        EXPECT_EQ(HXR5ChannelToTimeCodeIndex(Ch(ch), false, false), vitc[ch]) << ch;
    }
    // One channel traced through all three tables, showing that the flags alone move the result
    // from 13 to 21 to 3.
    EXPECT_EQ(HXR5ChannelToTimeCodeIndex(Ch(2), true, true), 13u);
    EXPECT_EQ(HXR5ChannelToTimeCodeIndex(Ch(2), false, true), 21u);
    EXPECT_EQ(HXR5ChannelToTimeCodeIndex(Ch(2), false, false), 3u);
    // 8 is HXR5_CHANNEL_INVALID itself and the first index outside the tables. The two large
    // values cover the sign bit and a wrapped -1.
    for (uint32_t bad : {8u, 9u, 0x80000000u, static_cast<uint32_t>(-1)}) {
        EXPECT_EQ(HXR5ChannelToInputCrosspoint(Ch(bad)), 18u) << bad;
        EXPECT_EQ(HXR5ChannelToOutputCrosspoint(Ch(bad)), 18u) << bad;
        // The fallback must be the same for every flag combination, since each of the three tables
        // is bounds-checked separately.
        for (bool ltcFlag : {false, true}) {
            for (bool vitc2 : {false, true})
                EXPECT_EQ(HXR5ChannelToTimeCodeIndex(Ch(bad), ltcFlag, vitc2), 27u) << bad;
        }
    }
}

TEST(HXR5ChannelTypes, SourceAndDestinationConversions) {
    // Kinds and references are both indexed by input source. Source 5, for example, must give kind
    // 0 (SDI) and reference 1 (SDI input 1).
    const uint32_t kinds[] = {2, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t references[] = {4, 5, 16, 17, 18, 1, 2, 6, 7, 8, 9, 10, 11};
    for (uint32_t s = 0; s < 13; ++s) {
        const auto source = static_cast<HXR5InputSource>(s);
        EXPECT_EQ(HXR5InputSourceToInputKind(source), kinds[s]) << s;
        EXPECT_EQ(HXR5InputSourceToReferenceSource(source), references[s]) << s;
    }
    // 13 is the first source past the tables. Kind falls back to 5 and reference to 19, each the
    // target enum's own marker, so the two numbers differ.
    for (uint32_t bad : {13u, 14u, static_cast<uint32_t>(-1)}) {
        const auto source = static_cast<HXR5InputSource>(bad);
        EXPECT_EQ(HXR5InputSourceToInputKind(source), 5u) << bad;
        EXPECT_EQ(HXR5InputSourceToReferenceSource(source), 19u) << bad;
    }
    // The first three destinations share channel value 0, and from there each step adds one.
    // Destination 10 is out of range and gives 8, the invalid channel.
    const uint32_t channels[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
    for (uint32_t d = 0; d < 10; ++d)
        EXPECT_EQ(HXR5OutputDestinationToChannel(static_cast<HXR5OutputDestination>(d)), channels[d]) << d;
    for (uint32_t bad : {10u, 11u, static_cast<uint32_t>(-1)})
        EXPECT_EQ(HXR5OutputDestinationToChannel(static_cast<HXR5OutputDestination>(bad)), 8u) << bad;
}

}  // namespace
