/*
 * Pins the frame counts and frame sizes of the device families to literal numbers and then checks
 * them against each other. The first tests cover the plain count for known and unknown devices,
 * the next one the size and count for chosen geometries and formats. A sweep then confirms that
 * the frames of a format fit the memory its device has, and the last test covers the helpers that
 * subtract from a count.
 */
#include "hxr5_frame_arithmetic.h"

#include "hxr5_device_quantities.h"

#include <gtest/gtest.h>

#include "hxr5_types_test_support.h"

namespace {

HXR5FrameBufferFormat F(uint32_t f) { return static_cast<HXR5FrameBufferFormat>(f); }

constexpr uint32_t MiB = 0x100000;

// The resulting frame counts as listed, by runs of rows.
const struct {
    // Both ends belong to the run: {1, 3, 32} stands for rows 1, 2 and 3 with 32 frames each.
    uint32_t first;
    uint32_t last;
    uint32_t frames;
} kFrameCounts[] = {
    {1, 3, 32},    {7, 7, 32},    {4, 4, 16},    {9, 9, 16},    {12, 12, 16},  {5, 5, 64},    {6, 6, 56},
    {8, 8, 60},    {11, 11, 60},  {10, 10, 24},  {13, 13, 107}, {15, 15, 107}, {20, 26, 107}, {75, 75, 107},
    {14, 14, 109}, {16, 16, 109}, {17, 17, 120}, {73, 73, 120}, {18, 19, 124}, {56, 56, 124}, {74, 74, 124},
    {27, 27, 63},  {28, 31, 252}, {33, 34, 252}, {32, 32, 126}, {35, 36, 480}, {52, 53, 480}, {55, 55, 480},
    {67, 67, 480}, {37, 37, 488}, {54, 54, 488}, {38, 50, 492}, {58, 66, 492}, {51, 51, 474}, {57, 57, 118},
    {68, 68, 232}, {69, 69, 224}, {70, 70, 240}, {71, 71, 104}, {72, 72, 112},
};

TEST(HXR5FrameArithmetic, FrameCountsOfEveryDevice) {
    // Counts the rows visited, so that a run left out of the table shows up as a difference from
    // the number of known devices.
    uint32_t covered = 0;
    for (const auto& c : kFrameCounts) {
        for (uint32_t row = c.first; row <= c.last; ++row, ++covered)
            EXPECT_EQ(HXR5DeviceCountVideoFrames(Row(row)), c.frames) << "D" << row;
    }
    EXPECT_EQ(covered, kHXR5NumKnownDeviceIDs);
}

TEST(HXR5FrameArithmetic, UnknownDevice) {
    for (uint32_t id : {0u, 0xFFFFFFFFu, 0x10646704u}) {
        const auto dev = static_cast<HXR5DeviceID>(id);
        EXPECT_EQ(HXR5DeviceBaseFrameSize(dev), 8 * MiB);
        EXPECT_EQ(HXR5DeviceCountVideoFrames(dev), 0u);
        // An unknown device falls into the group with one 8 MiB unit per frame, so even a geometry
        // and format that take 256 MiB in group B give 8 MiB here.
        EXPECT_EQ(HXR5DeviceFrameBufferSize(dev, G(18), F(16)), 8 * MiB);
        EXPECT_EQ(HXR5DeviceCountVideoFramesForFormat(dev, G(0), F(0)), 0u);
        // The count is 0 and the subtraction is unsigned, so 0 - 2 wraps to 0xFFFFFFFE. Callers
        // have to check for a zero count first.
        EXPECT_EQ(HXR5DeviceFrameCountMinus2(dev), 0xFFFFFFFEu);
        EXPECT_EQ(HXR5DeviceFrameCountMinusAudioSystems(dev), 0u);
        EXPECT_EQ(HXR5DeviceLastFrameForFormat(dev, G(0), F(0)), 0xFFFFFFFFu);
        EXPECT_EQ(HXR5DeviceFrameCountForFormatMinus2(dev, G(0), F(0)), 0xFFFFFFFEu);
    }
}

TEST(HXR5FrameArithmetic, SizesAndCountsByGroup) {
    // Size and count are listed separately because the count is divided by the larger of the
    // frame's units and the format's multiple. For D38 with geometry 17 and format 22 a frame is 4
    // units, or 32 MiB, but the multiple is 4 * 4 = 16, so 492 / 16 leaves 30 frames.
    const struct {
        uint32_t row;
        uint32_t geometry;
        uint32_t format;
        uint32_t sizeMiB;
        uint32_t frames;
    } cases[] = {
        // Group A (D1: 32 frames, D57: 118).
        {1, 0, 0, 8, 32},
        {1, 10, 0, 16, 16},
        {1, 13, 22, 16, 16},
        {1, 0, 16, 8, 16},
        {1, 10, 16, 16, 8},
        {57, 18, 16, 8, 59},
        {57, 8, 1, 16, 59},
        // Group C (D12: 16 frames, D67: 480, software device: 107).
        {12, 10, 22, 8, 16},
        {67, 18, 16, 8, 240},
        {75, 19, 2, 8, 107},
        // Group B (D38: 492 frames).
        {38, 0, 0, 8, 492},
        {38, 0, 21, 16, 246},
        {38, 0, 16, 16, 123},
        {38, 0, 22, 16, 246},
        {38, 4, 0, 16, 246},
        {38, 13, 22, 32, 123},
        {38, 12, 17, 16, 123},
        {38, 16, 0, 32, 123},
        {38, 16, 21, 64, 61},
        {38, 16, 16, 64, 30},
        {38, 17, 0, 32, 61},
        {38, 17, 2, 64, 61},
        {38, 17, 22, 32, 30},
        {38, 17, 17, 64, 30},
        {38, 18, 0, 128, 30},
        {38, 18, 16, 256, 15},
        {38, 19, 5, 128, 30},
        {38, 1, 22, 8, 492},
        {38, 20, 16, 8, 246},
        // Where the frame size exceeds the divisor's unit, whole frames of the real size count.
        {38, 18, 21, 256, 15},
        {38, 19, 2, 256, 15},
        {38, 19, 15, 256, 15},
        {38, 19, 21, 256, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "D" << c.row << " geometry " << c.geometry << " format " << c.format);
        EXPECT_EQ(HXR5DeviceFrameBufferSize(Row(c.row), G(c.geometry), F(c.format)), c.sizeMiB * MiB);
        EXPECT_EQ(HXR5DeviceCountVideoFramesForFormat(Row(c.row), G(c.geometry), F(c.format)), c.frames);
    }
}

// Geometry 20 and the upper formats go beyond the values the size rules single out, so the
// fallback paths are swept as well.
TEST(HXR5FrameArithmetic, FramesOfAFormatNeverPassTheFrameMemory) {
    for (uint32_t row = 1; row <= kHXR5NumKnownDeviceIDs; ++row) {
        const uint64_t memory = uint64_t{HXR5DeviceCountVideoFrames(Row(row))} * 8 * MiB;
        for (uint32_t g = 0; g <= 20; ++g) {
            for (uint32_t f = 0; f <= 32; ++f) {
                // Multiplying in 64 bits keeps a count that is too large from wrapping round and
                // passing the comparison.
                const uint64_t used = uint64_t{HXR5DeviceCountVideoFramesForFormat(Row(row), G(g), F(f))} *
                                      HXR5DeviceFrameBufferSize(Row(row), G(g), F(f));
                ASSERT_LE(used, memory) << "D" << row << " geometry " << g << " format " << f;
            }
        }
    }
}

TEST(HXR5FrameArithmetic, Subtractions) {
    EXPECT_EQ(HXR5DeviceFrameCountMinus2(Row(57)), 116u);
    EXPECT_EQ(HXR5DeviceFrameCountMinusAudioSystems(Row(71)), 98u);  // 104 frames, 6 audio systems
    // D38 has 492 frames and this format divides them by 32, which gives 15; minus 2 is 13, and
    // the last index is 14.
    EXPECT_EQ(HXR5DeviceFrameCountForFormatMinus2(Row(38), G(18), F(16)), 13u);
    EXPECT_EQ(HXR5DeviceLastFrameForFormat(Row(38), G(18), F(16)), 14u);
}

}  // namespace
