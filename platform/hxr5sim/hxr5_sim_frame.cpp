/*
 * Converts tunnel frames between bytes and FIFO words, into new vectors or into storage the caller
 * supplies. Byte i of a frame sits in word i / 4 at bit 8 * (i % 4), which on a little-endian host
 * is plain memory order, so one memcpy does the work. Going back to bytes, the size comes from the
 * length in the first word.
 */
#include "hxr5_sim_frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

// FIFO words are little-endian: on such a host a frame's bytes are its words.
std::vector<uint32_t> HXR5SimFrame::ToWords(const uint8_t* frame, uint32_t byteCount) {
    // The 64-bit sum cannot wrap near the top of byteCount; 5 bytes give 2 words, the last three
    // bytes zero.
    std::vector<uint32_t> words((uint64_t(byteCount) + 3) / 4, 0);
    if constexpr (std::endian::native == std::endian::little) {
        if (byteCount > 0)
            std::memcpy(words.data(), frame, byteCount);
    } else {
        for (uint32_t i = 0; i < byteCount; ++i)
            words[i / 4] |= uint32_t(frame[i]) << (8 * (i % 4));
    }
    return words;
}

std::vector<uint8_t> HXR5SimFrame::ToBytes(const uint32_t* words, uint32_t count) {
    if (count == 0)
        return {};
    const uint32_t byteCount = kHeaderBytes + LengthOf(words[0]);
    std::vector<uint8_t> bytes(byteCount);
    if constexpr (std::endian::native == std::endian::little) {
        // The header may announce more than the words hold: length 10 makes 14 bytes, but count 2
        // supplies 8, and the last 6 stay zero.
        std::memcpy(bytes.data(), words, std::min<uint64_t>(byteCount, uint64_t(count) * 4));
    } else {
        for (uint32_t i = 0; i < byteCount && i / 4 < count; ++i)
            bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    }
    return bytes;
}

void HXR5SimFrame::AppendBytes(const uint32_t* words, std::vector<uint8_t>& out) {
    // No word count is passed, so all WordsOf(words[0]) words must be readable.
    const uint32_t byteCount = kHeaderBytes + LengthOf(words[0]);
    const size_t at = out.size();
    out.resize(at + byteCount);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out.data() + at, words, byteCount);
    } else {
        for (uint32_t i = 0; i < byteCount; ++i)
            out[at + i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    }
}

void HXR5SimFrame::StoreWords(const uint8_t* frame, uint32_t byteCount, uint32_t* to) {
    const uint32_t count = (byteCount + 3) / 4;
    if (count == 0)
        return;
    // Only the last word has bytes the frame does not give.
    to[count - 1] = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, frame, byteCount);
    } else {
        // The loop below ORs bytes in, so old contents must go first.
        for (uint32_t i = 0; i + 1 < count; ++i)
            to[i] = 0;
        for (uint32_t i = 0; i < byteCount; ++i)
            to[i / 4] |= uint32_t(frame[i]) << (8 * (i % 4));
    }
}
