/*
 * Turns a timecode text or separate frame, second, minute and hour numbers into the low and high
 * register words of an RP188 timecode. The constructor parses the text and hands the numbers to
 * SetRP188, which normalizes them, rewrites the text in canonical form, and has PackRP188Words
 * build the words from the digits of that text. Format flags are added after packing, because
 * packing starts from zeroed words. Text that is too short leaves the object invalid, and
 * GetRP188Registers then reports failure.
 */
#include "crp188.h"

#include <cstdio>

namespace {

struct FormatInfo {
    uint32_t framesPerSecond;
    bool dropFrame;
    uint32_t nibbleA;  // low word bits 20-23
    uint32_t nibbleB;  // low word bits 28-31
};

// Indexed directly by the format value, so the row order must follow the enumeration. Row 0 also
// serves values past the end of the table.
constexpr FormatInfo kFormats[] = {
    {30, false, 0, 0},  // 0
    {24, false, 4, 2},  // 1
    {25, false, 5, 2},  // 2
    {30, false, 0, 3},  // 3
    {30, true, 0, 3},   // 4
    {48, false, 0, 5},  // 5
    {50, false, 0, 5},  // 6
    {60, false, 0, 6},  // 7
    {60, true, 0, 6},   // 8
};

const FormatInfo& InfoOf(HXR5TimecodeFormat format) {
    return format < std::size(kFormats) ? kFormats[format] : kFormats[0];
}

// The decimal number of the leading digits of up to two characters at pos; 0 without one.
uint32_t TwoDigitField(const std::string& text, size_t pos) {
    uint32_t value = 0;
    for (size_t i = pos; i < pos + 2 && i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            break;
        value = value * 10 + uint32_t(text[i] - '0');
    }
    return value;
}

// The character at pos as one decimal digit; 0 for anything else.
uint32_t Digit(const std::string& text, size_t pos) {
    return pos < text.size() && text[pos] >= '0' && text[pos] <= '9' ? uint32_t(text[pos] - '0') : 0;
}

}  // namespace

CRP188::CRP188(const std::string& timecode, HXR5TimecodeFormat format)
    : fFormat(format),
      fValid(false),
      fReservedFlag(false),
      fSecondFrameOfPair(0),
      fDropFrame(false),
      fColorFrame(false),
      fText(timecode),
      fFrames(0),
      fSeconds(0),
      fMinutes(0),
      fHours(0),
      fDBB(0),
      fLow(0),
      fHigh(0),
      fSpareFlag(0) {
    if (ParseTimecodeText())
        SetRP188(fFrames, fSeconds, fMinutes, fHours, fFormat);
}

CRP188::~CRP188() = default;

bool CRP188::ParseTimecodeText() {
    // Nine characters reach just past the separator before the frames; if no frame digits follow,
    // the frame number is 0.
    if (fText.size() < 9)
        return false;
    fHours = TwoDigitField(fText, 0);
    fMinutes = TwoDigitField(fText, 3);
    fSeconds = TwoDigitField(fText, 6);
    fFrames = TwoDigitField(fText, 9);
    return true;
}

uint32_t CRP188::FramesPerSecond(HXR5TimecodeFormat format) const {
    return InfoOf(format == HXR5_TCFORMAT_UNKNOWN ? fFormat : format).framesPerSecond;
}

void CRP188::SetRP188(uint32_t f, uint32_t s, uint32_t m, uint32_t h, HXR5TimecodeFormat format) {
    if (format != HXR5_TCFORMAT_UNKNOWN)
        fFormat = format;
    const FormatInfo& info = InfoOf(fFormat);
    const bool dropFrame = info.dropFrame;
    const uint32_t n = info.framesPerSecond;

    // Carries run from the smallest unit up, so one overflow can ripple through: 00:00:59:30 at 30
    // fps becomes second 60, then 00:01:00:00. Hours wrap at 24 and the day is lost.
    if (f >= n) {
        s += f / n;
        f %= n;
    }
    if (s > 59) {
        m += s / 60;
        s %= 60;
    }
    if (m > 59) {
        h += m / 60;
        m %= 60;
    }
    if (h > 23)
        h %= 24;

    // Drop frame skips the first frame numbers of every minute but each tenth.
    const uint32_t dropped = fFormat == HXR5_TCFORMAT_30FPSDF ? 2 : fFormat == HXR5_TCFORMAT_60FPSDF ? 4 : 0;
    // Tested after the carries, since a carry can itself land on a skipped number: at 30 fps drop
    // frame 00:01:00:00 becomes 00:01:00;02, while 00:10:00:00 stays.
    if (dropped && s == 0 && f < dropped && m % 10 != 0)
        f = dropped;

    fFrames = f;
    fSeconds = s;
    fMinutes = m;
    fHours = h;
    char text[80];
    std::snprintf(text, sizeof(text), dropFrame ? "%02u:%02u:%02u;%02u" : "%02u:%02u:%02u:%02u", h, m, s, f);
    fText = text;

    // Needs fText and fFormat already updated, and clears all three words, so the flag bits below
    // must come after it.
    PackRP188Words();

    fLow &= ~((1u << 4) | (1u << 5) | (1u << 10) | (1u << 11));
    if (dropFrame)
        fLow |= 1u << 10;
    fValid = true;
    fDropFrame = dropFrame;
    fColorFrame = false;

    // These two nibbles lie outside the digit fields and bit 27; at 25 fps they add 0x20500000.
    fLow = (fLow & ~(0xFu << 20) & ~(0xFu << 28)) | info.nibbleA << 20 | info.nibbleB << 28;
    if (fFormat == HXR5_TCFORMAT_24FPS || fFormat == HXR5_TCFORMAT_25FPS)
        fSecondFrameOfPair = 0;

    fHigh &= ~((1u << 11) | (1u << 26));
    if (fFormat != HXR5_TCFORMAT_50FPS)
        fHigh &= ~(1u << 27);
    if (fFormat != HXR5_TCFORMAT_48FPS && fFormat != HXR5_TCFORMAT_60FPS && fFormat != HXR5_TCFORMAT_60FPSDF)
        fLow &= ~(1u << 27);
    if (!IsHighRate(fFormat))
        fSecondFrameOfPair = 0;
}

void CRP188::PackRP188Words() {
    fDBB = 0;
    fLow = 0;
    fHigh = 0;
    // Reads digits by fixed position, so the separators, including the ';' of drop frame, do not
    // matter. For 23:59:59:29 the high word becomes 0x02030509.
    fHigh |= (Digit(fText, 0) & 0x3) << 24;
    fHigh |= (Digit(fText, 1) & 0xF) << 16;
    fHigh |= (Digit(fText, 3) & 0x7) << 8;
    fHigh |= (Digit(fText, 4) & 0xF);
    fLow |= (Digit(fText, 6) & 0x7) << 24;
    fLow |= (Digit(fText, 7) & 0xF) << 16;
    if (!IsHighRate(fFormat)) {
        fLow |= (Digit(fText, 9) & 0x3) << 8;
        fLow |= (Digit(fText, 10) & 0xF);
        return;
    }
    // The frame tens field has two bits and cannot hold 4 or 5, so high rates store the pair
    // number and a flag for the second frame. At 60 fps frame 59 gives pair 29 (0x209) with the
    // flag in bit 27.
    const uint32_t rate = InfoOf(fFormat).framesPerSecond;
    uint32_t f = 10 * Digit(fText, 9) + Digit(fText, 10);
    if (f >= rate)
        f = rate - 1;
    fSecondFrameOfPair = f & 1;
    if (fFormat == HXR5_TCFORMAT_50FPS)
        fHigh |= fSecondFrameOfPair << 27;
    else
        fLow |= fSecondFrameOfPair << 27;
    const uint32_t pair = f / 2;
    fLow |= ((pair / 10) & 0x3) << 8;
    fLow |= (pair % 10) & 0xF;
}

void CRP188::SetDropFrame(bool dropFrame) {
    // Changes only the flag and bit 10; text, format and frame number stay. The next SetRP188 sets
    // the flag from the format again.
    fDropFrame = dropFrame;
    if (dropFrame)
        fLow |= 1u << 10;
    else
        fLow &= ~(1u << 10);
}

bool CRP188::GetRP188Registers(HXR5RP188& registers) const {
    // The output is overwritten on failure too, so no earlier words remain in it.
    registers = fValid ? HXR5RP188(fDBB, fLow, fHigh) : HXR5RP188();
    return fValid;
}
