/*
 * These tests build bitstream headers in memory, change them in one respect and compare what the
 * parser returns with exact expected values. An image is made by With, turned into bytes, perhaps
 * damaged by Cut or Poke, and handed to Parse, which gathers the result, the message and the
 * parser itself in one Parsed. The tests cover a good header, malformed ones, the UserID
 * parameter, text length limits, the reach of the sync word search and the reuse of one parser.
 * Expected offsets are computed from the image, so they follow changes to its default texts.
 */
#include "hxr5_bitfile_header_parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "hxr5_bitfile_test_support.h"
#include "zok_report_catcher_test_support.h"

namespace {

struct Parsed {
    bool ok;
    std::string message;
    HXR5BitfileHeaderParser parser;
};

void Parse(const std::vector<uint8_t>& bytes, Parsed& out) {
    std::ostringstream errors;
    HXR5Buffer buffer(bytes.data(), uint32_t(bytes.size()));
    out.ok = out.parser.ParseHeader(buffer, errors);
    out.message = errors.str();
}

// Takes its vector by value, so the caller's bytes stay intact for the next case. A length above
// the current size would append zeros instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

// The offset must lie inside the vector, because operator[] does not check it. Working on a copy
// is what lets calls be nested to change two bytes.
std::vector<uint8_t> Poke(std::vector<uint8_t> bytes, size_t offset, uint8_t value) {
    bytes[offset] = value;
    return bytes;
}

// Starts from the default image, which parses without error, so a case differs from a good header
// just by what its lambda sets.
HXR5BitTestImage With(const std::function<void(HXR5BitTestImage&)>& change) {
    HXR5BitTestImage image;
    change(image);
    return image;
}

std::string Str(uint32_t value) { return std::to_string(value); }

TEST(HXR5BitfileHeaderParser, ReadsEveryFieldOfAGoodHeader) {
    const HXR5BitTestImage image;
    Parsed p;
    Parse(image.Bytes(), p);
    ASSERT_TRUE(p.ok) << p.message;
    EXPECT_EQ(p.message, "");
    EXPECT_TRUE(p.parser.fValid);
    EXPECT_EQ(p.parser.fDesignText, image.design);
    // The design text keeps its parameters, while DesignName gives the leading part alone.
    EXPECT_EQ(p.parser.DesignName(), "tibu5_12bit");
    EXPECT_EQ(p.parser.fPartName, image.part);
    EXPECT_EQ(p.parser.fDate, "2023/07/14");
    EXPECT_EQ(p.parser.fTime, "09:41:27");
    EXPECT_EQ(p.parser.fProgramLength, image.programLength);
    EXPECT_EQ(p.parser.fProgramOffset, image.ProgramOffset());
    // The four fields below are the bytes of this value from the top down: 0x01, 0x00, 0x03 and
    // 0x02.
    EXPECT_EQ(p.parser.fUserID, 0x01000302u);
    EXPECT_EQ(p.parser.fDesignID, 1u);
    EXPECT_EQ(p.parser.fDesignVersion, 0u);
    EXPECT_EQ(p.parser.fBitfileID, 3u);
    EXPECT_EQ(p.parser.fBitfileVersion, 2u);
}

// One generated header per message the parser can give.
TEST(HXR5BitfileHeaderParser, EveryMalformedHeaderEndsInItsOneMessage) {
    const HXR5BitTestImage good;
    const std::vector<uint8_t> bytes = good.Bytes();
    // These offsets hold for the bytes of the unmodified image. A case with another design, date
    // or time shifts the tags behind it and has to ask its own image.
    const uint32_t b = good.TagOffset('b'), c = good.TagOffset('c'), d = good.TagOffset('d'), e = good.TagOffset('e');
    const uint32_t programAt = good.ProgramOffset();
    // The sync word lies inside the program but one position beyond the search. The expected
    // offset is that of tag e plus 1005: one byte for the tag, four for the length and 1000
    // searched positions.
    const HXR5BitTestImage late = With([](HXR5BitTestImage& i) {
        i.programLength = 1200;
        i.syncAt = 1000;
    });
    // With the sync position at 300 and a program of 200 bytes, the buffer ends first, so the
    // message names the buffer's size as the offset.
    const HXR5BitTestImage noSync = With([](HXR5BitTestImage& i) {
        i.programLength = 200;
        i.syncAt = 300;
    });
    // The program length is the four bytes after tag e. Clearing the first and last of them gives
    // zero because the two middle ones are already zero in the default image.
    const std::vector<uint8_t> zeroLength = Poke(Poke(bytes, e + 4, 0), e + 1, 0);
    // Keeps the 13-byte preamble and tag a, then adds six bytes: a design length of 0, tag b, a
    // length of 1 and one NUL. That makes the 20 bytes named in the expected message.
    std::vector<uint8_t> emptyDesign(bytes.begin(), bytes.begin() + 14);
    emptyDesign.insert(emptyDesign.end(), {0, 0, 'b', 0, 1, 0});

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // The cases follow the parser's path through the header, so each one must pass all checks
    // before its own. Lengths are big-endian: putting 0x02 at offset 14 raises the design length
    // by 0x200, to which the expected text adds the design and its NUL. Parameter texts appear in
    // lower case in the messages, whatever case the design used.
    const Case cases[] = {
        {"12 bytes", Cut(bytes, 12), "Failed, byte mismatch in first 13 bytes"},
        {"bad preamble", Poke(bytes, 5, 0x00), "Failed, byte mismatch in first 13 bytes"},
        {"preamble only", Cut(bytes, 13), "Failed, offset 13 is past end, length=13"},
        {"wrong tag a", Poke(bytes, 13, 0xE1), "Failed at byte offset 13, expected 0x61, instead got 0xE1"},
        {"no room for La", Cut(bytes, 15), "Failed fetching 2-byte segment starting at offset 14 from 15-byte header"},
        {"ends after La", Cut(bytes, 16), "Failed, offset 16 is past end, length=16"},
        {"La 0", emptyDesign, "Failed fetching 0-byte segment starting at offset 16 from 20-byte header"},
        {"La past end", Poke(bytes, 14, 0x02),
         "Failed fetching " + Str(0x200 + uint32_t(good.design.size() + 1)) +
             "-byte segment starting at offset 16 from " + Str(uint32_t(bytes.size())) + "-byte header"},
        {"7-char design", With([](HXR5BitTestImage& i) { i.design = "tibu5_1"; }).Bytes(),
         "Raw design 'tibu5_1' < 8 chars"},
        {"two UserIDs", With([](HXR5BitTestImage& i) { i.design = "tibu5;UserID=0x1;USERID=2"; }).Bytes(),
         "Raw design 'tibu5;UserID=0x1;USERID=2' has multiple 'UserID' params: 'userid=0x1', 'userid=2', ..."},
        {"UserID with two =", With([](HXR5BitTestImage& i) { i.design = "tibu5_12g;UserID=0x1=2"; }).Bytes(),
         "UserID 'userid=0x1=2' has 2 '=' chars"},
        {"UserID 0x", With([](HXR5BitTestImage& i) { i.design = "tibu5_12g;UserID=0x"; }).Bytes(),
         "UserID '0x' length=2 is too small"},
        {"UserID bad digit", With([](HXR5BitTestImage& i) { i.design = "tibu5_12g;UserID=0x12G4"; }).Bytes(),
         "Bad hex digit 'g' (0x0067) in UserID '12g4'"},
        {"design name starts with ;", With([](HXR5BitTestImage& i) { i.design = ";tibu5_12g"; }).Bytes(),
         "Bad design name in ';tibu5_12g', offset=16, headerLength=" +
             Str(uint32_t(With([](HXR5BitTestImage& i) { i.design = ";tibu5_12g"; }).Bytes().size()))},
        {"ends after design", Cut(bytes, b), "Failed, offset " + Str(b) + " is past end, length=" + Str(b)},
        {"wrong tag b", Poke(bytes, b, 'B'), "Failed at byte offset " + Str(b) + ", expected 0x62, instead got 0x42"},
        {"wrong tag c", Poke(bytes, c, 0), "Failed at byte offset " + Str(c) + ", expected 0x63, instead got 0x00"},
        {"date with dashes", With([](HXR5BitTestImage& i) { i.date = "2023-01-01"; }).Bytes(),
         "Expected '/' at 4 in '2023-01-01'"},
        {"short date", With([](HXR5BitTestImage& i) { i.date = "2023/1/1"; }).Bytes(),
         "10-byte date expected, instead got 8-char '2023/1/1'"},
        {"letter in date", With([](HXR5BitTestImage& i) { i.date = "2023/0a/01"; }).Bytes(),
         "Expected digit at 6 in '2023/0a/01'"},
        {"wrong tag d", Poke(bytes, d, 'e'), "Failed at byte offset " + Str(d) + ", expected 0x64, instead got 0x65"},
        {"short time", With([](HXR5BitTestImage& i) { i.time = "9:41:27"; }).Bytes(),
         "8-byte time expected, instead got 7-char '9:41:27'"},
        {"time with dots", With([](HXR5BitTestImage& i) { i.time = "09.41.27"; }).Bytes(),
         "Expected ':' at 2 in '09.41.27'"},
        {"letter in time", With([](HXR5BitTestImage& i) { i.time = "09:41:2x"; }).Bytes(),
         "Expected digit at 7 in '09:41:2x'"},
        {"wrong tag e", Poke(bytes, e, 'f'), "Failed at byte offset " + Str(e) + ", expected 0x65, instead got 0x66"},
        {"no room for length", Cut(bytes, e + 3),
         "Failed fetching 4-byte segment starting at offset " + Str(e + 1) + " from " + Str(e + 3) + "-byte header"},
        {"program length 0", zeroLength, "Non-zero program size expected"},
        {"ends after length", Cut(bytes, programAt),
         "Failed, offset " + Str(programAt) + " is past end, length=" + Str(programAt)},
        {"sync word too late", late.Bytes(),
         "Failed at byte offset " + Str(late.TagOffset('e') + 1005) + ", missing signature"},
        {"buffer ends before sync", noSync.Bytes(),
         "Failed at byte offset " + Str(uint32_t(noSync.Bytes().size())) + ", missing signature"},
        {"sync word cut by the end", Cut(bytes, programAt + good.syncAt + 7),
         "Failed at byte offset " + Str(programAt + good.syncAt + 7) + ", missing signature"},
    };
    // Failures must reach the debug report as well as the stream, so the firmware unit is switched
    // on before the first parse.
    ZOKReportCatcher reports;
    reports.Enable(ZOK_DebugUnit_Firmware);
    ASSERT_TRUE(reports.Ready());
    for (const Case& k : cases) {
        const std::string logged = "HXR5BitfileHeaderParser::ParseHeader: " + k.message;
        // The counts add up over the loop and the first two cases share one message, so the check
        // is for an increase of one, not for a total.
        const int before = reports.Count(logged);
        Parsed p;
        Parse(k.bytes, p);
        EXPECT_FALSE(p.ok) << k.what;
        EXPECT_FALSE(p.parser.fValid) << k.what;
        EXPECT_EQ(p.message, k.message) << k.what;
        EXPECT_EQ(reports.Count(logged), before + 1) << k.what;
    }
}

// The parameter name matches in any case, and other parameters beside it are ignored. For
// 0x0102FE03 the fields are 1, 2, 0xFE and 3; a design without the parameter parses well and gives
// zero in all of them.
TEST(HXR5BitfileHeaderParser, UserIDValuesSplitIntoTheirFourBytes) {
    struct Case {
        const char* design;
        uint32_t userID;
    };
    const Case cases[] = {
        {"tibu5_8k;UserID=0xAB", 0xAB},
        {"tibu5_8k;userid=abc", 0xABC},  // without 0x it is hexadecimal all the same
        {"tibu5_8k;USERID=0X0102FE03;PARTIAL=TRUE", 0x0102FE03},
        {"tibu5_8k;UserID=123456789", 0xFFFFFFFF},  // beyond 32 bits saturates
        {"tibu5_8k", 0},                            // 8 characters and no parameter
        {"tibu5_8k;CLEAR=TRUE", 0},
    };
    for (const Case& k : cases) {
        Parsed p;
        Parse(With([&](HXR5BitTestImage& i) { i.design = k.design; }).Bytes(), p);
        ASSERT_TRUE(p.ok) << k.design << ": " << p.message;
        EXPECT_EQ(p.parser.fUserID, k.userID) << k.design;
        EXPECT_EQ(p.parser.fDesignID, k.userID >> 24) << k.design;
        EXPECT_EQ(p.parser.fDesignVersion, (k.userID >> 16) & 0xFF) << k.design;
        EXPECT_EQ(p.parser.fBitfileID, (k.userID >> 8) & 0xFF) << k.design;
        EXPECT_EQ(p.parser.fBitfileVersion, k.userID & 0xFF) << k.design;
        EXPECT_EQ(p.parser.DesignName(), "tibu5_8k") << k.design;
    }
}

TEST(HXR5BitfileHeaderParser, TextsStopAtNulFieldEndOrCap) {
    // An 11-character date without NUL is cut to its first 10 characters.
    Parsed p;
    Parse(With([](HXR5BitTestImage& i) {
              i.date = "2024/02/29Z";
              i.nulTerminated = false;
          }).Bytes(),
          p);
    ASSERT_TRUE(p.ok) << p.message;
    EXPECT_EQ(p.parser.fDate, "2024/02/29");
    EXPECT_EQ(p.parser.fDesignText, HXR5BitTestImage().design);

    // A 200-character part name keeps 128; the fields after it are still found.
    Parsed longPart;
    // The kept text is capped, but the parser still moves on by the field's stored length. The
    // time read correctly afterwards proves that; advancing by 128 would land inside the part
    // name.
    Parse(With([](HXR5BitTestImage& i) { i.part = std::string(200, 'x'); }).Bytes(), longPart);
    ASSERT_TRUE(longPart.ok) << longPart.message;
    EXPECT_EQ(longPart.parser.fPartName, std::string(128, 'x'));
    EXPECT_EQ(longPart.parser.fTime, "09:41:27");
}

TEST(HXR5BitfileHeaderParser, SyncWordIsFoundAtTheLastSearchedPosition) {
    // Position 999 is found here and position 1000 fails in the malformed cases, so together they
    // pin the limit from both sides. The program length of 1100 leaves room for the whole sync
    // word.
    const HXR5BitTestImage image = With([](HXR5BitTestImage& i) {
        i.programLength = 1100;
        i.syncAt = 999;
    });
    Parsed p;
    Parse(image.Bytes(), p);
    EXPECT_TRUE(p.ok) << p.message;
}

// One parser is used twice on purpose. The bad date stops the first parse after the UserID and
// part name are stored but before the date is. The second design has no UserID, so a value left
// over from the first parse would show up as a nonzero fUserID.
TEST(HXR5BitfileHeaderParser, AFailedParseKeepsTheFieldsReachedAndTheNextParseStartsAfresh) {
    HXR5BitfileHeaderParser parser;
    std::ostringstream errors;
    const std::vector<uint8_t> badDate = With([](HXR5BitTestImage& i) { i.date = "2023-01-01"; }).Bytes();
    EXPECT_FALSE(parser.ParseHeader(HXR5Buffer(badDate.data(), uint32_t(badDate.size())), errors));
    EXPECT_EQ(parser.fUserID, 0x01000302u);
    EXPECT_EQ(parser.fPartName, HXR5BitTestImage().part);
    EXPECT_EQ(parser.fDate, "");

    const std::vector<uint8_t> plain = With([](HXR5BitTestImage& i) { i.design = "maglen_88"; }).Bytes();
    // A fresh stream is needed because the first one already holds the date error.
    std::ostringstream second;
    EXPECT_TRUE(parser.ParseHeader(HXR5Buffer(plain.data(), uint32_t(plain.size())), second));
    EXPECT_EQ(second.str(), "");
    EXPECT_EQ(parser.fUserID, 0u);
    EXPECT_EQ(parser.fDesignID, 0u);
    EXPECT_EQ(parser.fDate, "2023/07/14");
}

}  // namespace
