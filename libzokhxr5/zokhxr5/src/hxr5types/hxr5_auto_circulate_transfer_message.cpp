/*
 * Builds a transfer message and moves timecodes between it and its two timecode buffers. Output
 * codes are written into the message's own buffer, and input codes are read from the frame stamp
 * inside the transfer status. Both directions copy with memcpy and stay within the buffer's actual
 * size, which callers can change.
 */
#include "hxr5_auto_circulate_transfer_message.h"

#include <cstring>

#include "hxr5_channel_types.h"
#include "hxr5_frame_stamp.h"

HXR5AutoCirculateTransferMessage::HXR5AutoCirculateTransferMessage()
    : fHeader(HXR5_TYPE_AC_TRANSFER, kSize),
      fWord432(0),
      fWord440(0),
      fWord448(0),
      fWord452(0),
      fWord456(0),
      fZero496{},
      fWord560(0),
      fWord564(1),
      fWord568(0xFFFFFFFF),
      fCrosspoint(HXR5CROSSPOINT_INVALID) {
    if (acOutputTimeCodes.Allocate(HXR5FrameStamp::kTimeCodeBytes))
        std::memset(acOutputTimeCodes.GetHostPointer(), 0xFF, acOutputTimeCodes.GetByteCount());
}

bool HXR5AutoCirculateTransferMessage::SetOutputTimeCodes(const HXR5RP188& timeCode, bool secondField) {
    if (!acOutputTimeCodes.IsProvided())
        return false;
    // The division drops an incomplete last entry: at 12 bytes per code, 120 bytes give 10 slots.
    uint32_t slots = acOutputTimeCodes.GetByteCount() / sizeof(HXR5RP188);
    if (slots > HXR5FrameStamp::kNumTimeCodes)
        slots = HXR5FrameStamp::kNumTimeCodes;
    const HXR5RP188 invalid;
    uint8_t* bytes = static_cast<uint8_t*>(acOutputTimeCodes.GetHostPointer());
    for (uint32_t i = 0; i < slots; ++i) {
        // Without a second field, its slots are overwritten with an invalid code so that no
        // earlier value stays there.
        const HXR5RP188& value = (i >= kFirstField2TimeCode && !secondField) ? invalid : timeCode;
        std::memcpy(bytes + i * sizeof(HXR5RP188), &value, sizeof(value));
    }
    return true;
}

bool HXR5AutoCirculateTransferMessage::GetInputTimeCode(HXR5RP188& timeCode, uint32_t index) const {
    timeCode = HXR5RP188();
    const HXR5Buffer& buffer = fTransferStatus.fFrameStamp.fInTimecodes;
    // The index test comes first because index + 1 would wrap to 0 for the largest index and pass
    // the size test.
    if (!buffer.IsProvided() || index >= HXR5FrameStamp::kNumTimeCodes ||
        uint64_t(index + 1) * sizeof(HXR5RP188) > buffer.GetByteCount())
        return false;
    std::memcpy(&timeCode, static_cast<const uint8_t*>(buffer.GetHostPointer()) + index * sizeof(HXR5RP188),
                sizeof(timeCode));
    return true;
}
