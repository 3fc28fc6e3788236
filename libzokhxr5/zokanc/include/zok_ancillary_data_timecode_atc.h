// ZOKAncillaryData_Timecode_ATC: time code as an ancillary time code packet
// (DID/SID 0x60/0x60, SMPTE ST 12-2): 16 payload bytes carrying the time
// digits and binary groups in their high nibbles and the distributed binary
// bits DBB1 and DBB2 in bit 3. One thread at a time.
#pragma once

#include "zok_ancillary_data_timecode.h"

class ZOKAncillaryData_Timecode_ATC : public ZOKAncillaryData_Timecode {
public:
    static constexpr uint8_t kDID = 0x60;
    static constexpr uint8_t kSID = 0x60;
    static constexpr uint32_t kPayloadSize = 16;
    // DBB1 (payload kind) values with a meaning; GetTimecodePayloadKind gives 255 for the others.
    static constexpr uint8_t kKindLTC = 0;
    static constexpr uint8_t kKindVITC1 = 1;
    static constexpr uint8_t kKindVITC2 = 2;
    static constexpr uint8_t kKindUnknown = 255;

    ZOKAncillaryData_Timecode_ATC();
    // The source's packet fields, then type 2, digital, DID/SID 0x60/0x60, DBB 0.
    explicit ZOKAncillaryData_Timecode_ATC(const ZOKAncillaryData* source);
    ZOKAncillaryData_Timecode_ATC(const ZOKAncillaryData_Timecode_ATC& other) = default;
    ZOKAncillaryData_Timecode_ATC& operator=(const ZOKAncillaryData_Timecode_ATC& other) = default;
    ~ZOKAncillaryData_Timecode_ATC() override = default;

    void Clear() override;
    ZOKAncillaryData* Clone() const override;
    // FAIL (digits kept, DBBs 0) with fewer than 16 payload bytes.
    ZOKStatus DecodePayload() override;
    // The 16 bytes from the fields; DID/SID, the any-HANC offset and the checksum too.
    ZOKStatus EncodePayload() override;
    std::ostream& Print(std::ostream& out, bool dumpPayload = false) const override;

    virtual ZOKStatus SetDBB1(uint8_t value);
    virtual ZOKStatus GetDBB1(uint8_t& value) const;
    virtual ZOKStatus SetDBB2(uint8_t value);
    virtual ZOKStatus GetDBB2(uint8_t& value) const;
    virtual ZOKStatus SetDBB1AndDBB2(uint8_t dbb1, uint8_t dbb2);
    virtual ZOKStatus GetDBB1AndDBB2(uint8_t& dbb1, uint8_t& dbb2) const;
    // DBB1 = kind; every kind but VITC2 also puts the packet on line 9.
    virtual ZOKStatus SetTimecodePayloadKind(uint8_t kind);
    virtual ZOKStatus GetTimecodePayloadKind(uint8_t& kind) const;

    static ZOKAncDataType RecognizeThisAncillaryData(const ZOKAncillaryData* packet);

private:
    void SetDefaults();

    uint8_t fDBB1;
    uint8_t fDBB2;
};
