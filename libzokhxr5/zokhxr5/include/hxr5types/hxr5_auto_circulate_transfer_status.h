// HXR5AutoCirculateTransferStatus ('xfst', 280 bytes): the driver's report on
// one AutoCirculate transfer, with its frame stamp embedded at 56. Embedded in
// the transfer message; owns (through the frame stamp) the input time codes.
#pragma once

#include "hxr5_frame_stamp.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"

struct HXR5AutoCirculateTransferStatus {
    static constexpr uint32_t kSize = 280;

    HXR5AutoCirculateTransferStatus();
    HXR5AutoCirculateTransferStatus(const HXR5AutoCirculateTransferStatus&) = delete;
    HXR5AutoCirculateTransferStatus& operator=(const HXR5AutoCirculateTransferStatus&) = delete;

    HXR5MessageHeader fHeader;
    uint32_t fWords32[5];  // 0 when built; filled by the driver
    uint8_t fPad52[4];     // not written
    HXR5FrameStamp fFrameStamp;
    uint64_t fWord256;
    uint64_t fWord264;
    HXR5MessageTrailer fTrailer;
};

static_assert(std::is_standard_layout_v<HXR5AutoCirculateTransferStatus>);
static_assert(offsetof(HXR5AutoCirculateTransferStatus, fWords32) == 32);
static_assert(offsetof(HXR5AutoCirculateTransferStatus, fFrameStamp) == 56);
static_assert(offsetof(HXR5AutoCirculateTransferStatus, fFrameStamp) + offsetof(HXR5FrameStamp, fInTimecodes) == 144);
static_assert(offsetof(HXR5AutoCirculateTransferStatus, fWord256) == 256);
static_assert(offsetof(HXR5AutoCirculateTransferStatus, fWord264) == 264);
static_assert(offsetof(HXR5AutoCirculateTransferStatus, fTrailer) == 272);
static_assert(sizeof(HXR5AutoCirculateTransferStatus) == HXR5AutoCirculateTransferStatus::kSize);
