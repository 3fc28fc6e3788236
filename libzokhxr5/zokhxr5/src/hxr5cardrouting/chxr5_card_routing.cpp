// CHXR5CardRouting: crosspoint routing. Each input crosspoint owns one byte lane of a
// crosspoint-select register; the lane holds the output crosspoint that feeds
// it (HXR5_XptBlack: none). Connections are checked against the card's route
// ROM where the card has one. Reports go to the routing debug unit.
#include <deque>
#include <sstream>

#include "chxr5_card_routing.h"
#include "chxr5_routing_table.h"
#include "hxr5_hex.h"
#include "hxr5_routing_helpers.h"
#include "register_expert.h"
#include "register_expert_routing.h"
#include "zok_debug.h"

namespace {

// Highest input number, inclusive: the scans below run i <= kLastInput, so they visit inputs 0 to
// 131, 132 in total.
constexpr uint32_t kLastInput = 131;
constexpr uint32_t kUnreadOutput = 255;  // GetConnectedOutput's answer until a lane is read
// Outputs from here up are refused by FindInputsOfOutput and CanConnect. It equals kUnreadOutput,
// so the unread marker can't be looked up as if it were a real source.
constexpr uint32_t kFirstBadOutput = 255;
// First register of the route ROM, which has four registers per input: input 131 uses 3072 + 4 *
// 131 = 3596 to 3599.
constexpr uint32_t kRouteROMBase = 3072;
constexpr uint32_t kChannelStartInput = HXR5_XptSDIOut1Input;  // channel c starts at 44 + 2c
// Class name under which ClearRouting asks RegisterExpert for the registers to zero.
constexpr const char* kRoutingClass = "kRegClass_Routing";

// Asks for 4 digits up to 0xFFFF and 8 above, so a value that is too large still shows in full in
// an error report.
std::string Hex4(uint32_t value) { return "0x" + HXR5Hex(value, value > 0xFFFF ? 8 : 4); }

std::string Name(HXR5InputCrosspointID input, bool compact) { return HXR5InputCrosspointIDToString(input, compact); }
std::string Name(HXR5OutputCrosspointID output, bool compact) {
    return HXR5OutputCrosspointIDToString(output, compact);
}
std::string Name(HXR5WidgetID widget, bool compact) { return HXR5WidgetIDToString(widget, compact); }

// Works for whatever type has a stream operator; the reports use it for connections, widget and
// input sets, and whole routing tables.
template <typename Value>
std::string Text(const Value& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

// Finds the register and byte lane that select the source of an input. The checks run in order and
// the first failure is kept in fault; reg and lane keep the rejected numbers so that Connect can
// report them. Callers must see kUsable before using mask or shift, which are set only then.
CHXR5CardRouting::SelectLane CHXR5CardRouting::FindSelectLane(HXR5InputCrosspointID input) {
    SelectLane lane;
    if (!GetCrosspointSelectGroupRegisterInfo(input, lane.reg, lane.lane)) {
        lane.fault = SelectLane::kNoRegister;
        return lane;
    }
    if (lane.reg == 0 || lane.reg > GetNumSupported(kMaxRegisterNumber)) {
        lane.fault = SelectLane::kBadRegister;
        return lane;
    }
    // A register has four 8-bit lanes, 0 to 3. This check must come before the shifts below: lane
    // 4 would shift a 32-bit value by 32, which is undefined in C++.
    if (lane.lane > 3) {
        lane.fault = SelectLane::kBadLane;
        return lane;
    }
    lane.fault = SelectLane::kUsable;
    // Lane 2, for example, gives mask 0x00FF0000 and shift 16.
    lane.mask = 0xFFu << (8 * lane.lane);
    lane.shift = 8 * lane.lane;
    return lane;
}

// Builds "address::method: display name" and appends text as it stands, which is why the callers'
// texts begin with ": ". The line is passed in so that a report points to the place that raised
// it, not to this function.
void CHXR5CardRouting::ReportRouting(int32_t severity, const char* method, int32_t line, const std::string& text) {
    if (!ZOKDebug::IsActive(ZOK_DebugUnit_RoutingGeneric))
        return;  // the display name costs a driver call
    ZOKDebug::Report(ZOK_DebugUnit_RoutingGeneric, severity, __FILE__, line,
                     AddressText() + "::" + method + ": " + GetDisplayName() + text);
}

// Reads the lane of one input. A false result means that the input has no usable lane or the
// register read failed, and output is then kUnreadOutput; a disconnected input is a success with
// HXR5_XptBlack.
bool CHXR5CardRouting::GetConnectedOutput(HXR5InputCrosspointID input, HXR5OutputCrosspointID& output) {
    output = HXR5OutputCrosspointID(kUnreadOutput);
    const SelectLane lane = FindSelectLane(input);
    if (lane.fault != SelectLane::kUsable)
        return false;
    uint32_t value = 0;
    if (!ReadRegister(lane.reg, value, lane.mask, lane.shift))
        return false;
    output = HXR5OutputCrosspointID(value);
    return true;
}

// Scans upward, so the lowest-numbered input wins when several share the output. Inputs that can't
// be read are passed over. The result is true even without a match: callers must compare input
// with HXR5_INPUT_CROSSPOINT_INVALID. Each input with a usable lane costs a register read until
// the match.
bool CHXR5CardRouting::FindInputOfOutput(HXR5OutputCrosspointID output, HXR5InputCrosspointID& input) {
    for (uint32_t i = 0; i <= kLastInput; ++i) {
        HXR5OutputCrosspointID connected;
        if (GetConnectedOutput(HXR5InputCrosspointID(i), connected) && connected == output) {
            input = HXR5InputCrosspointID(i);
            return true;
        }
    }
    input = HXR5_INPUT_CROSSPOINT_INVALID;
    return true;
}

bool CHXR5CardRouting::FindInputsOfOutput(HXR5OutputCrosspointID output, HXR5InputCrosspointSet& inputs) {
    inputs.clear();
    // Black is refused because every disconnected input would match it.
    if (output == HXR5_XptBlack || uint32_t(output) >= kFirstBadOutput)
        return false;
    for (uint32_t i = 0; i <= kLastInput; ++i) {
        HXR5OutputCrosspointID connected;
        if (GetConnectedOutput(HXR5InputCrosspointID(i), connected) && connected == output)
            inputs.insert(HXR5InputCrosspointID(i));
    }
    // False also covers a valid output that feeds nothing, not just a refused one.
    return !inputs.empty();
}

// Routes an output to an input by writing the input's lane. Lane faults, outputs that don't fit
// the lane and, if validate is set, connections the route ROM rules out are reported and refused
// before anything is written.
bool CHXR5CardRouting::Connect(const HXR5Connection& connection, bool validate) {
    static constexpr const char* kMethod = "CHXR5Card::Connect";
    // Black as a source means no source, so this becomes a disconnect before any lane or ROM check
    // here; validate has no effect on it.
    if (connection.output == HXR5_XptBlack)
        return Disconnect(connection.input);
    const std::string input = std::to_string(connection.input);
    const SelectLane lane = FindSelectLane(connection.input);
    switch (lane.fault) {
    case SelectLane::kUsable: break;
    case SelectLane::kNoRegister:
        ReportRouting(ZOK_DebugSeverity_Error, kMethod, __LINE__,
                      ": GetCrosspointSelectGroupRegisterInfo failed, inputXpt=" + input);
        return false;
    case SelectLane::kBadRegister:
        ReportRouting(ZOK_DebugSeverity_Error, kMethod, __LINE__,
                      ": GetCrosspointSelectGroupRegisterInfo returned bad reg num '" + std::to_string(lane.reg) +
                          "' for inputXpt=" + input);
        return false;
    case SelectLane::kBadLane:
        ReportRouting(ZOK_DebugSeverity_Error, kMethod, __LINE__,
                      ": GetCrosspointSelectGroupRegisterInfo returned bad index '" + std::to_string(lane.lane) +
                          "' for inputXpt=" + input);
        return false;
    }
    const std::string where = ": reg=" + std::to_string(lane.reg) + " val=" + std::to_string(connection.output) +
                              " mask=" + HXR5Hex8(lane.mask) + " shift=" + std::to_string(lane.shift);
    // A lane holds 8 bits: a larger output would reach the card as another one.
    if (uint32_t(connection.output) > 0xFF) {
        ReportRouting(
            ZOK_DebugSeverity_Error, kMethod, __LINE__,
            ": Bad output xpt " + Hex4(connection.output) + " > " + Hex4(0xFF) + " for '" + Text(connection) + "'");
        return false;
    }
    bool can = false;
    // Refuses only when CanConnect could answer and the answer was no. On a card without a route
    // ROM it returns false, and the connection goes ahead unchecked.
    if (validate && CanConnect(connection, can) && !can) {
        ReportRouting(ZOK_DebugSeverity_Error, kMethod, __LINE__,
                      ": Unsupported connection '" + Text(connection) + "'" + where);
        return false;
    }
    // Asked once and kept, because the old value is read only to word the report; with the debug
    // unit off, a connect makes no such extra read.
    const bool active = ZOKDebug::IsActive(ZOK_DebugUnit_RoutingGeneric);
    uint32_t old = 0;
    if (active && !ReadRegister(lane.reg, old, lane.mask, lane.shift))
        old = 0;
    // The value goes in unshifted, with mask and shift beside it, so the other three inputs
    // sharing the register keep their sources. Output 0x20 for lane 1 goes with mask 0x0000FF00
    // and shift 8.
    const bool written = WriteRegister(lane.reg, connection.output, lane.mask, lane.shift);
    // Reports a failed write, a source given to a disconnected input, or a change of source.
    // Writing the source the lane already held gives no report. An old value that couldn't be read
    // counts as 0, so it is reported as disconnected.
    if (active) {
        if (!written)
            ReportRouting(ZOK_DebugSeverity_Error, kMethod, __LINE__,
                          ": Failed to connect '" + Text(connection) + where);
        else if (old == 0)
            ReportRouting(ZOK_DebugSeverity_Notice, kMethod, __LINE__,
                          ": Connected '" + Text(connection) + "' -- was disconnected");
        else if (old != connection.output)
            ReportRouting(
                ZOK_DebugSeverity_Notice, kMethod, __LINE__,
                ": Connected '" + Text(connection) + "' -- was from " + Name(HXR5OutputCrosspointID(old), false));
    }
    return written;
}

bool CHXR5CardRouting::Connect(HXR5InputCrosspointID input, HXR5OutputCrosspointID output, bool validate) {
    return Connect(HXR5Connection{input, output}, validate);
}

// Writes 0, the lane value for no source, without looking at the current value: an input that is
// already disconnected is written again and counts as success, but gives no notice. An input
// without a usable lane returns false with no report.
bool CHXR5CardRouting::Disconnect(HXR5InputCrosspointID input) {
    static constexpr const char* kMethod = "CHXR5Card::Disconnect";
    const SelectLane lane = FindSelectLane(input);
    if (lane.fault != SelectLane::kUsable)
        return false;
    const bool active = ZOKDebug::IsActive(ZOK_DebugUnit_RoutingGeneric);
    uint32_t old = 0;
    if (active && !ReadRegister(lane.reg, old, lane.mask, lane.shift))
        old = 0;
    const bool written = WriteRegister(lane.reg, 0, lane.mask, lane.shift);
    if (active) {
        // Uses the value read before the write, since afterwards the lane no longer tells which
        // output was feeding the input.
        const std::string connection = Name(input, false) + " <== " + Name(HXR5OutputCrosspointID(old), false);
        if (!written)
            ReportRouting(ZOK_DebugSeverity_Error, kMethod, __LINE__,
                          ": Failed to disconnect " + connection + ": reg=" + std::to_string(lane.reg) +
                              " val=0 mask=" + HXR5Hex8(lane.mask) + " shift=" + std::to_string(lane.shift));
        else if (old != 0)
            ReportRouting(ZOK_DebugSeverity_Notice, kMethod, __LINE__, ": Disconnected " + connection);
    }
    return written;
}

// The return value tells whether the lane could be read; the answer itself is in connected, which
// is false on failure.
bool CHXR5CardRouting::TestConnection(const HXR5Connection& connection, bool& connected) {
    connected = false;
    HXR5OutputCrosspointID output;
    if (!GetConnectedOutput(connection.input, output))
        return false;
    connected = output == connection.output;
    return true;
}

// An input counts as connected when its lane holds anything but black. On failure connected is
// left as the caller had it, so check the result first.
bool CHXR5CardRouting::TestInputConnected(HXR5InputCrosspointID input, bool& connected) {
    bool toBlack = false;
    if (!TestConnection(input, HXR5_XptBlack, toBlack))
        return false;
    connected = !toBlack;
    return true;
}

bool CHXR5CardRouting::TestConnection(HXR5InputCrosspointID input, HXR5OutputCrosspointID output, bool& connected) {
    return TestConnection(HXR5Connection{input, output}, connected);
}

// Decodes the four ROM registers of an input into outputs; input 10 uses registers 3112 to 3115.
// With onlyRead a register that can't be read is skipped, otherwise it is decoded as 0. There is
// no range check here: both callers first make sure that input is at most kLastInput.
void CHXR5CardRouting::ReadRouteROM(HXR5InputCrosspointID input, HXR5OutputCrosspointSet& outputs, bool onlyRead) {
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t reg = kRouteROMBase + 4 * uint32_t(input) + k;
        uint32_t value = 0;
        const bool read = ReadRegister(reg, value);
        if (!read && onlyRead)
            continue;
        HXR5InputCrosspointID decoded;
        GetRouteROMInfoFromReg(reg, read ? value : 0, decoded, outputs, true);
    }
}

// Two answers: the return value says whether the question could be decided, can says whether the
// connection is possible. Without a route ROM it returns false silently; bad numbers return false
// with a report, such as "0x0084 > 0x0083" for input 132.
bool CHXR5CardRouting::CanConnect(const HXR5Connection& connection, bool& can) {
    static constexpr const char* kMethod = "CHXR5Card::CanConnect";
    can = false;
    if (!IsSupported(kFeatureCrosspointROM))
        return false;
    if (uint32_t(connection.input) > kLastInput) {
        ReportRouting(ZOK_DebugSeverity_Error, kMethod, __LINE__,
                      ": " + Hex4(uint32_t(connection.input)) + " > " + Hex4(kLastInput) + " (out of range)");
        return false;
    }
    // Disconnecting is possible for each input in range, so the ROM isn't read for it.
    if (connection.output == HXR5_XptBlack) {
        can = true;
        return true;
    }
    if (uint32_t(connection.output) >= kFirstBadOutput) {
        ReportRouting(ZOK_DebugSeverity_Error, kMethod, __LINE__,
                      ":  Bad output xpt " + Hex4(connection.output) + " >= " + Hex4(kFirstBadOutput));
        return false;
    }
    HXR5OutputCrosspointSet outputs;
    ReadRouteROM(connection.input, outputs, false);  // a failed read counts as no outputs
    can = outputs.count(connection.output) != 0;
    return true;
}

bool CHXR5CardRouting::CanConnect(HXR5InputCrosspointID input, HXR5OutputCrosspointID output, bool& can) {
    return CanConnect(HXR5Connection{input, output}, can);
}

// Without a route ROM, or with an input out of range, outputs keeps its old contents; otherwise it
// is cleared first. False may also mean that the ROM lists nothing or that none of its registers
// could be read.
bool CHXR5CardRouting::ListROMOutputsForInput(HXR5InputCrosspointID input, HXR5OutputCrosspointSet& outputs) {
    if (!IsSupported(kFeatureCrosspointROM) || uint32_t(input) > kLastInput)
        return false;
    outputs.clear();
    ReadRouteROM(input, outputs, true);
    return !outputs.empty();
}

// With replace, a failed clear stops here before any connection is made. After that each
// connection is tried even if earlier ones failed, and nothing is rolled back: false means at
// least one is missing, while the others may be in place.
bool CHXR5CardRouting::ApplyConnections(const HXR5ConnectionMap& connections, bool replace) {
    if (replace && !ClearRouting())
        return false;
    // Connections are checked one by one against the ROM where the card has one.
    const bool validate = IsSupported(kFeatureCrosspointROM);
    uint32_t failures = 0;
    for (const auto& [input, output] : connections)
        failures += Connect(input, output, validate) ? 0 : 1;
    return failures == 0;
}

// Sends the table as one list of register writes instead of going through Connect, so there is no
// ROM check and no report per connection. The clear comes before the table is converted, so after
// a false result the old routing may already be gone.
bool CHXR5CardRouting::ApplyRoutingTable(const CHXR5RoutingTable& table, bool replace) {
    if (replace && !ClearRouting())
        return false;
    HXR5RegisterInfoList writes;
    if (!table.GetRegisterWrites(writes))
        return false;
    return WriteRegisters(writes);
}

// Goes on after a failure, so the remaining inputs are still disconnected. An empty set succeeds.
bool CHXR5CardRouting::DisconnectInputs(const HXR5InputCrosspointSet& inputs) {
    uint32_t failures = 0;
    for (HXR5InputCrosspointID input : inputs)
        failures += Disconnect(input) ? 0 : 1;
    return failures == 0;
}

// Zeroes whole registers, clearing all their lanes in one write, instead of disconnecting input by
// input. The value read beforehand only decides the wording of the report; a failed read doesn't
// stop the write.
bool CHXR5CardRouting::ClearRouting() {
    static constexpr const char* kMethod = "CHXR5Card::ClearRouting";
    const uint32_t highest = GetNumSupported(kMaxRegisterNumber);
    uint32_t set = 0;  // any bit of any lane that was routed
    uint32_t failures = 0;
    for (uint32_t reg : RegisterExpert::RegistersOfClass(kRoutingClass)) {
        // The class may list registers above the highest one this card has; these are skipped and
        // don't count as failures.
        if (reg > highest)
            continue;
        uint32_t value = 0;
        if (ReadRegister(reg, value))
            set |= value;
        // Counted rather than returned at once, so one bad register doesn't leave the rest routed.
        failures += WriteRegister(reg, 0) ? 0 : 1;
    }
    if (failures > 0) {
        ReportRouting(ZOK_DebugSeverity_Error, kMethod, __LINE__,
                      ": " + std::to_string(failures) + " register write(s) failed");
        return false;
    }
    if (set != 0)
        ReportRouting(ZOK_DebugSeverity_Info, kMethod, __LINE__, ": Routing cleared");
    else
        ReportRouting(ZOK_DebugSeverity_Debug, kMethod, __LINE__, ": Routing already clear, nothing changed");
    return true;
}

// Builds the table from the widgets of the device, reading the lane of each widget input. Only
// inputs with a source are added. An input that can't be read is left out with at most a debug
// report, and the result is still true; it is false only when the widgets of the device are
// unknown.
bool CHXR5CardRouting::GetRouting(CHXR5RoutingTable& table) {
    static constexpr const char* kMethod = "CHXR5Card::GetRouting";
    table.Clear();
    const HXR5DeviceID deviceID = GetDeviceID();
    HXR5WidgetSet widgets;
    if (!GetWidgetsOfDevice(deviceID, widgets))
        return false;
    // The texts are built only for a reader.
    const bool active = ZOKDebug::IsActive(ZOK_DebugUnit_RoutingGeneric);
    // Takes the line as an argument so that each report carries the line of its own call, not that
    // of the lambda.
    auto debug = [&](int32_t line, const std::string& text) {
        ReportRouting(ZOK_DebugSeverity_Debug, kMethod, line, text);
    };
    if (active)
        debug(__LINE__, ": '" + HXR5DeviceIDToString(deviceID, false) + "' has " + std::to_string(widgets.size()) +
                            " widgets: " + Text(widgets));
    for (HXR5WidgetID widget : widgets) {
        HXR5InputCrosspointSet inputs;
        GetWidgetInputs(widget, inputs);
        if (active)
            debug(__LINE__, ": " + Name(widget, false) + " (" + Name(widget, true) + ") has " +
                                std::to_string(inputs.size()) + " input(s):  " + Text(inputs));
        for (HXR5InputCrosspointID input : inputs) {
            HXR5OutputCrosspointID output = HXR5_XptBlack;
            if (!GetConnectedOutput(input, output)) {
                if (active)
                    debug(__LINE__, ": 'GetConnectedOutput' failed for input " + Name(input, false) + " (" +
                                        Name(input, true) + ")");
            } else if (output == HXR5_XptBlack) {
                if (active)
                    debug(__LINE__, ": 'GetConnectedOutput' returned XptBlack for input '" + Name(input, true) + "' (" +
                                        Name(input, false) + ")");
            } else {
                table.Add(input, output);
                if (active)
                    debug(__LINE__, ": Connection found -- from input '" + Name(input, true) + "' (" +
                                        Name(input, false) + ") <== to output '" + Name(output, true) + "' (" +
                                        Name(output, false) + ")");
            }
        }
    }
    if (active)
        debug(__LINE__, ": Returning " + Text(table));
    return true;
}

// Bulk counterpart to GetRouting: the inputs are turned into the select registers that hold their
// lanes, these are read in one ReadRegisters call, and the lanes are then decoded. Here a failed
// read fails the whole call instead of dropping an input.
bool CHXR5CardRouting::ReadAllConnections(HXR5ConnectionMap& connections) {
    connections.clear();
    HXR5InputCrosspointSet inputs;
    if (!GetDeviceInputXpts(_boardID, inputs))
        return false;
    HXR5RegisterInfoList registers;
    InputXptsToSelectRegisterInfos(inputs, registers);
    if (!ReadRegisters(registers))
        return false;
    return SelectRegisterInfosToConnections(inputs, registers, connections);
}

// From the channel's SDI output upstream through every widget the device has.
// Each input is expanded once, so a routing that loops back on itself ends.
bool CHXR5CardRouting::GetRoutingForChannel(HXR5Channel channel, CHXR5RoutingTable& table) {
    table.Clear();
    if (IsInvalidChannel(channel))
        return false;
    const std::set<uint32_t> widgets = GetSupportedItems(kHXR5ItemWidgets);
    // Channel numbers count from 0 here: value 2, reported as channel 3, starts at input 44 + 2 *
    // 2 = 48.
    std::deque<HXR5InputCrosspointID> work = {HXR5InputCrosspointID(kChannelStartInput + 2 * channel)};
    HXR5InputCrosspointSet expanded;
    while (!work.empty()) {
        const HXR5InputCrosspointID input = work.front();
        work.pop_front();
        // insert reports false for an input already seen. Besides ending loops, this keeps an
        // input reached along two paths from being read and added twice.
        if (!expanded.insert(input).second)
            continue;
        HXR5OutputCrosspointID output;
        // An unreadable or disconnected input just ends its branch; the rest of the queue is still
        // followed and the call still returns true.
        if (!GetConnectedOutput(input, output) || output == HXR5_XptBlack)
            continue;
        table.Add(input, output);
        HXR5WidgetID producer;
        // The connection is already in the table at this point; only the walk further upstream
        // stops when the producer is unknown or not a widget of this device.
        if (!GetWidgetOfOutputXpt(output, producer) || widgets.count(producer) == 0)
            continue;
        HXR5InputCrosspointSet upstream;
        GetWidgetInputs(producer, upstream);
        // All inputs of the producer are queued, not just those known to affect this output, so
        // the table may hold more than the direct signal path. Taking from the front and adding at
        // the back walks the routing level by level.
        work.insert(work.end(), upstream.begin(), upstream.end());
    }
    if (ZOKDebug::IsActive(ZOK_DebugUnit_RoutingGeneric))
        ReportRouting(ZOK_DebugSeverity_Debug, "CHXR5Card::GetRoutingForChannel", __LINE__,
                      ": Channel " + std::to_string(channel + 1) + " routing: " + Text(table));
    return true;
}
