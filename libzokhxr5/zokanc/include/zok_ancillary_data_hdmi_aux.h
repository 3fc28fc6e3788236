// ZOKAncillaryData_HDMI_Aux: a packet from an HDMI auxiliary buffer (an
// InfoFrame or another data-island packet), its header bytes HB0-HB2 in the
// packet's auxiliary fields. Receive side only. One thread at a time.
#pragma once

#include "zok_ancillary_data.h"

class ZOKAncillaryData_HDMI_Aux : public ZOKAncillaryData {
public:
    static constexpr uint32_t kMaxPayloadSize = 28;

    ZOKAncillaryData_HDMI_Aux();
    // The source's packet fields (header bytes and payload included), then type 14, digital.
    explicit ZOKAncillaryData_HDMI_Aux(const ZOKAncillaryData* source);
    ZOKAncillaryData_HDMI_Aux(const ZOKAncillaryData_HDMI_Aux& other) = default;
    ZOKAncillaryData_HDMI_Aux& operator=(const ZOKAncillaryData_HDMI_Aux& other) = default;
    ~ZOKAncillaryData_HDMI_Aux() override = default;

    void Clear() override;
    ZOKAncillaryData* Clone() const override;
    // InfoFrames are the types from 0x80 up.
    bool IsHDMIInfoFrame() const override { return ZOKAncIsInfoFrameType(fAuxHB0); }
    // FAIL (payload kept) for more than 28 payload bytes.
    ZOKStatus DecodePayload() override;
    std::ostream& Print(std::ostream& out, bool dumpPayload = false) const override;
};
