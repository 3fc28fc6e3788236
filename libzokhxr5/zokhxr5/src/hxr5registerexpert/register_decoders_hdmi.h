// Decoders of the HDMI registers: input control and status, output control,
// and the output's HDR control and metadata registers, each by the model's
// HDMI version, ports and HDR feature. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

std::string DecodeHDMIInputControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeHDMIInputStatus(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeHDMIOutputControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeHDMIOutHDRControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// The layout follows the register's place in its run of six (330 to 335 and
// the four virtual runs); "" outside them.
std::string DecodeHDMIOutHDRPrimary(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
