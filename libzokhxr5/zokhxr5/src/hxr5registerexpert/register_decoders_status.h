// Decoders of the interrupt status and input status registers. Two read the
// register number to learn which inputs it describes; three ask the model's
// capabilities which lines apply. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

std::string DecodeStatusReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeStatus2Reg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeInputStatusReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// kRegSDIInput3GStatus, kRegSDIInput3GStatus2, kRegSDI5678Input3GStatus; "" for any other number.
std::string DecodeSDIInputStatusReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// kRegInputStatus2, kRegInput56Status, and inputs 7 and 8 for any other number.
std::string DecodeSDIInputStatus2Reg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
