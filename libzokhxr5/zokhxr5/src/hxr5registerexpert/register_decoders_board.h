// Decoders of the SDI output control and timing registers, the SDI direction,
// bypass-relay and watchdog registers, and the board's identity, firmware,
// temperature and fan registers. Those for hardware that only some models
// have ask the model's capabilities first. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

std::string DecodeSDIOutputControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeSDIOutTimingCtrl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeSDITransmitCtrl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeRelayCtrlStat(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeWatchdogTimeout(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// Compares with the kick value of kRegSDIWatchdogKick1, or of kRegSDIWatchdogKick2 for any other number.
std::string DecodeWatchdogKick(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// kRegBitfileDate or kRegBitfileTime; "" for any other number.
std::string DecodeBitfileDateTime(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// The value read as a device ID; the device argument plays no part.
std::string DecodeBoardID(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeFWUserID(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeCPLDVersion(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeCanDoStatus(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeIDSwitchStatus(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodePWMFanControl(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodePWMFanMonitor(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeSysmonVccIntDieTemp(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
