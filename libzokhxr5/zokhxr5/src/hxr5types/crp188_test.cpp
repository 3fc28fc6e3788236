/*
 * Checks the conversion from timecode text to RP188 words against literal results, together with
 * carries, drop-frame skipping and the frame pairs of the high rates. Further cases cover the
 * stored format, the separate drop-frame flag and malformed text. Only text below nine characters
 * is rejected; odd characters in longer text count as zeros.
 */
#include "crp188.h"

#include <gtest/gtest.h>

TEST(CRP188, TextToWords) {
    struct Case {
        const char* text;
        HXR5TimecodeFormat format;
        const char* canonical;
        uint32_t low;
        uint32_t high;
    } cases[] = {
        {"01:02:03:04", HXR5_TCFORMAT_30FPS, "01:02:03:04", 0x30030004, 0x00010002},
        {"00:00:59:30", HXR5_TCFORMAT_30FPS, "00:01:00:00", 0x30000000, 0x00000001},
        {"00:01:00:00", HXR5_TCFORMAT_30FPSDF, "00:01:00;02", 0x30000402, 0x00000001},
        {"00:10:00:00", HXR5_TCFORMAT_30FPSDF, "00:10:00;00", 0x30000400, 0x00000100},
        {"00:01:00:01", HXR5_TCFORMAT_60FPSDF, "00:01:00;04", 0x60000402, 0x00000001},
        {"23:59:59:29", HXR5_TCFORMAT_30FPS, "23:59:59:29", 0x35090209, 0x02030509},
        {"00:00:00:00", HXR5_TCFORMAT_24FPS, "00:00:00:00", 0x20400000, 0},
        {"00:00:00:00", HXR5_TCFORMAT_25FPS, "00:00:00:00", 0x20500000, 0},
        // Frame pairs: 59 at 60 fps carries pair 29 and the second-frame flag in the low word.
        {"00:00:00:59", HXR5_TCFORMAT_60FPS, "00:00:00:59", 0x68000209, 0},
        // At 50 fps the flag goes to the high word.
        {"00:00:00:49", HXR5_TCFORMAT_50FPS, "00:00:00:49", 0x50000204, 0x08000000},
        {"00:00:00:47", HXR5_TCFORMAT_48FPS, "00:00:00:47", 0x58000203, 0},
    };
    for (const Case& c : cases) {
        CRP188 rp188(c.text, c.format);
        HXR5RP188 words;
        EXPECT_TRUE(rp188.GetRP188Registers(words)) << c.text;
        // The text is the normalized one, not the input: 00:01:00:01 at 60 fps drop frame moves on
        // to frame 4, which is packed as pair 2 with no second-frame flag.
        EXPECT_EQ(rp188.GetText(), c.canonical) << c.text;
        EXPECT_EQ(words.fDBB, 0u) << c.text;
        EXPECT_EQ(words.fLow, c.low) << c.text << " format " << c.format;
        EXPECT_EQ(words.fHigh, c.high) << c.text << " format " << c.format;
    }
}

TEST(CRP188, DayWrapsAndFormatZeroKeepsTheFormat) {
    CRP188 rp188("00:00:00:00", HXR5_TCFORMAT_30FPS);
    // The arguments run from frames to hours. Frame 30 carries through second 60, minute 60 and
    // hour 24 back to midnight, and the omitted format leaves 30 fps in place.
    rp188.SetRP188(30, 59, 59, 23);
    EXPECT_EQ(rp188.GetText(), "00:00:00:00");
    EXPECT_EQ(rp188.GetFormat(), HXR5_TCFORMAT_30FPS);
    EXPECT_EQ(rp188.FramesPerSecond(), 30u);
    EXPECT_EQ(rp188.FramesPerSecond(HXR5_TCFORMAT_50FPS), 50u);
    // A value outside the table gets the 30 fps of row 0, not the rate of the stored format.
    EXPECT_EQ(rp188.FramesPerSecond(HXR5TimecodeFormat(99)), 30u);
    rp188.SetRP188(0, 0, 0, 0, HXR5_TCFORMAT_25FPS);
    EXPECT_EQ(rp188.GetFormat(), HXR5_TCFORMAT_25FPS);
}

TEST(CRP188, SetDropFrameTouchesOnlyTheFlag) {
    CRP188 rp188("00:01:00:00", HXR5_TCFORMAT_30FPSDF);
    rp188.SetDropFrame(false);
    HXR5RP188 words;
    ASSERT_TRUE(rp188.GetRP188Registers(words));
    EXPECT_EQ(words.fLow & (1u << 10), 0u);
    // The text keeps its ';' and the skipped frame number, since clearing the flag does not
    // renumber anything.
    EXPECT_EQ(rp188.GetText(), "00:01:00;02");
    EXPECT_FALSE(rp188.IsDropFrame());
}

TEST(CRP188, MalformedTextGivesAnInvalidValue) {
    for (const char* text : {"", "01:02:03", "garbage"}) {
        CRP188 rp188(text, HXR5_TCFORMAT_30FPS);
        // Starts with nonzero words to show that a failed call replaces them with an invalid
        // value.
        HXR5RP188 words(1, 2, 3);
        EXPECT_FALSE(rp188.GetRP188Registers(words)) << text;
        EXPECT_FALSE(words.IsValid()) << text;
    }
    // Ten characters or odd characters still give a value, never a crash.
    for (const char* text : {"01:02:03:4", "ab:cd:ef:gh", "-1:-1:-1:-1", "99:99:99:99"}) {
        // A field stops at its first non-digit, so "-1" and "ab" read as 0. The nines carry at 60
        // fps to 04:40:40;39: frame 99 is 1 second and 39 frames, and hour 101, less four days,
        // would be too much by one, as the minutes add 1 to 99 and 100 % 24 is 4.
        CRP188 rp188(text, HXR5_TCFORMAT_60FPSDF);
        HXR5RP188 words;
        EXPECT_TRUE(rp188.GetRP188Registers(words)) << text;
        EXPECT_EQ(rp188.GetText().size(), 11u) << text;
    }
}
