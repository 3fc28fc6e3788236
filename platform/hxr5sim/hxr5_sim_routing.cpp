/*
 * Works out the routing part of a new card's register list from its device ID. AddRegisters
 * appends the crosspoint-select registers first, then, if wanted, the words computed by RouteROM
 * and the flag that announces them. Read-only bits in each setting hold the unused lanes, the ROM
 * and the flag at their initial values.
 */
#include "hxr5_sim_routing.h"

#include <set>

#include "hxr5_device_quantities.h"
#include "hxr5_device_value_tables.h"
#include "hxr5_register_names.h"
#include "hxr5_sim_crosspoints.h"
#include "hxr5_sim_profile.h"
#include "hxr5_sim_register_hooks.h"

namespace {

constexpr uint32_t kAll = 0xFFFFFFFF;

// The widgets the device has; empty for a device without any.
std::vector<uint32_t> WidgetsOf(uint32_t deviceID) {
    std::vector<uint32_t> widgets;
    for (uint32_t w = 0; w < HXR5SimCrosspoints::kWidgets; ++w)
        if (HXR5DeviceSupportsWidget(static_cast<HXR5DeviceID>(deviceID), static_cast<HXR5WidgetID>(w)))
            widgets.push_back(w);
    return widgets;
}

}  // namespace

std::vector<uint32_t> HXR5SimRouting::RouteROM(uint32_t deviceID) {
    std::vector<uint32_t> words(kROMRegisters, 0);
    // Sets, because several widgets may name the same crosspoint.
    std::set<uint32_t> inputs;
    std::set<uint32_t> outputs;
    for (uint32_t widget : WidgetsOf(deviceID)) {
        const HXR5SimCrosspoints::Widget& w = HXR5SimCrosspoints::WidgetOf(widget);
        inputs.insert(w.inputs.begin(), w.inputs.end());
        outputs.insert(w.outputs.begin(), w.outputs.end());
    }
    for (uint32_t input : inputs) {
        // Four words per input leave room for inputs 0 to 255; a higher one would index past the
        // vector.
        if (input >= kROMRegisters / 4)
            continue;
        for (uint32_t output : outputs) {
            // Outputs 128 apart share a bit. Output 171 becomes 43, which is bit 11 of word 1; for
            // input 44 that is words[177], register 3249.
            const uint32_t pair = output & 0x7F;
            words[4 * input + pair / 32] |= 1u << (pair % 32);
        }
    }
    return words;
}

void HXR5SimRouting::AddRegisters(uint32_t deviceID, bool routeROM, std::vector<HXR5SimRegisterSetting>& registers) {
    const uint32_t highest = HXR5DeviceMaxRegisterNumber(static_cast<HXR5DeviceID>(deviceID));
    for (const HXR5SimCrosspoints::SelectRegister& r : HXR5SimCrosspoints::SelectRegisters()) {
        if (r.number > highest)
            continue;
        uint32_t unused = 0;
        // With lanes 1 and 3 unused the mask is 0xFF00FF00, so writing 0xFFFFFFFF reads back as
        // 0x00FF00FF.
        for (uint32_t lane = 0; lane < 4; ++lane)
            if (r.lanes[lane] == HXR5SimCrosspoints::kNoInput)
                unused |= 0xFFu << (8 * lane);
        registers.push_back({r.number, 0, unused, kHXR5SimHookNone});
    }
    if (!routeROM || WidgetsOf(deviceID).empty())
        return;
    const std::vector<uint32_t> words = RouteROM(deviceID);
    for (uint32_t i = 0; i < kROMRegisters; ++i)
        registers.push_back({kFirstROMRegister + i, words[i], kAll, kHXR5SimHookNone});
    // Only the flag bit is read-only; the register's other bits stay writable.
    registers.push_back({kRegCanDoStatus, kRouteROMFlag, kRouteROMFlag, kHXR5SimHookNone});
}
