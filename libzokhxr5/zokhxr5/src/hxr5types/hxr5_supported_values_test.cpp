/*
 * Compares the supported-value queries with expected lists for chosen devices, for no device and
 * for device ID 0. Devices are mostly named by row number, which Row turns into an ID, and sets
 * are flattened to plain numbers so that a mismatch prints readably. Several tests fill the result
 * set beforehand to prove that a query empties it. The last test goes the other way, from kind
 * masks to the rows of the devices they select.
 */
#include "hxr5_supported_values.h"

#include <gtest/gtest.h>

#include <vector>

#include "hxr5_types_test_support.h"

namespace {

// Sets iterate in ascending order, so the expected lists must be written in ascending order too.
template <typename Enum>
std::vector<uint32_t> ValuesOf(const std::set<Enum>& set) {
    return std::vector<uint32_t>(set.begin(), set.end());
}

// Video formats of a device and the standards, geometry families and frame rates they give.
const struct {
    // Row number of the device, also printed as D and the number when a check fails.
    uint32_t row;
    // The other three lists follow from this one. Format 32, for example, brings in standard 2,
    // geometries 2, 6 and 14, and rate 4.
    std::vector<uint32_t> formats;
    // Row 38 has none of the formats 32 to 37, so standards 2 and 3 are missing from its list.
    std::vector<uint32_t> standards;
    // Whole families, not just picture geometries: a single format of geometry 10 puts 5, 10 and
    // 13 here.
    std::vector<uint32_t> geometries;
    // Many formats share a rate, so this list stays short however many formats there are.
    std::vector<uint32_t> rates;
} kVideoSets[] = {
    {1,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 28, 29, 30, 32, 33},
     {0, 1, 2, 3, 4, 7},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15},
     {1, 2, 3, 4, 5, 6, 7, 8}},
    {22,
     {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 17, 23, 24, 25, 26, 32, 33, 35, 110, 111, 112, 113, 114, 115, 116},
     {0, 1, 2, 3, 4, 6},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {56,
     {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  23,
      24,  25,  26,  27,  28,  29,  30,  32,  33,  36,  37,  110, 111, 112, 113, 114, 115, 116,
      203, 204, 205, 206, 207, 210, 211, 212, 253, 254, 255, 256, 257, 260, 261, 262, 263, 264},
     {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {38,
     {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  23,
      24,  25,  26,  27,  28,  29,  30,  110, 111, 112, 113, 114, 115, 116, 200, 201, 202, 203, 204, 205, 206,
      207, 208, 209, 210, 211, 212, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264},
     {0, 1, 4, 6, 7, 8, 9, 10, 11},
     {0, 1, 4, 5, 8, 9, 10, 13, 16, 17},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
};

TEST(HXR5SupportedValues, VideoSetsOfDevices) {
    for (const auto& c : kVideoSets) {
        // 999 is above every format value, so it could not be in the result unless the old content
        // survived.
        HXR5VideoFormatSet formats{static_cast<HXR5VideoFormat>(999)};  // emptied first
        HXR5StandardSet standards;
        HXR5FrameGeometrySet geometries;
        HXR5FrameRateSet rates;
        // A failed query would make the comparisons below meaningless, so it ends the test at
        // once.
        ASSERT_TRUE(HXR5DeviceGetSupportedVideoFormats(Row(c.row), formats));
        ASSERT_TRUE(HXR5DeviceGetSupportedStandards(Row(c.row), standards));
        ASSERT_TRUE(HXR5DeviceGetSupportedGeometries(Row(c.row), geometries));
        ASSERT_TRUE(HXR5DeviceGetSupportedFrameRates(Row(c.row), rates));
        EXPECT_EQ(ValuesOf(formats), c.formats) << "D" << c.row;
        EXPECT_EQ(ValuesOf(standards), c.standards) << "D" << c.row;
        EXPECT_EQ(ValuesOf(geometries), c.geometries) << "D" << c.row;
        EXPECT_EQ(ValuesOf(rates), c.rates) << "D" << c.row;
    }
}

TEST(HXR5SupportedValues, NoDeviceMeansEveryValidFormat) {
    HXR5VideoFormatSet formats;
    ASSERT_TRUE(HXR5DeviceGetSupportedVideoFormats(DEVICE_ID_NOTFOUND, formats));
    // Equals the number of formats listed in the geometry groups of the conversions.
    EXPECT_EQ(formats.size(), 155u);
    EXPECT_EQ(*formats.begin(), 1u);
    EXPECT_EQ(*formats.rbegin(), 414u);
    // 31 lies inside the scanned range but is not a valid format, so the scan has to filter and
    // not just count.
    EXPECT_EQ(formats.count(static_cast<HXR5VideoFormat>(31)), 0u);
    HXR5StandardSet standards;
    ASSERT_TRUE(HXR5DeviceGetSupportedStandards(DEVICE_ID_NOTFOUND, standards));
    EXPECT_EQ(standards.size(), 14u);  // every standard but 14 and 15 has a format
    // ID 0 is not DEVICE_ID_NOTFOUND, so it is treated as a device that supports nothing. The call
    // still succeeds, and it must clear the 155 formats left from above.
    ASSERT_TRUE(HXR5DeviceGetSupportedVideoFormats(static_cast<HXR5DeviceID>(0), formats));
    EXPECT_TRUE(formats.empty());
}

TEST(HXR5SupportedValues, PixelFormats) {
    HXR5FrameBufferFormatSet formats;
    // The same set is reused for all three calls, so each one also has to remove the previous
    // result.
    ASSERT_TRUE(HXR5DeviceGetSupportedPixelFormats(Row(19), formats));
    EXPECT_EQ(ValuesOf(formats), (std::vector<uint32_t>{0, 1, 5, 28, 29, 30, 31}));
    ASSERT_TRUE(HXR5DeviceGetSupportedPixelFormats(Row(55), formats));
    EXPECT_EQ(ValuesOf(formats), (std::vector<uint32_t>{0, 1, 5, 10, 23, 26, 27}));
    // No device means no pixel formats, in contrast to video formats, where it means every valid
    // one.
    ASSERT_TRUE(HXR5DeviceGetSupportedPixelFormats(DEVICE_ID_NOTFOUND, formats));
    EXPECT_TRUE(formats.empty());
}

TEST(HXR5SupportedValues, InputSources) {
    const struct {
        // A raw device ID, not a row; 0xFFFFFFFF asks without a device.
        uint32_t device;
        // 1 selects SDI, 2 HDMI, 4 analog and 7 all of them. 3 and 0 are refused.
        uint32_t mask;
        // A device without inputs is still a success with an empty list; only an unaccepted mask
        // makes this false.
        bool ok;
        // 0 is analog, 1 to 4 are HDMI and 5 to 12 are SDI.
        std::vector<uint32_t> sources;
    } cases[] = {
        {0xFFFFFFFF, 7, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {0xFFFFFFFF, 2, true, {1, 2, 3, 4}},
        {0x10266400, 7, true, {0, 1, 5}},  // D2
        {0x10266400, 1, true, {5}},
        {0x10266400, 2, true, {1}},
        {0x10266400, 4, true, {0}},
        {0x10266400, 3, false, {}},
        {0x10266400, 0, false, {}},
        {0x10538200, 7, true, {5, 6, 7, 8, 9, 10, 11, 12}},  // D17
        {0x10416000, 7, true, {}},                           // D12 has no inputs
        {0, 7, true, {}},
    };
    for (const auto& c : cases) {
        // Starts with one source so that the refused masks also prove that the set is emptied
        // before the mask is checked.
        HXR5InputSourceSet sources{HXR5_INPUTSOURCE_HDMI4};
        EXPECT_EQ(HXR5DeviceGetSupportedInputSources(static_cast<HXR5DeviceID>(c.device), sources, c.mask), c.ok);
        EXPECT_EQ(ValuesOf(sources), c.sources) << std::hex << c.device << " mask " << c.mask;
    }
}

TEST(HXR5SupportedValues, OutputDestinations) {
    const struct {
        uint32_t row;  // 0: no device
        // Uses the same bits as the input sources; 6 mixes HDMI and analog and is refused.
        uint32_t mask;
        bool ok;
        // 0 is analog, 1 is HDMI and 2 to 9 are SDI, so two SDI outputs give 2 and 3.
        std::vector<uint32_t> destinations;
    } cases[] = {
        {0, 7, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {5, 1, true, {2, 3}},            // 2 SDI outputs
        {2, 7, true, {0, 1, 2}},         // 1 SDI, HDMI, analog
        {71, 7, true, {1, 2, 3, 4, 5}},  // 4 SDI outputs, 2 HDMI
        {17, 7, true, {2, 3, 4, 5, 6, 7, 8, 9}},
        {14, 7, true, {1, 2, 3, 4}},  // 3 SDI outputs, HDMI
        {27, 7, true, {}},
        {2, 6, false, {}},
    };
    for (const auto& c : cases) {
        // SDI8 is beyond what most of these devices have, so a leftover would show up as an extra
        // 9.
        HXR5OutputDestinationSet destinations{HXR5_OUTPUTDEST_SDI8};
        EXPECT_EQ(HXR5DeviceGetSupportedOutputDestinations(Row(c.row), destinations, c.mask), c.ok);
        EXPECT_EQ(ValuesOf(destinations), c.destinations) << "D" << c.row << " mask " << c.mask;
    }
}

// Keeps the set's order, which is by device ID. The expected rows rise, so the comparison also
// needs IDs to rise with their rows.
std::vector<uint32_t> RowsOf(const HXR5DeviceIDSet& ids) {
    std::vector<uint32_t> rows;
    for (HXR5DeviceID id : ids)
        rows.push_back(HXR5DeviceIDToRow(id));
    return rows;
}

// Kind masks and the devices (rows) they select.
const struct {
    // Masks of two bits check the combination: 0x24 must give the union of 0x4 and 0x20, and 0x9
    // must give just what 0x1 gives.
    uint32_t mask;
    // Rows in ascending order, matching what RowsOf returns.
    std::vector<uint32_t> rows;
} kKindMasks[] = {
    {0x1, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 27,
           28, 29, 30, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
           53, 54, 55, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75}},
    {0x2, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
           26, 28, 29, 30, 31, 32, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
           53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75}},
    {0x4, {4, 10, 12, 13, 14, 28, 29, 30, 31, 56, 57}},
    {0x10, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
            26, 28, 29, 30, 31, 32, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
            53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75}},
    {0x20, {2,  3,  4,  6,  8,  10, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 25, 26, 27, 28,
            29, 30, 31, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
            50, 51, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 71, 72, 75}},
    {0x40, {2, 3, 4, 6, 8, 9, 10, 15, 16, 75}},
    {0x80, {20, 21, 22, 23, 24, 25, 26, 29, 30, 31}},
    {0x100,
     {8,  11, 13, 15, 17, 18, 19, 25, 26, 27, 28, 30, 31, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
      48, 49, 50, 51, 52, 53, 54, 55, 56, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75}},
    {0x400, {28, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
             53, 54, 55, 56, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72}},
    {0x1000, {13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 28, 29, 30, 31, 32, 33, 34, 35,
              36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
              56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75}},
    {0x2000, {11}},
    {0x24, {2,  3,  4,  6,  8,  10, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 25, 26, 27, 28,
            29, 30, 31, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
            50, 51, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 71, 72, 75}},
    {0x9, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 27,
           28, 29, 30, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
           53, 54, 55, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75}},
};

TEST(HXR5SupportedValues, KnownDeviceSets) {
    EXPECT_TRUE(HXR5GetSupportedDeviceIDs(0).empty());
    // Bit 0x0008 on its own is the special case that returns just the software device.
    EXPECT_EQ(HXR5GetSupportedDeviceIDs(0x0008), HXR5DeviceIDSet{DEVICE_ID_SOFTWARE});
    const HXR5DeviceIDSet all = HXR5GetSupportedDeviceIDs(0xFFFF);
    EXPECT_EQ(all.size(), 75u);
    EXPECT_EQ(*all.begin(), static_cast<HXR5DeviceID>(0x10244800));
    EXPECT_EQ(*all.rbegin(), DEVICE_ID_SOFTWARE);
    // No test belongs to this bit, so it selects no device at all.
    EXPECT_TRUE(HXR5GetSupportedDeviceIDs(0x0200).empty());
    // These two bits ask the same question, so together or alone they must select the same
    // devices.
    EXPECT_EQ(HXR5GetSupportedDeviceIDs(0x0C00), HXR5GetSupportedDeviceIDs(0x0400));
    EXPECT_EQ(HXR5GetSupportedDeviceIDs(0x0800), HXR5GetSupportedDeviceIDs(0x0400));
    for (const auto& c : kKindMasks)
        EXPECT_EQ(RowsOf(HXR5GetSupportedDeviceIDs(static_cast<HXR5DeviceKindMask>(c.mask))), c.rows)
            << std::hex << c.mask;
}

}  // namespace
