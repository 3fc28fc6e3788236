/*
 * Keeps an ordered list of owned packet pointers and offers lookup, sorting, comparison and bulk
 * decoding over it. Packets added through AddAncillaryData are cloned, so the caller keeps its own
 * object, while TakeFrom moves the pointers themselves. Store is the point where a clone becomes
 * the list's property, and Clear, also run by the destructor, deletes what is held. Apart from the
 * packets, all lists share one locked table that maps analog line numbers to packet types. Debug
 * text is built only when its unit is active.
 */
#include "zok_ancillary_list.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <sstream>

#include "zok_anc_report.h"
#include "zok_auto_lock.h"
#include "zok_lock.h"

namespace {

// The analog line-type registry: line -> packet class of raw lines on it.
struct LineTypes {
    ZOKLock lock{"ZOKAncillaryList analog line types"};
    std::map<uint16_t, ZOKAncDataType> types;
};

// Built on first use, which avoids any dependence on static initialization order; the language
// makes that first construction thread-safe. Access to the map itself still needs the lock.
LineTypes& Registry() {
    static LineTypes registry;
    return registry;
}

constexpr uint16_t kDefaultCaptionLines[] = {20, 21, 22, 283, 284, 285};

void Report(int32_t severity, const char* operation, const std::string& text) {
    ZOKDebug::Report(ZOK_DebugUnit_ZOKAncList, severity, __FILE__, __LINE__,
                     std::string("ZOKAncillaryList::") + operation + ": " + text);
}

// Checked before a message is put together, so the string work and Summary calls cost nothing when
// reporting is off.
bool Active() { return ZOKDebug::IsActive(ZOK_DebugUnit_ZOKAncList); }

// 0xFF is a wildcard for either ID: (0x61, 0xFF) matches every SID under DID 0x61, and (0xFF,
// 0xFF) matches any packet.
bool Matches(const ZOKAncillaryData& p, uint8_t did, uint8_t sid) {
    return (did == 0xFF || did == p.GetDID()) && (sid == 0xFF || sid == p.GetSID());
}

}  // namespace

ZOKAncillaryList::ZOKAncillaryList()
    : fAllowMultiRTPReceive(true), fSinglePacketRTPMode(false), fIgnoreChecksumErrors(false), fRTPLeftOut(0) {
    // Writes to the shared table, not to this object, and happens on each construction, copies
    // included, since the copy constructor delegates here.
    for (uint16_t line : kDefaultCaptionLines)
        RegisterAnalogLineType(line, ZOKAncDataType_Cea608_Line21);
}

ZOKAncillaryList::ZOKAncillaryList(const ZOKAncillaryList& other) : ZOKAncillaryList() { CopyFrom(other); }

ZOKAncillaryList& ZOKAncillaryList::operator=(const ZOKAncillaryList& other) { return CopyFrom(other); }

ZOKAncillaryList::~ZOKAncillaryList() { Clear(); }

// Moves packets without cloning, so pointers callers hold into the other list stay valid but now
// belong to this one. The source ends up empty with its three receive options back at their
// defaults.
ZOKAncillaryList& ZOKAncillaryList::TakeFrom(ZOKAncillaryList& other) {
    // Without this check Clear would delete the very packets about to be taken.
    if (&other == this)
        return *this;
    fAllowMultiRTPReceive = other.fAllowMultiRTPReceive;
    fSinglePacketRTPMode = other.fSinglePacketRTPMode;
    fIgnoreChecksumErrors = other.fIgnoreChecksumErrors;
    other.fAllowMultiRTPReceive = true;
    other.fSinglePacketRTPMode = false;
    other.fIgnoreChecksumErrors = false;
    // The old packets must be deleted before the assignment overwrites the only pointers to them.
    Clear();
    fPackets = std::move(other.fPackets);
    // A moved-from container is only promised to be in a valid state; clearing it makes sure that
    // no packet has two owners.
    other.fPackets.clear();
    return *this;
}

ZOKAncillaryList& ZOKAncillaryList::CopyFrom(const ZOKAncillaryList& other) {
    // Clearing on self-assignment would destroy the packets before they could be cloned.
    if (&other == this)
        return *this;
    fAllowMultiRTPReceive = other.fAllowMultiRTPReceive;
    fSinglePacketRTPMode = other.fSinglePacketRTPMode;
    fIgnoreChecksumErrors = other.fIgnoreChecksumErrors;
    Clear();
    for (const ZOKAncillaryData* p : other.fPackets) {
        if (p)
            AddAncillaryData(p);
    }
    return *this;
}

// The list keeps ownership of the returned packet; an index past the end gives null.
ZOKAncillaryData* ZOKAncillaryList::PacketAt(uint32_t index) const {
    return index < fPackets.size() ? fPackets[index] : nullptr;
}

uint32_t ZOKAncillaryList::CountPacketsOfType(ZOKAncDataType type) const {
    uint32_t n = 0;
    for (const ZOKAncillaryData* p : fPackets)
        n += p && p->GetAncDataType() == type;
    return n;
}

// n counts matches from zero, so n = 1 returns the second packet of the type. Null is returned
// when there are too few.
ZOKAncillaryData* ZOKAncillaryList::NthPacketOfType(ZOKAncDataType type, uint32_t n) const {
    for (ZOKAncillaryData* p : fPackets) {
        // The decrement comes last in the chain, so n goes down only on a matching packet.
        if (p && p->GetAncDataType() == type && n-- == 0)
            return p;
    }
    return nullptr;
}

uint32_t ZOKAncillaryList::CountPacketsWithID(uint8_t did, uint8_t sid) const {
    uint32_t n = 0;
    for (const ZOKAncillaryData* p : fPackets)
        n += p && Matches(*p, did, sid);
    return n;
}

ZOKAncillaryData* ZOKAncillaryList::NthPacketWithID(uint8_t did, uint8_t sid, uint32_t n) const {
    for (ZOKAncillaryData* p : fPackets) {
        if (p && Matches(*p, did, sid) && n-- == 0)
            return p;
    }
    return nullptr;
}

// Packets with the same DID and SID collapse into one entry, so the size of the set is not the
// packet count.
std::set<uint16_t> ZOKAncillaryList::PacketIDSet() const {
    std::set<uint16_t> ids;
    for (const ZOKAncillaryData* p : fPackets) {
        if (p)
            ids.insert(p->GetDIDSID());
    }
    return ids;
}

// Deletes the packets as well as emptying the list, so pointers obtained earlier from it dangle
// afterwards.
ZOKStatus ZOKAncillaryList::Clear() {
    const size_t count = fPackets.size();
    for (ZOKAncillaryData* p : fPackets)
        delete p;
    fPackets.clear();
    if (count && Active())
        Report(ZOK_DebugSeverity_Debug, "Clear", std::to_string(count) + " packet(s) deleted -- list emptied");
    return ZOK_STATUS_SUCCESS;
}

// Takes ownership whatever the outcome: if the container cannot grow, the packet is deleted here,
// and the caller must not touch it after a failure.
ZOKStatus ZOKAncillaryList::Store(ZOKAncillaryData* packet) {
    try {
        fPackets.push_back(packet);
    } catch (const std::bad_alloc&) {
        delete packet;
        return ZOK_STATUS_FAIL;
    }
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryList::AddAncillaryData(const ZOKAncillaryData& packet) { return AddAncillaryData(&packet); }

ZOKStatus ZOKAncillaryList::AddAncillaryData(const ZOKAncillaryData* packet) {
    if (!packet)
        return ZOK_STATUS_NULL;
    ZOKAncillaryData* copy = nullptr;
    try {
        // Clone is virtual in effect, giving a copy of the packet's own class; an allocation
        // failure is turned into a status instead of leaving as an exception.
        copy = packet->Clone();
    } catch (const std::bad_alloc&) {
        copy = nullptr;
    }
    if (!copy)
        return ZOK_STATUS_FAIL;
    // Read before Store, since afterwards the list is not empty and the message could not tell the
    // first packet from later ones.
    const bool wasEmpty = fPackets.empty();
    const ZOKStatus status = Store(copy);
    if (ZOK_SUCCESS(status) && Active())
        Report(ZOK_DebugSeverity_Debug, "AddAncillaryData",
               std::to_string(fPackets.size()) + " packet(s) stored" + (wasEmpty ? " from" : " after appending") +
                   " packet " + copy->Summary(32));
    return status;
}

ZOKStatus ZOKAncillaryList::AppendList(const ZOKAncillaryList& other) {
    // Appending to the container while iterating over it would invalidate the loop's iterators.
    if (&other == this)
        return ZOK_STATUS_BAD_PARAM;
    // Stops at the first null entry or failed copy; packets appended before that point stay in the
    // list.
    for (const ZOKAncillaryData* p : other.fPackets) {
        if (!p || ZOK_FAILURE(AddAncillaryData(p)))
            return ZOK_STATUS_FAIL;
    }
    return ZOK_STATUS_SUCCESS;
}

// Finds the packet by address, not by content, and hands ownership back to the caller, who must
// then delete it. The debug messages call Summary on the pointer, so it has to refer to a live
// packet even when it is not in the list.
ZOKStatus ZOKAncillaryList::RemoveAncillaryData(ZOKAncillaryData* packet) {
    if (!packet)
        return ZOK_STATUS_NULL;
    const auto it = std::find(fPackets.begin(), fPackets.end(), packet);
    if (it == fPackets.end()) {
        if (Active())
            Report(ZOK_DebugSeverity_Error, "RemoveAncillaryData", "failed to remove packet " + packet->Summary(32));
        return ZOK_STATUS_NOT_FOUND;
    }
    fPackets.erase(it);
    if (Active())
        Report(ZOK_DebugSeverity_Debug, "RemoveAncillaryData",
               std::to_string(fPackets.size()) + " packet(s) remain after removing packet " + packet->Summary(32));
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryList::DeleteAncillaryData(ZOKAncillaryData* packet) {
    if (!packet)
        return ZOK_STATUS_NULL;
    // Deletion depends on the removal succeeding, so a packet this list does not own is left
    // alone.
    const ZOKStatus status = RemoveAncillaryData(packet);
    if (ZOK_SUCCESS(status))
        delete packet;
    return status;
}

// Packs a location into one integer so that a plain comparison orders by line, then horizontal
// offset, channel, stream and link. Link starts at bit 0, stream at bit 2, channel at bit 9, the
// offset term at bit 12 and the line at bit 27.
uint64_t ZOKAncillaryList::LocationKey(const ZOKAncillaryData& packet) {
    const ZOKAncDataLoc& loc = packet.GetDataLocation();
    const uint64_t h = loc.horizOffset & 0x0FFF;
    // Ranks the special offsets ahead of ordinary ones on the same line: any-VANC is 0, any-HANC
    // is 8190 and unspecified is 8192. An ordinary offset of 100 gives 8192 | 100 = 8292. The
    // largest possible term, 12287, fits in 14 bits and cannot spill into the line number.
    uint64_t term = 0;
    if (h == kZOKAncHOffsetAnyVanc)
        term = 0;
    else if (h == kZOKAncHOffsetAnyHanc)
        term = 4096 | 4094;
    else if (h == kZOKAncHOffsetUnspecified)
        term = 8192;
    else
        term = 8192 | h;
    return uint64_t(loc.lineNumber) << 27 | term << 12 | uint64_t(loc.channel) << 9 | uint64_t(loc.stream) << 2 |
           uint64_t(loc.link);
}

// The sort is stable, so packets with equal DIDs keep their order. Calling SortListBySID first and
// this second therefore orders by DID and then SID.
ZOKStatus ZOKAncillaryList::SortListByDID() {
    std::stable_sort(fPackets.begin(), fPackets.end(),
                     [](const ZOKAncillaryData* a, const ZOKAncillaryData* b) { return a->GetDID() < b->GetDID(); });
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryList::SortListBySID() {
    std::stable_sort(fPackets.begin(), fPackets.end(),
                     [](const ZOKAncillaryData* a, const ZOKAncillaryData* b) { return a->GetSID() < b->GetSID(); });
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryList::SortListByLocation() {
    std::stable_sort(fPackets.begin(), fPackets.end(), [](const ZOKAncillaryData* a, const ZOKAncillaryData* b) {
        return LocationKey(*a) < LocationKey(*b);
    });
    return ZOK_STATUS_SUCCESS;
}

// Compares position by position, so the same packets in a different order do not match; sort both
// lists first if order is not meant to count.
ZOKStatus ZOKAncillaryList::Compare(const ZOKAncillaryList& other, bool ignoreLocation, bool ignoreChecksum) const {
    if (PacketCount() != other.PacketCount())
        return ZOK_STATUS_FAIL;
    for (size_t i = 0; i < fPackets.size(); ++i) {
        const ZOKAncillaryData* mine = fPackets[i];
        const ZOKAncillaryData* theirs = other.fPackets[i];
        if (!mine || !theirs || ZOK_FAILURE(theirs->Compare(*mine, ignoreLocation, ignoreChecksum)))
            return ZOK_STATUS_FAIL;
    }
    return ZOK_STATUS_SUCCESS;
}

// Collects every difference instead of stopping at the first, and returns true when there are
// none. Old contents of the vector are dropped, and a count mismatch is reported alone because the
// positions would no longer pair up.
bool ZOKAncillaryList::CompareWithInfo(std::vector<std::string>& differences, const ZOKAncillaryList& other,
                                       bool ignoreLocation, bool ignoreChecksum) const {
    differences.clear();
    if (PacketCount() != other.PacketCount()) {
        differences.push_back("Packet count mismatch: " + std::to_string(PacketCount()) + " vs " +
                              std::to_string(other.PacketCount()));
        return false;
    }
    for (size_t i = 0; i < fPackets.size(); ++i) {
        const ZOKAncillaryData* mine = fPackets[i];
        const ZOKAncillaryData* theirs = other.fPackets[i];
        // A pair with a null on either side is passed over and adds no text.
        if (!mine || !theirs)
            continue;
        const std::string text = mine->CompareWithInfo(*theirs, ignoreLocation, ignoreChecksum);
        if (!text.empty())
            differences.push_back("Pkt " + std::to_string(i + 1) + " of " + std::to_string(PacketCount()) + ":\nLHS " +
                                  mine->Summary(250) + "\nRHS " + theirs->Summary(250) + "\n" + text);
    }
    return differences.empty();
}

// Gives only the first difference, as text; an empty string means that none was found.
std::string ZOKAncillaryList::CompareWithInfoText(const ZOKAncillaryList& other, bool ignoreLocation,
                                                  bool ignoreChecksum) const {
    if (PacketCount() != other.PacketCount())
        return "Packet count mismatch: " + std::to_string(PacketCount()) + " vs " + std::to_string(other.PacketCount());
    for (size_t i = 0; i < fPackets.size(); ++i) {
        const ZOKAncillaryData* mine = fPackets[i];
        const ZOKAncillaryData* theirs = other.fPackets[i];
        if (!mine || !theirs)
            continue;
        const std::string text = mine->CompareWithInfo(*theirs, ignoreLocation, ignoreChecksum);
        if (!text.empty())
            return "Pkt " + std::to_string(i + 1) + " of " + std::to_string(PacketCount()) + ": " + mine->Summary(0) +
                   " != " + theirs->Summary(0) + ": " + text;
    }
    return std::string();
}

// Goes on after a failure so that one bad packet does not keep the rest from being decoded. The
// result is the last failing status, not the first.
ZOKStatus ZOKAncillaryList::DecodeAllPayloads() {
    ZOKStatus result = ZOK_STATUS_SUCCESS;
    for (ZOKAncillaryData* p : fPackets) {
        if (!p)
            continue;
        const ZOKStatus status = p->DecodePayload();
        if (ZOK_FAILURE(status))
            result = status;
    }
    return result;
}

std::ostream& ZOKAncillaryList::Print(std::ostream& out, bool detailed) const {
    out << fPackets.size() << " pkts:\n";
    for (size_t i = 0; i < fPackets.size(); ++i) {
        char number[32];
        // Numbers start at 1 and are padded to three digits, so index 0 prints as "Pkt001: ". The
        // buffer has room for any 64-bit count.
        std::snprintf(number, sizeof number, "Pkt%03zu: ", i + 1);
        // The line break goes before each packet but the first, so the output ends without one.
        out << (i ? "\n" : "") << number << (fPackets[i] ? fPackets[i]->Summary(detailed ? 16 : 0) : "(null)");
    }
    return out;
}

ZOKAncDataType ZOKAncillaryList::AnalogTypeForLine(const ZOKAncillaryData* packet) const {
    if (!packet)
        return ZOKAncDataType_Unknown;
    LineTypes& registry = Registry();
    // Held until the return value has been copied out, so another thread cannot erase the entry
    // while it is being read.
    ZOKAutoLock hold(&registry.lock);
    const auto it = registry.types.find(packet->GetLocationLineNumber());
    return it == registry.types.end() ? ZOKAncDataType_Unknown : it->second;
}

ZOKStatus ZOKAncillaryList::RegisterAnalogLineType(uint16_t line, ZOKAncDataType type) {
    LineTypes& registry = Registry();
    ZOKAutoLock hold(&registry.lock);
    // Erasing first makes Unknown the way to unregister a line, and doing so for a line that has
    // no entry also succeeds.
    registry.types.erase(line);
    if (type == ZOKAncDataType_Unknown)
        return ZOK_STATUS_SUCCESS;
    if (type > ZOKAncDataType_Last)
        return ZOK_STATUS_BAD_PARAM;
    registry.types[line] = type;
    return ZOK_STATUS_SUCCESS;
}

// Progressive video has no second field, so the answer there is false whatever the line. Otherwise
// the start line itself already counts as field 2.
bool ZOKAncillaryList::IsField2Packet(const ZOKAncillaryData& packet, bool progressive, uint32_t f2StartLine) {
    return !progressive && packet.GetLocationLineNumber() >= f2StartLine;
}

std::ostream& operator<<(std::ostream& out, const ZOKAncillaryList& list) { return list.Print(out, false); }
