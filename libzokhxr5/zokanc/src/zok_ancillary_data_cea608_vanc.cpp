/*
 * Converts between the caption members and a payload whose byte 0 holds the field in bit 7 and the
 * line in bits 4-0, with fChar1 and fChar2 in bytes 1 and 2. DecodePayload fills the members from
 * fPayload and EncodePayload writes them back, so a change made through SetLineData reaches the
 * payload at the next encode. Both constructors and Clear end in SetDefaults, after the base class
 * has run, so the type, DID and SID set here win.
 */
#include "zok_ancillary_data_cea608_vanc.h"

ZOKAncillaryData_Cea608_Vanc::ZOKAncillaryData_Cea608_Vanc() : fIsField2(false), fLineNumber(kDefaultLine) {
    SetDefaults();
}

ZOKAncillaryData_Cea608_Vanc::ZOKAncillaryData_Cea608_Vanc(const ZOKAncillaryData* source)
    : ZOKAncillaryData_Cea608(source), fIsField2(false), fLineNumber(kDefaultLine) {
    SetDefaults();
}

// Leaves fPayload alone: a packet built from another one shows default caption values until
// DecodePayload runs.
void ZOKAncillaryData_Cea608_Vanc::SetDefaults() {
    fType = ZOKAncDataType_Cea608_Vanc;
    fCoding = ZOKAncDataCoding_Digital;
    fDID = kDID;
    fSID = kSID;
    fIsField2 = false;
    fLineNumber = kDefaultLine;
    fChar1 = fChar2 = kNullByte;
}

void ZOKAncillaryData_Cea608_Vanc::Clear() {
    ZOKAncillaryData_Cea608::Clear();
    SetDefaults();
}

ZOKAncillaryData* ZOKAncillaryData_Cea608_Vanc::Clone() const { return new ZOKAncillaryData_Cea608_Vanc(*this); }

ZOKStatus ZOKAncillaryData_Cea608_Vanc::DecodePayload() {
    // A longer payload is still decoded from its first three bytes, although
    // RecognizeThisAncillaryData insists on the exact size.
    if (GetDC() < kPayloadSize) {
        SetDefaults();
        fPayloadDecoded = false;
        return ZOK_STATUS_FAIL;
    }
    fIsField2 = (fPayload[0] & 0x80) == 0;
    fLineNumber = fPayload[0] & 0x1F;
    fChar1 = fPayload[1];
    fChar2 = fPayload[2];
    fPayloadDecoded = true;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608_Vanc::EncodePayload() {
    fDID = kDID;
    fSID = kSID;
    const ZOKStatus status = AllocDataMemory(kPayloadSize);
    if (ZOK_SUCCESS(status)) {
        fPayload[0] = uint8_t((fIsField2 ? 0x00 : 0x80) | (fLineNumber & 0x1F));
        fPayload[1] = fChar1;
        fPayload[2] = fChar2;
    }
    fChecksum = CalculateChecksum();
    return status;
}

std::ostream& ZOKAncillaryData_Cea608_Vanc::Print(std::ostream& out, bool dumpPayload) const {
    PrintClassHeader(out);
    ZOKAncillaryData::Print(out, false);
    PrintCaptionLine(out);
    out << "\nField: " << (fIsField2 ? "F2" : "F1") << "\nLine: " << unsigned(fLineNumber);
    if (dumpPayload) {
        out << "\n";
        DumpPayload(out);
    }
    return out;
}

ZOKStatus ZOKAncillaryData_Cea608_Vanc::SetLineData(bool isField2, uint8_t lineNumber) {
    fIsField2 = isField2;
    fLineNumber = lineNumber & 0x1F;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608_Vanc::GetLineData(bool& isField2, uint8_t& lineNumber) const {
    isField2 = fIsField2;
    lineNumber = fLineNumber;
    return ZOK_STATUS_SUCCESS;
}

ZOKAncDataType ZOKAncillaryData_Cea608_Vanc::RecognizeThisAncillaryData(const ZOKAncillaryData* packet) {
    return packet && packet->IsDigital() && packet->GetDID() == kDID && packet->GetSID() == kSID &&
                   packet->GetDC() == kPayloadSize
               ? ZOKAncDataType_Cea608_Vanc
               : ZOKAncDataType_Unknown;
}
