// RegisterDecoder: turns one 32-bit register value into lines of readable
// text for a device model. The register expert's own decoders are stateless
// constants that the tables name by RegisterDecoderID; they live for the whole
// process and any thread may call them. Callers may derive decoders of their own.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

struct RegisterDecoder {
    // The value's text: lines joined by "\n", none after the last; the base
    // decoder gives "" for every value.
    virtual std::string operator()(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) const;
};

// The decoders of the register expert, in the order of the expert's members.
// Each X(name) is a free function name(regNum, value, deviceID) of one of the
// decoder families (register_decoders_*.h).
// clang-format off
#define HXR5_REGISTER_DECODERS(X) \
    X(DecodeGlobalControlReg) \
    X(DecodeGlobalControl2) \
    X(DecodeGlobalControl3) \
    X(DecodeGlobalControlChanReg) \
    X(DecodeChannelControlReg) \
    X(DecodeChannelControlExtReg) \
    X(DecodeSysmonVccIntDieTemp) \
    X(DecodeSDITransmitCtrl) \
    X(DecodeConversionCtrl) \
    X(DecodeRelayCtrlStat) \
    X(DecodeWatchdogTimeout) \
    X(DecodeWatchdogKick) \
    X(DecodeInputVPID) \
    X(DecodeOutputVPID) \
    X(DecodeBitfileDateTime) \
    X(DecodeBoardID) \
    X(DecodeDynFWUpdateCounts) \
    X(DecodeFWUserID) \
    X(DecodeCanDoStatus) \
    X(DecodeVidIntControl) \
    X(DecodeVidIntControl2) \
    X(DecodeStatusReg) \
    X(DecodeCPLDVersion) \
    X(DecodeStatus2Reg) \
    X(DecodeInputStatusReg) \
    X(DecodeSDIInputStatusReg) \
    X(DecodeSDIInputStatus2Reg) \
    X(DecodeFS1RefSelectReg) \
    X(DecodeLTCStatusControlReg) \
    X(DecodeAudDetectReg) \
    X(DecodeAudControlReg) \
    X(DecodeAudSourceSelectReg) \
    X(DecodeAudOutputSrcMap) \
    X(DecodePCMControlReg) \
    X(DecodeAudioMixerInputSelectReg) \
    X(DecodeAudioMixerGainRegs) \
    X(DecodeAudioMixerChannelSelectReg) \
    X(DecodeAudioMixerMutesReg) \
    X(DecodeAudioMixerLevelsReg) \
    X(DecodeAncExtControlReg) \
    X(DecodeAuxExtControlReg) \
    X(DecodeAncExtFieldLinesReg) \
    X(DecodeAncExtStatusReg) \
    X(DecodeAncExtIgnoreDIDReg) \
    X(DecodeAncExtAnalogFilterReg) \
    X(DecodeAncInsValuePairReg) \
    X(DecodeAncInsControlReg) \
    X(DecodeAncInsChromaBlankReg) \
    X(DecodeXptGroupReg) \
    X(DecodeXptValidReg) \
    X(DecodeHXR7FSReg) \
    X(DecodeHDMIOutputControl) \
    X(DecodeHDMIInputStatus) \
    X(DecodeHDMIInputControl) \
    X(DecodeHDMIOutHDRPrimary) \
    X(DecodeHDMIOutHDRControl) \
    X(DecodeSDIOutputControl) \
    X(DecodeSDIOutTimingCtrl) \
    X(DecodeDMAControl) \
    X(DecodeDMAIntControl) \
    X(DecodeDMAXferRate) \
    X(DecodeRP188InOutDBB) \
    X(DecodeVidProcControl) \
    X(DecodeSplitControl) \
    X(DecodeFlatMatteValue) \
    X(DecodeEnhancedCSCMode) \
    X(DecodeEnhancedCSCOffset) \
    X(DecodeEnhancedCSCKeyMode) \
    X(DecodeEnhancedCSCCoefficient) \
    X(DecodeCSCoeff1234) \
    X(DecodeCSCoeff567890) \
    X(DecodeLUTV1ControlReg) \
    X(DecodeLUTV2ControlReg) \
    X(DecodeLUT) \
    X(DecodeSDIErrorStatus) \
    X(DecodeSDIErrorCount) \
    X(DecodeDriverVersion) \
    X(DecodeFourCC) \
    X(DecodeDriverType) \
    X(DecodeVDevReady) \
    X(DecodeIDSwitchStatus) \
    X(DecodePWMFanControl) \
    X(DecodePWMFanMonitor) \
    X(DecodeBOBStatus) \
    X(DecodeBOBGPIIn) \
    X(DecodeBOBGPIInInterruptControl) \
    X(DecodeBOBGPIOut) \
    X(DecodeBOBAudioControl) \
    X(DecodeLEDControl)
// clang-format on

#define HXR5_REGISTER_DECODER_ID(name) name,
enum class RegisterDecoderID : uint8_t {
    Base,  // the plain RegisterDecoder: empty text
    HXR5_REGISTER_DECODERS(HXR5_REGISTER_DECODER_ID) Count
};
#undef HXR5_REGISTER_DECODER_ID

// The decoder of an identifier; the base decoder for Base and for any value
// outside the enumeration.
const RegisterDecoder& RegisterDecoderFor(RegisterDecoderID id);
// "DecodeGlobalControlReg", "Decoder" for Base, "" outside the enumeration.
const char* RegisterDecoderName(RegisterDecoderID id);
