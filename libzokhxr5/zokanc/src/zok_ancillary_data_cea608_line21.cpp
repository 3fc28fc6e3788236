/*
 * Draws two caption bytes as a line of 8-bit samples and reads them back. Encoding prepares the
 * line once, with black level, a seven-cycle clock run-in and a start bit, and then rewrites only
 * the bit samples as long as that buffer stays usable. Decoding finds the run-in by its edges,
 * takes its timing from there and samples each bit in its middle. Bits are 27 samples apart, least
 * significant first, with 24 flat samples and a 3-sample transition.
 */
#include "zok_ancillary_data_cea608_line21.h"

#include <cstring>

namespace {

constexpr uint8_t kBlack = 16;
constexpr uint8_t kWhite = 126;
constexpr uint8_t kThreshold = 71;
// One clock run-in cycle.
constexpr uint8_t kRunIn[27] = {16,  17,  22,  29,  38, 49, 61, 74, 86, 98, 108, 116, 122, 125,
                                125, 122, 116, 108, 98, 86, 74, 61, 49, 38, 29,  22,  17};
constexpr uint32_t kRunInCycles = 7;
constexpr uint32_t kByteSamples = 8 * 24 + 7 * 3;

const uint8_t* TransitionSamples(bool from, bool to) {
    static constexpr uint8_t kTable[4][3] = {{16, 16, 16}, {36, 71, 106}, {106, 71, 36}, {126, 126, 126}};
    // The row is from * 2 + to: a rise takes row 1, equal bits take a flat row.
    return kTable[(from ? 2 : 0) + (to ? 1 : 0)];
}

}  // namespace

ZOKAncillaryData_Cea608_Line21::ZOKAncillaryData_Cea608_Line21() : fEncodeBufferReady(false), fDataStartPosition(0) {
    SetDefaults();
}

ZOKAncillaryData_Cea608_Line21::ZOKAncillaryData_Cea608_Line21(const ZOKAncillaryData* source)
    : ZOKAncillaryData_Cea608(source), fEncodeBufferReady(false), fDataStartPosition(0) {
    SetDefaults();
}

void ZOKAncillaryData_Cea608_Line21::SetDefaults() {
    fType = ZOKAncDataType_Cea608_Line21;
    fCoding = ZOKAncDataCoding_Raw;
    fDID = 0;
    fSID = 0;
    fEncodeBufferReady = false;
    fDataStartPosition = 0;
    // A line number taken over from a source packet is kept; only 0 is replaced.
    if (fLocation.lineNumber == 0)
        fLocation.lineNumber = kDefaultLine;
}

void ZOKAncillaryData_Cea608_Line21::Clear() {
    ZOKAncillaryData_Cea608::Clear();
    SetDefaults();
}

ZOKAncillaryData* ZOKAncillaryData_Cea608_Line21::Clone() const { return new ZOKAncillaryData_Cea608_Line21(*this); }

ZOKStatus ZOKAncillaryData_Cea608_Line21::Fill(uint32_t position, uint32_t count, uint8_t level) {
    if (uint64_t(position) + count > fPayload.size())
        return ZOK_STATUS_RANGE;
    std::memset(fPayload.data() + position, level, count);
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608_Line21::InitEncodeBuffer() {
    // Down until the run-in is complete, so a failure makes the next EncodePayload() start over.
    fEncodeBufferReady = false;
    ZOKStatus status = AllocDataMemory(kLineSamples);
    if (ZOK_FAILURE(status))
        return status;
    uint32_t dataPosition = 0;
    status = WriteClockRunIn(kRunInStart, dataPosition);
    if (ZOK_FAILURE(status))
        return status;
    fEncodeBufferReady = true;
    fDataStartPosition = dataPosition;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608_Line21::WriteClockRunIn(uint32_t start, uint32_t& dataPosition) {
    if (fPayload.size() < kLineSamples)
        return ZOK_STATUS_FAIL;
    // Run-in, 45 black samples, the rise and 26 white samples must all lie in the line.
    if (uint64_t(start) + 270 > fPayload.size())
        return ZOK_STATUS_RANGE;
    uint8_t* s = fPayload.data();
    std::memset(s, kBlack, fPayload.size());
    uint32_t at = start + 7;
    for (uint32_t cycle = 0; cycle < kRunInCycles; ++cycle, at += 27)
        std::memcpy(s + at, kRunIn, sizeof kRunIn);
    at += 45;  // black
    std::memcpy(s + at, TransitionSamples(false, true), 3);
    at += 3;
    std::memset(s + at, kWhite, 26);
    // 7 black + 7 * 27 run-in + 45 black + 3 rise + 26 white = 270; a start of 7 puts the data at
    // 277.
    dataPosition = start + 270;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608_Line21::EncodeTransition(uint32_t position, bool fromBit, bool toBit,
                                                           uint32_t& next) {
    if (uint64_t(position) + 3 > fPayload.size())
        return ZOK_STATUS_RANGE;
    std::memcpy(fPayload.data() + position, TransitionSamples(fromBit, toBit), 3);
    next = position + 3;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608_Line21::EncodeByte(uint32_t position, uint8_t byte, uint32_t& next) {
    if (uint64_t(position) + kByteSamples > fPayload.size())
        return ZOK_STATUS_RANGE;
    uint32_t at = position;
    for (uint32_t bit = 0; bit < 8; ++bit) {
        const bool level = (byte >> bit) & 1;
        Fill(at, 24, level ? kWhite : kBlack);
        at += 24;
        // The last bit gets no transition here; EncodeCharacters() draws it, since it depends on
        // what follows the byte.
        if (bit < 7)
            EncodeTransition(at, level, (byte >> (bit + 1)) & 1, at);
    }
    next = at;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608_Line21::EncodeCharacters(uint8_t byte1, uint8_t byte2, uint32_t position) {
    // From position - 1 to position + 433, all inside the line.
    if (position < 1 || uint64_t(position) + 434 > fPayload.size())
        return ZOK_STATUS_RANGE;
    // One sample back, so that the transition to bit 0 replaces the last white sample of the start
    // bit. Three transitions and two bytes take 3 * 3 + 2 * 213 = 435 samples.
    uint32_t at = position - 1;
    EncodeTransition(at, true, byte1 & 1, at);
    EncodeByte(at, byte1, at);
    EncodeTransition(at, (byte1 >> 7) & 1, byte2 & 1, at);
    EncodeByte(at, byte2, at);
    EncodeTransition(at, (byte2 >> 7) & 1, false, at);
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608_Line21::EncodePayload() {
    fDID = 0;
    fSID = 0;
    if (!fEncodeBufferReady || GetDC() != kLineSamples || fDataStartPosition == 0) {
        const ZOKStatus status = InitEncodeBuffer();
        if (ZOK_FAILURE(status))
            return status;
    }
    return EncodeCharacters(fChar1, fChar2, fDataStartPosition);
}

ZOKStatus ZOKAncillaryData_Cea608_Line21::DecodeCharacters(uint8_t& byte1, uint8_t& byte2, bool& found) const {
    byte1 = byte2 = 0xFF;
    found = false;
    if (GetDC() < kLineSamples)
        return ZOK_STATUS_FAIL;
    // Every position below is at most 712 on a line of at least 720 samples.
    const uint8_t* s = fPayload.data();
    const auto high = [&](uint32_t i) { return s[i] >= kThreshold; };
    uint32_t r = 0;
    // r becomes the last low sample before the first rise. In kRunIn this is index 6 (61, then
    // 74), so a run-in drawn with start 7 gives 7 + 7 + 6 = 20.
    for (uint32_t k = 10; k <= 29 && r == 0; ++k) {
        if (!high(k) && high(k + 1))
            r = k;
    }
    if (r == 0)
        return ZOK_STATUS_SUCCESS;
    for (uint32_t j = 0; j < kRunInCycles; ++j) {
        // Seven samples after the rise lies the peak of a cycle and 20 after it the trough; a miss
        // in any cycle means no caption, not an error.
        if (!high(r + 27 * j + 7) || high(r + 27 * j + 20))
            return ZOK_STATUS_SUCCESS;
    }
    // Looks for the rise of the last cycle, nominally 6 * 27 = 162 after the first, so that bit
    // timing starts from the nearest edge; 169 is used if none is found.
    uint32_t m = 169;
    for (uint32_t i = 155; i <= 168; ++i) {
        if (!high(r + i) && high(r + i + 1)) {
            m = i;
            break;
        }
    }
    const uint32_t c = r + m + 1;
    // One and two cycles on must be the black gap, three cycles on the white start bit.
    if (high(c + 27) || high(c + 54) || !high(c + 81))
        return ZOK_STATUS_SUCCESS;
    // Middle of the first bit. With r = 20 and m = 162, c is 183 and d is 291, 12 samples into the
    // bit that starts at 279; the second byte lies 8 * 27 = 216 further on.
    const uint32_t d = c + 108;
    uint8_t b1 = 0, b2 = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        b1 |= uint8_t((s[d + 27 * i] > kThreshold ? 1 : 0) << i);
        b2 |= uint8_t((s[d + 216 + 27 * i] > kThreshold ? 1 : 0) << i);
    }
    byte1 = b1;
    byte2 = b2;
    found = true;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Cea608_Line21::DecodePayload() {
    if (IsEmpty()) {
        SetDefaults();
        fPayloadDecoded = false;
        return ZOK_STATUS_FAIL;
    }
    fPayloadDecoded = false;
    uint8_t b1 = 0, b2 = 0;
    bool found = false;
    const ZOKStatus status = DecodeCharacters(b1, b2, found);
    // Success without a found line leaves the caption bytes as they were and the decoded flag
    // false.
    if (ZOK_FAILURE(status) || !found)
        return status;
    fChar1 = b1;
    fChar2 = b2;
    fPayloadDecoded = true;
    return ZOK_STATUS_SUCCESS;
}

ZOKAncDataType ZOKAncillaryData_Cea608_Line21::RecognizeThisAncillaryData(const ZOKAncillaryData* packet) {
    // Goes by raw coding and line number alone; the samples are not looked at.
    return packet && packet->IsRaw() &&
                   (packet->GetLocationLineNumber() == 21 || packet->GetLocationLineNumber() == 284)
               ? ZOKAncDataType_Cea608_Line21
               : ZOKAncDataType_Unknown;
}
