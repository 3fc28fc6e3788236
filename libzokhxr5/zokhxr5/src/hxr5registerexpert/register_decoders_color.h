// Decoders of the colour registers: the older colour-space converters'
// coefficient registers, the enhanced converters' mode, offset, key and
// coefficient registers (fixed-point values), and the LUT control and entry
// registers. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

// Fixed-point fields as bare numbers ("-4096.25"): sign and magnitude, the
// decimals of each form; bits outside the field are ignored.
std::string UnsignedOffset10BitText(uint32_t field);  // bits 6-15 . bits 0-5, 5 decimals
std::string UnsignedOffset12BitText(uint32_t field);  // bits 4-15 . bits 0-3, 4 decimals
std::string SignedOffset10BitText(uint32_t field);    // sign 15, bits 4-14 . bits 0-3, 4 decimals
std::string SignedOffset12BitText(uint32_t field);    // sign 15, bits 2-14 . bits 0-1, 2 decimals
std::string CoefficientText(uint32_t field);          // sign 17, bits 15-16 . bits 0-14, 10 decimals
std::string KeyGainText(uint32_t field);              // sign 24, bits 12-23 . bits 0-11, 6 decimals

// Coefficients 3 and 4 for the "3_4" registers, 1 and 2 (with the control bits) for any other.
std::string DecodeCSCoeff1234(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// Coefficients 7/8 or 9/10 for those registers, 5 and 6 for any other.
std::string DecodeCSCoeff567890(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeEnhancedCSCMode(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// Block offsets 1, 2, 12, 13 and 15; "" for any other.
std::string DecodeEnhancedCSCOffset(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeEnhancedCSCKeyMode(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
// Block offsets 3 to 11 (matrix) and 16 (key gain); "" for any other.
std::string DecodeEnhancedCSCCoefficient(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);

// The LUT entry registers 512 to 2047; "" for any other number.
std::string DecodeLUT(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeLUTV1ControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeLUTV2ControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
