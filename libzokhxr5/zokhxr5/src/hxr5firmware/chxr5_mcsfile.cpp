#include "chxr5_mcsfile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <new>

#include "chxr5_bitfile.h"
#include "chxr5_mcsfile_line_table.h"
#include "hxr5_buffer.h"
#include "hxr5_hex.h"
#include "zok_debug.h"
#include "zok_file.h"

namespace {

const char kSourceName[] = "hxr5mcsfile.cpp";
constexpr size_t kHeaderBytes = 64 * 1024;   // bytes of segment 0 kept for the bitstream header
constexpr uint32_t kRecordBytes = 16;        // data bytes per written record
constexpr size_t kReadBlock = 256 * 1024;    // bytes of the file read at once
constexpr size_t kMaxRecordBytes = 5 + 255;  // count, address, type, data, checksum

// Per character: its value as a hexadecimal digit, kLowerCase added for a
// lower-case one, or kNotDigit.
constexpr uint8_t kLowerCase = 0x10, kNotDigit = 0x80;
constexpr std::array<uint8_t, 256> kDigitTable = [] {
    std::array<uint8_t, 256> table{};
    for (size_t c = 0; c < table.size(); ++c)
        table[c] = kNotDigit;
    for (uint8_t d = 0; d < 10; ++d)
        table['0' + d] = d;
    for (uint8_t d = 0; d < 6; ++d) {
        table['A' + d] = uint8_t(10 + d);
        table['a' + d] = uint8_t((10 + d) | kLowerCase);
    }
    return table;
}();

// The bytes of a well-formed record line (as CHXR5MCSfile::CheckRecordLine
// has it) without the checksum, in one pass; false for any other line, which
// the check then names. upperCase tells whether every digit is upper case.
bool DecodeRecordLine(std::string_view line, uint8_t* bytes, bool& upperCase) {
    if (line.size() < 11 || line.size() % 2 == 0 || line[0] != ':' || line.size() > 1 + 2 * kMaxRecordBytes)
        return false;
    const size_t n = (line.size() - 1) / 2;
    const auto* text = reinterpret_cast<const unsigned char*>(line.data()) + 1;
    uint8_t flags = 0;
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t high = kDigitTable[text[2 * i]], low = kDigitTable[text[2 * i + 1]];
        flags |= high | low;
        const uint8_t b = uint8_t((high & 0xF) << 4 | (low & 0xF));
        bytes[i] = b;
        sum += b;
    }
    if (flags & kNotDigit)
        return false;
    const uint32_t count = bytes[0], type = bytes[3];
    const uint32_t expectedCount = type == 1 ? 0 : (type == 2 || type == 4) ? 2 : count;
    if (n - 5 != count || count != expectedCount || (sum & 0xFF) != 0)
        return false;
    upperCase = (flags & kLowerCase) == 0;
    return true;
}

// A record read from a group of lines: its kind, and for data the bytes.
struct GroupRecord {
    HXR5MCSRecordType kind = HXR5_MCS_RECORD_NONE;
    bool isRecordLine = false;  // starts with ':'
    bool haveValue = false;     // an address record's four digits read
    uint32_t value = 0;         // of an address record
    uint16_t address = 0;       // load offset of a data record
    const uint8_t* data = nullptr;
    size_t bytes = 0;  // data bytes of the group's lines
};

HXR5MCSRecordType KindOfType(uint32_t type) {
    switch (type) {
    case 0: return HXR5_MCS_RECORD_DATA;
    case 1: return HXR5_MCS_RECORD_END_OF_FILE;
    case 2: return HXR5_MCS_RECORD_EXTENDED_SEGMENT_ADDRESS;
    case 4: return HXR5_MCS_RECORD_EXTENDED_LINEAR_ADDRESS;
    default: return HXR5_MCS_RECORD_NONE;
    }
}

// The value of count hex digits at offset; false when the line is too short or
// a character is not a hex digit.
bool ReadHex(std::string_view line, size_t offset, size_t count, uint32_t& value) {
    if (offset + count > line.size())
        return false;
    uint32_t v = 0;
    for (size_t i = 0; i < count; ++i) {
        const int digit = HXR5HexValue(line[offset + i]);
        if (digit < 0)
            return false;
        v = (v << 4) | uint32_t(digit);
    }
    value = v;
    return true;
}

// Reads a group as CHXR5MCSfile::ParseRecordLine reads its first line; the
// data bytes of a text line are read into spare (kMaxRecordBytes bytes), those
// that do not parse as 0xFF.
GroupRecord ReadGroup(const CHXR5MCSfileLineTable::Group& group, uint8_t* spare) {
    GroupRecord r;
    if (!group.isText) {
        r.kind = KindOfType(group.type);
        r.isRecordLine = true;
        r.address = group.address;
        r.haveValue = group.count >= 2;
        r.value = r.haveValue ? uint32_t(group.data[0]) << 8 | group.data[1] : 0;
        r.data = group.data;
        r.bytes = group.lines * group.count;
        return r;
    }
    const std::string_view line = group.text;
    HXR5MCSRecord record;
    CHXR5MCSfile::ParseRecordLine(line, record);
    r.kind = record.recordType;
    r.isRecordLine = !line.empty() && line[0] == ':';
    r.address = record.address;
    r.haveValue = ReadHex(line, 9, 4, r.value);
    if (r.kind == HXR5_MCS_RECORD_DATA) {
        for (size_t k = 0; k < record.byteCount; ++k) {
            uint32_t byte = 0xFF;
            ReadHex(line, 9 + 2 * k, 2, byte);
            spare[k] = uint8_t(byte);
        }
        r.data = spare;
        r.bytes = record.byteCount;
    }
    return r;
}

// The C library's asctime text of a local time, new line included.
std::string LocalTimeText(int64_t seconds) {
    static std::mutex mutex;  // localtime and asctime share static storage
    std::lock_guard<std::mutex> hold(mutex);
    const std::time_t t = std::time_t(seconds);
    const std::tm* local = std::localtime(&t);
    const char* text = local ? std::asctime(local) : nullptr;
    return text ? text : "\n";
}

// Appends the records of bytes placed from segment firstSegment on: an
// extended linear address record at every 64 KiB, data records of 16 bytes.
void AppendRegion(std::string& image, const uint8_t* bytes, size_t count, uint16_t firstSegment) {
    uint16_t segment = firstSegment;
    uint16_t address = 0;
    for (size_t offset = 0; offset < count; offset += kRecordBytes, address = uint16_t(address + kRecordBytes)) {
        if (address == 0) {
            const uint8_t upper[2] = {uint8_t(segment >> 8), uint8_t(segment)};
            image += CHXR5MCSfile::MakeRecordLine(4, 0, upper, 2);
            image += '\n';
            ++segment;
        }
        const size_t n = count - offset < kRecordBytes ? count - offset : kRecordBytes;
        image += CHXR5MCSfile::MakeRecordLine(0, address, bytes + offset, n);
        image += '\n';
    }
}

}  // namespace

CHXR5MCSfile::CHXR5MCSfile()
    : fFileSize(0),
      fLines(std::make_unique<CHXR5MCSfileLineTable>()),
      fCurrent(0),
      fFound(0),
      fLinesGood(true),
      fOutput(&std::cout) {
    Close();
}

CHXR5MCSfile::~CHXR5MCSfile() { Close(); }

size_t CHXR5MCSfile::LineCount() const { return fLines->LineCount(); }
std::string CHXR5MCSfile::Line(size_t index) const { return fLines->Line(index); }
size_t CHXR5MCSfile::LineTableBytes() const { return fLines->MemoryBytes(); }

bool CHXR5MCSfile::Open(const std::string& path) {
    Close();
    int64_t size = 0;
    if (ZOKFile::GetFileSize(path, size) == ZOK_STATUS_SUCCESS && uint64_t(size) > 0xFFFFFFFFu) {
        ReportError("CHXR5MCSfile::Open: mcsFile '" + path + "' is " + std::to_string(size) +
                    " bytes, above the 4 GiB limit");
        return false;
    }
    // Linux keeps no portable creation time: the birth time where the file
    // system has one, else the last modification time.
    int64_t created = 0;
    ZOKFile::GetCreationTime(path, created);
    fInformation = "Generation Time: " + LocalTimeText(int64_t(std::time(nullptr))) +
                   "\tOriginal MCS Time: " + LocalTimeText(created) + "\n";
    fStream.open(path, std::ios::in | std::ios::binary);
    if (!fStream.is_open()) {
        ReportError("CHXR5MCSfile::Open: Unable to open mcsFile '" + path + "'");
        return false;
    }
    fFileSize = uint64_t(size);
    ReadLines(0);
    fStream.close();
    if (!fLinesGood)
        return false;
    ReadBitfileHeader();
    return true;
}

void CHXR5MCSfile::Close() {
    if (fStream.is_open())
        fStream.close();
    fStream.clear();
    fFileSize = 0;
    fLines->Clear();
    fCurrent = 0;
    fFound = 0;
    fFirstLine.clear();
    fInformation.clear();
    fBitfileDate.clear();
    fBitfileTime.clear();
    fBitfileDesignName.clear();
    fBitfilePartName.clear();
}

uint64_t CHXR5MCSfile::ReadLines(uint32_t count) {
    if (!fStream.is_open())
        return 0;
    try {
        ReadLinesFromStream(count);
    } catch (const std::bad_alloc&) {
        fLines->Clear();
        fLinesGood = false;
        ReportError("CHXR5MCSfile::ReadLines: not enough memory for the " + std::to_string(fFileSize) + "-byte image");
    }
    return fFileSize;
}

void CHXR5MCSfile::ReadLinesFromStream(uint32_t count) {
    fStream.clear();
    fStream.seekg(0);
    fLines->Clear();
    fCurrent = 0;
    fFound = 0;
    fLinesGood = true;
    if (count == 0)
        fLines->Reserve(size_t(fFileSize / 2) + 64);  // record lines take less than half their text
    // The file is read in large blocks (small ones for a small file or a few
    // lines) and its lines taken where they lie; a line longer than the block
    // grows it.
    std::vector<char> block(count == 0 ? std::clamp<size_t>(size_t(fFileSize) + 1, 4096, kReadBlock) : 4096);
    size_t held = 0;        // bytes of the block holding file text
    size_t number = 0;      // lines seen
    size_t emptyLines = 0;  // empty lines not yet followed by another
    bool going = true;
    while (going) {
        if (held == block.size())
            block.resize(block.size() * 2);
        fStream.read(block.data() + held, std::streamsize(block.size() - held));
        held += size_t(fStream.gcount());
        const bool atEnd = !fStream;
        size_t start = 0;
        while (going) {
            const void* newLine = std::memchr(block.data() + start, '\n', held - start);
            if (!newLine)
                break;
            const size_t end = size_t(static_cast<const char*>(newLine) - block.data());
            going = (count == 0 || number < count) &&
                    TakeLine(std::string_view(block.data() + start, end - start), ++number, emptyLines);
            start = end + 1;
        }
        held -= start;
        std::memmove(block.data(), block.data() + start, held);
        if (going && atEnd) {
            if (held > 0 && (count == 0 || number < count))
                TakeLine(std::string_view(block.data(), held), ++number, emptyLines);
            going = false;
        }
    }
    // Empty lines at the end of the file were no records; a part read ends
    // with an end-of-file record.
    if (fLinesGood && count != 0) {
        const uint8_t endOfFile[4] = {0, 0, 0, 1};
        fLines->AddRecord(endOfFile);
    }
    fLines->Trim();
}

bool CHXR5MCSfile::TakeLine(std::string_view line, size_t number, size_t& emptyLines) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty()) {
        ++emptyLines;
        return true;
    }
    std::string problem;
    if (emptyLines > 0) {
        number -= emptyLines;
        problem = "is empty";
    } else if (number == 1 && line[0] != ':') {
        // The first line may be a text line (package number and date).
        fLines->AddText(line);
        return true;
    } else {
        uint8_t bytes[kMaxRecordBytes];
        bool upperCase = false;
        if (DecodeRecordLine(line, bytes, upperCase)) {
            if (upperCase)
                fLines->AddRecord(bytes);
            else
                fLines->AddText(line);  // kept as written: only upper-case lines are found by their text
            return true;
        }
        if (CheckRecordLine(line, problem)) {  // the check has the last word
            fLines->AddText(line);
            return true;
        }
    }
    ReportError("CHXR5MCSfile::ReadLines: line " + std::to_string(number) + " " + problem);
    fLines->Clear();
    fLinesGood = false;
    return false;
}

bool CHXR5MCSfile::CheckRecordLine(std::string_view line, std::string& problem) {
    if (line.empty() || line[0] != ':') {
        problem = line.empty() ? "is empty" : "does not start with ':'";
        return false;
    }
    if (line.size() < 11) {
        problem = "has " + std::to_string(line.size()) + " characters, a record has at least 11";
        return false;
    }
    if ((line.size() - 1) % 2 != 0) {
        problem = "has an odd number of digits";
        return false;
    }
    // One pass decodes every byte: count, address, type, data, checksum.
    const size_t bytes = (line.size() - 1) / 2;
    uint8_t decoded[5 + 255];
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes; ++i) {
        for (size_t d = 1 + 2 * i; d < 3 + 2 * i; ++d) {
            if (HXR5HexValue(line[d]) < 0) {
                problem = "has '" + std::string(1, line[d]) + "' at position " + std::to_string(d + 1) +
                          ", not a hexadecimal digit";
                return false;
            }
        }
        const uint8_t b = uint8_t(HXR5HexValue(line[1 + 2 * i]) * 16 + HXR5HexValue(line[2 + 2 * i]));
        if (i < sizeof decoded)
            decoded[i] = b;
        sum += b;
    }
    const uint32_t count = decoded[0], type = decoded[3];
    if (bytes - 5 != count) {
        problem = "holds " + std::to_string(bytes - 5) + " data bytes, its byte count says " + std::to_string(count);
        return false;
    }
    const uint32_t expectedCount = type == 1 ? 0 : (type == 2 || type == 4) ? 2 : count;
    if (count != expectedCount) {
        problem = "is a type " + HXR5Hex(type, 2) + " record of " + std::to_string(count) + " bytes, not " +
                  std::to_string(expectedCount);
        return false;
    }
    if ((sum & 0xFF) != 0) {
        const uint32_t checksum = decoded[bytes - 1];
        const uint32_t expected = (0x100 - ((sum - checksum) & 0xFF)) & 0xFF;
        problem = "has checksum 0x" + HXR5Hex(checksum, 2) + ", expected 0x" + HXR5Hex(expected, 2);
        return false;
    }
    return true;
}

bool CHXR5MCSfile::ParseRecordLine(std::string_view line, HXR5MCSRecord& record) {
    if (line.empty() || line == ":") {
        record.recordType = HXR5_MCS_RECORD_NONE;
        return false;
    }
    // Fields are read in order; the first that does not parse ends the reading.
    uint32_t count = 0, address = 0, type = 0;
    const bool haveCount = line[0] == ':' && ReadHex(line, 1, 2, count);
    const bool haveAddress = haveCount && ReadHex(line, 3, 4, address);
    if (haveAddress)
        ReadHex(line, 7, 2, type);
    record.byteCount = uint8_t(count);
    if (haveAddress)
        record.address = uint16_t(address);
    switch (type) {
    case 0: record.recordType = HXR5_MCS_RECORD_DATA; break;
    case 1: record.recordType = HXR5_MCS_RECORD_END_OF_FILE; break;
    case 2: record.recordType = HXR5_MCS_RECORD_EXTENDED_SEGMENT_ADDRESS; break;
    case 4: {
        record.recordType = HXR5_MCS_RECORD_EXTENDED_LINEAR_ADDRESS;
        uint32_t upper = 0;
        if (ReadHex(line, 9, 4, upper))
            record.address = uint16_t(upper);
        break;
    }
    default: record.recordType = HXR5_MCS_RECORD_NONE; break;
    }
    return true;
}

std::string CHXR5MCSfile::MakeRecordLine(uint8_t type, uint16_t address, const uint8_t* data, size_t count) {
    std::string line = ":";
    line.reserve(11 + 2 * count);
    uint32_t sum = uint32_t(count) + (address >> 8) + (address & 0xFF) + type;
    line += HXR5Hex(count, 2);
    line += HXR5Hex(address, 4);
    line += HXR5Hex(type, 2);
    for (size_t i = 0; i < count; ++i) {
        line += HXR5Hex(data[i], 2);
        sum += data[i];
    }
    line += HXR5Hex((0x100 - (sum & 0xFF)) & 0xFF, 2);
    return line;
}

bool CHXR5MCSfile::IsReady() { return true; }

bool CHXR5MCSfile::FindExtendedLinearAddressRecord(uint16_t upper) {
    const std::string wanted = ":02000004" + HXR5Hex(upper, 4);
    CHXR5MCSfileLineTable::Group group;
    for (size_t i = 0; fLines->GetGroup(i, group); i += group.lines) {
        // A line kept as bytes was written in upper-case digits: its first 13
        // characters are these when it carries a count of 2, address 0, type 4
        // and upper.
        const bool found = group.isText ? group.text.substr(0, wanted.size()) == wanted
                                        : group.count == 2 && group.address == 0 && group.type == 4 &&
                                              (uint32_t(group.data[0]) << 8 | group.data[1]) == upper;
        if (found) {
            fFound = i;
            return true;
        }
    }
    fFound = LineCount();
    return false;
}

bool CHXR5MCSfile::ParseCurrentRecord(HXR5MCSRecord& record) { return ParseRecordLine(Line(fCurrent), record); }

bool CHXR5MCSfile::GetCurrentRecord(HXR5MCSRecord& record) {
    HXR5MCSRecord parsed;
    if (!ParseCurrentRecord(parsed))
        return false;
    record = parsed;
    return true;
}

uint32_t CHXR5MCSfile::GetPartitionData(std::vector<uint8_t>& bytes, uint16_t upper, uint16_t& startAddress,
                                        bool fromCurrent) {
    const size_t before = bytes.size();
    try {
        return CollectRegion(bytes, upper, startAddress, fromCurrent, SIZE_MAX);
    } catch (const std::bad_alloc&) {
        bytes.resize(before);
        ReportError("CHXR5MCSfile::GetPartitionData: not enough memory for the region");
        return 0;
    }
}

uint32_t CHXR5MCSfile::CollectRegion(std::vector<uint8_t>& bytes, uint16_t upper, uint16_t& startAddress,
                                     bool fromCurrent, size_t keepAtMost) {
    size_t next = 0;  // first line to take
    if (fromCurrent) {
        HXR5MCSRecord record;
        if (!ParseCurrentRecord(record) || (record.recordType != HXR5_MCS_RECORD_EXTENDED_LINEAR_ADDRESS &&
                                            record.recordType != HXR5_MCS_RECORD_EXTENDED_SEGMENT_ADDRESS))
            return 0;
        fFound = fCurrent;
        next = fCurrent;
    } else if (FindExtendedLinearAddressRecord(upper)) {
        fCurrent = fFound;
        next = fFound;
    } else if (upper == 0) {
        // An image whose data starts in the first 64 KiB needs no address
        // record before it: its data starts at the first record line.
        next = LineCount() > 0 && !Line(0).empty() && Line(0)[0] != ':' ? 1 : 0;
    } else {
        return 0;
    }

    // Two walks over the same lines: the first finds the region's size (and
    // data running backwards), the second copies it into room made once.
    const size_t before = bytes.size();
    uint64_t total = 0;  // bytes of the region, gaps included
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t base = 0;   // flash address that record addresses count from
        uint64_t end = 0;    // flash address after the last byte of the region
        uint64_t taken = 0;  // bytes of the region so far, kept or not
        bool first = true;
        size_t addressLine = SIZE_MAX;  // first address record since the last data record
        uint8_t spare[kMaxRecordBytes];
        CHXR5MCSfileLineTable::Group group;
        size_t i = next;
        for (; fLines->GetGroup(i, group); i += group.lines) {
            const GroupRecord record = ReadGroup(group, spare);
            if (record.kind == HXR5_MCS_RECORD_EXTENDED_LINEAR_ADDRESS ||
                record.kind == HXR5_MCS_RECORD_EXTENDED_SEGMENT_ADDRESS) {
                // Address records between data records: where the next data
                // lands decides whether the region runs on.
                if (!record.haveValue)
                    break;
                base = record.kind == HXR5_MCS_RECORD_EXTENDED_LINEAR_ADDRESS ? record.value << 16 : record.value << 4;
                if (addressLine == SIZE_MAX && !first)
                    addressLine = i;
                continue;
            }
            if (record.kind != HXR5_MCS_RECORD_DATA || !record.isRecordLine)
                break;
            const uint64_t address = uint64_t(base) + record.address;
            if (first) {
                startAddress = record.address;
                end = address;
                first = false;
            } else if (addressLine != SIZE_MAX && (address >> 16) > (end >> 16) + 1) {
                i = addressLine;  // the next region begins with that address record
                break;
            } else if (address < end) {
                ReportError("CHXR5MCSfile::GetPartitionData: line " + std::to_string(i + 1) + " places data at " +
                            HXR5Hex8(uint32_t(address)) + ", below " + HXR5Hex8(uint32_t(end)) +
                            " that earlier records filled");
                fCurrent = i;
                return 0;
            }
            addressLine = SIZE_MAX;
            const uint64_t gap = address - end;
            if (pass == 1 && taken < keepAtMost) {
                const size_t room = size_t(std::min<uint64_t>(keepAtMost - taken, gap + record.bytes));
                const size_t fill = size_t(std::min<uint64_t>(room, gap));
                bytes.insert(bytes.end(), fill, uint8_t(0xFF));
                bytes.insert(bytes.end(), record.data, record.data + (room - fill));
            }
            taken += gap + record.bytes;
            end = address + record.bytes;
        }
        if (pass == 0) {
            total = taken;
            bytes.reserve(before + size_t(std::min<uint64_t>(total, keepAtMost)));
        }
        fCurrent = i;
    }
    return uint32_t(bytes.size());
}

void CHXR5MCSfile::ReadBitfileHeader() {
    std::vector<uint8_t> bytes;
    uint16_t start = 0;
    CollectRegion(bytes, 0, start, false, kHeaderBytes);
    if (!bytes.empty()) {
        CHXR5Bitfile bitfile;
        bitfile.ParseHeaderFromBuffer(bytes.data(), uint32_t(bytes.size()));
        fBitfileDate = bitfile.GetDate();
        fBitfileDesignName = bitfile.GetHeader().DesignName();
        fBitfilePartName = bitfile.GetPartName();
        fBitfileTime = bitfile.GetTime();
    }
    fFirstLine = std::string(Line(0));
}

std::string CHXR5MCSfile::GetBitfileDate() { return fBitfileDate; }
std::string CHXR5MCSfile::GetBitfileDesignName() { return fBitfileDesignName; }
std::string CHXR5MCSfile::GetBitfilePartName() { return fBitfilePartName; }
std::string CHXR5MCSfile::GetBitfileTime() { return fBitfileTime; }

std::string CHXR5MCSfile::GetMCSPackageNumber() {
    const size_t package = fFirstLine.find("PACKAGE_NUMBER");
    const size_t date = fFirstLine.find("DATE");
    if (package == std::string::npos || date == std::string::npos || date <= package)
        return "";
    return fFirstLine.substr(package, date - 1 - package);
}

std::string CHXR5MCSfile::GetMCSDate() {
    const size_t date = fFirstLine.find("DATE");
    if (date == std::string::npos || date + 5 >= fFirstLine.size())
        return "";
    return fFirstLine.substr(date + 5);
}

bool CHXR5MCSfile::OpenHeader(const std::string& path) {
    Close();
    fStream.open(path, std::ios::in | std::ios::binary);
    if (!fStream.is_open())
        return false;
    ReadLines(kHeaderLines);
    fStream.close();
    if (!fLinesGood)
        return false;
    ReadBitfileHeader();
    return true;
}

std::string CHXR5MCSfile::GetLastError() { return fLastError; }

void CHXR5MCSfile::ReportError(const std::string& text, bool append) {
    ZOKDebug::Report(ZOK_DebugUnit_Firmware, ZOK_DebugSeverity_Error, kSourceName, __LINE__, text);
    if (append) {
        if (!fLastError.empty())
            fLastError += "\n";
        fLastError += text;
    } else {
        fLastError = text;
    }
}

void CHXR5MCSfile::ReportLine(const std::string& line) { *fOutput << line << '\n'; }

bool CHXR5MCSfile::InsertBitFile(const std::string& bitfilePath, const std::string& mcsPath, const std::string& info) {
    const std::string where = "CHXR5MCSfile::InsertBitFile: ";
    if (!Open(mcsPath)) {
        const std::string reason = GetLastError();
        ReportError(where + "mcsFile '" + mcsPath + "' not found" + (reason.empty() ? "" : " (" + reason + ")"));
        return false;
    }
    CHXR5Bitfile bitfile;
    if (!bitfile.Open(bitfilePath)) {
        ReportError(where + "Bitfile '" + bitfilePath + "' not found");
        return false;
    }
    const uint32_t n = bitfile.GetProgramStreamLength();
    // Sizes come from the file: both are checked before anything is allocated.
    if (n > kInfoPartitionAddress) {
        ReportError(where + "Bitfile '" + bitfilePath + "' program of " + std::to_string(n) +
                    " bytes would run into the information partition at " + HXR5Hex8(kInfoPartitionAddress));
        return false;
    }
    if (uint64_t(bitfile.GetProgramStreamOffset()) + n > bitfile.GetFileStreamLength()) {
        ReportError(where + " Invalid bitfile length, read 0 bytes, expected " + std::to_string(n));
        return false;
    }
    std::string information = fInformation + info;
    if (information.size() > kInfoPartitionSize) {
        ReportError(where + "Information text of " + std::to_string(information.size()) + " bytes is larger than its " +
                    std::to_string(kInfoPartitionSize) + "-byte partition");
        return false;
    }
    HXR5Buffer program;
    if (!program.Allocate(n + 512)) {
        ReportError(where + "Unable to allocate " + std::to_string(uint64_t(n) + 512) + "-byte bitfile buffer");
        return false;
    }
    const uint32_t copied = bitfile.GetProgramByteStream(program);
    if (copied != n) {
        ReportError(where + " Invalid bitfile length, read " + std::to_string(copied) + " bytes, expected " +
                    std::to_string(n));
        return false;
    }
    if (!FindExtendedLinearAddressRecord(kImageTailSegment)) {
        ReportError("FindExtendedLinearAddressRecord failed");
        return false;
    }

    // The whole new image, before a line of it goes out.
    std::string image;
    try {
        image.reserve(size_t(n) * 45 / 16 + information.size() * 3 + (LineCount() - fFound) * 45 + 64);
        AppendRegion(image, static_cast<const uint8_t*>(program.GetHostPointer()), n, 0);
        program.Deallocate();
        AppendRegion(image, reinterpret_cast<const uint8_t*>(information.data()), information.size(),
                     uint16_t(kInfoPartitionAddress >> 16));
        for (size_t i = fFound; i < LineCount(); ++i) {
            fLines->AppendLine(i, image);
            image += '\n';
        }
    } catch (const std::bad_alloc&) {
        ReportError(where + "not enough memory for the new image");
        return false;
    }
    fInformation = information;

    std::string line;
    size_t start = 0;
    while (start < image.size()) {
        const size_t end = image.find('\n', start);
        line.assign(image, start, end - start);
        ReportLine(line);
        start = end + 1;
    }
    return true;
}
