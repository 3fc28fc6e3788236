#include "zok_log_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "zok_string.h"

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

// Whether `shown` is text a terminal shows as it is: valid UTF-8 (read by
// the base library's own decoder) without a C0 control, DEL or a C1 control.
::testing::AssertionResult isInert(const std::string& shown) {
    std::wstring wide;
    if (!ZOKString::ToWString(shown, wide))
        return ::testing::AssertionFailure() << "not UTF-8: " << shown;
    for (wchar_t c : wide)
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return ::testing::AssertionFailure() << "control character " << uint32_t(c) << " in " << shown;
    return ::testing::AssertionSuccess();
}

TEST(ZOKLogText, EscapesControlsAndReplacesWhatIsNoUtf8) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        // A card's serial of escape sequence and line break; a file's value
        // of the same; a file's bytes that are no UTF-8 (the 8-bit control
        // sequence introducer 0x9B, and 0xFF).
        {"Q\x1b[31m\n[ERROR]", "Q\\u001b[31m\\n[ERROR]"},
        {"/tmp/x\x1b[31mRED\n[ERROR] forged line", "/tmp/x\\u001b[31mRED\\n[ERROR] forged line"},
        {"ok\x9b"
         "31mRED",
         "ok" + kFFFD + "31mRED"},
        {"ok\xff", "ok" + kFFFD},
        // JSON's short escapes, the other C0 controls as \u00XX, DEL and the
        // C1 controls also when validly encoded (CSI as U+009B).
        {std::string("a\0b", 3), "a\\u0000b"},
        {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        {"\x01\x1f\x7f", "\\u0001\\u001f\\u007f"},
        {"\xc2\x80\xc2\x9b"
         "31m\xc2\x9f",
         "\\u0080\\u009b31m\\u009f"},
        // A backslash of the text is no escape; double quotes stay.
        {"a\\nb", "a\\\\nb"},
        {"say \"hi\"", "say \"hi\""},
        // Characters are kept: the first after the C1 controls (U+00A0), é,
        // €, an emoji, the last code point.
        {"\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
         "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
        {"TibuIP25G_QX0001ZOK0000042", "TibuIP25G_QX0001ZOK0000042"},
        {"", ""},
        // Not UTF-8: one U+FFFD for each maximal part of a sequence.
        {"\x80\xbf", kFFFD + kFFFD},                          // continuation bytes alone
        {"\xc0\xaf", kFFFD + kFFFD},                          // overlong '/'
        {"\xe0\x80\x80", kFFFD + kFFFD + kFFFD},              // overlong NUL
        {"\xed\xa0\x80", kFFFD + kFFFD + kFFFD},              // a surrogate
        {"\xf4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},  // above U+10FFFF
        {"\xe2\x82", kFFFD},                                  // cut short at the end
        {"\xe2\x82"
         "A",
         kFFFD + "A"},                      // cut short by a character
        {"\xf0\x9f\x98\n", kFFFD + "\\n"},  // ... by a control
        {"\xf5\xfe", kFFFD + kFFFD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZOKLogText::Escape(c.text), c.escaped);
        EXPECT_TRUE(isInert(ZOKLogText::Escape(c.text)));
    }
}

TEST(ZOKLogText, QuotesAValueAsAJsonStringCutAfter256BytesWithItsLengthSaid) {
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"/tmp/x\x1b[31mRED\n", "\"/tmp/x\\u001b[31mRED\\n\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"", "\"\""},
        {std::string(256, 'a'), "\"" + std::string(256, 'a') + "\""},
        {std::string(900000, 'a'), "\"" + std::string(256, 'a') + "\"... (900000 bytes)"},
        // The cut falls before a character, never inside one...
        {std::string(255, 'a') + "\xc3\xa9" + "b", "\"" + std::string(255, 'a') + "\"... (258 bytes)"},
        // ... and counts the text's bytes, not the escapes shown for them.
        {std::string(300, '\n'), "\"" +
                                     [] {
                                         std::string s;
                                         for (int i = 0; i < 256; ++i)
                                             s += "\\n";
                                         return s;
                                     }() +
                                     "\"... (300 bytes)"},
        // Bytes that are no UTF-8 are each a part of their own.
        {std::string(300, '\x80'), "\"" +
                                       [] {
                                           std::string s;
                                           for (int i = 0; i < 256; ++i)
                                               s += kFFFD;
                                           return s;
                                       }() +
                                       "\"... (300 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(ZOKLogText::Quote(c.text), c.quoted);
    }
    EXPECT_EQ(ZOKLogText::Quote("abcdef", 3), "\"abc\"... (6 bytes)");
    // Escape cuts only when asked, and then the same way.
    EXPECT_EQ(ZOKLogText::Escape(std::string(900000, 'k')), std::string(900000, 'k'));
    EXPECT_EQ(ZOKLogText::Escape(std::string(900000, 'k') + "\x1b", 4), "kkkk... (900001 bytes)");
    EXPECT_EQ(ZOKLogText::Escape("ab\xe2\x82\xac", 4), "ab... (5 bytes)");
}

// Whatever the bytes, what is shown is inert text, and what was valid UTF-8
// without escapes comes out as it went in.
TEST(ZOKLogText, AnyBytesComeOutAsInertText) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_TRUE(isInert(ZOKLogText::Escape(one))) << b;
        EXPECT_TRUE(isInert(ZOKLogText::Quote(one))) << b;
    }
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 40);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += static_cast<char>(byte(random));
        const std::string shown = ZOKLogText::Escape(text);
        ASSERT_TRUE(isInert(shown)) << ::testing::PrintToString(text);
        ASSERT_TRUE(isInert(ZOKLogText::Quote(text, 7))) << ::testing::PrintToString(text);
        std::wstring wide;
        if (ZOKString::ToWString(text, wide) && text.find('\\') == std::string::npos && isInert(text)) {
            ASSERT_EQ(shown, text);
        }
    }
}

}  // namespace
