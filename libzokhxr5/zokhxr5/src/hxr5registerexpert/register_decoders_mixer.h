// Decoders of the video mixer (keyer) registers and of the HXR7 frame-store
// registers, which choose their lines by the register's offset in its block
// of 64 (the number AND 0x3F). Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

std::string DecodeVidProcControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeSplitControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeFlatMatteValue(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeHXR7FSReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
