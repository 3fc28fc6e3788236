/*
 * Keeps a map from each crosspoint input to the one output that feeds it, and turns that map into
 * masked register writes. The constructor fills the map through Add, so the range checks apply on
 * both ways in. GetRegisterWrites looks up the register and byte lane of each stored input; Print
 * and GetOutput read the same map.
 */
#include "chxr5_routing_table.h"

#include "register_expert.h"

namespace {

constexpr HXR5InputCrosspointID kLastInput = HXR5_XptFrameSync1Input;  // 131
constexpr uint32_t kLastOutput = 254;

}  // namespace

CHXR5RoutingTable::CHXR5RoutingTable(const HXR5ConnectionMap& connections) {
    for (const auto& [input, output] : connections)
        Add(input, output);
}

bool CHXR5RoutingTable::Add(HXR5InputCrosspointID input, HXR5OutputCrosspointID output) {
    if (input < 0 || input > kLastInput || uint32_t(output) > kLastOutput)
        return false;
    _connections[input] = output;
    return true;
}

void CHXR5RoutingTable::Clear() { _connections.clear(); }

bool CHXR5RoutingTable::GetRegisterWrites(HXR5RegisterInfoList& writes) const {
    writes.clear();
    for (const auto& [input, output] : _connections) {
        uint32_t reg = 0;
        uint32_t lane = 0;
        // Each register holds four one-byte lanes, so lane 3 means shift 24 and mask 0xFF000000.
        // One input without a select register empties the whole list, so a caller never gets part
        // of a routing.
        if (!GetCrosspointSelectGroupRegisterInfo(input, reg, lane) || lane > 3) {
            writes.clear();
            return false;
        }
        writes.emplace_back(reg, uint32_t(output), 0xFFu << (8 * lane), 8 * lane);
    }
    return true;
}

std::ostream& CHXR5RoutingTable::Print(std::ostream& out, bool compact) const {
    if (_connections.empty())
        return out << "no connections";
    const char* separator = "";
    for (const auto& [input, output] : _connections) {
        out << separator << HXR5InputCrosspointIDToString(input, compact)
            << " <== " << HXR5OutputCrosspointIDToString(output, compact);
        separator = "\n";
    }
    return out;
}

bool CHXR5RoutingTable::GetOutput(HXR5InputCrosspointID input, HXR5OutputCrosspointID& output) const {
    const auto found = _connections.find(input);
    // A miss also yields black, so only the return value tells an unrouted input from one routed
    // to black.
    output = found == _connections.end() ? HXR5_XptBlack : found->second;
    return found != _connections.end();
}

std::ostream& operator<<(std::ostream& out, const CHXR5RoutingTable& table) { return table.Print(out, false); }
