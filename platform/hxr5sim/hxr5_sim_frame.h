// HXR5SimFrame: the tunnel frame (u16 key, u16 payload length, payload,
// little-endian) as it lies in the mailbox FIFOs: the frame's bytes as
// consecutive little-endian words, the last one padded with zero bytes; the
// first word is key | length << 16. Pure functions.
#pragma once

#include <cstdint>
#include <vector>

class HXR5SimFrame {
public:
    static constexpr uint32_t kHeaderBytes = 4;
    // The largest payload a frame may carry (its size must fit in 16 bits).
    static constexpr uint32_t kMaxPayload = 0xFFFA;

    static uint16_t KeyOf(uint32_t header) { return static_cast<uint16_t>(header & 0xFFFF); }
    static uint16_t LengthOf(uint32_t header) { return static_cast<uint16_t>(header >> 16); }
    // Words of the whole frame a header word opens.
    static uint32_t WordsOf(uint32_t header) { return 1 + (uint32_t(LengthOf(header)) + 3) / 4; }
    // A frame's bytes (header and payload) as words.
    static std::vector<uint32_t> ToWords(const uint8_t* frame, uint32_t byteCount);
    // The frame's bytes (4 + length) from its words.
    static std::vector<uint8_t> ToBytes(const uint32_t* words, uint32_t count);
    // The bytes of the whole frame whose words begin at `words`, after what
    // `out` holds.
    static void AppendBytes(const uint32_t* words, std::vector<uint8_t>& out);
    // A frame's bytes as the (byteCount + 3) / 4 words at `to`, the last one padded.
    static void StoreWords(const uint8_t* frame, uint32_t byteCount, uint32_t* to);
};
