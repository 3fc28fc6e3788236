/*
 * Checks the texts of crosspoint and widget IDs, where a flag selects either the short display
 * text or the enumerator name. Tables of samples cover ordinary values, range ends and values
 * without a name. Two sweeps over the output crosspoints go further: one counts the named values,
 * the other verifies the fixed distance between the YUV and RGB forms.
 */
#include "hxr5_routing_types.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The value is 64 bits wide so that one table type can hold both negative input IDs such as -1 and
// unsigned ones such as 0xFFFFFFFF.
struct NameCase {
    int64_t value;
    const char* display;
    const char* name;
};

TEST(HXR5RoutingTypes, InputCrosspointTexts) {
    // 131 is the last named input, so 132 must be empty. -1 is a named invalid value with its own
    // text, while -2 and the 32-bit extremes are simply unknown.
    const NameCase cases[] = {
        {0, "FB 1", "HXR5_XptFrameBuffer1Input"},
        {1, "FB 1 B", "HXR5_XptFrameBuffer1DS2Input"},
        {17, "CSC 1 Key", "HXR5_XptCSC1KeyInput"},
        {41, "ML Out 1 DS2", "HXR5_XptMultiLinkOut1InputDS2"},
        {61, "DL In 1 DS", "HXR5_XptDualLinkIn1DSInput"},
        {99, "Mixer 4 FG Vid", "HXR5_XptMixer4FGVidInput"},
        {100, "HDMI Out", "HXR5_XptHDMIOutInput"},
        {101, "HDMI Out Q2", "HXR5_XptHDMIOutQ2Input"},
        {107, "4K DownConv Q4", "HXR5_Xpt4KDCQ4Input"},
        {108, "425Mux 1A", "HXR5_Xpt425Mux1AInput"},
        {109, "425Mux 1B", "HXR5_Xpt425Mux1BInput"},
        {118, "Analog Composite Out", "HXR5_XptAnalogOutCompositeOut"},
        {129, "CSC 1 Key From In 2", "HXR5_XptCSC1KeyFromInput2"},
        {130, "FrameSync2", "HXR5_XptFrameSync2Input"},
        {131, "FrameSync1", "HXR5_XptFrameSync1Input"},
        {-1, "???", "HXR5_INPUT_CROSSPOINT_INVALID"},
        {132, "", ""},
        {-2, "", ""},
        {INT32_MIN, "", ""},
        {INT32_MAX, "", ""},
    };
    for (const NameCase& c : cases) {
        const auto id = static_cast<HXR5InputCrosspointID>(c.value);
        // True asks for the display text and false for the enumerator name; both are checked,
        // since either could be wrong alone.
        EXPECT_EQ(HXR5InputCrosspointIDToString(id, true), c.display) << c.value;
        EXPECT_EQ(HXR5InputCrosspointIDToString(id, false), c.name) << c.value;
    }
}

TEST(HXR5RoutingTypes, OutputCrosspointTexts) {
    // Some samples come in pairs 128 apart, such as 8 and 136 for frame buffer 1 and 23 and 151
    // for HDMI input 1. The display text can differ from the name in spelling, as in 425Mux 1a
    // against 425Mux1A.
    const NameCase cases[] = {
        {0, "Black", "HXR5_XptBlack"},
        {8, "FB 1 YUV", "HXR5_XptFrameBuffer1YUV"},
        {136, "FB 1 RGB", "HXR5_XptFrameBuffer1RGB"},
        {14, "CSC 1 Key YUV", "HXR5_XptCSC1KeyYUV"},
        {21, "Multi-Link Out 1 DS2", "HXR5_XptMultiLinkOut1DS2"},
        {23, "HDMI In 1", "HXR5_XptHDMIIn1"},
        {151, "HDMI In 1 RGB", "HXR5_XptHDMIIn1RGB"},
        {30, "SDI In 1 DS2", "HXR5_XptSDIIn1DS2"},
        {38, "DL Out 1 DS2", "HXR5_XptDuallinkOut1DS2"},
        {104, "425Mux 1a YUV", "HXR5_Xpt425Mux1AYUV"},
        {105, "425Mux 1b YUV", "HXR5_Xpt425Mux1BYUV"},
        {112, "FB 1 DS2 YUV", "HXR5_XptFrameBuffer1_DS2YUV"},
        {132, "LUT 1", "HXR5_XptLUT1Out"},
        {148, "WaterMarker 1 RGB", "HXR5_XptWaterMarkerRGB"},
        {149, "IICT RGB", "HXR5_XptIICTRGB"},
        {193, "HDMI In 1 Q2 RGB", "HXR5_XptHDMIIn1Q2RGB"},
        {239, "425Mux 4b RGB", "HXR5_Xpt425Mux4BRGB"},
        {255, "Runtime Calc", "HXR5_XptRuntimeCalc"},
        {263, "DL In 8 DS2", "HXR5_XptDuallinkIn8DS2"},
    };
    for (const NameCase& c : cases) {
        const auto id = static_cast<HXR5OutputCrosspointID>(c.value);
        EXPECT_EQ(HXR5OutputCrosspointIDToString(id, true), c.display) << c.value;
        EXPECT_EQ(HXR5OutputCrosspointIDToString(id, false), c.name) << c.value;
    }
}

TEST(HXR5RoutingTypes, OutputCrosspointGapsAreEmpty) {
    // Output IDs have holes between named values, unlike a dense table, and a hole must give empty
    // text in both forms. 264 is the first value after the last named one, 263.
    const uint32_t gaps[] = {3, 13, 40, 41, 42, 43, 126, 127, 128, 129, 130, 254, 264, 1000, 0xFFFFFFFF};
    for (uint32_t v : gaps) {
        const auto id = static_cast<HXR5OutputCrosspointID>(v);
        EXPECT_EQ(HXR5OutputCrosspointIDToString(id, true), "") << v;
        EXPECT_EQ(HXR5OutputCrosspointIDToString(id, false), "") << v;
    }
    int named = 0;
    // Counts the values that have a name. The sweep runs to 299, beyond the last named value, so a
    // stray name just past the end would change the total as well.
    for (uint32_t v = 0; v < 300; ++v)
        named += HXR5OutputCrosspointIDToString(static_cast<HXR5OutputCrosspointID>(v), false).empty() ? 0 : 1;
    EXPECT_EQ(named, 191);
}

// Where an output has both colour forms, the RGB value is the YUV value + 128.
TEST(HXR5RoutingTypes, RGBFormsSitOneHundredTwentyEightAboveYUV) {
    // Turns the lookup round, from name to value, so that the partner of an RGB name can be found
    // by its text.
    std::map<std::string, uint32_t> byName;
    for (uint32_t v = 0; v < 264; ++v) {
        const std::string name = HXR5OutputCrosspointIDToString(static_cast<HXR5OutputCrosspointID>(v), false);
        if (!name.empty())
            byName[name] = v;
    }
    int pairs = 0;
    for (const auto& [name, value] : byName) {
        // The length test must come first: for a name under three characters, size() - 3 would
        // wrap to a huge position and compare would throw.
        if (name.size() < 3 || name.compare(name.size() - 3, 3, "RGB") != 0)
            continue;
        const std::string stem = name.substr(0, name.size() - 3);
        // The partner may end in YUV or have no suffix. HXR5_XptFrameBuffer1RGB pairs with
        // HXR5_XptFrameBuffer1YUV, 8 + 128 = 136, and HXR5_XptHDMIIn1RGB with HXR5_XptHDMIIn1, 23
        // + 128 = 151.
        for (const std::string& yuv : {stem + "YUV", stem}) {
            auto it = byName.find(yuv);
            // A missing partner is no failure, since an output may exist in one colour form only.
            if (it == byName.end())
                continue;
            EXPECT_EQ(it->second + 128, value) << yuv << " / " << name;
            ++pairs;
        }
    }
    // Without a minimum, the test would pass even if no pairs were found at all, for instance
    // after a change of suffix.
    EXPECT_GT(pairs, 40);
}

TEST(HXR5RoutingTypes, WidgetTexts) {
    // 129 gives question marks in both forms, unlike the invalid input crosspoint, which has a
    // real enumerator name. 130 is the first value past the table and gives empty text.
    const NameCase cases[] = {
        {0, "FB1", "HXR5_WgtFrameBuffer1"},
        {8, "FS1", "HXR5_WgtFrameSync1"},
        {24, "DLIn1", "HXR5_WgtDualLinkIn1"},
        {25, "DLv2In1", "HXR5_WgtDualLinkV2In1"},
        {36, "UDC1", "HXR5_WgtUpDownConverter1"},
        {42, "WaterMrkr2", "HXR5_WgtWaterMarker2"},
        {48, "Mixer2", "HXR5_WgtMixer2"},
        {58, "HDMIv2In1", "HXR5_WgtHDMIIn1v2"},
        {64, "4KDC", "HXR5_Wgt4KDownConverter"},
        {65, "3GSDIIn5", "HXR5_Wgt3GSDIIn5"},
        {113, "12GSDIOut8", "HXR5_Wgt12GSDIOut8"},
        {121, "HDMIv6Out2", "HXR5_WgtHDMIOut2v6"},
        {128, "HDMIv5In1", "HXR5_WgtHDMIIn1v5"},
        {129, "???", "???"},
        {130, "", ""},
        {0xFFFFFFFF, "", ""},
    };
    for (const NameCase& c : cases) {
        const auto id = static_cast<HXR5WidgetID>(c.value);
        EXPECT_EQ(HXR5WidgetIDToString(id, true), c.display) << c.value;
        EXPECT_EQ(HXR5WidgetIDToString(id, false), c.name) << c.value;
    }
}

}  // namespace
