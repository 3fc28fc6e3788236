// FrameCodec: the tunnel frame as every channel puts it on its transport and
// takes it off: u16 key, u16 payload length, the payload, little-endian; on a
// byte stream (TCP) as bytes, through a mailbox FIFO as 32-bit words, the
// header being word 0 (key | length << 16) and the payload packed into the
// words after it, the last one padded with zero bytes. A header that
// announces more than Message::kMaxPayload bytes is refused here for every
// channel alike. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "message.h"
#include "zok_result.h"

class FrameCodec {
public:
    struct Header {
        uint16_t key = 0;
        uint16_t length = 0;  // payload bytes
        size_t frameSize() const { return Message::kHeaderSize + length; }
    };

    // The header of a frame's first four bytes, and those bytes of a header.
    static Header readHeader(const uint8_t* bytes);
    static void writeHeader(uint8_t* bytes, const Header& header);
    // The header word of a FIFO, and back.
    static Header fromWord(uint32_t word) {
        return Header{static_cast<uint16_t>(word & 0xFFFF), static_cast<uint16_t>(word >> 16)};
    }
    static uint32_t toWord(const Header& h) { return h.key | uint32_t(h.length) << 16; }

    // InvalidSize, after an error line that begins with `who`, for a header
    // whose payload no message can hold; else Ok.
    static ZOKResult checkHeader(const Header& header, const char* who);
    // A message for the header whose payload the caller fills (zero until
    // then): checkHeader's refusal, or Message::create's.
    static ZOKResult begin(const Header& header, MessagePtr& out, const char* who);
    // The first whole frame of `available` bytes into `out`, `consumed` its
    // size: Ok, TryAgain while it is not complete, InvalidSize for a header
    // no frame can have.
    static ZOKResult take(const uint8_t* bytes, size_t available, MessagePtr& out, size_t& consumed, const char* who);

    // The length an IP packet gives itself (IPv4: its total length; IPv6: 40
    // and its payload length) from the first `available` of its bytes; 0
    // when they do not begin an IPv4 or IPv6 header (with `checksum`, also
    // an IPv4 header whose checksum is wrong).
    static size_t ipPacketLength(const uint8_t* packet, size_t available, bool checksum);

    // FIFO words of a frame of `frameSize` bytes (1 + ceil(payload / 4)).
    static size_t wordCount(size_t frameSize) { return (frameSize + 3) / 4; }
    // Word `index` of a frame's bytes, least significant byte first, padded
    // with zero bytes past its end.
    static uint32_t wordAt(const uint8_t* frame, size_t frameSize, size_t index);
    // Stores a FIFO word at `at`, at most `room` of its bytes, least
    // significant first; the bytes stored.
    static size_t putWord(uint8_t* at, size_t room, uint32_t word);
};
