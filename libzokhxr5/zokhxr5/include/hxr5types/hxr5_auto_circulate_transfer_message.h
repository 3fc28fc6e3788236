// HXR5AutoCirculateTransferMessage ('xfer', 600 bytes): the transfer of one
// frame to or from an AutoCirculate channel. The application's host buffers are
// referred to, not owned, and must outlive the message; the output time codes
// and, in the embedded status, the input time codes are owned.
#pragma once

#include "hxr5_auto_circulate_transfer_status.h"
#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"
#include "hxr5_rp188.h"
#include "hxr5_transfer_aux_record.h"

struct HXR5AutoCirculateTransferMessage {
    static constexpr uint32_t kSize = 600;
    static constexpr uint32_t kFirstField2TimeCode = 19;  // slots 19-26 belong to field 2

    HXR5AutoCirculateTransferMessage();
    HXR5AutoCirculateTransferMessage(const HXR5AutoCirculateTransferMessage&) = delete;
    HXR5AutoCirculateTransferMessage& operator=(const HXR5AutoCirculateTransferMessage&) = delete;

    // Spreads one time code over the output slots (field-2 slots only with secondField).
    bool SetOutputTimeCodes(const HXR5RP188& timeCode, bool secondField = false);
    // The input time code at index (0-26) of the frame stamp.
    bool GetInputTimeCode(HXR5RP188& timeCode, uint32_t index) const;

    HXR5MessageHeader fHeader;
    HXR5Buffer fVideoBuffer;       // first host buffer, not owned
    HXR5Buffer fVideoBuffer2;      // second host buffer, not owned
    HXR5Buffer fAncBuffer;         // ancillary data of field 1, not owned
    HXR5Buffer fAncBuffer2;        // ancillary data of field 2, not owned
    HXR5Buffer acOutputTimeCodes;  // owned: 27 HXR5RP188 by HXR5TCIndex, 0xFF when built
    HXR5AutoCirculateTransferStatus fTransferStatus;
    uint64_t fWord432;  // 0 when built; the driver's
    uint64_t fWord440;
    uint32_t fWord448;
    uint32_t fWord452;
    uint32_t fWord456;
    uint8_t fPad460[4];  // not written
    HXR5TransferAuxRecord fAuxRecord;
    uint8_t fZero496[40];
    HXR5Buffer fBuffer536;
    uint32_t fWord560;          // 0 when built
    uint32_t fWord564;          // 1 when built
    uint32_t fWord568;          // 0xFFFFFFFF when built
    HXR5RP188 fOutputTimeCode;  // to spread over acOutputTimeCodes; invalid when built
    uint32_t fCrosspoint;       // HXR5Crosspoint of the transfer; 18 when built
    HXR5MessageTrailer fTrailer;
    uint8_t fPad596[4];  // not written
};

static_assert(std::is_standard_layout_v<HXR5AutoCirculateTransferMessage>);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fVideoBuffer) == 32);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fVideoBuffer2) == 56);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fAncBuffer) == 80);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fAncBuffer2) == 104);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, acOutputTimeCodes) == 128);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fTransferStatus) == 152);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fTransferStatus) +
                  offsetof(HXR5AutoCirculateTransferStatus, fFrameStamp) ==
              208);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fTransferStatus) +
                  offsetof(HXR5AutoCirculateTransferStatus, fFrameStamp) + offsetof(HXR5FrameStamp, fInTimecodes) ==
              296);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fWord432) == 432);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fWord440) == 440);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fWord448) == 448);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fWord456) == 456);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fAuxRecord) == 464);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fZero496) == 496);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fBuffer536) == 536);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fWord560) == 560);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fWord564) == 564);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fWord568) == 568);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fOutputTimeCode) == 572);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fCrosspoint) == 584);
static_assert(offsetof(HXR5AutoCirculateTransferMessage, fTrailer) == 588);
static_assert(sizeof(HXR5AutoCirculateTransferMessage) == HXR5AutoCirculateTransferMessage::kSize);
