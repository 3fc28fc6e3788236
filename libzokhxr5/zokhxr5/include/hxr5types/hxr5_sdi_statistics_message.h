// HXR5SDIStatisticsMessage ('sdiS', 64 bytes): SDI receiver statistics that the
// card fills, eight HXR5SDIInputStatistics records of 32 bytes in a buffer that
// the caller provides (not owned) and keeps alive.
#pragma once

#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"
#include "hxr5_sdi_input_statistics.h"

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
