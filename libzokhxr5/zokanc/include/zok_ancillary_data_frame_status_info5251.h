// ZOKAncillaryData_FrameStatusInfo5251: a frame status packet (DID/SID
// 0x52/0x51, 8 payload bytes) whose byte 0 tells whether the source is
// recording. Receive side only. One thread at a time.
#pragma once

#include "zok_ancillary_data_frame_status.h"

class ZOKAncillaryData_FrameStatusInfo5251 : public ZOKAncillaryData_FrameStatus {
public:
    static constexpr uint8_t kSID = 0x51;
    static constexpr uint32_t kPayloadSize = 8;

    ZOKAncillaryData_FrameStatusInfo5251();
    // The source's packet fields, then type 10, digital, DID/SID 0x52/0x51.
    explicit ZOKAncillaryData_FrameStatusInfo5251(const ZOKAncillaryData* source);
    ZOKAncillaryData_FrameStatusInfo5251(const ZOKAncillaryData_FrameStatusInfo5251& other) = default;
    ZOKAncillaryData_FrameStatusInfo5251& operator=(const ZOKAncillaryData_FrameStatusInfo5251& other) = default;
    ~ZOKAncillaryData_FrameStatusInfo5251() override = default;

    ZOKAncillaryData* Clone() const override;

    // Bit 7 of byte 0 is clear.
    virtual bool IsHighBitClear() const { return fIsHighBitClear; }

    static ZOKAncDataType RecognizeThisAncillaryData(const ZOKAncillaryData* packet);

protected:
    // The defaults of every frame status packet and the high-bit flag true.
    void SetDefaults() override;
    // Recording: bits 5-6 of byte 0 are 01; the high-bit flag: bit 7 is clear.
    void DecodeFlags() override;

private:
    static constexpr Form kForm = {ZOKAncDataType_FrameStatusInfo5251, kSID, kPayloadSize};

    bool fIsHighBitClear;
};
