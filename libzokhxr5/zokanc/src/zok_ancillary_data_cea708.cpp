/*
 * Handles the packet as an opaque payload: DecodePayload checks that there are bytes and marks
 * them decoded, and EncodePayload leaves them as they are while renewing DID, SID and checksum.
 * RecognizeThisAncillaryData picks such packets by DID, SID and location, and Clear restores the
 * type after the base class has reset its state.
 */
#include "zok_ancillary_data_cea708.h"

#include "zok_anc_report.h"

ZOKAncillaryData_Cea708::ZOKAncillaryData_Cea708() { fType = ZOKAncDataType_Cea708; }

ZOKAncillaryData_Cea708::ZOKAncillaryData_Cea708(const ZOKAncillaryData* source) : ZOKAncillaryData(source) {
    fType = ZOKAncDataType_Cea708;
}

void ZOKAncillaryData_Cea708::Clear() {
    ZOKAncillaryData::Clear();
    fType = ZOKAncDataType_Cea708;
}

ZOKAncillaryData* ZOKAncillaryData_Cea708::Clone() const { return new ZOKAncillaryData_Cea708(*this); }

ZOKStatus ZOKAncillaryData_Cea708::DecodePayload() {
    if (IsEmpty()) {
        fType = ZOKAncDataType_Cea708;
        fPayloadDecoded = false;
        return ZOK_STATUS_FAIL;
    }
    fPayloadDecoded = true;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea708::EncodePayload() {
    fDID = kDID;
    fSID = kSID;
    // Has to follow the DID and SID assignments, because the checksum sums both along with the
    // count and the data.
    fChecksum = CalculateChecksum();
    return ZOK_STATUS_SUCCESS;
}

std::ostream& ZOKAncillaryData_Cea708::Print(std::ostream& out, bool dumpPayload) const {
    PrintClassHeader(out);
    return ZOKAncillaryData::Print(out, dumpPayload);
}

ZOKAncDataType ZOKAncillaryData_Cea708::RecognizeThisAncillaryData(const ZOKAncillaryData* packet) {
    if (!packet || packet->GetDID() != kDID || packet->GetSID() != kSID ||
        packet->GetLocationVideoSpace() != ZOKAncDataSpace_VANC ||
        packet->GetLocationDataChannel() > ZOKAncDataChannel_Y)
        return ZOKAncDataType_Unknown;
    // A chroma packet that passed the location test is reported but still recognized, so the
    // warning does not change the result.
    if (packet->IsChromaChannel())
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Warning,
                       "ZOKAncillaryData_Cea708::RecognizeThisAncillaryData: CEA708 packet on C-channel");
    return ZOKAncDataType_Cea708;
}
