#include "hxr5_sim_routing.h"

#include "hxr5_device_quantities.h"
#include "hxr5_routing_helpers.h"
#include "hxr5_sim_profile.h"
#include "hxr5_sim_register_hooks.h"
#include "register_expert.h"

namespace {

constexpr uint32_t kAll = 0xFFFFFFFF;

}  // namespace

std::vector<uint32_t> HXR5SimRouting::RouteROM(uint32_t deviceID) {
    std::vector<uint32_t> words(kROMRegisters, 0);
    HXR5WidgetSet widgets;
    if (!GetWidgetsOfDevice(static_cast<HXR5DeviceID>(deviceID), widgets))
        return words;
    HXR5InputCrosspointSet inputs;
    HXR5OutputCrosspointSet outputs;
    for (HXR5WidgetID widget : widgets) {
        HXR5InputCrosspointSet in;
        HXR5OutputCrosspointSet out;
        GetWidgetInputs(widget, in);
        GetWidgetOutputs(widget, out);
        inputs.insert(in.begin(), in.end());
        outputs.insert(out.begin(), out.end());
    }
    for (HXR5InputCrosspointID input : inputs) {
        if (input < 0 || uint32_t(input) >= kROMRegisters / 4)
            continue;
        for (HXR5OutputCrosspointID output : outputs) {
            const uint32_t pair = uint32_t(output) & 0x7F;
            words[4 * uint32_t(input) + pair / 32] |= 1u << (pair % 32);
        }
    }
    return words;
}

void HXR5SimRouting::AddRegisters(uint32_t deviceID, bool routeROM, std::vector<HXR5SimRegisterSetting>& registers) {
    const HXR5DeviceID id = static_cast<HXR5DeviceID>(deviceID);
    const uint32_t highest = HXR5DeviceMaxRegisterNumber(id);
    for (uint32_t r : RegisterExpert::RegistersOfClass("kRegClass_Routing")) {
        if (r > highest)
            continue;
        uint32_t unused = 0;
        for (uint32_t lane = 0; lane < 4; ++lane)
            if (RegisterExpert::GetInputXptForRegisterLane(r, lane) == HXR5_INPUT_CROSSPOINT_INVALID)
                unused |= 0xFFu << (8 * lane);
        registers.push_back({r, 0, unused, kHXR5SimHookNone});
    }
    HXR5WidgetSet widgets;
    if (!routeROM || !GetWidgetsOfDevice(id, widgets))
        return;
    const std::vector<uint32_t> words = RouteROM(deviceID);
    for (uint32_t i = 0; i < kROMRegisters; ++i)
        registers.push_back({kFirstROMRegister + i, words[i], kAll, kHXR5SimHookNone});
    registers.push_back({kRegCanDoStatus, kRouteROMFlag, kRouteROMFlag, kHXR5SimHookNone});
}
