// ZOKAncillaryData_FrameStatusInfo5251: a frame status packet (DID/SID
// 0x52/0x51, 8 payload bytes) whose byte 0 tells whether the source is
// recording. Receive side only. One thread at a time.
#pragma once

#include "zok_ancillary_data.h"

class ZOKAncillaryData_FrameStatusInfo5251 : public ZOKAncillaryData {
public:
    static constexpr uint8_t kDID = 0x52;
    static constexpr uint8_t kSID = 0x51;
    static constexpr uint32_t kPayloadSize = 8;

    ZOKAncillaryData_FrameStatusInfo5251();
    // The source's packet fields, then type 10, digital, DID/SID 0x52/0x51.
    explicit ZOKAncillaryData_FrameStatusInfo5251(const ZOKAncillaryData* source);
    ZOKAncillaryData_FrameStatusInfo5251(const ZOKAncillaryData_FrameStatusInfo5251& other) = default;
    ZOKAncillaryData_FrameStatusInfo5251& operator=(const ZOKAncillaryData_FrameStatusInfo5251& other) = default;
    ~ZOKAncillaryData_FrameStatusInfo5251() override = default;

    void Clear() override;
    ZOKAncillaryData* Clone() const override;
    // FAIL (defaults back) unless the payload holds exactly 8 bytes.
    ZOKStatus DecodePayload() override;
    std::ostream& Print(std::ostream& out, bool dumpPayload = false) const override;

    // Bits 5-6 of byte 0 are 01.
    virtual bool IsRecording() const { return fIsRecording; }
    // Bit 7 of byte 0 is clear.
    virtual bool IsHighBitClear() const { return fIsHighBitClear; }

    static ZOKAncDataType RecognizeThisAncillaryData(const ZOKAncillaryData* packet);

private:
    void SetDefaults();

    bool fIsRecording;
    bool fIsHighBitClear;
};
