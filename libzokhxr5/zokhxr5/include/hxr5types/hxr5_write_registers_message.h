// HXR5WriteRegistersMessage ('regW', 104 bytes): a batch of register writes in
// the caller's order. It owns both buffers; the driver reports the indexes of
// failed writes in the u16 slots of outBadRegIndexes. Its printer names the
// registers, so it lives with the register expert (hxr5_register_info_printers.h).
#pragma once

#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"
#include "hxr5_register_info.h"

struct HXR5WriteRegistersMessage {
    static constexpr uint32_t kSize = 104;

    explicit HXR5WriteRegistersMessage(const HXR5RegisterInfoList& registers);
    HXR5WriteRegistersMessage(const HXR5WriteRegistersMessage&) = delete;
    HXR5WriteRegistersMessage& operator=(const HXR5WriteRegistersMessage&) = delete;

    HXR5MessageHeader fHeader;
    uint32_t numRegs;             // register writes
    uint8_t fPad36[4];            // not written
    HXR5Buffer inRegInfos;        // owned: numRegs HXR5RegisterInfo records
    uint32_t numFailures;         // reply: writes that failed
    uint8_t fPad68[4];            // not written
    HXR5Buffer outBadRegIndexes;  // owned: numRegs u16 slots, indexes into inRegInfos
    HXR5MessageTrailer fTrailer;
};

static_assert(std::is_standard_layout_v<HXR5WriteRegistersMessage>);
static_assert(offsetof(HXR5WriteRegistersMessage, numRegs) == 32);
static_assert(offsetof(HXR5WriteRegistersMessage, inRegInfos) == 40);
static_assert(offsetof(HXR5WriteRegistersMessage, numFailures) == 64);
static_assert(offsetof(HXR5WriteRegistersMessage, outBadRegIndexes) == 72);
static_assert(offsetof(HXR5WriteRegistersMessage, fTrailer) == 96);
static_assert(sizeof(HXR5WriteRegistersMessage) == HXR5WriteRegistersMessage::kSize);
