/*
 * Converts between video formats, standards, frame geometries, frame rates and related enums. The
 * format tables are written as compact groups of ranges and expanded at compile time into arrays
 * indexed by format value, so a lookup at run time is a bounds check and one read. Values that are
 * out of range or have no entry give an invalid or unknown result, zero, an empty set or the input
 * itself, depending on the function. The geometry functions share one family table, in which any
 * member leads to the whole family.
 */
#include "hxr5_video_conversions.h"

#include "hxr5_number_set.h"

#include <array>
#include <iterator>
#include <string_view>

namespace {

// Video format values run 0..414.
constexpr size_t kNumFormats = 415;

// A result and the video formats that give it.
struct FormatGroup {
    // Enum value stored for each format of the group; it is narrowed to 16 bits in the map.
    uint32_t result;
    // Comma-separated values and inclusive ranges, as in "1-3, 6-12".
    std::string_view formats;
};

// A lookup array over all format values built from groups; each format may be
// in one group at most, every other format gives the fallback.
template <size_t G>
consteval std::array<uint16_t, kNumFormats> MapFormats(const FormatGroup (&groups)[G], uint16_t fallback) {
    std::array<uint16_t, kNumFormats> map{};
    HXR5NumberSet<kNumFormats> seen;
    // Filled before the groups are applied, so a format that no group lists keeps the fallback and
    // not 0, which is a real standard and a real geometry.
    for (uint16_t& v : map)
        v = fallback;
    for (const FormatGroup& g : groups) {
        const auto formats = HXR5NumberSet<kNumFormats>::Parse(g.formats);
        // The function runs only at compile time, so reaching this throw stops the build. Without
        // the check, the later group would silently win.
        if (formats.Intersects(seen))
            throw "format map: a format is listed twice";
        seen = seen.Union(formats);
        for (uint32_t f = 0; f < kNumFormats; ++f) {
            if (formats.Contains(f))
                map[f] = static_cast<uint16_t>(g.result);
        }
    }
    return map;
}

// Gives picture geometries only; the VANC forms of each come from kFamilyOf.
constexpr FormatGroup kGeometryGroups[] = {
    {0, "1-3, 6-12, 18-20, 23-25, 28-30"},
    {1, "4-5, 17, 21-22"},
    {2, "32, 34-36"},
    {3, "33, 37"},
    {10, "13-16, 26-27, 110-121"},
    {11, "64-68"},
    {16, "80-85, 92-95, 100-102, 200-215, 300-302"},
    {17, "86-91, 96-99, 103-109, 250-271, 303-307"},
    {18, "350-360"},
    {19, "400-414"},
};

// Rate 0 has no group, since formats without a rate get the fallback.
constexpr FormatGroup kFrameRateGroups[] = {
    {1, "5, 25, 102, 105, 110, 212, 264, 357, 409"},
    {2, "4, 24, 101, 104, 111, 211, 263, 356, 408"},
    {3, "3, 9, 20, 30, 93, 95, 97, 99, 113, 121, 207, 209, 215, 257, 259, 271, 302, 305, 354, 360, 404, 414"},
    {4, "2, 8, 19, 29, 32, 36, 92, 94, 96, 98, 112, 120, 206, 208, 214, 256, 258, 270, 301, 304, 353, 359, 403, 413"},
    {5,
     "1, 10, 18, 22, 26-28, 33, 37, 68, 82, 85, 88, 91, 119, 202, 205, 213, 252, 255, 269, 300, 303, 352, 358, 402, "
     "412"},
    {6, "7, 12, 14, 16, 35, 67, 81, 84, 87, 90, 118, 201, 204, 251, 254, 268, 307, 351, 401, 411"},
    {7, "6, 11, 13, 15, 21, 34, 66, 80, 83, 86, 89, 117, 200, 203, 250, 253, 267, 306, 350, 400, 410"},
    {8, "17, 23, 100, 103, 114, 210, 262, 355, 407"},
    {9, "107, 116, 261, 406"},
    {10, "106, 115, 260, 405"},
    {11, "109, 266"},
    {12, "108, 265"},
    {13, "65"},
    {14, "64"},
};

// Valid formats not listed (213-215, 267-271, 300-307, 358-360, 410-414) have no standard.
constexpr FormatGroup kStandardGroups[] = {
    {0, "1-3, 6-7, 18-20, 28-30, 117-121"},
    {1, "4-5, 17, 21-22"},
    {2, "32, 34-36"},
    {3, "33, 37"},
    {4, "8-12, 23-25"},
    {5, "64-68"},
    {6, "13-14, 26, 110-116"},
    {7, "15-16, 27"},
    {8, "80-85, 92-95, 200-209"},
    {9, "86-91, 96-99, 106-107, 250-261"},
    {10, "100-102, 210-212"},
    {11, "103-105, 108-109, 262-266"},
    {12, "350-357"},
    {13, "400-409"},
};

// Each map has its own fallback, the value its lookup function also returns for a format beyond
// the array.
constexpr auto kFormatGeometry = MapFormats(kGeometryGroups, HXR5_FG_INVALID);
constexpr auto kFormatFrameRate = MapFormats(kFrameRateGroups, HXR5_FRAMERATE_UNKNOWN);
constexpr auto kFormatStandard = MapFormats(kStandardGroups, HXR5_STANDARD_INVALID);

// An HD format and its four-times-larger forms in the second and first series.
struct QuadForm {
    uint16_t format;
    // Result when the caller does not ask for the first series.
    uint16_t secondSeries;
    // Result when firstSeries is set.
    uint16_t firstSeries;
};

// Format 2, for example, becomes 208 in the second series and 94 in the first.
constexpr QuadForm kQuadForms[] = {
    {2, 208, 94},    {3, 209, 95},    {6, 200, 80},    {7, 201, 81},    {8, 206, 92},    {9, 207, 93},
    {10, 205, 85},   {11, 203, 83},   {12, 204, 84},   {13, 253, 89},   {14, 254, 90},   {15, 250, 86},
    {16, 251, 87},   {18, 213, 300},  {19, 214, 301},  {20, 215, 302},  {23, 210, 100},  {24, 211, 101},
    {25, 212, 102},  {26, 255, 91},   {27, 252, 88},   {28, 202, 82},   {110, 264, 105}, {111, 263, 104},
    {112, 256, 96},  {113, 257, 97},  {114, 262, 103}, {115, 260, 106}, {116, 261, 107}, {117, 267, 306},
    {118, 268, 307}, {119, 269, 303}, {120, 270, 304}, {121, 271, 305},
};

// A run of second-series formats and the first of the UHD2/8K formats they map to, in order.
struct QuadRun {
    uint16_t first;
    // Inclusive, so the run 203 to 207 covers five formats.
    uint16_t last;
    // Later formats of the run count up from here: 205 is two past 203 and maps to 352.
    uint16_t target;
};

constexpr QuadRun kQuadRuns[] = {
    {203, 207, 350}, {210, 215, 355}, {253, 257, 400}, {260, 264, 405}, {267, 271, 410},
};

// Both series by format value; 0 where a format has no larger form.
constexpr auto kQuadSized = [] {
    // Slot 0 holds the second series and slot 1 the first, which is the order the lookup's index
    // expects. The zeros set here mark formats without a larger form.
    std::array<std::array<uint16_t, 2>, kNumFormats> map{};
    for (const QuadForm& q : kQuadForms)
        map[q.format] = {q.secondSeries, q.firstSeries};
    for (const QuadRun& r : kQuadRuns) {
        for (uint16_t f = r.first; f <= r.last; ++f) {
            const uint16_t target = static_cast<uint16_t>(r.target + (f - r.first));
            // Both slots get the same target, because the choice of series makes no difference at
            // this size.
            map[f] = {target, target};
        }
    }
    return map;
}();

// Converter modes 0..30: source and destination format.
constexpr std::array<std::array<uint16_t, 2>, 31> kConversionFormats = {{
    {2, 32}, {1, 33},  {4, 32},  {17, 33}, {32, 2},  {32, 4}, {33, 1}, {33, 17}, {17, 1}, {4, 2},  {5, 3},
    {6, 34}, {6, 32},  {0, 0},   {0, 0},   {0, 0},   {0, 0},  {1, 17}, {2, 4},   {3, 5},  {6, 21}, {21, 6},
    {34, 6}, {32, 32}, {33, 33}, {32, 36}, {33, 37}, {1, 28}, {2, 29}, {3, 30},  {9, 5},
}};

// Geometry families by member 0..19: the picture geometry, its tall and its
// taller VANC form. The quad geometries have no VANC forms.
struct GeometryFamily {
    // The form without VANC lines, and the one every member is normalized to.
    uint8_t picture;
    uint8_t tall;
    // Equal to tall where the family has only one VANC form, as for geometry 1, where both are 9.
    uint8_t taller;
};

// Each member repeats its family's row, so no search is needed: 0, 4 and 8 all hold {0, 8, 4}.
constexpr GeometryFamily kFamilyOf[] = {
    {0, 8, 4},   {1, 9, 9},    {2, 6, 14},   {3, 7, 15},   {0, 8, 4},     // 0..4
    {10, 13, 5}, {2, 6, 14},   {3, 7, 15},   {0, 8, 4},    {1, 9, 9},     // 5..9
    {10, 13, 5}, {11, 12, 12}, {11, 12, 12}, {10, 13, 5},  {2, 6, 14},    // 10..14
    {3, 7, 15},  {16, 16, 16}, {17, 17, 17}, {18, 18, 18}, {19, 19, 19},  // 15..19
};
// Every valid geometry needs a row, because the functions below index the table after checking
// only against HXR5_FG_INVALID.
static_assert(std::size(kFamilyOf) == HXR5_FG_INVALID);

// Frames per second times 100, indexed by the frame rate value; entry 0 is for the unknown rate.
constexpr uint32_t kHundredths[] = {0,    6000,  5994,  3000, 2997, 2500, 2400, 2398, 5000, 4800,
                                    4795, 12000, 11988, 1500, 1498, 1900, 1898, 1800, 1798};

template <typename Enum>
Enum FormatLookup(const std::array<uint16_t, kNumFormats>& map, HXR5VideoFormat format, Enum fallback) {
    // The check has to come first, as the format may be any number and the array has no entry past
    // 414.
    return format < kNumFormats ? static_cast<Enum>(map[format]) : fallback;
}

}  // namespace

// Goes up one size per call: 1920x1080 becomes 4x1920x1080, and a second call gives 4x3840x2160.
// Geometries with no larger form, VANC forms among them, come back unchanged.
HXR5FrameGeometry HXR5GeometryToQuadGeometry(HXR5FrameGeometry geometry) {
    switch (geometry) {
    case HXR5_FG_1920x1080: return HXR5_FG_4x1920x1080;
    case HXR5_FG_2048x1080: return HXR5_FG_4x2048x1080;
    case HXR5_FG_4x1920x1080: return HXR5_FG_4x3840x2160;
    case HXR5_FG_4x2048x1080: return HXR5_FG_4x4096x2160;
    default: return geometry;
    }
}

// Goes down one size per call and undoes HXR5GeometryToQuadGeometry for the four pairs listed
// there.
HXR5FrameGeometry HXR5QuadGeometryToGeometry(HXR5FrameGeometry geometry) {
    switch (geometry) {
    case HXR5_FG_4x1920x1080: return HXR5_FG_1920x1080;
    case HXR5_FG_4x2048x1080: return HXR5_FG_2048x1080;
    case HXR5_FG_4x3840x2160: return HXR5_FG_4x1920x1080;
    case HXR5_FG_4x4096x2160: return HXR5_FG_4x2048x1080;
    default: return geometry;
    }
}

// is4096 matters only for the two 1080 standards, which can grow to either width. The larger
// standards already have their width, so the flag is ignored for them.
HXR5Standard HXR5StandardToQuadStandard(HXR5Standard standard, bool is4096) {
    switch (standard) {
    case HXR5_STANDARD_1080: return is4096 ? HXR5_STANDARD_4096i : HXR5_STANDARD_3840i;
    case HXR5_STANDARD_1080p: return is4096 ? HXR5_STANDARD_4096x2160p : HXR5_STANDARD_3840x2160p;
    case HXR5_STANDARD_3840x2160p:
    case HXR5_STANDARD_3840HFR: return HXR5_STANDARD_7680;
    case HXR5_STANDARD_4096x2160p:
    case HXR5_STANDARD_4096HFR: return HXR5_STANDARD_8192;
    default: return standard;
    }
}

// Not an exact inverse of HXR5StandardToQuadStandard: a high frame rate standard goes down to the
// same result as the normal one, so going up again gives the 2160p standard and not HFR.
HXR5Standard HXR5QuadStandardToStandard(HXR5Standard standard) {
    switch (standard) {
    case HXR5_STANDARD_3840x2160p:
    case HXR5_STANDARD_3840HFR: return HXR5_STANDARD_1080p;
    case HXR5_STANDARD_4096x2160p:
    case HXR5_STANDARD_4096HFR: return HXR5_STANDARD_2Kx1080p;
    case HXR5_STANDARD_7680: return HXR5_STANDARD_3840x2160p;
    case HXR5_STANDARD_8192: return HXR5_STANDARD_4096x2160p;
    case HXR5_STANDARD_3840i: return HXR5_STANDARD_1080;
    case HXR5_STANDARD_4096i: return HXR5_STANDARD_2Kx1080i;
    default: return standard;
    }
}

// An unknown rate gives 0, so check the result before dividing by it.
double HXR5AudioRateToHz(HXR5AudioRate rate) {
    switch (rate) {
    case HXR5_AUDIO_48K: return 48000.0;
    case HXR5_AUDIO_96K: return 96000.0;
    case HXR5_AUDIO_192K: return 192000.0;
    default: return 0.0;
    }
}

// Gives the geometry without VANC lines. Interlaced, progressive and high frame rate standards of
// one picture size share a result.
HXR5FrameGeometry HXR5StandardToFrameGeometry(HXR5Standard standard) {
    switch (standard) {
    case HXR5_STANDARD_1080:
    case HXR5_STANDARD_1080p: return HXR5_FG_1920x1080;
    case HXR5_STANDARD_720: return HXR5_FG_1280x720;
    case HXR5_STANDARD_525: return HXR5_FG_720x486;
    case HXR5_STANDARD_625: return HXR5_FG_720x576;
    case HXR5_STANDARD_2K: return HXR5_FG_2048x1556;
    case HXR5_STANDARD_2Kx1080p:
    case HXR5_STANDARD_2Kx1080i: return HXR5_FG_2048x1080;
    case HXR5_STANDARD_3840x2160p:
    case HXR5_STANDARD_3840HFR:
    case HXR5_STANDARD_3840i: return HXR5_FG_4x1920x1080;
    case HXR5_STANDARD_4096x2160p:
    case HXR5_STANDARD_4096HFR:
    case HXR5_STANDARD_4096i: return HXR5_FG_4x2048x1080;
    case HXR5_STANDARD_7680: return HXR5_FG_4x3840x2160;
    case HXR5_STANDARD_8192: return HXR5_FG_4x4096x2160;
    default: return HXR5_FG_INVALID;
    }
}

uint32_t HXR5ChannelToIndex(HXR5Channel channel) {
    // An invalid channel gives 0, which cannot be told apart from the first channel's index.
    return channel < HXR5_CHANNEL_INVALID ? static_cast<uint32_t>(channel) : 0;
}

// Mode 0 reads 2 here and 32 in the output counterpart. Modes 13 to 16 are inside the table but
// hold format 0 on both sides.
HXR5VideoFormat HXR5ConversionModeToInputFormat(HXR5ConversionMode mode) {
    return mode < kConversionFormats.size() ? static_cast<HXR5VideoFormat>(kConversionFormats[mode][0])
                                            : HXR5_FORMAT_UNKNOWN;
}

HXR5VideoFormat HXR5ConversionModeToOutputFormat(HXR5ConversionMode mode) {
    return mode < kConversionFormats.size() ? static_cast<HXR5VideoFormat>(kConversionFormats[mode][1])
                                            : HXR5_FORMAT_UNKNOWN;
}

HXR5FrameGeometry HXR5VideoFormatToFrameGeometry(HXR5VideoFormat format) {
    return FormatLookup(kFormatGeometry, format, HXR5_FG_INVALID);
}

HXR5FrameRate HXR5VideoFormatToFrameRate(HXR5VideoFormat format) {
    return FormatLookup(kFormatFrameRate, format, HXR5_FRAMERATE_UNKNOWN);
}

HXR5Standard HXR5VideoFormatToStandard(HXR5VideoFormat format) {
    return FormatLookup(kFormatStandard, format, HXR5_STANDARD_INVALID);
}

HXR5Standard HXR5InputStatusToStandard(uint32_t code, bool progressive) {
    // Only the low byte is the code; higher bits of the status are ignored.
    switch (code & 0xFF) {
    case 1: return HXR5_STANDARD_525;
    case 2: return HXR5_STANDARD_625;
    case 3: return HXR5_STANDARD_720;
    case 4:
    // The code alone does not tell interlaced from progressive at this size, so the flag decides.
    case 8: return progressive ? HXR5_STANDARD_1080p : HXR5_STANDARD_1080;
    case 9: return HXR5_STANDARD_2K;
    default: return HXR5_STANDARD_INVALID;
    }
}

HXR5FrameGeometry HXR5GetNormalizedFrameGeometry(HXR5FrameGeometry geometry) {
    return geometry < HXR5_FG_INVALID ? static_cast<HXR5FrameGeometry>(kFamilyOf[geometry].picture) : HXR5_FG_INVALID;
}

HXR5FrameGeometry HXR5GetVANCFrameGeometry(HXR5FrameGeometry geometry, HXR5VANCMode mode) {
    // Must come before the switch, whose tall and taller cases index the table directly.
    if (geometry >= HXR5_FG_INVALID)
        return HXR5_FG_INVALID;
    switch (mode) {
    case HXR5_VANCMODE_OFF: return HXR5GetNormalizedFrameGeometry(geometry);
    // The starting geometry may itself be a VANC form: asking for tall from geometry 4 gives 8,
    // just as from 0.
    case HXR5_VANCMODE_TALL: return static_cast<HXR5FrameGeometry>(kFamilyOf[geometry].tall);
    case HXR5_VANCMODE_TALLER: return static_cast<HXR5FrameGeometry>(kFamilyOf[geometry].taller);
    default: return HXR5_FG_INVALID;
    }
}

std::set<HXR5FrameGeometry> HXR5GetFrameGeometries(HXR5FrameGeometry geometry) {
    if (geometry >= HXR5_FG_INVALID)
        return {};
    const GeometryFamily& family = kFamilyOf[geometry];
    // The set removes repeats, so geometry 0 gives three members, geometry 1 gives two (1 and 9)
    // and a quad geometry such as 16 gives one.
    return {static_cast<HXR5FrameGeometry>(family.picture), static_cast<HXR5FrameGeometry>(family.tall),
            static_cast<HXR5FrameGeometry>(family.taller)};
}

// Each call goes up one size: 11 becomes 203 in the second series, 203 becomes 350, and 350 stays
// as it is.
HXR5VideoFormat HXR5GetQuadSizedVideoFormat(HXR5VideoFormat format, bool firstSeries) {
    if (format >= kNumFormats)
        return format;
    const uint16_t quad = kQuadSized[format][firstSeries ? 1 : 0];
    // Zero means no larger form, and the format is returned unchanged, so a caller can detect this
    // by comparing with its input.
    return quad != 0 ? static_cast<HXR5VideoFormat>(quad) : format;
}

// Rate value 2 gives 5994. The unknown rate and values past the table both give 0.
uint32_t HXR5FrameRateToHundredths(HXR5FrameRate rate) { return rate < std::size(kHundredths) ? kHundredths[rate] : 0; }

std::set<HXR5TCIndex> HXR5ChannelToTimeCodeIndexes(HXR5Channel channel) {
    if (channel >= HXR5_CHANNEL_INVALID)
        return {};
    // Asks for three of the four flag combinations; both flags set together is not requested.
    // Equal indexes would collapse in the set.
    return {HXR5ChannelToTimeCodeIndex(channel, false, false), HXR5ChannelToTimeCodeIndex(channel, false, true),
            HXR5ChannelToTimeCodeIndex(channel, true, false)};
}

// Works by exclusion: only the five listed values give false, and any other number gives true,
// even one that is not a valid format.
bool HXR5VideoFormatIsProgressivePicture(HXR5VideoFormat format) {
    switch (static_cast<uint32_t>(format)) {
    case 1:
    case 2:
    case 3:
    case 32:
    case 33: return false;
    default: return true;
    }
}
