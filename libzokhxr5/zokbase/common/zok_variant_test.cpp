/*
 * Runs one table of variants, covering every type code and the empty variant, through GetType,
 * AsString and AsUInt32.
 */
#include "zok_variant.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ZOKVariant, ConvertsEveryTypeToTextAndToUInt32) {
    struct Case {
        ZOKVariant value;
        uint32_t type;
        const char* text;
        uint32_t number;
    };
    // The numbers show the low 32 bits: 4294967303.0 leaves 7, and -5000000000 plus 2^33 is
    // 3589934592, or 0xD5FA0E00. 1e300 first saturates at INT64_MAX, whose low half is 0xFFFFFFFF.
    const Case cases[] = {
        {ZOKVariant(true), 1, "true", 1},
        {ZOKVariant(false), 1, "false", 0},
        {ZOKVariant(1.5f), 2, "1.500000", 1},
        {ZOKVariant(-2.75), 3, "-2.750000", 0xFFFFFFFE},
        {ZOKVariant(4294967296.0 + 7), 3, "4294967303.000000", 7},
        {ZOKVariant(int8_t(-1)), 4, "-1", 0xFFFFFFFF},
        {ZOKVariant(uint8_t(255)), 5, "255", 255},
        {ZOKVariant(int16_t(-300)), 6, "-300", 0xFFFFFED4},
        {ZOKVariant(uint16_t(65535)), 7, "65535", 65535},
        {ZOKVariant(int32_t(-2)), 8, "-2", 0xFFFFFFFE},
        {ZOKVariant(uint32_t(4000000000u)), 9, "4000000000", 4000000000u},
        {ZOKVariant(int64_t(-5000000000)), 10, "-5000000000", 0xD5FA0E00},
        {ZOKVariant(uint64_t(0x123456789)), 11, "4886718345", 0x23456789},
        {ZOKVariant("0x10"), 12, "0x10", 16},
        {ZOKVariant("010"), 12, "010", 8},
        {ZOKVariant("15000"), 12, "15000", 15000},
        {ZOKVariant(""), 12, "", 0},
        {ZOKVariant("abc"), 12, "abc", 0},
        {ZOKVariant(), 0, "", 0},
        {ZOKVariant(std::nan("")), 3, "nan", 0},
        {ZOKVariant(1e300), 3, nullptr, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.GetType(), c.type);
        // A null text skips the comparison; 1e300 would need a literal of over 300 digits.
        if (c.text) {
            EXPECT_EQ(c.value.AsString(), c.text);
        }
        EXPECT_EQ(c.value.AsUInt32(), c.number) << c.value.AsString();
    }
}

}  // namespace
