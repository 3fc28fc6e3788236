/*
 * Keeps the two caption bytes that CEA-608 packet classes share and converts between raw bytes and
 * seven-bit characters. The bytes live beside the payload: setting them does not touch it, and
 * derived classes move them between the two in their encode and decode steps. The validity
 * reported with them is the packet's decoded flag, so setting bytes does not make them valid.
 */
#include "zok_ancillary_data_cea608.h"

#include <bit>

#include "hxr5_hex.h"

ZOKAncillaryData_Cea608::ZOKAncillaryData_Cea608() : fChar1(kNullByte), fChar2(kNullByte) {}

ZOKAncillaryData_Cea608::ZOKAncillaryData_Cea608(const ZOKAncillaryData* source)
    : ZOKAncillaryData(source), fChar1(kNullByte), fChar2(kNullByte) {}

void ZOKAncillaryData_Cea608::Clear() {
    ZOKAncillaryData::Clear();
    fChar1 = fChar2 = kNullByte;
}

// Copies as the derived type; the constructor taking a base pointer would reset both bytes to
// kNullByte. The caller owns the result.
ZOKAncillaryData* ZOKAncillaryData_Cea608::Clone() const { return new ZOKAncillaryData_Cea608(*this); }

uint8_t ZOKAncillaryData_Cea608::AddOddParity(uint8_t character) {
    const uint8_t bits = character & 0x7F;
    // An even count of ones gets bit 7 set: 0x14 has two and becomes 0x94.
    return (std::popcount(bits) & 1) ? bits : uint8_t(bits | 0x80);
}

ZOKStatus ZOKAncillaryData_Cea608::SetCea608Bytes(uint8_t byte1, uint8_t byte2) {
    fChar1 = byte1;
    fChar2 = byte2;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608::GetCea608Bytes(uint8_t& byte1, uint8_t& byte2, bool& isValid) const {
    byte1 = fChar1;
    byte2 = fChar2;
    isValid = IsPayloadDecoded();
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608::SetCea608Characters(uint8_t char1, uint8_t char2) {
    fChar1 = AddOddParity(char1);
    fChar2 = AddOddParity(char2);
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608::GetCea608Characters(uint8_t& char1, uint8_t& char2, bool& isValid) const {
    char1 = fChar1 & 0x7F;
    char2 = fChar2 & 0x7F;
    isValid = IsPayloadDecoded();
    return ZOK_STATUS_SUCCESS;
}

std::ostream& ZOKAncillaryData_Cea608::PrintCaptionLine(std::ostream& out) const {
    const auto byteText = [](uint8_t b) {
        std::string text = "0x" + HXR5Hex(b, 2);
        const char c = char(b & 0x7F);
        if (c >= 0x20 && c <= 0x7E)
            text += std::string(" ('") + c + "')";
        return text;
    };
    out << "\nCEA608";
    if (IsRaw() && GetLocationLineNumber() != 0)
        out << (GetLocationLineNumber() > 264 ? " F2" : " F1");
    out << " Caption Byte1=" << byteText(fChar1) << "  Byte2=" << byteText(fChar2);
    return out;
}

std::ostream& ZOKAncillaryData_Cea608::Print(std::ostream& out, bool dumpPayload) const {
    // The base prints without the payload so that the dump lands after the caption line.
    ZOKAncillaryData::Print(out, false);
    PrintCaptionLine(out);
    if (dumpPayload) {
        out << "\n";
        DumpPayload(out);
    }
    return out;
}
