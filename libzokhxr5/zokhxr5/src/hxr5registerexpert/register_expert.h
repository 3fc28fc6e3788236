// RegisterExpert: the process-wide knowledge of the card's registers: each
// register's name, its classes (such as "kRegClass_ReadOnly") and its value
// decoder. Until the full register database exists it knows the names of
// registers 0 to 511 and what callers teach it through AddRegisterClass and
// SetValueDecoder. All members are static and serialise on one lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "hxr5_device_id.h"

class RegisterExpert {
public:
    // Decodes a register value for a device (0xFFFFFFFF: none) into lines of text.
    typedef std::function<std::string(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID)> ValueDecoder;

    // The defined name ("kRegGlobalControl"), or a made-up one that contains a
    // blank: "Reg 600" up to 512, else "Reg 0x" and 4 (below 0x10000) or 8 hex digits.
    static std::string GetRegisterName(uint32_t regNum);
    // The decoded value, one item per line; "" when the register has no decoder.
    static std::string GetRegisterValueText(uint32_t regNum, uint32_t value,
                                            HXR5DeviceID deviceID = HXR5DeviceID(0xFFFFFFFF));
    static bool IsRegisterOfClass(uint32_t regNum, const std::string& className);

    static void AddRegisterClass(uint32_t regNum, const std::string& className);
    static void RemoveRegisterClass(uint32_t regNum, const std::string& className);
    // An empty decoder removes the register's decoder.
    static void SetValueDecoder(uint32_t regNum, ValueDecoder decoder);
};
