// HXR5VirtualDataMessage ('vdat', 72 bytes): reads or writes a tagged block of
// virtual data. The buffer refers to the caller's memory, which must outlive it.
#pragma once

#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"

struct HXR5VirtualDataMessage {
    static constexpr uint32_t kSize = 72;

    HXR5VirtualDataMessage(uint32_t tag, const void* data, uint32_t byteCount, bool write);
    HXR5VirtualDataMessage(const HXR5VirtualDataMessage&) = delete;
    HXR5VirtualDataMessage& operator=(const HXR5VirtualDataMessage&) = delete;

    HXR5MessageHeader fHeader;
    uint32_t fTag;       // tag of the virtual data block
    uint32_t fIsWrite;   // 1 write, 0 read
    HXR5Buffer fBuffer;  // the data, not owned
    HXR5MessageTrailer fTrailer;
};

static_assert(std::is_standard_layout_v<HXR5VirtualDataMessage>);
static_assert(offsetof(HXR5VirtualDataMessage, fTag) == 32);
static_assert(offsetof(HXR5VirtualDataMessage, fIsWrite) == 36);
static_assert(offsetof(HXR5VirtualDataMessage, fBuffer) == 40);
static_assert(offsetof(HXR5VirtualDataMessage, fTrailer) == 64);
static_assert(sizeof(HXR5VirtualDataMessage) == HXR5VirtualDataMessage::kSize);
