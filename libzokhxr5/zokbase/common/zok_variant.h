// ZOKVariant: a tagged value (bool, float, double, integers of 8 to 64 bits or
// a string) with conversions to text and to an unsigned 32-bit number. A plain
// value type; every conversion is defined for every value.
#pragma once

#include <cstdint>
#include <string>

class ZOKVariant {
public:
    // Type codes; 0 marks a variant that holds nothing.
    enum Type : uint32_t {
        kNone = 0,
        kBool = 1,
        kFloat = 2,
        kDouble = 3,
        kInt8 = 4,
        kUInt8 = 5,
        kInt16 = 6,
        kUInt16 = 7,
        kInt32 = 8,
        kUInt32 = 9,
        kInt64 = 10,
        kUInt64 = 11,
        kString = 12,
    };

    ZOKVariant() = default;
    explicit ZOKVariant(bool value);
    explicit ZOKVariant(float value);
    explicit ZOKVariant(double value);
    explicit ZOKVariant(int8_t value);
    explicit ZOKVariant(uint8_t value);
    explicit ZOKVariant(int16_t value);
    explicit ZOKVariant(uint16_t value);
    explicit ZOKVariant(int32_t value);
    explicit ZOKVariant(uint32_t value);
    explicit ZOKVariant(int64_t value);
    explicit ZOKVariant(uint64_t value);
    explicit ZOKVariant(const std::string& text);
    explicit ZOKVariant(const char* text);

    uint32_t GetType() const { return m_type; }

    // "true"/"false", six-decimal fixed point for float and double, decimal
    // text for integers, the text itself for a string, "" for kNone.
    std::string AsString() const;
    // Floats truncate toward zero (saturating, NaN gives 0) and keep the low
    // 32 bits; integers give their low 32 bits after extension; a string is
    // read as strtoul with base 0 (0x hexadecimal, leading 0 octal).
    uint32_t AsUInt32() const;

private:
    uint32_t m_type = kNone;
    // The one value slot: b for kBool, f / d for the floats, i for signed and
    // u for unsigned integers, stored extended to 64 bits.
    union {
        bool b;
        float f;
        double d;
        int64_t i;
        uint64_t u = 0;
    } m_value;
    std::string m_text;  // kString only
};
