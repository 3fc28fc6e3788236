/*
 * Tests the time-code conversions with worked pairs, round trips, wrapping, unusable rates, RP188
 * words and text. Several drop-frame counts are spelled as 1800 + 9 * 1798, the length of ten
 * minutes at 29.97, so the rule can be read from the numbers. The static conversions carry the
 * arithmetic tests; the object tests then check how highRateAsBaseRate steers the same counting.
 */
#include "zok_time_code.h"

#include <gtest/gtest.h>

namespace {

struct Hmsf {
    uint32_t h, m, s, f;
};

// subFrame goes in on the way to a count and is expected back from HmsfFromFrames, so it must be 0
// unless highRate meets a double or quadruple rate.
struct ConversionCase {
    const char* name;
    int32_t code;
    bool dropFrame;
    bool highRate;
    Hmsf time;
    uint32_t subFrame;
    uint32_t frames;
};

// Pairs that convert both ways.
const ConversionCase kBothWays[] = {
    {"29.97 DF first counted minute", 10, true, true, {0, 1, 0, 2}, 0, 1800},
    {"29.97 DF ten minutes", 10, true, true, {0, 10, 0, 0}, 0, 1800 + 9 * 1798},
    {"29.97 DF one hour", 10, true, true, {1, 0, 0, 0}, 0, 6 * (1800 + 9 * 1798)},
    {"29.97 DF last frame of a day", 10, true, true, {23, 59, 59, 29}, 0, 24 * 6 * (1800 + 9 * 1798) - 1},
    {"25 one hour", 9, false, true, {1, 0, 0, 0}, 0, 90000},
    {"25 one hour and a frame", 9, false, true, {1, 0, 0, 1}, 0, 90001},
    {"50 high rate sub-frame 1", 14, false, true, {0, 0, 1, 0}, 1, 51},
    {"59.94 DF counted as 29.97", 15, true, true, {0, 1, 0, 2}, 1, 2 * 1800 + 1},
    {"59.94 DF own frames", 15, true, false, {0, 1, 0, 4}, 0, 3600},
    {"119.88 DF own frames", 18, true, false, {0, 1, 0, 8}, 0, 7200},
    {"120 quarter rate sub-frame 3", 19, false, true, {0, 0, 2, 5}, 3, (2 * 30 + 5) * 4 + 3},
    {"120 own frames", 19, false, false, {0, 0, 1, 119}, 0, 239},
    {"23.976 DF", 7, true, true, {0, 1, 0, 2}, 0, 1440},
};

// Two rows traced: 59.94 counted as 29.97 puts 00:01:00;02 at 1800 time-code frames, doubled plus
// sub-frame 1 = 3601. At 23.976 F is 24 and D is 2, so the same time is 60 * 24 - 2 + 2 = 1440.
TEST(ZOKTimeCode, ConvertsBothWays) {
    for (const ConversionCase& c : kBothWays) {
        SCOPED_TRACE(c.name);
        const ZOKTimeBase tb(c.code);
        EXPECT_EQ(ZOKTimeCode::FramesFromHmsf(c.time.h, c.time.m, c.time.s, c.time.f, tb, c.dropFrame, c.highRate,
                                              c.subFrame),
                  c.frames);
        Hmsf back{99, 99, 99, 99};
        const uint32_t sub =
            ZOKTimeCode::HmsfFromFrames(&back.h, &back.m, &back.s, &back.f, c.frames, tb, c.dropFrame, c.highRate);
        EXPECT_EQ(sub, c.subFrame);
        EXPECT_EQ(back.h, c.time.h);
        EXPECT_EQ(back.m, c.time.m);
        EXPECT_EQ(back.s, c.time.s);
        EXPECT_EQ(back.f, c.time.f);
    }
}

TEST(ZOKTimeCode, DroppedFrameNumbersStandForTheMinutesFirstFrame) {
    const ZOKTimeBase tb(10);
    // Frame 0 is raised to 2, giving 1800 - 2 + 2. Unraised it would be 1798, a count that belongs
    // to 00:00:59;28.
    EXPECT_EQ(ZOKTimeCode::FramesFromHmsf(0, 1, 0, 0, tb, true, true), 1800u);
    EXPECT_EQ(ZOKTimeCode::FramesFromHmsf(0, 1, 0, 1, tb, true, true), 1800u);
    // At 59.94 and 119.88 counted in their own frames the first frame is 4 or 8:
    // the missing numbers must not fall back into the previous minute.
    EXPECT_EQ(ZOKTimeCode::FramesFromHmsf(0, 1, 0, 0, ZOKTimeBase(15), true, false), 3600u);
    // D is 8 here, so frame 3 is raised to 8 and 7200 - 8 + 8 remains.
    EXPECT_EQ(ZOKTimeCode::FramesFromHmsf(0, 1, 0, 3, ZOKTimeBase(18), true, false), 7200u);
    // Minutes that are multiples of ten keep frames 0 and 1.
    EXPECT_EQ(ZOKTimeCode::FramesFromHmsf(0, 10, 0, 1, tb, true, true), 1800u + 9 * 1798 + 1);
}

TEST(ZOKTimeCode, WrapsAtTwentyFourHours) {
    Hmsf t{9, 9, 9, 9};
    ZOKTimeCode::HmsfFromFrames(&t.h, &t.m, &t.s, &t.f, 24 * 6 * (1800 + 9 * 1798), ZOKTimeBase(10), true, true);
    EXPECT_EQ(t.h + t.m + t.s + t.f, 0u);
    ZOKTimeCode::HmsfFromFrames(&t.h, &t.m, &t.s, &t.f, 25 * 86400 + 3, ZOKTimeBase(9), false, true);
    EXPECT_EQ(t.h + t.m + t.s, 0u);
    EXPECT_EQ(t.f, 3u);
    // Hours of 24 and more are counted, not reduced.
    EXPECT_EQ(ZOKTimeCode::FramesFromHmsf(25, 0, 0, 0, ZOKTimeBase(9), false, true), 25u * 90000);
}

// Every count of a day survives the round trip at every rate, with and
// without drop frame and high-rate counting, and gives a valid time code.
TEST(ZOKTimeCode, RoundTripAtEveryRate) {
    for (int32_t code = 1; code <= 19; ++code) {
        const ZOKTimeBase tb(code);
        for (bool drop : {false, true}) {
            for (bool high : {false, true}) {
                const uint32_t perDay = ZOKTimeCode::FramesFromHmsf(24, 0, 0, 0, tb, drop, high);
                uint32_t previous = 0;
                // Goes one by one up to 20000 and then in steps of 7919, which keeps the run short
                // at high rates. At 29.97 the dense part spans a whole ten-minute block of 17982
                // counts.
                for (uint32_t n = 0; n < perDay; n += (n < 20000 ? 1 : 7919)) {
                    Hmsf t{};
                    const uint32_t sub = ZOKTimeCode::HmsfFromFrames(&t.h, &t.m, &t.s, &t.f, n, tb, drop, high);
                    // sub must go back in, or counts within a high-rate frame would return as its
                    // first count.
                    const uint32_t back = ZOKTimeCode::FramesFromHmsf(t.h, t.m, t.s, t.f, tb, drop, high, sub);
                    ASSERT_EQ(back, n) << "code " << code << " drop " << drop << " high " << high;
                    ASSERT_LT(t.h, 24u);
                    ASSERT_LT(t.m, 60u);
                    ASSERT_LT(t.s, 60u);
                    previous = n;
                }
                // A perDay of 0 would skip the loop and the checks in it; this catches that.
                EXPECT_GT(previous, 0u);
            }
        }
    }
}

TEST(ZOKTimeCode, ObjectUsesItsOwnHighRateFlag) {
    const ZOKTimeBase tb(14);
    ZOKTimeCode tc;
    // With the flag set, code 14 counts 25 time-code frames a second, times 2. Cleared, it counts
    // 50 directly: the same result by another path. Frame 7 then adds 7, not 14.
    EXPECT_EQ(tc.SetHmsf(0, 0, 1, 0, tb, false), 50u);
    tc.highRateAsBaseRate = false;
    EXPECT_EQ(tc.SetHmsf(0, 0, 1, 0, tb, false), 50u);
    EXPECT_EQ(tc.SetHmsf(0, 0, 1, 7, tb, false), 57u);
    Hmsf t{};
    EXPECT_EQ(tc.QueryHmsf(&t.h, &t.m, &t.s, &t.f, tb, false), 0u);
    EXPECT_EQ(t.f, 7u);
}

TEST(ZOKTimeCode, ZeroRateGivesZero) {
    ZOKTimeBase tb;
    tb.SetFrameRate(0, 1001);
    EXPECT_EQ(ZOKTimeCode::FramesFromHmsf(1, 2, 3, 4, tb, false, true), 0u);
    Hmsf t{9, 9, 9, 9};
    ZOKTimeCode::HmsfFromFrames(&t.h, &t.m, &t.s, &t.f, 12345, tb, true, true);
    EXPECT_EQ(t.h + t.m + t.s + t.f, 0u);
    // A rate below one frame a second or one too fast to count a day in 32 bits.
    for (int64_t rate : {int64_t(999), int64_t(1) << 40}) {
        // 999/1000 would round to F = 1 but fails the test that the rate is at least the scale;
        // 2^40/1000 is about 1.1 billion frames per second, whose day exceeds 32 bits.
        tb.SetFrameRate(rate, 1000);
        ZOKTimeCode::HmsfFromFrames(&t.h, &t.m, &t.s, &t.f, 0xFFFFFFFF, tb, true, false);
        EXPECT_EQ(t.h + t.m + t.s + t.f, 0u);
    }
}

// Builds the RP188 low and high words from BCD digits.
void PackRP188(const Hmsf& t, bool drop, uint32_t& low, uint32_t& high) {
    // Mirrors the shifts in SetRP188. Frames must stay below 40: a tens digit of 4 would land on
    // bit 10, the drop flag.
    low = (t.f % 10) | (t.f / 10) << 8 | uint32_t(drop) << 10 | (t.s % 10) << 16 | (t.s / 10) << 24;
    high = (t.m % 10) | (t.m / 10) << 8 | (t.h % 10) << 16 | (t.h / 10) << 24;
}

// extraLow and extraHigh add bits to the packed words. At 50 with bit 27 of the high word set,
// frame 12 becomes 25, plus 50 for the second, 75. Counted as 25 the bit is ignored and the count
// is (25 + 12) * 2 = 74.
TEST(ZOKTimeCode, RP188Words) {
    const struct {
        const char* name;
        int32_t code;
        bool highRate;
        Hmsf time;
        bool drop;
        uint32_t extraLow, extraHigh;
        uint32_t frames;
    } cases[] = {
        {"25", 9, true, {1, 0, 0, 1}, false, 0, 0, 90001},
        {"29.97 DF", 10, true, {0, 10, 0, 0}, true, 0, 0, 17982},
        {"23:59:59:24 at 25", 9, true, {23, 59, 59, 24}, false, 0, 0, 86400 * 25 - 1},
        {"50, pair bit in the high word", 14, false, {0, 0, 1, 12}, false, 0, 1u << 27, 50 + 25},
        {"50, low bit 27 is no pair bit", 14, false, {0, 0, 1, 12}, false, 1u << 27, 0, 50 + 24},
        {"59.94, pair bit in the low word", 15, false, {0, 0, 0, 12}, false, 1u << 27, 0, 25},
        {"100, pair bit in the high word", 17, false, {0, 0, 0, 12}, false, 0, 1u << 27, 25},
        {"50 counted as 25", 14, true, {0, 0, 1, 12}, false, 0, 1u << 27, (25 + 12) * 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t low = 0, high = 0;
        PackRP188(c.time, c.drop, low, high);
        ZOKTimeCode tc;
        tc.highRateAsBaseRate = c.highRate;
        EXPECT_EQ(tc.SetRP188(0xFFFFFFFF, low | c.extraLow, high | c.extraHigh, ZOKTimeBase(c.code)), c.frames);
        EXPECT_EQ(tc.frameCount, c.frames);
    }
    EXPECT_TRUE(ZOKTimeCode::QueryIsRP188DropFrame(0, 0x400, 0));
    EXPECT_FALSE(ZOKTimeCode::QueryIsRP188DropFrame(0, 0x3FF, 0xFFFFFFFF));
}

// At code 14 with highRate, count 51 is time-code frame 25 with sub-frame 1, so style 1 prints "."
// while style 0 prints the same text as for 50. At code 19, count 122 has sub-frame 2 and gets
// "."; 121 has sub-frame 1 and keeps ":".
TEST(ZOKTimeCode, Text) {
    const struct {
        int32_t code;
        bool drop;
        bool highRate;
        int32_t style;
        uint32_t frames;
        const char* text;
    } cases[] = {
        {10, true, true, 0, 1800, "00:01:00;02"},         {10, false, true, 0, 1800, "00:01:00:00"},
        {10, true, true, 1, 1800, "00;01;00;02"},         {14, false, true, 1, 51, "00:00:01.00"},
        {14, false, true, 1, 50, "00:00:01:00"},          {14, false, true, 0, 51, "00:00:01:00"},
        {14, false, false, 1, 51, "00:00:01#01"},         {19, false, true, 1, 4 * 30 + 2, "00:00:01.00"},
        {19, false, true, 1, 4 * 30 + 1, "00:00:01:00"},  {19, false, false, 1, 120 + 119, "00:00:01#119"},
        {19, false, false, 0, 120 + 119, "00:00:01:119"}, {19, true, false, 0, 5, "00:00:00;005"},
        {9, false, false, 1, 90001, "01:00:00#01"},
    };
    for (const auto& c : cases) {
        ZOKTimeCode tc;
        tc.frameCount = c.frames;
        std::string text;
        tc.QueryString(text, ZOKTimeBase(c.code), c.drop, c.highRate, c.style);
        EXPECT_EQ(text, c.text) << "code " << c.code << " style " << c.style;
    }
    // This overload takes the flag from the object, where it is true by default, so count 51 again
    // gives ".".
    ZOKTimeCode tc;
    tc.frameCount = 51;
    std::string text;
    tc.QueryString(text, ZOKTimeBase(14), false, 1);
    EXPECT_EQ(text, "00:00:01.00");
}

}  // namespace
