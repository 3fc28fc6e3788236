/*
 * Packs the inherited time digits and binary groups, together with the bytes DBB1 and DBB2, into a
 * 16-byte payload and unpacks them again. Each payload byte has a digit or group in its upper four
 * bits and one DBB bit in bit 3. Setters change fields and not the payload, so EncodePayload has
 * to run after them, and DecodePayload has to run before the fields reflect a received payload.
 */
#include "zok_ancillary_data_timecode_atc.h"

#include "hxr5_hex.h"

ZOKAncillaryData_Timecode_ATC::ZOKAncillaryData_Timecode_ATC() : fDBB1(0), fDBB2(0) { SetDefaults(); }

// The defaults are applied after the base copy, so type, coding, DID and SID are this class's own
// whatever the source held. The payload still needs DecodePayload.
ZOKAncillaryData_Timecode_ATC::ZOKAncillaryData_Timecode_ATC(const ZOKAncillaryData* source)
    : ZOKAncillaryData_Timecode(source), fDBB1(0), fDBB2(0) {
    SetDefaults();
}

// Resets the identity and both DBB bytes but leaves the digits, groups and payload alone.
void ZOKAncillaryData_Timecode_ATC::SetDefaults() {
    fType = ZOKAncDataType_Timecode_ATC;
    fCoding = ZOKAncDataCoding_Digital;
    fDID = kDID;
    fSID = kSID;
    fDBB1 = 0;
    fDBB2 = 0;
}

void ZOKAncillaryData_Timecode_ATC::Clear() {
    ZOKAncillaryData_Timecode::Clear();
    // Must follow the base Clear, so that the type and IDs set here are the ones that remain.
    SetDefaults();
}

ZOKAncillaryData* ZOKAncillaryData_Timecode_ATC::Clone() const { return new ZOKAncillaryData_Timecode_ATC(*this); }

// Needs at least 16 bytes and reads just the first 16. A shorter payload fails, zeroes both DBB
// bytes and keeps the earlier digits.
ZOKStatus ZOKAncillaryData_Timecode_ATC::DecodePayload() {
    if (GetDC() < kPayloadSize) {
        SetDefaults();
        fPayloadDecoded = false;
        return ZOK_STATUS_FAIL;
    }
    fDBB1 = fDBB2 = 0;
    for (uint8_t k = 0; k < 8; ++k) {
        // Takes all four bits, flags included, because digits and flags travel together;
        // kDigitMasks would lose the flags.
        SetTimeDigit(k, fPayload[2 * k] >> 4, 0x0F);
        SetBinaryGroup(k, fPayload[2 * k + 1] >> 4, 0x0F);
        // DBB1 bit k comes from byte k and DBB2 bit k from byte 8 + k, lowest bit first.
        fDBB1 |= uint8_t(((fPayload[k] >> 3) & 1) << k);
        fDBB2 |= uint8_t(((fPayload[8 + k] >> 3) & 1) << k);
    }
    fPayloadDecoded = true;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode_ATC::EncodePayload() {
    fDID = kDID;
    fSID = kSID;
    SetLocationHorizOffset(kZOKAncHOffsetAnyHanc);
    const ZOKStatus status = AllocDataMemory(kPayloadSize);
    if (ZOK_FAILURE(status))
        return status;
    for (uint8_t k = 0; k < 8; ++k) {
        // This loop assigns whole bytes and so clears old contents; the DBB bits are ORed in
        // afterwards and would be lost in the reverse order. Frame units 9 with DBB1 bit 0 set
        // give 0x90, then 0x98.
        fPayload[2 * k] = uint8_t((fTimeDigits[k] & 0x0F) << 4);
        fPayload[2 * k + 1] = uint8_t((fBinaryGroups[k] & 0x0F) << 4);
    }
    for (uint8_t k = 0; k < 8; ++k) {
        fPayload[k] |= uint8_t(((fDBB1 >> k) & 1) << 3);
        fPayload[8 + k] |= uint8_t(((fDBB2 >> k) & 1) << 3);
    }
    // Computed last, once the IDs and payload bytes are final.
    fChecksum = CalculateChecksum();
    return ZOK_STATUS_SUCCESS;
}

// Repeats the steps of the parent's Print instead of calling it, so that the DBB lines come before
// the payload dump.
std::ostream& ZOKAncillaryData_Timecode_ATC::Print(std::ostream& out, bool dumpPayload) const {
    PrintClassHeader(out);
    ZOKAncillaryData::Print(out, false);
    PrintTimecodeLines(out);
    out << "\nDBB1: 0x" << HXR5Hex(fDBB1, 2) << "\nDBB2: 0x" << HXR5Hex(fDBB2, 2);
    if (dumpPayload) {
        out << "\n";
        DumpPayload(out);
    }
    return out;
}

ZOKStatus ZOKAncillaryData_Timecode_ATC::SetDBB1(uint8_t value) {
    fDBB1 = value;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode_ATC::GetDBB1(uint8_t& value) const {
    value = fDBB1;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode_ATC::SetDBB2(uint8_t value) {
    fDBB2 = value;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode_ATC::GetDBB2(uint8_t& value) const {
    value = fDBB2;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode_ATC::SetDBB1AndDBB2(uint8_t dbb1, uint8_t dbb2) {
    fDBB1 = dbb1;
    fDBB2 = dbb2;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode_ATC::GetDBB1AndDBB2(uint8_t& dbb1, uint8_t& dbb2) const {
    dbb1 = fDBB1;
    dbb2 = fDBB2;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode_ATC::SetTimecodePayloadKind(uint8_t kind) {
    if (kind != kKindVITC2)
        SetLocationLineNumber(9);
    fDBB1 = kind;
    return ZOK_STATUS_SUCCESS;
}

// A DBB1 value outside this list reports kKindUnknown, and GetDBB1 still returns the raw byte.
ZOKStatus ZOKAncillaryData_Timecode_ATC::GetTimecodePayloadKind(uint8_t& kind) const {
    switch (fDBB1) {
    case 0:
    case 1:
    case 2:
    case 6:
    case 7:
    case 125:
    case 126:
    case 127: kind = fDBB1; break;
    default: kind = kKindUnknown; break;
    }
    return ZOK_STATUS_SUCCESS;
}

// A null packet gives Unknown. The count must be exactly 16 here, although DecodePayload also
// accepts more.
ZOKAncDataType ZOKAncillaryData_Timecode_ATC::RecognizeThisAncillaryData(const ZOKAncillaryData* packet) {
    return packet && packet->IsDigital() && packet->GetDID() == kDID && packet->GetSID() == kSID &&
                   packet->GetDC() == kPayloadSize
               ? ZOKAncDataType_Timecode_ATC
               : ZOKAncDataType_Unknown;
}
