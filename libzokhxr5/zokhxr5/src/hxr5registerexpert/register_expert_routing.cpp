/*
 * Binds the crosspoint conversions to the card's own select registers: each function calls its
 * overload with one more parameter, the lookup, and passes GetCrosspointSelectGroupRegisterInfo.
 */
#include "register_expert_routing.h"

#include "register_expert.h"

bool InputXptsToSelectRegisterInfos(const HXR5InputCrosspointSet& inputs, HXR5RegisterInfoList& registers) {
    return InputXptsToSelectRegisterInfos(inputs, registers, GetCrosspointSelectGroupRegisterInfo);
}

bool SelectRegisterInfosToConnections(const HXR5InputCrosspointSet& inputs, const HXR5RegisterInfoList& registers,
                                      HXR5ConnectionMap& connections) {
    return SelectRegisterInfosToConnections(inputs, registers, connections, GetCrosspointSelectGroupRegisterInfo);
}
