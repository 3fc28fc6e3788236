// Decoders of the timecode, SDI receiver error and DMA registers: the RP 188
// status (DBB) registers, the LTC status and control register, the receivers'
// status and CRC error counts, and the DMA control and interrupt control
// registers. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

std::string DecodeRP188InOutDBB(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeLTCStatusControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// Both give "" on a model whose SDI receivers report no errors.
std::string DecodeSDIErrorStatus(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeSDIErrorCount(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeDMAControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeDMAIntControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
