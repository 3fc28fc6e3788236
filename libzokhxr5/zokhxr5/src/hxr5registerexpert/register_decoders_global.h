// Decoders of the global control registers: the main global control register,
// the second and third (mode flags), the per-channel global control registers
// of channels 2 to 8 and the frame-store 1 reference select. Each reads the
// value alone. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

std::string DecodeGlobalControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeGlobalControl2(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeGlobalControl3(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeGlobalControlChanReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeFS1RefSelectReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
