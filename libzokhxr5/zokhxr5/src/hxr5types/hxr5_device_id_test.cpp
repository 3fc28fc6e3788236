/*
 * Checks that device IDs, row numbers and names stay in step, and that bitfile types give the
 * expected texts. A written-out list of 75 row and ID pairs serves as the reference: the tests
 * convert in both directions, try the values next to each ID and examine the names that the IDs
 * produce. The bitfile tests work on a range of type numbers with gaps in it. A new device needs
 * its pair in the list, because the size of the list is compared with the count of known devices.
 */
#include "hxr5_device_id.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace {

HXR5DeviceID ID(uint32_t v) { return static_cast<HXR5DeviceID>(v); }

struct RowCase {
    uint32_t row;
    uint32_t id;
};

// Rows D1..D75 as the device table lists them.
constexpr RowCase kDeviceRows[] = {
    {1, 0x10244800},  {2, 0x10266400},  {3, 0x10266401},  {4, 0x10280300},  {5, 0x10293000},  {6, 0x10294700},
    {7, 0x10294900},  {8, 0x10322950},  {9, 0x10352300},  {10, 0x10378800}, {11, 0x10402100}, {12, 0x10416000},
    {13, 0x10478300}, {14, 0x10478350}, {15, 0x10518400}, {16, 0x10518450}, {17, 0x10538200}, {18, 0x10565400},
    {19, 0x10634500}, {20, 0x10646700}, {21, 0x10646701}, {22, 0x10646702}, {23, 0x10646703}, {24, 0x10646705},
    {25, 0x10646706}, {26, 0x10646707}, {27, 0x10668200}, {28, 0x10710800}, {29, 0x10710850}, {30, 0x10710851},
    {31, 0x10710852}, {32, 0x10756600}, {33, 0x10767400}, {34, 0x10798400}, {35, 0x10798401}, {36, 0x10798402},
    {37, 0x10798403}, {38, 0x10798404}, {39, 0x10798405}, {40, 0x10798406}, {41, 0x10798407}, {42, 0x10798408},
    {43, 0x10798409}, {44, 0x1079840A}, {45, 0x1079840B}, {46, 0x1079840C}, {47, 0x1079840D}, {48, 0x1079840E},
    {49, 0x1079840F}, {50, 0x10798410}, {51, 0x10798420}, {52, 0x10832400}, {53, 0x10832401}, {54, 0x10832402},
    {55, 0x10832403}, {56, 0x10879000}, {57, 0x10920600}, {58, 0x10922400}, {59, 0x10922401}, {60, 0x10922402},
    {61, 0x10922403}, {62, 0x10922404}, {63, 0x10922405}, {64, 0x10922406}, {65, 0x10922407}, {66, 0x10922499},
    {67, 0x10958500}, {68, 0x10958501}, {69, 0x10958511}, {70, 0x11001400}, {71, 0x11033300}, {72, 0x11033310},
    {73, 0x11056500}, {74, 0x11059700}, {75, 0x534F4654},
};

TEST(HXR5DeviceID, RowsHoldExactlyTheListedIDs) {
    // Stops the test if the counts differ, so a device added without its reference pair shows up
    // as a wrong count.
    ASSERT_EQ(std::size(kDeviceRows), kHXR5NumKnownDeviceIDs);
    for (const RowCase& c : kDeviceRows) {
        EXPECT_EQ(HXR5DeviceIDFromRow(c.row), ID(c.id)) << "D" << c.row;
        EXPECT_EQ(HXR5DeviceIDToRow(ID(c.id)), c.row) << std::hex << c.id;
        EXPECT_TRUE(HXR5DeviceIDIsKnown(ID(c.id))) << std::hex << c.id;
    }
    // The array holds one element more than the count, and that last element has to stay
    // DEVICE_ID_NOTFOUND.
    EXPECT_EQ(kHXR5KnownDeviceIDs[kHXR5NumKnownDeviceIDs], DEVICE_ID_NOTFOUND);
    // Row 0 lies before the first device and row 76 just past the last one, D75.
    for (uint32_t row : {0u, 76u, 1000u})
        EXPECT_EQ(HXR5DeviceIDFromRow(row), DEVICE_ID_NOTFOUND) << row;
}

TEST(HXR5DeviceID, ValuesNextToKnownIDsAreUnknown) {
    // Some neighbours are devices themselves: D2 is 0x10266400, and adding 1 gives D3. The set is
    // filled before the checks start because such a neighbour can come later in the list.
    std::set<uint32_t> known;
    for (const RowCase& c : kDeviceRows)
        known.insert(c.id);
    for (const RowCase& c : kDeviceRows) {
        for (uint32_t v : {c.id - 1, c.id + 1}) {
            if (known.count(v) != 0)
                continue;
            EXPECT_EQ(HXR5DeviceIDToRow(ID(v)), 0u) << std::hex << v;
            EXPECT_EQ(HXR5DeviceIDToString(ID(v), true), "Unknown") << std::hex << v;
            EXPECT_EQ(HXR5DeviceIDToString(ID(v), false), "???") << std::hex << v;
        }
    }
    EXPECT_FALSE(HXR5DeviceIDIsKnown(DEVICE_ID_NOTFOUND));
    EXPECT_FALSE(HXR5DeviceIDIsKnown(ID(0)));
}

TEST(HXR5DeviceIDToString, SpecialIDs) {
    struct Case {
        uint32_t id;
        const char* display;
        const char* shortName;
    };
    // 0xFFFFFFFF belongs to no row and still has texts of its own, unlike 0 and 0x10922498, the ID
    // of D66 minus 1, which get the general ones.
    const Case cases[] = {
        {0xFFFFFFFF, "ZOK Device", "(Not Found)"},
        {0x534F4654, "Software", "Software"},
        {0x00000000, "Unknown", "???"},
        {0x10922498, "Unknown", "???"},
        {0x10710800, "Quev BryIV", "Ux4KPlus"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HXR5DeviceIDToString(ID(c.id), true), c.display) << std::hex << c.id;
        EXPECT_EQ(HXR5DeviceIDToString(ID(c.id), false), c.shortName) << std::hex << c.id;
    }
}

// A device string names a model by a token of word characters that is
// compared, lower-cased, with every short name: they must be such tokens and
// stay distinct ignoring case.
TEST(HXR5DeviceIDToString, ShortNamesAreDistinctWordTokens) {
    std::set<std::string> shortNames;
    std::set<std::string> displayNames;
    for (const RowCase& c : kDeviceRows) {
        const std::string shortName = HXR5DeviceIDToString(ID(c.id), false);
        const std::string display = HXR5DeviceIDToString(ID(c.id), true);
        ASSERT_FALSE(shortName.empty());
        ASSERT_FALSE(display.empty());
        EXPECT_NE(shortName, "???") << std::hex << c.id;
        // The cast is needed because std::isalpha is undefined for negative values other than EOF,
        // and a plain char can be negative.
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(shortName[0]))) << shortName;
        std::string lowered;
        for (char ch : shortName) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_') << shortName;
            lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        // The second member of the result is false when the set already holds the name.
        // Lower-cased names go in, so two that differ only in case collide.
        EXPECT_TRUE(shortNames.insert(lowered).second) << "duplicate short name " << shortName;
        EXPECT_TRUE(displayNames.insert(display).second) << "duplicate display name " << display;
    }
    EXPECT_EQ(HXR5DeviceIDToString(ID(0x11001400), true), "Tibu IP 25G");
    EXPECT_EQ(HXR5DeviceIDToString(ID(0x11001400), false), "TibuIP25G");
}

TEST(HXR5BitfileTypeToString, FixedTextsAndGaps) {
    struct Case {
        uint32_t type;
        const char* display;
        const char* name;
    };
    const Case cases[] = {
        {0, "(Invalid)", "HXR5_BITFILE_TYPE_INVALID"}, {97, "(Illegal)", "HXR5_BITFILE_NUMBITFILETYPES"},
        {22, nullptr, "HXR5_BITFILE_MAGLEN1_MAIN"},    {67, nullptr, "HXR5_BITFILE_TIBU5_OE1_MAIN"},
        {72, nullptr, "HXR5_BITFILE_TIBU5_OE6_MAIN"},  {78, nullptr, "HXR5_BITFILE_TIBU5_OE12_MAIN"},
        {84, nullptr, "HXR5_BITFILE_TAVU_OE4_MAIN"},   {93, nullptr, "HXR5_BITFILE_TIBUIP_25G"},
        {96, nullptr, "HXR5_BITFILE_TIBUX_4CH"},
    };
    for (const Case& c : cases) {
        const auto t = static_cast<HXR5BitfileType>(c.type);
        EXPECT_EQ(HXR5BitfileTypeToString(t, false), c.name) << c.type;
        // A null display text means that only the name is checked for that type.
        if (c.display != nullptr) {
            EXPECT_EQ(HXR5BitfileTypeToString(t, true), c.display) << c.type;
        }
    }
    // Numbers without a type: these and 1 to 21, added below. 98 is the first number after 97,
    // which has a text of its own.
    std::set<uint32_t> gaps{25, 26, 34, 48, 98, 1000, 0xFFFFFFFF};
    for (uint32_t v = 1; v <= 21; ++v)
        gaps.insert(v);
    for (uint32_t v : gaps) {
        const auto t = static_cast<HXR5BitfileType>(v);
        EXPECT_EQ(HXR5BitfileTypeToString(t, true), "(bad bitfile type)") << v;
        EXPECT_EQ(HXR5BitfileTypeToString(t, false), "(bad bitfile type)") << v;
    }
}

TEST(HXR5BitfileTypeToString, EveryKindHasItsOwnDisplayName) {
    std::set<std::string> names;
    int kinds = 0;
    // Leaves out 0 and 97, whose fixed texts mark them as invalid and illegal.
    for (uint32_t v = 1; v < 97; ++v) {
        const auto t = static_cast<HXR5BitfileType>(v);
        const std::string display = HXR5BitfileTypeToString(t, true);
        if (display == "(bad bitfile type)")
            continue;
        ++kinds;
        EXPECT_TRUE(names.insert(display).second) << "duplicate " << display;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(HXR5BitfileTypeToString(t, false).rfind("HXR5_BITFILE_", 0), 0u) << v;
    }
    // Of the 96 numbers from 1 to 96, the gaps 1 to 21 take away 21 and the gaps 25, 26, 34 and 48
    // another 4, which leaves 71. A type added or removed changes this count.
    EXPECT_EQ(kinds, 71);
}

}  // namespace
