/*
 * Reads and writes IPv4 addresses as dotted text and converts them to and from 32-bit words. Both
 * parse forms share one scanner, parseForm, where a flag switches the lenient allowances off; the
 * text constructors and fromString take the lenient path and drop its result, so bad text shows
 * there only as 0.0.0.0. The bytes stay in first-octet-first order throughout, and only the word
 * conversions deal with bit positions.
 */
#include "ipv4_address.h"

#include <cctype>
#include <cstdio>

// Null is turned into empty text first, because constructing a std::string from a null pointer is
// undefined.
IPv4Address::IPv4Address(const char* text) : IPv4Address(std::string(text == nullptr ? "" : text)) {}

IPv4Address::IPv4Address(const std::string& text) { parse(text, *this); }

IPv4Address::ParseResult IPv4Address::parse(const std::string& text, IPv4Address& out) {
    return parseForm(text, out, false);
}

IPv4Address::ParseResult IPv4Address::parseStrict(const std::string& text, IPv4Address& out) {
    return parseForm(text, out, true);
}

IPv4Address::ParseResult IPv4Address::parseForm(const std::string& text, IPv4Address& out, bool strict) {
    out = IPv4Address();
    std::array<uint8_t, 4> parsed{};
    size_t at = 0;
    bool outOfRange = false;
    for (size_t field = 0; field < 4; ++field) {
        if (field > 0) {
            if (at >= text.size() || text[at] != '.')
                return ParseResult::Malformed;
            ++at;
        }
        if (!strict) {
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
                ++at;
            if (at < text.size() && text[at] == '+')
                ++at;
            if (at < text.size() && text[at] == '-') {
                // Only noted here: scanning goes on, so a later malformed field still wins, as in
                // "-1.2", which gives Malformed.
                outOfRange = true;
                ++at;
            }
        }
        const size_t digits = at;
        uint32_t value = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            // Digits past this point are consumed but not added, so value peaks at 2559 and cannot
            // wrap back into range.
            if (value <= 255)
                value = value * 10 + static_cast<uint32_t>(text[at] - '0');
            ++at;
        }
        const size_t length = at - digits;
        if (length == 0 || (strict && (length > 3 || (length > 1 && text[digits] == '0'))))
            return ParseResult::Malformed;
        if (value > 255)
            outOfRange = true;
        parsed[field] = static_cast<uint8_t>(value);
    }
    // The lenient form ignores what follows the fourth number.
    if (strict && at != text.size())
        return ParseResult::Malformed;
    if (outOfRange)
        return ParseResult::OutOfRange;
    // Reached only when all four fields passed, so out never holds a partial address.
    out.bytes = parsed;
    return ParseResult::Ok;
}

IPv4Address IPv4Address::fromString(const std::string& text) { return IPv4Address(text); }

IPv4Address IPv4Address::fromNetworkWord(uint32_t word) {
    IPv4Address address;
    for (size_t i = 0; i < 4; ++i)
        address.bytes[i] = static_cast<uint8_t>(word >> (8 * i));
    return address;
}

std::string IPv4Address::toString() const {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

uint32_t IPv4Address::toNetworkWord() const {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint32_t IPv4Address::toHostOrder() const {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

bool IPv4Address::isZero() const { return bytes == std::array<uint8_t, 4>{}; }

bool IPv4Address::incrementLastOctet(uint32_t n) {
    // Summed in 64 bits: in 32 bits, 252 + 0xFFFFFFFF would wrap to 251 and pass.
    if (bytes[3] + static_cast<uint64_t>(n) > 255)
        return false;
    bytes[3] = static_cast<uint8_t>(bytes[3] + n);
    return true;
}

bool IPv4Address::decrementLastOctet(uint32_t n) {
    if (n > bytes[3])
        return false;
    bytes[3] = static_cast<uint8_t>(bytes[3] - n);
    return true;
}
