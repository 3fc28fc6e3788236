#include "zok_ancillary_data_frame_status_info5251.h"

ZOKAncillaryData_FrameStatusInfo5251::ZOKAncillaryData_FrameStatusInfo5251()
    : fIsRecording(false), fIsHighBitClear(true) {
    SetDefaults();
}

ZOKAncillaryData_FrameStatusInfo5251::ZOKAncillaryData_FrameStatusInfo5251(const ZOKAncillaryData* source)
    : ZOKAncillaryData(source), fIsRecording(false), fIsHighBitClear(true) {
    SetDefaults();
}

void ZOKAncillaryData_FrameStatusInfo5251::SetDefaults() {
    fType = ZOKAncDataType_FrameStatusInfo5251;
    fCoding = ZOKAncDataCoding_Digital;
    fDID = kDID;
    fSID = kSID;
    fIsRecording = false;
    fIsHighBitClear = true;
}

void ZOKAncillaryData_FrameStatusInfo5251::Clear() {
    ZOKAncillaryData::Clear();
    SetDefaults();
}

ZOKAncillaryData* ZOKAncillaryData_FrameStatusInfo5251::Clone() const {
    return new ZOKAncillaryData_FrameStatusInfo5251(*this);
}

ZOKStatus ZOKAncillaryData_FrameStatusInfo5251::DecodePayload() {
    if (GetDC() != kPayloadSize) {
        SetDefaults();
        fPayloadDecoded = false;
        return ZOK_STATUS_FAIL;
    }
    fIsRecording = (fPayload[0] & 0x60) == 0x20;
    fIsHighBitClear = (fPayload[0] & 0x80) == 0;
    fPayloadDecoded = true;
    return ZOK_STATUS_SUCCESS;
}

std::ostream& ZOKAncillaryData_FrameStatusInfo5251::Print(std::ostream& out, bool dumpPayload) const {
    ZOKAncillaryData::Print(out, false);
    out << "\nRecording: " << (fIsRecording ? "Active" : "Inactive");
    if (dumpPayload) {
        out << "\n";
        DumpPayload(out);
    }
    return out;
}

ZOKAncDataType ZOKAncillaryData_FrameStatusInfo5251::RecognizeThisAncillaryData(const ZOKAncillaryData* packet) {
    return packet && packet->IsDigital() && packet->GetDID() == kDID && packet->GetSID() == kSID &&
                   packet->GetDC() == kPayloadSize
               ? ZOKAncDataType_FrameStatusInfo5251
               : ZOKAncDataType_Unknown;
}
