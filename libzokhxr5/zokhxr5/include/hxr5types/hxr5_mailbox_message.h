// HXR5MailboxMessage ('mail', 224 bytes): one transfer through the card's
// mailbox FIFOs by the driver. The buffer refers to the caller's bytes, which
// must outlive the message; the driver writes the status back into it.
#pragma once

#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"

struct HXR5MailboxMessage {
    static constexpr uint32_t kSize = 224;
    static constexpr uint32_t kDirectionSend = 1;
    static constexpr uint32_t kDirectionReceive = 2;
    static constexpr uint32_t kStatusDone = 1;
    static constexpr uint32_t kStatusTimedOut = 8;

    HXR5MailboxMessage();
    HXR5MailboxMessage(const HXR5MailboxMessage&) = delete;
    HXR5MailboxMessage& operator=(const HXR5MailboxMessage&) = delete;

    HXR5MessageHeader fHeader;
    uint32_t fSelector;      // the sender's selector (0)
    uint8_t fPad36[4];       // not written
    HXR5Buffer fBuffer;      // bytes to send or room to receive into, not owned
    uint32_t fByteCount;     // bytes of the transfer
    uint32_t fDirection;     // kDirectionSend or kDirectionReceive
    uint32_t fPollDelay;     // microseconds
    uint32_t fTimeout;       // units of 100 ns
    uint32_t fStatus;        // written by the driver; the sender clears it first
    uint8_t fUnused84[128];  // not written
    HXR5MessageTrailer fTrailer;
    uint8_t fPad220[4];  // not written
};

static_assert(std::is_standard_layout_v<HXR5MailboxMessage>);
static_assert(offsetof(HXR5MailboxMessage, fSelector) == 32);
static_assert(offsetof(HXR5MailboxMessage, fBuffer) == 40);
static_assert(offsetof(HXR5MailboxMessage, fByteCount) == 64);
static_assert(offsetof(HXR5MailboxMessage, fDirection) == 68);
static_assert(offsetof(HXR5MailboxMessage, fPollDelay) == 72);
static_assert(offsetof(HXR5MailboxMessage, fTimeout) == 76);
static_assert(offsetof(HXR5MailboxMessage, fStatus) == 80);
static_assert(offsetof(HXR5MailboxMessage, fTrailer) == 212);
static_assert(sizeof(HXR5MailboxMessage) == HXR5MailboxMessage::kSize);
