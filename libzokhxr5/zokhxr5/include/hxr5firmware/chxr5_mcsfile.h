// CHXR5MCSfile: flash images in the MCS form (Intel HEX records, one a text
// line). It reads an image whole into a table of its lines, finds the 64 KiB
// segments that extended linear address records announce, extracts the bytes
// of a flash region, reads the bitstream header at the start of the image, and
// writes a new image in which a bitstream file and an information text replace
// the image's lower part. Every line is checked when read; the lines are held
// as the bytes they carry, so memory grows with the image's data, not its text.
// One thread at a time.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class CHXR5MCSfileLineTable;

enum HXR5MCSRecordType : uint32_t {
    HXR5_MCS_RECORD_NONE = 0,                      // none, or a record type not handled
    HXR5_MCS_RECORD_DATA = 1,                      // type 00
    HXR5_MCS_RECORD_END_OF_FILE = 2,               // type 01
    HXR5_MCS_RECORD_EXTENDED_SEGMENT_ADDRESS = 3,  // type 02
    HXR5_MCS_RECORD_EXTENDED_LINEAR_ADDRESS = 4,   // type 04
};

// One parsed record line.
struct HXR5MCSRecord {
    uint8_t byteCount = 0;  // data bytes of the record
    uint16_t address = 0;   // load offset; for an extended linear address record the upper 16 address bits
    HXR5MCSRecordType recordType = HXR5_MCS_RECORD_NONE;
};

class CHXR5MCSfile {
public:
    // Flash address and size of the package-information partition.
    static constexpr uint32_t kInfoPartitionAddress = 0x1F40000;
    static constexpr uint32_t kInfoPartitionSize = 0x40000;
    // The segment from which a source image's lines are kept by InsertBitFile.
    static constexpr uint16_t kImageTailSegment = 0x0200;
    // Lines OpenHeader reads.
    static constexpr uint32_t kHeaderLines = 50;

    CHXR5MCSfile();
    virtual ~CHXR5MCSfile();
    CHXR5MCSfile(const CHXR5MCSfile&) = delete;
    CHXR5MCSfile& operator=(const CHXR5MCSfile&) = delete;

    // Reads the whole image and its bitstream header; false when the file is
    // missing, above 4 GiB or holds a bad line (the last error names it).
    virtual bool Open(const std::string& path);
    // Empties the line table and the texts taken from the image; the last error stays.
    virtual void Close();
    // Writes (through ReportLine) a new image: the bitstream's configuration
    // data from flash address 0, the information text in its partition, then
    // the lines of the image at mcsPath from its segment kImageTailSegment on.
    // The image is built whole first: on any failure nothing is written.
    virtual bool InsertBitFile(const std::string& bitfilePath, const std::string& mcsPath, const std::string& info);
    // Writes the text and a new line to the output (standard output unless set).
    virtual void ReportLine(const std::string& line);
    // Reads count lines (0: all) from the open file into the table; count > 0
    // adds an end-of-file record after them. Returns the file size Open noted.
    virtual uint64_t ReadLines(uint32_t count = 0);
    virtual bool IsReady();
    // Finds the first line ":02000004" + upper in upper-case hex; sets the found line.
    virtual bool FindExtendedLinearAddressRecord(uint16_t upper);
    virtual bool GetCurrentRecord(HXR5MCSRecord& record);
    // Appends to bytes the data of the region that starts at segment upper (or,
    // fromCurrent, at the extended linear address record of the current line)
    // and runs on through the following segments. Record addresses are honoured,
    // gaps filled with 0xFF; startAddress receives the first record's address.
    // Returns the vector's length; 0 when there is no such region or its
    // records run backwards.
    virtual uint32_t GetPartitionData(std::vector<uint8_t>& bytes, uint16_t upper, uint16_t& startAddress,
                                      bool fromCurrent = false);
    virtual std::string GetBitfileDate();
    virtual std::string GetBitfileDesignName();
    virtual std::string GetBitfilePartName();
    virtual std::string GetBitfileTime();
    // From the image's first line: "PACKAGE_NUMBER ..." up to "DATE", and the text after "DATE ".
    virtual std::string GetMCSPackageNumber();
    virtual std::string GetMCSDate();
    // Reads only the first kHeaderLines lines and the bitstream header.
    virtual bool OpenHeader(const std::string& path);
    virtual std::string GetLastError();
    // Reports to the debug log; sets the last error, or with append adds a line.
    virtual void ReportError(const std::string& text, bool append = false);
    virtual bool ParseCurrentRecord(HXR5MCSRecord& record);
    virtual void ReadBitfileHeader();

    // Where ReportLine writes; the stream must outlive its use.
    void SetOutput(std::ostream& output) { fOutput = &output; }
    // The information text: generation and original image times, and what InsertBitFile added.
    const std::string& GetInformationText() const { return fInformation; }
    size_t LineCount() const;
    // A line of the table, without its terminator; empty past the last line.
    std::string Line(size_t index) const;
    // Bytes the line table holds.
    size_t LineTableBytes() const;

    // Parses one line as ParseCurrentRecord does: false for an empty line or a
    // lone ':'; fields that do not parse read as 0 (the address stays).
    static bool ParseRecordLine(std::string_view line, HXR5MCSRecord& record);
    // Whether a line is a well-formed record: ':', hex digits, a length that
    // matches its byte count, a length fitting its type, a correct checksum.
    static bool CheckRecordLine(std::string_view line, std::string& problem);
    // A record line with upper-case digits and its checksum.
    static std::string MakeRecordLine(uint8_t type, uint16_t address, const uint8_t* data, size_t count);

private:
    void ReadLinesFromStream(uint32_t count);
    // Takes one line of the file (number counts from 1, empty lines too);
    // false when reading ends: at a bad line (reported, the table emptied).
    bool TakeLine(std::string_view line, size_t number, size_t& emptyLines);
    // GetPartitionData keeping at most keepAtMost bytes of the region; the
    // vector grows once, to what it keeps.
    uint32_t CollectRegion(std::vector<uint8_t>& bytes, uint16_t upper, uint16_t& startAddress, bool fromCurrent,
                           size_t keepAtMost);

    std::ifstream fStream;                          // the image file while it is read
    uint64_t fFileSize;                             // bytes, noted by Open; 0 otherwise
    std::unique_ptr<CHXR5MCSfileLineTable> fLines;  // the line table
    size_t fCurrent;                                // line read by ParseCurrentRecord
    size_t fFound;    // line set by FindExtendedLinearAddressRecord; LineCount() when none
    bool fLinesGood;  // the last ReadLines met no bad line
    std::string fFirstLine;
    std::string fInformation;
    std::string fBitfileDate, fBitfileTime, fBitfileDesignName, fBitfilePartName;
    std::string fLastError;
    std::ostream* fOutput;  // not owned
};
