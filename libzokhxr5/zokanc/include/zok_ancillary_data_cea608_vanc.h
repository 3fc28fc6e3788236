// ZOKAncillaryData_Cea608_Vanc: a CEA-608 byte pair in a three-byte VANC
// packet (DID/SID 0x61/0x02, SMPTE ST 334-1): the field and caption line in
// byte 0, the two caption bytes after it. One thread at a time.
#pragma once

#include "zok_ancillary_data_cea608.h"

class ZOKAncillaryData_Cea608_Vanc : public ZOKAncillaryData_Cea608 {
public:
    static constexpr uint8_t kDID = 0x61;
    static constexpr uint8_t kSID = 0x02;
    static constexpr uint32_t kPayloadSize = 3;
    static constexpr uint8_t kDefaultLine = 12;

    ZOKAncillaryData_Cea608_Vanc();
    // The source's packet fields, then type 5, digital, DID/SID 0x61/0x02, field 1, line 12.
    explicit ZOKAncillaryData_Cea608_Vanc(const ZOKAncillaryData* source);
    ZOKAncillaryData_Cea608_Vanc(const ZOKAncillaryData_Cea608_Vanc& other) = default;
    ZOKAncillaryData_Cea608_Vanc& operator=(const ZOKAncillaryData_Cea608_Vanc& other) = default;
    ~ZOKAncillaryData_Cea608_Vanc() override = default;

    void Clear() override;
    ZOKAncillaryData* Clone() const override;
    // FAIL (defaults back) with fewer than three payload bytes.
    ZOKStatus DecodePayload() override;
    ZOKStatus EncodePayload() override;
    std::ostream& Print(std::ostream& out, bool dumpPayload = false) const override;

    // The caption line keeps its low five bits.
    virtual ZOKStatus SetLineData(bool isField2, uint8_t lineNumber);
    virtual uint8_t GetLineNumber() const { return fLineNumber; }
    virtual bool IsField2() const { return fIsField2; }
    virtual ZOKStatus GetLineData(bool& isField2, uint8_t& lineNumber) const;

    static ZOKAncDataType RecognizeThisAncillaryData(const ZOKAncillaryData* packet);

private:
    void SetDefaults();

    bool fIsField2;
    uint8_t fLineNumber;  // 5 bits
};
