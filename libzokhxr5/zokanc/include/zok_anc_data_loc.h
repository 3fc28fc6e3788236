// ZOKAncDataLoc: where an ancillary packet sits in the video signal: SDI link,
// data stream, data channel, line and horizontal sample position. A plain
// value, copied freely; no shared state.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "zok_anc_types.h"

class ZOKAncDataLoc {
public:
    constexpr explicit ZOKAncDataLoc(ZOKAncDataLink inLink = ZOKAncDataLink_Unknown,
                                     ZOKAncDataStream inStream = ZOKAncDataStream_1,
                                     ZOKAncDataChannel inChannel = ZOKAncDataChannel_Unknown, uint16_t inLine = 0,
                                     uint16_t inHorizOffset = 0)
        : link(inLink), stream(inStream), channel(inChannel), lineNumber(inLine), horizOffset(inHorizOffset) {}

    // 0 when equal, else -1. Link, stream, channel and the whole line must
    // match; offsets compare on 12 bits, and an offset of 0 matches any.
    int Compare(const ZOKAncDataLoc& other) const;
    // The differences in the order link, stream, channel, line, offset
    // ("Link A != B, Line 9 != 10"); empty when Compare gives 0.
    std::string CompareWithInfo(const ZOKAncDataLoc& other) const;

    // "A|DS1|Y|L9|VANC": link, stream, channel, line and offset texts.
    std::ostream& Print(std::ostream& out, bool compact = true) const;
    std::string AsString(bool compact = true) const;

    bool operator==(const ZOKAncDataLoc& other) const { return Compare(other) == 0; }

    ZOKAncDataLink link;
    ZOKAncDataStream stream;
    ZOKAncDataChannel channel;
    uint16_t lineNumber;   // 0 unknown, 2045 overflow, 2046 anywhere in VANC, 2047 unspecified
    uint16_t horizOffset;  // low 12 bits: 0 unknown, 4093 any VANC, 4094 any HANC, 4092/4095 overflow/unspecified
};

std::ostream& operator<<(std::ostream& out, const ZOKAncDataLoc& location);
