// Decoders of the breakout box, LED and virtual registers: the breakout
// board's status, GPI and audio registers, the LED colours, and the driver
// version and type, the ready register, the application code, the DMA rates
// and the firmware update counts. DecodeVDevReady asks the register expert
// for a name, so it runs only under the expert's own query. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

std::string DecodeBOBStatus(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeBOBGPIIn(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeBOBGPIInInterruptControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeBOBGPIOut(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeBOBAudioControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeLEDControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);

std::string DecodeDriverVersion(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeDriverType(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeVDevReady(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeFourCC(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeDMAXferRate(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeDynFWUpdateCounts(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
