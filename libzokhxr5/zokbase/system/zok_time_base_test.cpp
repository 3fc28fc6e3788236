/*
 * Checks the code table in both directions against a separate copy of its rows, then codes outside
 * it and rates set by hand. Because the expected rows are written out again here, changing a row
 * in the implementation alone makes a test fail.
 */
#include "zok_time_base.h"

#include <gtest/gtest.h>

namespace {

struct RateRow {
    int32_t code;
    int64_t rate;
    int64_t scale;
};

// The frame-rate code table as published.
const RateRow kPublished[] = {
    {1, 15000, 1001},  {2, 15000, 1000},   {3, 18000, 1001},   {4, 18000, 1000},   {5, 19000, 1001},
    {6, 19000, 1000},  {7, 24000, 1001},   {8, 24000, 1000},   {9, 25000, 1000},   {10, 30000, 1001},
    {11, 30000, 1000}, {12, 48000, 1001},  {13, 48000, 1000},  {14, 50000, 1000},  {15, 60000, 1001},
    {16, 60000, 1000}, {17, 100000, 1000}, {18, 120000, 1001}, {19, 120000, 1000},
};

TEST(ZOKTimeBase, EveryCodeGivesItsRateAndMapsBack) {
    for (const RateRow& row : kPublished) {
        ZOKTimeBase tb(row.code);
        int64_t rate = 0, scale = 0;
        tb.GetFrameRate(&rate, &scale);
        EXPECT_EQ(rate, row.rate) << "code " << row.code;
        EXPECT_EQ(scale, row.scale) << "code " << row.code;
        EXPECT_EQ(tb.GetFrameRateCode(), row.code);
        EXPECT_EQ(tb.GetAudioRate(), 48000);
    }
}

// 0 and 20 sit just outside codes 1 to 19. The members then keep 30000/1001, which maps back to 10
// and not to the code passed in.
TEST(ZOKTimeBase, UnknownCodesKeepTheDefault) {
    for (int32_t code : {0, 20, -1}) {
        ZOKTimeBase tb(code);
        int64_t rate = 0, scale = 0;
        tb.GetFrameRate(&rate, &scale);
        EXPECT_EQ(rate, 30000);
        EXPECT_EQ(scale, 1001);
        EXPECT_EQ(tb.GetFrameRateCode(), 10);
    }
}

TEST(ZOKTimeBase, CodeOfARationalRateMatchesTheFrameDuration) {
    const struct {
        int64_t rate, scale;
        int32_t code;
    } cases[] = {
        {30000, 1001, 10}, {30000, 1000, 11}, {25, 1, 9}, {7, 1, 0}, {2997, 100, 10},  // within 0.01 % of 30000/1001
        {0, 1, 0},         {25, 0, 0},
    };
    // 7/1 is near no row; a zero rate or scale returns 0 before any division.
    for (const auto& c : cases) {
        ZOKTimeBase tb;
        tb.SetFrameRate(c.rate, c.scale);
        EXPECT_EQ(tb.GetFrameRateCode(), c.code) << c.rate << "/" << c.scale;
    }
}

}  // namespace
