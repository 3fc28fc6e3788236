// ZOKAncillaryData_Cea608_Line21: a CEA-608 byte pair drawn as the analog
// line-21 waveform in a raw line of 720 8-bit luma samples (black 16, caption
// white 126; 27 samples a bit): seven clock run-in cycles, the start bits and
// the two bytes, least significant bit first. The drawing steps take sample
// positions and refuse any that leave the line. One thread at a time.
#pragma once

#include "zok_ancillary_data_cea608.h"

class ZOKAncillaryData_Cea608_Line21 : public ZOKAncillaryData_Cea608 {
public:
    static constexpr uint32_t kLineSamples = 720;
    static constexpr uint32_t kSamplesPerBit = 27;
    static constexpr uint32_t kRunInStart = 7;  // the start InitEncodeBuffer draws from
    static constexpr uint16_t kDefaultLine = 21;

    ZOKAncillaryData_Cea608_Line21();
    // The source's packet fields, then type 6, raw, DID/SID 0 and line 21 when it has none.
    explicit ZOKAncillaryData_Cea608_Line21(const ZOKAncillaryData* source);
    ZOKAncillaryData_Cea608_Line21(const ZOKAncillaryData_Cea608_Line21& other) = default;
    ZOKAncillaryData_Cea608_Line21& operator=(const ZOKAncillaryData_Cea608_Line21& other) = default;
    ~ZOKAncillaryData_Cea608_Line21() override = default;

    void Clear() override;
    ZOKAncillaryData* Clone() const override;
    // FAIL for a payload of 0 (defaults back) to 719 samples; a line that is
    // not found is success with IsPayloadDecoded false and the bytes kept.
    ZOKStatus DecodePayload() override;
    // Draws the two bytes, the fixed part of the line first when it is not drawn yet.
    ZOKStatus EncodePayload() override;

    // A 720-sample line with its clock run-in drawn from sample 7.
    virtual ZOKStatus InitEncodeBuffer();
    // Draws the fixed part of the line for a run-in at start; dataPosition is
    // where the bytes go (start + 270). RANGE when that leaves the line.
    virtual ZOKStatus WriteClockRunIn(uint32_t start, uint32_t& dataPosition);
    // Draws both bytes from sample position - 1 to position + 433; RANGE
    // unless position is at least 1 and the last sample lies in the line.
    virtual ZOKStatus EncodeCharacters(uint8_t byte1, uint8_t byte2, uint32_t position);
    // One byte (213 samples) and one transition (3 samples) at a position;
    // next is the position after them. RANGE when they do not fit the line.
    virtual ZOKStatus EncodeByte(uint32_t position, uint8_t byte, uint32_t& next);
    virtual ZOKStatus EncodeTransition(uint32_t position, bool fromBit, bool toBit, uint32_t& next);
    // Both bytes 0xFF and found false unless a line is found; FAIL for fewer than 720 samples.
    virtual ZOKStatus DecodeCharacters(uint8_t& byte1, uint8_t& byte2, bool& found) const;

    static ZOKAncDataType RecognizeThisAncillaryData(const ZOKAncillaryData* packet);

private:
    void SetDefaults();
    // count samples of level at a position, or RANGE.
    ZOKStatus Fill(uint32_t position, uint32_t count, uint8_t level);

    bool fEncodeBufferReady;
    uint32_t fDataStartPosition;  // sample index of the first data transition + 1; 0 until drawn
};
