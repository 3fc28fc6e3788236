// HXR5IoctlHeader: the 24-byte head of every record the device library sends
// to the card's kernel driver: the driver's interface GUID, the record kind
// and whether the request gets or sets. Record kind n travels on control code
// 0x221800 + 4n; driver messages travel on 0x221850 without this head. Plain
// data, zero-filled by its constructor; little-endian like every record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hxr5_guid.h"

enum HXR5IoctlKind : uint32_t {
    kHXR5IoctlRegister = 0,
    kHXR5IoctlMapMemory = 2,
    kHXR5IoctlInterruptControl = 3,
    kHXR5IoctlDma = 5,
    kHXR5IoctlAutoCirculateControl = 6,
    kHXR5IoctlAutoCirculateStatus = 7,
    kHXR5IoctlAutoCirculateFrameStamp = 8,
    kHXR5IoctlAutoCirculateTransfer = 9,
    kHXR5IoctlEvent = 11,
    kHXR5IoctlAutoCirculateTransferEx = 12,
    kHXR5IoctlDmaSegment = 13,
    kHXR5IoctlAutoCirculateTransferEx2 = 14,
    kHXR5IoctlAutoCirculateFrameStampEx2 = 15,
    kHXR5IoctlAutoCirculateTask = 16,
    kHXR5IoctlBitFileInfo = 17,
    kHXR5IoctlAutoCirculateInitEx = 18,
    kHXR5IoctlDmaP2P = 19,
};

// CTL_CODE(0x22, 0x600 + kind, METHOD_BUFFERED, FILE_ANY_ACCESS).
constexpr uint32_t HXR5IoctlControlCode(uint32_t kind) { return 0x221800 + 4 * kind; }
// The driver-message request (function 0x614): the message itself is the record.
constexpr uint32_t kHXR5MessageControlCode = 0x221850;

struct HXR5IoctlHeader {
    static constexpr uint32_t kFlagGet = 1;  // read, enable, subscribe, map, lock
    static constexpr uint32_t kFlagSet = 2;  // write, disable, unsubscribe, unmap, unlock

    HXR5IoctlHeader(HXR5IoctlKind kind, uint32_t getOrSet) : id(kind), flags(getOrSet) {
        std::memcpy(set, HXR5_DRIVER_INTERFACE_GUID.bytes, sizeof set);
    }

    uint8_t set[16];  // the driver's interface GUID, Windows memory form
    uint32_t id;      // HXR5IoctlKind
    uint32_t flags;   // kFlagGet or kFlagSet
};

static_assert(offsetof(HXR5IoctlHeader, set) == 0);
static_assert(offsetof(HXR5IoctlHeader, id) == 16);
static_assert(offsetof(HXR5IoctlHeader, flags) == 20);
static_assert(sizeof(HXR5IoctlHeader) == 24);
