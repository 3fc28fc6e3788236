/*
 * Parses the header in front of the configuration data of a Xilinx .bit file: a fixed preamble,
 * then the fields tagged 'a' to 'e' for design, part name, date, time and program length. Each
 * field's offset follows from the length of the one before, so they are read strictly in order
 * through FieldReader. All steps write to one message stream, and an empty stream at the end means
 * success. The header is marked valid only once the sync word is found after the length field. The
 * user ID hidden in the design text is split into four one-byte IDs on the way.
 */
#include "hxr5_bitfile_header_parser.h"

#include <sstream>
#include <vector>

#include "hxr5_hex.h"
#include "zok_debug.h"
#include "zok_string.h"

namespace {

constexpr uint32_t kDesignCap = 128;    // characters kept of the design text
constexpr uint32_t kPartNameCap = 128;  // of the part name
constexpr uint32_t kDateLength = 10;    // yyyy/mm/dd
constexpr uint32_t kTimeLength = 8;     // hh:mm:ss
constexpr uint32_t kSyncSearch = 1000;  // positions after the length field where the sync word may begin
// 13 preamble bytes, the tag 'a' and a two-byte length come before it.
constexpr uint32_t kDesignOffset = 16;  // where the design text always starts

const uint8_t kPreambleBytes[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
const uint8_t kSyncBytes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
const HXR5Buffer kPreamble(kPreambleBytes, sizeof(kPreambleBytes));
const HXR5Buffer kSyncWord(kSyncBytes, sizeof(kSyncBytes));

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks a fixed-form text: a digit everywhere except at the separator positions.
bool CheckForm(const std::string& text, uint32_t length, const char* kind, const std::vector<size_t>& separators,
               char separator, std::ostream& errors) {
    // The size is checked first, so the separator positions lie inside the text. Only the form is
    // tested: with separators at 4 and 7, "2023/03/03" passes, and so would a month of 99.
    if (text.size() != length) {
        errors << length << "-byte " << kind << " expected, instead got " << text.size() << "-char '" << text << "'";
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        bool isSeparator = false;
        for (size_t s : separators)
            isSeparator = isSeparator || s == i;
        if (isSeparator && text[i] != separator) {
            errors << "Expected '" << separator << "' at " << i << " in '" << text << "'";
            return false;
        }
        if (!isSeparator && !IsDigit(text[i])) {
            errors << "Expected digit at " << i << " in '" << text << "'";
            return false;
        }
    }
    return true;
}

// Reads fields at increasing offsets of one buffer; the first failure writes
// its message and every later step does nothing.
class FieldReader {
public:
    // Keeps references to the buffer and the stream, so both must outlive the reader. No failure
    // is remembered here: callers have to stop at the first false, or a second message would be
    // appended to the first.
    FieldReader(const HXR5Buffer& buffer, std::ostream& errors)
        : fBuffer(buffer), fLength(buffer.GetByteCount()), fErrors(errors) {}

    // Covers only the first byte of a field; Number and Text find out from the segment whether the
    // rest is there. The offset is 64 bits wide so that a sum passed in cannot wrap around and
    // look valid.
    bool InRange(uint64_t offset) {
        if (offset < fLength)
            return true;
        fErrors << "Failed, offset " << offset << " is past end, length=" << fLength;
        return false;
    }

    bool Tag(uint32_t offset, char letter) {
        if (!InRange(offset))
            return false;
        const uint8_t got = *static_cast<const uint8_t*>(fBuffer.GetHostAddress(offset));
        if (got == uint8_t(letter))
            return true;
        fErrors << "Failed at byte offset " << offset << ", expected 0x" << HXR5Hex(uint8_t(letter), 2)
                << ", instead got 0x" << HXR5Hex(got, 2);
        return false;
    }

    // Reads the most significant byte first: 01 12 with width 2 gives 0x0112 = 274. The width may
    // be 4 at most, or the upper bytes are shifted out. On failure the value keeps what it had.
    bool Number(uint32_t offset, uint32_t width, uint32_t& value) {
        if (!InRange(offset))
            return false;
        HXR5Buffer segment;
        fBuffer.Segment(segment, offset, width);
        if (!segment.IsProvided()) {
            SegmentFailed(width, offset);
            return false;
        }
        const uint8_t* bytes = static_cast<const uint8_t*>(segment.GetHostPointer());
        value = 0;
        for (uint32_t i = 0; i < width; ++i)
            value = (value << 8) | bytes[i];
        return true;
    }

    // length is the size of the field in the file, cap only limits how much of it is kept. The
    // next offset must therefore be worked out from length, not from the size of the text.
    bool Text(uint32_t offset, uint32_t length, uint32_t cap, std::string& text) {
        if (!InRange(offset))
            return false;
        HXR5Buffer segment;
        fBuffer.Segment(segment, offset, length);
        if (!segment.IsProvided()) {
            SegmentFailed(length, offset);
            return false;
        }
        segment.GetString(text, 0, cap);
        return true;
    }

    uint32_t Length() const { return fLength; }

private:
    void SegmentFailed(uint32_t width, uint32_t offset) {
        fErrors << "Failed fetching " << width << "-byte segment starting at offset " << offset << " from " << fLength
                << "-byte header";
    }

    const HXR5Buffer& fBuffer;
    uint32_t fLength;
    std::ostream& fErrors;
};

}  // namespace

HXR5BitfileHeaderParser::HXR5BitfileHeaderParser() { Clear(); }

HXR5BitfileHeaderParser::~HXR5BitfileHeaderParser() = default;

// Runs at the start of each parse too, so that nothing from an earlier header remains, such as a
// user ID that the new design text does not have.
void HXR5BitfileHeaderParser::Clear() {
    fDate.clear();
    fTime.clear();
    fPartName.clear();
    fDesignText.clear();
    fUserID = 0;
    fProgramOffset = 0;
    fProgramLength = 0;
    fDesignID = 0;
    fDesignVersion = 0;
    fBitfileID = 0;
    fBitfileVersion = 0;
    fValid = false;
}

// Takes the leading run of letters, digits and underscores: "top_a;UserID=0x12345678" gives
// "top_a". The result is empty if the text starts with another character, which ParseHeader
// refuses.
std::string HXR5BitfileHeaderParser::DesignName() const {
    size_t n = 0;
    while (n < fDesignText.size() && IsNameChar(fDesignText[n]))
        ++n;
    return fDesignText.substr(0, n);
}

// Returns true only when every field and the sync word were found. After a failure the fields read
// up to that point keep their values, so a caller has to go by the result and not by a filled part
// name or length.
bool HXR5BitfileHeaderParser::ParseHeader(const HXR5Buffer& header, std::ostream& errors) {
    Clear();
    std::ostringstream message;
    FieldReader read(header, message);
    const uint32_t len = read.Length();

    // The steps sit in a lambda so that each can leave with a plain return while the reporting
    // below still runs once for all of them.
    [&] {
        HXR5Buffer start;
        header.Segment(start, 0, sizeof(kPreambleBytes));
        if (!start.IsContentEqual(kPreamble)) {
            message << "Failed, byte mismatch in first 13 bytes";
            return;
        }
        // Field 'a': the design text with its parameters.
        uint32_t la = 0;
        std::string design;
        if (!read.Tag(13, 'a') || !read.Number(14, 2, la) || !read.Text(kDesignOffset, la, kDesignCap, design))
            return;
        if (!SetDesignName(design, message))
            return;
        if (DesignName().empty()) {
            message << "Bad design name in '" << fDesignText << "', offset=" << kDesignOffset
                    << ", headerLength=" << len;
            return;
        }
        // Field 'b': the part name.
        uint32_t lb = 0;
        // With a design field of 20 bytes the tag is at 36, the length at 37 and the text at 39.
        // Each length is at most 65,535, so these sums stay far below the 32-bit limit, and the
        // next Tag checks whether the offset is still inside the buffer.
        const uint32_t b = kDesignOffset + la;
        if (!read.Tag(b, 'b') || !read.Number(b + 1, 2, lb) || !read.Text(b + 3, lb, kPartNameCap, fPartName))
            return;
        // Field 'c': the date.
        uint32_t lc = 0;
        std::string date;
        const uint32_t c = b + 3 + lb;
        if (!read.Tag(c, 'c') || !read.Number(c + 1, 2, lc) || !read.Text(c + 3, lc, kDateLength, date))
            return;
        if (!CheckForm(date, kDateLength, "date", {4, 7}, '/', message))
            return;
        fDate = date;
        // Field 'd': the time.
        uint32_t ld = 0;
        std::string time;
        const uint32_t d = c + 3 + lc;
        if (!read.Tag(d, 'd') || !read.Number(d + 1, 2, ld) || !read.Text(d + 3, ld, kTimeLength, time))
            return;
        if (!SetTime(time, message))
            return;
        // Field 'e': the program length, then the configuration data.
        uint32_t length = 0;
        const uint32_t e = d + 3 + ld;
        if (!read.Tag(e, 'e') || !read.Number(e + 1, 4, length))
            return;
        if (length == 0) {
            message << "Non-zero program size expected";
            return;
        }
        fProgramLength = length;
        // 5 is the tag plus the four length bytes. At least one byte of configuration data must be
        // there; the program length itself is not compared with the size of the buffer.
        if (!read.InRange(uint64_t(e) + 5))
            return;
        fProgramOffset = e + 5;
        uint32_t p = fProgramOffset;
        // Tries the sync word at every byte, since it need not be aligned: at most 1000 start
        // positions, fewer if the buffer ends first. On failure p is the first position that was
        // not tried.
        for (uint32_t tried = 0; tried < kSyncSearch && p < len; ++tried, ++p) {
            HXR5Buffer candidate;
            header.Segment(candidate, p, sizeof(kSyncBytes));
            if (candidate.IsContentEqual(kSyncWord)) {
                fValid = true;
                return;
            }
        }
        message << "Failed at byte offset " << p << ", missing signature";
    }();

    // The text doubles as the result. It goes to the debug log with the method's name in front,
    // and to the caller without it.
    const std::string text = message.str();
    if (text.empty())
        return true;
    ZOKDebug::Report(ZOK_DebugUnit_Firmware, ZOK_DebugSeverity_Error, "hxr5bitfile.cpp", __LINE__,
                     "HXR5BitfileHeaderParser::ParseHeader: " + text);
    errors << text;
    return false;
}

// Keeps the design text as written but searches a lower-case copy, so "UserID=" is found in any
// spelling. The text is stored before the checks, so it is there for messages even when a check
// fails.
bool HXR5BitfileHeaderParser::SetDesignName(const std::string& rawDesign, std::ostream& errors) {
    fDesignText = rawDesign;
    if (rawDesign.size() < 8) {
        errors << "Raw design '" << rawDesign << "' < 8 chars";
        return false;
    }
    std::string lower = rawDesign;
    ZOKString::Lower(lower);
    std::string userID;
    bool found = false;
    for (const std::string& piece : ZOKString::Split(lower, ";")) {
        if (!ZOKString::StartsWith(piece, "userid="))
            continue;
        if (found) {
            errors << "Raw design '" << fDesignText << "' has multiple 'UserID' params: '" << userID << "', '" << piece
                   << "', ...";
            return false;
        }
        userID = piece;
        found = true;
    }
    // The parameter is optional: without it the IDs stay at the zeros that Clear set.
    if (!found)
        return true;

    const std::vector<std::string> parts = ZOKString::Split(userID, "=");
    if (parts.size() > 2) {
        errors << "UserID '" << userID << "' has " << parts.size() - 1 << " '=' chars";
        return false;
    }
    std::string value = parts[1];
    // Measured with any "0x" still in place: "12" is too short, while "0x1" passes and gives 1.
    if (value.size() <= 2) {
        errors << "UserID '" << value << "' length=" << value.size() << " is too small";
        return false;
    }
    if (ZOKString::StartsWith(value, "0x"))
        value.erase(0, 2);
    uint64_t number = 0;
    for (char ch : value) {
        const bool digit = ch >= '0' && ch <= '9';
        if (!digit && !(ch >= 'a' && ch <= 'f')) {
            errors << "Bad hex digit '" << ch << "' (0x" << HXR5Hex(uint8_t(ch), 4) << ") in UserID '" << value << "'";
            return false;
        }
        // Stops growing once the value is past 32 bits, so the 64-bit number cannot overflow
        // however many digits follow; those are still checked. "123456789" ends above the limit
        // and is stored as 0xFFFFFFFF.
        if (number <= 0xFFFFFFFFu)
            number = number * 16 + uint64_t(digit ? ch - '0' : ch - 'a' + 10);
    }
    fUserID = number > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(number);
    // One byte each from the top down: 0x12345678 gives design 0x12, version 0x34, bitfile 0x56
    // and bitfile version 0x78.
    fDesignID = fUserID >> 24;
    fDesignVersion = (fUserID >> 16) & 0xFF;
    fBitfileID = (fUserID >> 8) & 0xFF;
    fBitfileVersion = fUserID & 0xFF;
    return true;
}

// Stores the time only if its form is right, so a bad one leaves fTime as it was.
bool HXR5BitfileHeaderParser::SetTime(const std::string& time, std::ostream& errors) {
    if (!CheckForm(time, kTimeLength, "time", {2, 5}, ':', errors))
        return false;
    fTime = time;
    return true;
}
