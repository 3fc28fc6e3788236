// HXR5WidgetType: the kind of a routing widget (frame buffer, converter, SDI
// output, ...), shared by every widget of that kind whatever its channel.
#pragma once

#include <cstdint>

// HDMI inputs and outputs come in hardware versions; each version is a type.
enum HXR5WidgetType : uint32_t {
    HXR5_WgtType_FrameBuffer = 0,
    HXR5_WgtType_CSC = 1,
    HXR5_WgtType_LUT = 2,
    HXR5_WgtType_FrameSync = 3,
    HXR5_WgtType_SDIIn = 4,
    HXR5_WgtType_3GSDIIn = 5,
    HXR5_WgtType_SDIOut = 6,
    HXR5_WgtType_3GSDIOut = 7,
    HXR5_WgtType_SDIMonOut = 8,
    HXR5_WgtType_DualLinkIn = 9,
    HXR5_WgtType_DualLinkV2In = 10,
    HXR5_WgtType_DualLinkOut = 11,
    HXR5_WgtType_DualLinkV2Out = 12,
    HXR5_WgtType_AnalogIn = 13,
    HXR5_WgtType_AnalogOut = 14,
    HXR5_WgtType_AnalogCompositeOut = 15,
    HXR5_WgtType_HDMIInV1 = 16,
    HXR5_WgtType_HDMIInV2 = 17,
    HXR5_WgtType_HDMIInV3 = 18,
    HXR5_WgtType_HDMIInV4 = 19,
    HXR5_WgtType_HDMIInV5 = 20,
    HXR5_WgtType_UpDownConverter = 21,
    HXR5_WgtType_Mixer = 22,
    HXR5_WgtType_DCIMixer = 23,
    HXR5_WgtType_Compression = 24,
    HXR5_WgtType_StereoCompressor = 25,
    HXR5_WgtType_ProcAmp = 26,
    HXR5_WgtType_GenLock = 27,
    HXR5_WgtType_4KDownConverter = 28,
    HXR5_WgtType_HDMIOutV1 = 29,
    HXR5_WgtType_HDMIOutV2 = 30,
    HXR5_WgtType_HDMIOutV3 = 31,
    HXR5_WgtType_HDMIOutV4 = 32,
    HXR5_WgtType_HDMIOutV5 = 33,
    HXR5_WgtType_HDMIOutV6 = 34,
    HXR5_WgtType_425Mux = 35,
    HXR5_WgtType_12GSDIIn = 36,
    HXR5_WgtType_12GSDIOut = 37,
    HXR5_WgtType_MultiLinkOut = 38,
    HXR5_WgtType_3DLUT = 39,
    HXR5_WgtType_OE = 40,
    HXR5_WgtType_WaterMarker = 41,
    HXR5_WgtType_IICT = 42,
    HXR5_WgtType_TestPattern = 43,
    HXR5_WgtType_Invalid = 44,  // a widget without a type
};
