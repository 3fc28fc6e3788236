#include "zok_ancillary_data_frame_status_info5251.h"

ZOKAncillaryData_FrameStatusInfo5251::ZOKAncillaryData_FrameStatusInfo5251()
    : ZOKAncillaryData_FrameStatus(kForm), fIsHighBitClear(true) {}

ZOKAncillaryData_FrameStatusInfo5251::ZOKAncillaryData_FrameStatusInfo5251(const ZOKAncillaryData* source)
    : ZOKAncillaryData_FrameStatus(kForm, source), fIsHighBitClear(true) {}

void ZOKAncillaryData_FrameStatusInfo5251::SetDefaults() {
    ZOKAncillaryData_FrameStatus::SetDefaults();
    fIsHighBitClear = true;
}

ZOKAncillaryData* ZOKAncillaryData_FrameStatusInfo5251::Clone() const {
    return new ZOKAncillaryData_FrameStatusInfo5251(*this);
}

void ZOKAncillaryData_FrameStatusInfo5251::DecodeFlags() {
    fIsRecording = (fPayload[0] & 0x60) == 0x20;
    fIsHighBitClear = (fPayload[0] & 0x80) == 0;
}

ZOKAncDataType ZOKAncillaryData_FrameStatusInfo5251::RecognizeThisAncillaryData(const ZOKAncillaryData* packet) {
    return Recognize(packet, kForm);
}
