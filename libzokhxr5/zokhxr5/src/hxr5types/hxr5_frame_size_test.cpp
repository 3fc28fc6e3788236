/*
 * Checks both ends of the table, two inner entries, and the codes just outside it, which must give
 * 0.
 */
#include "hxr5_frame_size.h"

#include <gtest/gtest.h>

TEST(HXR5FrameSize, ByteCounts) {
    const std::pair<int32_t, uint32_t> cases[] = {
        {0, 2097152}, {4, 6 * 1048576}, {1, 4 * 1048576}, {15, 33554432}, {16, 0}, {-1, 0},
    };
    for (const auto& [code, bytes] : cases)
        EXPECT_EQ(HXR5FrameSizeToByteCount(HXR5FrameSize(code)), bytes) << code;
}
