#include "zok_ancillary_data_frame_status_info524d.h"

ZOKAncillaryData_FrameStatusInfo524D::ZOKAncillaryData_FrameStatusInfo524D() : fIsRecording(false) { SetDefaults(); }

ZOKAncillaryData_FrameStatusInfo524D::ZOKAncillaryData_FrameStatusInfo524D(const ZOKAncillaryData* source)
    : ZOKAncillaryData(source), fIsRecording(false) {
    SetDefaults();
}

void ZOKAncillaryData_FrameStatusInfo524D::SetDefaults() {
    fType = ZOKAncDataType_FrameStatusInfo524D;
    fCoding = ZOKAncDataCoding_Digital;
    fDID = kDID;
    fSID = kSID;
    fIsRecording = false;
}

void ZOKAncillaryData_FrameStatusInfo524D::Clear() {
    ZOKAncillaryData::Clear();
    SetDefaults();
}

ZOKAncillaryData* ZOKAncillaryData_FrameStatusInfo524D::Clone() const {
    return new ZOKAncillaryData_FrameStatusInfo524D(*this);
}

ZOKStatus ZOKAncillaryData_FrameStatusInfo524D::DecodePayload() {
    if (GetDC() != kPayloadSize) {
        SetDefaults();
        fPayloadDecoded = false;
        return ZOK_STATUS_FAIL;
    }
    fIsRecording = (fPayload[10] & 0x03) != 0;
    fPayloadDecoded = true;
    return ZOK_STATUS_SUCCESS;
}

std::ostream& ZOKAncillaryData_FrameStatusInfo524D::Print(std::ostream& out, bool dumpPayload) const {
    ZOKAncillaryData::Print(out, false);
    out << "\nRecording: " << (fIsRecording ? "Active" : "Inactive");
    if (dumpPayload) {
        out << "\n";
        DumpPayload(out);
    }
    return out;
}

ZOKAncDataType ZOKAncillaryData_FrameStatusInfo524D::RecognizeThisAncillaryData(const ZOKAncillaryData* packet) {
    return packet && packet->IsDigital() && packet->GetDID() == kDID && packet->GetSID() == kSID &&
                   packet->GetDC() == kPayloadSize
               ? ZOKAncDataType_FrameStatusInfo524D
               : ZOKAncDataType_Unknown;
}
