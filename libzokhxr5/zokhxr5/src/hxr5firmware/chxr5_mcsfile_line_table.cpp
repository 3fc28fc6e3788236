/*
 * Packs the lines of an MCS image into one growing block and rebuilds any of them on demand.
 * Adding a line writes its bytes at the block's end, and an index entry notes the first line and
 * offset of each run, single record or text. Look-ups go from line number to entry to a view into
 * the block, from which the text and its checksum are made. Adding, trimming or clearing can move
 * or free the block, so views taken earlier must not be used afterwards.
 */
#include "chxr5_mcsfile_line_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Records are written back in upper case only, so a line with lower-case digits has to be kept as
// text to come back unchanged.
const char kDigits[] = "0123456789ABCDEF";

// Goes byte by byte because numbers in the block can start at any offset, aligned or not.
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Write32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

void AppendHexByte(std::string& out, uint8_t value) {
    out += kDigits[value >> 4];
    out += kDigits[value & 0xF];
}

}  // namespace

CHXR5MCSfileLineTable::~CHXR5MCSfileLineTable() { std::free(fBlock); }

// The run offset must be reset with the block, or the next data record would look for its run in
// freed memory. Swapping with an empty vector releases the index's capacity, which clear() would
// keep.
void CHXR5MCSfileLineTable::Clear() {
    std::free(fBlock);
    fBlock = nullptr;
    fSize = 0;
    fCapacity = 0;
    std::vector<Entry>().swap(fEntries);
    fLineCount = 0;
    fLastRun = SIZE_MAX;
    fHint = 0;
}

void CHXR5MCSfileLineTable::Reserve(size_t bytes) {
    if (bytes <= fCapacity)
        return;
    // A large block comes from its own mapping, which grows and shrinks
    // without copying; pages of it that are never written take no memory.
    void* grown = std::realloc(fBlock, bytes);
    // A failed realloc leaves the old block in place, so the table is still whole when this
    // throws.
    if (!grown)
        throw std::bad_alloc();
    fBlock = static_cast<uint8_t*>(grown);
    fCapacity = bytes;
}

void CHXR5MCSfileLineTable::Trim() {
    // An empty block is freed explicitly, because what realloc does with size 0 varies between C
    // libraries.
    if (fSize == 0) {
        std::free(fBlock);
        fBlock = nullptr;
        fCapacity = 0;
    } else if (fCapacity > fSize) {
        if (void* shrunk = std::realloc(fBlock, fSize)) {
            fBlock = static_cast<uint8_t*>(shrunk);
            fCapacity = fSize;
        }
    }
    fEntries.shrink_to_fit();
}

// The returned bytes are not initialised, and the pointer holds only until the block next grows.
// Growing by at least half keeps copies rare: a full block of 4096 asked for 24 more becomes 6144.
uint8_t* CHXR5MCSfileLineTable::Append(size_t bytes) {
    if (bytes > fCapacity - fSize)
        Reserve(std::max({fSize + bytes, fCapacity + fCapacity / 2, size_t(4096)}));
    uint8_t* at = fBlock + fSize;
    fSize += bytes;
    return at;
}

// Must run before Append and before the line is counted, since it records the current size and
// line count as the new entry's start.
void CHXR5MCSfileLineTable::AddEntry() {
    if (fSize > UINT32_MAX || fLineCount >= UINT32_MAX)
        throw std::bad_alloc();  // beyond what the index counts
    fEntries.push_back({uint32_t(fLineCount), uint32_t(fSize)});
}

void CHXR5MCSfileLineTable::AddRecord(const uint8_t* record) {
    const uint8_t count = record[0];
    const uint32_t address = uint32_t(record[1]) << 8 | record[2];
    const uint8_t type = record[3];
    if (type == 0 && count > 0) {
        if (fLastRun != SIZE_MAX) {
            const uint8_t* run = fBlock + fLastRun;
            const uint32_t start = uint32_t(run[2]) << 8 | run[3];
            // A run from 0x0100 with 3 lines of 16 bytes goes on only at 0x0130. A record at
            // 0xFFF0 may still join, ending exactly at 0x10000; the next one, at 0x0000, starts a
            // new run.
            const uint32_t lines = Read32(run + 4);
            // The run goes on while addresses follow on within the segment.
            if (run[1] == count && uint64_t(start) + uint64_t(lines) * count == address && address + count <= 0x10000) {
                std::memcpy(Append(count), record + 4, count);
                // The address is worked out again from fBlock because Append may have moved the
                // block, leaving run dangling.
                Write32(fBlock + fLastRun + 4, lines + 1);
                ++fLineCount;
                return;
            }
        }
        AddEntry();
        const size_t offset = fSize;
        uint8_t* at = Append(kRunHeader + count);
        at[0] = kRun;
        at[1] = count;
        at[2] = record[1];
        at[3] = record[2];
        Write32(at + 4, 1);
        std::memcpy(at + kRunHeader, record + 4, count);
        fLastRun = offset;
        ++fLineCount;
        return;
    }
    AddEntry();
    uint8_t* at = Append(kRecordHeader + count);
    at[0] = kRecord;
    std::memcpy(at + 1, record, 4 + size_t(count));
    // Ends the run, so that later data cannot join across this record, whose bytes now lie behind
    // the run's data.
    fLastRun = SIZE_MAX;
    ++fLineCount;
}

void CHXR5MCSfileLineTable::AddText(std::string_view text) {
    if (text.size() > UINT32_MAX)
        throw std::bad_alloc();
    AddEntry();
    uint8_t* at = Append(kTextHeader + text.size());
    at[0] = kText;
    Write32(at + 1, uint32_t(text.size()));
    if (!text.empty())
        std::memcpy(at + kTextHeader, text.data(), text.size());
    fLastRun = SIZE_MAX;
    ++fLineCount;
}

// Needs a line below fLineCount. It writes fHint although const, so even look-ups must not run in
// parallel.
size_t CHXR5MCSfileLineTable::EntryOf(size_t line) const {
    // Lines are mostly looked up in order: the entry of the last look-up or the next one.
    for (size_t e = fHint; e < fEntries.size() && e <= fHint + 1; ++e) {
        const size_t end = e + 1 < fEntries.size() ? fEntries[e + 1].firstLine : fLineCount;
        if (fEntries[e].firstLine <= line && line < end)
            return fHint = e;
    }
    const auto after = std::upper_bound(fEntries.begin(), fEntries.end(), line,
                                        [](size_t l, const Entry& entry) { return l < entry.firstLine; });
    return fHint = size_t(after - fEntries.begin()) - 1;
}

bool CHXR5MCSfileLineTable::GetGroup(size_t line, Group& group) const {
    if (line >= fLineCount)
        return false;
    const size_t e = EntryOf(line);
    const uint8_t* at = fBlock + fEntries[e].offset;
    group = Group();
    group.firstLine = line;
    group.lines = 1;
    switch (at[0]) {
    case kText:
        group.isText = true;
        group.text = std::string_view(reinterpret_cast<const char*>(at + kTextHeader), Read32(at + 1));
        break;
    case kRun: {
        // Entering a run midway gives its remainder: 3 lines into a run of 10 from 0x0100 with 16
        // bytes each, the group has 7 lines, address 0x0130 and data 48 bytes further on.
        const size_t skipped = line - fEntries[e].firstLine;
        group.lines = Read32(at + 4) - skipped;
        group.count = at[1];
        group.address = uint16_t((uint32_t(at[2]) << 8 | at[3]) + skipped * at[1]);
        group.data = at + kRunHeader + skipped * at[1];
        break;
    }
    default:
        group.count = at[1];
        group.address = uint16_t(uint32_t(at[2]) << 8 | at[3]);
        group.type = at[4];
        group.data = at + kRecordHeader;
        break;
    }
    return true;
}

void CHXR5MCSfileLineTable::AppendLine(size_t line, std::string& out) const {
    Group group;
    if (!GetGroup(line, group))
        return;
    if (group.isText) {
        out.append(group.text);
        return;
    }
    uint32_t sum = uint32_t(group.count) + (group.address >> 8) + (group.address & 0xFF) + group.type;
    out += ':';
    AppendHexByte(out, group.count);
    AppendHexByte(out, uint8_t(group.address >> 8));
    AppendHexByte(out, uint8_t(group.address));
    AppendHexByte(out, group.type);
    for (size_t i = 0; i < group.count; ++i) {
        AppendHexByte(out, group.data[i]);
        sum += group.data[i];
    }
    // The checksum brings the sum of all bytes to 0 modulo 256. The end record sums to 1 and gets
    // FF; a sum whose low byte is 0 gives 0x100, which the cast turns into 00.
    AppendHexByte(out, uint8_t(0x100 - (sum & 0xFF)));
}

std::string CHXR5MCSfileLineTable::Line(size_t line) const {
    std::string text;
    AppendLine(line, text);
    return text;
}
