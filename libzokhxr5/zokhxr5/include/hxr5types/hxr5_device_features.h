// Yes/no capability tables: one pure function per question, keyed by the
// device ID, answering true exactly for the devices listed in its table. Unknown
// IDs, 0 and DEVICE_ID_NOTFOUND answer false everywhere. Any thread may call them.
#pragma once

#include "hxr5_device_id.h"

#include <cstdint>

// The yes/no capability questions; the capability query accepts exactly 0..124.
enum HXR5FeatureID : uint32_t {
    kFeature0 = 0,
    kFeature1 = 1,
    kFeature2 = 2,
    kFeature3 = 3,
    kFeatureSDI3GbTo3Ga = 4,
    kFeature5 = 5,
    kFeatureTsiMux = 6,
    kFeatureChannelGlobalControls = 7,
    kFeatureAESAudioIn = 8,
    kFeatureAnalogAudioIn = 9,
    kFeature10 = 10,
    kFeature11 = 11,
    kFeatureAudio2Channels = 12,
    kFeatureAudio6Channels = 13,
    kFeatureAudio8Channels = 14,
    kFeatureAudio96k = 15,
    kFeatureAudioDelay = 16,
    kFeature17 = 17,
    kFeatureVideoInput = 18,
    kFeatureLUT = 19,
    kFeatureCustomAnc = 20,
    kFeature21 = 21,
    kFeature22 = 22,
    kFeature23 = 23,
    kFeatureEnhancedCSC = 24,
    kFeature25 = 25,
    kFeature26 = 26,
    kFeature27 = 27,
    kFeature28 = 28,
    kFeature29 = 29,
    kFeature30 = 30,
    kFeature31 = 31,
    kFeature32 = 32,
    kFeature33 = 33,
    kFeatureIndependentChannelMode = 34,
    kFeaturePCMControl = 35,
    kFeatureSDIInputAudioDetect = 36,
    kFeature37 = 37,
    kFeatureVideoOutput = 38,
    kFeatureCSC = 39,
    kFeatureUartBaudRate = 40,
    kFeature41 = 41,
    kFeature42 = 42,
    kFeature43 = 43,
    kFeature44 = 44,
    kFeature45 = 45,
    kFeature46 = 46,
    kFeature47 = 47,
    kFeatureSDIErrorChecks = 48,
    kFeatureAudioBuffersAtMemoryTop = 49,
    kFeature50 = 50,
    kFeature51 = 51,
    kFeature52 = 52,
    kFeature53 = 53,
    kFeature54 = 54,
    kFeature55 = 55,
    kFeatureBiDirectionalSDI = 56,
    kFeatureWidgetCSC2 = 57,
    kFeature58 = 58,
    kFeature59 = 59,
    kFeature60 = 60,
    kFeatureSDIRelays = 61,
    kFeatureFlashBitfileHeader = 62,
    kFeature63 = 63,
    kFeatureSPIFlash2 = 64,
    kFeatureSPIFlash3 = 65,
    kFeatureSPIFlash4 = 66,
    kFeature67 = 67,
    kFeature68 = 68,
    kFeature69 = 69,
    kFeatureLocalDevice = 70,
    kFeature71 = 71,
    kFeature72 = 72,
    kFeatureFrameSizeOverride = 73,
    kFeature74 = 74,
    kFeature75 = 75,
    kFeature76 = 76,
    kFeatureVITC2 = 77,
    kFeatureHDMIHDROut = 78,
    kFeature79 = 79,
    kFeatureChannelTsiMode = 80,
    kFeatureSDI12G = 81,
    kFeatureS2110 = 82,
    kFeatureQuadQuadMode = 83,
    kFeatureAudio192k = 84,
    kFeatureAudioMixer = 85,
    kFeature86 = 86,
    kFeature87 = 87,
    kFeatureFramePulse = 88,
    kFeatureExtraChannel = 89,
    kFeature90 = 90,
    kFeature91 = 91,
    kFeatureIPVideo = 92,
    kFeatureAudioSlaveMode64Ch = 93,
    kFeature94 = 94,
    kFeatureFailsafeBitfileFlag = 95,
    kFeatureBitfileDateTime = 96,
    kFeature97 = 97,
    kFeatureBidirectionalAnalogAudio = 98,
    kFeature99 = 99,
    kFeature100 = 100,
    kFeature101 = 101,
    kFeature102 = 102,
    kFeature103 = 103,
    kFeatureSPIFlash5 = 104,
    kFeature105 = 105,
    kFeatureBRYIVProduct = 106,
    kFeatureBreakoutBoard = 107,
    kFeature108 = 108,
    kFeatureAudioStartOnVBI = 109,
    kFeature110 = 110,
    kFeatureCrosspointROM = 111,
    kFeatureAudioInput = 112,
    kFeatureAudioOutput = 113,
    kFeatureAESAudioOut = 114,
    kFeatureIDSwitch = 115,
    kFeature116 = 116,
    kFeature117 = 117,
    kFeature118 = 118,
    kFeaturePWMFan = 119,
    kFeatureFlashBankSelect = 120,
    kFeatureIPAddressRegs = 121,
    kFeature122 = 122,
    kFeature123 = 123,
    kFeature124 = 124,
};

// Number of feature values (0..124).
constexpr uint32_t kHXR5NumFeatureIDs = 125;

// The tables. Where a table answers several feature values, all are named.
bool HXR5DeviceFeature0(HXR5DeviceID deviceID);  // feature 0
// features 1, 29, 47, 67, 68, 71, 72: the output-timing offset getters and setters subtract in the opposite order when
// false; the VANC-mode setter and a reader of the PCI access frame consult it directly
bool HXR5DeviceFeature1(HXR5DeviceID deviceID);
bool HXR5DeviceFeature2(HXR5DeviceID deviceID);  // feature 2
// feature 3: stored in the device-info record
bool HXR5DeviceFeature3(HXR5DeviceID deviceID);
// feature 4: the SDI input's 3Gb-to-3Ga conversion state is shown, read and set
bool HXR5DeviceFeatureSDI3GbTo3Ga(HXR5DeviceID deviceID);
// feature 5: gates bit 22 of the SDI output control registers
bool HXR5DeviceFeature5(HXR5DeviceID deviceID);
// feature 6: the SDI input status shows the interleave-multiplexer sync-fail lines; also consulted by the card's
// post-open initialisation and by the routing tables
bool HXR5DeviceFeatureTsiMux(HXR5DeviceID deviceID);
// feature 7: the per-channel global control registers (kRegGlobalControlCh2 on) are written; device-ID set kind bit 8
bool HXR5DeviceFeatureChannelGlobalControls(HXR5DeviceID deviceID);
// feature 9: the device scanner lists the analog audio source
bool HXR5DeviceFeatureAnalogAudioIn(HXR5DeviceID deviceID);
bool HXR5DeviceFeature10(HXR5DeviceID deviceID);  // feature 10
bool HXR5DeviceFeature11(HXR5DeviceID deviceID);  // feature 11
// feature 15: 96 kHz audio: the device scanner adds 96000 Hz, the supported audio rates add rate 1
bool HXR5DeviceFeatureAudio96k(HXR5DeviceID deviceID);
// features 16, 77: the 13-bit audio input and output delay fields; as value 77, the second-VITC timecode indexes 19 to
// 26
bool HXR5DeviceFeatureAudioDelay(HXR5DeviceID deviceID);
// feature 17: stored in the device-info record
bool HXR5DeviceFeature17(HXR5DeviceID deviceID);
// feature 20: ancillary extraction and insertion, ancillary DMA and the ancillary region offsets; device-ID set kind
// bit 12
bool HXR5DeviceFeatureCustomAnc(HXR5DeviceID deviceID);
bool HXR5DeviceFeature21(HXR5DeviceID deviceID);  // feature 21
// feature 22: stored in the device-info record
bool HXR5DeviceFeature22(HXR5DeviceID deviceID);
// feature 23: stored in the device-info record
bool HXR5DeviceFeature23(HXR5DeviceID deviceID);
// feature 24: colour-space converters report version 2 or 3 from their registers; version 1 otherwise
bool HXR5DeviceFeatureEnhancedCSC(HXR5DeviceID deviceID);
bool HXR5DeviceFeature25(HXR5DeviceID deviceID);  // feature 25
bool HXR5DeviceFeature27(HXR5DeviceID deviceID);  // feature 27
// feature 28: stored in the device-info record
bool HXR5DeviceFeature28(HXR5DeviceID deviceID);
// feature 30: stored in the device-info record
bool HXR5DeviceFeature30(HXR5DeviceID deviceID);
bool HXR5DeviceFeature31(HXR5DeviceID deviceID);  // feature 31
// feature 32: stored in the device-info record; one card setter tests it
bool HXR5DeviceFeature32(HXR5DeviceID deviceID);
bool HXR5DeviceFeature33(HXR5DeviceID deviceID);  // feature 33
// feature 34: independent channel mode (kRegGlobalControl2 bit 16)
bool HXR5DeviceFeatureIndependentChannelMode(HXR5DeviceID deviceID);
// feature 35: the per-channel PCM control fields (kRegPCMControl4321, kRegPCMControl8765)
bool HXR5DeviceFeaturePCMControl(HXR5DeviceID deviceID);
// feature 36: per-SDI-input audio group detection
bool HXR5DeviceFeatureSDIInputAudioDetect(HXR5DeviceID deviceID);
// feature 40: the baud-rate field of the UART control registers
bool HXR5DeviceFeatureUartBaudRate(HXR5DeviceID deviceID);
// feature 43: stored in the device-info record
bool HXR5DeviceFeature43(HXR5DeviceID deviceID);
// feature 45: stored in the device-info record
bool HXR5DeviceFeature45(HXR5DeviceID deviceID);
// feature 46: device-ID set kind bit 1
bool HXR5DeviceFeature46(HXR5DeviceID deviceID);
// feature 48: SDI error counters and status are decoded
bool HXR5DeviceFeatureSDIErrorChecks(HXR5DeviceID deviceID);
// feature 49: audio buffers sit at the top of frame memory and the frame count follows the memory size
bool HXR5DeviceFeatureAudioBuffersAtMemoryTop(HXR5DeviceID deviceID);
// feature 50: stored in the device-info record
bool HXR5DeviceFeature50(HXR5DeviceID deviceID);
// feature 51: stored in the device-info record
bool HXR5DeviceFeature51(HXR5DeviceID deviceID);
bool HXR5DeviceFeature52(HXR5DeviceID deviceID);  // feature 52
// feature 53: stored in the device-info record
bool HXR5DeviceFeature53(HXR5DeviceID deviceID);
// feature 54: consulted by the DMA frame offset and size methods
bool HXR5DeviceFeature54(HXR5DeviceID deviceID);
// feature 55: the frame offset computation multiplies a channel's frame size by 4 in quad mode and by 16 in quad-quad
// mode
bool HXR5DeviceFeature55(HXR5DeviceID deviceID);
// feature 56: bi-directional SDI connectors
bool HXR5DeviceFeatureBiDirectionalSDI(HXR5DeviceID deviceID);
bool HXR5DeviceFeature58(HXR5DeviceID deviceID);  // feature 58
bool HXR5DeviceFeature59(HXR5DeviceID deviceID);  // feature 59
bool HXR5DeviceFeature60(HXR5DeviceID deviceID);  // feature 60
// feature 61: SDI bypass relays and their watchdog; device-ID set kind bit 13
bool HXR5DeviceFeatureSDIRelays(HXR5DeviceID deviceID);
// feature 62: the installed bitfile's header is read from flash
bool HXR5DeviceFeatureFlashBitfileHeader(HXR5DeviceID deviceID);
bool HXR5DeviceFeature63(HXR5DeviceID deviceID);  // feature 63
// feature 69: device-ID set kind bit 2
bool HXR5DeviceFeature69(HXR5DeviceID deviceID);
// feature 73: the channel frame-size override is shown and used in frame-size computations
bool HXR5DeviceFeatureFrameSizeOverride(HXR5DeviceID deviceID);
bool HXR5DeviceFeature74(HXR5DeviceID deviceID);  // feature 74
bool HXR5DeviceFeature75(HXR5DeviceID deviceID);  // feature 75
// feature 78: HDR metadata on the HDMI output
bool HXR5DeviceFeatureHDMIHDROut(HXR5DeviceID deviceID);
bool HXR5DeviceFeature79(HXR5DeviceID deviceID);  // feature 79
// feature 80: two-sample-interleave state per channel; the frame count reserves 4 frames per audio system
bool HXR5DeviceFeatureChannelTsiMode(HXR5DeviceID deviceID);
// feature 81: the SDI input status shows 6G and 12G link speeds; device-ID set kind bits 10 and 11
bool HXR5DeviceFeatureSDI12G(HXR5DeviceID deviceID);
// feature 82: ancillary data travels in the SMPTE ST 2110 form
bool HXR5DeviceFeatureS2110(HXR5DeviceID deviceID);
// feature 83: quad-quad mode of frame stores 1-2 and 3-4 (kRegGlobalControl3 bits 2 and 3)
bool HXR5DeviceFeatureQuadQuadMode(HXR5DeviceID deviceID);
// feature 84: 192 kHz audio: the supported audio rates add rate 2
bool HXR5DeviceFeatureAudio192k(HXR5DeviceID deviceID);
// feature 86: gates four ancillary register blocks
bool HXR5DeviceFeature86(HXR5DeviceID deviceID);
// feature 88: frame pulse enable and reference source (kRegGlobalControl3)
bool HXR5DeviceFeatureFramePulse(HXR5DeviceID deviceID);
// feature 89: the channel whose index equals kQuantity2009 is handled apart
bool HXR5DeviceFeatureExtraChannel(HXR5DeviceID deviceID);
bool HXR5DeviceFeature91(HXR5DeviceID deviceID);  // feature 91
// feature 92: IP video devices (readiness test, package information from flash); device-ID set kind bit 7
bool HXR5DeviceFeatureIPVideo(HXR5DeviceID deviceID);
// feature 93: 64-channel audio slave mode bit of the audio control registers
bool HXR5DeviceFeatureAudioSlaveMode64Ch(HXR5DeviceID deviceID);
// feature 94: gates a test of kRegCPLDVersion bits 0-1
bool HXR5DeviceFeature94(HXR5DeviceID deviceID);
// feature 95: the failsafe-bitfile-loaded flag of kRegCPLDVersion
bool HXR5DeviceFeatureFailsafeBitfileFlag(HXR5DeviceID deviceID);
// feature 96: kRegBitfileDate and kRegBitfileTime are read
bool HXR5DeviceFeatureBitfileDateTime(HXR5DeviceID deviceID);
bool HXR5DeviceFeature97(HXR5DeviceID deviceID);  // feature 97
// feature 98: bidirectional analog audio 1-4 and 5-8 (kRegGlobalControl3 bits 0 and 1)
bool HXR5DeviceFeatureBidirectionalAnalogAudio(HXR5DeviceID deviceID);
bool HXR5DeviceFeature101(HXR5DeviceID deviceID);  // feature 101
bool HXR5DeviceFeature102(HXR5DeviceID deviceID);  // feature 102
// feature 103: gates bits 8-13 of register 2368
bool HXR5DeviceFeature103(HXR5DeviceID deviceID);
bool HXR5DeviceFeature105(HXR5DeviceID deviceID);  // feature 105
// features 107, 122: breakout board
bool HXR5DeviceFeatureBreakoutBoard(HXR5DeviceID deviceID);
bool HXR5DeviceFeature110(HXR5DeviceID deviceID);  // feature 110
// features 115, 123: ID switch and its LEDs
bool HXR5DeviceFeatureIDSwitch(HXR5DeviceID deviceID);
// feature 119: PWM fan control and monitor
bool HXR5DeviceFeaturePWMFan(HXR5DeviceID deviceID);
// features 121, 124: the device publishes its IP addresses in registers from 14080 on; readiness test and
// die-temperature formula depend on it
bool HXR5DeviceFeatureIPAddressRegs(HXR5DeviceID deviceID);
// no feature value: device-ID set kind bit 0
bool HXR5DeviceKind0(HXR5DeviceID deviceID);
// no feature value: flash bank select of the flash programmer; true exactly when
// the SPI-flash version (HXR5DeviceVersionSPIFlash) is 3 to 6
bool HXR5DeviceFeatureFlashBankSelect(HXR5DeviceID deviceID);
