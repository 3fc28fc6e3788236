// HXR5BufferLockMessage ('bflk', 200 bytes): locks or unlocks a host buffer for
// DMA. The buffer refers to the caller's memory, which must outlive the message.
#pragma once

#include "hxr5_bitstream_message.h"
#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"

struct HXR5BufferLockMessage {
    static constexpr uint32_t kSize = 200;
    // Request flags.
    static constexpr uint32_t kFlagLock = 0x01;         // page-lock the buffer
    static constexpr uint32_t kFlagUnlockAll = 0x02;    // release every lock; an empty buffer
    static constexpr uint32_t kFlagOption1 = 0x04;      // lock option, also with kFlagModeOn
    static constexpr uint32_t kFlagUnlock = 0x08;       // release the buffer's lock
    static constexpr uint32_t kFlagModeOn = 0x10;       // lock mode on; fArgument is the caller's value
    static constexpr uint32_t kFlagModeOff = 0x20;      // lock mode off; fArgument 0
    static constexpr uint32_t kFlagModeRequest = 0x40;  // with kFlagModeOn or kFlagModeOff
    static constexpr uint32_t kFlagOption2 = 0x80;      // lock option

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
