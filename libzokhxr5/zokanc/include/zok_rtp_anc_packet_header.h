// ZOKRTPAncPacketHeader: the 32-bit word that heads each ancillary packet in
// an RFC 8331 payload: C flag, line (11 bits), horizontal offset (12 bits), S
// flag and stream number (7 bits), with its mapping to and from ZOKAncDataLoc.
// Words are in network byte order. A plain value; one thread at a time.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "zok_anc_data_loc.h"

class ZOKRTPAncPacketHeader {
public:
    ZOKRTPAncPacketHeader() = default;
    virtual ~ZOKRTPAncPacketHeader() = default;

    // The header word in network byte order.
    virtual uint32_t GetULWord() const;
    virtual bool IsCChannel() const { return fCChannel; }
    virtual bool HasStreamNumber() const { return fStreamFlag; }
    virtual uint16_t GetLineNumber() const { return fLineNumber; }
    virtual uint16_t GetHorizOffset() const { return fHorizOffset; }
    virtual uint8_t GetStreamNumber() const { return fStreamNumber; }
    // Channel C when C is set, else Y; with S the stream is the stream number
    // and the link B for stream number 1, else A; without S link A, DS1.
    virtual ZOKAncDataLoc AsDataLocation() const;
    // "0x<GetULWord as a number>: C=0 Line=9 HOff=4093 S=1 Strm=0"
    virtual std::ostream& Print(std::ostream& out) const;

    virtual ZOKRTPAncPacketHeader& SetCChannel();
    virtual ZOKRTPAncPacketHeader& SetYChannel();
    virtual ZOKRTPAncPacketHeader& SetLineNumber(uint16_t line);
    virtual ZOKRTPAncPacketHeader& SetHorizOffset(uint16_t offset);
    virtual ZOKRTPAncPacketHeader& SetStreamNumber(uint8_t stream);
    virtual ZOKRTPAncPacketHeader& SetStreamFlag(bool flag);
    // C for channel C; S when the link is A or B or the stream is DS1-DS4;
    // the stream number is the link when it is A or B, else the stream.
    virtual ZOKRTPAncPacketHeader& SetFromDataLocation(const ZOKAncDataLoc& location);
    virtual ZOKRTPAncPacketHeader& SetFromDataLocation(const ZOKAncDataLoc* location);
    virtual bool SetFromULWord(uint32_t word);
    // False when index is not below the vector's length.
    virtual bool ReadFromULWordVector(const std::vector<uint32_t>& words, uint32_t index);
    virtual bool WriteToULWordVector(std::vector<uint32_t>& words, bool reset = false) const;

private:
    bool fCChannel = false;
    bool fStreamFlag = false;
    uint16_t fLineNumber = 0;   // 11 bits sent
    uint16_t fHorizOffset = 0;  // 12 bits
    uint8_t fStreamNumber = 0;  // 7 bits
};

std::ostream& operator<<(std::ostream& out, const ZOKRTPAncPacketHeader& header);
