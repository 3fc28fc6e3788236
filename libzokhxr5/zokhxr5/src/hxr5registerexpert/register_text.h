// Text pieces shared by the register decoders: bit fields, word pairs,
// hexadecimal and floating-point forms, and the line builder that joins lines
// with "\n" (none after the last). Pure functions, any thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Bit n of a value.
constexpr bool RegBit(uint32_t value, unsigned bit) { return ((value >> bit) & 1u) != 0; }
// Bits first to last (inclusive) of a value, shifted down.
constexpr uint32_t RegBits(uint32_t value, unsigned first, unsigned last) {
    const unsigned width = last - first + 1;
    return width >= 32 ? value >> first : (value >> first) & ((1u << width) - 1u);
}
// The first text when the bit is set, the second when it is clear.
constexpr const char* RegPick(bool set, const char* whenSet, const char* whenClear) {
    return set ? whenSet : whenClear;
}

// Upper-case hexadecimal, zero-filled to at least minDigits (a wider number keeps all its digits).
std::string HexText(uint64_t value, int minDigits);
// "0x" and HexText.
std::string HexText0x(uint64_t value, int minDigits);
// Decimal, zero-filled to at least minDigits.
std::string DecimalText(uint64_t value, int minDigits);
// A double as a stream prints it by default: six significant digits, no trailing zeros.
std::string DefaultDoubleText(double value);
// A double in fixed notation with the given decimals, right-aligned in width.
std::string FixedDoubleText(double value, int decimals, int width);
// A copy with every byte passed through tolower.
std::string LowerCaseCopy(const std::string& text);

// Lines of a decoder's text.
class RegisterTextLines {
public:
    // Appends one line: the label followed directly by the value.
    RegisterTextLines& Add(std::string_view label, std::string_view value = std::string_view());
    RegisterTextLines& Add(std::string_view label, uint64_t value) { return Add(label, std::to_string(value)); }
    // The lines joined by "\n".
    const std::string& Text() const { return mText; }

private:
    std::string mText;
    bool mEmpty = true;
};

// Writes (label, value) pairs as lines: a label ending in ':' gets " ", one
// ending in ' ' nothing, any other ": " before its value; an empty label
// writes no text but still ends its line. No "\n" after the last pair.
std::ostream& PrintLabelValueList(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& pairs);
