#include "zok_ancillary_data_hdmi_aux.h"

ZOKAncillaryData_HDMI_Aux::ZOKAncillaryData_HDMI_Aux() {
    fType = ZOKAncDataType_HDMI_Aux;
    fCoding = ZOKAncDataCoding_Digital;
}

ZOKAncillaryData_HDMI_Aux::ZOKAncillaryData_HDMI_Aux(const ZOKAncillaryData* source) : ZOKAncillaryData(source) {
    fType = ZOKAncDataType_HDMI_Aux;
    fCoding = ZOKAncDataCoding_Digital;
}

void ZOKAncillaryData_HDMI_Aux::Clear() {
    ZOKAncillaryData::Clear();
    fType = ZOKAncDataType_HDMI_Aux;
    fCoding = ZOKAncDataCoding_Digital;
}

ZOKAncillaryData* ZOKAncillaryData_HDMI_Aux::Clone() const { return new ZOKAncillaryData_HDMI_Aux(*this); }

ZOKStatus ZOKAncillaryData_HDMI_Aux::DecodePayload() {
    if (GetDC() > kMaxPayloadSize) {
        fType = ZOKAncDataType_HDMI_Aux;
        fCoding = ZOKAncDataCoding_Digital;
        fPayloadDecoded = false;
        return ZOK_STATUS_FAIL;
    }
    fPayloadDecoded = true;
    return ZOK_STATUS_SUCCESS;
}

std::ostream& ZOKAncillaryData_HDMI_Aux::Print(std::ostream& out, bool dumpPayload) const {
    ZOKAncillaryData::Print(out, dumpPayload);
    return out << "\n";
}
