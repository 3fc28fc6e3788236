// HXR5Connection: one route of the crosspoint fabric (an input crosspoint takes
// its signal from an output crosspoint), the maps and sets of routing, and
// their printers for log texts. Plain values; the printers are pure.
#pragma once

#include <map>
#include <ostream>
#include <set>

#include "hxr5_routing_types.h"

struct HXR5Connection {
    HXR5InputCrosspointID input;
    HXR5OutputCrosspointID output;  // HXR5_XptBlack: not connected
};

// One source per input.
typedef std::map<HXR5InputCrosspointID, HXR5OutputCrosspointID> HXR5ConnectionMap;
// Every legal source of an input, in the order found.
typedef std::multimap<HXR5InputCrosspointID, HXR5OutputCrosspointID> HXR5ConnectionMultimap;

typedef std::set<HXR5InputCrosspointID> HXR5InputCrosspointSet;
typedef std::set<HXR5OutputCrosspointID> HXR5OutputCrosspointSet;
typedef std::set<HXR5WidgetID> HXR5WidgetSet;

// "HXR5_XptSDIOut1Input <== HXR5_XptFrameBuffer1YUV"
std::ostream& operator<<(std::ostream& out, const HXR5Connection& connection);
// The enumerator names, ascending, separated by ", ".
std::ostream& operator<<(std::ostream& out, const HXR5InputCrosspointSet& inputs);
// The compact widget texts, ascending, separated by "," ("FB1,CSC1").
std::ostream& operator<<(std::ostream& out, const HXR5WidgetSet& widgets);
