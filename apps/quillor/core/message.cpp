#include "message.h"

#include <array>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>

#include "frame_codec.h"
#include "logger.h"

namespace {

constexpr std::array<const char*, 8> kKeyTexts = {
    "Ping", "Pong", "ReqChannelDetail", "ChannelDetail", "UpdateChannelConfig", "NoOp", "IP", "ClientConnect",
};

// Freed frame blocks, kept per thread for the next messages: a busy tunnel
// builds and drops thousands a second, and blocks of large frames freed
// together would otherwise go back to the system and be faulted in anew.
// Two sizes: a frame of an ordinary link, and the largest frame. The cache
// itself needs no destruction (a message freed late, by a static, still finds
// it); a second object empties it when the thread ends.
constexpr size_t kSmallBlock = 2048;
constexpr size_t kLargeBlock = Message::kHeaderSize + Message::kMaxPayload;

struct FrameCache {
    uint8_t* small[512];
    uint8_t* large[16];
    size_t smallCount;
    size_t largeCount;
    bool closed;  // the thread is ending: blocks go back at once
};
thread_local FrameCache frameCache;

struct FrameCacheDrain {
    ~FrameCacheDrain() {
        for (size_t i = 0; i < frameCache.smallCount; ++i)
            delete[] frameCache.small[i];
        for (size_t i = 0; i < frameCache.largeCount; ++i)
            delete[] frameCache.large[i];
        frameCache.smallCount = frameCache.largeCount = 0;
        frameCache.closed = true;
    }
};
thread_local FrameCacheDrain frameCacheDrain;

uint8_t* takeFrameBlock(size_t size) {
    (void)&frameCacheDrain;  // made with the thread's first message
    const bool small = size <= kSmallBlock;
    size_t& count = small ? frameCache.smallCount : frameCache.largeCount;
    if (count == 0)
        return new (std::nothrow) uint8_t[small ? kSmallBlock : kLargeBlock];
    return (small ? frameCache.small : frameCache.large)[--count];
}

void giveFrameBlock(uint8_t* block, size_t size) {
    const bool small = size <= kSmallBlock;
    size_t& count = small ? frameCache.smallCount : frameCache.largeCount;
    const size_t keep = small ? std::size(frameCache.small) : std::size(frameCache.large);
    if (frameCache.closed || count == keep)
        delete[] block;
    else
        (small ? frameCache.small : frameCache.large)[count++] = block;
}

constexpr const char* kNullDataText = "Data pointer is null but length is non-zero";

}  // namespace

Message::Message(uint16_t key, size_t length) {
    if (allocateBuffer(key, length) != ZOKResult::Ok)
        throw std::bad_alloc();
    if (length != 0)
        std::memset(getPayload(), 0, length);
}

Message::Message(uint16_t key, size_t length, const void* data) {
    if (data == nullptr && length != 0)
        throw std::invalid_argument(kNullDataText);
    if (allocateBuffer(key, length) != ZOKResult::Ok)
        throw std::bad_alloc();
    if (length != 0)
        std::memcpy(getPayload(), data, length);
}

ZOKResult Message::create(uint16_t key, size_t length, const void* data, MessagePtr& out) {
    // A zero-filled payload in place of missing data would be lost data.
    if (data == nullptr && length != 0) {
        out.reset();
        Logger::log(LogLevel::Error, "Message: %s", kNullDataText);
        return ZOKResult::InvalidArgument;
    }
    return build(key, length, data, out);
}

ZOKResult Message::create(uint16_t key, size_t length, MessagePtr& out) { return build(key, length, nullptr, out); }

ZOKResult Message::build(uint16_t key, size_t length, const void* data, MessagePtr& out) {
    out.reset();
    MessagePtr message(new (std::nothrow) Message());
    if (!message) {
        Logger::log(LogLevel::Error, "Message: Error allocating message");
        return ZOKResult::OutOfMemory;
    }
    ZOKResult result = message->allocateBuffer(key, length);
    if (result != ZOKResult::Ok)
        return result;
    if (length != 0) {
        if (data != nullptr)
            std::memcpy(message->getPayload(), data, length);
        else
            std::memset(message->getPayload(), 0, length);
    }
    out = std::move(message);
    return ZOKResult::Ok;
}

ZOKResult Message::allocateBuffer(uint16_t key, size_t length) {
    if (length > kMaxPayload) {
        Logger::log(LogLevel::Error, "Message::allocateBuffer: Invalid allocation length: %zu", length);
        return ZOKResult::InvalidSize;
    }
    const uint16_t size = static_cast<uint16_t>(length + kHeaderSize);
    frame = takeFrameBlock(size);
    if (frame == nullptr) {
        Logger::log(LogLevel::Error, "Message::allocateBuffer: Error allocating buffer with length %d", size);
        return ZOKResult::OutOfMemory;
    }
    frameSize = size;
    // The payload is filled by the caller (copied or zeroed).
    FrameCodec::writeHeader(frame, {key, static_cast<uint16_t>(length)});
    return ZOKResult::Ok;
}

Message::~Message() {
    if (frame != nullptr)
        giveFrameBlock(frame, frameSize);
}

void Message::throwNoFrame() { throw std::runtime_error("Buffer is not initialized"); }

uint16_t Message::getPayloadLength() const {
    frameOrThrow();
    return frameSize == 0 ? 0 : static_cast<uint16_t>(frameSize - kHeaderSize);
}

uint16_t Message::getKey() const { return FrameCodec::readHeader(frameOrThrow()).key; }

uint16_t Message::getLength() const { return FrameCodec::readHeader(frameOrThrow()).length; }

MessagePtr makeMessage(uint16_t key, size_t length, const void* data) {
    MessagePtr message;
    if (data != nullptr)
        Message::create(key, length, data, message);
    else
        Message::create(key, length, message);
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
