/*
 * Holds one ancillary-data packet: its DID, SID, checksum, location, coding and payload bytes,
 * plus frame and auxiliary header fields. Setters for enum values report a range error and then
 * leave the stored value alone. The stored checksum is independent of the content: changing the
 * payload or IDs does not update it, and CalculateChecksum() works it out afresh from the current
 * fields. Decoding and encoding do nothing here beyond clearing the decoded flag; packet classes
 * derived from this one supply them and work on the same payload.
 */
#include "zok_ancillary_data.h"

#include <cstring>
#include <new>

#include "zok_anc_report.h"

namespace {

// Shared by the constructor and Clear(), so a cleared packet has the location of a new one.
constexpr ZOKAncDataLoc kPacketDefaultLocation(ZOKAncDataLink_A, ZOKAncDataStream_1, ZOKAncDataChannel_Y, 0,
                                               kZOKAncHOffsetAnyVanc);

}  // namespace

ZOKAncillaryData::ZOKAncillaryData()
    : fDID(0),
      fSID(0),
      fChecksum(0),
      fLocation(kPacketDefaultLocation),
      fCoding(ZOKAncDataCoding_Digital),
      fPayloadDecoded(false),
      fType(ZOKAncDataType_Unknown),
      fBufferFormat(ZOKAncBufferFormat_Unknown),
      fFrameID(0),
      fExtraData{},
      fAuxHB0(0),
      fAuxHB1(0),
      fAuxHB2(0) {}

// Delegating to the default constructor first means a null source yields a default packet, not an
// error.
ZOKAncillaryData::ZOKAncillaryData(const ZOKAncillaryData* source) : ZOKAncillaryData() {
    if (source)
        CopyFields(*source);
}

ZOKAncillaryData::ZOKAncillaryData(const ZOKAncillaryData& other) : ZOKAncillaryData() { CopyFields(other); }

ZOKAncillaryData& ZOKAncillaryData::operator=(const ZOKAncillaryData& other) {
    if (this != &other)
        CopyFields(other);
    return *this;
}

ZOKAncillaryData::~ZOKAncillaryData() = default;

// Shared by the copying constructors and assignment; a field added to the class needs a line here
// as well as in the default constructor and Clear().
void ZOKAncillaryData::CopyFields(const ZOKAncillaryData& other) {
    fDID = other.fDID;
    fSID = other.fSID;
    fChecksum = other.fChecksum;
    fLocation = other.fLocation;
    fCoding = other.fCoding;
    fPayload = other.fPayload;
    fPayloadDecoded = other.fPayloadDecoded;
    fType = other.fType;
    fBufferFormat = other.fBufferFormat;
    fFrameID = other.fFrameID;
    std::memcpy(fExtraData, other.fExtraData, sizeof fExtraData);
    fAuxHB0 = other.fAuxHB0;
    fAuxHB1 = other.fAuxHB1;
    fAuxHB2 = other.fAuxHB2;
}

void ZOKAncillaryData::Clear() {
    fDID = 0;
    fSID = 0;
    fChecksum = 0;
    fLocation = kPacketDefaultLocation;
    fCoding = ZOKAncDataCoding_Digital;
    fPayload.clear();
    fPayloadDecoded = false;
    fType = ZOKAncDataType_Unknown;
    fBufferFormat = ZOKAncBufferFormat_Unknown;
    fFrameID = 0;
    std::memset(fExtraData, 0, sizeof fExtraData);
    fAuxHB0 = fAuxHB1 = fAuxHB2 = 0;
}

// The caller owns the result. This makes a plain ZOKAncillaryData, so derived classes override it
// to keep their kind and own fields.
ZOKAncillaryData* ZOKAncillaryData::Clone() const { return new ZOKAncillaryData(this); }

ZOKAncDataSpace ZOKAncillaryData::GetLocationVideoSpace() const {
    if (IsVanc())
        return ZOKAncDataSpace_VANC;
    return IsHanc() ? ZOKAncDataSpace_HANC : ZOKAncDataSpace_Unknown;
}

// A valid stream wins over the link: ZOKAncDataStream_3 gives 2 whatever the link. Only with an
// out-of-range stream does the link count, B giving 1, and 0 is the result when neither is in
// range.
uint32_t ZOKAncillaryData::GetDataStreamOrLink() const {
    if (fLocation.stream <= ZOKAncDataStream_4)
        return fLocation.stream;
    return fLocation.link <= ZOKAncDataLink_B ? uint32_t(fLocation.link) : 0u;
}

bool ZOKAncillaryData::IsLocationValid() const {
    return fLocation.link <= ZOKAncDataLink_B && fLocation.stream <= ZOKAncDataStream_4;
}

uint8_t ZOKAncillaryData::CalculateChecksum() const {
    // Only the low eight bits of the count enter the sum, so 720 payload bytes count as 0xD0.
    uint32_t sum = fDID + fSID + (GetDC() & 0xFF);
    for (uint8_t b : fPayload)
        sum += b;
    return uint8_t(sum);
}

uint16_t ZOKAncillaryData::Calculate9BitChecksum() const {
    uint32_t sum = ZOKAncParityTable[fDID] + ZOKAncParityTable[fSID] + ZOKAncParityTable[GetDC() & 0xFF];
    for (uint8_t b : fPayload)
        sum += ZOKAncParityTable[b];
    // Keeps nine bits and sets bit 9 to the inverse of bit 8. DID 0x61, SID 0x01, DC 1 and byte
    // 0x96 add up to 0x161 + 0x101 + 0x101 + 0x296 = 0x5F9, which leaves 0x1F9; bit 8 is set, so
    // bit 9 stays 0.
    sum &= 0x1FF;
    return uint16_t(sum | ((~sum & 0x100) << 1));
}

ZOKStatus ZOKAncillaryData::Compare(const ZOKAncillaryData& other, bool ignoreLocation, bool ignoreChecksum) const {
    if (GetDID() != other.GetDID() || GetSID() != other.GetSID() || GetDC() != other.GetDC())
        return ZOK_STATUS_FAIL;
    if (!ignoreChecksum && GetChecksum() != other.GetChecksum())
        return ZOK_STATUS_FAIL;
    if (!ignoreLocation && GetDataLocation().Compare(other.GetDataLocation()) != 0)
        return ZOK_STATUS_FAIL;
    if (GetDataCoding() != other.GetDataCoding())
        return ZOK_STATUS_FAIL;
    // The DC check above makes both payloads equally long, so the compare stays inside the other
    // buffer; an empty payload is skipped because its data() may be null.
    if (!fPayload.empty() && std::memcmp(fPayload.data(), other.fPayload.data(), fPayload.size()) != 0)
        return ZOK_STATUS_FAIL;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::SetDID(uint8_t did) {
    fDID = did;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::SetSID(uint8_t sid) {
    fSID = sid;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::SetDIDSIDPair(const std::pair<uint8_t, uint8_t>& pair) {
    SetDID(pair.first);
    return SetSID(pair.second);
}

ZOKStatus ZOKAncillaryData::SetChecksum(uint8_t checksum, bool validate) {
    // Stored even when validation fails, so a wrong checksum can still be read back.
    fChecksum = checksum;
    return validate && checksum != CalculateChecksum() ? ZOK_STATUS_FAIL : ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::SetDataLocation(const ZOKAncDataLoc& location) {
    // Stops at the first refused part; parts set before it keep their new values and later ones
    // their old.
    ZOKStatus status = SetLocationVideoLink(location.link);
    if (ZOK_SUCCESS(status))
        status = SetLocationDataStream(location.stream);
    if (ZOK_SUCCESS(status))
        status = SetLocationDataChannel(location.channel);
    if (ZOK_SUCCESS(status))
        status = SetLocationHorizOffset(location.horizOffset);
    if (ZOK_SUCCESS(status))
        status = SetLocationLineNumber(location.lineNumber);
    return status;
}

ZOKStatus ZOKAncillaryData::SetLocationVideoLink(ZOKAncDataLink link) {
    if (link > ZOKAncDataLink_B)
        return ZOK_STATUS_RANGE;
    fLocation.link = link;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::SetLocationDataStream(ZOKAncDataStream stream) {
    if (stream > ZOKAncDataStream_4)
        return ZOK_STATUS_RANGE;
    fLocation.stream = stream;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::SetLocationDataChannel(ZOKAncDataChannel channel) {
    if (channel > ZOKAncDataChannel_Y)
        return ZOK_STATUS_RANGE;
    fLocation.channel = channel;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::SetLocationLineNumber(uint16_t line) {
    fLocation.lineNumber = line;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::SetLocationHorizOffset(uint16_t offset) {
    // Excess bits are dropped without an error: 0x1FFF becomes 0x0FFF.
    fLocation.horizOffset = offset & 0x0FFF;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::SetDataCoding(ZOKAncDataCoding coding) {
    // ZOKAncDataCoding_Unknown lies above Raw and is refused too.
    if (coding > ZOKAncDataCoding_Raw)
        return ZOK_STATUS_RANGE;
    fCoding = coding;
    return ZOK_STATUS_SUCCESS;
}

ZOKAncillaryData& ZOKAncillaryData::SetFrameID(uint32_t frameID) {
    fFrameID = frameID;
    return *this;
}

ZOKAncillaryData& ZOKAncillaryData::SetBufferFormat(ZOKAncBufferFormat format) {
    fBufferFormat = format;
    return *this;
}

// Replaces the payload by size zero bytes; the old content is gone even when the allocation fails.
// Size 0 leaves an empty payload and succeeds.
ZOKStatus ZOKAncillaryData::AllocDataMemory(uint32_t size) {
    fPayload.clear();
    try {
        fPayload.resize(size, 0);
    } catch (const std::bad_alloc&) {
        fPayload.clear();
        ZOK_ANC_REPORT(ZOK_DebugUnit_ZOKAncData, ZOK_DebugSeverity_Error,
                       "ZOKAncillaryData::AllocDataMemory:  ZOK_STATUS_MEMORY: Unable to allocate/reserve " +
                           std::to_string(size) + " bytes");
        return ZOK_STATUS_MEMORY;
    }
    return ZOK_STATUS_SUCCESS;
}

// An index past the end also gives 0, so compare with the payload length to tell it from a stored
// 0.
uint8_t ZOKAncillaryData::GetPayloadByteAtIndex(uint32_t index) const {
    return index < fPayload.size() ? fPayload[index] : 0;
}

ZOKStatus ZOKAncillaryData::GetPayloadData(std::vector<uint16_t>& words, bool withParity) const {
    const size_t entry = words.size();
    try {
        words.reserve(entry + fPayload.size());
        for (uint8_t b : fPayload)
            words.push_back(withParity ? ZOKAncParityTable[b] : b);
    } catch (const std::bad_alloc&) {
        // Takes back the words added here; those the caller already had stay in place.
        words.resize(entry);
        return ZOK_STATUS_MEMORY;
    }
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::GetPayloadData(uint8_t* destination, uint32_t count) const {
    if (!destination)
        return ZOK_STATUS_NULL;
    // A payload shorter than the count asked for is refused whole instead of copied in part.
    if (fPayload.size() < count)
        return ZOK_STATUS_RANGE;
    if (count)
        std::memcpy(destination, fPayload.data(), count);
    return ZOK_STATUS_SUCCESS;
}

const uint8_t* ZOKAncillaryData::GetPayloadPointer() const { return fPayload.empty() ? nullptr : fPayload.data(); }

ZOKStatus ZOKAncillaryData::SetPayloadByteAtIndex(uint8_t value, uint32_t index) {
    if (index >= fPayload.size())
        return ZOK_STATUS_RANGE;
    fPayload[index] = value;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::SetPayloadData(const uint8_t* data, uint32_t count) {
    if (!data || count == 0)
        return ZOK_STATUS_NULL;
    const ZOKStatus status = AllocDataMemory(count);
    if (ZOK_FAILURE(status))
        return status;
    std::memcpy(fPayload.data(), data, count);
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::AppendPayloadData(const uint8_t* data, uint32_t count) {
    if (!data || count == 0)
        return ZOK_STATUS_NULL;
    try {
        // The bytes may be this payload's own, which growing it would move.
        if (!fPayload.empty() && data >= fPayload.data() && data < fPayload.data() + fPayload.size()) {
            const std::vector<uint8_t> copy(data, data + count);
            fPayload.insert(fPayload.end(), copy.begin(), copy.end());
        } else {
            fPayload.insert(fPayload.end(), data, data + count);
        }
    } catch (const std::bad_alloc&) {
        return ZOK_STATUS_MEMORY;
    }
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::AppendPayload(const ZOKAncillaryData* other) {
    return other ? AppendPayload(*other) : ZOK_STATUS_NULL;
}

ZOKStatus ZOKAncillaryData::AppendPayload(const ZOKAncillaryData& other) {
    // Handled here because AppendPayloadData() answers ZOK_STATUS_NULL for a count of 0.
    if (other.fPayload.empty())
        return ZOK_STATUS_SUCCESS;
    return AppendPayloadData(other.fPayload.data(), uint32_t(other.fPayload.size()));
}

ZOKStatus ZOKAncillaryData::DecodePayload() {
    // Nothing is interpreted at this level, so the packet counts as not decoded despite the
    // success status.
    fPayloadDecoded = false;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::EncodePayload() { return ZOK_STATUS_SUCCESS; }
