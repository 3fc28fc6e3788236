// IPv4Address: four bytes in network order (first octet first), read and
// written as dotted decimal, with the last-octet arithmetic of tunnel
// networks. A plain value; 0.0.0.0 when default-constructed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class IPv4Address {
public:
    enum class ParseResult {
        Ok,
        Malformed,   // fewer than four dotted numbers
        OutOfRange,  // a number above 255
    };

    IPv4Address() = default;
    // An address text; 0.0.0.0 when it does not read as one (see parse).
    explicit IPv4Address(const char* text);
    explicit IPv4Address(const std::string& text);

    // Four decimal numbers joined by dots, leading white space skipped and
    // text after the fourth number ignored. On any result but Ok the address
    // is 0.0.0.0.
    static ParseResult parse(const std::string& text, IPv4Address& out);
    // The strict form of settings and peers: exactly four decimal numbers of
    // one to three digits joined by dots, without a leading zero (which some
    // readers take for octal), white space, sign or anything before or after.
    static ParseResult parseStrict(const std::string& text, IPv4Address& out);
    static IPv4Address fromString(const std::string& text);
    // Byte i from bits 8i to 8i+7: a socket address word as it lies in memory.
    static IPv4Address fromNetworkWord(uint32_t word);

    std::string toString() const;
    // The inverse of fromNetworkWord.
    uint32_t toNetworkWord() const;
    // First octet in the top byte.
    uint32_t toHostOrder() const;
    bool isZero() const;

    // False, and no change, when the last byte would leave 0 to 255.
    bool incrementLastOctet(uint32_t n);
    bool decrementLastOctet(uint32_t n);

    uint8_t operator[](size_t i) const { return bytes[i]; }
    bool operator==(const IPv4Address& other) const = default;

private:
    static ParseResult parseForm(const std::string& text, IPv4Address& out, bool strict);

    std::array<uint8_t, 4> bytes{};
};
