/*
 * Checks address parsing, word conversion and last-octet arithmetic through the public interface.
 * The two parsing tests run tables of texts through the lenient and strict forms, comparing both
 * the result code and the address left behind. The arithmetic test carries its addresses from step
 * to step, so the order of its calls matters.
 */
#include "ipv4_address.h"

#include <gtest/gtest.h>

TEST(IPv4AddressTest, ParsesDottedDecimal) {
    struct Case {
        const char* text;
        IPv4Address::ParseResult result;
        const char* expected;
    };
    // The field 99999999999 is past 32 bits, so it shows that a long run of digits is reported as
    // too large instead of wrapping.
    const Case cases[] = {
        {"100.127.254.0", IPv4Address::ParseResult::Ok, "100.127.254.0"},
        {"  10.1.2.3", IPv4Address::ParseResult::Ok, "10.1.2.3"},
        {"10.1.2.3x", IPv4Address::ParseResult::Ok, "10.1.2.3"},
        {"10.1.2", IPv4Address::ParseResult::Malformed, "0.0.0.0"},
        {"", IPv4Address::ParseResult::Malformed, "0.0.0.0"},
        {"no address", IPv4Address::ParseResult::Malformed, "0.0.0.0"},
        {"255.255.255.255", IPv4Address::ParseResult::Ok, "255.255.255.255"},
        {"10.1.2.256", IPv4Address::ParseResult::OutOfRange, "0.0.0.0"},
        {"300.1.1.1", IPv4Address::ParseResult::OutOfRange, "0.0.0.0"},
        {"10.1.99999999999.1", IPv4Address::ParseResult::OutOfRange, "0.0.0.0"},
        {"10.-1.2.3", IPv4Address::ParseResult::OutOfRange, "0.0.0.0"},
    };
    for (const Case& c : cases) {
        // Starts from a nonzero address, so a failed parse that left the output untouched would be
        // caught.
        IPv4Address a(std::string("9.9.9.9"));
        EXPECT_EQ(IPv4Address::parse(c.text, a), c.result) << c.text;
        EXPECT_EQ(a.toString(), c.expected) << c.text;
        EXPECT_EQ(IPv4Address(c.text).toString(), c.expected) << c.text;
    }
    EXPECT_TRUE(IPv4Address().isZero());
    EXPECT_FALSE(IPv4Address("0.0.0.1").isZero());
}

TEST(IPv4AddressTest, WordForms) {
    const IPv4Address a("100.127.254.1");
    // 100, 127, 254 and 1 are 0x64, 0x7F, 0xFE and 0x01; the network word below holds the same
    // bytes reversed.
    EXPECT_EQ(a.toHostOrder(), 0x647FFE01u);
    // In memory a socket address word holds the first octet first.
    EXPECT_EQ(IPv4Address::fromNetworkWord(0x01FE7F64u), a);
    EXPECT_EQ(a.toNetworkWord(), 0x01FE7F64u);
}

TEST(IPv4AddressTest, LastOctetArithmetic) {
    IPv4Address a("100.127.254.252");
    // 252 + 4 is 256, one past the limit, while adding 3 lands exactly on 255.
    EXPECT_FALSE(a.incrementLastOctet(4));
    EXPECT_EQ(a.toString(), "100.127.254.252");
    EXPECT_TRUE(a.incrementLastOctet(3));
    EXPECT_EQ(a.toString(), "100.127.254.255");

    IPv4Address b("100.127.254.2");
    EXPECT_FALSE(b.decrementLastOctet(3));
    EXPECT_EQ(b.toString(), "100.127.254.2");
    EXPECT_TRUE(b.decrementLastOctet(2));
    EXPECT_EQ(b.toString(), "100.127.254.0");
    // The last octet is 0 by now, so this tries the largest possible step from the lowest value.
    EXPECT_FALSE(b.incrementLastOctet(0xFFFFFFFFu));
}

TEST(IPv4AddressTest, StrictFormIsFourPlainNumbersAndNothingElse) {
    using R = IPv4Address::ParseResult;
    // Texts are std::string, with an explicit length of 18 for the one holding a NUL, so that the
    // bytes after it reach the parser; a plain C string would end at the NUL and read as a good
    // address.
    const std::pair<std::string, R> cases[] = {
        {"100.127.254.6", R::Ok},
        {"0.0.0.0", R::Ok},
        {"255.255.255.255", R::Ok},
        {" 100.127.254.10", R::Malformed},
        {"100.127.254.10 ", R::Malformed},
        {"100.127.254.018", R::Malformed},  // a leading zero reads as octal elsewhere
        {"100.127.254.6 ; rm -rf /", R::Malformed},
        {std::string("100.127.254.6\0junk", 18), R::Malformed},
        {"10.1.2.3x", R::Malformed},
        {"+10.1.2.3", R::Malformed},
        {"10.1.2", R::Malformed},
        {"1234.1.1.1", R::Malformed},
        {"", R::Malformed},
        {"10.1.2.256", R::OutOfRange},
    };
    for (const auto& [text, result] : cases) {
        IPv4Address a(std::string("9.9.9.9"));
        EXPECT_EQ(IPv4Address::parseStrict(text, a), result) << text;
        // An accepted text must print back unchanged, since the strict form allows just one
        // spelling of each address.
        EXPECT_EQ(a.toString(), result == R::Ok ? text : "0.0.0.0") << text;
    }
}
