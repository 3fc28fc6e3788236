// Decoders of the per-channel control registers, the extended channel
// control registers, the video interrupt control registers and the converter
// control register. Pure functions of their arguments, any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

// Shows bit 29 only for kRegCh1Control on a model with the frame-size override.
std::string DecodeChannelControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeChannelControlExtReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeVidIntControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeVidIntControl2(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// The converter's control register on a model with an up/down converter, else a board register.
std::string DecodeConversionCtrl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
