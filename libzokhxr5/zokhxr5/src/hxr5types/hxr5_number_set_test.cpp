/*
 * Checks the number set and the device table built on it, mostly through static_assert, so a wrong
 * parse already fails the build; one test looks values up by device ID at run time.
 */
#include "hxr5_number_set.h"
#include "hxr5_device_table.h"

#include <gtest/gtest.h>

namespace {

// The list texts parse at compile time; a malformed one does not build.
constexpr auto kRuns = HXR5NumberSet<70>::Parse("0, 3-5, 63-64, 69");
// Seventy values need two 64-bit words, and the range 63-64 crosses from one to the other.
static_assert(kRuns.Contains(0) && kRuns.Contains(3) && kRuns.Contains(5) && kRuns.Contains(63));
static_assert(kRuns.Contains(64) && kRuns.Contains(69));
// 70 equals the set's size and must read as absent, not run past the words.
static_assert(!kRuns.Contains(1) && !kRuns.Contains(6) && !kRuns.Contains(62) && !kRuns.Contains(70));
static_assert(HXR5NumberSet<8>::Parse("none") == HXR5NumberSet<8>());

constexpr HXR5DeviceRows kAllBut = HXR5ParseDeviceRows("all but D1, D3-D74");
// For device rows "all" spans 1 to 75, so removing 1 and 3 to 74 leaves just 2 and 75.
static_assert(!kAllBut.Contains(0) && !kAllBut.Contains(1) && kAllBut.Contains(2));
static_assert(!kAllBut.Contains(3) && !kAllBut.Contains(74) && kAllBut.Contains(75) && !kAllBut.Contains(76));

constexpr auto kTable = HXR5DeviceTable<uint16_t>::Parse("8: D2-D4; 0x10: the others");
// Rows 2 to 4 are listed with 8, and "the others" gives 0x10 = 16 to the remaining rows from 1 to
// 75; row 0 and row 76 stay at 0.
static_assert(kTable.AtRow(0) == 0 && kTable.AtRow(1) == 16 && kTable.AtRow(2) == 8 && kTable.AtRow(4) == 8);
static_assert(kTable.AtRow(5) == 16 && kTable.AtRow(75) == 16 && kTable.AtRow(76) == 0);

TEST(HXR5DeviceTable, LooksUpByDeviceID) {
    EXPECT_EQ(kTable(HXR5DeviceIDFromRow(3)), 8);
    EXPECT_EQ(kTable(DEVICE_ID_SOFTWARE), 16);
    // IDs without a row yield 0, the same as an unlisted row.
    EXPECT_EQ(kTable(DEVICE_ID_NOTFOUND), 0);
    EXPECT_EQ(kTable(static_cast<HXR5DeviceID>(0x10266402)), 0);
}

}  // namespace
