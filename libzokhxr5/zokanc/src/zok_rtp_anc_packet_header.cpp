/*
 * Converts one ancillary packet header between its separate fields, a 32-bit word in network byte
 * order and a ZOKAncDataLoc. GetULWord and SetFromULWord hold the bit layout, and the vector
 * methods build on them. The setters for single numeric fields cut the value to the field's width,
 * and they return *this so that calls can be chained.
 */
#include "zok_rtp_anc_packet_header.h"

#include "hxr5_hex.h"
#include "zok_anc_byte_order.h"

uint32_t ZOKRTPAncPacketHeader::GetULWord() const {
    const uint32_t value = uint32_t(fCChannel) << 31 | uint32_t(fLineNumber & 0x7FF) << 20 |
                           uint32_t(fHorizOffset & 0xFFF) << 8 | uint32_t(fStreamFlag) << 7 |
                           (fStreamFlag ? (fStreamNumber & 0x7F) : 0u);
    return ZOKAncToNetwork(value);
}

ZOKAncDataLoc ZOKRTPAncPacketHeader::AsDataLocation() const {
    // Link A and data stream 1 are the answer when S is clear, because the stream number then
    // carries no meaning.
    ZOKAncDataLoc location(ZOKAncDataLink_A, ZOKAncDataStream_1, fCChannel ? ZOKAncDataChannel_C : ZOKAncDataChannel_Y,
                           fLineNumber, fHorizOffset);
    if (fStreamFlag) {
        location.stream = ZOKAncDataStream(fStreamNumber);
        location.link = fStreamNumber == 1 ? ZOKAncDataLink_B : ZOKAncDataLink_A;
    }
    return location;
}

std::ostream& ZOKRTPAncPacketHeader::Print(std::ostream& out) const {
    out << "0x" << HXR5Hex(GetULWord(), 8) << ": C=" << (fCChannel ? "1" : "0") << " Line=" << fLineNumber
        << " HOff=" << fHorizOffset << " S=" << (fStreamFlag ? "1" : "0") << " Strm=" << unsigned(fStreamNumber);
    return out;
}

ZOKRTPAncPacketHeader& ZOKRTPAncPacketHeader::SetCChannel() {
    fCChannel = true;
    return *this;
}

ZOKRTPAncPacketHeader& ZOKRTPAncPacketHeader::SetYChannel() {
    fCChannel = false;
    return *this;
}

ZOKRTPAncPacketHeader& ZOKRTPAncPacketHeader::SetLineNumber(uint16_t line) {
    fLineNumber = line & 0x7FF;
    return *this;
}

ZOKRTPAncPacketHeader& ZOKRTPAncPacketHeader::SetHorizOffset(uint16_t offset) {
    fHorizOffset = offset & 0xFFF;
    return *this;
}

ZOKRTPAncPacketHeader& ZOKRTPAncPacketHeader::SetStreamNumber(uint8_t stream) {
    fStreamNumber = stream & 0x7F;
    return *this;
}

ZOKRTPAncPacketHeader& ZOKRTPAncPacketHeader::SetStreamFlag(bool flag) {
    fStreamFlag = flag;
    return *this;
}

ZOKRTPAncPacketHeader& ZOKRTPAncPacketHeader::SetFromDataLocation(const ZOKAncDataLoc& location) {
    fCChannel = location.channel == ZOKAncDataChannel_C;
    // Values above the last named link or stream count as unknown. When both are unknown, S is
    // cleared and the stream number becomes 0.
    const bool linkKnown = location.link <= ZOKAncDataLink_B;
    const bool streamKnown = location.stream <= ZOKAncDataStream_4;
    fStreamFlag = linkKnown || streamKnown;
    fStreamNumber = linkKnown ? uint8_t(location.link) : streamKnown ? uint8_t(location.stream) : 0;
    fLineNumber = location.lineNumber;
    fHorizOffset = location.horizOffset & 0xFFF;
    return *this;
}

// A null location leaves the header as it was.
ZOKRTPAncPacketHeader& ZOKRTPAncPacketHeader::SetFromDataLocation(const ZOKAncDataLoc* location) {
    return location ? SetFromDataLocation(*location) : *this;
}

// Every bit of the word belongs to a field, so any word is accepted and the result is always true.
bool ZOKRTPAncPacketHeader::SetFromULWord(uint32_t word) {
    const uint32_t value = ZOKAncFromNetwork(word);
    fCChannel = (value >> 31) & 1;
    fLineNumber = uint16_t((value >> 20) & 0x7FF);
    fHorizOffset = uint16_t((value >> 8) & 0xFFF);
    fStreamFlag = (value >> 7) & 1;
    fStreamNumber = uint8_t(value & 0x7F);
    return true;
}

bool ZOKRTPAncPacketHeader::ReadFromULWordVector(const std::vector<uint32_t>& words, uint32_t index) {
    if (index >= words.size())
        return false;
    return SetFromULWord(words[index]);
}

bool ZOKRTPAncPacketHeader::WriteToULWordVector(std::vector<uint32_t>& words, bool reset) const {
    if (reset)
        words.clear();
    // Appends, so without reset the headers of several packets can be gathered in one vector.
    words.push_back(GetULWord());
    return true;
}

std::ostream& operator<<(std::ostream& out, const ZOKRTPAncPacketHeader& header) { return header.Print(out); }
