// CHXR5CardVideo: the up/down/cross converter, the processing amplifier, the
// analog video stages and the stereo compressor: one register field per
// setting (the table in hxr5_converter_fields.h), and the conversion mode and
// analog-output selection, each spread over several fields.
#include <array>

#include "chxr5_card_video.h"
#include "hxr5_video_conversions.h"

namespace {

// The field list is expanded twice, here into indexes and below into table rows. Both come out in
// the order of the list, so an enumerator always selects its own row, and the closing count gives
// the size of the table.
enum ConverterField : uint32_t {
#define HXR5_FIELD_ENUMERATOR(name, reg, mask, shift) kField##name,
    HXR5_CONVERTER_FIELDS(HXR5_FIELD_ENUMERATOR)
#undef HXR5_FIELD_ENUMERATOR
        kConverterFieldCount
};

constexpr std::array<HXR5RegisterField, kConverterFieldCount> kConverterFields = {{
#define HXR5_FIELD_ROW(name, reg, mask, shift) {reg, mask, shift},
    HXR5_CONVERTER_FIELDS(HXR5_FIELD_ROW)
#undef HXR5_FIELD_ROW
}};

constexpr uint32_t kUFCClockBit = 31;

// The converter standards and flags of conversion modes 0..30.
struct ConversionModeFields {
    // Pulldown and psf are flags of 0 or 1; the two standards are codes written to the converter
    // fields unchanged.
    uint8_t inStandard, outStandard, pulldown, psf;
};
// The index is the mode. Several modes share a row, for example 0, 11, 13, 14 and 16, so the
// registers alone cannot tell which of them was set.
constexpr std::array<ConversionModeFields, 31> kConversionModes = {{
    {0, 2, 0, 0}, {0, 3, 0, 0}, {1, 2, 0, 0}, {1, 3, 0, 0}, {2, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 0, 0}, {3, 1, 0, 0},
    {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 2, 0, 0}, {0, 2, 1, 0}, {0, 2, 0, 0}, {0, 2, 0, 0}, {0, 2, 1, 0},
    {0, 2, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {2, 2, 0, 0},
    {3, 3, 0, 0}, {2, 2, 0, 1}, {3, 3, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {4, 1, 0, 0},
}};
// Reported when no mode matches. It lies outside the table, so passing it back to
// SetConversionMode is refused.
constexpr uint32_t kNoConversionMode = 37;

// The two analog-output fields of selections 0..14: bits 21-24, bits 13-15.
struct AnalogOutFields {
    uint8_t bits21To24, bits13To15;
};
// Selections 9 and 10 share the pair 12, 0, and 12 and 13 share 8, 0.
constexpr std::array<AnalogOutFields, 15> kAnalogOutSelections = {{
    {12, 2},
    {8, 2},
    {9, 2},
    {10, 2},
    {1, 2},
    {2, 2},
    {12, 3},
    {8, 3},
    {0, 3},
    {12, 0},
    {12, 0},
    {12, 1},
    {8, 0},
    {8, 0},
    {8, 1},
}};

}  // namespace

// The field must be a ConverterField enumerator below the count, since it indexes the table
// without a check.
bool CHXR5CardVideo::SetConverterField(uint32_t field, uint32_t value) {
    const HXR5RegisterField& f = kConverterFields[field];
    return WriteRegister(f.registerNumber, value, f.mask, f.shift);
}

bool CHXR5CardVideo::GetConverterField(uint32_t field, uint32_t& value) {
    const HXR5RegisterField& f = kConverterFields[field];
    return ReadField(f.registerNumber, f.mask, f.shift, value);
}

// Defines a setter and a getter for each entry of the field list. A new entry gets its enumerator,
// table row and accessor bodies from the list, and the class has to declare the two methods.
#define HXR5_FIELD_ACCESSORS(name, reg, mask, shift)                                                  \
    bool CHXR5CardVideo::Set##name(uint32_t value) { return SetConverterField(kField##name, value); } \
    bool CHXR5CardVideo::Get##name(uint32_t& value) { return GetConverterField(kField##name, value); }
HXR5_CONVERTER_FIELDS(HXR5_FIELD_ACCESSORS)
#undef HXR5_FIELD_ACCESSORS

bool CHXR5CardVideo::SetUFCClock(bool on) { return WriteBit(kRegConversionControl, kUFCClockBit, on); }
bool CHXR5CardVideo::GetUFCClock(bool& on) { return ReadBit(kRegConversionControl, kUFCClockBit, on); }

// Every field is written even after one fails; the result says whether all were.
bool CHXR5CardVideo::SetConversionMode(HXR5ConversionMode mode) {
    // Modes above 30 are refused before any field is written.
    if (mode >= kConversionModes.size())
        return false;
    const ConversionModeFields& fields = kConversionModes[mode];
    bool ok = SetConverterInStandard(fields.inStandard);
    // The call stands before "&& ok" on purpose: the other way round, an earlier failure would
    // skip the write.
    ok = SetConverterOutStandard(fields.outStandard) && ok;
    // The frame rates, taken from the mode's input and output formats, are written only on cards
    // with exactly two converters.
    if (GetNumSupported(kCountUpDownConverters) == 2) {
        ok = SetConverterInRate(HXR5VideoFormatToFrameRate(HXR5ConversionModeToInputFormat(mode))) && ok;
        ok = SetConverterOutRate(HXR5VideoFormatToFrameRate(HXR5ConversionModeToOutputFormat(mode))) && ok;
    }
    ok = SetConverterPulldown(fields.pulldown) && ok;
    ok = SetConverterOutPsF(fields.psf) && ok;
    return ok;
}

bool CHXR5CardVideo::GetConversionMode(HXR5ConversionMode& mode) {
    // Set before the reads, so a failed read also reports no mode.
    mode = HXR5ConversionMode(kNoConversionMode);
    uint32_t in = 0, out = 0;
    if (!GetConverterInStandard(in) || !GetConverterOutStandard(out))
        return false;
    struct Row {
        uint32_t in, out, mode;
    };
    // Only the two standards are compared; pulldown and psf are not read. Mode 12 therefore reads
    // back as 0 and mode 25 as 23. The pairs are distinct, so at most one row matches.
    constexpr Row kRows[] = {{0, 2, 0},  {0, 3, 1}, {1, 2, 2}, {1, 3, 3},  {2, 0, 4}, {2, 1, 5},
                             {2, 2, 23}, {3, 0, 6}, {3, 1, 7}, {3, 3, 24}, {4, 1, 30}};
    for (const Row& row : kRows)
        if (row.in == in && row.out == out)
            mode = HXR5ConversionMode(row.mode);
    // The result depends on the input standard alone. A pair without a row, such as 1 and 0 from
    // mode 8, returns true with mode 37.
    return in <= 4;
}

bool CHXR5CardVideo::SetAnalogOutSelection(uint32_t selection) {
    if (selection >= kAnalogOutSelections.size())
        return false;
    const AnalogOutFields& fields = kAnalogOutSelections[selection];
    // Unlike the conversion mode, this stops at the first failure, so bits 13-15 are not written
    // if bits 21-24 could not be.
    return SetAnalogOutBits21To24(fields.bits21To24) && SetAnalogOutBits13To15(fields.bits13To15);
}

bool CHXR5CardVideo::GetAnalogOutSelection(uint32_t& selection) {
    uint32_t high = 0, low = 0;
    if (!GetAnalogOutBits21To24(high) || !GetAnalogOutBits13To15(low))
        return false;
    // The scan goes upward, so selection 10 reads back as 9 and 13 as 12. If no pair matches, the
    // caller's value is left unchanged.
    for (uint32_t candidate = 0; candidate < kAnalogOutSelections.size(); ++candidate)
        if (kAnalogOutSelections[candidate].bits21To24 == high && kAnalogOutSelections[candidate].bits13To15 == low) {
            selection = candidate;  // the lower of two that share a pair
            return true;
        }
    return false;
}
