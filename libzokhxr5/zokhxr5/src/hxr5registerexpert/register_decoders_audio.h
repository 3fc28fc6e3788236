// Decoders of the audio registers: the audio systems' control, detect,
// source-select and PCM registers, the output source map, and the audio
// mixer's input select, gain, channel select, mute and level registers.
// Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hxr5_device_id.h"

// Embedder lines only for the control registers of systems 1, 3, 5 and 7.
std::string DecodeAudControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// kRegAud1Detect and kRegAudDetect2; "" for any other number.
std::string DecodeAudDetectReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAudSourceSelectReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAudOutputSrcMap(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// Systems 1 to 4 for kRegPCMControl4321, 5 to 8 for any other number.
std::string DecodePCMControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);

std::string DecodeAudioMixerInputSelectReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// The value is a gain in unsigned 16.16 fixed point (0x10000 is unity).
std::string DecodeAudioMixerGainRegs(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAudioMixerChannelSelectReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAudioMixerMutesReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// The level meters 2318 to 2335; "" for any other number.
std::string DecodeAudioMixerLevelsReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);

// Channel numbers "1" to "16" of the set and of the clear bits of a 16-bit
// mask, ascending; a list left empty holds "<none>".
void SplitChannelMask(uint32_t mask, std::vector<std::string>& set, std::vector<std::string>& clear);
// The same for two bits named "L" (bit 0) and "R" (bit 1).
void SplitLeftRightMask(uint32_t mask, std::vector<std::string>& set, std::vector<std::string>& clear);
