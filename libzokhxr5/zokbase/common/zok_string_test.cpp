/*
 * Checks ZOKString against tables of literal inputs and exact results, then a few single cases for
 * what a table fits badly. The in-place helpers work on a fresh copy of the text, and their
 * returned reference is what gets compared. Output arguments start with junk ("stale", 77, 'z'
 * bytes), so a helper that leaves them unwritten, or writes past its bound, shows up. Most inputs
 * sit on an edge: empty text, a separator at either end, 32-bit overflow, malformed UTF-8.
 */
#include "zok_string.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Pieces = std::vector<std::string>;

TEST(ZOKString, SplitKeepsEmptyPiecesAndSplitCharDropsTheEmptyString) {
    struct Case {
        const char* text;
        Pieces split;
        Pieces splitChar;
    };
    // A separator at either end yields an empty piece there, so "a,b," has three pieces. The two
    // functions differ in the "" row alone: one empty piece against none.
    const Case cases[] = {
        {"a,b", {"a", "b"}, {"a", "b"}}, {"a,b,", {"a", "b", ""}, {"a", "b", ""}},
        {",a", {"", "a"}, {"", "a"}},    {"", {""}, {}},
        {",", {"", ""}, {"", ""}},       {"a,,b", {"a", "", "b"}, {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZOKString::Split(c.text, ","), c.split) << c.text;
        EXPECT_EQ(ZOKString::SplitChar(c.text, ','), c.splitChar) << c.text;
        // The form with an output vector must replace the old content, not append to it.
        Pieces out = {"stale"};
        ZOKString::SplitChar(c.text, ',', out);
        EXPECT_EQ(out, c.splitChar) << c.text;
    }
    // The four colons are two adjacent separators, which leaves one empty piece between b and c.
    EXPECT_EQ(ZOKString::Split("a::b::::c", "::"), (Pieces{"a", "b", "", "c"}));
    EXPECT_EQ(ZOKString::Split("abc", ""), (Pieces{"abc"}));
}

TEST(ZOKString, ReplaceNeverSearchesTheInsertedText) {
    struct Case {
        const char *text, *search, *replacement, *expected;
    };
    // The first two rows catch rescanning: "aaaa" has two separate matches and gives "aa", which a
    // second look would shrink to "a"; replacing "a" by "aa" would never end if inserted text were
    // searched.
    const Case cases[] = {
        {"aaaa", "aa", "a", "aa"},          {"aa", "a", "aa", "aaaa"}, {"abc", "", "x", "abc"},
        {"a.b.c", ".", "\\.", "a\\.b\\.c"}, {"xyx", "x", "", "y"},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        // The address comparison shows that the result is the argument itself and not a copy.
        EXPECT_EQ(&ZOKString::Replace(s, c.search, c.replacement), &s);
        EXPECT_EQ(s, c.expected) << c.text << " / " << c.search;
    }
}

TEST(ZOKString, StripRemovesSetBytesFromBothEnds) {
    struct Case {
        const char *text, *expected;
    };
    // Text made up wholly of set bytes becomes empty, while blanks between other characters stay.
    const Case cases[] = {
        {" \t x \r\n", "x"}, {" \t\r\n ", ""}, {"", ""}, {"a b", "a b"}, {"\nkey = value\t", "key = value"},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        EXPECT_EQ(ZOKString::Strip(s, ZOKString::WhiteSpace()), c.expected);
    }
    std::string s = "xxaxbxx";
    EXPECT_EQ(ZOKString::Strip(s, "x"), "axb");
    // The literal is in two parts because a hex escape takes every hex digit after it, and 'a' is
    // one: "\xffa" would be a single escape too large for a char. The byte 0xFF itself is negative
    // where char is signed and must still match the set.
    std::string high =
        "\xff"
        "a\xff";
    EXPECT_EQ(ZOKString::Strip(high, "\xff"), "a");
}

TEST(ZOKString, ToIntAndToUIntReadLikeA32BitStrtoul) {
    struct Case {
        const char* text;
        int base;
        int32_t asInt;
        uint32_t asUInt;
        size_t end;
    };
    // A minus sign wraps modulo 2^32, so "-5" is 4294967291 unsigned. A magnitude over 32 bits
    // saturates and ignores the sign: "-99999999999" gives 4294967295, not 1, yet all 12 bytes
    // count as consumed. "  42abc" ends at 4, two blanks plus two digits. "0x" without a digit
    // after it reads only the 0, so it ends at 1. Base 1 is invalid and reads nothing.
    const Case cases[] = {
        {"-5", 10, -5, 4294967291u, 2},
        {"ff", 16, 255, 255, 2},
        {"xyz", 10, 0, 0, 0},
        {"99999999999", 10, -1, 4294967295u, 11},
        {"-99999999999", 10, -1, 4294967295u, 12},
        {"4294967295", 10, -1, 4294967295u, 10},
        {"  42abc", 10, 42, 42, 4},
        {"0x1F", 0, 31, 31, 4},
        {"0x1F", 16, 31, 31, 4},
        {"010", 0, 8, 8, 3},
        {"0x", 0, 0, 0, 1},
        {"", 10, 0, 0, 0},
        {"12", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // No row expects 77, so the offset has to be written even when no digit was read.
        size_t end = 77;
        EXPECT_EQ(ZOKString::ToInt(c.text, &end, c.base), c.asInt) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
        EXPECT_EQ(ZOKString::ToUInt(c.text, nullptr, c.base), c.asUInt) << c.text;
    }
}

TEST(ZOKString, SafeCopyAlwaysTerminatesWithinTheDestination) {
    char dst[8];
    std::memset(dst, 'z', sizeof dst);
    // min(4, 1 - 1) is 0: only the NUL is stored, and dst[1] must keep its 'z'.
    ZOKString::SafeCopy(dst, "abc", 4, 1);
    EXPECT_EQ(dst[0], '\0');
    EXPECT_EQ(dst[1], 'z');

    std::memset(dst, 'z', sizeof dst);
    // min(12, 8 - 1) is 7, so seven letters fit and the NUL takes the last byte.
    ZOKString::SafeCopy(dst, "abcdefghijk", 12, sizeof dst);
    EXPECT_STREQ(dst, "abcdefg");

    std::memset(dst, 'z', sizeof dst);
    // min(5, 7) is 5: "ab" is padded with zeros up to index 4 as strncpy does, the NUL goes to
    // index 5, and index 6 stays untouched.
    ZOKString::SafeCopy(dst, "ab", 5, sizeof dst);
    EXPECT_EQ(std::string(dst, 6), std::string("ab\0\0\0\0", 6));
    EXPECT_EQ(dst[6], 'z');

    EXPECT_EQ(ZOKString::SafeCopy(nullptr, "ab", 3, 8), nullptr);
    EXPECT_EQ(ZOKString::SafeCopy(dst, nullptr, 3, 8), dst);
    EXPECT_STREQ(dst, "");
}

TEST(ZOKString, ToWStringDecodesAndRejectsMalformedText) {
    std::wstring w = L"stale";
    ASSERT_TRUE(ZOKString::ToWString("a\xc3\xa9\xe2\x82\xac", w));
    EXPECT_EQ(w, (std::wstring{L'a', wchar_t(0xE9), wchar_t(0x20AC)}));
    ASSERT_TRUE(ZOKString::ToWString("\xf0\x9f\x98\x80", w));
    // With a 16-bit wchar_t this code point takes two elements, so the single-element check
    // applies only to 32 bits.
    if (sizeof(wchar_t) == 4) {
        EXPECT_EQ(w, (std::wstring{wchar_t(0x1F600)}));
    }

    // In order: a stray continuation byte, a truncated sequence, a bad continuation, '/' in
    // overlong two-byte and three-byte form, the surrogate U+D800, U+110000, a five-byte lead, and
    // valid text before a bad byte. The last shows that characters already decoded are dropped
    // too.
    for (const char* bad : {"\x80", "\xc3", "\xc3\x28", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                            "\xf8\x88\x80\x80\x80", "ok\xff"}) {
        w = L"stale";
        EXPECT_FALSE(ZOKString::ToWString(bad, w)) << bad;
        EXPECT_TRUE(w.empty());
    }
}

TEST(ZOKString, FromWStringEncodesAndRoundTrips) {
    // One character of each UTF-8 length from one to four bytes.
    const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";  // a, e acute, euro, emoji
    std::wstring wide;
    ASSERT_TRUE(ZOKString::ToWString(text, wide));
    EXPECT_EQ(ZOKString::FromWString(wide), text);
    EXPECT_EQ(ZOKString::FromWString(L""), "");
    // A lone surrogate is no code point.
    EXPECT_EQ(ZOKString::FromWString(std::wstring{L'x', wchar_t(0xD800), L'y'}), "x\xef\xbf\xbdy");
}

TEST(ZOKString, NumberTextAndSmallPredicates) {
    EXPECT_EQ(ZOKString::ToString(int32_t(-42)), "-42");
    EXPECT_EQ(ZOKString::ToString(uint32_t(4294967295u)), "4294967295");
    EXPECT_EQ(ZOKString::ToString(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(ZOKString::ToString(UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(ZOKString::ToString(1.5), "1.500000");
    EXPECT_EQ(ZOKString::ToString(-0.25f), "-0.250000");
    // The integer part has 21 digits, more than any 64-bit integer, and must appear without an
    // exponent.
    EXPECT_EQ(ZOKString::ToString(1e20), "100000000000000000000.000000");

    EXPECT_FALSE(ZOKString::IsHexDigit('g'));
    EXPECT_TRUE(ZOKString::IsHexDigit('F'));
    // A lookup that also searched the terminator of the digit string would wrongly accept NUL.
    EXPECT_FALSE(ZOKString::IsHexDigit('\0'));
    EXPECT_EQ(ZOKString::HexDigits().size(), 22u);
    EXPECT_EQ(ZOKString::WhiteSpace(), " \t\n\r");

    EXPECT_TRUE(ZOKString::StartsWith("abc", ""));
    EXPECT_TRUE(ZOKString::StartsWith("abc", "ab"));
    EXPECT_FALSE(ZOKString::StartsWith("ab", "abc"));
    EXPECT_TRUE(ZOKString::FirstCharIs("-x", '-'));
    // Empty text has no first character; reading str[0] would yield the terminator and match.
    EXPECT_FALSE(ZOKString::FirstCharIs("", '\0'));

    std::string mixed = "Ab-\xc9z";
    // Lower changes mixed itself, so Upper starts from the lowered text. Byte 0xC9 is outside
    // ASCII and survives both.
    EXPECT_EQ(ZOKString::Lower(mixed), "ab-\xc9z");
    EXPECT_EQ(ZOKString::Upper(mixed), "AB-\xc9Z");

    EXPECT_EQ(ZOKString::Join({}, ", "), "");
    EXPECT_EQ(ZOKString::Join({"a", "", "c"}, ", "), "a, , c");
    // std::set iterates in sorted order, so the order of insertion does not show.
    EXPECT_EQ(ZOKString::JoinSet({"b", "a", "c"}, "|"), "a|b|c");
}

}  // namespace
