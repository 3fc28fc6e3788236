/*
 * Builds and reads messages held as one heap buffer: a header with the key and then the payload
 * length, each 16-bit little-endian, followed by the payload. Message::create allocates through
 * allocateBuffer and then copies the payload in; the getters decode the same bytes again.
 */
#include "message.h"

#include <array>
#include <cstring>
#include <new>

#include "logger.h"

namespace {

constexpr std::array<const char*, 8> kKeyTexts = {
    "Ping", "Pong", "ReqChannelDetail", "ChannelDetail", "UpdateChannelConfig", "NoOp", "IP", "ClientConnect",
};

void putLE16(uint8_t* at, uint16_t value) {
    // The low byte goes first whatever the host's byte order: 0x1234 is stored as 0x34, 0x12.
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t getLE16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

}  // namespace

ZOKResult Message::create(uint16_t key, size_t length, const void* data, MessagePtr& out) {
    // Cleared first and filled only at the end, so on any failure the caller holds an empty
    // pointer, never a half-built message.
    out.reset();
    MessagePtr message(new (std::nothrow) Message());
    if (!message) {
        Logger::log(LogLevel::Error, "Message: Error allocating message");
        return ZOKResult::OutOfMemory;
    }
    ZOKResult result = message->allocateBuffer(key, length);
    if (result != ZOKResult::Ok)
        return result;
    if (data != nullptr && length != 0)
        std::memcpy(message->getPayload(), data, length);
    out = std::move(message);
    return ZOKResult::Ok;
}

ZOKResult Message::allocateBuffer(uint16_t key, size_t length) {
    // Must come before the sum below, which is narrowed to 16 bits.
    if (length > kMaxPayload) {
        Logger::log(LogLevel::Error, "Message::allocateBuffer: Invalid allocation length: %zu", length);
        return ZOKResult::InvalidSize;
    }
    const uint16_t size = static_cast<uint16_t>(length + kHeaderSize);
    frame = new (std::nothrow) uint8_t[size];
    if (frame == nullptr) {
        Logger::log(LogLevel::Error, "Message::allocateBuffer: Error allocating buffer with length %d", size);
        return ZOKResult::OutOfMemory;
    }
    frameSize = size;
    // When create gets a length but no data, the payload stays all zeros.
    std::memset(frame, 0, size);
    putLE16(frame, key);
    putLE16(frame + 2, static_cast<uint16_t>(length));
    return ZOKResult::Ok;
}

Message::~Message() { delete[] frame; }

uint16_t Message::getPayloadLength() const {
    // A frameSize of 0 would wrap round if the header size were subtracted.
    return frameSize == 0 ? 0 : static_cast<uint16_t>(frameSize - kHeaderSize);
}

uint16_t Message::getKey() const { return getLE16(frame); }

uint16_t Message::getLength() const { return getLE16(frame + 2); }

MessagePtr makeMessage(uint16_t key, size_t length, const void* data) {
    MessagePtr message;
    // The result code is dropped; a failure shows as an empty pointer.
    Message::create(key, length, data, message);
    return message;
}

bool isValidMessageKey(uint16_t key) { return key < kKeyTexts.size(); }

std::string messageKeyToString(uint16_t key) {
    if (!isValidMessageKey(key)) {
        Logger::log(LogLevel::Warn, "Unexpected MessageKey: %u", static_cast<unsigned>(key));
        return "NONE";
    }
    return kKeyTexts[key];
}
