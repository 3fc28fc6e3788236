// HXR5FrameStamp ('stmp', 200 bytes): the driver's record of one frame of an
// AutoCirculate transfer, embedded in the transfer status. It owns its buffer of
// 27 input time codes (HXR5RP188, indexed by HXR5TCIndex).
#pragma once

#include <vector>

#include "hxr5_buffer.h"
#include "hxr5_channel_types.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"
#include "hxr5_rp188.h"
#include "hxr5_time_code_map.h"

struct HXR5FrameStamp {
    static constexpr uint32_t kSize = 200;
    static constexpr uint32_t kNumTimeCodes = 27;  // HXR5TCIndex values
    static constexpr uint32_t kTimeCodeBytes = kNumTimeCodes * sizeof(HXR5RP188);

    HXR5FrameStamp();
    HXR5FrameStamp(const HXR5FrameStamp&) = delete;
    HXR5FrameStamp& operator=(const HXR5FrameStamp&) = delete;

    // min(bytes / 12, 27) entries in index order; false when the buffer is empty.
    bool GetInputTimeCodes(std::vector<HXR5RP188>& timeCodes) const;
    // The entries of the channel's three time-code indexes (validOnly skips the
    // invalid ones); false for a channel above 7, an empty buffer, or a buffer
    // that holds too few entries for one of the indexes.
    bool GetInputTimeCodes(HXR5TimeCodeMap& timeCodes, HXR5Channel channel, bool validOnly = false) const;
    bool SetInputTimecode(uint32_t index, const HXR5RP188& timeCode);

    HXR5MessageHeader fHeader;
    uint64_t fWord32;  // 0 when built; these fields belong to the driver
    uint32_t fWord40;
    uint8_t fPad44[4];  // not written
    uint64_t fWords48[4];
    uint32_t fWord80;
    uint8_t fPad84[4];        // not written
    HXR5Buffer fInTimecodes;  // owned: kNumTimeCodes HXR5RP188, zero when built
    uint64_t fWord112;
    uint32_t fWord120;
    uint8_t fPad124[4];  // not written
    uint64_t fWords128[4];
    uint32_t fWord160;
    uint8_t fPad164[4];  // not written
    uint64_t fWord168;
    uint32_t fWord176;
    HXR5RP188 fTimeCode180;  // invalid when built
    HXR5MessageTrailer fTrailer;
};

static_assert(std::is_standard_layout_v<HXR5FrameStamp>);
static_assert(offsetof(HXR5FrameStamp, fWord32) == 32);
static_assert(offsetof(HXR5FrameStamp, fWord40) == 40);
static_assert(offsetof(HXR5FrameStamp, fWords48) == 48);
static_assert(offsetof(HXR5FrameStamp, fWord80) == 80);
static_assert(offsetof(HXR5FrameStamp, fInTimecodes) == 88);
static_assert(offsetof(HXR5FrameStamp, fWord112) == 112);
static_assert(offsetof(HXR5FrameStamp, fWord120) == 120);
static_assert(offsetof(HXR5FrameStamp, fWords128) == 128);
static_assert(offsetof(HXR5FrameStamp, fWord160) == 160);
static_assert(offsetof(HXR5FrameStamp, fWord168) == 168);
static_assert(offsetof(HXR5FrameStamp, fWord176) == 176);
static_assert(offsetof(HXR5FrameStamp, fTimeCode180) == 180);
static_assert(offsetof(HXR5FrameStamp, fTrailer) == 192);
static_assert(sizeof(HXR5FrameStamp) == HXR5FrameStamp::kSize);
