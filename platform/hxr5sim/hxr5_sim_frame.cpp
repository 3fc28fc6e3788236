#include "hxr5_sim_frame.h"

#include <cstring>

std::vector<uint32_t> HXR5SimFrame::ToWords(const uint8_t* frame, uint32_t byteCount) {
    std::vector<uint32_t> words((uint64_t(byteCount) + 3) / 4, 0);
    for (uint32_t i = 0; i < byteCount; ++i)
        words[i / 4] |= uint32_t(frame[i]) << (8 * (i % 4));
    return words;
}

std::vector<uint8_t> HXR5SimFrame::ToBytes(const uint32_t* words, uint32_t count) {
    if (count == 0)
        return {};
    const uint32_t byteCount = kHeaderBytes + LengthOf(words[0]);
    std::vector<uint8_t> bytes(byteCount);
    for (uint32_t i = 0; i < byteCount && i / 4 < count; ++i)
        bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    return bytes;
}
