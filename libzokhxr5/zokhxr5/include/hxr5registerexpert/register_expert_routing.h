// The routing helpers' select-register conversions on the register expert's
// own crosspoint-select map (GetCrosspointSelectGroupRegisterInfo): the forms
// that card code calls to read back its crosspoint. Any thread, no state.
#pragma once

#include "hxr5_connection.h"
#include "hxr5_register_info.h"
#include "hxr5_routing_helpers.h"

// InputXptsToSelectRegisterInfos (inputs, registers, lookup) on the expert's map.
bool InputXptsToSelectRegisterInfos(const HXR5InputCrosspointSet& inputs, HXR5RegisterInfoList& registers);
// SelectRegisterInfosToConnections (inputs, registers, connections, lookup) on the expert's map.
bool SelectRegisterInfosToConnections(const HXR5InputCrosspointSet& inputs, const HXR5RegisterInfoList& registers,
                                      HXR5ConnectionMap& connections);
