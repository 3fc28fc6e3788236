// ZOKAncillaryData_FrameStatusInfo524D: a frame status packet (DID/SID
// 0x52/0x4D, 11 payload bytes) whose byte 10 tells whether the source is
// recording. Receive side only. One thread at a time.
#pragma once

#include "zok_ancillary_data.h"

class ZOKAncillaryData_FrameStatusInfo524D : public ZOKAncillaryData {
public:
    static constexpr uint8_t kDID = 0x52;
    static constexpr uint8_t kSID = 0x4D;
    static constexpr uint32_t kPayloadSize = 11;

    ZOKAncillaryData_FrameStatusInfo524D();
    // The source's packet fields, then type 9, digital, DID/SID 0x52/0x4D.
    explicit ZOKAncillaryData_FrameStatusInfo524D(const ZOKAncillaryData* source);
    ZOKAncillaryData_FrameStatusInfo524D(const ZOKAncillaryData_FrameStatusInfo524D& other) = default;
    ZOKAncillaryData_FrameStatusInfo524D& operator=(const ZOKAncillaryData_FrameStatusInfo524D& other) = default;
    ~ZOKAncillaryData_FrameStatusInfo524D() override = default;

    void Clear() override;
    ZOKAncillaryData* Clone() const override;
    // FAIL (defaults back) unless the payload holds exactly 11 bytes.
    ZOKStatus DecodePayload() override;
    std::ostream& Print(std::ostream& out, bool dumpPayload = false) const override;

    // Bit 0 or 1 of byte 10.
    virtual bool IsRecording() const { return fIsRecording; }

    static ZOKAncDataType RecognizeThisAncillaryData(const ZOKAncillaryData* packet);

private:
    void SetDefaults();

    bool fIsRecording;
};
