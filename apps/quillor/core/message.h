// Message: one tunnel frame, a 16-bit key, a 16-bit payload length and the
// payload, little-endian, held in one heap block so a transport sends or
// receives it whole. Daemon code builds it through Message::create or
// makeMessage, which report refusals as results; the constructors throw
// instead. Every constructed Message has its frame; shared (never copied)
// through MessagePtr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "zok_result.h"

enum class MessageKey : uint16_t {
    Ping = 0,
    Pong = 1,
    ReqChannelDetail = 2,
    ChannelDetail = 3,
    UpdateChannelConfig = 4,
    NoOp = 5,
    IP = 6,
    ClientConnect = 7,
};

class Message;
using MessagePtr = std::shared_ptr<Message>;

class Message {
public:
    // Bytes of the frame header (key and length words).
    static constexpr size_t kHeaderSize = 4;
    // Largest payload: the frame size (payload + 4) must fit in 16 bits.
    static constexpr size_t kMaxPayload = 0xFFFA;

    // A new message of `length` payload bytes copied from `data`. Refused
    // with InvalidArgument (`data` null but `length` not 0), InvalidSize
    // (payload above kMaxPayload) or OutOfMemory, each after an error line;
    // `out` is then empty.
    static ZOKResult create(uint16_t key, size_t length, const void* data, MessagePtr& out);
    // The same with a zero-filled payload.
    static ZOKResult create(uint16_t key, size_t length, MessagePtr& out);

    // The constructors of the two forms. A payload above kMaxPayload or an
    // exhausted heap throws std::bad_alloc after the error line; null `data`
    // with a non-zero `length` throws std::invalid_argument.
    Message(uint16_t key, size_t length);
    Message(uint16_t key, size_t length, const void* data);
    ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    // The whole frame, getSize() bytes: what a transport sends.
    uint8_t* getBuffer() { return frame; }
    const uint8_t* getBuffer() const { return frame; }
    // Frame size in bytes: payload length + 4.
    uint16_t getSize() const { return frameSize; }
    // The contents accessors throw std::runtime_error on a message without
    // its frame.
    uint8_t* getPayload() { return frameOrThrow() + kHeaderSize; }
    const uint8_t* getPayload() const { return frameOrThrow() + kHeaderSize; }
    uint16_t getPayloadLength() const;
    // The key and length words as they stand in the frame header.
    uint16_t getKey() const;
    uint16_t getLength() const;

    // Set by the tunnel manager that took the message from its channel: it
    // came from the peer, and goes back to it only when the peer's role takes
    // its key (a message of this end's own leaves whenever no handler takes it).
    void markFromPeer() { fromPeer = true; }
    bool isFromPeer() const { return fromPeer; }

protected:
    // No frame yet: create allocates it, and only a message with its frame
    // leaves create (protected so that a test can hold one without it).
    Message() = default;

private:
    ZOKResult allocateBuffer(uint16_t key, size_t length);
    // Fills the payload from `data`, or with zeros when it is null.
    static ZOKResult build(uint16_t key, size_t length, const void* data, MessagePtr& out);
    uint8_t* frameOrThrow() const {
        if (frame == nullptr) [[unlikely]]
            throwNoFrame();
        return frame;
    }
    [[noreturn]] static void throwNoFrame();

    uint8_t* frame = nullptr;  // header and payload, contiguous; owned
    uint16_t frameSize = 0;    // payload length + 4
    bool fromPeer = false;
};

// A new message as Message::create builds it, with a zero-filled payload when
// `data` is null; empty when refused.
MessagePtr makeMessage(uint16_t key, size_t length, const void* data = nullptr);
inline MessagePtr makeMessage(MessageKey key, size_t length, const void* data = nullptr) {
    return makeMessage(static_cast<uint16_t>(key), length, data);
}

// Keys 0 to 7 are the defined ones.
bool isValidMessageKey(uint16_t key);
// The key's name; "NONE" (and a warning line) for an undefined key.
std::string messageKeyToString(uint16_t key);
