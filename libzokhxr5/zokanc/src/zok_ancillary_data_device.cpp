// ZOKAncillaryData: the per-packet device forms: the card's buffer form
// (GUMP), the 32-byte HDMI auxiliary packet and the 10-bit words of a VANC line.
#include <algorithm>
#include <cstring>
#include <new>
#include <sstream>

#include "hxr5_hex.h"
#include "hxr5_register_list.h"
#include "zok_anc_report.h"
#include "zok_ancillary_data.h"

namespace {

// A packet in GUMP form is 0xFF, location byte, low line bits, DID, SID and data count, then the
// data and one checksum byte: seven bytes besides the data. The four location masks below fill
// bits 7-4 of the second byte, and its bits 3-0 hold the high part of the line number.
constexpr uint8_t kGUMPStart = 0xFF;
constexpr uint8_t kLocationValid = 0x80;
constexpr uint8_t kLocationRaw = 0x40;
constexpr uint8_t kLocationLuma = 0x20;
constexpr uint8_t kLocationHanc = 0x10;
// Bytes 0-2 are the auxiliary header, so the body of a packet that is not an InfoFrame starts
// here.
constexpr uint32_t kAuxBodyStart = 3;
constexpr uint32_t kAuxBodySize = 28;  // bytes 3 .. 30 of a data-island packet
// In an InfoFrame byte 3 is the checksum, which moves the data to byte 4 and leaves 32 - 4 = 28
// bytes for it.
constexpr uint32_t kInfoFrameDataStart = 4;
constexpr uint32_t kInfoFrameMaxLength = ZOKAncillaryData::kAuxPacketSize - kInfoFrameDataStart;

const char* const kGenerate = "ZOKAncillaryData::GenerateTransmitData:  ";
const char* const kRawSize = "ZOKAncillaryData::GetRawPacketSize:  ";
const char* const kInit = "ZOKAncillaryData::InitWithReceivedData:  ";
const char* const kInitAux = "ZOKAncillaryData::InitAuxWithReceivedData:  ";

}  // namespace

uint8_t ZOKAncillaryData::GetGUMPLocationByte() const {
    uint8_t b = kLocationValid | uint8_t((fLocation.lineNumber >> 7) & 0x0F);
    if (IsRaw())
        b |= kLocationRaw;
    if (IsLumaChannel())
        b |= kLocationLuma;
    if (IsHanc())
        b |= kLocationHanc;
    return b;
}

// Gives the exact byte count GenerateTransmitData will write, so both have to agree on the
// framing. The size is 0 after a failure, and also after success for a raw packet without data.
ZOKStatus ZOKAncillaryData::GetRawPacketSize(uint32_t& size) const {
    size = 0;
    const uint32_t n = GetDC();
    if (IsDigital()) {
        if (n > kZOKAncMaxDataCount) {
            // Sent cut to 255 bytes such a packet would carry a checksum over
            // bytes it does not hold; it is refused instead.
            ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                           kRawSize + ("ZOK_STATUS_RANGE: Illegal packet size " + std::to_string(n) +
                                       ", exceeds 255: " + Summary(32)));
            return ZOK_STATUS_RANGE;
        }
        size = n + kGUMPOverhead;
        return ZOK_STATUS_SUCCESS;
    }
    if (IsRaw()) {
        // Rounded up, since each piece of at most 255 bytes gets its own header and checksum: 256
        // bytes make (256 + 254) / 255 = 2 pieces and 256 + 14 = 270 bytes.
        const uint32_t pieces = (n + kZOKAncMaxDataCount - 1) / kZOKAncMaxDataCount;
        size = n + kGUMPOverhead * pieces;
        return ZOK_STATUS_SUCCESS;
    }
    return ZOK_STATUS_FAIL;
}

// Writes the packet in GUMP form. The refusals come before the first write to data and leave
// written at 0, so the client buffer is untouched by them. A digital packet becomes one frame with
// a freshly computed checksum; a raw one becomes a run of frames that repeat the stored fChecksum.
ZOKStatus ZOKAncillaryData::GenerateTransmitData(uint8_t* data, uint32_t capacity, uint32_t& written) {
    // Runs before anything is measured, because a subclass may set DID and SID and replace the
    // payload here; size and header bytes must describe the result. It also runs for a packet that
    // is refused afterwards.
    const ZOKStatus encodeStatus = EncodePayload();
    written = 0;
    if (!IsDigital() && !IsRaw()) {
        ZOK_ANC_REPORT(
            ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
            kGenerate + ("ZOK_STATUS_FAIL: invalid packet coding (neither Raw nor Digital): " + Summary(32)));
        return ZOK_STATUS_FAIL;
    }
    uint32_t size = 0;
    const ZOKStatus sizeStatus = GetRawPacketSize(size);
    if (ZOK_FAILURE(sizeStatus))
        return sizeStatus;
    // Reached by a raw packet without data; an empty digital packet still takes seven bytes.
    if (size == 0) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                       kGenerate + ("ZOK_STATUS_FAIL: nothing to do -- raw packet size is zero: " + Summary(32)));
        return ZOK_STATUS_FAIL;
    }
    if (!data) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                       std::string(kGenerate) + "ZOK_STATUS_NULL: NULL pointer");
        return ZOK_STATUS_NULL;
    }
    if (capacity < size) {
        ZOK_ANC_REPORT(
            ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
            kGenerate + ("ZOK_STATUS_FAIL: " + std::to_string(capacity) + "-byte client buffer too small to hold " +
                         std::to_string(size) + " byte(s): " + Summary(32)));
        return ZOK_STATUS_FAIL;
    }
    // Shared by all pieces of a raw packet, which therefore carry the same line and location and
    // differ in count and data.
    const uint8_t head[5] = {kGUMPStart, GetGUMPLocationByte(), GetGUMPLineLowBits(), fDID, fSID};
    ZOKStatus status = ZOK_STATUS_SUCCESS;
    uint8_t* out = data;
    if (IsDigital()) {
        std::memcpy(out, head, sizeof head);
        out += sizeof head;
        *out++ = uint8_t(GetDC());
        status = GetPayloadData(out, GetDC());
        out += GetDC();
        *out++ = CalculateChecksum();
    } else {
        for (uint32_t at = 0; at < GetDC(); at += kZOKAncMaxDataCount) {
            // The last piece takes what is left: 256 bytes are cut into 255 and 1. The count byte
            // cannot express more than 255.
            const uint32_t piece = std::min(kZOKAncMaxDataCount, GetDC() - at);
            std::memcpy(out, head, sizeof head);
            out += sizeof head;
            *out++ = uint8_t(piece);
            std::memcpy(out, fPayload.data() + at, piece);
            out += piece;
            *out++ = fChecksum;
        }
        status = encodeStatus;
    }
    written = size;
    ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Debug,
                   kGenerate + (std::to_string(written) + " byte(s) generated: " + Summary(32)));
    return status;
}

// Reads one packet from the front of a GUMP buffer, and consumed tells a caller how far to
// advance. It is 0 when there is no start byte, which comes back as success and marks the end of
// the data; it is the whole size when a packet is cut off, so that a walk stops there; otherwise
// it is the packet's length. The packet is cleared first, so a refusal leaves it empty.
ZOKStatus ZOKAncillaryData::InitWithReceivedData(const uint8_t* data, uint32_t size,
                                                 const ZOKAncDataLoc& defaultLocation, uint32_t& consumed) {
    consumed = 0;
    Clear();
    if (!data) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                       std::string(kInit) + "ZOK_STATUS_NULL: NULL pointer");
        return ZOK_STATUS_NULL;
    }
    // The start byte is looked at first, so that a zero tail shorter than a
    // packet ends a buffer walk like a longer one does.
    if (size > 0 && data[0] != kGUMPStart) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Debug,
                       kInit + ("No data:  First GUMP byte is 0x" + HXR5Hex(data[0], 2) + ", expected 0xFF"));
        return ZOK_STATUS_SUCCESS;
    }
    // An empty buffer also ends here, with consumed at 0, as it has no start byte to test.
    if (size < kGUMPOverhead) {
        consumed = size;
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                       kInit + ("ZOK_STATUS_RANGE: Buffer size " + std::to_string(size) + " smaller than " +
                                std::to_string(kGUMPOverhead) + " bytes"));
        return ZOK_STATUS_RANGE;
    }
    // Byte 5 is within reach only because at least seven bytes were checked above. A count of 4
    // needs 11 bytes, with data in bytes 6-9 and the checksum at byte 10.
    const uint32_t n = data[5];
    const uint32_t needed = n + kGUMPOverhead;
    if (size < needed) {
        consumed = size;
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                       kInit + ("ZOK_STATUS_RANGE: Reported packet size " + std::to_string(needed) +
                                " [bytes] extends past end of buffer " + std::to_string(size) + " by " +
                                std::to_string(needed - size) + " byte(s)"));
        return ZOK_STATUS_RANGE;
    }
    fDID = data[3];
    fSID = data[4];
    fChecksum = data[n + 6];
    // Set before the location byte is read, since that byte replaces stream, channel, offset and
    // line but has no room for the link, which stays the caller's.
    fLocation = defaultLocation;
    const uint8_t location = data[1];
    if (location & kLocationValid) {
        fCoding = (location & kLocationRaw) ? ZOKAncDataCoding_Raw : ZOKAncDataCoding_Digital;
        fLocation.stream = ZOKAncDataStream_1;
        fLocation.channel = (location & kLocationLuma) ? ZOKAncDataChannel_Y : ZOKAncDataChannel_C;
        // The byte tells HANC from VANC but not the exact position, so one of two stand-for-any
        // offsets is stored.
        fLocation.horizOffset = (location & kLocationHanc) ? kZOKAncHOffsetAnyHanc : kZOKAncHOffsetAnyVanc;
        fLocation.lineNumber = uint16_t((location & 0x0F) << 7 | (data[2] & 0x7F));
        fBufferFormat = ZOKAncBufferFormat_SDI;
    }
    ZOKStatus status = ZOK_STATUS_SUCCESS;
    if (n > 0) {
        status = AllocDataMemory(n);
        if (ZOK_SUCCESS(status))
            std::memcpy(fPayload.data(), data + 6, n);
    }
    // Set even when the allocation failed, so a walk can move on to the next packet.
    consumed = needed;
    ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Debug,
                   kInit + ("Set from GUMP buffer OK: " + Summary(32)));
    return status;
}

ZOKStatus ZOKAncillaryData::InitWithReceivedData(const std::vector<uint8_t>& data,
                                                 const ZOKAncDataLoc& defaultLocation) {
    // Returns before anything is cleared, so the packet keeps its former contents.
    if (data.empty())
        return ZOK_STATUS_NULL;
    uint32_t consumed = 0;
    // The size parameter has 32 bits, and a plain cast of a larger size would wrap to a small
    // number.
    const uint32_t size = data.size() > UINT32_MAX ? UINT32_MAX : uint32_t(data.size());
    return InitWithReceivedData(data.data(), size, defaultLocation, consumed);
}

// Reads one 32-byte auxiliary packet, with the same meaning of consumed as the GUMP reader: 0 at
// an unrecognized type, the whole size when too short, 32 after a packet. A refused InfoFrame
// length also consumes 32 bytes, so the following packet can still be read.
ZOKStatus ZOKAncillaryData::InitAuxWithReceivedData(const uint8_t* data, uint32_t size, uint32_t& consumed) {
    Clear();
    consumed = 0;
    if (!data) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                       std::string(kInitAux) + "ZOK_STATUS_NULL: NULL pointer");
        return ZOK_STATUS_NULL;
    }
    if (size > 0 && ZOKAncRecognizedAuxTypes().count(data[0]) == 0) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Debug,
                       kInitAux + ("No data:  First Aux byte 0x" + HXR5Hex(data[0], 2) + " is not a recognized type"));
        return ZOK_STATUS_SUCCESS;
    }
    if (size < kAuxPacketSize) {
        consumed = size;
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                       kInitAux + ("ZOK_STATUS_RANGE: Buffer size " + std::to_string(size) + " smaller than " +
                                   std::to_string(kAuxPacketSize) + " bytes"));
        return ZOK_STATUS_RANGE;
    }
    uint32_t start = kAuxBodyStart;
    uint32_t length = kAuxBodySize;
    uint8_t checksum = 0;
    // An InfoFrame states its length in the low five bits of byte 2, which can reach 31 while 28
    // bytes fit. Other types have no length read here: they get the fixed 28 bytes from byte 3 and
    // a checksum of 0.
    if (ZOKAncIsInfoFrameType(data[0])) {
        checksum = data[3];
        start = kInfoFrameDataStart;
        length = data[2] & 0x1F;
        if (length > kInfoFrameMaxLength) {
            // The length field reaches past the 32-byte packet: refused.
            consumed = kAuxPacketSize;
            ZOK_ANC_REPORT(
                ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                kInitAux + ("ZOK_STATUS_RANGE: InfoFrame length " + std::to_string(length) + " exceeds the " +
                            std::to_string(kInfoFrameMaxLength) + " data bytes of the packet"));
            return ZOK_STATUS_RANGE;
        }
    }
    // Assigned after the length check, so a refused packet does not keep half of its header.
    fAuxHB0 = data[0];
    fAuxHB1 = data[1];
    fAuxHB2 = data[2];
    fChecksum = checksum;
    fCoding = ZOKAncDataCoding_Digital;
    fBufferFormat = ZOKAncBufferFormat_HDMI;
    ZOKStatus status = ZOK_STATUS_SUCCESS;
    if (length > 0) {
        status = AllocDataMemory(length);
        if (ZOK_SUCCESS(status))
            std::memcpy(fPayload.data(), data + start, length);
    }
    consumed = kAuxPacketSize;
    ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Debug,
                   kInitAux + ("Set from HDMI buffer OK: " + Summary(32)));
    return status;
}

// Appends the packet to words as 10-bit values and keeps what the vector already held, so several
// packets can be collected in one line. Digital packets get three flag words, DID, SID, count,
// data and a checksum word; raw ones add their data alone.
ZOKStatus ZOKAncillaryData::GenerateTransmitData(std::vector<uint16_t>& words) {
    ZOKStatus status = EncodePayload();
    // Remembered as the point to cut back to if a later step fails.
    const size_t entry = words.size();
    if (IsDigital() && GetDC() > kZOKAncMaxDataCount) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                       kGenerate + ("Failed: ZOK_STATUS_RANGE: data count exceeds 255: " + Summary(32)));
        return ZOK_STATUS_RANGE;
    }
    // The flag 0x000, 0x3FF, 0x3FF goes in without parity, while DID, SID and count pass through
    // the parity table: 0x41 becomes 0x241 and 0x01 becomes 0x101. This happens even if
    // EncodePayload failed; the cut below then removes the words.
    if (IsDigital()) {
        try {
            words.insert(words.end(), {0x000, 0x3FF, 0x3FF, ZOKAncParityTable[fDID], ZOKAncParityTable[fSID],
                                       ZOKAncParityTable[GetDC() & 0xFF]});
        } catch (const std::bad_alloc&) {
            words.resize(entry);
            status = ZOK_STATUS_MEMORY;
        }
    }
    if (ZOK_SUCCESS(status)) {
        // The flag asks for parity on digital data; raw samples go out unchanged.
        status = GetPayloadData(words, IsDigital());
        if (ZOK_SUCCESS(status) && IsDigital()) {
            try {
                words.push_back(Calculate9BitChecksum());
            } catch (const std::bad_alloc&) {
                status = ZOK_STATUS_MEMORY;
            }
        }
    }
    if (ZOK_FAILURE(status)) {
        // A failed packet leaves no partial words behind.
        words.resize(entry);
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                       kGenerate + ("Failed: " + ZOKStatusToString(status) + ": origSize=" + std::to_string(entry) +
                                    ", " + Summary(32)));
        return status;
    }
    // Tested first so that the word dump is not built when nobody listens.
    if (ZOKDebug::IsActive(ZOK_DebugUnit_ZOKAncData)) {
        std::ostringstream text;
        text << kGenerate << (entry ? "Appended " : "Generated ") << (words.size() - entry) << " UWords from "
             << Summary(32) << "\n";
        PrintUWords(text, words);
        ZOKDebug::Report(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Debug, __FILE__, __LINE__, text.str());
    }
    return status;
}

// Reads a digital packet from 10-bit words laid out like a GUMP frame: DID at 3, SID at 4, count
// at 5, data from 6, checksum after the data. There is no location in the words, so the caller
// supplies it. The null and size checks come before the first change, so those refusals leave the
// packet as it was.
ZOKStatus ZOKAncillaryData::InitWithUWords(const uint16_t* words, uint32_t wordCount, const ZOKAncDataLoc& location) {
    if (!words)
        return ZOK_STATUS_NULL;
    if (wordCount < kGUMPOverhead)
        return ZOK_STATUS_RANGE;
    // The mask drops the two upper bits: 0x104 is a count of 4 and needs 11 words.
    const uint32_t n = words[5] & 0xFF;
    if (wordCount < n + kGUMPOverhead)
        return ZOK_STATUS_RANGE;
    const ZOKStatus status = AllocDataMemory(n);
    if (ZOK_FAILURE(status))
        return status;
    // The cast keeps the low eight bits, so 0x189 becomes 0x89; parity is not compared.
    for (uint32_t i = 0; i < n; ++i)
        fPayload[i] = uint8_t(words[6 + i]);
    fCoding = ZOKAncDataCoding_Digital;
    SetDataLocation(location);
    SetChecksum(uint8_t(words[6 + n]), false);
    SetDID(uint8_t(words[3]));
    SetSID(uint8_t(words[4]));
    return ZOK_STATUS_SUCCESS;
}
