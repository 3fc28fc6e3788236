#include "zok_ancillary_data_frame_status_info524d.h"

ZOKAncillaryData_FrameStatusInfo524D::ZOKAncillaryData_FrameStatusInfo524D() : ZOKAncillaryData_FrameStatus(kForm) {}

ZOKAncillaryData_FrameStatusInfo524D::ZOKAncillaryData_FrameStatusInfo524D(const ZOKAncillaryData* source)
    : ZOKAncillaryData_FrameStatus(kForm, source) {}

ZOKAncillaryData* ZOKAncillaryData_FrameStatusInfo524D::Clone() const {
    return new ZOKAncillaryData_FrameStatusInfo524D(*this);
}

void ZOKAncillaryData_FrameStatusInfo524D::DecodeFlags() { fIsRecording = (fPayload[10] & 0x03) != 0; }

ZOKAncDataType ZOKAncillaryData_FrameStatusInfo524D::RecognizeThisAncillaryData(const ZOKAncillaryData* packet) {
    return Recognize(packet, kForm);
}
