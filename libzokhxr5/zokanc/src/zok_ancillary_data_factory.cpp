#include "zok_ancillary_data_factory.h"

#include "zok_ancillary_data_cea608_line21.h"
#include "zok_ancillary_data_cea608_vanc.h"
#include "zok_ancillary_data_cea708.h"
#include "zok_ancillary_data_frame_status_info524d.h"
#include "zok_ancillary_data_frame_status_info5251.h"
#include "zok_ancillary_data_hdmi_aux.h"
#include "zok_ancillary_data_timecode_atc.h"
#include "zok_ancillary_data_timecode_vitc.h"

namespace {

using Recognizer = ZOKAncDataType (*)(const ZOKAncillaryData*);

constexpr Recognizer kRecognizers[] = {
    ZOKAncillaryData_Timecode_ATC::RecognizeThisAncillaryData,
    ZOKAncillaryData_Timecode_VITC::RecognizeThisAncillaryData,
    ZOKAncillaryData_Cea708::RecognizeThisAncillaryData,
    ZOKAncillaryData_Cea608_Vanc::RecognizeThisAncillaryData,
    ZOKAncillaryData_Cea608_Line21::RecognizeThisAncillaryData,
    ZOKAncillaryData_FrameStatusInfo524D::RecognizeThisAncillaryData,
    ZOKAncillaryData_FrameStatusInfo5251::RecognizeThisAncillaryData,
};

template <typename T>
ZOKAncillaryData* Make(const ZOKAncillaryData* source) {
    return new T(source);
}

}  // namespace

ZOKAncDataType ZOKAncillaryDataFactory::RecognizeType(const ZOKAncillaryData* packet) {
    if (!packet)
        return ZOKAncDataType_Unknown;
    for (Recognizer recognize : kRecognizers) {
        const ZOKAncDataType type = recognize(packet);
        if (type != ZOKAncDataType_Unknown)
            return type;
    }
    return ZOKAncDataType_Unknown;
}

ZOKAncillaryData* ZOKAncillaryDataFactory::CreateForType(ZOKAncDataType type, const ZOKAncillaryData* source) {
    ZOKAncillaryData* (*make)(const ZOKAncillaryData*) = nullptr;
    switch (type) {
    case ZOKAncDataType_Unknown: make = Make<ZOKAncillaryData>; break;
    case ZOKAncDataType_Timecode_ATC: make = Make<ZOKAncillaryData_Timecode_ATC>; break;
    case ZOKAncDataType_Timecode_VITC: make = Make<ZOKAncillaryData_Timecode_VITC>; break;
    case ZOKAncDataType_Cea708: make = Make<ZOKAncillaryData_Cea708>; break;
    case ZOKAncDataType_Cea608_Vanc: make = Make<ZOKAncillaryData_Cea608_Vanc>; break;
    case ZOKAncDataType_Cea608_Line21: make = Make<ZOKAncillaryData_Cea608_Line21>; break;
    case ZOKAncDataType_FrameStatusInfo524D: make = Make<ZOKAncillaryData_FrameStatusInfo524D>; break;
    case ZOKAncDataType_FrameStatusInfo5251: make = Make<ZOKAncillaryData_FrameStatusInfo5251>; break;
    case ZOKAncDataType_HDMI_Aux: make = Make<ZOKAncillaryData_HDMI_Aux>; break;
    default: return nullptr;
    }
    ZOKAncillaryData* packet = make(source);
    packet->DecodePayload();
    return packet;
}
