// ZOKAncillaryData_Cea608: one pair of CEA-608 caption bytes (odd parity in
// bit 7), the common part of the VANC and line-21 forms; it has no type of
// its own and neither decodes nor encodes. One thread at a time.
#pragma once

#include "zok_ancillary_data.h"

class ZOKAncillaryData_Cea608 : public ZOKAncillaryData {
public:
    // A pair of null characters with their parity bits.
    static constexpr uint8_t kNullByte = 0x80;

    ZOKAncillaryData_Cea608();
    // The source's packet fields; bytes 0x80, 0x80.
    explicit ZOKAncillaryData_Cea608(const ZOKAncillaryData* source);
    ZOKAncillaryData_Cea608(const ZOKAncillaryData_Cea608& other) = default;
    ZOKAncillaryData_Cea608& operator=(const ZOKAncillaryData_Cea608& other) = default;
    ~ZOKAncillaryData_Cea608() override = default;

    void Clear() override;
    ZOKAncillaryData* Clone() const override;
    std::ostream& Print(std::ostream& out, bool dumpPayload = false) const override;

    // The bytes as they are sent (parity bit included).
    virtual ZOKStatus SetCea608Bytes(uint8_t byte1, uint8_t byte2);
    virtual ZOKStatus GetCea608Bytes(uint8_t& byte1, uint8_t& byte2, bool& isValid) const;
    // Characters (bits 0-6); the setter adds odd parity in bit 7, the getter drops it.
    virtual ZOKStatus SetCea608Characters(uint8_t char1, uint8_t char2);
    virtual ZOKStatus GetCea608Characters(uint8_t& char1, uint8_t& char2, bool& isValid) const;

    // Bit 7 set when bits 0-6 hold an even number of ones.
    static uint8_t AddOddParity(uint8_t character);

protected:
    // "CEA608 F1 Caption Byte1=0xC1 ('A')  Byte2=0x80" after the packet's lines.
    std::ostream& PrintCaptionLine(std::ostream& out) const;

    uint8_t fChar1;
    uint8_t fChar2;
};
