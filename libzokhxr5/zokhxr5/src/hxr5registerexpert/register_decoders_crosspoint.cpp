/*
 * Turns crosspoint registers into text: one decoder prints the routes held in a register's four
 * byte lanes, the other lists the outputs a route-ROM register permits. Both skip inputs numbered
 * above 131.
 */
#include "register_decoders_crosspoint.h"

#include <sstream>
#include <vector>

#include "hxr5_register_list.h"
#include "hxr5_routing_helpers.h"
#include "register_expert.h"
#include "register_text.h"
#include "zok_string.h"

std::string DecodeXptGroupReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) {
    std::vector<std::string> lines;
    for (uint32_t lane = 0; lane < 4; ++lane) {
        const HXR5InputCrosspointID input = RegisterExpert::GetInputXptForRegisterLane(regNum, lane);
        if (input < 0 || input > 131)
            continue;
        // Lane n holds its output in bits 8n to 8n+7, so 0x00000500 routes output 5 to the input
        // of lane 1. Zero means no route and prints nothing.
        const HXR5OutputCrosspointID output = HXR5OutputCrosspointID(RegBits(value, 8 * lane, 8 * lane + 7));
        if (output == 0)
            continue;
        std::string line =
            HXR5InputCrosspointIDToString(input, false) + " <== " + HXR5OutputCrosspointIDToString(output, false);
        HXR5WidgetID widget = HXR5_WIDGET_INVALID;
        if (!GetWidgetOfOutputXpt(output, widget, deviceID))
            line += " (unimpl)";
        lines.push_back(line);
    }
    return ZOKString::Join(lines, "\n");
}

std::string DecodeXptValidReg(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    HXR5InputCrosspointID input = HXR5_INPUT_CROSSPOINT_INVALID;
    HXR5OutputCrosspointSet outputs;
    // The call must come first, since it fills the input that the range check reads.
    if (!GetRouteROMInfoFromReg(regNum, value, input, outputs, false) || input > 131)
        return std::string();
    std::vector<std::string> items;
    for (const HXR5OutputCrosspointID output : outputs) {
        const std::string name = HXR5OutputCrosspointIDToString(output, true);
        // An output without a name is still listed, by number, such as 0x25(37).
        if (!name.empty())
            items.push_back("'" + name + "'");
        else
            items.push_back(HexText0x(output, 2) + "(" + std::to_string(output) + ")");
    }
    if (items.empty())
        return std::string();
    std::ostringstream out;
    out << "Valid Xpts: ";
    PrintStringList(out, items);
    return out.str();
}
