// CHXR5MCSfileLineTable: the text lines of an MCS image held in one block of
// bytes. A record line in upper-case digits is kept as the bytes it carries,
// data records that follow each other at consecutive addresses as one run with
// their data back to back; any other line is kept as its text. A line's text is
// made again on demand, so the table grows with the image's bytes, not its
// text. Record lines must have been checked (their checksum is not kept but
// made again). One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CHXR5MCSfileLineTable {
public:
    // Lines that read as one record: a single line, or the rest of a run of
    // data records of one byte count at consecutive addresses.
    struct Group {
        size_t firstLine = 0;
        size_t lines = 0;
        bool isText = false;            // one line kept as its text
        std::string_view text;          // the line, for a text group
        uint8_t type = 0;               // record type; a run's is 0
        uint8_t count = 0;              // data bytes of each line
        uint16_t address = 0;           // load offset of the first line
        const uint8_t* data = nullptr;  // lines * count bytes
    };

    CHXR5MCSfileLineTable() = default;
    ~CHXR5MCSfileLineTable();
    CHXR5MCSfileLineTable(const CHXR5MCSfileLineTable&) = delete;
    CHXR5MCSfileLineTable& operator=(const CHXR5MCSfileLineTable&) = delete;

    // Empties the table and gives its memory back.
    void Clear();
    // Room for about bytes of records, taken as the table fills.
    void Reserve(size_t bytes);
    // Gives back the room that Reserve or growth left unused.
    void Trim();

    // A checked record line as its bytes: byte count, address (high, low),
    // type and byte count data bytes, without the checksum. Both throw
    // std::bad_alloc when memory runs out.
    void AddRecord(const uint8_t* record);
    // Any line, kept as it stands.
    void AddText(std::string_view text);

    size_t LineCount() const { return fLineCount; }
    // Bytes the table holds: its block and its index.
    size_t MemoryBytes() const { return fSize + fEntries.capacity() * sizeof(Entry); }
    // The group that starts at line; false past the last line.
    bool GetGroup(size_t line, Group& group) const;
    // The line's text without its terminator; empty past the last line.
    std::string Line(size_t line) const;
    void AppendLine(size_t line, std::string& out) const;

private:
    enum Kind : uint8_t { kRecord = 1, kRun = 2, kText = 3 };
    struct Entry {
        uint32_t firstLine;
        uint32_t offset;  // of its kind byte in the block
    };
    // Headers in the block: kind, count, address high and low, type (a
    // record) or the run's line count (4 bytes, little-endian); kind and the
    // text's length (4 bytes) for a text.
    static constexpr size_t kRecordHeader = 5;
    static constexpr size_t kRunHeader = 8;
    static constexpr size_t kTextHeader = 5;

    uint8_t* Append(size_t bytes);  // room at the block's end, its size grown by bytes
    void AddEntry();                // an entry for what starts at the block's end
    size_t EntryOf(size_t line) const;

    uint8_t* fBlock = nullptr;  // malloc'ed, so that growing it need not copy
    size_t fSize = 0;
    size_t fCapacity = 0;
    std::vector<Entry> fEntries;
    size_t fLineCount = 0;
    size_t fLastRun = SIZE_MAX;  // offset of the last entry when it is a run
    mutable size_t fHint = 0;    // entry of the last look-up
};
