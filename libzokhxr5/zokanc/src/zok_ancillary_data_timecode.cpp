/*
 * Keeps a time code as eight time digits and eight binary groups, indexed from frame units up to
 * hour tens, and converts it to and from clock values, frame counts and printed text. Flags live
 * in the digit bytes, in bits that kDigitMasks leaves out, so writes go through a mask that
 * preserves the rest of the byte. SetTimecode passes its clock values on to SetTime, which splits
 * them into digits; GetTimecode takes the same way back. The format decides where some flags sit
 * and whether frames are counted in pairs, so reading needs the same format as writing.
 */
#include "zok_ancillary_data_timecode.h"

#include <cstring>

#include "hxr5_hex.h"

namespace {

// Data bits of each time digit, frame units first.
constexpr uint8_t kDigitMasks[8] = {0x0F, 0x03, 0x0F, 0x07, 0x0F, 0x07, 0x0F, 0x03};
// Frames per second of each format.
constexpr uint32_t kFramesPerSecond[] = {0, 60, 50, 48, 30, 25, 24};

// These two rates place the field ID flag and binary group flags 0 and 2 in other digits than the
// remaining formats do.
bool IsPalFamily(ZOKAncTimecodeFormat format) {
    return format == ZOKAncTimecodeFormat_50fps || format == ZOKAncTimecodeFormat_25fps;
}

// Depends on the enum order 60, 50, 48, the same order as kFramesPerSecond. At these rates the
// digits hold the number of a frame pair and the field ID flag tells which frame of the pair is
// meant.
bool CountsFramePairs(ZOKAncTimecodeFormat format) {
    return format >= ZOKAncTimecodeFormat_60fps && format <= ZOKAncTimecodeFormat_48fps;
}

// The division is done in double, so a zero scale gives infinity or NaN instead of an integer
// trap. Callers that test !(fps < 60.5) refuse both.
double FramesPerSecond(const ZOKTimeBase& timeBase) {
    int64_t rate = 0;
    int64_t scale = 0;
    timeBase.GetFrameRate(&rate, &scale);
    return double(rate) / double(scale);
}

}  // namespace

ZOKAncillaryData_Timecode::ZOKAncillaryData_Timecode() : fTimeDigits{}, fBinaryGroups{} {}

// Takes over the base packet but starts with zero digits and groups; they stay zero until they are
// set or a derived class decodes the payload.
ZOKAncillaryData_Timecode::ZOKAncillaryData_Timecode(const ZOKAncillaryData* source)
    : ZOKAncillaryData(source), fTimeDigits{}, fBinaryGroups{} {}

void ZOKAncillaryData_Timecode::Clear() {
    ZOKAncillaryData::Clear();
    std::memset(fTimeDigits, 0, sizeof fTimeDigits);
    std::memset(fBinaryGroups, 0, sizeof fBinaryGroups);
}

// The copy is allocated with new and belongs to the caller. Unlike the constructor from a base
// packet, it keeps digits, flags and groups.
ZOKAncillaryData* ZOKAncillaryData_Timecode::Clone() const { return new ZOKAncillaryData_Timecode(*this); }

ZOKStatus ZOKAncillaryData_Timecode::SetTimeDigit(uint8_t index, uint8_t value, uint8_t mask) {
    if (index >= kDigitCount)
        return ZOK_STATUS_RANGE;
    // Replaces just the bits in mask. If digit 1 holds the drop-frame bit 0x04, writing 2 with
    // mask 0x03 gives 0x06, so the flag survives.
    fTimeDigits[index] = uint8_t((value & mask) | (fTimeDigits[index] & ~mask));
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode::GetTimeDigit(uint8_t index, uint8_t& value, uint8_t mask) const {
    if (index >= kDigitCount)
        return ZOK_STATUS_RANGE;
    value = fTimeDigits[index] & mask;
    return ZOK_STATUS_SUCCESS;
}

// Bits outside a digit's mask are cut off without an error: a frame tens value of 5 is stored as
// 1. Flags already in the bytes are kept.
ZOKStatus ZOKAncillaryData_Timecode::SetTimeDigits(uint8_t hourTens, uint8_t hourUnits, uint8_t minuteTens,
                                                   uint8_t minuteUnits, uint8_t secondTens, uint8_t secondUnits,
                                                   uint8_t frameTens, uint8_t frameUnits) {
    // Parameters run from hours down to frames while storage runs the other way, so this table
    // must stay in step with kDigitMasks.
    const uint8_t values[8] = {frameUnits,  frameTens,  secondUnits, secondTens,
                               minuteUnits, minuteTens, hourUnits,   hourTens};
    // The test comes before the decrement, so the unsigned index visits 7 down to 0 and then
    // stops.
    for (uint8_t i = kDigitCount; i-- > 0;)
        SetTimeDigit(i, values[i], kDigitMasks[i]);
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode::GetTimeDigits(uint8_t& hourTens, uint8_t& hourUnits, uint8_t& minuteTens,
                                                   uint8_t& minuteUnits, uint8_t& secondTens, uint8_t& secondUnits,
                                                   uint8_t& frameTens, uint8_t& frameUnits) const {
    uint8_t* outs[8] = {&frameUnits,  &frameTens,  &secondUnits, &secondTens,
                        &minuteUnits, &minuteTens, &hourUnits,   &hourTens};
    for (uint8_t i = 0; i < kDigitCount; ++i)
        GetTimeDigit(i, *outs[i], kDigitMasks[i]);
    return ZOK_STATUS_SUCCESS;
}

// Takes frames at the format's full rate, 0 to 59 at 60 frames. Everything is checked before the
// first write, so a refused call leaves the stored time as it was.
ZOKStatus ZOKAncillaryData_Timecode::SetTime(ZOKAncTimecodeFormat format, uint32_t hours, uint32_t minutes,
                                             uint32_t seconds, uint32_t frames) {
    // The format bounds have to come before the table lookup: the || chain stops at the first true
    // test, which keeps an out-of-range format from indexing kFramesPerSecond.
    if (format < ZOKAncTimecodeFormat_60fps || format > ZOKAncTimecodeFormat_Last || hours >= 24 || minutes >= 60 ||
        seconds >= 60 || frames >= kFramesPerSecond[format])
        return ZOK_STATUS_RANGE;
    // Frame 59 at 60 frames a second is odd, so the flag is set and 59 / 2 = 29 goes into the
    // digits. The flag must be taken before the halving. At 30, 25 and 24 the flag is left alone.
    if (CountsFramePairs(format)) {
        SetFieldIdFlag((frames & 1) != 0, format);
        frames /= 2;
    }
    return SetTimeDigits(uint8_t(hours / 10), uint8_t(hours % 10), uint8_t(minutes / 10), uint8_t(minutes % 10),
                         uint8_t(seconds / 10), uint8_t(seconds % 10), uint8_t(frames / 10), uint8_t(frames % 10));
}

// Masks the flags out of each digit, then joins tens and units. The digits are not checked against
// the format's range, and the return value is success in every case.
ZOKStatus ZOKAncillaryData_Timecode::GetTime(ZOKAncTimecodeFormat format, uint32_t& hours, uint32_t& minutes,
                                             uint32_t& seconds, uint32_t& frames) const {
    uint8_t d[8];
    for (uint8_t i = 0; i < kDigitCount; ++i)
        d[i] = fTimeDigits[i] & kDigitMasks[i];
    hours = d[7] * 10u + d[6];
    minutes = d[5] * 10u + d[4];
    seconds = d[3] * 10u + d[2];
    frames = d[1] * 10u + d[0];
    if (CountsFramePairs(format)) {
        bool fieldId = false;
        GetFieldIdFlag(fieldId, format);
        // Reverses the split in SetTime: pair 29 with the flag set gives 29 * 2 + 1 = 59.
        frames = frames * 2 + (fieldId ? 1 : 0);
    }
    return ZOK_STATUS_SUCCESS;
}

// Unpacks a frame count with the given drop-frame numbering. At 29.97 with drop frame, count 1800
// becomes 00:01:00:02, because the numbers 00 and 01 are skipped at that minute.
ZOKStatus ZOKAncillaryData_Timecode::SetTimecode(const ZOKTimeCode& timeCode, const ZOKTimeBase& timeBase,
                                                 bool dropFrame) {
    // ST 12-1 counts at most 60 frames a second (30 frame pairs).
    if (!(FramesPerSecond(timeBase) < 60.5))
        return ZOK_STATUS_RANGE;
    uint32_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    // Frames at the time base's own rate; the format splits them into pairs.
    ZOKTimeCode::HmsfFromFrames(&hours, &minutes, &seconds, &frames, timeCode.frameCount, timeBase, dropFrame, false);
    // The format comes from rate bands while the frame number follows the real rate. At 26 frames
    // a second the format is 25, so frame 25 is refused by SetTime.
    const ZOKAncTimecodeFormat format = TimeFormatFromTimeBase(timeBase);
    const ZOKStatus status = SetTime(format, hours, minutes, seconds, frames);
    if (ZOK_FAILURE(status))
        return status;
    // Written after SetTime has succeeded, so a refused time leaves the old flag in place as well.
    return SetDropFrameFlag(dropFrame, format);
}

// The drop-frame choice comes from the stored flag, not from the caller, so the flag must have
// been set or decoded beforehand. A rate that is refused leaves timeCode unchanged.
ZOKStatus ZOKAncillaryData_Timecode::GetTimecode(ZOKTimeCode& timeCode, const ZOKTimeBase& timeBase) const {
    if (!(FramesPerSecond(timeBase) < 60.5))
        return ZOK_STATUS_RANGE;
    const ZOKAncTimecodeFormat format = TimeFormatFromTimeBase(timeBase);
    uint32_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    GetTime(format, hours, minutes, seconds, frames);
    bool dropFrame = false;
    GetDropFrameFlag(dropFrame, format);
    timeCode.frameCount = ZOKTimeCode::FramesFromHmsf(hours, minutes, seconds, frames, timeBase, dropFrame, false);
    return ZOK_STATUS_SUCCESS;
}

// Groups have their own array and share no bytes with flags; the mask again leaves the unselected
// bits alone.
ZOKStatus ZOKAncillaryData_Timecode::SetBinaryGroup(uint8_t index, uint8_t value, uint8_t mask) {
    if (index >= kDigitCount)
        return ZOK_STATUS_RANGE;
    fBinaryGroups[index] = uint8_t((value & mask) | (fBinaryGroups[index] & ~mask));
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode::GetBinaryGroup(uint8_t index, uint8_t& value, uint8_t mask) const {
    if (index >= kDigitCount)
        return ZOK_STATUS_RANGE;
    value = fBinaryGroups[index] & mask;
    return ZOK_STATUS_SUCCESS;
}

// Arguments run from group 8 down to 1, and group 1 is stored at index 0. Just the low four bits
// count, so 0x11 is stored as 1.
ZOKStatus ZOKAncillaryData_Timecode::SetBinaryGroups(uint8_t g8, uint8_t g7, uint8_t g6, uint8_t g5, uint8_t g4,
                                                     uint8_t g3, uint8_t g2, uint8_t g1) {
    const uint8_t values[8] = {g1, g2, g3, g4, g5, g6, g7, g8};
    for (uint8_t i = 0; i < kDigitCount; ++i)
        SetBinaryGroup(i, values[i], 0x0F);
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode::GetBinaryGroups(uint8_t& g8, uint8_t& g7, uint8_t& g6, uint8_t& g5, uint8_t& g4,
                                                     uint8_t& g3, uint8_t& g2, uint8_t& g1) const {
    uint8_t* outs[8] = {&g1, &g2, &g3, &g4, &g5, &g6, &g7, &g8};
    for (uint8_t i = 0; i < kDigitCount; ++i)
        GetBinaryGroup(i, *outs[i], 0x0F);
    return ZOK_STATUS_SUCCESS;
}

// The bit belongs to the hour tens at 25 and 50 frames and to the second tens otherwise.
ZOKAncillaryData_Timecode::FlagBit ZOKAncillaryData_Timecode::FieldIdBit(ZOKAncTimecodeFormat format) {
    return IsPalFamily(format) ? FlagBit{7, 0x08} : FlagBit{3, 0x08};
}

// The flag number indexes the tables unchecked and must be 0 to 2. Digit 3, bit 0x08 is flag 0 at
// 25 and 50 frames but the field ID at other rates, and digit 7, bit 0x08 swaps the other way, so
// the wrong format reads one flag as another.
ZOKAncillaryData_Timecode::FlagBit ZOKAncillaryData_Timecode::BinaryGroupFlagBit(uint32_t flag,
                                                                                 ZOKAncTimecodeFormat format) {
    // Flags 0, 1, 2 at their digit and bit: other rates / 25 and 50 frames.
    static constexpr FlagBit kOther[3] = {{5, 0x08}, {7, 0x04}, {7, 0x08}};
    static constexpr FlagBit kPal[3] = {{3, 0x08}, {7, 0x04}, {5, 0x08}};
    return IsPalFamily(format) ? kPal[flag] : kOther[flag];
}

// Using the flag's own bit as the mask leaves the digit value and neighbouring flags in that byte
// untouched.
ZOKStatus ZOKAncillaryData_Timecode::SetFlag(FlagBit bit, bool flag) {
    return SetTimeDigit(bit.digit, flag ? bit.mask : 0, bit.mask);
}

// The Unknown format passes the check and uses the positions of the rates other than 25 and 50;
// only values above Last are refused.
ZOKStatus ZOKAncillaryData_Timecode::SetFieldIdFlag(bool flag, ZOKAncTimecodeFormat format) {
    if (format > ZOKAncTimecodeFormat_Last)
        return ZOK_STATUS_RANGE;
    return SetFlag(FieldIdBit(format), flag);
}

ZOKStatus ZOKAncillaryData_Timecode::GetFieldIdFlag(bool& flag, ZOKAncTimecodeFormat format) const {
    if (format > ZOKAncTimecodeFormat_Last)
        return ZOK_STATUS_RANGE;
    flag = GetFlagBit(FieldIdBit(format));
    return ZOK_STATUS_SUCCESS;
}

// This flag sits in the frame tens digit at every rate, so the format is merely range-checked. The
// colour frame flag beside it works the same way.
ZOKStatus ZOKAncillaryData_Timecode::SetDropFrameFlag(bool flag, ZOKAncTimecodeFormat format) {
    if (format > ZOKAncTimecodeFormat_Last)
        return ZOK_STATUS_RANGE;
    return SetFlag({1, 0x04}, flag);
}

ZOKStatus ZOKAncillaryData_Timecode::GetDropFrameFlag(bool& flag, ZOKAncTimecodeFormat format) const {
    if (format > ZOKAncTimecodeFormat_Last)
        return ZOK_STATUS_RANGE;
    flag = GetFlagBit({1, 0x04});
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode::SetColorFrameFlag(bool flag, ZOKAncTimecodeFormat format) {
    if (format > ZOKAncTimecodeFormat_Last)
        return ZOK_STATUS_RANGE;
    return SetFlag({1, 0x08}, flag);
}

ZOKStatus ZOKAncillaryData_Timecode::GetColorFrameFlag(bool& flag, ZOKAncTimecodeFormat format) const {
    if (format > ZOKAncTimecodeFormat_Last)
        return ZOK_STATUS_RANGE;
    flag = GetFlagBit({1, 0x08});
    return ZOK_STATUS_SUCCESS;
}

// Bits 0 to 2 of flags go to three separate positions, and higher bits are ignored. A value of 4
// sets digit 7, bit 0x08 at 30 frames, but digit 5, bit 0x08 at 25.
ZOKStatus ZOKAncillaryData_Timecode::SetBinaryGroupFlag(uint8_t flags, ZOKAncTimecodeFormat format) {
    if (format > ZOKAncTimecodeFormat_Last)
        return ZOK_STATUS_RANGE;
    for (uint32_t i = 0; i < 3; ++i)
        SetFlag(BinaryGroupFlagBit(i, format), (flags >> i) & 1);
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData_Timecode::GetBinaryGroupFlag(uint8_t& flags, ZOKAncTimecodeFormat format) const {
    if (format > ZOKAncTimecodeFormat_Last)
        return ZOK_STATUS_RANGE;
    // Cleared first because the loop ORs the bits in; a refused format returns earlier and leaves
    // the caller's value as it was.
    flags = 0;
    for (uint32_t i = 0; i < 3; ++i)
        flags |= uint8_t(GetFlagBit(BinaryGroupFlagBit(i, format)) << i);
    return ZOK_STATUS_SUCCESS;
}

// Prints the stored digits without flags, hours first, with a colon after digits 6, 4 and 2. At
// paired rates the last field is the pair: frame 59 at 60 frames a second shows as 29.
std::string ZOKAncillaryData_Timecode::TimecodeString() const {
    std::string text;
    for (int i = 7; i >= 0; --i) {
        text += std::to_string(fTimeDigits[i] & kDigitMasks[i]);
        if (i % 2 == 0 && i > 0)
            text += ":";
    }
    return text;
}

// Each limit lies between two nominal rates, so 23.976 and 29.97 fall in with 24 and 30. There is
// no failure value: 15 becomes 24 and 120 becomes 60, which is why SetTimecode and GetTimecode
// test the rate themselves.
ZOKAncTimecodeFormat ZOKAncillaryData_Timecode::TimeFormatFromTimeBase(const ZOKTimeBase& timeBase) {
    const double fps = FramesPerSecond(timeBase);
    if (fps < 24.5)
        return ZOKAncTimecodeFormat_24fps;
    if (fps < 28)
        return ZOKAncTimecodeFormat_25fps;
    if (fps < 35)
        return ZOKAncTimecodeFormat_30fps;
    if (fps < 49)
        return ZOKAncTimecodeFormat_48fps;
    if (fps < 55)
        return ZOKAncTimecodeFormat_50fps;
    return ZOKAncTimecodeFormat_60fps;
}

// Passing Unknown selects the flag positions of the rates other than 25 and 50. The text starts
// with a newline because the base listing ends without one, and it ends without one itself.
std::ostream& ZOKAncillaryData_Timecode::PrintTimecodeLines(std::ostream& out) const {
    bool fieldId = false, drop = false, color = false;
    uint8_t bgFlags = 0;
    GetFieldIdFlag(fieldId, ZOKAncTimecodeFormat_Unknown);
    GetDropFrameFlag(drop, ZOKAncTimecodeFormat_Unknown);
    GetColorFrameFlag(color, ZOKAncTimecodeFormat_Unknown);
    GetBinaryGroupFlag(bgFlags, ZOKAncTimecodeFormat_Unknown);
    out << "\nBase Timecode Info:\nTime: " << TimecodeString() << "\nField ID Flag: " << (fieldId ? "f1" : "f0")
        << "\nDrop Frame Flag: " << (drop ? "Drop" : "Non-drop") << "\nColor Frame: " << (color ? "On" : "Off")
        << "\nBinary Group: ";
    for (int i = 7; i >= 0; --i) {
        out << HXR5Hex(fBinaryGroups[i] & 0x0F, 1);
        if (i % 2 == 0 && i > 0)
            out << ":";
    }
    out << "\nBG Flag: 0x" << HXR5Hex(bgFlags, 2);
    return out;
}

// The base listing is asked not to dump the payload, so that the dump can follow the time code
// lines.
std::ostream& ZOKAncillaryData_Timecode::Print(std::ostream& out, bool dumpPayload) const {
    PrintClassHeader(out);
    ZOKAncillaryData::Print(out, false);
    PrintTimecodeLines(out);
    if (dumpPayload) {
        out << "\n";
        DumpPayload(out);
    }
    return out;
}
