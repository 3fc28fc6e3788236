// HXR5BufferLockMessage ('bflk', 200 bytes): locks or unlocks a host buffer for
// DMA. The buffer refers to the caller's memory, which must outlive the message.
#pragma once

#include "hxr5_bitstream_message.h"
#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"

struct HXR5BufferLockMessage {
    static constexpr uint32_t kSize = 200;
    static constexpr uint32_t kFlagLock = 0x01;
    static constexpr uint32_t kFlagUnlock = 0x08;

    HXR5BufferLockMessage();
    HXR5BufferLockMessage(const HXR5Buffer& buffer, uint32_t flags);
    HXR5BufferLockMessage(const HXR5BufferLockMessage&) = delete;
    HXR5BufferLockMessage& operator=(const HXR5BufferLockMessage&) = delete;

    bool SetBuffer(const HXR5Buffer& buffer) { return HXR5ReferToBuffer(fBuffer, buffer); }

    HXR5MessageHeader fHeader;
    HXR5Buffer fBuffer;      // host buffer, not owned
    uint32_t fFlags;         // request flags
    uint8_t fPad60[4];       // not written
    uint64_t fArgument;      // request argument, 0 unless a request gives one
    uint8_t fUnused72[120];  // not written
    HXR5MessageTrailer fTrailer;
};

static_assert(std::is_standard_layout_v<HXR5BufferLockMessage>);
static_assert(offsetof(HXR5BufferLockMessage, fBuffer) == 32);
static_assert(offsetof(HXR5BufferLockMessage, fFlags) == 56);
static_assert(offsetof(HXR5BufferLockMessage, fArgument) == 64);
static_assert(offsetof(HXR5BufferLockMessage, fTrailer) == 192);
static_assert(sizeof(HXR5BufferLockMessage) == HXR5BufferLockMessage::kSize);
