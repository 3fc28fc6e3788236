// ZOKRTPAncPayloadHeader: the 20-byte head of an RFC 8331 RTP packet: the RTP
// fixed header (RFC 3550) and the payload header fields (extended sequence
// number, payload length, ANC packet count, field signal). Words taken and
// given are in network byte order, as on the wire. A plain value; one thread
// at a time.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "hxr5_buffer.h"

class ZOKRTPAncPayloadHeader {
public:
    static constexpr uint32_t kWordCount = 5;
    static constexpr uint32_t kByteCount = 4 * kWordCount;

    // Field signal F: 0 progressive or none, 1 invalid, 2 field 1, 3 field 2.
    static constexpr uint8_t kFieldProgressive = 0;
    static constexpr uint8_t kFieldInvalid = 1;
    static constexpr uint8_t kField1 = 2;
    static constexpr uint8_t kField2 = 3;

    ZOKRTPAncPayloadHeader() = default;
    virtual ~ZOKRTPAncPayloadHeader() = default;

    // Every field zero, the version included.
    virtual bool IsNull() const;
    // Version 2, not null and a field signal other than 1.
    virtual bool IsValid() const;
    virtual bool GetMarkerBit() const { return fMarker; }
    virtual uint8_t GetPayloadType() const { return fPayloadType; }
    // RTP sequence number in the low 16 bits, extended sequence number in the high 16.
    virtual uint32_t GetSequenceNumber() const { return fSequenceNumber; }
    virtual uint32_t GetTimeStamp() const { return fTimeStamp; }
    virtual uint32_t GetSyncSourceID() const { return fSyncSource; }
    // Bytes of packet data after the header.
    virtual uint16_t GetPayloadLength() const { return fPayloadLength; }
    virtual uint8_t GetAncPacketCount() const { return fAncCount; }
    virtual uint8_t GetFieldSignal() const { return fFieldSignal; }
    virtual bool IsProgressive() const { return fFieldSignal == kFieldProgressive; }
    virtual bool HasNoFieldSignal() const { return fFieldSignal == kFieldProgressive; }
    virtual bool IsField1() const { return fFieldSignal == kField1; }
    virtual bool IsField2() const { return fFieldSignal == kField2; }
    virtual bool IsValidFieldSignal() const { return fFieldSignal != kFieldInvalid; }
    virtual bool GetPaddingBit() const { return fPadding; }
    virtual bool GetExtensionBit() const { return fExtension; }
    virtual bool IsEqual(const ZOKRTPAncPayloadHeader& other) const;
    virtual bool IsNotEqual(const ZOKRTPAncPayloadHeader& other) const { return !IsEqual(other); }

    // "0x80000000: V=2 P=0 X=0 CC=0 M=0 PT=0x00 Seq#=0x... TS=... SSRC=... PayLen=0 AncCnt=0 F=p/noF"
    virtual std::ostream& Print(std::ostream& out) const;

    // The header in words 0-4 of the vector (emptied first with reset; grown to 5 words).
    virtual bool WriteToULWordVector(std::vector<uint32_t>& words, bool reset = true) const;
    // The header at a word index of a buffer; false when it does not fit.
    virtual bool WriteToBuffer(HXR5Buffer& buffer, uint32_t wordIndex = 0) const;
    // False (header unchanged) with fewer than 5 words or 20 bytes.
    virtual bool ReadULWordVector(const std::vector<uint32_t>& words);
    virtual bool ReadFromBuffer(const HXR5Buffer& buffer);

    virtual ZOKRTPAncPayloadHeader& SetField1() { return SetFieldSignal(kField1); }
    virtual ZOKRTPAncPayloadHeader& SetField2() { return SetFieldSignal(kField2); }
    virtual ZOKRTPAncPayloadHeader& SetProgressive() { return SetFieldSignal(kFieldProgressive); }
    virtual ZOKRTPAncPayloadHeader& SetPayloadType(uint8_t type);
    virtual ZOKRTPAncPayloadHeader& SetPayloadLength(uint16_t length);
    virtual ZOKRTPAncPayloadHeader& SetAncPacketCount(uint8_t count);
    virtual ZOKRTPAncPayloadHeader& SetTimeStamp(uint32_t timeStamp);
    virtual ZOKRTPAncPayloadHeader& SetSyncSourceID(uint32_t ssrc);
    virtual ZOKRTPAncPayloadHeader& SetSequenceNumber(uint32_t sequenceNumber);
    virtual ZOKRTPAncPayloadHeader& SetCSRCCount(uint8_t count);
    virtual ZOKRTPAncPayloadHeader& SetMarkerBit(bool marker);
    // Word 0-4 in network byte order; false for another index.
    virtual bool SetHeaderWord(uint32_t index, uint32_t word);
    virtual ZOKRTPAncPayloadHeader& SetFieldSignal(uint8_t fieldSignal);
    // Header word 0-4 in network byte order; 0 (false) for another index.
    virtual uint32_t GetHeaderWord(uint32_t index) const;
    virtual bool GetHeaderWord(uint32_t index, uint32_t& word) const;

    // False for a buffer of fewer than 20 bytes; else whether its header is valid.
    static bool BufferHoldsValidHeader(const HXR5Buffer& buffer);

private:
    uint8_t fVersion = 2;
    bool fPadding = false;
    bool fExtension = false;
    bool fMarker = false;
    uint8_t fCSRCCount = 0;    // 4 bits
    uint8_t fPayloadType = 0;  // 7 bits
    uint32_t fSequenceNumber = 0;
    uint32_t fTimeStamp = 0;
    uint32_t fSyncSource = 0;
    uint16_t fPayloadLength = 0;
    uint8_t fAncCount = 0;
    uint8_t fFieldSignal = 0;  // 2 bits
};

std::ostream& operator<<(std::ostream& out, const ZOKRTPAncPayloadHeader& header);
