/*
 * Holds the fields of an RTP payload header for ancillary data and converts them to and from a
 * fixed run of 32-bit words in network byte order. The two-argument GetHeaderWord and
 * SetHeaderWord are mirror images that define the bit layout one word at a time. The vector and
 * buffer methods check the size first and then loop over those two, so a layout change must be
 * made in both and nowhere else. Reading does not judge the content; IsValid does that afterwards.
 */
#include "zok_rtp_anc_payload_header.h"

#include <cstring>

#include "hxr5_hex.h"
#include "zok_anc_byte_order.h"

namespace {

// Indexed by the two-bit field signal, so the order of the entries matters.
const char* const kFieldTexts[] = {"p/noF", "BAD", "i/F1", "i/F2"};

}  // namespace

bool ZOKRTPAncPayloadHeader::IsNull() const {
    return fVersion == 0 && !fPadding && !fExtension && !fMarker && fCSRCCount == 0 && fPayloadType == 0 &&
           fSequenceNumber == 0 && fTimeStamp == 0 && fSyncSource == 0 && fPayloadLength == 0 && fAncCount == 0 &&
           fFieldSignal == 0;
}

bool ZOKRTPAncPayloadHeader::IsValid() const { return fVersion == 2 && !IsNull() && IsValidFieldSignal(); }

bool ZOKRTPAncPayloadHeader::IsEqual(const ZOKRTPAncPayloadHeader& other) const {
    return fVersion == other.fVersion && fPadding == other.fPadding && fExtension == other.fExtension &&
           fMarker == other.fMarker && fCSRCCount == other.fCSRCCount && fPayloadType == other.fPayloadType &&
           fSequenceNumber == other.fSequenceNumber && fTimeStamp == other.fTimeStamp &&
           fSyncSource == other.fSyncSource && fPayloadLength == other.fPayloadLength && fAncCount == other.fAncCount &&
           fFieldSignal == other.fFieldSignal;
}

std::ostream& ZOKRTPAncPayloadHeader::Print(std::ostream& out) const {
    // GetHeaderWord returns network order, so the word is turned back to show its digits as a host
    // value. The mask on fFieldSignal keeps the index inside the four-entry table.
    out << "0x" << HXR5Hex(ZOKAncFromNetwork(GetHeaderWord(0)), 8) << ": V=" << unsigned(fVersion)
        << " P=" << unsigned(fPadding) << " X=" << unsigned(fExtension) << " CC=" << unsigned(fCSRCCount)
        << " M=" << (fMarker ? "EOF" : "0") << " PT=0x" << HXR5Hex(fPayloadType, 2) << " Seq#=0x"
        << HXR5Hex(fSequenceNumber, 8) << " TS=0x" << HXR5Hex(fTimeStamp, 8) << " SSRC=0x" << HXR5Hex(fSyncSource, 8)
        << " PayLen=" << fPayloadLength << " AncCnt=" << unsigned(fAncCount) << " F=" << kFieldTexts[fFieldSignal & 3]
        << (IsValid() ? "" : " (invalid)");
    return out;
}

// Returns 0 for an index that has no word. A real word can be 0 too, so use the two-argument form
// where the difference matters.
uint32_t ZOKRTPAncPayloadHeader::GetHeaderWord(uint32_t index) const {
    uint32_t word = 0;
    GetHeaderWord(index, word);
    return word;
}

bool ZOKRTPAncPayloadHeader::GetHeaderWord(uint32_t index, uint32_t& word) const {
    uint32_t value = 0;
    switch (index) {
    case 0:
        // Version 2 with the marker set, payload type 0x64, sequence number 0x2345 and the other
        // fields clear gives 0x80E42345. Only the low half of the 32-bit sequence number fits
        // here.
        value = uint32_t(fVersion & 3) << 30 | uint32_t(fPadding) << 29 | uint32_t(fExtension) << 28 |
                uint32_t(fCSRCCount & 0xF) << 24 | uint32_t(fMarker) << 23 | uint32_t(fPayloadType & 0x7F) << 16 |
                (fSequenceNumber & 0xFFFF);
        break;
    case 1: value = fTimeStamp; break;
    case 2: value = fSyncSource; break;
    // The high half of the sequence number shares this word with the payload length. Sequence
    // number 0x00012345 puts 0x2345 in word 0 and 0x0001 in the top half of this word.
    case 3: value = (fSequenceNumber & 0xFFFF0000u) | fPayloadLength; break;
    // The count takes the top 8 bits and the field signal the next 2; the other 22 bits are
    // written as 0. Count 3 with field signal 2 gives 0x03800000.
    case 4: value = uint32_t(fAncCount) << 24 | uint32_t(fFieldSignal & 3) << 22; break;
    default: word = 0; return false;
    }
    word = ZOKAncToNetwork(value);
    return true;
}

// Changes only the fields carried by the given word, and none for an unknown index.
bool ZOKRTPAncPayloadHeader::SetHeaderWord(uint32_t index, uint32_t word) {
    const uint32_t value = ZOKAncFromNetwork(word);
    switch (index) {
    case 0:
        fVersion = uint8_t(value >> 30);
        fPadding = (value >> 29) & 1;
        fExtension = (value >> 28) & 1;
        fCSRCCount = uint8_t((value >> 24) & 0xF);
        fMarker = (value >> 23) & 1;
        fPayloadType = uint8_t((value >> 16) & 0x7F);
        // Replaces the low half of the sequence number and keeps the high half, which comes from
        // word 3. Since word 3 does the reverse, the two words can be set in either order.
        fSequenceNumber = (fSequenceNumber & 0xFFFF0000u) | (value & 0xFFFF);
        return true;
    case 1: fTimeStamp = value; return true;
    case 2: fSyncSource = value; return true;
    case 3:
        fSequenceNumber = (value & 0xFFFF0000u) | (fSequenceNumber & 0xFFFF);
        fPayloadLength = uint16_t(value);
        return true;
    case 4:
        fAncCount = uint8_t(value >> 24);
        fFieldSignal = uint8_t((value >> 22) & 3);
        return true;
    default: return false;
    }
}

bool ZOKRTPAncPayloadHeader::WriteToULWordVector(std::vector<uint32_t>& words, bool reset) const {
    if (reset)
        words.clear();
    // Grows the vector when it is too short, then overwrites its first kWordCount words. Nothing
    // is appended: without reset, longer content keeps its words after the header.
    if (words.size() < kWordCount)
        words.resize(kWordCount, 0);
    for (uint32_t i = 0; i < kWordCount; ++i)
        words[i] = GetHeaderWord(i);
    return true;
}

bool ZOKRTPAncPayloadHeader::WriteToBuffer(HXR5Buffer& buffer, uint32_t wordIndex) const {
    // The sum is made in 64 bits so that a large wordIndex cannot wrap round and pass the check.
    // In 32 bits, 4 * 0x40000000 would be 0. A refused call writes nothing.
    if (!buffer.IsProvided() || uint64_t(buffer.GetByteCount()) < 4ull * wordIndex + kByteCount)
        return false;
    uint8_t* out = static_cast<uint8_t*>(buffer.GetHostPointer()) + size_t(4) * wordIndex;
    for (uint32_t i = 0; i < kWordCount; ++i) {
        const uint32_t word = GetHeaderWord(i);
        // Copying bytes avoids any demand on the alignment of the buffer's memory.
        std::memcpy(out + 4 * i, &word, 4);
    }
    return true;
}

bool ZOKRTPAncPayloadHeader::ReadULWordVector(const std::vector<uint32_t>& words) {
    // Too few words leave the header unchanged; words beyond the header are ignored.
    if (words.size() < kWordCount)
        return false;
    for (uint32_t i = 0; i < kWordCount; ++i)
        SetHeaderWord(i, words[i]);
    return true;
}

// Reads from the start of the buffer, with no word offset as in WriteToBuffer. A missing or short
// buffer leaves the fields unchanged.
bool ZOKRTPAncPayloadHeader::ReadFromBuffer(const HXR5Buffer& buffer) {
    if (!buffer.IsProvided() || buffer.GetByteCount() < kByteCount)
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(buffer.GetHostPointer());
    for (uint32_t i = 0; i < kWordCount; ++i) {
        uint32_t word;
        std::memcpy(&word, in + 4 * i, 4);
        SetHeaderWord(i, word);
    }
    return true;
}

ZOKRTPAncPayloadHeader& ZOKRTPAncPayloadHeader::SetPayloadType(uint8_t type) {
    fPayloadType = type & 0x7F;
    return *this;
}

ZOKRTPAncPayloadHeader& ZOKRTPAncPayloadHeader::SetPayloadLength(uint16_t length) {
    fPayloadLength = length;
    return *this;
}

ZOKRTPAncPayloadHeader& ZOKRTPAncPayloadHeader::SetAncPacketCount(uint8_t count) {
    fAncCount = count;
    return *this;
}

ZOKRTPAncPayloadHeader& ZOKRTPAncPayloadHeader::SetTimeStamp(uint32_t timeStamp) {
    fTimeStamp = timeStamp;
    return *this;
}

ZOKRTPAncPayloadHeader& ZOKRTPAncPayloadHeader::SetSyncSourceID(uint32_t ssrc) {
    fSyncSource = ssrc;
    return *this;
}

ZOKRTPAncPayloadHeader& ZOKRTPAncPayloadHeader::SetSequenceNumber(uint32_t sequenceNumber) {
    fSequenceNumber = sequenceNumber;
    return *this;
}

ZOKRTPAncPayloadHeader& ZOKRTPAncPayloadHeader::SetCSRCCount(uint8_t count) {
    fCSRCCount = count & 0xF;
    return *this;
}

ZOKRTPAncPayloadHeader& ZOKRTPAncPayloadHeader::SetMarkerBit(bool marker) {
    fMarker = marker;
    return *this;
}

ZOKRTPAncPayloadHeader& ZOKRTPAncPayloadHeader::SetFieldSignal(uint8_t fieldSignal) {
    fFieldSignal = fieldSignal & 3;
    return *this;
}

// Decodes into a temporary header, so both a buffer that is too short and one with an invalid
// header give false.
bool ZOKRTPAncPayloadHeader::BufferHoldsValidHeader(const HXR5Buffer& buffer) {
    ZOKRTPAncPayloadHeader header;
    return header.ReadFromBuffer(buffer) && header.IsValid();
}

std::ostream& operator<<(std::ostream& out, const ZOKRTPAncPayloadHeader& header) { return header.Print(out); }
