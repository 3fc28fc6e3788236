// HXR5StreamChannelMessage ('stch', 248 bytes): one command to a stream
// channel. The senders fill channel, command and, with a payload, the buffer
// (the caller's memory, not owned) and the argument; the driver writes the status.
#pragma once

#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"

struct HXR5StreamChannelMessage {
    static constexpr uint32_t kSize = 248;
    static constexpr uint32_t kStatusSendFailed = 10;

    HXR5StreamChannelMessage();
    HXR5StreamChannelMessage(const HXR5StreamChannelMessage&) = delete;
    HXR5StreamChannelMessage& operator=(const HXR5StreamChannelMessage&) = delete;

    HXR5MessageHeader fHeader;
    uint32_t fChannel;       // stream or channel number
    uint32_t fCommand;       // one command bit
    uint32_t fStatus;        // returned by the driver
    uint8_t fUnused44[4];    // not written
    HXR5Buffer fBuffer;      // payload, not owned
    uint8_t fUnused72[16];   // not written
    uint64_t fArgument;      // command argument (commands with payload)
    uint8_t fUnused96[144];  // not written
    HXR5MessageTrailer fTrailer;
};

static_assert(std::is_standard_layout_v<HXR5StreamChannelMessage>);
static_assert(offsetof(HXR5StreamChannelMessage, fChannel) == 32);
static_assert(offsetof(HXR5StreamChannelMessage, fCommand) == 36);
static_assert(offsetof(HXR5StreamChannelMessage, fStatus) == 40);
static_assert(offsetof(HXR5StreamChannelMessage, fBuffer) == 48);
static_assert(offsetof(HXR5StreamChannelMessage, fArgument) == 88);
static_assert(offsetof(HXR5StreamChannelMessage, fTrailer) == 240);
static_assert(sizeof(HXR5StreamChannelMessage) == HXR5StreamChannelMessage::kSize);
