// ZOKAncillaryData_Cea708: a CEA-708 caption distribution packet (DID/SID
// 0x61/0x01, SMPTE ST 334-1), kept as opaque payload bytes. One thread at a time.
#pragma once

#include "zok_ancillary_data.h"

class ZOKAncillaryData_Cea708 : public ZOKAncillaryData {
public:
    static constexpr uint8_t kDID = 0x61;
    static constexpr uint8_t kSID = 0x01;

    ZOKAncillaryData_Cea708();
    // The source's packet fields, then type 4.
    explicit ZOKAncillaryData_Cea708(const ZOKAncillaryData* source);
    ZOKAncillaryData_Cea708(const ZOKAncillaryData_Cea708& other) = default;
    ZOKAncillaryData_Cea708& operator=(const ZOKAncillaryData_Cea708& other) = default;
    ~ZOKAncillaryData_Cea708() override = default;

    void Clear() override;
    ZOKAncillaryData* Clone() const override;
    // FAIL for an empty payload.
    ZOKStatus DecodePayload() override;
    // DID, SID and the checksum; the payload stays as it is.
    ZOKStatus EncodePayload() override;
    std::ostream& Print(std::ostream& out, bool dumpPayload = false) const override;

    // Type 4 for DID/SID 0x61/0x01 anywhere in VANC on channel C or Y (C is
    // reported as a warning).
    static ZOKAncDataType RecognizeThisAncillaryData(const ZOKAncillaryData* packet);
};
