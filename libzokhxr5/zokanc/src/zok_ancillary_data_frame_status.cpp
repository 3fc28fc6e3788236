#include "zok_ancillary_data_frame_status.h"

ZOKAncillaryData_FrameStatus::ZOKAncillaryData_FrameStatus(const Form& form) : fIsRecording(false), fForm(form) {
    ZOKAncillaryData_FrameStatus::SetDefaults();
}

ZOKAncillaryData_FrameStatus::ZOKAncillaryData_FrameStatus(const Form& form, const ZOKAncillaryData* source)
    : ZOKAncillaryData(source), fIsRecording(false), fForm(form) {
    ZOKAncillaryData_FrameStatus::SetDefaults();
}

void ZOKAncillaryData_FrameStatus::SetDefaults() {
    fType = fForm.type;
    fCoding = ZOKAncDataCoding_Digital;
    fDID = kDID;
    fSID = fForm.sid;
    fIsRecording = false;
}

void ZOKAncillaryData_FrameStatus::Clear() {
    ZOKAncillaryData::Clear();
    SetDefaults();
}

ZOKStatus ZOKAncillaryData_FrameStatus::DecodePayload() {
    if (GetDC() != fForm.payloadSize) {
        SetDefaults();
        fPayloadDecoded = false;
        return ZOK_STATUS_FAIL;
    }
    DecodeFlags();
    fPayloadDecoded = true;
    return ZOK_STATUS_SUCCESS;
}

std::ostream& ZOKAncillaryData_FrameStatus::Print(std::ostream& out, bool dumpPayload) const {
    ZOKAncillaryData::Print(out, false);
    out << "\nRecording: " << (fIsRecording ? "Active" : "Inactive");
    if (dumpPayload) {
        out << "\n";
        DumpPayload(out);
    }
    return out;
}

ZOKAncDataType ZOKAncillaryData_FrameStatus::Recognize(const ZOKAncillaryData* packet, const Form& form) {
    return packet && packet->IsDigital() && packet->GetDID() == kDID && packet->GetSID() == form.sid &&
                   packet->GetDC() == form.payloadSize
               ? form.type
               : ZOKAncDataType_Unknown;
}
