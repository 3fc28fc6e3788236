/*
 * Tests CHXR5MCSfile from single record lines up to whole images. Most tests save a small text of
 * hand-written records in a scratch folder, open it, and compare the lines, the collected
 * partition bytes or the exact error text. The object keeps a position between GetPartitionData
 * calls, so in the tests that walk an image the order of the calls is part of what is checked. The
 * insert tests send the output of InsertBitFile to a string stream, compare it line by line, and
 * then open it as a new image to get the same data back.
 */
#include "chxr5_mcsfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "hxr5_bitfile_test_support.h"

namespace {

// Record lines written out by hand (checksums included).
const char kELA0[] = ":020000040000FA";
// The last two digits are the two's complement of the sum of the other bytes: 02 + 04 + 01 is 07,
// so the checksum is F9. A constant edited by hand needs its checksum worked out again, or Open
// refuses the line.
const char kELA1[] = ":020000040001F9";
const char kELA1F4[] = ":0200000401F405";
const char kELA200[] = ":020000040200F8";
const char kEOF[] = ":00000001FF";
const char kData0[] = ":10000000000102030405060708090A0B0C0D0E0F78";   // 00..0F at 0x0000
const char kData10[] = ":10001000000102030405060708090A0B0C0D0E0F68";  // 00..0F at 0x0010
const char kData20[] = ":10002000000102030405060708090A0B0C0D0E0F58";  // 00..0F at 0x0020
const char kDataFFE0[] = ":10FFE000000102030405060708090A0B0C0D0E0F99";
const char kDataFFF0[] = ":10FFF000101112131415161718191A1B1C1D1E1F89";
const char kData0Next[] = ":10000000202122232425262728292A2B2C2D2E2F78";  // 20..2F at 0x0000
// The data bytes 49 4E 46 4F are the ASCII codes of the text, so a test can compare the collected
// partition with a plain string.
const char kInfo[] = ":04000000494E464FD0";                               // "INFO" at 0x0000

// Ends the last line too, so a text built here has no unfinished line at its end.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\n";
    return text;
}

// The values wrap at 256: Counting(0x40, 255) runs up to 0xFF, goes on at 0x00 and ends at 0x3E.
std::vector<uint8_t> Counting(uint8_t from, size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(from + i);
    return bytes;
}

// GoogleTest builds a new fixture for each test, so no open file or error text passes from one
// test to the next. Within one test the same mcs object is opened again and again, which also
// shows that a new Open replaces the lines of the one before.
class CHXR5MCSfileTest : public ::testing::Test {
protected:
    // Each call writes to the same file name, so only the latest text can be read back from the
    // folder.
    bool OpenText(const std::string& text) { return mcs.Open(dir.Write("image.mcs", text)); }

    HXR5ScratchFolder dir;
    CHXR5MCSfile mcs;
};

TEST(CHXR5MCSRecord, LinesParseIntoTheirKinds) {
    struct Case {
        const char* line;
        bool ok;
        HXR5MCSRecordType kind;
        uint8_t count;
        // For a type 04 record this is the segment from its data, not its address field:
        // :020000040002F8 has address field 0000 and gives 2. The type 02 line keeps the address
        // field, giving 0 although its data is 1000.
        uint16_t address;
    };
    const Case cases[] = {
        {":020000040002F8", true, HXR5_MCS_RECORD_EXTENDED_LINEAR_ADDRESS, 2, 2},
        {kData0, true, HXR5_MCS_RECORD_DATA, 16, 0},
        {kDataFFE0, true, HXR5_MCS_RECORD_DATA, 16, 0xFFE0},
        {kEOF, true, HXR5_MCS_RECORD_END_OF_FILE, 0, 0},
        {":020000021000EC", true, HXR5_MCS_RECORD_EXTENDED_SEGMENT_ADDRESS, 2, 0},
        {":0400000500000000F7", true, HXR5_MCS_RECORD_NONE, 4, 0},
        {"PACKAGE_NUMBER 17 DATE 2020/05/01", true, HXR5_MCS_RECORD_DATA, 0, 0x1234},  // no record: count 0
        {":", false, HXR5_MCS_RECORD_NONE, 0, 0x1234},
        {"", false, HXR5_MCS_RECORD_NONE, 0, 0x1234},
    };
    for (const Case& k : cases) {
        HXR5MCSRecord record;
        // Set to a value that none of the records holds, so the text line case can show that the
        // parser leaves the address alone when there is no record to take it from.
        record.address = 0x1234;
        EXPECT_EQ(CHXR5MCSfile::ParseRecordLine(k.line, record), k.ok) << k.line;
        EXPECT_EQ(record.recordType, k.kind) << k.line;
        // For a refused line only the return value and the kind count; the other fields are not
        // part of what is promised.
        if (k.ok) {
            EXPECT_EQ(record.byteCount, k.count) << k.line;
            EXPECT_EQ(record.address, k.address) << k.line;
        }
    }
}

// Pins the wording for each kind of bad line, and which problem is named when a line has several.
// The line with 15 data bytes has a wrong checksum as well, but its byte count is reported.
// Positions count from 1 with the colon included, so the 'X' after 1 + 8 + 20 good characters is
// at position 30. The shortest record has 11 characters: colon, count, address, type and checksum.
TEST(CHXR5MCSRecord, MalformedLinesAreNamed) {
    struct Case {
        const char* line;
        const char* problem;  // empty: a good line
    };
    const Case cases[] = {
        {kData0, ""},
        {":10000000000102030405060708090a0b0c0d0e0f78", ""},  // lower-case digits are digits
        {":10000000000102030405060708090A0B0C0D0E0F79", "has checksum 0x79, expected 0x78"},
        {":10000000000102030405060708090A0B0C0D0E78", "holds 15 data bytes, its byte count says 16"},
        {":1000000000010203040506070809XA0B0C0D0E0F78", "has 'X' at position 30, not a hexadecimal digit"},
        {":10000000000102030405060708090A0B0C0D0E0F7", "has an odd number of digits"},
        {":00000001F", "has 10 characters, a record has at least 11"},
        {"10000000000102030405060708090A0B0C0D0E0F78", "does not start with ':'"},
        {":0400000400000000F8", "is a type 04 record of 4 bytes, not 2"},
        {":01000001AA54", "is a type 01 record of 1 bytes, not 0"},
        {"", "is empty"},
    };
    for (const Case& k : cases) {
        std::string problem;
        EXPECT_EQ(CHXR5MCSfile::CheckRecordLine(k.line, problem), std::string(k.problem).empty()) << k.line;
        EXPECT_EQ(problem, k.problem) << k.line;
    }
    // MakeRecordLine must give the hand-written constants exactly, upper case and checksum
    // included. Data may be null when the count is 0, as for the end of file record.
    EXPECT_EQ(CHXR5MCSfile::MakeRecordLine(0, 0xFFF0, Counting(0x10, 16).data(), 16), kDataFFF0);
    EXPECT_EQ(CHXR5MCSfile::MakeRecordLine(1, 0, nullptr, 0), kEOF);
}

TEST_F(CHXR5MCSfileTest, ABadLineFailsTheOpenWithItsNumber) {
    const std::string path =
        dir.Write("bad.mcs", Lines({kELA0, kData0, ":10001000000102030405060708090A0B0C0D0E0F69", kEOF}));
    EXPECT_FALSE(mcs.Open(path));
    EXPECT_EQ(mcs.GetLastError(), "CHXR5MCSfile::ReadLines: line 3 has checksum 0x69, expected 0x68");
    // A failed open leaves no lines behind, not even the two good ones read before the bad one.
    EXPECT_EQ(mcs.LineCount(), 0u);
    // Only the first line may be text; an empty line between records is bad too.
    EXPECT_FALSE(OpenText(Lines({kELA0, "PACKAGE_NUMBER 1", kEOF})));
    EXPECT_EQ(mcs.GetLastError(), "CHXR5MCSfile::ReadLines: line 2 does not start with ':'");
    EXPECT_FALSE(OpenText(Lines({kELA0, "", kData0, kEOF})));
    EXPECT_EQ(mcs.GetLastError(), "CHXR5MCSfile::ReadLines: line 2 is empty");
    EXPECT_FALSE(mcs.Open(dir.PathOf("none.mcs")));
}

// Puts the bad line in the middle of a long run of good data records, where the line number has to
// come out right although the lines before it form one run.
TEST_F(CHXR5MCSfileTest, BadRecordsAmongManyNameTheirLine) {
    struct Case {
        const char* line;
        const char* problem;
    };
    const Case cases[] = {
        {":10020000000102030405060708090A0B0C0D0E0F77", "has checksum 0x77, expected 0x76"},
        {":10020000000102030405060708090A0B0C0D0E86", "holds 15 data bytes, its byte count says 16"},
        {":0400000400000000F8", "is a type 04 record of 4 bytes, not 2"},
        {":10020000000102030405060708090A0B0C0D0EG076", "has 'G' at position 40, not a hexadecimal digit"},
        {"PACKAGE_NUMBER 2", "does not start with ':'"},
        {"", "is empty"},
    };
    // Line 30 follows a text line, an address record and 27 data records in a row.
    const auto image = [](const char* bad, const char* end) {
        std::string text = std::string("PACKAGE_NUMBER 1 DATE 2024/02/29") + end + kELA0 + end;
        for (uint32_t i = 0; i < 27; ++i) {
            // Each record starts one value higher than the one before, so no two neighbours hold
            // the same data.
            const std::vector<uint8_t> data = Counting(uint8_t(i), 16);
            text += CHXR5MCSfile::MakeRecordLine(0, uint16_t(16 * i), data.data(), 16) + end;
        }
        // Good records follow the bad line, so the failure cannot come from the file ending there.
        return text + bad + end + kData0Next + end + kEOF + end;
    };
    for (const Case& k : cases) {
        // The messages must be the same for both line ends: a carriage return must not count as a
        // character of the record or turn up as a bad digit.
        for (const char* end : {"\n", "\r\n"}) {
            const std::string path = dir.Write("bad.mcs", image(k.line, end));
            const std::string expected = std::string("CHXR5MCSfile::ReadLines: line 30 ") + k.problem;
            EXPECT_FALSE(mcs.Open(path)) << k.line;
            EXPECT_EQ(mcs.GetLastError(), expected);
            EXPECT_EQ(mcs.LineCount(), 0u) << k.line;
            EXPECT_FALSE(mcs.OpenHeader(path)) << k.line;
            EXPECT_EQ(mcs.GetLastError(), expected);
        }
    }
}

TEST_F(CHXR5MCSfileTest, LinesReadBackAsTheyWereWritten) {
    // Runs of data records broken by a byte count, an address that jumps or
    // wraps, and lines in lower or mixed case; other record types between.
    const std::vector<uint8_t> full = Counting(0x40, 255);
    // 255 is the largest count the one-byte field can hold, which gives the longest possible
    // record line: 1 + 8 + 510 + 2 = 521 characters.
    const std::string longest = CHXR5MCSfile::MakeRecordLine(0, 0x0100, full.data(), full.size());
    const std::vector<std::string> lines = {
        "PACKAGE_NUMBER 5 DATE 2022/08/08",
        kELA0,
        kData0,
        kData10,
        ":08002000A0A1A2A3A4A5A6A7BC",
        ":10004000000102030405060708090A0B0C0D0E0F38",
        ":10005000000102030405060708090a0b0c0d0e0f28",
        ":10006000000102030405060708090A0b0C0d0E0f18",
        longest,
        kDataFFE0,
        kDataFFF0,
        kData0Next,
        ":020000021000EC",
        ":0400000300000000F9",
        ":0400000500000000F7",
        ":0200000401f405",
        kELA1F4,
        kInfo,
        kEOF,
    };
    for (const char* end : {"\n", "\r\n"}) {
        std::string text;
        for (const std::string& line : lines)
            text += line + end;
        ASSERT_TRUE(OpenText(text + end + end)) << mcs.GetLastError();  // empty lines at the end are dropped
        ASSERT_EQ(mcs.LineCount(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(mcs.Line(i), lines[i]) << i;
        // An index past the end gives an empty string, not an error.
        EXPECT_EQ(mcs.Line(lines.size()), "");
    }
}

// Bounds the memory of the line table for a full three-segment image. Each 16-byte record takes 45
// characters of text with its line end, about 553,000 in all, while the table must stay below
// 196,608 data bytes plus one byte for each record, 208,896 together.
TEST_F(CHXR5MCSfileTest, TheLineTableGrowsWithTheDataNotTheText) {
    std::string text;
    const std::vector<uint8_t> data = Counting(0x30, 16);
    for (uint16_t segment = 0; segment < 3; ++segment) {
        const uint8_t upper[2] = {0, uint8_t(segment)};
        text += CHXR5MCSfile::MakeRecordLine(4, 0, upper, 2) + "\r\n";
        // The counter is wider than the 16-bit address on purpose: a uint16_t would wrap from
        // 0xFFF0 to 0 and the loop would never end.
        for (uint32_t address = 0; address < 0x10000; address += 16)
            text += CHXR5MCSfile::MakeRecordLine(0, uint16_t(address), data.data(), 16) + "\r\n";
    }
    ASSERT_TRUE(OpenText(text + kEOF + "\r\n"));
    const size_t dataBytes = 3 * 0x10000;
    EXPECT_LT(mcs.LineTableBytes(), dataBytes + dataBytes / 16) << "text of " << text.size() << " bytes";
    EXPECT_GE(mcs.LineTableBytes(), dataBytes);
    // The text spans several of the blocks the file is read in: no line is lost or cut where they meet.
    EXPECT_EQ(mcs.LineCount(), 3 * 4097 + 1u);
    std::vector<uint8_t> bytes;
    uint16_t start = 1;
    // The three segments follow each other without a gap, so one call returns them as a single
    // partition.
    ASSERT_EQ(mcs.GetPartitionData(bytes, 0, start), dataBytes);
    for (size_t i = 0; i < bytes.size(); i += 16)
        ASSERT_TRUE(std::equal(data.begin(), data.end(), bytes.begin() + i)) << i;
}

// The search for a segment takes only address records written with upper-case digits. The image
// has segment 0x01F4 twice, first in lower case, and the data must come from the second one.
TEST_F(CHXR5MCSfileTest, FindsSegmentsByTheirUpperCaseRecord) {
    const std::string lowerCase = ":0200000401f405";
    ASSERT_TRUE(OpenText(
        Lines({"PACKAGE_NUMBER 17 DATE 2020/05/01", kELA0, kData0, lowerCase.c_str(), kInfo, kELA1F4, kInfo, kEOF})));
    EXPECT_TRUE(mcs.FindExtendedLinearAddressRecord(0x01F4));
    std::vector<uint8_t> bytes;
    uint16_t start = 0xFFFF;
    // The found record is the upper-case one, line 6 (index 5).
    EXPECT_EQ(mcs.GetPartitionData(bytes, 0x01F4, start), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "INFO");
    EXPECT_EQ(start, 0u);
    HXR5MCSRecord record;
    // Collecting stops on the record that ended the partition and leaves it as the current one,
    // here the end of file record.
    ASSERT_TRUE(mcs.GetCurrentRecord(record));
    EXPECT_EQ(record.recordType, HXR5_MCS_RECORD_END_OF_FILE);
    EXPECT_FALSE(mcs.FindExtendedLinearAddressRecord(0x0003));

    // The package number comes back with its keyword, the date without one.
    EXPECT_EQ(mcs.GetMCSPackageNumber(), "PACKAGE_NUMBER 17");
    EXPECT_EQ(mcs.GetMCSDate(), "2020/05/01");
}

// Shows where a partition starts and ends. Data goes on into the next segment when the address
// rises by one (0x0000 to 0x0001), but a jump to 0x01F4 ends it, and so does an end of file record
// even if more records follow. Data before the first address record belongs to segment 0. Records
// at 0x0000 and 0x0020 leave 16 bytes between them that read as 0xFF, so 48 bytes come out.
TEST_F(CHXR5MCSfileTest, PartitionsRunOnThroughTheNextSegment) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint8_t> bytes;
        uint16_t start;
    };
    std::vector<uint8_t> across = Counting(0, 48);
    std::vector<uint8_t> gap = Counting(0, 16);
    gap.insert(gap.end(), 16, 0xFF);
    gap.insert(gap.end(), gap.begin(), gap.begin() + 16);
    const Case cases[] = {
        {"across segments", Lines({kELA0, kDataFFE0, kDataFFF0, kELA1, kData0Next, kEOF}), across, 0xFFE0},
        {"ended by end of file", Lines({kELA0, kDataFFE0, kDataFFF0, kEOF, kELA1, kData0Next}), Counting(0, 32),
         0xFFE0},
        {"a gap is 0xFF", Lines({kELA0, kData0, kData20, kEOF}), gap, 0},
        {"no address record before segment 0", Lines({kData0, kData10, kEOF}),
         [] {
             std::vector<uint8_t> twice = Counting(0, 16);
             twice.insert(twice.end(), twice.begin(), twice.end());
             return twice;
         }(),
         0},
        {"another partition ends it", Lines({kELA0, kData0, kELA1F4, kInfo, kEOF}), Counting(0, 16), 0},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(OpenText(k.text)) << k.what << ": " << mcs.GetLastError();
        std::vector<uint8_t> bytes;
        // A start value that no case expects, so a call that forgets to set it fails the test.
        uint16_t start = 0x5555;
        EXPECT_EQ(mcs.GetPartitionData(bytes, 0, start), k.bytes.size()) << k.what;
        EXPECT_EQ(bytes, k.bytes) << k.what;
        EXPECT_EQ(start, k.start) << k.what;
    }
}

// With the last argument true, GetPartitionData goes on from where the last call stopped and
// ignores the segment passed in: 0 is given, yet the data of 0x01F4 and then 0x0200 arrives. It
// appends to the vector and returns the new total size, 16 + 4 = 20 for the second call.
TEST_F(CHXR5MCSfileTest, PartitionsAreWalkedOneAfterTheOther) {
    ASSERT_TRUE(OpenText(Lines({kELA0, kData0, kELA1F4, kInfo, kELA200, kData10, kEOF})));
    std::vector<uint8_t> bytes;
    uint16_t start = 0;
    EXPECT_EQ(mcs.GetPartitionData(bytes, 0, start), 16u);
    EXPECT_EQ(mcs.GetPartitionData(bytes, 0, start, true), 20u);  // appended: the information text
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.end()), "INFO");
    std::vector<uint8_t> tail;
    EXPECT_EQ(mcs.GetPartitionData(tail, 0, start, true), 16u);
    EXPECT_EQ(start, 0x0010);
    EXPECT_EQ(mcs.GetPartitionData(tail, 0, start, true), 0u);  // at the end of file: nothing more
    EXPECT_EQ(mcs.GetPartitionData(tail, 0x0300, start), 0u);   // no such segment
    // Neither of the two calls that returned 0 changed the bytes collected before.
    EXPECT_EQ(tail.size(), 16u);
}

// Within a partition each record must start at or above the end of the data before it. In the
// first case the record at 0x0010 fills up to 0x0020, so data at 0 is refused. In the second,
// segment 1 has filled up to 0x00010010 before segment 0 is selected again.
TEST_F(CHXR5MCSfileTest, DataRunningBackwardsIsRefused) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {Lines({kELA0, kData10, kData0, kEOF}), "line 3 places data at 0x00000000, below 0x00000020"},
        {Lines({kELA0, kData0, kData10, kData20, kELA1, kData0Next, kELA0, kData10, kEOF}),
         "line 8 places data at 0x00000010, below 0x00010010"},
    };
    for (const Case& k : cases) {
        // Open accepts these files, since each line is good by itself; the order of the addresses
        // is checked only when the data is collected.
        ASSERT_TRUE(OpenText(k.text)) << k.error;
        // The single byte 7 marks the caller's vector, to show that a refused partition leaves it
        // untouched.
        std::vector<uint8_t> bytes = {7};
        uint16_t start = 0;
        EXPECT_EQ(mcs.GetPartitionData(bytes, 0, start), 0u);
        EXPECT_EQ(bytes, std::vector<uint8_t>{7});
        EXPECT_EQ(mcs.GetLastError(),
                  std::string("CHXR5MCSfile::GetPartitionData: ") + k.error + " that earlier records filled");
    }
}

// The file has 200 lines and no end of file record. OpenHeader keeps the first 50 and adds that
// record itself, which makes 51, so later reads find a proper end. A full Open adds nothing and
// gives the 200 lines as they are.
TEST_F(CHXR5MCSfileTest, OpenHeaderReadsFiftyLinesAndEndsThem) {
    std::string text = Lines({"PACKAGE_NUMBER 3 DATE 2021/11/30", kELA0});
    for (int i = 0; i < 198; ++i)
        text += std::string(kData0) + "\n";
    const std::string path = dir.Write("long.mcs", text);
    ASSERT_TRUE(mcs.OpenHeader(path));
    EXPECT_EQ(mcs.LineCount(), 51u);
    EXPECT_EQ(mcs.Line(49), kData0);
    EXPECT_EQ(mcs.Line(50), kEOF);
    EXPECT_EQ(mcs.ReadLines(), 0u);  // the stream is closed again
    ASSERT_TRUE(mcs.Open(path));
    EXPECT_EQ(mcs.LineCount(), 200u);
    EXPECT_EQ(mcs.ReadLines(), 0u);
    EXPECT_EQ(mcs.GetMCSDate(), "2021/11/30");
}

// One byte above the limit is enough. The error has to come from Open itself, before ReadLines
// could complain about the content that fills the enlarged file.
TEST_F(CHXR5MCSfileTest, AFileAbove4GiBIsRefused) {
    const std::string path = dir.Write("huge.mcs", Lines({kELA0, kData0, kEOF}));
    std::filesystem::resize_file(path, (uint64_t(4) << 30) + 1);  // sparse
    EXPECT_FALSE(mcs.Open(path));
    EXPECT_EQ(mcs.GetLastError(),
              "CHXR5MCSfile::Open: mcsFile '" + path + "' is 4294967297 bytes, above the 4 GiB limit");
}

// The new image: the bitstream, the information text, and the old image from segment 0x0200 on.
class CHXR5MCSInsertTest : public CHXR5MCSfileTest {
protected:
    void SetUp() override {
        // 70004 bytes fill segment 0 (65,536) and leave 4,468 for segment 1: 279 full records and
        // one of 4 bytes. The line numbers in the tests below depend on this value.
        image.programLength = 70004;
        image.syncAt = 100;
        bitfile = dir.WriteBitfile("design.bit", image);
        source = dir.Write("old.mcs", Lines({"PACKAGE_NUMBER 9 DATE 2019/01/02", kELA0, kData0, kELA1F4, kInfo, kELA200,
                                             kData10, kData20, kEOF}));
        // Sends the new image into the string stream, so a test can look at what was written, or
        // see that nothing was.
        mcs.SetOutput(written);
    }
    std::vector<std::string> WrittenLines() const {
        std::vector<std::string> lines;
        std::istringstream in(written.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    HXR5BitTestImage image;
    std::string bitfile, source;
    std::ostringstream written;
};

// Follows the new image by line index: 0 is the address record, 1 to 4096 the records of segment
// 0, 4097 the next address record, and 4098 + 279 = 4377 the last one at 279 * 16 = 0x1170. The
// PACKAGE_NUMBER line and the old data of segment 0 are not carried over.
TEST_F(CHXR5MCSInsertTest, WritesTheBitstreamInformationAndTheImagesTail) {
    ASSERT_TRUE(mcs.InsertBitFile(bitfile, source, "Package 10\n")) << mcs.GetLastError();
    const std::vector<std::string> lines = WrittenLines();
    // Must stop the test when it fails, because the lines below index up to 4378.
    ASSERT_GT(lines.size(), 4378u);
    EXPECT_EQ(lines[0], kELA0);
    for (size_t i = 1; i <= 4096; ++i)
        ASSERT_EQ(lines[i].substr(0, 3), ":10") << i;
    EXPECT_EQ(lines[4096].substr(0, 9), ":10FFF000");
    EXPECT_EQ(lines[4097], kELA1);
    EXPECT_EQ(lines[4098].substr(0, 9), ":10000000");
    EXPECT_EQ(lines[4377].substr(0, 9), ":04117000");  // 280th record of segment 1: the last 4 bytes
    EXPECT_EQ(lines[4378], kELA1F4);

    // Information text, then the source lines from its segment 0x0200 on.
    const std::string info = mcs.GetInformationText();
    EXPECT_EQ(info.rfind("Generation Time: ", 0), 0u);
    EXPECT_NE(info.find("\tOriginal MCS Time: "), std::string::npos);
    EXPECT_EQ(info.substr(info.size() - 11), "Package 10\n");
    // Rounds up, since the last record may hold fewer than 16 bytes. The 4 added below are the
    // lines kept from the source: its 0x0200 address record, two data records and the end of file.
    const size_t infoRecords = (info.size() + 15) / 16;
    ASSERT_EQ(lines.size(), 4379 + infoRecords + 4);
    EXPECT_EQ(lines[4379 + infoRecords], kELA200);
    EXPECT_EQ(lines[4380 + infoRecords], kData10);
    EXPECT_EQ(lines.back(), kEOF);

    // Read back: the configuration data and the text come out of the new image.
    const std::string made = dir.Write("new.mcs", written.str());
    // A separate object reads the result, so nothing kept in mcs from the insert can help it pass.
    CHXR5MCSfile back;
    ASSERT_TRUE(back.Open(made)) << back.GetLastError();
    std::vector<uint8_t> bytes;
    uint16_t start = 1;
    EXPECT_EQ(back.GetPartitionData(bytes, 0, start), 70004u);
    EXPECT_EQ(bytes, image.Program());
    std::vector<uint8_t> text;
    EXPECT_EQ(back.GetPartitionData(text, 0x01F4, start), info.size());
    EXPECT_EQ(std::string(text.begin(), text.end()), info);
}

// Every check has to come before the first byte of output. The stream is never cleared between the
// cases, so output from any one of them would show up in the comparison.
TEST_F(CHXR5MCSInsertTest, FailuresWriteNothing) {
    const std::string noTail = dir.Write("notail.mcs", Lines({kELA0, kData0, kEOF}));
    HXR5BitTestImage tooBig = image;
    // The partition begins at 0x01F40000 = 32,768,000, so this program is exactly one byte too
    // long. The claimed length alone must be enough to refuse it.
    tooBig.programLength = CHXR5MCSfile::kInfoPartitionAddress + 1;  // claimed, not present
    tooBig.programWritten = 2000;
    const std::string big = dir.Write("big.bit", tooBig.Bytes());
    HXR5BitTestImage cut = image;
    cut.programWritten = 60000;
    const std::string shortFile = dir.Write("short.bit", cut.Bytes());

    struct Case {
        std::string bit, mcs, info, error;
    };
    const std::string where = "CHXR5MCSfile::InsertBitFile: ";
    const Case cases[] = {
        {bitfile, noTail, "", "FindExtendedLinearAddressRecord failed"},
        {bitfile, dir.PathOf("none.mcs"), "",
         where + "mcsFile '" + dir.PathOf("none.mcs") + "' not found (CHXR5MCSfile::Open: Unable to open mcsFile '" +
             dir.PathOf("none.mcs") + "')"},
        {dir.PathOf("none.bit"), source, "", where + "Bitfile '" + dir.PathOf("none.bit") + "' not found"},
        {big, source, "",
         where + "Bitfile '" + big + "' program of 32768001 bytes would run into the information partition at " +
             "0x01F40000"},
        {shortFile, source, "", where + " Invalid bitfile length, read 0 bytes, expected 70004"},
        {bitfile, source, std::string(CHXR5MCSfile::kInfoPartitionSize, 'i'), ""},  // error checked below
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(mcs.InsertBitFile(k.bit, k.mcs, k.info)) << k.error;
        if (!k.error.empty()) {
            EXPECT_EQ(mcs.GetLastError(), k.error);
        }
        EXPECT_EQ(written.str(), "") << k.error;
    }
    // This is the error of the last case in the table, so that case has to stay last. Its text
    // alone fills the partition exactly, and the generated lines put in front of it push it over
    // the limit.
    EXPECT_EQ(mcs.GetLastError().rfind(where + "Information text of ", 0), 0u) << mcs.GetLastError();
    EXPECT_NE(mcs.GetLastError().find(" bytes is larger than its 262144-byte partition"), std::string::npos);
}

// The caller's 69,800 characters alone pass 65,536, so the text needs a second address record,
// 0x01F5, and must still read back as one partition.
TEST_F(CHXR5MCSInsertTest, AnInformationTextAbove64KiBGetsItsOwnSegments) {
    const std::string info(70000 - 200, 'x');
    ASSERT_TRUE(mcs.InsertBitFile(bitfile, source, info)) << mcs.GetLastError();
    const std::string made = dir.Write("new.mcs", written.str());
    CHXR5MCSfile back;
    ASSERT_TRUE(back.Open(made)) << back.GetLastError();
    EXPECT_TRUE(back.FindExtendedLinearAddressRecord(0x01F5));
    std::vector<uint8_t> text;
    uint16_t start = 0;
    EXPECT_EQ(back.GetPartitionData(text, 0x01F4, start), mcs.GetInformationText().size());
    EXPECT_EQ(std::string(text.begin(), text.end()), mcs.GetInformationText());
}

}  // namespace
