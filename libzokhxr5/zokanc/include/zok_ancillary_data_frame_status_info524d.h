// ZOKAncillaryData_FrameStatusInfo524D: a frame status packet (DID/SID
// 0x52/0x4D, 11 payload bytes) whose byte 10 tells whether the source is
// recording. Receive side only. One thread at a time.
#pragma once

#include "zok_ancillary_data_frame_status.h"

class ZOKAncillaryData_FrameStatusInfo524D : public ZOKAncillaryData_FrameStatus {
public:
    static constexpr uint8_t kSID = 0x4D;
    static constexpr uint32_t kPayloadSize = 11;

    ZOKAncillaryData_FrameStatusInfo524D();
    // The source's packet fields, then type 9, digital, DID/SID 0x52/0x4D.
    explicit ZOKAncillaryData_FrameStatusInfo524D(const ZOKAncillaryData* source);
    ZOKAncillaryData_FrameStatusInfo524D(const ZOKAncillaryData_FrameStatusInfo524D& other) = default;
    ZOKAncillaryData_FrameStatusInfo524D& operator=(const ZOKAncillaryData_FrameStatusInfo524D& other) = default;
    ~ZOKAncillaryData_FrameStatusInfo524D() override = default;

    ZOKAncillaryData* Clone() const override;

    static ZOKAncDataType RecognizeThisAncillaryData(const ZOKAncillaryData* packet);

protected:
    // Recording: bit 0 or 1 of byte 10.
    void DecodeFlags() override;

private:
    static constexpr Form kForm = {ZOKAncDataType_FrameStatusInfo524D, kSID, kPayloadSize};
};
