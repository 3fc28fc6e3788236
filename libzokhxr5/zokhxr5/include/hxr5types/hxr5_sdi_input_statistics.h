// HXR5SDIInputStatistics: the 32-byte statistics record of one SDI receiver,
// as the card fills it in the 'sdiS' driver message. A plain value.
#pragma once

#include <cstddef>
#include <cstdint>

struct HXR5SDIInputStatistics {
    uint16_t fCRCTallyA;  // CRC errors of link A
    uint16_t fCRCTallyB;  // CRC errors of link B
    uint32_t fUnlockTally;
    uint64_t fFrameRefClockCount;
    uint64_t fGlobalClockCount;  // free-running clock
    uint8_t fTRSError;           // 1 when a TRS error was detected
    uint8_t fLocked;             // 1 when the receiver is locked
    uint8_t fVPIDValidA;
    uint8_t fVPIDValidB;
    uint8_t fPad28[4];
};

static_assert(offsetof(HXR5SDIInputStatistics, fCRCTallyB) == 2);
static_assert(offsetof(HXR5SDIInputStatistics, fUnlockTally) == 4);
static_assert(offsetof(HXR5SDIInputStatistics, fFrameRefClockCount) == 8);
static_assert(offsetof(HXR5SDIInputStatistics, fGlobalClockCount) == 16);
static_assert(offsetof(HXR5SDIInputStatistics, fTRSError) == 24);
static_assert(offsetof(HXR5SDIInputStatistics, fVPIDValidB) == 27);
static_assert(sizeof(HXR5SDIInputStatistics) == 32);
