// HXR5SimRequest: one request to the simulated driver while it is handled: the
// handle and card it came on, and a private copy of its record, which the
// handler turns into the reply in place. Fields are read and written by byte
// offset, little-endian, as the records lay them out. One thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "hxr5_sim_handle.h"

struct HXR5SimRequest {
    HXR5SimHandle& handle;
    HXR5SimCard& card;
    uint32_t controlCode;
    std::vector<uint8_t> record;  // the request; the handler leaves the reply here
    uint32_t replySize = 0;       // bytes of the reply (bytes returned)
    uint32_t detail = 0;          // what the trace names: register, message kind or record id

    uint32_t U32(size_t offset) const {
        uint32_t value = 0;
        if (offset + 4 <= record.size())
            std::memcpy(&value, record.data() + offset, 4);
        return value;
    }
    uint64_t U64(size_t offset) const {
        uint64_t value = 0;
        if (offset + 8 <= record.size())
            std::memcpy(&value, record.data() + offset, 8);
        return value;
    }
    void SetU32(size_t offset, uint32_t value) {
        if (offset + 4 <= record.size())
            std::memcpy(record.data() + offset, &value, 4);
    }
    void SetU64(size_t offset, uint64_t value) {
        if (offset + 8 <= record.size())
            std::memcpy(record.data() + offset, &value, 8);
    }
};

// An embedded buffer descriptor: address at +0, byte count at +8.
struct HXR5SimBufferField {
    uint64_t address;
    uint32_t byteCount;
    static HXR5SimBufferField At(const HXR5SimRequest& request, size_t offset) {
        return {request.U64(offset), request.U32(offset + 8)};
    }
};
