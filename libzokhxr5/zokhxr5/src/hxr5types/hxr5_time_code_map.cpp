/*
 * Prints a time code map as its size and a bracketed list; an empty map gives "0:[]".
 */
#include "hxr5_time_code_map.h"

std::ostream& operator<<(std::ostream& out, const HXR5TimeCodeMap& timeCodes) {
    out << timeCodes.size() << ":[";
    bool first = true;
    for (const auto& [index, timeCode] : timeCodes) {
        out << (first ? "" : ", ") << HXR5TCIndexToString(index, true) << "=" << timeCode;
        first = false;
    }
    return out << "]";
}
