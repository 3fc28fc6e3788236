// ZOKAncillaryData: one ancillary packet: an SMPTE ST 291 packet (DID, SID,
// data count, user data words, checksum), the raw 8-bit samples of an analog
// line, or an HDMI auxiliary packet; with its location, coding, where it came
// from and the frame it belongs to. Base of every packet class of the library
// and owner of the one-packet encodings: the card's buffer form ("GUMP"), the
// 10-bit word form of a VANC line, the HDMI auxiliary form and the RFC 8331
// RTP form. Every reader is bounded by the size it is given. One thread at a
// time per packet; nothing is shared between packets.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "zok_anc_data_loc.h"
#include "zok_anc_types.h"
#include "zok_status.h"

class ZOKAncillaryData {
public:
    // Bytes of the GUMP framing around a packet's data: 0xFF, location byte,
    // line byte, DID, SID, DC before the data and the checksum after it.
    static constexpr uint32_t kGUMPOverhead = 7;
    // One packet of an HDMI auxiliary buffer: HB0-HB2 and 29 body bytes.
    static constexpr uint32_t kAuxPacketSize = 32;

    ZOKAncillaryData();
    // The defaults, then a copy of every field of source when it is not null.
    explicit ZOKAncillaryData(const ZOKAncillaryData* source);
    ZOKAncillaryData(const ZOKAncillaryData& other);
    ZOKAncillaryData& operator=(const ZOKAncillaryData& other);
    virtual ~ZOKAncillaryData();

    // Back to the defaults (link A, DS1, channel Y, line 0, any VANC offset, digital, empty).
    virtual void Clear();
    // A new packet of this object's own class; the caller owns it.
    virtual ZOKAncillaryData* Clone() const;

    virtual uint8_t GetDID() const { return fDID; }
    virtual uint8_t GetSID() const { return fSID; }
    // The payload length (not limited here; the encoders refuse more than 255).
    virtual uint32_t GetDC() const { return uint32_t(fPayload.size()); }
    virtual std::pair<uint8_t, uint8_t> GetDIDSIDPair() const { return {fDID, fSID}; }
    // DID x 256 + SID.
    virtual uint16_t GetDIDSID() const { return uint16_t(fDID << 8 | fSID); }
    virtual uint32_t GetPayloadByteCount() const { return GetDC(); }
    virtual ZOKAncDataType GetAncDataType() const { return fType; }
    virtual uint32_t GetFrameID() const { return fFrameID; }
    virtual ZOKAncDataLoc& GetDataLocation() { return fLocation; }
    virtual const ZOKAncDataLoc& GetDataLocation() const { return fLocation; }
    virtual ZOKAncDataCoding GetDataCoding() const { return fCoding; }
    virtual ZOKAncBufferFormat GetBufferFormat() const { return fBufferFormat; }
    // As received or set; payload changes do not update it.
    virtual uint8_t GetChecksum() const { return fChecksum; }
    virtual ZOKAncDataLink GetLocationVideoLink() const { return fLocation.link; }
    virtual ZOKAncDataStream GetLocationDataStream() const { return fLocation.stream; }
    virtual ZOKAncDataChannel GetLocationDataChannel() const { return fLocation.channel; }
    virtual ZOKAncDataSpace GetLocationVideoSpace() const;
    virtual uint16_t GetLocationLineNumber() const { return fLocation.lineNumber; }
    // Low 12 bits.
    virtual uint16_t GetLocationHorizOffset() const { return fLocation.horizOffset & 0x0FFF; }
    // The data stream when it is 0-3, else the link when it is A or B, else 0.
    virtual uint32_t GetDataStreamOrLink() const;
    // 8 bytes for the caller; copied with the packet, zeroed by Clear.
    virtual uint8_t* GetExtraData() { return fExtraData; }
    virtual const uint8_t* GetExtraData() const { return fExtraData; }
    virtual uint8_t GetAuxType() const { return fAuxHB0; }
    virtual uint8_t GetAuxHB1() const { return fAuxHB1; }
    virtual uint8_t GetAuxHB2() const { return fAuxHB2; }

    virtual bool IsLocationValid() const;
    virtual bool IsEmpty() const { return fPayload.empty(); }
    virtual bool IsLumaChannel() const { return fLocation.channel == ZOKAncDataChannel_Y; }
    virtual bool IsChromaChannel() const { return fLocation.channel == ZOKAncDataChannel_C; }
    virtual bool IsVanc() const { return GetLocationHorizOffset() == kZOKAncHOffsetAnyVanc; }
    virtual bool IsHanc() const { return GetLocationHorizOffset() == kZOKAncHOffsetAnyHanc; }
    virtual bool IsDigital() const { return fCoding == ZOKAncDataCoding_Digital; }
    virtual bool IsRaw() const { return fCoding == ZOKAncDataCoding_Raw; }
    virtual bool IsFBVANCFormat() const { return fBufferFormat == ZOKAncBufferFormat_FBVANC; }
    virtual bool IsSDIFormat() const { return fBufferFormat == ZOKAncBufferFormat_SDI; }
    virtual bool IsRTPFormat() const { return fBufferFormat == ZOKAncBufferFormat_RTP; }
    virtual bool IsHDMIFormat() const { return fBufferFormat == ZOKAncBufferFormat_HDMI; }
    virtual bool IsHDMIInfoFrame() const { return false; }

    // Sum modulo 256 of DID, SID, DC (low 8 bits) and the payload bytes.
    virtual uint8_t CalculateChecksum() const;
    // Bits 0-8 of the sum of the parity words of DID, SID, DC and the payload,
    // bit 9 the inverse of bit 8.
    virtual uint16_t Calculate9BitChecksum() const;
    virtual bool ChecksumIsValid() const { return fChecksum == CalculateChecksum(); }

    virtual bool IsEqualTo(const ZOKAncillaryData& other) const { return Compare(other) == ZOK_STATUS_SUCCESS; }
    virtual bool IsNotEqualTo(const ZOKAncillaryData& other) const { return !IsEqualTo(other); }
    // Success when DID, SID, DC, checksum, location, coding and payload match
    // (type, format, frame ID, aux bytes and extra data take no part); else fail.
    virtual ZOKStatus Compare(const ZOKAncillaryData& other, bool ignoreLocation = false,
                              bool ignoreChecksum = false) const;

    virtual ZOKStatus SetDID(uint8_t did);
    virtual ZOKStatus SetSID(uint8_t sid);
    virtual ZOKStatus SetDIDSIDPair(const std::pair<uint8_t, uint8_t>& pair);
    // With validate, fails (the byte stays stored) when it is not CalculateChecksum.
    virtual ZOKStatus SetChecksum(uint8_t checksum, bool validate = false);
    // Link, stream, channel, offset, line in that order; the first refusal is
    // returned and the fields set before it stay set.
    virtual ZOKStatus SetDataLocation(const ZOKAncDataLoc& location);
    virtual ZOKStatus SetLocationVideoLink(ZOKAncDataLink link);
    virtual ZOKStatus SetLocationDataStream(ZOKAncDataStream stream);
    virtual ZOKStatus SetLocationDataChannel(ZOKAncDataChannel channel);
    virtual ZOKStatus SetLocationLineNumber(uint16_t line);
    virtual ZOKStatus SetLocationHorizOffset(uint16_t offset);
    virtual ZOKStatus SetDataCoding(ZOKAncDataCoding coding);
    virtual ZOKAncillaryData& SetFrameID(uint32_t frameID);
    virtual ZOKAncillaryData& SetBufferFormat(ZOKAncBufferFormat format);

    // 0 past the end.
    virtual uint8_t GetPayloadByteAtIndex(uint32_t index) const;
    // Appends one word per payload byte: its parity word, or the plain byte.
    virtual ZOKStatus GetPayloadData(std::vector<uint16_t>& words, bool withParity) const;
    // Copies the first count bytes; RANGE when the payload is shorter.
    virtual ZOKStatus GetPayloadData(uint8_t* destination, uint32_t count) const;
    // Null when the payload is empty; valid until the payload changes.
    virtual const uint8_t* GetPayloadPointer() const;
    virtual ZOKStatus SetPayloadByteAtIndex(uint8_t value, uint32_t index);
    virtual ZOKStatus SetPayloadData(const uint8_t* data, uint32_t count);
    virtual ZOKStatus AppendPayloadData(const uint8_t* data, uint32_t count);
    virtual ZOKStatus AppendPayload(const ZOKAncillaryData* other);
    // Appending a packet to itself doubles its payload.
    virtual ZOKStatus AppendPayload(const ZOKAncillaryData& other);

    // One digital packet from its 10-bit words (flag, DID, SID, DC, data,
    // checksum), parity ignored; fields it does not set keep their values.
    virtual ZOKStatus InitWithUWords(const uint16_t* words, uint32_t wordCount, const ZOKAncDataLoc& location);

    // Hooks of the packet classes: fields from the payload and back.
    virtual ZOKStatus DecodePayload();
    virtual bool IsPayloadDecoded() const { return fPayloadDecoded; }
    virtual ZOKStatus EncodePayload();

    // RTP: reads the packet whose header word is words[index] and leaves index
    // on the word after it. Words are in wire order.
    virtual ZOKStatus InitWithReceivedData(const std::vector<uint32_t>& words, uint16_t& index,
                                           bool ignoreChecksum = false);
    // GUMP: one packet from the bytes of a vector.
    virtual ZOKStatus InitWithReceivedData(const std::vector<uint8_t>& data, const ZOKAncDataLoc& defaultLocation);
    // GUMP: one packet from size bytes at data; consumed is 0 when no packet
    // starts there (first byte not 0xFF), so a caller can walk a buffer.
    virtual ZOKStatus InitWithReceivedData(const uint8_t* data, uint32_t size, const ZOKAncDataLoc& defaultLocation,
                                           uint32_t& consumed);
    // One 32-byte HDMI auxiliary packet; consumed is 0 when the first byte is
    // not a recognised type.
    virtual ZOKStatus InitAuxWithReceivedData(const uint8_t* data, uint32_t size, uint32_t& consumed);
    // Bytes the GUMP writer needs: DC + 7 for a digital packet, raw lines in
    // pieces of at most 255 bytes with 7 bytes of framing each.
    virtual ZOKStatus GetRawPacketSize(uint32_t& size) const;
    // RTP: appends the packet header word and the packed 10-bit words.
    virtual ZOKStatus GenerateTransmitData(std::vector<uint32_t>& words);
    // Appends the 10-bit word form (flag, DID, SID, DC, data, checksum; a raw
    // packet's bytes as plain words).
    virtual ZOKStatus GenerateTransmitData(std::vector<uint16_t>& words);
    // GUMP: writes the packet into capacity bytes at data; nothing is written
    // when it does not fit.
    virtual ZOKStatus GenerateTransmitData(uint8_t* data, uint32_t capacity, uint32_t& written);

    // Multi-line description (label, two tabs, value); the payload dump after it on request.
    virtual std::ostream& Print(std::ostream& out, bool dumpPayload = false) const;
    virtual std::ostream& DumpPayload(std::ostream& out) const;
    // One line per difference; empty when there is none.
    virtual std::string CompareWithInfo(const ZOKAncillaryData& other, bool ignoreLocation = false,
                                        bool ignoreChecksum = false) const;
    virtual std::string DescribeID() const;
    // "[Dig|A|DS1|Y|L9|VANC|x61x02|CSFA|DC=3|SDI|SMPTE-334 SD CEA-608 CC]: 948080"
    // with at most maxPayloadBytes payload bytes.
    virtual std::string Summary(uint16_t maxPayloadBytes = 32) const;
    // Bit 7 set, bit 6 raw, bit 5 channel Y, bit 4 any HANC, bits 3-0 line bits 10-7.
    virtual uint8_t GetGUMPLocationByte() const;
    virtual uint8_t GetGUMPLineLowBits() const { return uint8_t(fLocation.lineNumber & 0x7F); }

    // Empties the payload and makes it size zero bytes; MEMORY (payload empty) on failure.
    ZOKStatus AllocDataMemory(uint32_t size);

protected:
    // The header line the packet classes' Print starts with: "<DescribeID>(<coding name>)".
    std::ostream& PrintClassHeader(std::ostream& out) const;

    uint8_t fDID;
    uint8_t fSID;
    uint8_t fChecksum;
    ZOKAncDataLoc fLocation;
    ZOKAncDataCoding fCoding;
    std::vector<uint8_t> fPayload;  // user data words; its length is the data count
    bool fPayloadDecoded;           // set by a packet class's successful DecodePayload
    ZOKAncDataType fType;
    ZOKAncBufferFormat fBufferFormat;
    uint32_t fFrameID;
    uint8_t fExtraData[8];
    uint8_t fAuxHB0;  // HDMI auxiliary packet type
    uint8_t fAuxHB1;
    uint8_t fAuxHB2;

private:
    void CopyFields(const ZOKAncillaryData& other);
};

std::ostream& operator<<(std::ostream& out, const ZOKAncillaryData& packet);
