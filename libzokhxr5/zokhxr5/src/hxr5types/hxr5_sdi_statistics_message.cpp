/*
 * Carries SDI input statistics and gives access to them by input number. Clear zeroes the counters
 * in as many whole records as the buffer holds, up to kNumInputs, while the record getters insist
 * on a buffer for exactly kNumInputs.
 */
#include "hxr5_sdi_statistics_message.h"

#include <cstring>

HXR5SDIStatisticsMessage::HXR5SDIStatisticsMessage(const HXR5Buffer& records)
    : fHeader(HXR5_TYPE_SDI_STATISTICS, kSize), fInStatistics(records.GetHostPointer(), records.GetByteCount()) {}

bool HXR5SDIStatisticsMessage::Clear() {
    if (!fInStatistics.IsProvided())
        return false;
    // Integer division drops a partial record at the end, so the clearing loop can't run past the
    // buffer.
    uint32_t records = fInStatistics.GetByteCount() / sizeof(HXR5SDIInputStatistics);
    if (records > kNumInputs)
        records = kNumInputs;
    uint8_t* bytes = static_cast<uint8_t*>(fInStatistics.GetHostPointer());
    // Only the first kFieldBytes of each record are zeroed; any bytes after them keep their
    // contents.
    for (uint32_t i = 0; i < records; ++i)
        std::memset(bytes + i * sizeof(HXR5SDIInputStatistics), 0, kFieldBytes);
    return true;
}

HXR5SDIInputStatistics* HXR5SDIStatisticsMessage::GetInputRecordPointer(uint32_t input) {
    if (fInStatistics.IsProvided() && fInStatistics.GetByteCount() / sizeof(HXR5SDIInputStatistics) == kNumInputs &&
        input < kNumInputs)
        return static_cast<HXR5SDIInputStatistics*>(fInStatistics.GetHostPointer()) + input;
    return nullptr;
}

// The empty answer is a zero value of its own, never a shared writable record.
HXR5SDIInputStatistics HXR5SDIStatisticsMessage::GetInputRecord(uint32_t input) const {
    HXR5SDIInputStatistics record{};
    // The const_cast only reuses the pointer lookup; the record is copied out and not changed.
    if (const HXR5SDIInputStatistics* found = const_cast<HXR5SDIStatisticsMessage*>(this)->GetInputRecordPointer(input))
        std::memcpy(&record, found, sizeof(record));
    return record;
}
