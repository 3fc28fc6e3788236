// HXR5TimeCodeMap: time codes by time-code index, in index order. A plain value.
#pragma once

#include <map>
#include <ostream>

#include "hxr5_channel_types.h"
#include "hxr5_rp188.h"

typedef std::map<HXR5TCIndex, HXR5RP188> HXR5TimeCodeMap;

// "2:[<index text>={...}, <index text>={...}]".
std::ostream& operator<<(std::ostream& out, const HXR5TimeCodeMap& timeCodes);
