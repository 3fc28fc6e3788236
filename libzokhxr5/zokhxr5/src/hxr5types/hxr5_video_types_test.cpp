/*
 * Pins the texts and validity ranges of the video enums with literal tables, so a renumbered value
 * or a reworded text fails. Nine enums share one path: HXR5WrapToText turns a converter into a
 * function of a number and a flag, and each table row holds the value, the display text (flag
 * true) and the identifier. The tables are samples, each ending with a value that has no text.
 * Video formats are tested apart, because their flag chooses frame rate over field rate and their
 * invalid values read Unknown instead of empty.
 */
#include "hxr5_video_types.h"

#include "hxr5_enum_text_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(HXR5VideoTypes, FrameBufferFormatTexts) {
    // Identifier and display text can order the channels differently: value 2 is named ARGB but
    // shown as RGBA-8, and value 3 is the reverse. The invalid marker 32 still has both texts,
    // while 33 has neither.
    HXR5ExpectTexts("fbf", HXR5WrapToText(HXR5FrameBufferFormatToString),
                    {
                        {0, "YUV-10", "HXR5_FBF_10BIT_YCBCR"},
                        {2, "RGBA-8", "HXR5_FBF_ARGB"},
                        {3, "ARGB-8", "HXR5_FBF_RGBA"},
                        {7, "RGB-10DPX", "HXR5_FBF_10BIT_DPX"},
                        {15, "RGB-10LDPX", "HXR5_FBF_10BIT_DPX_LE"},
                        {17, "RGB-12P", "HXR5_FBF_12BIT_RGB_PACKED"},
                        {26, "YUV-P420-L10", "HXR5_FBF_10BIT_YCBCR_420PL3_LE"},
                        {31, "YUV-P-8", "HXR5_FBF_8BIT_YCBCR_422PL2"},
                        {32, "Unknown", "HXR5_FBF_INVALID"},
                        {33, "", ""},
                    });
}

TEST(HXR5VideoTypes, StandardGeometryAndRateTexts) {
    // The invalid marker 16 keeps its identifier but has an empty display text, so the display
    // text alone cannot tell it from 17.
    HXR5ExpectTexts("standard", HXR5WrapToText(HXR5StandardToString),
                    {
                        {0, "1080i", "HXR5_STANDARD_1080"},
                        {6, "2K1080p", "HXR5_STANDARD_2Kx1080p"},
                        {10, "UHD HFR", "HXR5_STANDARD_3840HFR"},
                        {15, "4Ksf", "HXR5_STANDARD_4096i"},
                        {16, "", "HXR5_STANDARD_INVALID"},
                        {17, "", ""},
                    });
    // The 4x names give a quarter of the picture and the display text gives the whole: 4x1920x1080
    // is shown as 3840x2160, twice the width and twice the height.
    HXR5ExpectTexts("geometry", HXR5WrapToText(HXR5FrameGeometryToString),
                    {
                        {0, "1920x1080", "HXR5_FG_1920x1080"},
                        {9, "1280x740", "HXR5_FG_1280x740"},
                        {16, "3840x2160", "HXR5_FG_4x1920x1080"},
                        {19, "8192x4320", "HXR5_FG_4x4096x2160"},
                        {20, "", ""},
                        {21, "", ""},
                    });
    // Identifiers carry the rate in hundredths, so 11988 reads 119.88. The numbering does not
    // follow the rate: 8 is 50.00, 10 is 47.95 and 12 is 119.88.
    HXR5ExpectTexts("rate", HXR5WrapToText(HXR5FrameRateToString),
                    {
                        {0, "Unknown", "HXR5_FRAMERATE_UNKNOWN"},
                        {1, "60.00", "HXR5_FRAMERATE_6000"},
                        {2, "59.94", "HXR5_FRAMERATE_5994"},
                        {8, "50.00", "HXR5_FRAMERATE_5000"},
                        {10, "47.95", "HXR5_FRAMERATE_4795"},
                        {12, "119.88", "HXR5_FRAMERATE_11988"},
                        {13, "15.00", "HXR5_FRAMERATE_1500"},
                        {15, "19.00", "HXR5_FRAMERATE_1900"},
                        {18, "17.98", "HXR5_FRAMERATE_1798"},
                        {19, "", ""},
                    });
}

TEST(HXR5VideoTypes, ModeTexts) {
    HXR5ExpectTexts("vanc", HXR5WrapToText(HXR5VANCModeToString),
                    {
                        {0, "off", "HXR5_VANCMODE_OFF"},
                        {2, "taller", "HXR5_VANCMODE_TALLER"},
                        {3, "", "HXR5_VANCMODE_INVALID"},
                        {4, "", ""},
                    });
    HXR5ExpectTexts("limiting", HXR5WrapToText(HXR5VideoLimitingToString),
                    {
                        {0, "LegalSDI", "HXR5_VIDEOLIMITING_LEGALSDI"},
                        {2, "LegalBroadcast", "HXR5_VIDEOLIMITING_LEGALBROADCAST"},
                        {3, "", "HXR5_VIDEOLIMITING_INVALID"},
                        {4, "", ""},
                    });
    // The multiplication sign is written as its two UTF-8 bytes, and the literal is split after it
    // because a hex escape takes in all hex digits that follow: joined to the 3, it would become
    // one escape too large for a char.
    HXR5ExpectTexts("up", HXR5WrapToText(HXR5UpConvertModeToString),
                    {
                        {0, "Anamorphic", "HXR5_UpConvertAnamorphic"},
                        {1,
                         "4\xC3\x97"
                         "3 Pillar Box",
                         "HXR5_UpConvertPillarbox4x3"},
                        {4, "Zoomed Wide", "HXR5_UpConvertZoomWide"},
                        {5, "", ""},
                    });
    // The three conversion enums have no invalid marker in their tables: the value after the last
    // listed mode is already empty in both forms.
    HXR5ExpectTexts("down", HXR5WrapToText(HXR5DownConvertModeToString),
                    {
                        {1, "Cropped", "HXR5_DownConvertCrop"},
                        {3,
                         "Zoomed 14\xC3\x97"
                         "9",
                         "HXR5_DownConvert14x9"},
                        {4, "", ""},
                    });
    HXR5ExpectTexts("iso", HXR5WrapToText(HXR5IsoConvertModeToString),
                    {
                        {0, "Letterbox", "HXR5_IsoLetterBox"},
                        {4,
                         "14\xC3\x97"
                         "9",
                         "HXR5_Iso14x9"},
                        {5, "Pass-Through", "HXR5_IsoPassThrough"},
                        {6, "", ""},
                    });
    // "4×3 Pillar Box": 14 characters, the sign taking two bytes.
    EXPECT_EQ(HXR5UpConvertModeToString(HXR5_UpConvertPillarbox4x3, true).size(), 15u);
}

TEST(HXR5VideoTypes, OutOfRangeValuesGiveEmptyTexts) {
    const HXR5ToText all[] = {
        HXR5WrapToText(HXR5FrameBufferFormatToString), HXR5WrapToText(HXR5StandardToString),
        HXR5WrapToText(HXR5FrameGeometryToString),     HXR5WrapToText(HXR5FrameRateToString),
        HXR5WrapToText(HXR5VANCModeToString),          HXR5WrapToText(HXR5VideoLimitingToString),
        HXR5WrapToText(HXR5UpConvertModeToString),     HXR5WrapToText(HXR5DownConvertModeToString),
        HXR5WrapToText(HXR5IsoConvertModeToString),
    };
    for (const HXR5ToText& fn : all) {
        // 100 lies past the end of all the tables above. 0x80000000 and 0xFFFFFFFF turn negative
        // when taken as signed 32-bit numbers, so a converter that checked only an upper bound on
        // a signed value would let them through.
        for (uint32_t v : {100u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
            EXPECT_EQ(fn(v, true), "") << v;
            EXPECT_EQ(fn(v, false), "") << v;
        }
    }
}

TEST(HXR5VideoFormat, ValidSetIsExactlyTheListedRanges) {
    // Both ends of a range are included. The sizes add up to 30 + 6 + 5 + 42 + 16 + 22 + 8 + 11 +
    // 15 = 155, the count expected below, so a new format must change both this list and that
    // number.
    const std::pair<uint32_t, uint32_t> ranges[] = {
        {1, 30}, {32, 37}, {64, 68}, {80, 121}, {200, 215}, {250, 271}, {300, 307}, {350, 360}, {400, 414},
    };
    auto listed = [&](uint32_t v) {
        for (auto [first, last] : ranges) {
            if (v >= first && v <= last)
                return true;
        }
        return false;
    };
    size_t count = 0;
    for (uint32_t v = 0; v < 1000; ++v) {
        const auto f = static_cast<HXR5VideoFormat>(v);
        EXPECT_EQ(HXR5VideoFormatIsValid(f), listed(v)) << v;
        // Values in the gaps, such as 31, must read Unknown for either flag and skip the count.
        if (!listed(v)) {
            EXPECT_EQ(HXR5VideoFormatToString(f, false), "Unknown") << v;
            EXPECT_EQ(HXR5VideoFormatToString(f, true), "Unknown") << v;
            continue;
        }
        ++count;
        EXPECT_NE(HXR5VideoFormatToString(f, false), "Unknown") << v;
    }
    // The literal pins the total itself, and the next check ties the library's constant to it, so
    // the two cannot drift apart unnoticed.
    EXPECT_EQ(count, 155u);
    EXPECT_EQ(count, kHXR5NumValidVideoFormats);
    EXPECT_EQ(HXR5VideoFormatToString(static_cast<HXR5VideoFormat>(0xFFFFFFFF), false), "Unknown");
}

TEST(HXR5VideoFormat, DisplayTexts) {
    struct Case {
        uint32_t format;
        const char* fieldRate;
        const char* frameRate;
    };
    // Only the interlaced rows differ between the columns: two fields make one frame, so 59.94
    // fields become 29.97 frames. The p and sf rows read the same for both flags. A text is no
    // unique key: 80 and 200 both give UHDsf23.98.
    const Case cases[] = {
        {1, "1080i50", "1080i25"},         {2, "1080i59.94", "1080i29.97"},   {3, "1080i60", "1080i30"},
        {32, "525i59.94", "525i29.97"},    {33, "625i50", "625i25"},          {4, "720p59.94", "720p59.94"},
        {6, "1080sf23.98", "1080sf23.98"}, {30, "1080sf30", "1080sf30"},      {64, "2Kx1556sf14.98", "2Kx1556sf14.98"},
        {80, "UHDsf23.98", "UHDsf23.98"},  {200, "UHDsf23.98", "UHDsf23.98"}, {121, "2Kp60b", "2Kp60b"},
        {215, "UHDp60b", "UHDp60b"},       {269, "4Kp50b", "4Kp50b"},         {303, "4Kp50b", "4Kp50b"},
        {306, "4Kp47.95b", "4Kp47.95b"},   {360, "UHD2p60b", "UHD2p60b"},     {400, "8Kp23.98", "8Kp23.98"},
        {414, "8Kp60b", "8Kp60b"},
    };
    for (const Case& c : cases) {
        const auto f = static_cast<HXR5VideoFormat>(c.format);
        EXPECT_EQ(HXR5VideoFormatToString(f, false), c.fieldRate) << c.format;
        EXPECT_EQ(HXR5VideoFormatToString(f, true), c.frameRate) << c.format;
    }
}

}  // namespace
