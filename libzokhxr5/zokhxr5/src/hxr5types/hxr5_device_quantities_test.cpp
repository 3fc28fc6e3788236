/*
 * Checks the device number tables at the edge rows of each value, then with unknown IDs and the
 * software device, and finally through the general numeric query. The table tests run over one
 * array of cases, in which small adapter functions give tables of different return types the same
 * signature. Row turns a row number into a device ID, so expectations can be written with the same
 * D numbers as the table texts. The query tests go through AskNumber, which also checks that the
 * query reports success.
 */
#include "hxr5_device_quantities.h"
#include "hxr5_device_capabilities.h"

#include <gtest/gtest.h>

#include <vector>

#include "hxr5_types_test_support.h"

namespace {

// The tables return uint16_t or uint32_t, so their addresses have different types and cannot share
// an array. Each table passed as a template argument yields its own plain function that widens the
// result to uint32_t, and that function's address fits QuantityTableCase::table.
template <auto Table>
uint32_t QuantityOf(HXR5DeviceID id) {
    return Table(id);
}

struct RowValue {
    uint32_t row;
    uint32_t value;
};

struct QuantityTableCase {
    uint32_t (*table)(HXR5DeviceID);
    // Printed on failure, since a function pointer would not tell the reader which table went
    // wrong.
    const char* name;
    std::vector<RowValue> cases;  // the lowest and highest row of every value
};

// Each pair is a row and the number expected there. A value held by one device has a single pair,
// such as {14, 3} for HXR5DeviceCountLUTs. When a device list gains or loses its first or last
// row, the pairs for the old and the new value both need an update. Some numbers are in hex here
// but decimal in the table text: 0x139 is 313, 0x13f is 319, 0x166 is 358, 0x177 is 375 and 0x1ff
// is 511.
const QuantityTableCase kQuantityTables[] = {
    {QuantityOf<HXR5DeviceSizeFrameMemory>,
     "HXR5DeviceSizeFrameMemory",
     {{9, 0x8000000},
      {12, 0x8000000},
      {10, 0xc000000},
      {1, 0x10000000},
      {7, 0x10000000},
      {5, 0x20000000},
      {27, 0x20000000},
      {13, 0x37800000},
      {75, 0x37800000},
      {17, 0x40000000},
      {74, 0x40000000},
      {68, 0x78000000},
      {69, 0x78000000},
      {28, 0x80000000},
      {70, 0x80000000},
      {35, 0xf8000000},
      {67, 0xf8000000}}},
    {QuantityOf<HXR5DeviceQuantity2001>, "HXR5DeviceQuantity2001", {{1, 0}, {74, 0}, {2, 2}, {75, 2}}},
    {QuantityOf<HXR5DeviceQuantity2002>, "HXR5DeviceQuantity2002", {{1, 0}, {75, 0}, {2, 1}, {16, 1}}},
    {QuantityOf<HXR5DeviceVersionHDMI>,
     "HXR5DeviceVersionHDMI",
     {{1, 0},
      {74, 0},
      {2, 1},
      {12, 1},
      {13, 2},
      {75, 2},
      {14, 3},
      {24, 3},
      {28, 4},
      {66, 4},
      {67, 5},
      {69, 5},
      {71, 6},
      {72, 6}}},
    {QuantityOf<HXR5DeviceVersionLUT>,
     "HXR5DeviceVersionLUT",
     {{19, 0}, {67, 0}, {1, 1}, {75, 1}, {17, 2}, {74, 2}, {70, 3}, {72, 3}}},
    {QuantityOf<HXR5DeviceCountMaxAudioChannels>,
     "HXR5DeviceCountMaxAudioChannels",
     {{2, 8}, {12, 8}, {1, 16}, {75, 16}}},
    {QuantityOf<HXR5DeviceMaxRegisterNumber>,
     "HXR5DeviceMaxRegisterNumber",
     {{1, 151},
      {2, 235},
      {12, 235},
      {9, 239},
      {7, 251},
      {5, 255},
      {10, 255},
      {11, 0x139},
      {8, 0x13f},
      {16, 0x166},
      {14, 0x177},
      {13, 0x1ff},
      {75, 0x1ff}}},
    {QuantityOf<HXR5DeviceQuantity2007>, "HXR5DeviceQuantity2007", {{1, 0x1fffff}, {75, 0x1fffff}}},
    {QuantityOf<HXR5DeviceQuantity2008>, "HXR5DeviceQuantity2008", {{1, 2}, {75, 2}, {2, 3}, {5, 3}}},
    {QuantityOf<HXR5DeviceQuantity2009>,
     "HXR5DeviceQuantity2009",
     {{4, 1}, {56, 1}, {1, 2}, {68, 2}, {8, 4}, {75, 4}, {17, 8}, {73, 8}}},
    {QuantityOf<HXR5DeviceQuantity2010>,
     "HXR5DeviceQuantity2010",
     {{2, 0x10000}, {75, 0x10000}, {1, 0x80000}, {32, 0x80000}}},
    {QuantityOf<HXR5DeviceCountUpDownConverters>,
     "HXR5DeviceCountUpDownConverters",
     {{1, 0}, {75, 0}, {2, 1}, {10, 1}, {14, 2}, {16, 2}}},
    {QuantityOf<HXR5DeviceQuantity2012>, "HXR5DeviceQuantity2012", {{1, 0}, {74, 0}, {13, 1}, {75, 1}}},
    {QuantityOf<HXR5DeviceCountAESAudioInputs>,
     "HXR5DeviceCountAESAudioInputs",
     {{1, 0}, {74, 0}, {2, 2}, {27, 2}, {34, 8}, {69, 8}, {6, 16}, {75, 16}}},
    {QuantityOf<HXR5DeviceCountAESAudioOutputs>,
     "HXR5DeviceCountAESAudioOutputs",
     {{1, 0}, {74, 0}, {2, 2}, {9, 2}, {34, 8}, {69, 8}, {6, 16}, {75, 16}}},
    {QuantityOf<HXR5DeviceQuantity2015>,
     "HXR5DeviceQuantity2015",
     {{1, 0}, {75, 0}, {2, 2}, {69, 2}, {28, 8}, {57, 8}}},
    {QuantityOf<HXR5DeviceQuantity2016>,
     "HXR5DeviceQuantity2016",
     {{1, 0}, {75, 0}, {2, 2}, {69, 2}, {10, 8}, {57, 8}}},
    {QuantityOf<HXR5DeviceCountAnalogVideoInputs>,
     "HXR5DeviceCountAnalogVideoInputs",
     {{1, 0}, {75, 0}, {2, 1}, {9, 1}}},
    {QuantityOf<HXR5DeviceCountAnalogVideoOutputs>,
     "HXR5DeviceCountAnalogVideoOutputs",
     {{1, 0}, {74, 0}, {2, 1}, {75, 1}}},
    {QuantityOf<HXR5DeviceCountAudioSystems>,
     "HXR5DeviceCountAudioSystems",
     {{1, 1}, {66, 1}, {5, 2}, {68, 2}, {8, 4}, {75, 4}, {71, 6}, {17, 8}, {73, 8}}},
    {QuantityOf<HXR5DeviceQuantity2020>, "HXR5DeviceQuantity2020", {{1, 0}, {75, 0}, {2, 1}, {16, 1}}},
    {QuantityOf<HXR5DeviceCountCSCs>,
     "HXR5DeviceCountCSCs",
     {{1, 0},
      {55, 0},
      {9, 1},
      {56, 1},
      {2, 2},
      {54, 2},
      {14, 3},
      {68, 3},
      {8, 4},
      {74, 4},
      {13, 5},
      {75, 5},
      {17, 8},
      {73, 8}}},
    {QuantityOf<HXR5DeviceQuantity2022>, "HXR5DeviceQuantity2022", {{1, 0}, {75, 0}, {2, 1}, {16, 1}}},
    {QuantityOf<HXR5DeviceQuantity2023>,
     "HXR5DeviceQuantity2023",
     {{12, 0}, {33, 0}, {2, 8}, {9, 8}, {1, 16}, {75, 16}}},
    {QuantityOf<HXR5DeviceQuantity2024>,
     "HXR5DeviceQuantity2024",
     {{19, 0}, {33, 0}, {2, 8}, {12, 8}, {1, 16}, {75, 16}}},
    {QuantityOf<HXR5DeviceCountFrameStores>,
     "HXR5DeviceCountFrameStores",
     {{4, 1}, {56, 1}, {1, 2}, {68, 2}, {8, 4}, {75, 4}, {17, 8}, {73, 8}}},
    {QuantityOf<HXR5DeviceQuantity2027>, "HXR5DeviceQuantity2027", {{1, 0}, {75, 0}, {2, 8}, {69, 8}}},
    {QuantityOf<HXR5DeviceQuantity2028>, "HXR5DeviceQuantity2028", {{1, 0}, {74, 0}, {2, 8}, {75, 8}}},
    {QuantityOf<HXR5DeviceCountHDMIInputs>, "HXR5DeviceCountHDMIInputs", {{1, 0}, {75, 0}, {2, 1}, {69, 1}, {33, 4}}},
    {QuantityOf<HXR5DeviceCountHDMIOutputs>,
     "HXR5DeviceCountHDMIOutputs",
     {{1, 0}, {74, 0}, {2, 1}, {75, 1}, {71, 2}, {72, 2}}},
    {QuantityOf<HXR5DeviceCountLUTs>,
     "HXR5DeviceCountLUTs",
     {{1, 0}, {67, 0}, {9, 1}, {56, 1}, {2, 2}, {68, 2}, {14, 3}, {8, 4}, {74, 4}, {13, 5}, {75, 5}, {17, 8}, {73, 8}}},
    {QuantityOf<HXR5DeviceCountMixers>,
     "HXR5DeviceCountMixers",
     {{1, 0}, {56, 0}, {2, 1}, {69, 1}, {5, 2}, {75, 2}, {17, 4}, {73, 4}}},
    {QuantityOf<HXR5DeviceQuantity2034>, "HXR5DeviceQuantity2034", {{1, 0}, {74, 0}, {2, 1}, {75, 1}}},
    {QuantityOf<HXR5DeviceCountReferenceInputs>, "HXR5DeviceCountReferenceInputs", {{12, 0}, {66, 0}, {1, 1}, {75, 1}}},
    {QuantityOf<HXR5DeviceCountUARTs>, "HXR5DeviceCountUARTs", {{12, 0}, {72, 0}, {1, 1}, {75, 1}, {5, 2}, {11, 2}}},
    {QuantityOf<HXR5DeviceCountSDIInputs>,
     "HXR5DeviceCountSDIInputs",
     {{12, 0}, {56, 0}, {1, 1}, {51, 1}, {5, 2}, {69, 2}, {8, 4}, {75, 4}, {71, 6}, {17, 8}, {73, 8}}},
    {QuantityOf<HXR5DeviceCountSDIOutputs>,
     "HXR5DeviceCountSDIOutputs",
     {{27, 0},
      {33, 0},
      {1, 1},
      {56, 1},
      {5, 2},
      {69, 2},
      {14, 3},
      {8, 4},
      {75, 4},
      {13, 5},
      {31, 5},
      {17, 8},
      {73, 8}}},
    {QuantityOf<HXR5DeviceQuantity2040>,
     "HXR5DeviceQuantity2040",
     {{1, 0}, {75, 0}, {21, 2}, {23, 2}, {20, 4}, {31, 4}}},
    {QuantityOf<HXR5DeviceQuantity2041>, "HXR5DeviceQuantity2041", {{1, 0}, {75, 0}, {21, 2}}},
    {QuantityOf<HXR5DeviceCountLTCInputs>,
     "HXR5DeviceCountLTCInputs",
     {{9, 0}, {72, 0}, {1, 1}, {69, 1}, {5, 2}, {75, 2}}},
    {QuantityOf<HXR5DeviceCountLTCOutputs>,
     "HXR5DeviceCountLTCOutputs",
     {{1, 0}, {72, 0}, {2, 1}, {74, 1}, {5, 2}, {75, 2}}},
    {QuantityOf<HXR5DeviceVersionSPIFlash>,
     "HXR5DeviceVersionSPIFlash",
     {{5, 0},
      {72, 0},
      {1, 1},
      {7, 1},
      {6, 2},
      {12, 2},
      {13, 3},
      {75, 3},
      {20, 4},
      {26, 4},
      {28, 5},
      {66, 5},
      {67, 6},
      {74, 6}}},
    {QuantityOf<HXR5DeviceQuantity2050>,
     "HXR5DeviceQuantity2050",
     {{5, 0}, {33, 0}, {1, 1}, {75, 1}, {28, 2}, {31, 2}, {34, 3}, {72, 3}}},
    {QuantityOf<HXR5DeviceCountExtraIPAddresses>,
     "HXR5DeviceCountExtraIPAddresses",
     {{1, 0}, {75, 0}, {70, 2}, {72, 2}}},
};

// EXPECT_EQ does not stop the test, so one run reports every wrong pair, each with its table name
// and D number.
TEST(HXR5DeviceQuantities, TablesGiveEveryValueTheyList) {
    for (const QuantityTableCase& c : kQuantityTables) {
        for (const RowValue& rv : c.cases)
            EXPECT_EQ(c.table(Row(rv.row)), rv.value) << c.name << " D" << rv.row;
    }
}

// Zero must win over "the others", which covers rows 1 to 75 only. HXR5DeviceCountMaxAudioChannels
// shows the difference: its others get 16, yet an unknown ID must get 0. The IDs include both ends
// of the 32-bit range.
TEST(HXR5DeviceQuantities, UnknownDevicesAnswerZero) {
    for (const QuantityTableCase& c : kQuantityTables) {
        // std::hex comes before the ID in the message so that it prints in the same base as it is
        // written here.
        for (uint32_t id : {0u, 0xFFFFFFFFu, 0x10646704u, 0x10922498u})
            EXPECT_EQ(c.table(static_cast<HXR5DeviceID>(id)), 0u) << c.name << std::hex << " 0x" << id;
    }
}

// The software ID must map to a known row, as row 0 would make all five results 0. In the tables,
// only D15 and D75 have all five of these numbers.
TEST(HXR5DeviceQuantities, SoftwareDevice) {
    EXPECT_EQ(HXR5DeviceSizeFrameMemory(DEVICE_ID_SOFTWARE), 0x37800000u);
    // The count functions return uint16_t, which is promoted to int in the comparison, so a plain
    // 4 matches without a sign mismatch; the uint32_t result above needs the u suffix.
    EXPECT_EQ(HXR5DeviceCountAudioSystems(DEVICE_ID_SOFTWARE), 4);
    EXPECT_EQ(HXR5DeviceCountSDIInputs(DEVICE_ID_SOFTWARE), 4);
    EXPECT_EQ(HXR5DeviceCountSDIOutputs(DEVICE_ID_SOFTWARE), 4);
    EXPECT_EQ(HXR5DeviceVersionSPIFlash(DEVICE_ID_SOFTWARE), 3);
}

// Takes the quantity as a bare number and casts it, so tests can name quantities by value. A
// failed query is reported but does not end the test, and the caller still gets whatever the query
// left in value.
uint32_t AskNumber(HXR5DeviceID id, uint32_t quantity, bool audioMixer = false) {
    // A start value that no test here expects, so a query that returns true without writing its
    // output is noticed.
    uint32_t value = 0xDEAD;
    EXPECT_TRUE(HXR5DeviceGetNumericParam(id, static_cast<HXR5QuantityID>(quantity), audioMixer, value)) << quantity;
    return value;
}

// Two quantity numbers can stand for the same data; these pairs must agree on every row. The loop
// starts at 0 to include unknown devices and uses <= to include the last known row.
TEST(HXR5DeviceCapabilities, SharedQuantityTablesAnswerAlike) {
    for (uint32_t row = 0; row <= kHXR5NumKnownDeviceIDs; ++row) {
        EXPECT_EQ(AskNumber(Row(row), 2020), AskNumber(Row(row), 2037)) << "D" << row;
        EXPECT_EQ(AskNumber(Row(row), 2022), AskNumber(Row(row), 2031)) << "D" << row;
    }
}

TEST(HXR5DeviceCapabilities, NumericQuery) {
    EXPECT_EQ(AskNumber(Row(70), 2000), 0x80000000u);
    EXPECT_EQ(AskNumber(Row(71), 2038), 6u);
    // Zero is a valid answer here: AskNumber still requires the query to return true, unlike the
    // rejected quantities at the end of this test.
    EXPECT_EQ(AskNumber(Row(28), 2026), 0u);
    // The audioMixer flag changes the answer for the same device and quantity: D71 gives 6 without
    // it, equal to its HXR5DeviceCountAudioSystems entry, and 8 with it.
    EXPECT_EQ(AskNumber(Row(71), 2046, false), 6u);
    EXPECT_EQ(AskNumber(Row(71), 2046, true), 8u);
    EXPECT_EQ(AskNumber(Row(71), 2047, true), 7u);
    EXPECT_EQ(AskNumber(Row(1), 2047, false), 1u);
    // 425 multiplexers: widgets 94..97.
    EXPECT_EQ(AskNumber(Row(13), 2048), 4u);
    // The count follows the widget list of the device: D31 has only 94 and 95 of the four, D13 has
    // all of 94-97, and D1 has none.
    EXPECT_EQ(AskNumber(Row(31), 2048), 2u);
    EXPECT_EQ(AskNumber(Row(1), 2048), 0u);
    // An unknown device is not an error for a valid quantity: the query succeeds and answers 0.
    EXPECT_EQ(AskNumber(static_cast<HXR5DeviceID>(0), 2048), 0u);
    // 1999 and 2051 lie just outside the range of quantities used in these tests, while 2044 and
    // 2045 are gaps within it.
    for (uint32_t q : {1999u, 2044u, 2045u, 2051u, 0u}) {
        // Starting from 7 proves that a rejected query sets its output to 0 rather than leaving it
        // untouched.
        uint32_t value = 7;
        EXPECT_FALSE(HXR5DeviceGetNumericParam(Row(28), static_cast<HXR5QuantityID>(q), false, value)) << q;
        EXPECT_EQ(value, 0u) << q;
    }
}

}  // namespace
