// HXR5BitstreamMessage ('btst', 264 bytes): a bitstream load or a bitstream
// status request. The buffer refers to the caller's bitstream bytes, which must
// outlive the message; the driver returns six status words.
#pragma once

#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"

// Makes `target` refer to source's memory, not owned; false when exactly one of
// its address and count is missing. Shared by the messages that carry a caller's buffer.
bool HXR5ReferToBuffer(HXR5Buffer& target, const HXR5Buffer& source);

struct HXR5BitstreamMessage {
    static constexpr uint32_t kSize = 264;
    static constexpr uint32_t kFlagLoad = 0x01;
    static constexpr uint32_t kFlagStatus = 0x20;

    HXR5BitstreamMessage(const HXR5Buffer& bitstream, uint32_t flags);
    HXR5BitstreamMessage(const HXR5BitstreamMessage&) = delete;
    HXR5BitstreamMessage& operator=(const HXR5BitstreamMessage&) = delete;

    bool SetBuffer(const HXR5Buffer& bitstream) { return HXR5ReferToBuffer(fBuffer, bitstream); }

    HXR5MessageHeader fHeader;
    HXR5Buffer fBuffer;      // bitstream bytes, not owned; empty for requests without data
    uint32_t fFlags;         // request flags
    uint8_t fUnused60[4];    // not written
    uint32_t fStatus[6];     // status words returned by the driver
    uint8_t fUnused88[168];  // not written
    HXR5MessageTrailer fTrailer;
};

static_assert(std::is_standard_layout_v<HXR5BitstreamMessage>);
static_assert(offsetof(HXR5BitstreamMessage, fBuffer) == 32);
static_assert(offsetof(HXR5BitstreamMessage, fFlags) == 56);
static_assert(offsetof(HXR5BitstreamMessage, fStatus) == 64);
static_assert(offsetof(HXR5BitstreamMessage, fTrailer) == 256);
static_assert(sizeof(HXR5BitstreamMessage) == HXR5BitstreamMessage::kSize);
