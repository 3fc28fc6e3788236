// Decoders of the crosspoint-select registers (the route of each byte lane)
// and of the route-ROM registers (the outputs an input may take). The first
// asks the register expert for the input of each lane, so it runs only under
// the expert's own query; both ask the routing helpers, which never call back
// into the register expert. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_device_id.h"

std::string DecodeXptGroupReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
std::string DecodeXptValidReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);
