// RegisterExpert: the process-wide knowledge of the card's registers: each
// register's name, classes (such as "kRegClass_ReadOnly") and value decoder,
// and the select register and byte lane of each input crosspoint. The
// database is built by the register tables on the first query and is
// read-only afterwards. Every query may come from any thread; queries are
// serialised on one recursive lock, so a decoder may query again while it runs.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "hxr5_device_id.h"
#include "hxr5_routing_types.h"
#include "register_decoder.h"

class RegisterExpert {
public:
    typedef RegisterDecoder Decoder;

    // The defined name ("kRegGlobalControl"), or a made-up one that contains a
    // blank: "Reg 512" up to 512, else "Reg 0x" and 4 (up to 0xFFFF) or 8 hex digits.
    static std::string GetRegisterName(uint32_t regNum);
    // The decoded value, one item per line; "" when the register has no decoder.
    static std::string GetRegisterValueText(uint32_t regNum, uint32_t value,
                                            HXR5DeviceID deviceID = HXR5DeviceID(0xFFFFFFFF));
    // The input crosspoint that a select register's lane drives, or HXR5_INPUT_CROSSPOINT_INVALID.
    static HXR5InputCrosspointID GetInputXptForRegisterLane(uint32_t regNum, uint32_t lane);
    // The registers of a class, ascending; class names compare exactly.
    static std::set<uint32_t> RegistersOfClass(const std::string& className);
    static bool IsRegisterOfClass(uint32_t regNum, const std::string& className);

    // Databases built in this process so far, and of them the ones alive.
    static int32_t InstancesBuilt();
    static int32_t InstancesAlive();
};

// The select register and byte lane that drive an input crosspoint; false,
// with both set to 0xFFFFFFFF, when no select register names it.
bool GetCrosspointSelectGroupRegisterInfo(HXR5InputCrosspointID input, uint32_t& regNum, uint32_t& lane);
