// HXR5MessageHeader: the 32 bytes that open every driver message: tag "HXR5",
// the message kind, two versions and the size of the whole message. FourCCs
// hold their first character in the most significant byte and are stored as
// little-endian words. A plain record; the message that embeds it owns it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

static_assert(std::endian::native == std::endian::little, "driver messages are laid out little-endian");

constexpr uint32_t HXR5FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint32_t(uint8_t(d));
}

// The four characters of a FourCC, most significant byte first.
std::string HXR5FourCCToString(uint32_t fourCC);

constexpr uint32_t HXR5_HEADER_TAG = HXR5FourCC('H', 'X', 'R', '5');

// Message kinds.
constexpr uint32_t HXR5_TYPE_MAILBOX = HXR5FourCC('m', 'a', 'i', 'l');
constexpr uint32_t HXR5_TYPE_READ_REGISTERS = HXR5FourCC('r', 'e', 'g', 'R');
constexpr uint32_t HXR5_TYPE_WRITE_REGISTERS = HXR5FourCC('r', 'e', 'g', 'W');
constexpr uint32_t HXR5_TYPE_AC_STATUS = HXR5FourCC('s', 't', 'a', 't');
constexpr uint32_t HXR5_TYPE_AC_TRANSFER = HXR5FourCC('x', 'f', 'e', 'r');
constexpr uint32_t HXR5_TYPE_AC_TRANSFER_STATUS = HXR5FourCC('x', 'f', 's', 't');
constexpr uint32_t HXR5_TYPE_AC_FRAME_STAMP = HXR5FourCC('s', 't', 'm', 'p');
constexpr uint32_t HXR5_TYPE_BANK_SELECT = HXR5FourCC('b', 'n', 'k', 'S');
constexpr uint32_t HXR5_TYPE_BITSTREAM = HXR5FourCC('b', 't', 's', 't');
constexpr uint32_t HXR5_TYPE_BUFFER_LOCK = HXR5FourCC('b', 'f', 'l', 'k');
constexpr uint32_t HXR5_TYPE_STREAM_CHANNEL = HXR5FourCC('s', 't', 'c', 'h');
constexpr uint32_t HXR5_TYPE_VIRTUAL_DATA = HXR5FourCC('v', 'd', 'a', 't');
constexpr uint32_t HXR5_TYPE_SDI_STATISTICS = HXR5FourCC('s', 'd', 'i', 'S');
constexpr uint32_t HXR5_TYPE_DEBUG_LOGGING = HXR5FourCC('d', 'b', 'l', 'g');
constexpr uint32_t HXR5_TYPE_STREAM_BUFFER = HXR5FourCC('s', 't', 'b', 'u');
constexpr uint32_t HXR5_TYPE_TASK = HXR5FourCC('t', 'a', 's', 'k');

// True for the sixteen kinds the header printer knows.
bool HXR5IsKnownMessageType(uint32_t type);

struct HXR5MessageHeader {
    HXR5MessageHeader(uint32_t type, uint32_t sizeInBytes);

    // Tag "HXR5", header version 0 and a size that holds at least a header
    // and a trailer and is a multiple of 8.
    bool IsValid() const;

    uint32_t fTag;            // HXR5_HEADER_TAG
    uint32_t fType;           // message kind
    uint32_t fHeaderVersion;  // 0
    uint32_t fVersion;        // struct version, 0
    uint32_t fSizeInBytes;    // whole message: header, body, trailer, end padding
    uint32_t fReserved20;     // 8 in every message we build
    uint32_t fReserved24;     // 0
    uint32_t fReserved28;     // 0
};

static_assert(std::is_standard_layout_v<HXR5MessageHeader>);
static_assert(offsetof(HXR5MessageHeader, fTag) == 0);
static_assert(offsetof(HXR5MessageHeader, fType) == 4);
static_assert(offsetof(HXR5MessageHeader, fHeaderVersion) == 8);
static_assert(offsetof(HXR5MessageHeader, fVersion) == 12);
static_assert(offsetof(HXR5MessageHeader, fSizeInBytes) == 16);
static_assert(offsetof(HXR5MessageHeader, fReserved20) == 20);
static_assert(offsetof(HXR5MessageHeader, fReserved24) == 24);
static_assert(offsetof(HXR5MessageHeader, fReserved28) == 28);
static_assert(sizeof(HXR5MessageHeader) == 32);

// "[HXR5mail v0 vers=0 sz=224]"; a bad tag or kind prints as "BAD-" and 8 hex digits.
std::ostream& operator<<(std::ostream& out, const HXR5MessageHeader& header);
