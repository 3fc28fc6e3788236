/*
 * Percent-encodes and decodes text, and reads a 64-bit serial number as up to eight characters.
 * The encoder and decoder share one set of unreserved characters, which is why decoding an encoded
 * text gives back every byte.
 */
#include "hxr5_text_helpers.h"

#include "hxr5_hex.h"

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool IsSerialCharacter(unsigned char c) {
    return c == ' ' || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string UrlDecode(const std::string& text) {
    std::string output;
    // 0 reads plain text, 1 expects the first hex digit and 2 the second. A text that ends in
    // state 1 or 2 loses the unfinished escape.
    int state = 0;
    int value = 0;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (state == 0) {
            // Plain characters outside the unreserved set are dropped, so "a b+c/d" gives "abcd".
            if (IsUnreserved(c))
                output += ch;
            else if (c == '%')
                state = 1;
        } else if (state == 1) {
            const int digit = HXR5HexValue(c);
            value = digit < 0 ? 0 : digit * 16;
            state = 2;
        } else {
            const int digit = HXR5HexValue(c);
            // A digit that is not hex counts as zero: "%4G" gives 0x40, which is "@".
            if (digit >= 0)
                value += digit;
            output += static_cast<char>(value);
            state = 0;
        }
    }
    return output;
}

std::string UrlEncode(const std::string& text) {
    std::string output;
    output.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            output += ch;
        } else {
            output += '%';
            output += HXR5Hex(c, 2);
        }
    }
    return output;
}

std::string HXR5SerialNumberToString(const uint64_t& serialNumber) {
    std::string text;
    for (int i = 0; i < 8; ++i) {
        // The lowest byte is the first character.
        const unsigned char c = static_cast<unsigned char>(serialNumber >> (8 * i));
        if (c == 0)
            break;  // a zero first byte leaves the text empty
        // One unacceptable character discards the whole text, including what was already
        // collected.
        if (!IsSerialCharacter(c))
            return std::string();
        text += static_cast<char>(c);
    }
    return text;
}
