// HXR5SDIStatisticsMessage ('sdiS', 64 bytes): SDI receiver statistics that the
// card fills, eight HXR5SDIInputStatistics records of 32 bytes in a buffer that
// the caller provides (not owned) and keeps alive.
#pragma once

#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"

struct HXR5SDIInputStatistics {
    uint16_t fCRCTallyA;          // CRC errors of link A
    uint16_t fCRCTallyB;          // CRC errors of link B
    uint32_t fUnlockTally;
    uint64_t fFrameRefClockCount;
    uint64_t fGlobalClockCount;   // free-running clock
    uint8_t fTRSError;            // 1 when a TRS error was detected
    uint8_t fLocked;              // 1 when the receiver is locked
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

struct HXR5SDIStatisticsMessage {
    static constexpr uint32_t kSize = 64;
    static constexpr uint32_t kNumInputs = 8;
    static constexpr uint32_t kFieldBytes = 28;  // of each record; the padding stays

    // Refers to the caller's records (normally kNumInputs of them).
    explicit HXR5SDIStatisticsMessage(const HXR5Buffer& records = HXR5Buffer());
    HXR5SDIStatisticsMessage(const HXR5SDIStatisticsMessage&) = delete;
    HXR5SDIStatisticsMessage& operator=(const HXR5SDIStatisticsMessage&) = delete;

    // Zeroes the fields of every whole record the buffer holds (at most eight).
    bool Clear();
    // Input i's record when the buffer holds exactly eight; else an all-zero record.
    HXR5SDIInputStatistics GetInputRecord(uint32_t input) const;
    // The record to fill for input i; null where GetInputRecord gives the zero record.
    HXR5SDIInputStatistics* GetInputRecordPointer(uint32_t input);

    HXR5MessageHeader fHeader;
    HXR5Buffer fInStatistics;  // eight records, not owned
    HXR5MessageTrailer fTrailer;
};

static_assert(std::is_standard_layout_v<HXR5SDIStatisticsMessage>);
static_assert(offsetof(HXR5SDIStatisticsMessage, fInStatistics) == 32);
static_assert(offsetof(HXR5SDIStatisticsMessage, fTrailer) == 56);
static_assert(sizeof(HXR5SDIStatisticsMessage) == HXR5SDIStatisticsMessage::kSize);
