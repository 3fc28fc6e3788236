/*
 * Checks the conversions between video formats, geometries, standards, frame rates, conversion
 * modes, audio rates and channels against tables of literal numbers. Inputs are cast from plain
 * integers and results are mostly compared as integers, so renumbering a covered enumerator fails
 * a test even if the conversion still agrees with the new names. The tests share only constant
 * tables and the small cast helpers, so they can run in any order. The checks are EXPECT macros,
 * which let a loop run on after a mismatch, and most stream the input value so that the failing
 * row can be found.
 */
#include "hxr5_video_conversions.h"

#include <gtest/gtest.h>

#include <set>

#include "hxr5_types_test_support.h"

namespace {

// One row of the three tables below. What the result means depends on the table: a geometry, a
// frame rate or a standard.
struct FormatCase {
    uint32_t format;
    uint32_t result;
};

// Format and result at the edges of every run of formats.
const FormatCase kGeometryCases[] = {
    {1, 0},    {3, 0},    {6, 0},    {12, 0},   {18, 0},   {20, 0},   {23, 0},   {25, 0},   {28, 0},
    {30, 0},   {4, 1},    {5, 1},    {17, 1},   {21, 1},   {22, 1},   {32, 2},   {34, 2},   {36, 2},
    {33, 3},   {37, 3},   {13, 10},  {16, 10},  {26, 10},  {27, 10},  {110, 10}, {121, 10}, {64, 11},
    {68, 11},  {80, 16},  {85, 16},  {92, 16},  {95, 16},  {100, 16}, {102, 16}, {200, 16}, {215, 16},
    {300, 16}, {302, 16}, {86, 17},  {91, 17},  {96, 17},  {99, 17},  {103, 17}, {109, 17}, {250, 17},
    {271, 17}, {303, 17}, {307, 17}, {350, 18}, {360, 18}, {400, 19}, {414, 19},
};

// Format and result at the edges of every run of formats.
const FormatCase kFrameRateCases[] = {
    {5, 1},    {25, 1},   {102, 1}, {105, 1}, {110, 1},  {212, 1},  {264, 1},  {357, 1},  {409, 1},  {4, 2},
    {24, 2},   {101, 2},  {104, 2}, {111, 2}, {211, 2},  {263, 2},  {356, 2},  {408, 2},  {3, 3},    {9, 3},
    {20, 3},   {30, 3},   {93, 3},  {95, 3},  {97, 3},   {99, 3},   {113, 3},  {121, 3},  {207, 3},  {209, 3},
    {215, 3},  {257, 3},  {259, 3}, {271, 3}, {302, 3},  {305, 3},  {354, 3},  {360, 3},  {404, 3},  {414, 3},
    {2, 4},    {8, 4},    {19, 4},  {29, 4},  {32, 4},   {36, 4},   {92, 4},   {94, 4},   {96, 4},   {98, 4},
    {112, 4},  {120, 4},  {206, 4}, {208, 4}, {214, 4},  {256, 4},  {258, 4},  {270, 4},  {301, 4},  {304, 4},
    {353, 4},  {359, 4},  {403, 4}, {413, 4}, {1, 5},    {10, 5},   {18, 5},   {22, 5},   {26, 5},   {28, 5},
    {33, 5},   {37, 5},   {68, 5},  {82, 5},  {85, 5},   {88, 5},   {91, 5},   {119, 5},  {202, 5},  {205, 5},
    {213, 5},  {252, 5},  {255, 5}, {269, 5}, {300, 5},  {303, 5},  {352, 5},  {358, 5},  {402, 5},  {412, 5},
    {7, 6},    {12, 6},   {14, 6},  {16, 6},  {35, 6},   {67, 6},   {81, 6},   {84, 6},   {87, 6},   {90, 6},
    {118, 6},  {201, 6},  {204, 6}, {251, 6}, {254, 6},  {268, 6},  {307, 6},  {351, 6},  {401, 6},  {411, 6},
    {6, 7},    {11, 7},   {13, 7},  {15, 7},  {21, 7},   {34, 7},   {66, 7},   {80, 7},   {83, 7},   {86, 7},
    {89, 7},   {117, 7},  {200, 7}, {203, 7}, {250, 7},  {253, 7},  {267, 7},  {306, 7},  {350, 7},  {400, 7},
    {410, 7},  {17, 8},   {23, 8},  {100, 8}, {103, 8},  {114, 8},  {210, 8},  {262, 8},  {355, 8},  {407, 8},
    {107, 9},  {116, 9},  {261, 9}, {406, 9}, {106, 10}, {115, 10}, {260, 10}, {405, 10}, {109, 11}, {266, 11},
    {108, 12}, {265, 12}, {65, 13}, {64, 14},
};

// Format and result at the edges of every run of formats.
const FormatCase kStandardCases[] = {
    {1, 0},    {3, 0},    {6, 0},    {7, 0},    {18, 0},   {20, 0},   {28, 0},   {30, 0},   {117, 0},
    {121, 0},  {4, 1},    {5, 1},    {17, 1},   {21, 1},   {22, 1},   {32, 2},   {34, 2},   {36, 2},
    {33, 3},   {37, 3},   {8, 4},    {12, 4},   {23, 4},   {25, 4},   {64, 5},   {68, 5},   {13, 6},
    {14, 6},   {26, 6},   {110, 6},  {116, 6},  {15, 7},   {16, 7},   {27, 7},   {80, 8},   {85, 8},
    {92, 8},   {95, 8},   {200, 8},  {209, 8},  {86, 9},   {91, 9},   {96, 9},   {99, 9},   {106, 9},
    {107, 9},  {250, 9},  {261, 9},  {100, 10}, {102, 10}, {210, 10}, {212, 10}, {103, 11}, {105, 11},
    {108, 11}, {109, 11}, {262, 11}, {266, 11}, {350, 12}, {357, 12}, {400, 13}, {409, 13},
};

// Lets the tables hold bare numbers and lets the tests pass values that name no format, such as 31
// or 0xFFFFFFFF.
HXR5VideoFormat VF(uint32_t v) { return static_cast<HXR5VideoFormat>(v); }
HXR5Standard S(uint32_t v) { return static_cast<HXR5Standard>(v); }

// Runs three conversions over the same format numbering, then covers the gaps between runs, where
// all three must report their invalid or unknown value.
TEST(HXR5VideoConversions, FormatToGeometryRateAndStandard) {
    for (const FormatCase& c : kGeometryCases)
        EXPECT_EQ(HXR5VideoFormatToFrameGeometry(VF(c.format)), c.result) << c.format;
    // Neighbouring formats often differ in rate, so the runs here are short: 24 gives 2 while 25
    // gives 1. That makes this table much longer than the other two.
    for (const FormatCase& c : kFrameRateCases)
        EXPECT_EQ(HXR5VideoFormatToFrameRate(VF(c.format)), c.result) << c.format;
    // Formats with the same picture size can differ here: 18 and 23 both have geometry 0, but
    // their standards are 0 and 4.
    for (const FormatCase& c : kStandardCases)
        EXPECT_EQ(HXR5VideoFormatToStandard(VF(c.format)), c.result) << c.format;
    // Invalid formats and the valid ones without a standard.
    for (uint32_t f : {0u, 31u, 38u, 63u, 69u, 122u, 199u, 216u, 361u, 415u, 0xFFFFFFFFu}) {
        // Most of these values sit right beside a run, where an off-by-one range check would show:
        // 31 lies between 30 and 32, and 38 and 63 are the two ends of one gap.
        EXPECT_EQ(HXR5VideoFormatToFrameGeometry(VF(f)), HXR5_FG_INVALID) << f;
        EXPECT_EQ(HXR5VideoFormatToFrameRate(VF(f)), HXR5_FRAMERATE_UNKNOWN) << f;
        EXPECT_EQ(HXR5VideoFormatToStandard(VF(f)), HXR5_STANDARD_INVALID) << f;
    }
    // These formats do have a geometry and a rate, so an invalid standard does not mean an invalid
    // format. For example, 213 has geometry 16 and rate 5 but no standard.
    for (uint32_t f : {213u, 215u, 267u, 271u, 300u, 307u, 358u, 360u, 410u, 414u})
        EXPECT_EQ(HXR5VideoFormatToStandard(VF(f)), HXR5_STANDARD_INVALID) << f;
    // The tables already expect 19, 0 and 4 for these three formats. Repeating them by name ties
    // the enumerators to those numbers.
    EXPECT_EQ(HXR5VideoFormatToFrameGeometry(VF(414)), HXR5_FG_4x4096x2160);
    EXPECT_EQ(HXR5VideoFormatToStandard(VF(18)), HXR5_STANDARD_1080);
    EXPECT_EQ(HXR5VideoFormatToStandard(VF(23)), HXR5_STANDARD_1080p);
}

// Geometry pairs convert both ways without loss, while standards do so only for some inputs, so
// the two halves are tested differently.
TEST(HXR5VideoConversions, QuadGeometryAndStandardRoundTrip) {
    const uint32_t geometries[][2] = {{0, 16}, {10, 17}, {16, 18}, {17, 19}};
    // Each call moves one size step, and steps can be chained: 0 becomes 16, and 16 passed in
    // again becomes 18.
    for (const auto& g : geometries) {
        EXPECT_EQ(HXR5GeometryToQuadGeometry(G(g[0])), g[1]);
        EXPECT_EQ(HXR5QuadGeometryToGeometry(G(g[1])), g[0]);
    }
    // A geometry without a partner comes back unchanged in both directions, even 99, which is
    // beyond the known values.
    for (uint32_t g : {1u, 2u, 5u, 11u, 20u, 99u}) {
        EXPECT_EQ(HXR5GeometryToQuadGeometry(G(g)), g);
        EXPECT_EQ(HXR5QuadGeometryToGeometry(G(g)), g);
    }
    const struct {
        uint32_t standard;
        // Changes the result only for standards 0 and 4 in these rows: 4 gives 8 when clear and 9
        // when set, whereas 10 still gives 12 with the flag set.
        bool is4096;
        uint32_t quad;
    } toQuad[] = {{0, false, 14}, {0, true, 15},   {4, false, 8},   {4, true, 9}, {8, false, 12}, {10, true, 12},
                  {9, false, 13}, {11, false, 13}, {12, false, 12}, {1, true, 1}, {16, false, 16}};
    for (const auto& c : toQuad)
        EXPECT_EQ(HXR5StandardToQuadStandard(S(c.standard), c.is4096), c.quad) << c.standard;
    // Several quad standards fold into one, so this is no exact inverse: 8 and 10 both give 4.
    // Going up from 4 with the flag set gives 9, which comes back as 6.
    const uint32_t fromQuad[][2] = {{8, 4}, {10, 4}, {9, 6}, {11, 6}, {12, 8}, {13, 9}, {14, 0}, {15, 7}, {3, 3}};
    for (const auto& c : fromQuad)
        EXPECT_EQ(HXR5QuadStandardToStandard(S(c[0])), c[1]) << c[0];
    // Only these two standards with the flag clear are checked for a full round trip: 0 goes to 14
    // and back, 4 goes to 8 and back.
    for (uint32_t s : {0u, 4u})
        EXPECT_EQ(HXR5QuadStandardToStandard(HXR5StandardToQuadStandard(S(s), false)), s);
}

TEST(HXR5VideoConversions, StandardToGeometryAndInputStatus) {
    // The index is the standard, so the order of entries matters. The last two, 16 and 17, have no
    // geometry and both give 20.
    const uint32_t geometry[] = {0, 1, 2, 3, 0, 11, 10, 10, 16, 17, 16, 17, 18, 19, 16, 17, 20, 20};
    for (uint32_t s = 0; s < std::size(geometry); ++s)
        EXPECT_EQ(HXR5StandardToFrameGeometry(S(s)), geometry[s]) << s;
    const struct {
        // Bits 8 to 15 must not affect the outcome: 0x101 acts like code 1 and 0xFF09 like code 9.
        uint32_t code;
        // Decides the result for codes 4 and 8, which give standard 4 when it is set and 0 when it
        // is clear.
        bool progressive;
        uint32_t standard;
    } status[] = {{1, false, 2}, {2, false, 3}, {3, true, 1},   {4, true, 4},   {4, false, 0},     {8, true, 4},
                  {8, false, 0}, {9, false, 5}, {0, false, 16}, {5, false, 16}, {0x101, false, 2}, {0xFF09, true, 5}};
    for (const auto& c : status)
        EXPECT_EQ(HXR5InputStatusToStandard(c.code, c.progressive), c.standard) << c.code;
}

TEST(HXR5VideoConversions, VANCGeometries) {
    // Indexed by geometry. The taller variants fold back to their base, so 4 and 8 both become 0,
    // while 20 and 21 become 20.
    const uint32_t normalized[] = {0, 1, 2, 3, 0, 10, 2, 3, 0, 1, 10, 11, 11, 10, 2, 3, 16, 17, 18, 19, 20, 20};
    for (uint32_t g = 0; g < std::size(normalized); ++g)
        EXPECT_EQ(HXR5GetNormalizedFrameGeometry(G(g)), normalized[g]) << g;
    // Each row is geometry, VANC mode, result. The input may already be a taller variant: 4 with
    // mode 1 gives 8, the same family's other height, and 13 with mode 0 drops back to 10.
    // Geometry 18 has no taller form and stays as it is, and mode 3 turns geometry 0 into 20.
    const uint32_t cases[][3] = {{10, 1, 13}, {10, 2, 5},  {1, 2, 9},   {0, 3, 20}, {0, 0, 0},
                                 {4, 1, 8},   {8, 2, 4},   {14, 1, 6},  {2, 2, 14}, {7, 2, 15},
                                 {12, 1, 12}, {13, 0, 10}, {18, 1, 18}, {20, 0, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(HXR5GetVANCFrameGeometry(G(c[0]), static_cast<HXR5VANCMode>(c[1])), c[2]) << c[0] << "/" << c[1];
    // Any member of a family returns the whole family, so asking with 8 yields 0, 4 and 8. Family
    // size varies: 9 has one relative, 17 has none, and 20 gives an empty set.
    EXPECT_EQ(HXR5GetFrameGeometries(G(2)), (std::set<HXR5FrameGeometry>{G(2), G(6), G(14)}));
    EXPECT_EQ(HXR5GetFrameGeometries(G(8)), (std::set<HXR5FrameGeometry>{G(0), G(4), G(8)}));
    EXPECT_EQ(HXR5GetFrameGeometries(G(9)), (std::set<HXR5FrameGeometry>{G(1), G(9)}));
    EXPECT_EQ(HXR5GetFrameGeometries(G(17)), (std::set<HXR5FrameGeometry>{G(17)}));
    EXPECT_TRUE(HXR5GetFrameGeometries(G(20)).empty());
}

TEST(HXR5VideoConversions, QuadSizedFormats) {
    // The flag picks between two number ranges for the same picture and rate. Format 9 becomes 207
    // or 93, and both of those have the text UHDp30. From 203 upwards the larger form has a single
    // number, so both columns agree.
    const uint32_t cases[][3] = {// format, flag clear, flag set
                                 {2, 208, 94},
                                 {9, 207, 93},
                                 {13, 253, 89},
                                 {18, 213, 300},
                                 {25, 212, 102},
                                 {28, 202, 82},
                                 {110, 264, 105},
                                 {116, 261, 107},
                                 {121, 271, 305},
                                 {203, 350, 350},
                                 {207, 354, 354},
                                 {210, 355, 355},
                                 {215, 360, 360},
                                 {253, 400, 400},
                                 {257, 404, 404},
                                 {260, 405, 405},
                                 {264, 409, 409},
                                 {267, 410, 410},
                                 {271, 414, 414},
                                 // No larger form.
                                 {0, 0, 0},
                                 {1, 1, 1},
                                 {4, 4, 4},
                                 {17, 17, 17},
                                 {21, 21, 21},
                                 {29, 29, 29},
                                 {32, 32, 32},
                                 {64, 64, 64},
                                 {80, 80, 80},
                                 {109, 109, 109},
                                 {200, 200, 200},
                                 {208, 208, 208},
                                 {250, 250, 250},
                                 {258, 258, 258},
                                 {265, 265, 265},
                                 {300, 300, 300},
                                 {350, 350, 350},
                                 {414, 414, 414},
                                 {1000, 1000, 1000}};
    for (const auto& c : cases) {
        EXPECT_EQ(HXR5GetQuadSizedVideoFormat(VF(c[0]), false), c[1]) << c[0];
        EXPECT_EQ(HXR5GetQuadSizedVideoFormat(VF(c[0]), true), c[2]) << c[0];
    }
}

TEST(HXR5VideoConversions, ConversionModeFormats) {
    // The row position is the conversion mode and the pair is input format, output format. A row
    // added in the middle would shift every later mode. Mode 0 converts 2 to 32 and mode 4 does
    // the reverse; modes 13 to 16 have no formats and give 0 for both.
    const uint32_t modes[][2] = {{2, 32},  {1, 33},  {4, 32},  {17, 33}, {32, 2}, {32, 4}, {33, 1}, {33, 17},
                                 {17, 1},  {4, 2},   {5, 3},   {6, 34},  {6, 32}, {0, 0},  {0, 0},  {0, 0},
                                 {0, 0},   {1, 17},  {2, 4},   {3, 5},   {6, 21}, {21, 6}, {34, 6}, {32, 32},
                                 {33, 33}, {32, 36}, {33, 37}, {1, 28},  {2, 29}, {3, 30}, {9, 5}};
    for (uint32_t m = 0; m < std::size(modes); ++m) {
        EXPECT_EQ(HXR5ConversionModeToInputFormat(static_cast<HXR5ConversionMode>(m)), modes[m][0]) << m;
        EXPECT_EQ(HXR5ConversionModeToOutputFormat(static_cast<HXR5ConversionMode>(m)), modes[m][1]) << m;
    }
    // The table covers modes 0 to 30, so 31 is the first value past its end.
    for (uint32_t m : {31u, 37u, 0xFFFFFFFFu}) {
        EXPECT_EQ(HXR5ConversionModeToInputFormat(static_cast<HXR5ConversionMode>(m)), 0u);
        EXPECT_EQ(HXR5ConversionModeToOutputFormat(static_cast<HXR5ConversionMode>(m)), 0u);
    }
}

TEST(HXR5VideoConversions, RatesChannelsAndScan) {
    // Indexed by frame rate and rounded to two decimals: 24000/1001 is about 23.976, hence 2398.
    // Rate 0 and rate 19, one past the last, both give 0, so a caller dividing by the result must
    // check it first.
    const uint32_t hundredths[] = {0,    6000,  5994,  3000, 2997, 2500, 2400, 2398, 5000, 4800,
                                   4795, 12000, 11988, 1500, 1498, 1900, 1898, 1800, 1798, 0};
    for (uint32_t r = 0; r < std::size(hundredths); ++r)
        EXPECT_EQ(HXR5FrameRateToHundredths(static_cast<HXR5FrameRate>(r)), hundredths[r]) << r;
    // Exact comparison of doubles works here because these whole numbers are represented without
    // rounding.
    EXPECT_EQ(HXR5AudioRateToHz(HXR5_AUDIO_48K), 48000.0);
    EXPECT_EQ(HXR5AudioRateToHz(HXR5_AUDIO_96K), 96000.0);
    EXPECT_EQ(HXR5AudioRateToHz(HXR5_AUDIO_192K), 192000.0);
    EXPECT_EQ(HXR5AudioRateToHz(HXR5_AUDIO_RATE_INVALID), 0.0);
    EXPECT_EQ(HXR5AudioRateToHz(static_cast<HXR5AudioRate>(-1)), 0.0);
    EXPECT_EQ(HXR5ChannelToIndex(HXR5_CHANNEL8), 7u);
    // An invalid channel gives 0, which is also a usable array index, so the result alone cannot
    // reveal the bad input.
    EXPECT_EQ(HXR5ChannelToIndex(HXR5_CHANNEL_INVALID), 0u);
    EXPECT_EQ(HXR5ChannelToTimeCodeIndexes(HXR5_CHANNEL3),
              (std::set<HXR5TCIndex>{HXR5_TCINDEX_SDI3, HXR5_TCINDEX_SDI3_LTC, HXR5_TCINDEX_SDI3_2}));
    EXPECT_EQ(HXR5ChannelToTimeCodeIndexes(HXR5_CHANNEL8),
              (std::set<HXR5TCIndex>{HXR5_TCINDEX_SDI8, HXR5_TCINDEX_SDI8_LTC, HXR5_TCINDEX_SDI8_2}));
    EXPECT_TRUE(HXR5ChannelToTimeCodeIndexes(HXR5_CHANNEL_INVALID).empty());
    // These five are the interlaced formats whose texts differ between field rate and frame rate.
    for (uint32_t f : {1u, 2u, 3u, 32u, 33u})
        EXPECT_FALSE(HXR5VideoFormatIsProgressivePicture(VF(f))) << f;
    // Values that are no format at all, such as 0, 31 and 999, also count as progressive, so
    // validity has to be tested separately.
    for (uint32_t f : {0u, 4u, 31u, 34u, 414u, 999u})
        EXPECT_TRUE(HXR5VideoFormatIsProgressivePicture(VF(f))) << f;
}

}  // namespace
