// CRP188: turns a time code text ("hh:mm:ss:ff") and a time-code format into
// the three RP188 words of the card's registers, normalising the fields and
// applying the drop-frame rule. One thread at a time; a text too short to
// hold the four fields gives an invalid object rather than an error.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_rp188.h"
#include "hxr5_timecode_format.h"

class CRP188 {
public:
    CRP188(const std::string& timecode, HXR5TimecodeFormat format);
    virtual ~CRP188();

    // Format 0 keeps the object's own format.
    void SetRP188(uint32_t frames, uint32_t seconds, uint32_t minutes, uint32_t hours,
                  HXR5TimecodeFormat format = HXR5_TCFORMAT_UNKNOWN);
    // Only the flag and bit 10 of the low word; the text and frames stay.
    void SetDropFrame(bool dropFrame);
    uint32_t FramesPerSecond(HXR5TimecodeFormat format = HXR5_TCFORMAT_UNKNOWN) const;
    // The words; the result is whether they were set (invalid words otherwise).
    bool GetRP188Registers(HXR5RP188& registers) const;

    bool IsValid() const { return fValid; }
    bool IsDropFrame() const { return fDropFrame; }
    HXR5TimecodeFormat GetFormat() const { return fFormat; }
    const std::string& GetText() const { return fText; }
    uint32_t GetFrames() const { return fFrames; }
    uint32_t GetSeconds() const { return fSeconds; }
    uint32_t GetMinutes() const { return fMinutes; }
    uint32_t GetHours() const { return fHours; }
    uint32_t GetSecondFrameOfPair() const { return fSecondFrameOfPair; }

protected:
    // The four fields from positions 0, 3, 6 and 9 of the text; false when the
    // text is shorter than 9 characters.
    bool ParseTimecodeText();
    // The digit fields of the words, from the characters of the (canonical) text.
    void PackRP188Words();

private:
    static bool IsHighRate(HXR5TimecodeFormat format) { return format >= 5 && format <= 8; }

    HXR5TimecodeFormat fFormat;
    bool fValid;
    [[maybe_unused]] bool fReservedFlag;  // always false
    uint32_t fSecondFrameOfPair;          // frames & 1 for formats 5 to 8, else 0
    bool fDropFrame;
    bool fColorFrame;
    std::string fText;  // "hh:mm:ss:ff", ';' before the frames for drop frame
    std::string fSecondText;
    uint32_t fFrames;
    uint32_t fSeconds;
    uint32_t fMinutes;
    uint32_t fHours;
    uint32_t fDBB;                        // always 0
    uint32_t fLow;                        // time-code bits 0-31
    uint32_t fHigh;                       // time-code bits 32-63
    [[maybe_unused]] uint8_t fSpareFlag;  // always 0
};
