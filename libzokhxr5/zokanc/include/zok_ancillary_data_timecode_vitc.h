// ZOKAncillaryData_Timecode_VITC: time code drawn as vertical interval time
// code into one raw analog line of 720 8-bit luma samples (black 16, white
// 192): nine groups of a sync pair and eight data bits, the last group the
// VITC CRC, whose final value tells time code from the RP 201 film and
// production data. The decoder reads only inside the line. One thread at a time.
#pragma once

#include "zok_ancillary_data_timecode.h"

enum ZOKAncVITCDataType : uint32_t {
    ZOKAncVITCDataType_Unknown = 0,
    ZOKAncVITCDataType_Timecode = 1,
    ZOKAncVITCDataType_FilmData = 2,        // RP 201 film data: CRC sent complemented
    ZOKAncVITCDataType_ProductionData = 3,  // RP 201 production data: CRC sent XOR 0x0F
};

class ZOKAncillaryData_Timecode_VITC : public ZOKAncillaryData_Timecode {
public:
    static constexpr uint32_t kLineSamples = 720;
    static constexpr uint16_t kDefaultLine = 14;

    ZOKAncillaryData_Timecode_VITC();
    // The source's packet fields, then type 3, raw, DID/SID 0, kind 0 and line 14.
    explicit ZOKAncillaryData_Timecode_VITC(const ZOKAncillaryData* source);
    ZOKAncillaryData_Timecode_VITC(const ZOKAncillaryData_Timecode_VITC& other) = default;
    ZOKAncillaryData_Timecode_VITC& operator=(const ZOKAncillaryData_Timecode_VITC& other) = default;
    ~ZOKAncillaryData_Timecode_VITC() override = default;

    void Clear() override;
    ZOKAncillaryData* Clone() const override;
    // FAIL (defaults back) with fewer than 720 samples; otherwise success,
    // IsPayloadDecoded telling whether a line with a good CRC was found.
    ZOKStatus DecodePayload() override;
    // Draws the line from the digits, groups and kind.
    ZOKStatus EncodePayload() override;
    std::ostream& Print(std::ostream& out, bool dumpPayload = false) const override;

    virtual ZOKAncVITCDataType GetVITCDataType() const { return fVITCDataType; }
    // 1 to 3; RANGE otherwise.
    virtual ZOKStatus SetVITCDataType(ZOKAncVITCDataType kind);

    static ZOKAncDataType RecognizeThisAncillaryData(const ZOKAncillaryData* packet);

private:
    void SetDefaults();
    // The CRC byte sent for a kind from the register after the first 82 bits.
    static uint8_t CRCByteFor(uint8_t reg, ZOKAncVITCDataType kind);
    bool DecodeLine();

    ZOKAncVITCDataType fVITCDataType;
};
