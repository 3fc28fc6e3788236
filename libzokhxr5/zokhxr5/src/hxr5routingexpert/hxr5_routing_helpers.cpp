/*
 * Answers questions about widgets and crosspoints and translates between register records and
 * connections. Functions that need the routing expert borrow it through ExpertUse for the length
 * of one call. Select registers take two steps: InputXptsToSelectRegisterInfos lists what to read,
 * and once the values are filled in, SelectRegisterInfosToConnections decodes them. The route ROM
 * works the same way with ListRouteROMRegisters and RouteROMRegistersToConnections, which shares
 * its bit decoding with GetRouteROMInfoFromReg.
 */
#include "hxr5_routing_helpers.h"

#include <set>

#include "hxr5_device_features.h"
#include "hxr5_device_value_tables.h"
#include "hxr5_register_list.h"
#include "routing_expert.h"
#include "zok_auto_lock.h"

namespace {

// One use of the process-wide expert for the span of a helper; expert() is
// null when none could be built.
class ExpertUse {
public:
    ExpertUse() { RoutingExpert::GetInstance(mRef, true); }
    ~ExpertUse() {
        // Goes by mRef and not by expert(): GetInstance can hand out a counted reference that
        // holds no expert, and that one must be given back too.
        if (mRef)
            mRef->Release();
    }
    // A copy would release the same reference twice.
    ExpertUse(const ExpertUse&) = delete;
    ExpertUse& operator=(const ExpertUse&) = delete;

    const RoutingExpert* expert() const { return mRef ? mRef->expert : nullptr; }

private:
    RoutingExpertRef* mRef = nullptr;
};

// Serialises GetWidgetOfOutputXpt's questions to the expert.
ZOKLock& WidgetOfOutputLock() {
    static ZOKLock* lock = new ZOKLock();  // never destroyed: callers may come late in process exit
    return *lock;
}

bool IsRouteROMRegister(uint32_t regNum) {
    return regNum >= kHXR5RouteROMFirstRegister && regNum <= kHXR5RouteROMLastRegister;
}

// The outputs that bits of one route-ROM register grant, added to outputs.
void AddRouteROMOutputs(const RoutingExpert& expert, uint32_t regNum, uint32_t value,
                        HXR5OutputCrosspointSet& outputs) {
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if ((value & (1u << bit)) == 0)
            continue;
        // Four registers of 32 bits serve one input, so the low two bits of the register number
        // and the bit number together give 0..127. Register 3073, bit 0: 3073 * 32 & 0x7F = 32.
        const uint32_t low = (regNum * 32 + bit) & 0x7F;
        // One bit stands for two outputs 128 apart; those that no widget produces are dropped.
        // Register 3248, bit 8 gives 8 and 136.
        for (uint32_t x : {low, low + 128}) {
            const auto output = static_cast<HXR5OutputCrosspointID>(x);
            if (expert.IsOutputXptKnown(output))
                outputs.insert(output);
        }
    }
}

}  // namespace

bool GetWidgetInputs(HXR5WidgetID widget, HXR5InputCrosspointSet& inputs) {
    inputs.clear();
    ExpertUse use;
    // False means either no expert or a widget without inputs; the set is empty in both cases.
    return use.expert() && use.expert()->GetWidgetInputXpts(widget, inputs);
}

bool GetWidgetOutputs(HXR5WidgetID widget, HXR5OutputCrosspointSet& outputs) {
    outputs.clear();
    ExpertUse use;
    return use.expert() && use.expert()->GetWidgetOutputXpts(widget, outputs);
}

HXR5WidgetID GetWidgetOfTypeOnChannel(HXR5WidgetType type, HXR5Channel channel) {
    ExpertUse use;
    return use.expert() ? use.expert()->WidgetOfTypeOnChannel(type, channel) : HXR5_WIDGET_INVALID;
}

HXR5WidgetType GetWidgetType(HXR5WidgetID widget) {
    ExpertUse use;
    return use.expert() ? use.expert()->WidgetTypeOf(widget) : HXR5_WgtType_Invalid;
}

bool GetWidgetsOfDevice(HXR5DeviceID deviceID, HXR5WidgetSet& widgets) {
    widgets.clear();
    // Needs HXR5_WIDGET_INVALID to be the number right after the last widget. The expert is not
    // asked here.
    for (uint32_t w = 0; w < HXR5_WIDGET_INVALID; ++w) {
        const auto widget = static_cast<HXR5WidgetID>(w);
        if (HXR5DeviceSupportsWidget(deviceID, widget))
            widgets.insert(widget);
    }
    return !widgets.empty();
}

bool GetDeviceInputXpts(HXR5DeviceID deviceID, HXR5InputCrosspointSet& inputs) {
    inputs.clear();
    HXR5WidgetSet widgets;
    // The result tells whether the device has widgets at all, not whether inputs were found.
    if (!GetWidgetsOfDevice(deviceID, widgets))
        return false;
    const bool secondInputs = HXR5DeviceFeatureTsiMux(deviceID) || HXR5DeviceFeatureQuadQuadMode(deviceID);
    ExpertUse use;
    if (!use.expert())
        return true;
    for (HXR5WidgetID widget : widgets) {
        HXR5InputCrosspointSet widgetInputs;
        use.expert()->GetWidgetInputXpts(widget, widgetInputs);
        const bool frameBuffer = use.expert()->WidgetTypeOf(widget) == HXR5_WgtType_FrameBuffer;
        for (HXR5InputCrosspointID input : widgetInputs) {
            // The second inputs are recognised by "DS2" in the enumerator text. The test is
            // limited to frame buffers because other widgets, such as SDI outputs, have "DS2"
            // inputs that must stay.
            if (frameBuffer && !secondInputs &&
                HXR5InputCrosspointIDToString(input, false).find("DS2") != std::string::npos)
                continue;
            inputs.insert(input);
        }
    }
    return true;
}

bool GetWidgetOfOutputXpt(HXR5OutputCrosspointID output, HXR5WidgetID& widget, HXR5DeviceID deviceID) {
    widget = HXR5_WIDGET_INVALID;
    HXR5WidgetSet producers;
    {
        ZOKAutoLock outer(&WidgetOfOutputLock());
        ZOKAutoLock inner(&WidgetOfOutputLock());
        // Declared after the guards, so the reference is given back before the lock is let go.
        ExpertUse use;
        if (!use.expert() || !use.expert()->GetOutputXptWidgets(output, producers))
            return false;
    }
    // The set is in ascending order, so the lowest fitting widget number wins. DEVICE_ID_NOTFOUND
    // accepts the first producer on any device.
    for (HXR5WidgetID candidate : producers) {
        if (deviceID == DEVICE_ID_NOTFOUND || HXR5DeviceSupportsWidget(deviceID, candidate)) {
            widget = candidate;
            break;
        }
    }
    return widget != HXR5_WIDGET_INVALID;
}

bool InputXptsToSelectRegisterInfos(const HXR5InputCrosspointSet& inputs, HXR5RegisterInfoList& registers,
                                    HXR5SelectLaneLookup lookup) {
    registers.clear();
    // Inputs that share a register yield one record, and the records come out in ascending
    // register order.
    std::set<uint32_t> numbers;
    for (HXR5InputCrosspointID input : inputs) {
        uint32_t regNum = 0xFFFFFFFF;
        uint32_t lane = 0xFFFFFFFF;
        if (lookup(input, regNum, lane))
            numbers.insert(regNum);
    }
    for (uint32_t regNum : numbers)
        registers.emplace_back(regNum, 0, 0xFFFFFFFF, 0);
    return true;
}

bool SelectRegisterInfosToConnections(const HXR5InputCrosspointSet& inputs, const HXR5RegisterInfoList& registers,
                                      HXR5ConnectionMap& connections, HXR5SelectLaneLookup lookup) {
    connections.clear();
    for (HXR5InputCrosspointID input : inputs) {
        uint32_t regNum = 0xFFFFFFFF;
        uint32_t lane = 0xFFFFFFFF;
        // An input without a select register is left out and is no failure. A lane above 3 would
        // shift past the 32-bit value.
        if (!lookup(input, regNum, lane) || lane > 3)
            continue;
        const auto info = HXR5FindRegisterInfo(regNum, registers);
        if (info == registers.end())
            continue;
        // Lanes are cut from the whole register, so a masked or shifted record ends the decoding.
        // Connections found before it stay in the map.
        if (info->fRegMask != 0xFFFFFFFF || info->fRegShift != 0)
            return false;
        // Each lane is one byte: 0x08FF0A05 holds output 10 (0x0A) in lane 1.
        const auto output = static_cast<HXR5OutputCrosspointID>((info->fRegValue >> (8 * lane)) & 0xFF);
        // Black on an input counts as not connected.
        if (output != HXR5_XptBlack)
            connections.emplace(input, output);
    }
    return true;
}

bool ListRouteROMRegisters(HXR5RegisterInfoList& registers) {
    registers.clear();
    registers.reserve(kHXR5RouteROMLastRegister - kHXR5RouteROMFirstRegister + 1);
    for (uint32_t r = kHXR5RouteROMFirstRegister; r <= kHXR5RouteROMLastRegister; ++r)
        registers.emplace_back(r, 0, 0xFFFFFFFF, 0);
    return true;
}

bool RouteROMRegistersToConnections(const HXR5RegisterInfoList& registers, HXR5ConnectionMultimap& connections) {
    connections.clear();
    if (registers.empty())
        return false;
    ExpertUse use;
    if (!use.expert())
        return false;
    for (const HXR5RegisterInfo& info : registers) {
        if (!IsRouteROMRegister(info.fRegNum))
            continue;
        // Four consecutive registers belong to one input: (3248 - 3072) >> 2 = 44.
        const auto input = static_cast<HXR5InputCrosspointID>((info.fRegNum - kHXR5RouteROMFirstRegister) >> 2);
        // A fresh set per record keeps the outputs ascending within a record, while the records
        // themselves keep their list order.
        HXR5OutputCrosspointSet outputs;
        AddRouteROMOutputs(*use.expert(), info.fRegNum, info.fRegValue, outputs);
        for (HXR5OutputCrosspointID output : outputs)
            connections.emplace(input, output);  // behind the entries of that input already there
    }
    return !connections.empty();
}

bool GetRouteROMInfoFromReg(uint32_t regNum, uint32_t value, HXR5InputCrosspointID& input,
                            HXR5OutputCrosspointSet& outputs, bool append) {
    if (!append)
        outputs.clear();
    // Set before the range check, so a rejected register leaves no stale input behind.
    input = HXR5_INPUT_CROSSPOINT_INVALID;
    if (!IsRouteROMRegister(regNum))
        return false;
    input = static_cast<HXR5InputCrosspointID>((regNum - kHXR5RouteROMFirstRegister) >> 2);
    // No bits, no outputs: the register is still valid, and the expert need not be fetched.
    if (value == 0)
        return true;
    ExpertUse use;
    if (use.expert())
        AddRouteROMOutputs(*use.expert(), regNum, value, outputs);
    return true;
}
