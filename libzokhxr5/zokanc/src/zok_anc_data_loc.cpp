#include "zok_anc_data_loc.h"

#include <sstream>

namespace {

uint16_t Offset12(uint16_t offset) { return offset & 0x0FFF; }

// Offsets differ when both are set (non-zero on 12 bits) and unequal.
bool OffsetsDiffer(uint16_t a, uint16_t b) {
    return Offset12(a) != 0 && Offset12(b) != 0 && Offset12(a) != Offset12(b);
}

std::string LineText(uint16_t line) {
    switch (line) {
    case kZOKAncLineAnyVanc: return "VANC";
    case kZOKAncLineUnspecified: return "UNSP";
    case kZOKAncLineOverflow: return "OVFL";
    case kZOKAncLineUnknown: return "UNKN";
    default: return "L" + std::to_string(line);
    }
}

std::string OffsetText(uint16_t offset) {
    switch (Offset12(offset)) {
    case kZOKAncHOffsetAnyHanc: return "HANC";
    case kZOKAncHOffsetAnyVanc: return "VANC";
    case kZOKAncHOffsetUnspecified: return "UNSP";
    case kZOKAncHOffsetOverflow: return "OVFL";
    case kZOKAncHOffsetUnknown: return "UNKN";
    default: return "+" + std::to_string(Offset12(offset));
    }
}

}  // namespace

int ZOKAncDataLoc::Compare(const ZOKAncDataLoc& other) const {
    if (link != other.link || stream != other.stream || channel != other.channel || lineNumber != other.lineNumber)
        return -1;
    return OffsetsDiffer(horizOffset, other.horizOffset) ? -1 : 0;
}

std::string ZOKAncDataLoc::CompareWithInfo(const ZOKAncDataLoc& other) const {
    std::string text;
    if (link != other.link)
        text += ", Link " + ZOKAncDataLinkToString(link) + " != " + ZOKAncDataLinkToString(other.link);
    if (stream != other.stream)
        text += ", " + ZOKAncDataStreamToString(stream) + " != " + ZOKAncDataStreamToString(other.stream);
    if (channel != other.channel)
        text +=
            ", Data Channel " + ZOKAncDataChannelToString(channel) + " != " + ZOKAncDataChannelToString(other.channel);
    if (lineNumber != other.lineNumber)
        text += ", Line " + std::to_string(lineNumber) + " != " + std::to_string(other.lineNumber);
    if (OffsetsDiffer(horizOffset, other.horizOffset))
        text +=
            ", HOffset " + std::to_string(Offset12(horizOffset)) + " != " + std::to_string(Offset12(other.horizOffset));
    return text.size() < 3 ? std::string() : text.substr(2);
}

std::ostream& ZOKAncDataLoc::Print(std::ostream& out, bool compact) const {
    out << ZOKAncDataLinkToString(link, compact) << "|" << ZOKAncDataStreamToString(stream, compact) << "|"
        << ZOKAncDataChannelToString(channel, compact) << "|" << LineText(lineNumber) << "|" << OffsetText(horizOffset);
    return out;
}

std::string ZOKAncDataLoc::AsString(bool compact) const {
    std::ostringstream out;
    Print(out, compact);
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const ZOKAncDataLoc& location) { return location.Print(out, true); }
