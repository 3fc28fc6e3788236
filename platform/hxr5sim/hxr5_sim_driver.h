// HXR5SimDriver: what the simulated kernel driver does with one control
// request on an open handle. Record kind n arrives on control code
// 0x221800 + 4n with a 24-byte head (interface GUID, kind, flags 1 or 2);
// driver messages arrive on 0x221850. Each record kind has a fixed request
// and reply size and a handler in a table; a request of the wrong size,
// GUID, kind or flags, or on a removed card, fails without effect. Every
// request is traced on the card. Safe from any thread.
#pragma once

#include <cstdint>

#include "hxr5_sim_handle.h"

class HXR5SimDriver {
public:
    static constexpr uint32_t kRecordBase = 0x221800;
    static constexpr uint32_t kMessageCode = 0x221850;

    static constexpr uint32_t CodeOf(uint32_t record) { return kRecordBase + 4 * record; }

    // 0 or an error number. On failure nothing is written to out and
    // bytesReturned is 0.
    static uint32_t IoControl(HXR5SimHandle& handle, uint32_t controlCode, const void* in, uint32_t inSize, void* out,
                              uint32_t outSize, uint32_t& bytesReturned);
    // Bytes of one frame buffer at the card's current geometry and format
    // (registers 0 and 1; 8 MiB when the device's tables give none); 0 when
    // the card's lock is not free.
    static uint64_t FrameBytes(HXR5SimCard& card);
    // What the handle still holds when it is closed: its mappings and locks.
    static void Release(HXR5SimHandle& handle);
};
