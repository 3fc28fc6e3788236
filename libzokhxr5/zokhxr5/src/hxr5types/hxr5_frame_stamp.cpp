/*
 * Keeps the input timecodes of a frame stamp in a separately allocated buffer, read and written as
 * an array of HXR5RP188 entries. Readers and the writer share one entry count, taken from the
 * buffer's real size, so a short or absent buffer yields fewer entries or a false result. The
 * per-channel query is built on the full list.
 */
#include "hxr5_frame_stamp.h"

#include <cstring>
#include <set>

HXR5FrameStamp::HXR5FrameStamp()
    : fHeader(HXR5_TYPE_AC_FRAME_STAMP, kSize),
      fWord32(0),
      fWord40(0),
      fWords48{0, 0, 0, 0},
      fWord80(0),
      fWord112(0),
      fWord120(0),
      fWords128{0, 0, 0, 0},
      fWord160(0),
      fWord168(0),
      fWord176(0) {
    fInTimecodes.Allocate(kTimeCodeBytes);
}

namespace {

// The division drops an incomplete entry at the end, and a larger buffer is cut off at
// kNumTimeCodes.
uint32_t EntryCount(const HXR5Buffer& buffer) {
    const uint32_t entries = buffer.GetByteCount() / sizeof(HXR5RP188);
    return entries < HXR5FrameStamp::kNumTimeCodes ? entries : HXR5FrameStamp::kNumTimeCodes;
}

// Does no range check: the index must be below EntryCount.
HXR5RP188 EntryAt(const HXR5Buffer& buffer, uint32_t index) {
    HXR5RP188 entry;
    std::memcpy(&entry, static_cast<const uint8_t*>(buffer.GetHostPointer()) + index * sizeof(HXR5RP188),
                sizeof(entry));
    return entry;
}

}  // namespace

bool HXR5FrameStamp::GetInputTimeCodes(std::vector<HXR5RP188>& timeCodes) const {
    timeCodes.clear();
    if (!fInTimecodes.IsProvided())
        return false;
    const uint32_t entries = EntryCount(fInTimecodes);
    for (uint32_t i = 0; i < entries; ++i)
        timeCodes.push_back(EntryAt(fInTimecodes, i));
    return true;
}

// On failure the map is left empty. With validOnly, entries that are not valid are skipped without
// failing, so true can come with an empty map.
bool HXR5FrameStamp::GetInputTimeCodes(HXR5TimeCodeMap& timeCodes, HXR5Channel channel, bool validOnly) const {
    timeCodes.clear();
    std::vector<HXR5RP188> all;
    if (uint32_t(channel) > 7 || !GetInputTimeCodes(all))
        return false;
    // The set drops repeated indexes, so each entry is looked up once.
    const std::set<HXR5TCIndex> indexes = {HXR5ChannelToTimeCodeIndex(channel, false, false),
                                           HXR5ChannelToTimeCodeIndex(channel, false, true),
                                           HXR5ChannelToTimeCodeIndex(channel, true, false)};
    for (const HXR5TCIndex index : indexes) {
        // A short buffer lacks some of the channel's indexes: that is a failed
        // answer here, not an exception out of the library.
        if (uint32_t(index) >= all.size()) {
            timeCodes.clear();
            return false;
        }
        const HXR5RP188& entry = all[uint32_t(index)];
        if (validOnly && !entry.IsValid())
            continue;
        timeCodes[index] = entry;
    }
    return true;
}

// Returns false and writes nothing when there is no buffer or the index is past its last whole
// entry.
bool HXR5FrameStamp::SetInputTimecode(uint32_t index, const HXR5RP188& timeCode) {
    if (!fInTimecodes.IsProvided() || index >= EntryCount(fInTimecodes))
        return false;
    std::memcpy(static_cast<uint8_t*>(fInTimecodes.GetHostPointer()) + index * sizeof(HXR5RP188), &timeCode,
                sizeof(timeCode));
    return true;
}
