// ZOKAncillaryData_Timecode: the 64 bits of an SMPTE ST 12-1 time code as
// eight time digits (with the flag bits in the spare high bits of the odd
// digits) and eight binary groups, with the flag positions of each frame-rate
// family and the conversions to and from ZOKTimeCode. Base of the ATC and
// VITC packets; it neither decodes nor encodes a payload itself. One thread
// at a time.
#pragma once

#include <cstdint>
#include <string>

#include "zok_ancillary_data.h"
#include "zok_time_base.h"
#include "zok_time_code.h"

// The frame rate that places the flags and bounds the frames (formats 1 to 3
// count frame pairs: the digits hold frames / 2, the field ID flag frames & 1).
enum ZOKAncTimecodeFormat : uint32_t {
    ZOKAncTimecodeFormat_Unknown = 0,  // flags only, with the layout of the other rates
    ZOKAncTimecodeFormat_60fps = 1,
    ZOKAncTimecodeFormat_50fps = 2,
    ZOKAncTimecodeFormat_48fps = 3,
    ZOKAncTimecodeFormat_30fps = 4,
    ZOKAncTimecodeFormat_25fps = 5,
    ZOKAncTimecodeFormat_24fps = 6,
    ZOKAncTimecodeFormat_Last = 6,
};

class ZOKAncillaryData_Timecode : public ZOKAncillaryData {
public:
    static constexpr uint32_t kDigitCount = 8;

    ZOKAncillaryData_Timecode();
    // The source's packet fields; digits and groups 0.
    explicit ZOKAncillaryData_Timecode(const ZOKAncillaryData* source);
    ZOKAncillaryData_Timecode(const ZOKAncillaryData_Timecode& other) = default;
    ZOKAncillaryData_Timecode& operator=(const ZOKAncillaryData_Timecode& other) = default;
    ~ZOKAncillaryData_Timecode() override = default;

    void Clear() override;
    ZOKAncillaryData* Clone() const override;
    std::ostream& Print(std::ostream& out, bool dumpPayload = false) const override;

    // digit = (value & mask) | (digit & ~mask); RANGE for an index above 7.
    virtual ZOKStatus SetTimeDigit(uint8_t index, uint8_t value, uint8_t mask = 0x0F);
    virtual ZOKStatus GetTimeDigit(uint8_t index, uint8_t& value, uint8_t mask = 0x0F) const;
    // Hour tens first, frame units last; the flag bits are neither written nor returned.
    virtual ZOKStatus SetTimeDigits(uint8_t hourTens, uint8_t hourUnits, uint8_t minuteTens, uint8_t minuteUnits,
                                    uint8_t secondTens, uint8_t secondUnits, uint8_t frameTens, uint8_t frameUnits);
    virtual ZOKStatus GetTimeDigits(uint8_t& hourTens, uint8_t& hourUnits, uint8_t& minuteTens, uint8_t& minuteUnits,
                                    uint8_t& secondTens, uint8_t& secondUnits, uint8_t& frameTens,
                                    uint8_t& frameUnits) const;
    // Decimal values; RANGE (nothing changed) for a value out of its range or
    // frames not below the format's frames per second.
    virtual ZOKStatus SetTime(ZOKAncTimecodeFormat format, uint32_t hours, uint32_t minutes, uint32_t seconds,
                              uint32_t frames);
    virtual ZOKStatus GetTime(ZOKAncTimecodeFormat format, uint32_t& hours, uint32_t& minutes, uint32_t& seconds,
                              uint32_t& frames) const;
    // From and to a frame count at the time base's rate. Rates above 60 frames
    // per second have no ST 12-1 form: RANGE, the digits unchanged.
    virtual ZOKStatus SetTimecode(const ZOKTimeCode& timeCode, const ZOKTimeBase& timeBase, bool dropFrame);
    virtual ZOKStatus GetTimecode(ZOKTimeCode& timeCode, const ZOKTimeBase& timeBase) const;
    // Index 0 is binary group 1.
    virtual ZOKStatus SetBinaryGroup(uint8_t index, uint8_t value, uint8_t mask = 0x0F);
    virtual ZOKStatus GetBinaryGroup(uint8_t index, uint8_t& value, uint8_t mask = 0x0F) const;
    // Binary group 8 first, binary group 1 last.
    virtual ZOKStatus SetBinaryGroups(uint8_t g8, uint8_t g7, uint8_t g6, uint8_t g5, uint8_t g4, uint8_t g3,
                                      uint8_t g2, uint8_t g1);
    virtual ZOKStatus GetBinaryGroups(uint8_t& g8, uint8_t& g7, uint8_t& g6, uint8_t& g5, uint8_t& g4, uint8_t& g3,
                                      uint8_t& g2, uint8_t& g1) const;
    // The flags at their place for the format; RANGE for a format above 6.
    virtual ZOKStatus SetFieldIdFlag(bool flag, ZOKAncTimecodeFormat format);
    virtual ZOKStatus GetFieldIdFlag(bool& flag, ZOKAncTimecodeFormat format) const;
    virtual ZOKStatus SetDropFrameFlag(bool flag, ZOKAncTimecodeFormat format);
    virtual ZOKStatus GetDropFrameFlag(bool& flag, ZOKAncTimecodeFormat format) const;
    virtual ZOKStatus SetColorFrameFlag(bool flag, ZOKAncTimecodeFormat format);
    virtual ZOKStatus GetColorFrameFlag(bool& flag, ZOKAncTimecodeFormat format) const;
    // Bits 0-2: binary group flags 0-2.
    virtual ZOKStatus SetBinaryGroupFlag(uint8_t flags, ZOKAncTimecodeFormat format);
    virtual ZOKStatus GetBinaryGroupFlag(uint8_t& flags, ZOKAncTimecodeFormat format) const;
    // "hh:mm:ss:ff" from the digits, flag bits left out.
    virtual std::string TimecodeString() const;

    // 6 below 24.5 fps, 5 below 28, 4 below 35, 3 below 49, 2 below 55, else 1.
    static ZOKAncTimecodeFormat TimeFormatFromTimeBase(const ZOKTimeBase& timeBase);

protected:
    // The lines every time code packet adds after the packet's own.
    std::ostream& PrintTimecodeLines(std::ostream& out) const;

    uint8_t fTimeDigits[kDigitCount];    // ST 12-1 nibbles, frame units first; flags in the odd digits
    uint8_t fBinaryGroups[kDigitCount];  // binary groups 1 to 8, 4 bits each

private:
    struct FlagBit {
        uint8_t digit;
        uint8_t mask;
    };
    ZOKStatus SetFlag(FlagBit bit, bool flag);
    bool GetFlagBit(FlagBit bit) const { return (fTimeDigits[bit.digit] & bit.mask) != 0; }
    static FlagBit FieldIdBit(ZOKAncTimecodeFormat format);
    static FlagBit BinaryGroupFlagBit(uint32_t flag, ZOKAncTimecodeFormat format);
};
