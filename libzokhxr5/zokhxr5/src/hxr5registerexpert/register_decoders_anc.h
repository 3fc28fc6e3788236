// Decoders of the ancillary-data extractor and inserter registers and of the
// auxiliary-packet extractor's control register. Those that serve several
// registers of a block choose their lines by the register's offset in its
// block (the number AND 0x1F). Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

std::string DecodeAncExtControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAuxExtControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAncExtFieldLinesReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAncExtStatusReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAncExtIgnoreDIDReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAncExtAnalogFilterReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAncInsValuePairReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAncInsControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeAncInsChromaBlankReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
