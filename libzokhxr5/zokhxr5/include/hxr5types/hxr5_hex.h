// Hexadecimal text helpers shared by the device library's printers: upper
// case, zero-filled to a fixed width. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <ios>
#include <ostream>
#include <string>

// value in upper-case hex, zero-filled to digits (1 to 16), no prefix.
inline std::string HXR5Hex(uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return text;
}

// The value of a hexadecimal digit (either case), or -1.
inline int HXR5HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "0x" and the value in 8 upper-case hex digits.
inline std::string HXR5Hex8(uint32_t value) { return "0x" + HXR5Hex(value, 8); }

// Puts a stream back to decimal, blank fill and no upper-case flag, as every
// printer of the library leaves it after hexadecimal output.
inline std::ostream& HXR5ResetStream(std::ostream& out) {
    out.flags(out.flags() & ~(std::ios::basefield | std::ios::uppercase));
    out.setf(std::ios::dec, std::ios::basefield);
    out.fill(' ');
    return out;
}
