/*
 * Converts between frames and the bytes or 32-bit words that carry them, and reads the length an
 * IP packet states for itself. Both take and begin pass the header through checkHeader before they
 * create a message, so an oversized length never gets that far. Nothing is remembered between
 * calls: after TryAgain, take needs the same bytes again from the frame's start, with more behind
 * them.
 */
#include "frame_codec.h"

#include <algorithm>

#include "logger.h"

FrameCodec::Header FrameCodec::readHeader(const uint8_t* bytes) {
    return Header{static_cast<uint16_t>(bytes[0] | bytes[1] << 8), static_cast<uint16_t>(bytes[2] | bytes[3] << 8)};
}

void FrameCodec::writeHeader(uint8_t* bytes, const Header& header) {
    bytes[0] = static_cast<uint8_t>(header.key & 0xFF);
    bytes[1] = static_cast<uint8_t>(header.key >> 8);
    bytes[2] = static_cast<uint8_t>(header.length & 0xFF);
    bytes[3] = static_cast<uint8_t>(header.length >> 8);
}

ZOKResult FrameCodec::checkHeader(const Header& header, const char* who) {
    if (header.length <= Message::kMaxPayload)
        return ZOKResult::Ok;
    Logger::log(LogLevel::Error, "%s: Invalid frame length %u (largest %zu)", who, header.length, Message::kMaxPayload);
    return ZOKResult::InvalidSize;
}

ZOKResult FrameCodec::begin(const Header& header, MessagePtr& out, const char* who) {
    out.reset();
    const ZOKResult r = checkHeader(header, who);
    return r == ZOKResult::Ok ? Message::create(header.key, header.length, out) : r;
}

ZOKResult FrameCodec::take(const uint8_t* bytes, size_t available, MessagePtr& out, size_t& consumed, const char* who) {
    consumed = 0;
    if (available < Message::kHeaderSize)
        return ZOKResult::TryAgain;
    const Header header = readHeader(bytes);
    // The length is judged before completeness, so a bad header fails at once instead of waiting
    // for bytes that may never come.
    ZOKResult r = checkHeader(header, who);
    if (r != ZOKResult::Ok)
        return r;
    if (available < header.frameSize())
        return ZOKResult::TryAgain;
    r = Message::create(header.key, header.length, bytes + Message::kHeaderSize, out);
    if (r == ZOKResult::Ok)
        consumed = header.frameSize();
    return r;
}

uint32_t FrameCodec::wordAt(const uint8_t* frame, size_t frameSize, size_t index) {
    uint32_t word = 0;
    const size_t first = index * 4;
    // For a 10-byte frame, index 2 starts at byte 8 and count is 2, so the word's upper two bytes
    // stay zero; index 3 starts past the end and gives 0.
    const size_t count = first < frameSize ? std::min<size_t>(4, frameSize - first) : 0;
    for (size_t i = 0; i < count; ++i)
        word |= uint32_t(frame[first + i]) << (8 * i);
    return word;
}

size_t FrameCodec::putWord(uint8_t* at, size_t room, uint32_t word) {
    const size_t count = std::min<size_t>(4, room);
    for (size_t i = 0; i < count; ++i)
        at[i] = static_cast<uint8_t>(word >> (8 * i));
    return count;
}

size_t FrameCodec::ipPacketLength(const uint8_t* packet, size_t available, bool checksum) {
    if (available < 1)
        return 0;
    const unsigned version = packet[0] >> 4;
    if (version == 4) {
        const size_t headerBytes = size_t(packet[0] & 0x0F) * 4;
        // Without the checksum four bytes are enough, since the total length ends at byte 3; with
        // it the whole header is summed and must be present.
        if (headerBytes < 20 || available < (checksum ? headerBytes : 4))
            return 0;
        const size_t total = size_t(packet[2]) << 8 | packet[3];
        if (total < headerBytes)
            return 0;
        if (checksum) {
            uint32_t sum = 0;
            for (size_t i = 0; i < headerBytes; i += 2)
                sum += uint32_t(packet[i]) << 8 | packet[i + 1];
            // Carries are folded back into the low 16 bits. The stored checksum is part of the
            // sum, so an intact header ends at 0xFFFF.
            while (sum >> 16)
                sum = (sum & 0xFFFF) + (sum >> 16);
            if (sum != 0xFFFF)
                return 0;
        }
        return total;
    }
    if (version == 6 && available >= 6)
        return 40 + (size_t(packet[4]) << 8 | packet[5]);
    return 0;
}
