#include "chxr5_mcsfile_line_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A record as the table takes it: count, address high and low, type, data.
std::vector<uint8_t> Record(uint8_t type, uint16_t address, uint8_t count, uint8_t first = 0) {
    std::vector<uint8_t> bytes = {count, uint8_t(address >> 8), uint8_t(address), type};
    for (uint8_t i = 0; i < count; ++i)
        bytes.push_back(uint8_t(first + i));
    return bytes;
}

TEST(CHXR5MCSfileLineTable, DataRecordsInARowAreOneGroup) {
    struct Line {
        std::vector<uint8_t> record;  // empty: the text line
        const char* text;
    };
    // Each line's text as an Intel HEX record, checksum included.
    const Line lines[] = {
        {{}, "PACKAGE_NUMBER 4 DATE 2023/03/03"},                                      // 0: text
        {Record(4, 0, 2, 0), ":020000040001F9"},                                       // 1: record
        {Record(0, 0xFFE0, 16), ":10FFE000000102030405060708090A0B0C0D0E0F99"},        // 2: run...
        {Record(0, 0xFFF0, 16, 0x10), ":10FFF000101112131415161718191A1B1C1D1E1F89"},  // 3
        {Record(0, 0x0000, 16), ":10000000000102030405060708090A0B0C0D0E0F78"},        // 4: wraps: a new run
        {Record(0, 0x0010, 8), ":080010000001020304050607CC"},                         // 5: another count
        {Record(0, 0x0030, 8), ":080030000001020304050607AC"},                         // 6: a gap
        {Record(0, 0x0038, 8), ":080038000001020304050607A4"},                         // 7
        {{}, ":0800400000010203040506079c"},                                           // 8: lower case
        {Record(0, 0x0048, 0), ":00004800B8"},                                         // 9: no data
        {Record(1, 0, 0), ":00000001FF"},                                              // 10
    };
    CHXR5MCSfileLineTable table;
    for (const Line& line : lines) {
        if (line.record.empty())
            table.AddText(line.text);
        else
            table.AddRecord(line.record.data());
    }
    ASSERT_EQ(table.LineCount(), std::size(lines));
    for (size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(table.Line(i), lines[i].text) << i;
    EXPECT_EQ(table.Line(std::size(lines)), "");

    struct Group {
        size_t first, lines;
        bool isText;
        uint8_t count;
        uint16_t address;
    };
    const Group groups[] = {
        {0, 1, true, 0, 0},   {1, 1, false, 2, 0},    {2, 2, false, 16, 0xFFE0},
        {4, 1, false, 16, 0}, {5, 1, false, 8, 0x10}, {6, 2, false, 8, 0x30},
        {8, 1, true, 0, 0},   {9, 1, false, 0, 0x48}, {10, 1, false, 0, 0},
    };
    // Walked group by group, as a region is collected.
    size_t line = 0;
    for (const Group& expected : groups) {
        CHXR5MCSfileLineTable::Group group;
        ASSERT_TRUE(table.GetGroup(line, group)) << line;
        EXPECT_EQ(group.firstLine, expected.first);
        EXPECT_EQ(group.lines, expected.lines) << line;
        EXPECT_EQ(group.isText, expected.isText) << line;
        if (!group.isText) {
            EXPECT_EQ(group.count, expected.count) << line;
            EXPECT_EQ(group.address, expected.address) << line;
        }
        line += group.lines;
    }
    CHXR5MCSfileLineTable::Group group;
    EXPECT_FALSE(table.GetGroup(line, group));
    // From inside a run: the rest of it, its data from that line on.
    ASSERT_TRUE(table.GetGroup(7, group));
    EXPECT_EQ(group.lines, 1u);
    EXPECT_EQ(group.address, 0x38);
    EXPECT_EQ(group.data[0], 0);
    ASSERT_TRUE(table.GetGroup(3, group));
    EXPECT_EQ(group.address, 0xFFF0);
    EXPECT_EQ(group.data[0], 0x10);

    table.Clear();
    EXPECT_EQ(table.LineCount(), 0u);
    EXPECT_EQ(table.MemoryBytes(), 0u);
}

}  // namespace
