// HXR5ReadRegistersMessage ('regR', 128 bytes): a batch of register reads. It
// requests each distinct register once, in ascending order, and owns its three
// buffers; after the driver replied, the getters turn the reply into values.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"
#include "hxr5_register_info.h"

typedef std::map<uint32_t, uint32_t> HXR5RegisterValueMap;  // register number -> value

struct HXR5ReadRegistersMessage {
    static constexpr uint32_t kSize = 128;

    explicit HXR5ReadRegistersMessage(const HXR5RegisterInfoList& registers);
    HXR5ReadRegistersMessage(const HXR5ReadRegistersMessage&) = delete;
    HXR5ReadRegistersMessage& operator=(const HXR5ReadRegistersMessage&) = delete;

    bool SetRegisterNumbers(const std::set<uint32_t>& registerNumbers);
    bool GetRegisterValueMap(HXR5RegisterValueMap& values) const;
    bool GetRegisterValues(HXR5RegisterInfoList& registers) const;

    HXR5MessageHeader fHeader;
    uint32_t numRegs;           // distinct registers requested
    uint8_t fPad36[4];          // not written
    HXR5Buffer fRegNumbers;     // owned: u32 register numbers, ascending
    uint32_t fNumRegsRead;      // reply: registers the driver read
    uint8_t fPad68[4];          // not written
    HXR5Buffer fOutRegNumbers;  // owned: u32 numbers read (reply)
    HXR5Buffer fOutValues;      // owned: u32 values, in the order of fOutRegNumbers (reply)
    HXR5MessageTrailer fTrailer;
};

static_assert(std::is_standard_layout_v<HXR5ReadRegistersMessage>);
static_assert(offsetof(HXR5ReadRegistersMessage, numRegs) == 32);
static_assert(offsetof(HXR5ReadRegistersMessage, fRegNumbers) == 40);
static_assert(offsetof(HXR5ReadRegistersMessage, fNumRegsRead) == 64);
static_assert(offsetof(HXR5ReadRegistersMessage, fOutRegNumbers) == 72);
static_assert(offsetof(HXR5ReadRegistersMessage, fOutValues) == 96);
static_assert(offsetof(HXR5ReadRegistersMessage, fTrailer) == 120);
static_assert(sizeof(HXR5ReadRegistersMessage) == HXR5ReadRegistersMessage::kSize);
