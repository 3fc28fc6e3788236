/*
 * Checks the yes/no answers about devices, both from the table functions directly and through
 * HXR5DeviceGetBoolParam, which takes a feature number. The table tests run one list of cases,
 * each holding a function and the rows where it must answer true or false, first over known rows
 * and then over IDs that belong to no device. The later tests ask by number, partly through the
 * helper Ask, and cover numbers that share an answer, numbers that are refused and answers that
 * follow from other properties of a device. The case lists are constant, so no test depends on
 * another having run.
 */
#include "hxr5_device_features.h"
#include "hxr5_device_capabilities.h"

#include <gtest/gtest.h>

#include <vector>

#include "hxr5_types_test_support.h"

namespace {

// One table function with the rows that pin down its device set. HXR5DeviceFeature11, for one, is
// true for D2-D4, D6, D8-D10, D15, D16 and D75, so its true rows are 2, 4, 6, 8, 10, 15, 16 and
// 75, and its false rows are 1, 5, 7, 11, 14, 17 and 74. A change to a device string that moves
// the edge of a run needs the matching change in its case.
struct FeatureTableCase {
    // A plain function pointer is enough because the tables share this signature.
    // HXR5DeviceFeatureFlashBankSelect has it as well, so it sits in the same case list although
    // it compares a flash version and reads no row list.
    bool (*table)(HXR5DeviceID);
    // Written out by hand because a function pointer cannot supply its own name for the failure
    // message.
    const char* name;
    // Rows inside a run are not listed: for D8-D10 the 8 and the 10 appear and the 9 does not. A
    // run of one row gives a single number, as D6 gives 6.
    std::vector<uint32_t> trueRows;   // first and last row of every listed run
    // A gap of one row appears once, as 7 does between D6 and D8. Rows 0 and 76 are no devices, so
    // a run that ends at D75 has no false row after it, and the list is empty for a table that is
    // true for all 75 rows.
    std::vector<uint32_t> falseRows;  // the rows just outside those runs
};

// The device sets of the yes/no tables, at the edges of each run of rows.
const FeatureTableCase kFeatureTables[] = {
    {HXR5DeviceFeature0, "HXR5DeviceFeature0", {1, 26, 28, 31, 33, 75}, {27, 32}},
    {HXR5DeviceFeature1, "HXR5DeviceFeature1", {1, 75}, {}},
    {HXR5DeviceFeature2, "HXR5DeviceFeature2", {6}, {5, 7}},
    {HXR5DeviceFeature3, "HXR5DeviceFeature3", {6, 8}, {5, 7, 9}},
    {HXR5DeviceFeatureSDI3GbTo3Ga,
     "HXR5DeviceFeatureSDI3GbTo3Ga",
     {13, 21, 24, 26, 28, 32, 34, 69, 73, 75},
     {12, 22, 23, 27, 33, 70, 72}},
    {HXR5DeviceFeature5,
     "HXR5DeviceFeature5",
     {13, 18, 20, 21, 24, 26, 28, 32, 34, 51, 53, 54, 56, 69, 73, 75},
     {12, 19, 22, 23, 27, 33, 52, 55, 70, 72}},
    {HXR5DeviceFeatureTsiMux,
     "HXR5DeviceFeatureTsiMux",
     {13, 15, 17, 19, 25, 26, 28, 31, 33, 34, 73, 75},
     {12, 14, 16, 20, 24, 27, 32, 35, 72}},
    {HXR5DeviceFeatureChannelGlobalControls,
     "HXR5DeviceFeatureChannelGlobalControls",
     {8, 11, 13, 15, 17, 19, 25, 28, 30, 31, 33, 56, 58, 75},
     {7, 9, 10, 12, 14, 16, 20, 24, 29, 32, 57}},
    {HXR5DeviceFeatureAnalogAudioIn,
     "HXR5DeviceFeatureAnalogAudioIn",
     {2, 4, 6, 8, 10, 13, 16, 28, 31, 57, 68, 69, 75},
     {1, 5, 7, 11, 12, 17, 27, 32, 56, 58, 67, 70, 74}},
    {HXR5DeviceFeature10, "HXR5DeviceFeature10", {2, 3, 9}, {1, 4, 8, 10}},
    {HXR5DeviceFeature11, "HXR5DeviceFeature11", {2, 4, 6, 8, 10, 15, 16, 75}, {1, 5, 7, 11, 14, 17, 74}},
    {HXR5DeviceFeatureAudio96k,
     "HXR5DeviceFeatureAudio96k",
     {2, 4, 6, 8, 10, 18, 20, 21, 24, 27, 30, 57, 73, 75},
     {1, 5, 7, 9, 19, 22, 23, 25, 26, 31, 56, 58, 72}},
    {HXR5DeviceFeatureAudioDelay, "HXR5DeviceFeatureAudioDelay", {13, 26, 28, 32, 34, 75}, {12, 27, 33}},
    {HXR5DeviceFeature17,
     "HXR5DeviceFeature17",
     {2, 3, 6, 8, 9, 15, 16, 34, 51, 54, 58, 66, 75},
     {1, 4, 5, 7, 10, 14, 17, 33, 52, 53, 55, 57, 67, 74}},
    {HXR5DeviceFeatureCustomAnc, "HXR5DeviceFeatureCustomAnc", {13, 21, 24, 26, 28, 75}, {12, 22, 23, 27}},
    {HXR5DeviceFeature21,
     "HXR5DeviceFeature21",
     {2, 3, 6, 8, 10, 11, 13, 16, 20, 26, 28, 32, 34, 37, 54, 57, 68, 72, 75},
     {1, 4, 5, 9, 12, 17, 19, 27, 33, 35, 36, 38, 53, 55, 56, 58, 67, 73, 74}},
    {HXR5DeviceFeature22,
     "HXR5DeviceFeature22",
     {6, 8, 10, 13, 18, 20, 21, 24, 26, 28, 29, 31, 32, 34, 54, 56, 75},
     {5, 7, 9, 11, 12, 19, 22, 23, 25, 27, 30, 33, 55}},
    {HXR5DeviceFeature23, "HXR5DeviceFeature23", {2, 4, 6, 8, 10, 12, 14, 16}, {1, 5, 7, 11, 13, 15, 17}},
    {HXR5DeviceFeatureEnhancedCSC, "HXR5DeviceFeatureEnhancedCSC", {17, 18, 38, 50, 58, 74}, {16, 19, 37, 51, 57, 75}},
    {HXR5DeviceFeature25, "HXR5DeviceFeature25", {2, 26, 28, 32, 34, 75}, {1, 27, 33}},
    {HXR5DeviceFeature27,
     "HXR5DeviceFeature27",
     {6, 8, 10, 14, 16, 20, 26, 31, 34, 51, 54, 58, 66, 75},
     {5, 7, 9, 11, 13, 17, 19, 27, 30, 32, 33, 52, 53, 55, 57, 67, 74}},
    {HXR5DeviceFeature28, "HXR5DeviceFeature28", {2, 4, 6, 9, 10, 12, 14, 16}, {1, 5, 7, 8, 11, 13, 15, 17}},
    {HXR5DeviceFeature30, "HXR5DeviceFeature30", {2, 3, 6, 10, 14, 16}, {1, 4, 5, 7, 9, 11, 13, 15, 17}},
    {HXR5DeviceFeature31,
     "HXR5DeviceFeature31",
     {1, 11, 13, 19, 22, 23, 28, 32, 34, 37, 51, 55, 57, 67, 69, 73, 75},
     {12, 20, 21, 24, 27, 33, 38, 50, 56, 58, 66, 70, 72}},
    {HXR5DeviceFeature32,
     "HXR5DeviceFeature32",
     {1, 4, 7, 10, 11, 13, 14, 17, 19, 22, 23, 28, 32, 34, 37, 51, 55, 67, 69, 73, 74},
     {5, 6, 8, 9, 12, 15, 16, 20, 21, 24, 27, 33, 38, 50, 56, 66, 70, 72, 75}},
    {HXR5DeviceFeature33, "HXR5DeviceFeature33", {10, 12, 70, 73, 75}, {9, 11, 71, 72}},
    {HXR5DeviceFeatureIndependentChannelMode,
     "HXR5DeviceFeatureIndependentChannelMode",
     {13, 15, 17, 26, 28, 31, 33, 55, 57, 75},
     {12, 14, 16, 27, 32, 56}},
    {HXR5DeviceFeaturePCMControl,
     "HXR5DeviceFeaturePCMControl",
     {13, 18, 20, 21, 24, 26, 28, 32, 34, 75},
     {12, 19, 22, 23, 27, 33}},
    {HXR5DeviceFeatureSDIInputAudioDetect,
     "HXR5DeviceFeatureSDIInputAudioDetect",
     {15, 17, 18, 32, 34, 55, 58, 75},
     {14, 16, 19, 31, 33, 56, 57}},
    {HXR5DeviceFeatureUartBaudRate,
     "HXR5DeviceFeatureUartBaudRate",
     {13, 18, 28, 34, 37, 51, 55, 57, 67, 69, 73, 75},
     {12, 19, 27, 29, 33, 38, 50, 56, 58, 66, 70, 72}},
    {HXR5DeviceFeature43, "HXR5DeviceFeature43", {2, 4, 6, 10, 12, 18, 20, 26, 28, 32, 34, 75}, {1, 5, 11, 19, 27, 33}},
    {HXR5DeviceFeature45,
     "HXR5DeviceFeature45",
     {5, 11, 13, 18, 20, 26, 28, 35, 37, 50, 54, 57, 66, 68, 75},
     {4, 12, 19, 27, 36, 51, 53, 55, 56, 67}},
    {HXR5DeviceFeature46, "HXR5DeviceFeature46", {1, 26, 28, 32, 34, 75}, {27, 33}},
    {HXR5DeviceFeatureSDIErrorChecks,
     "HXR5DeviceFeatureSDIErrorChecks",
     {17, 18, 32, 35, 36, 51, 55, 67, 69, 73, 74},
     {16, 19, 31, 33, 34, 37, 50, 56, 66, 70, 72, 75}},
    {HXR5DeviceFeatureAudioBuffersAtMemoryTop,
     "HXR5DeviceFeatureAudioBuffersAtMemoryTop",
     {8, 11, 13, 75},
     {7, 9, 10, 12}},
    {HXR5DeviceFeature50,
     "HXR5DeviceFeature50",
     {5, 6, 8, 10, 11, 13, 18, 20, 21, 24, 28, 30, 34, 37, 51, 55, 57, 67, 75},
     {4, 7, 9, 12, 19, 22, 23, 25, 27, 31, 33, 38, 50, 56, 58, 66}},
    {HXR5DeviceFeature51,
     "HXR5DeviceFeature51",
     {5, 6, 8, 10, 11, 13, 18, 20, 21, 24, 26, 28, 31, 34, 37, 51, 55, 57, 67, 75},
     {4, 7, 9, 12, 19, 22, 23, 27, 32, 33, 38, 50, 56, 58, 66}},
    {HXR5DeviceFeature52, "HXR5DeviceFeature52", {10, 12, 14, 28, 31, 57}, {9, 11, 15, 27, 32, 56, 58}},
    {HXR5DeviceFeature53,
     "HXR5DeviceFeature53",
     {2, 3, 5, 11, 13, 18, 20, 26, 28, 32, 34, 38, 50, 57, 66, 68, 75},
     {1, 4, 12, 19, 27, 33, 35, 37, 51, 56, 67}},
    {HXR5DeviceFeature54, "HXR5DeviceFeature54", {1, 11, 13, 75}, {12}},
    {HXR5DeviceFeature55, "HXR5DeviceFeature55", {10, 75}, {9}},
    {HXR5DeviceFeatureBiDirectionalSDI,
     "HXR5DeviceFeatureBiDirectionalSDI",
     {8, 11, 13, 15, 17, 18, 20, 21, 24, 25, 28, 30, 34, 55, 57, 69, 73, 75},
     {7, 9, 10, 12, 14, 16, 19, 22, 23, 26, 27, 29, 31, 33, 56, 70, 72}},
    {HXR5DeviceFeature58, "HXR5DeviceFeature58", {6, 8, 10, 27, 32, 75}, {5, 7, 9, 28, 31, 33, 74}},
    {HXR5DeviceFeature59, "HXR5DeviceFeature59", {6, 8, 27, 31, 32, 57, 75}, {5, 7, 28, 30, 33, 56, 58, 74}},
    {HXR5DeviceFeature60,
     "HXR5DeviceFeature60",
     {2, 4, 6, 8, 10, 12, 16, 20, 34, 37, 50, 54, 57, 66, 68, 70, 75},
     {1, 5, 7, 11, 17, 19, 35, 36, 51, 53, 55, 56, 67, 71, 74}},
    {HXR5DeviceFeatureSDIRelays, "HXR5DeviceFeatureSDIRelays", {11}, {10, 12}},
    {HXR5DeviceFeatureFlashBitfileHeader, "HXR5DeviceFeatureFlashBitfileHeader", {1, 69, 73, 75}, {70, 72}},
    {HXR5DeviceFeature63, "HXR5DeviceFeature63", {6, 8, 19, 27, 69, 73, 75}, {5, 7, 20, 26, 70, 72}},
    {HXR5DeviceFeature69, "HXR5DeviceFeature69", {4, 10, 12, 14, 28, 31, 56, 57}, {3, 5, 9, 11, 15, 27, 32, 55, 58}},
    {HXR5DeviceFeatureFrameSizeOverride, "HXR5DeviceFeatureFrameSizeOverride", {6, 10, 11, 13, 75}, {5, 7, 9, 12}},
    {HXR5DeviceFeature74, "HXR5DeviceFeature74", {13, 14, 28, 32, 57}, {12, 15, 27, 33, 56, 58}},
    {HXR5DeviceFeature75, "HXR5DeviceFeature75", {19}, {18, 20}},
    {HXR5DeviceFeatureHDMIHDROut,
     "HXR5DeviceFeatureHDMIHDROut",
     {13, 15, 20, 26, 28, 31, 34, 51, 54, 56, 66, 68, 69, 71, 72, 75},
     {12, 14, 16, 19, 27, 32, 33, 52, 53, 55, 67, 70, 73, 74}},
    {HXR5DeviceFeature79, "HXR5DeviceFeature79", {22, 23}, {21, 24}},
    {HXR5DeviceFeatureChannelTsiMode, "HXR5DeviceFeatureChannelTsiMode", {35, 56, 58, 72}, {34, 57, 73}},
    {HXR5DeviceFeatureSDI12G, "HXR5DeviceFeatureSDI12G", {28, 34, 56, 58, 72}, {27, 29, 33, 57, 73}},
    {HXR5DeviceFeatureS2110, "HXR5DeviceFeatureS2110", {24, 26, 30, 31, 70, 72}, {23, 27, 29, 32, 69, 73}},
    {HXR5DeviceFeatureQuadQuadMode, "HXR5DeviceFeatureQuadQuadMode", {35, 37, 51, 54, 67}, {34, 38, 50, 55, 66, 68}},
    {HXR5DeviceFeatureAudio192k,
     "HXR5DeviceFeatureAudio192k",
     {28, 34, 51, 57, 66, 68, 72},
     {27, 29, 33, 52, 56, 67, 73}},
    {HXR5DeviceFeature86, "HXR5DeviceFeature86", {33}, {32, 34}},
    {HXR5DeviceFeatureFramePulse, "HXR5DeviceFeatureFramePulse", {28}, {27, 29}},
    {HXR5DeviceFeatureExtraChannel,
     "HXR5DeviceFeatureExtraChannel",
     {34, 38, 51, 57, 58, 66},
     {33, 39, 50, 52, 56, 59, 65, 67}},
    {HXR5DeviceFeature91, "HXR5DeviceFeature91", {15, 17, 18, 28, 34, 51, 53, 75}, {14, 16, 19, 27, 29, 33, 52}},
    {HXR5DeviceFeatureIPVideo, "HXR5DeviceFeatureIPVideo", {20, 26, 29, 31}, {19, 27, 28, 32}},
    {HXR5DeviceFeatureAudioSlaveMode64Ch,
     "HXR5DeviceFeatureAudioSlaveMode64Ch",
     {17, 18, 34, 38, 51, 58, 66, 73, 74},
     {16, 19, 33, 39, 50, 52, 57, 59, 65, 67, 72, 75}},
    {HXR5DeviceFeature94, "HXR5DeviceFeature94", {15, 17, 18, 34, 56, 58, 69, 73, 75}, {14, 16, 19, 33, 57, 70, 72}},
    {HXR5DeviceFeatureFailsafeBitfileFlag, "HXR5DeviceFeatureFailsafeBitfileFlag", {34, 56, 58, 72}, {33, 57, 73}},
    {HXR5DeviceFeatureBitfileDateTime, "HXR5DeviceFeatureBitfileDateTime", {13, 18, 20, 26, 28, 75}, {12, 19, 27}},
    {HXR5DeviceFeature97, "HXR5DeviceFeature97", {4, 13, 14, 34}, {3, 5, 12, 15, 33, 35}},
    {HXR5DeviceFeatureBidirectionalAnalogAudio,
     "HXR5DeviceFeatureBidirectionalAnalogAudio",
     {28, 30, 57},
     {27, 31, 56, 58}},
    {HXR5DeviceFeature101, "HXR5DeviceFeature101", {4, 10, 13, 14, 28, 31, 57}, {3, 5, 9, 11, 12, 15, 27, 32, 56, 58}},
    {HXR5DeviceFeature102, "HXR5DeviceFeature102", {10, 13, 14, 28, 31, 57}, {9, 11, 12, 15, 27, 32, 56, 58}},
    {HXR5DeviceFeature103, "HXR5DeviceFeature103", {56}, {55, 57}},
    {HXR5DeviceFeature105, "HXR5DeviceFeature105", {28, 31, 33, 70, 73, 74}, {27, 32, 71, 72, 75}},
    {HXR5DeviceFeatureBreakoutBoard, "HXR5DeviceFeatureBreakoutBoard", {68, 69}, {67, 70}},
    {HXR5DeviceFeature110, "HXR5DeviceFeature110", {68, 72}, {67, 73}},
    {HXR5DeviceFeatureIDSwitch, "HXR5DeviceFeatureIDSwitch", {67, 69}, {66, 70}},
    {HXR5DeviceFeaturePWMFan, "HXR5DeviceFeaturePWMFan", {67, 72}, {66, 73}},
    {HXR5DeviceFeatureIPAddressRegs, "HXR5DeviceFeatureIPAddressRegs", {70, 72}, {69, 73}},
    {HXR5DeviceKind0, "HXR5DeviceKind0", {1, 11, 13, 22, 24, 25, 27, 30, 32, 55, 57, 75}, {12, 23, 26, 31, 56}},
    {HXR5DeviceFeatureFlashBankSelect, "HXR5DeviceFeatureFlashBankSelect", {13, 69, 73, 75}, {12, 70, 72}},
};

// Values beside and between the known IDs: 0, none, D23 + 1, D66 - 1.
constexpr uint32_t kUnknownIDs[] = {0, 0xFFFFFFFF, 0x10646704, 0x10922498, 0x10244801};

// A run that grows or shrinks by one row at a listed edge fails a check. If D13-D21 in
// HXR5DeviceFeatureSDI3GbTo3Ga became D13-D22, false row 22 would answer true; if it became
// D13-D20, true row 21 would answer false.
TEST(HXR5DeviceFeatures, TablesAnswerTheirDeviceSetsAtEveryEdge) {
    for (const FeatureTableCase& c : kFeatureTables) {
        // EXPECT lets the loops go on after a mismatch, so one run reports the wrong rows of all
        // the tables together.
        for (uint32_t row : c.trueRows)
            EXPECT_TRUE(c.table(Row(row))) << c.name << " D" << row;
        for (uint32_t row : c.falseRows)
            EXPECT_FALSE(c.table(Row(row))) << c.name << " D" << row;
    }
}

// The "all but" tables are the reason for this test. They name the devices that answer false, and
// an unknown ID is not among them, so a lookup that merely checked the exceptions would answer
// true for it. The flash bank entry passes only if an unknown ID has a flash version outside 3 to
// 6.
TEST(HXR5DeviceFeatures, UnknownDevicesAnswerFalseEverywhere) {
    for (const FeatureTableCase& c : kFeatureTables) {
        // The values include near misses: 0x10646704 lies between D23 (0x10646703) and D24
        // (0x10646705), and 0x10244801 is the ID of D1 plus 1. A lookup that settled for the
        // nearest ID would answer for the wrong device.
        for (uint32_t id : kUnknownIDs)
            EXPECT_FALSE(c.table(static_cast<HXR5DeviceID>(id))) << c.name << std::hex << " 0x" << id;
    }
}

// Walks through all the rows for tables that name a single device. The edge cases ask about the
// neighbours, which for HXR5DeviceFeatureFramePulse means rows 27, 28 and 29; here a second device
// further away, say D60, would fail as well.
TEST(HXR5DeviceFeatures, SingleDeviceTablesHoldExactlyOneDevice) {
    const struct {
        bool (*table)(HXR5DeviceID);
        uint32_t row;
    } cases[] = {{HXR5DeviceFeature2, 6},           {HXR5DeviceFeature75, 19},  {HXR5DeviceFeature86, 33},
                 {HXR5DeviceFeatureFramePulse, 28}, {HXR5DeviceFeature103, 56}, {HXR5DeviceFeatureSDIRelays, 11}};
    for (const auto& c : cases) {
        // Starts at 1 because row 0 stands for no device. The expected value row == c.row is true
        // once per table, so a missing device fails just as an extra one does.
        for (uint32_t row = 1; row <= kHXR5NumKnownDeviceIDs; ++row)
            EXPECT_EQ(c.table(Row(row)), row == c.row) << "D" << row;
    }
}

// The software device is D75, the last row, and is asked about by feature number. Where a table
// carries the number in its name the two can be compared: 11 is expected true and
// HXR5DeviceFeature11 lists D75, while 32 is expected false and HXR5DeviceFeature32 excepts it. A
// feature that gains or loses this device has to move from one list to the other.
TEST(HXR5DeviceFeatures, SoftwareDeviceAnswersAsListed) {
    const std::vector<uint32_t> trueValues = {0,  1,  4,  5,  6,  7,  9,  11, 15, 16, 17, 20, 21, 22, 25, 27, 29,
                                              31, 33, 34, 35, 36, 40, 43, 45, 46, 47, 49, 50, 51, 53, 54, 55, 56,
                                              58, 59, 60, 62, 63, 67, 68, 71, 72, 73, 77, 78, 91, 94, 96};
    const std::vector<uint32_t> falseValues = {2,   3,   10,  23,  24,  28,  30,  32,  48,  52,  61,  69, 74, 75,
                                               79,  80,  81,  82,  83,  84,  86,  88,  89,  92,  93,  95, 97, 98,
                                               101, 102, 103, 105, 107, 110, 115, 119, 121, 122, 123, 124};
    for (uint32_t f : trueValues) {
        // Starts as the opposite of the expected answer, so a call that returns true without
        // writing value fails the check after it.
        bool value = false;
        // ASSERT and not EXPECT, because value means nothing once a number goes unanswered. The
        // test ends there and the remaining numbers are not asked.
        ASSERT_TRUE(HXR5DeviceGetBoolParam(DEVICE_ID_SOFTWARE, static_cast<HXR5FeatureID>(f), false, value)) << f;
        EXPECT_TRUE(value) << f;
    }
    for (uint32_t f : falseValues) {
        // The mirror image of the loop above: false is expected, so value starts as true.
        bool value = true;
        ASSERT_TRUE(HXR5DeviceGetBoolParam(DEVICE_ID_SOFTWARE, static_cast<HXR5FeatureID>(f), false, value)) << f;
        EXPECT_FALSE(value) << f;
    }
    EXPECT_TRUE(HXR5DeviceKind0(DEVICE_ID_SOFTWARE));
    // Holds only if HXR5DeviceVersionSPIFlash gives the software device a version from 3 to 6.
    EXPECT_TRUE(HXR5DeviceFeatureFlashBankSelect(DEVICE_ID_SOFTWARE));
}

// Asks one feature by number and hands back the answer, and reports a failure if the number is not
// answered at all. It uses EXPECT because the ASSERT macros of googletest return without a value
// and do not compile in a function that returns bool. A test that expects or allows a refusal has
// to call HXR5DeviceGetBoolParam itself.
bool Ask(HXR5DeviceID id, uint32_t feature, bool audioMixer = false) {
    // Gives the caller a defined result, false, when the call refuses and writes nothing.
    bool value = false;
    EXPECT_TRUE(HXR5DeviceGetBoolParam(id, static_cast<HXR5FeatureID>(feature), audioMixer, value)) << feature;
    return value;
}

TEST(HXR5DeviceCapabilities, ValuesSharingATableAnswerAlike) {
    // Feature 1 is paired with six other numbers, so those six must also agree with one another.
    // The check is for agreement alone and states no expected value.
    const uint32_t pairs[][2] = {{1, 29}, {1, 47},  {1, 67},    {1, 68},    {1, 71},
                                 {1, 72}, {16, 77}, {107, 122}, {115, 123}, {121, 124}};
    // Goes one step beyond the known devices: rows 0 to 75 are 76 IDs, and ten pairs make 760
    // comparisons. Since Ask demands an answer, these features must be answered for row 0 too and
    // not refused.
    for (uint32_t row = 0; row <= kHXR5NumKnownDeviceIDs; ++row) {
        const HXR5DeviceID id = Row(row);  // row 0 gives DEVICE_ID_NOTFOUND
        for (const auto& p : pairs)
            EXPECT_EQ(Ask(id, p[0]), Ask(id, p[1])) << "D" << row << " " << p[0] << "/" << p[1];
    }
}

TEST(HXR5DeviceCapabilities, QuestionsTheTablesCannotAnswerStayUnanswered) {
    // A refusal is a false return that leaves value alone. Row 28 is a known device, so the
    // refusal has to come from the feature number and not from the ID.
    for (uint32_t f : {26u, 70u, 85u, 90u, 106u, 108u, 109u, 111u, 125u, 0xFFFFFFFFu}) {
        // Starts as true so that a call which writes false and then refuses is noticed.
        bool value = true;
        EXPECT_FALSE(HXR5DeviceGetBoolParam(Row(28), static_cast<HXR5FeatureID>(f), false, value)) << f;
        EXPECT_TRUE(value) << "untouched " << f;
    }
    // The contrast to the refusals above: Ask expects the call to return true, so false is a real
    // answer for these numbers. The rows are the first, the last and one in between.
    for (uint32_t row : {1u, 28u, 75u}) {
        for (uint32_t f : {37u, 41u, 42u, 44u, 76u, 87u})
            EXPECT_FALSE(Ask(Row(row), f)) << f;
    }
}

// These answers follow from what a device has, as the remarks beside the cases say. Feature 112
// shows the pattern: D12 has no audio input and expects false, while D23 with AES and D33 with
// HDMI both expect true, so either kind of input is enough. A change to the inputs or outputs
// recorded for one of these devices can therefore change an answer here.
TEST(HXR5DeviceCapabilities, DerivedAnswers) {
    const struct {
        uint32_t feature;
        uint32_t row;
        bool expected;
    } cases[] = {
        {8, 2, true},     {8, 1, false},    // AES inputs 2 / 0
        {12, 2, true},    {14, 2, true},    // 8 audio channels
        {18, 1, true},    {18, 27, true},   // an SDI input / only an HDMI input
        {18, 23, false},  {38, 27, false},  // no video input / no video output
        {38, 23, true},   {19, 1, false},   // D1 has no LUT
        {19, 9, true},    {39, 4, false},   // D4 has no CSC
        {39, 9, true},    {57, 2, true},    // widget 5
        {57, 1, false},   {57, 4, false},   {64, 6, true},    {65, 13, true},   {66, 20, true},
        {104, 34, true},  {104, 67, false}, {99, 28, true},   {99, 34, false},  {100, 34, true},
        {100, 5, false},  {112, 12, false}, {112, 23, true},  {112, 33, true},  // no audio input / AES / HDMI
        {113, 33, false}, {113, 27, true},  {113, 1, true},   {114, 14, true},  {114, 13, false},
        {116, 2, true},   {116, 33, false}, {116, 1, false},  // HDMI / D33 excluded / no HDMI
        {117, 28, true},  {117, 34, true},  {117, 35, false}, {117, 36, true},  {117, 55, true},
        {117, 56, false}, {117, 69, true},  {117, 70, false}, {118, 67, true},  {118, 68, false},
        {120, 13, true},  {120, 12, false}, {120, 69, true},  {120, 70, false}, {120, 73, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ask(Row(c.row), c.feature), c.expected) << c.feature << " D" << c.row;
    // The list above expects true for the same feature and device with audioMixer left at false,
    // so the change comes from that argument alone.
    EXPECT_FALSE(Ask(Row(2), 116, true)) << "an audio mixer turns 116 off";
}

// Refused numbers are allowed here, which is why the test does not go through Ask; a number that
// is answered has to answer false. The loop runs up to kHXR5NumFeatureIDs, so a feature added
// below that bound is covered with no edit here.
TEST(HXR5DeviceCapabilities, UnknownDevicesAnswerFalseToEveryQuestion) {
    for (uint32_t id : kUnknownIDs) {
        for (uint32_t f = 0; f < kHXR5NumFeatureIDs; ++f) {
            // Set anew for each number, since a false left by the previous one would hide a call
            // that returns true without writing.
            bool value = true;
            if (HXR5DeviceGetBoolParam(static_cast<HXR5DeviceID>(id), static_cast<HXR5FeatureID>(f), false, value)) {
                // Switches back to decimal after the ID, so the feature number reads as it does in
                // the lists above.
                EXPECT_FALSE(value) << std::hex << id << std::dec << " " << f;
            }
        }
    }
}

}  // namespace
