/*
 * Draws timecode as a raw line of 8-bit samples and reads such a line back. Both directions share
 * one layout of nine groups, each a 1-0 sync pair and eight bits, the ninth group holding a CRC.
 * Encoding shapes each edge from the level of the bit before it; decoding finds the first rising
 * edge, then times its reads from the falling edge in every sync pair. The CRC also carries the
 * data type, since the value left in the register tells the three types apart. Digits, binary
 * groups and type must be set before encoding, and a good decode overwrites them.
 */
#include "zok_ancillary_data_timecode_vitc.h"

#include <cstring>

namespace {

constexpr uint8_t kBlack = 16;
constexpr uint8_t kWhite = 192;
constexpr uint8_t kThreshold = 102;  // a sample above it reads as 1
// DecodeLine looks for the first rising sample in 11 to 29, so this start has to stay inside that
// window. From 26 the ramp is 42, 104, 166, and the 104 at sample 27 is the first one above the
// threshold.
constexpr uint32_t kFirstGroup = 26;
constexpr uint32_t kGroups = 9;

// One step of the VITC CRC (generator x^8 + 1) over one bit.
uint8_t CrcStep(uint8_t reg, bool bit) { return uint8_t((reg << 1) | ((bit ? 1 : 0) ^ (reg >> 7))); }

// Draws bits at a sample position, each with its transition from the last
// level; bits of a pair take 8 and 7 samples.
class LineWriter {
public:
    // Borrows the buffer and does no bounds checks, so the caller must size it for everything that
    // will be drawn.
    explicit LineWriter(uint8_t* samples) : samples_(samples) {}

    void Fill(uint32_t count, uint8_t level) {
        std::memset(samples_ + at_, level, count);
        at_ += count;
    }
    void Put(std::initializer_list<uint8_t> levels) {
        for (uint8_t v : levels)
            samples_[at_++] = v;
    }
    void MoveTo(uint32_t position) { at_ = position; }
    uint32_t Position() const { return at_; }

    // The sync pair: a 1 (eight samples) and a 0 (seven).
    void SyncPair(bool previous) {
        // After a white level there is no edge to draw. Otherwise three ramp samples stand in for
        // the first three white ones, so the 1 is eight samples long either way.
        if (previous)
            Fill(8, kWhite);
        else {
            Put({42, 104, 166});
            Fill(5, kWhite);
        }
        Put({148, 60});
        Fill(5, kBlack);
    }
    // The first bit of a pair: four transition samples and four of its level.
    void FirstBit(bool previous, bool bit) {
        // Equal neighbours are held flat, with no dip between them. Four samples are written in
        // each case, which keeps the later bits at fixed positions.
        if (previous == bit)
            Fill(4, bit ? kWhite : kBlack);
        else if (bit)
            Put({42, 104, 166, 192});
        else
            Put({166, 104, 42, 16});
        Fill(4, bit ? kWhite : kBlack);
    }
    // The second bit: three transition samples and four of its level.
    void SecondBit(bool previous, bool bit) {
        if (previous == bit)
            Fill(3, bit ? kWhite : kBlack);
        else if (bit)
            Put({60, 148, 192});
        else
            Put({148, 60, 16});
        Fill(4, bit ? kWhite : kBlack);
    }

private:
    uint8_t* samples_;
    uint32_t at_ = 0;
};

}  // namespace

ZOKAncillaryData_Timecode_VITC::ZOKAncillaryData_Timecode_VITC() : fVITCDataType(ZOKAncVITCDataType_Unknown) {
    SetDefaults();
}

ZOKAncillaryData_Timecode_VITC::ZOKAncillaryData_Timecode_VITC(const ZOKAncillaryData* source)
    : ZOKAncillaryData_Timecode(source), fVITCDataType(ZOKAncVITCDataType_Unknown) {
    // Runs after the base constructor has seen the source, so these values win over anything taken
    // from it, the line number included.
    SetDefaults();
}

void ZOKAncillaryData_Timecode_VITC::SetDefaults() {
    fType = ZOKAncDataType_Timecode_VITC;
    fCoding = ZOKAncDataCoding_Raw;
    fDID = 0;
    fSID = 0;
    fVITCDataType = ZOKAncVITCDataType_Unknown;
    fLocation.lineNumber = kDefaultLine;
}

void ZOKAncillaryData_Timecode_VITC::Clear() {
    ZOKAncillaryData_Timecode::Clear();
    // The defaults go on last so that they hold whatever state the base leaves behind.
    SetDefaults();
}

ZOKAncillaryData* ZOKAncillaryData_Timecode_VITC::Clone() const { return new ZOKAncillaryData_Timecode_VITC(*this); }

ZOKStatus ZOKAncillaryData_Timecode_VITC::SetVITCDataType(ZOKAncVITCDataType kind) {
    // Relies on the valid types being consecutive in the enum. A refused value leaves the current
    // type as it was.
    if (kind < ZOKAncVITCDataType_Timecode || kind > ZOKAncVITCDataType_ProductionData)
        return ZOK_STATUS_RANGE;
    fVITCDataType = kind;
    return ZOK_STATUS_SUCCESS;
}

// Hides the type in the CRC byte. Running eight bits through the register leaves the sent byte XOR
// the computed one, so sending reg leaves 0x00, ~reg leaves 0xFF and reg ^ 0x0F leaves 0x0F. A
// type still unknown is sent as plain timecode.
uint8_t ZOKAncillaryData_Timecode_VITC::CRCByteFor(uint8_t reg, ZOKAncVITCDataType kind) {
    switch (kind) {
    case ZOKAncVITCDataType_FilmData: return uint8_t(~reg);
    case ZOKAncVITCDataType_ProductionData: return uint8_t(reg ^ 0x0F);
    default: return reg;
    }
}

ZOKStatus ZOKAncillaryData_Timecode_VITC::EncodePayload() {
    fDID = 0;
    fSID = 0;
    // The drawing below needs 26 + 9 * 75 + 3 = 704 samples at most: the lead-in, nine groups of
    // 15 sync and 60 data samples, and the closing ramp.
    const ZOKStatus status = AllocDataMemory(kLineSamples);
    if (ZOK_FAILURE(status))
        return status;
    LineWriter line(fPayload.data());
    line.Fill(kLineSamples, kBlack);
    line.MoveTo(kFirstGroup);
    uint8_t reg = 0;
    bool last = false;  // black before group 0
    for (uint32_t g = 0; g < kGroups; ++g) {
        line.SyncPair(last);
        // The sync bits count towards the CRC. Group 8's own pair must go in before CRCByteFor
        // reads the register, because the decoder also feeds it ahead of the CRC bits.
        reg = CrcStep(CrcStep(reg, true), false);
        // Groups 0-7: binary group g+1 and time digit g, bit 0 first; group 8 the CRC, bit 7 first.
        const uint8_t byte =
            g < 8 ? uint8_t((fBinaryGroups[g] & 0x0F) << 4 | (fTimeDigits[g] & 0x0F)) : CRCByteFor(reg, fVITCDataType);
        // The sync pair ends on its 0, so the first data bit always starts from black.
        bool previous = false;
        for (uint32_t i = 0; i < 8; i += 2) {
            const bool first = g < 8 ? (byte >> i) & 1 : (byte >> (7 - i)) & 1;
            const bool second = g < 8 ? (byte >> (i + 1)) & 1 : (byte >> (6 - i)) & 1;
            line.FirstBit(previous, first);
            line.SecondBit(first, second);
            if (g < 8)
                reg = CrcStep(CrcStep(reg, first), second);
            previous = second;
        }
        last = previous;
    }
    // A line ending on a 1 needs a ramp down; the samples after it are already black from the
    // initial fill.
    if (last)
        line.Put({166, 104, 42});
    fChecksum = CalculateChecksum();
    return ZOK_STATUS_SUCCESS;
}

// Samples each bit at one point and sets digits and binary groups only once the CRC has matched a
// known type, so a line that fails midway leaves them untouched.
bool ZOKAncillaryData_Timecode_VITC::DecodeLine() {
    const uint8_t* s = fPayload.data();
    const uint32_t size = uint32_t(fPayload.size());
    // Every sample read is checked against the line: a line drawn late would
    // otherwise reach past its end in the last group.
    const auto one = [&](uint32_t i, bool& out) {
        if (i >= size)
            return false;
        out = s[i] > kThreshold;
        return true;
    };
    bool bit = false;
    // The line must still be black shortly before the search window, or the first high sample
    // would not be a real rising edge.
    if (!one(10, bit) || bit)
        return false;
    uint32_t start = 0;
    // Zero can mean "not found" because the scan begins at 11.
    for (uint32_t i = 11; i <= 29 && start == 0; ++i) {
        if (one(i, bit) && bit)
            start = i;
    }
    if (start == 0)
        return false;
    // Three more high samples are required, so a short spike is not taken for the first sync bit.
    for (uint32_t i = start + 1; i <= start + 3; ++i) {
        if (!one(i, bit) || !bit)
            return false;
    }
    uint32_t r = start + 3;
    uint8_t reg = 0;
    uint8_t bytes[8] = {};
    // Distances from the middle of bit 0 to each later bit, following the 8 and 7 sample widths.
    // With a group at 26, bit 0 is read at 46 and bit 1 at 53, both on the flat part after the
    // ramp.
    static constexpr uint32_t kBitOffsets[8] = {0, 7, 15, 22, 30, 37, 45, 52};
    for (uint32_t g = 0; g < kGroups; ++g) {
        uint32_t fall = 0;
        // Timing is taken afresh from the 1-to-0 edge in each group, so a small drift does not add
        // up along the line. For a group drawn at 26, r is 30 and the fall is found at 35, the
        // sample of value 60.
        for (uint32_t j = 1; j <= 7 && fall == 0; ++j) {
            if (!one(r + j, bit))
                return false;
            if (!bit)
                fall = r + j;
        }
        if (fall == 0)
            return false;
        const uint32_t a = fall + 11;
        reg = CrcStep(CrcStep(reg, true), false);
        for (uint32_t i = 0; i < 8; ++i) {
            if (!one(a + kBitOffsets[i], bit))
                return false;
            reg = CrcStep(reg, bit);
            if (g < 8 && bit)
                bytes[g] |= uint8_t(1u << i);
        }
        // Lands inside the next group's sync 1: from a = 46 this gives 106, five samples into the
        // group that begins at 101.
        r = a + 60;
    }
    switch (reg) {
    case 0x00: fVITCDataType = ZOKAncVITCDataType_Timecode; break;
    case 0xFF: fVITCDataType = ZOKAncVITCDataType_FilmData; break;
    case 0x0F: fVITCDataType = ZOKAncVITCDataType_ProductionData; break;
    default: fVITCDataType = ZOKAncVITCDataType_Unknown; return false;
    }
    // Reverses the packing in EncodePayload: a byte of 0xA5 gives time digit 5 and binary group
    // value 10.
    for (uint8_t g = 0; g < 8; ++g) {
        SetTimeDigit(g, bytes[g] & 0x0F, 0x0F);
        SetBinaryGroup(g, bytes[g] >> 4, 0x0F);
    }
    return true;
}

ZOKStatus ZOKAncillaryData_Timecode_VITC::DecodePayload() {
    if (GetDC() < kLineSamples) {
        SetDefaults();
        fPayloadDecoded = false;
        return ZOK_STATUS_FAIL;
    }
    // A full-length line that holds no valid code still returns success; callers must look at
    // fPayloadDecoded to learn whether it was read.
    fPayloadDecoded = DecodeLine();
    return ZOK_STATUS_SUCCESS;
}

std::ostream& ZOKAncillaryData_Timecode_VITC::Print(std::ostream& out, bool dumpPayload) const {
    // Indexed by the enum value, so the order of the strings must follow the enum.
    static const char* const kKinds[] = {"??", "timecode (CRC=0x00)", "RP-201 Film Data (CRC=0xFF)",
                                         "RP-201 Prod Data (CRC=0x0F)"};
    PrintClassHeader(out);
    ZOKAncillaryData::Print(out, false);
    PrintTimecodeLines(out);
    out << "\nVITC Type: " << kKinds[fVITCDataType <= ZOKAncVITCDataType_ProductionData ? uint32_t(fVITCDataType) : 0u];
    if (dumpPayload) {
        out << "\n";
        DumpPayload(out);
    }
    return out;
}

// Decides from coding and line number alone and does not look at the samples, so a match does not
// promise that the line will decode. A null packet gives Unknown.
ZOKAncDataType ZOKAncillaryData_Timecode_VITC::RecognizeThisAncillaryData(const ZOKAncillaryData* packet) {
    return packet && packet->IsRaw() &&
                   (packet->GetLocationLineNumber() == 14 || packet->GetLocationLineNumber() == 277)
               ? ZOKAncDataType_Timecode_VITC
               : ZOKAncDataType_Unknown;
}
