// ZOKAncillaryData: the text forms of a packet: description, one-line
// summary, multi-line listing, payload dump and the list of differences.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "hxr5_hex.h"
#include "zok_anc_names.h"
#include "zok_ancillary_data.h"

std::string ZOKAncillaryData::DescribeID() const {
    if (IsRaw())
        return "Analog/Raw Line " + std::to_string(GetLocationLineNumber()) + " Packet";
    if (IsHDMIFormat())
        return ZOKAncAuxTypeToString(GetAuxType());
    return ZOKAncDIDSIDToString(GetDID(), GetSID());
}

// Builds one bracketed line whose parts are separated by "|", then up to maxPayloadBytes of
// payload in hex. A limit of 0 leaves the payload out, and so does an empty payload, without a
// trailing ": ".
std::string ZOKAncillaryData::Summary(uint16_t maxPayloadBytes) const {
    std::string text = "[" + ZOKAncDataCodingToString(GetDataCoding(), true);
    if (IsHDMIFormat()) {
        text += "|0x" + HXR5Hex(GetAuxType(), 2) + HXR5Hex(GetAuxHB1(), 2) + HXR5Hex(GetAuxHB2(), 2);
    } else {
        text += "|" + GetDataLocation().AsString(true) + "|x" + HXR5Hex(GetDID(), 2) + "x" + HXR5Hex(GetSID(), 2) +
                "|CS" + HXR5Hex(GetChecksum(), 2);
    }
    text += "|DC=" + std::to_string(GetDC());
    // Zero counts as "no frame ID", so the section appears just for packets that were given one.
    if (GetFrameID() != 0)
        text += "|FRx" + HXR5Hex(GetFrameID(), 8);
    // Relies on the enumerators from FBVANC to HDMI being contiguous. A format outside that range
    // adds no section here, while Print writes its name regardless.
    if (GetBufferFormat() >= ZOKAncBufferFormat_FBVANC && GetBufferFormat() <= ZOKAncBufferFormat_HDMI)
        text += "|" + ZOKAncBufferFormatToString(GetBufferFormat(), true);
    // Looks the name up directly instead of through DescribeID, so a raw packet is still named by
    // its DID and SID here. An unknown code gives an empty name and no section.
    const std::string name =
        IsHDMIFormat() ? ZOKAncAuxTypeToString(GetAuxType()) : ZOKAncDIDSIDToString(GetDID(), GetSID());
    if (!name.empty())
        text += "|" + name;
    text += "]";
    if (maxPayloadBytes != 0 && !fPayload.empty()) {
        // With payload 94 80 80 and a limit of 2, shown is 2 and the text ends in "9480..."; the
        // dots tell the reader that bytes were left out.
        const size_t shown = std::min<size_t>(maxPayloadBytes, fPayload.size());
        text += ": ";
        for (size_t i = 0; i < shown; ++i)
            text += HXR5Hex(fPayload[i], 2);
        if (shown < fPayload.size())
            text += "...";
    }
    return text;
}

// The listing ends without a newline after the Valid line. Code that appends to it, such as the
// time code printers, therefore starts with its own "\n". DumpPayload, in contrast, ends its last
// line.
std::ostream& ZOKAncillaryData::Print(std::ostream& out, bool dumpPayload) const {
    const bool hdmi = IsHDMIFormat();
    out << "Type:\t\t" << DescribeID() << "\n";
    if (!hdmi)
        out << "DID:\t\t0x" << HXR5Hex(GetDID(), 2) << "\n"
            << "SID:\t\t0x" << HXR5Hex(GetSID(), 2) << "\n";
    out << "DC:\t\t" << GetDC() << "\n";
    if (!hdmi)
        out << "CS:\t\t0x" << HXR5Hex(GetChecksum(), 2) << "\n"
            << "Loc:\t\t" << GetDataLocation().AsString(true) << "\n";
    out << "Coding:\t\t" << ZOKAncDataCodingToString(GetDataCoding(), true) << "\n"
        << "Frame:\t\t0x" << HXR5Hex(GetFrameID(), 8) << "\n"
        << "Format:\t\t" << ZOKAncBufferFormatToString(GetBufferFormat(), true) << "\n"
        << "Valid:\t\t" << (IsPayloadDecoded() ? "Yes" : "No");
    if (dumpPayload) {
        out << "\n";
        DumpPayload(out);
    }
    return out;
}

std::ostream& ZOKAncillaryData::DumpPayload(std::ostream& out) const {
    if (fPayload.empty())
        return out << "(NULL payload)\n";
    constexpr size_t kPerLine = 32;
    for (size_t start = 0; start < fPayload.size(); start += kPerLine) {
        out << (start == 0 ? "Payload:\t" : "\t\t   ");
        const size_t end = std::min(fPayload.size(), start + kPerLine);
        for (size_t i = start; i < end; ++i) {
            out << " " << HXR5Hex(fPayload[i], 2);
            // Counts from the start of the line, so groups of four line up on each row. Five bytes
            // print as " 01 02 03 04  05", and a row ending on a full group keeps a trailing
            // space.
            if ((i - start) % 4 == 3)
                out << " ";
        }
        out << "\n";
    }
    return out;
}

// Each difference becomes one item, with this packet's value on the left and the other's on the
// right. Payload bytes are counted against this packet's size; an empty payload here skips that
// step, which also keeps the percentage from dividing by zero.
std::string ZOKAncillaryData::CompareWithInfo(const ZOKAncillaryData& other, bool ignoreLocation,
                                              bool ignoreChecksum) const {
    std::vector<std::string> items;
    if (GetDID() != other.GetDID())
        items.push_back("DID mismatch: 0x" + HXR5Hex(GetDID(), 2) + " != 0x" + HXR5Hex(other.GetDID(), 2));
    if (GetSID() != other.GetSID())
        items.push_back("SID mismatch: 0x" + HXR5Hex(GetSID(), 2) + " != 0x" + HXR5Hex(other.GetSID(), 2));
    if (GetDC() != other.GetDC())
        items.push_back("DC mismatch: 0x" + HXR5Hex(GetDC(), 4) + " != 0x" + HXR5Hex(other.GetDC(), 4));
    if (!ignoreChecksum && GetChecksum() != other.GetChecksum())
        items.push_back("CS mismatch: 0x" + HXR5Hex(GetChecksum(), 2) + " != 0x" + HXR5Hex(other.GetChecksum(), 2));
    if (!ignoreLocation) {
        const std::string location = GetDataLocation().CompareWithInfo(other.GetDataLocation());
        if (!location.empty())
            items.push_back("Location mismatch: " + location);
    }
    if (GetDataCoding() != other.GetDataCoding())
        items.push_back("DataCoding mismatch: " + ZOKAncDataCodingToString(GetDataCoding(), true) +
                        " != " + ZOKAncDataCodingToString(other.GetDataCoding(), true));
    if (!fPayload.empty()) {
        // Positions past the end of the other payload count as differences.
        const size_t common = std::min(fPayload.size(), other.fPayload.size());
        size_t differing = fPayload.size() - common;
        // If the other payload is shorter, the first difference is at the latest where it ends;
        // otherwise the size serves as a start value above every index. With 16 zero bytes against
        // 4, common is 4, differing 12 and first 4, hence "12 of 16 (75.00%)".
        size_t first = differing ? common : fPayload.size();
        for (size_t i = 0; i < common; ++i) {
            if (fPayload[i] != other.fPayload[i]) {
                first = std::min(first, i);
                ++differing;
            }
        }
        if (differing) {
            char percent[32];
            // The width of 5 pads small values with a space: 3 of 16 gives "18.75", 1 of 16 gives
            // " 6.25".
            std::snprintf(percent, sizeof percent, "%5.2f", double(differing) * 100.0 / double(fPayload.size()));
            items.push_back(std::to_string(differing) + " of " + std::to_string(fPayload.size()) + " (" + percent +
                            "%) mismatched payload bytes, starting at offset " + std::to_string(first));
        }
    }
    std::string text;
    // Newlines go between items and not after the last, so an empty string means that no compared
    // field differed.
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? "\n" : "") + items[i];
    return text;
}

// Asks for the long coding name, unlike the listing and summary, so the line reads like "SMPTE-12M
// ATC Timecode(ZOKAncDataCoding_Digital)".
std::ostream& ZOKAncillaryData::PrintClassHeader(std::ostream& out) const {
    return out << DescribeID() << "(" << ZOKAncDataCodingToString(GetDataCoding(), false) << ")\n";
}

std::ostream& operator<<(std::ostream& out, const ZOKAncillaryData& packet) { return packet.Print(out, false); }
