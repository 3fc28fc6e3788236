// Decoders of the SDI VPID registers: the SMPTE 352 fields as label/value
// lines. An input register holds its identifier byte-reversed, an output
// register as it is. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

std::string DecodeInputVPID(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeOutputVPID(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
