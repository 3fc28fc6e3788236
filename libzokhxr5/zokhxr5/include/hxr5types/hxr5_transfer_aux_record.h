// HXR5TransferAuxRecord: a 32-byte sub-record of the AutoCirculate transfer
// message that the driver reads; it owns its buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hxr5_buffer.h"

// 8 bytes holding 4, then a buffer; on destruction it stores 4 again, then
// releases the buffer.
struct HXR5TransferAuxRecord {
    HXR5TransferAuxRecord() : fValue(4) {}
    ~HXR5TransferAuxRecord() { fValue = 4; }
    HXR5TransferAuxRecord(const HXR5TransferAuxRecord&) = delete;
    HXR5TransferAuxRecord& operator=(const HXR5TransferAuxRecord&) = delete;

    uint64_t fValue;
    HXR5Buffer fBuffer;
};
static_assert(offsetof(HXR5TransferAuxRecord, fBuffer) == 8);
static_assert(sizeof(HXR5TransferAuxRecord) == 32);
