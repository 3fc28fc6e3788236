/*
 * Packs and unpacks the 32-bit SMPTE ST 352 payload identifier kept in fValue, with the standard
 * code in its top byte. Decoding picks a table by standard, scanning bits and bit 14, then a
 * column by rate code; composing sorts a format number into a group and builds the four bytes from
 * it. The setters write through SetBits and return the object, so calls can be chained. Order
 * matters there: the standard decides where aspect ratio and colorimetry lie, and SetRGBRange
 * looks at the sampling already stored. The text functions read the same fields through the
 * getters.
 */
#include "chxr5_vpid.h"

#include <initializer_list>
#include <sstream>

#include "hxr5_hex.h"
#include "hxr5_video_conversions.h"

namespace {

// ---- Names ----

const char* const kRateNames[16] = {"None",      "Reserved1", "23.98",     "24.00",    "47.95", "25.00",
                                    "29.97",     "30.00",     "48.00",     "50.00",    "59.94", "60.00",
                                    "ReservedC", "ReservedD", "ReservedE", "ReservedF"};
// Reserved codes need an entry as well, because the print functions index these name tables with
// the raw field value and check no bounds.
const char* const kSamplingNames[16] = {"YCbCr 4:2:2",    "YCbCr 4:4:4",    "GBR 4:4:4",    "YCbCr 4:2:0",
                                        "YCbCrA 4:2:2:4", "YCbCrA 4:4:4:4", "GBRA 4:4:4:4", "Reserved7",
                                        "YCbCrD 4:2:2:4", "YCbCrD 4:4:4:4", "GBRD 4:4:4:4", "ReservedB",
                                        "ReservedC",      "ReservedD",      "ReservedE",    "XYZ 4:4:4"};
// The stored channel counts from 0 while the text counts from 1, so a stored 0 prints as "1".
const char* const kChannelNames[8] = {"1", "2", "3", "4", "5", "6", "7", "8"};
// Codes 0 and 3 are the full range variants of 10 and 12 bits; GetRGBRange and SetRGBRange depend
// on this arrangement.
const char* const kBitDepthNames[4] = {"10 Full", "10", "12", "12 Full"};
const char* const kXferNames[4] = {"SDR", "HLG", "PQ", "Unspecified"};
const char* const kColorimetryNames[4] = {"Rec709", "Reserved", "UHDTV", "Unknown"};
const char* const kLuminanceNames[2] = {"YCbCr", "ICtCp"};
const char* const kRGBRangeNames[2] = {"Narrow", "Full"};

}  // namespace

const char* const kVPIDDynamicRangeNames[4] = {"100", "200", "400", "Reserved3"};
const char* const kVPIDLinkNames[8] = {"1", "2", "3", "4", "5", "6", "7", "8"};
const char* const kVPIDAudioNames[4] = {"Unknown", "Copied", "Additional", "Reserved"};

namespace {

struct StandardName {
    uint32_t code;
    const char* name;
    bool singleLink;
};

// Codes are decimal here but hexadecimal in StandardByte: 133 is 0x85 and 206 is 0xCE. A code
// missing from the list prints as an empty string and counts as not single link.
constexpr StandardName kStandards[] = {
    {0, "Unknown", false},
    {129, "Standard Definition", true},
    {130, "SD Dual Link?", false},
    {131, "SD 540Mbs?", true},
    {132, "720 Single Link", true},
    {133, "1080 Single Link", true},
    {134, "SD 1485Mbs?", false},
    {135, "1080 Dual Link", false},
    {136, "720 3G Level A", true},
    {137, "1080 3G Level A", true},
    {138, "1080 Dual Link 3G Level B", false},
    {139, "2x720 3G Level B", true},
    {140, "2x1080 3G Level B", true},
    {141, "SD 3G Level B?", true},
    {142, "720_Stereo_3Gb", false},
    {143, "1080_Stereo_3Gb", false},
    {144, "1080 Quad Link", false},
    {145, "720_Stereo_3Ga", false},
    {146, "1080_Stereo_3Ga", false},
    {147, "1080_Stereo_DualLink_3Gb", false},
    {148, "1080 Dual Link 3Ga", false},
    {149, "1080 Dual Link 3Gb", false},
    {150, "2160 Dual Link", false},
    {151, "2160 Quad Link 3Ga", false},
    {152, "2160 Quad Dual Link 3Gb", false},
    {153, "1080_Stereo_Quad_3Ga", false},
    {154, "1080_Stereo_Quad_3Gb", false},
    {155, "2160_Stereo_Quad_3Gb", false},
    {160, "1080 Octa Link", false},
    {161, "UHDTV1_Single_DualLink_10Gb", false},
    {162, "UHDTV2_Quad_OctaLink_10Gb", false},
    {165, "UHDTV1_MultiLink_10Gb", false},
    {166, "UHDTV2_MultiLink_10Gb", false},
    {176, "VC2", true},
    {177, "720_1080_Stereo", false},
    {178, "VC2_Level65_270Mbs", true},
    {179, "4K_DCPIF_FSW709_10Gbs", false},
    {180, "FT_2048x1556_Dual", false},
    {181, "FT_2048x1556_3Gb", true},
    {192, "2160_Single_6Gb", true},
    {193, "1080_Single_6Gb", true},
    {194, "1080_AFR_Single_6Gb", true},
    {206, "2160_Single_12Gb", true},
    {207, "1080_10_12_AFR_Single_12Gb", true},
    {208, "4320_DualLink_12Gb", false},
    {209, "2160_DualLink_12Gb", false},
    {210, "4320_QuadLink_12Gb", false},
};

// Returns nullptr for a code that isn't listed, so each caller has to test the result before using
// it.
const StandardName* FindStandard(uint32_t code) {
    for (const StandardName& s : kStandards)
        if (s.code == code)
            return &s;
    return nullptr;
}

bool OneOf(uint32_t value, std::initializer_list<uint32_t> set) {
    for (const uint32_t v : set)
        if (v == value)
            return true;
    return false;
}

// Inclusive ranges of video formats.
struct Range {
    uint32_t first, last;
};

// Both ends belong to a range, so a single format is written with equal ends, as in {17, 17}.
bool InRanges(uint32_t value, std::initializer_list<Range> ranges) {
    for (const Range& r : ranges)
        if (value >= r.first && value <= r.last)
            return true;
    return false;
}

// ---- Decoding ----

// Column of a rate code in the decoding tables; -1 for codes without an entry.
int RateColumn(uint32_t rate) {
    // Nine of the sixteen codes have a column, and code 9, for example, lands in column 6. The
    // mask keeps the index within the array whatever the caller passes.
    static constexpr int kColumns[16] = {-1, -1, 0, 1, 2, 3, 4, 5, -1, 6, 7, 8, -1, -1, -1, -1};
    return kColumns[rate & 0xF];
}

typedef uint16_t FormatRow[9];  // by rate code 2, 3, 4, 5, 6, 7, 9, 10, 11

// In these rows a 0 means that no format exists for that rate. The first word after 133 in a name
// stands for the picture bit, the second for the transport bit, and Narrow or Wide for bit 14.
// Rate code 5 is column 3, so this row gives format 10.
constexpr FormatRow k133ProgProgNarrow = {11, 12, 0, 10, 8, 9, 23, 24, 25};
constexpr FormatRow k133ProgProgWide = {13, 14, 115, 26, 112, 113, 0, 0, 0};
constexpr FormatRow k133ProgInterNarrow = {6, 7, 0, 28, 29, 30, 18, 19, 20};
constexpr FormatRow k133ProgInterWide = {15, 16, 117, 27, 0, 0, 0, 0, 0};
constexpr FormatRow k133InterNarrow = {0, 0, 0, 1, 2, 3, 0, 0, 0};
// The two-sample-interleave rows are chosen by the transport bit alone. At rate codes 9, 10 and 11
// both narrow rows hold the same formats, 100 to 102, so the bit makes no difference there.
constexpr FormatRow kTsiProgNarrow = {83, 84, 0, 85, 92, 93, 100, 101, 102};
constexpr FormatRow kTsiProgWide = {89, 90, 106, 91, 96, 97, 0, 0, 0};
constexpr FormatRow kTsiInterNarrow = {80, 81, 0, 82, 94, 95, 100, 101, 102};
constexpr FormatRow kTsiInterWide = {86, 87, 106, 88, 98, 99, 0, 0, 0};
constexpr FormatRow k12GNarrow = {203, 204, 0, 205, 206, 207, 210, 211, 212};
constexpr FormatRow k12GWide = {253, 254, 260, 255, 256, 257, 0, 0, 0};
constexpr FormatRow k8KNarrow = {350, 351, 0, 352, 353, 354, 355, 356, 357};
constexpr FormatRow k8KWide = {400, 401, 405, 402, 403, 404, 0, 0, 0};

// ---- Composing ----

enum class Group { None, HD, P720, HD3G, SD, QuadHD, Quad3G, UHD12G, UHD12GHighRate, UHD8K, UHD8KHighRate };

// The ranges of different groups don't overlap, so the order of the tests is free; a new format
// must keep it that way. A format in no range, such as 21, gives None, and ComposeVPID then leaves
// the value at 0.
Group GroupOf(uint32_t f) {
    if (InRanges(f, {{1, 3}, {6, 16}, {26, 30}, {112, 113}}))
        return Group::HD;
    if (InRanges(f, {{4, 5}, {17, 17}}))
        return Group::P720;
    if (InRanges(f, {{18, 20}, {23, 25}, {110, 111}, {114, 116}, {119, 121}}))
        return Group::HD3G;
    if (InRanges(f, {{32, 33}, {36, 37}}))
        return Group::SD;
    if (InRanges(f, {{80, 93}, {96, 97}}))
        return Group::QuadHD;
    if (InRanges(f, {{100, 107}}))
        return Group::Quad3G;
    if (InRanges(f, {{200, 209}, {250, 259}}))
        return Group::UHD12G;
    if (InRanges(f, {{210, 212}, {260, 264}}))
        return Group::UHD12GHighRate;
    if (InRanges(f, {{350, 354}, {400, 404}}))
        return Group::UHD8K;
    if (InRanges(f, {{355, 360}, {405, 414}}))
        return Group::UHD8KHighRate;
    return Group::None;
}

// Byte 1 by group: plain, rgb, levelB, rgb + levelB.
uint32_t StandardByte(Group group, bool rgb, bool levelB, bool tsi) {
    struct Codes {
        Group group;
        uint8_t code[4];
    };
    static constexpr Codes kCodes[] = {
        {Group::HD, {0x85, 0x87, 0x8C, 0x8A}},     {Group::P720, {0x84, 0x84, 0x8B, 0x8B}},
        {Group::HD3G, {0x89, 0x94, 0x8A, 0x95}},   {Group::SD, {0x81, 0x81, 0x8D, 0x8D}},
        {Group::QuadHD, {0x85, 0x87, 0x8C, 0x8A}}, {Group::Quad3G, {0x89, 0x89, 0x8A, 0x8A}},
        {Group::UHD12G, {0xC0, 0xCE, 0xC0, 0xCE}}, {Group::UHD12GHighRate, {0xCE, 0xD1, 0xCE, 0xD1}},
        {Group::UHD8K, {0xD0, 0xD2, 0xD0, 0xD2}},  {Group::UHD8KHighRate, {0xD2, 0xD2, 0xD2, 0xD2}},
    };
    // Interleaving changes the code only for the two quad groups, so these tests come before the
    // table. The results 0x96, 0x97 and 0x98 are the 150, 151 and 152 that IsTSI looks for.
    if (tsi && group == Group::QuadHD)
        return rgb && levelB ? 0x98 : 0x96;
    if (tsi && group == Group::Quad3G)
        return levelB ? 0x98 : 0x97;
    for (const Codes& c : kCodes)
        if (c.group == group)
            return c.code[(rgb ? 1 : 0) + (levelB ? 2 : 0)];
    return 0;
}

// The ST 352 picture rate code of a frame rate; 0 for a rate without one.
uint32_t RateCode(HXR5FrameRate rate) {
    // The results are the indexes of kRateNames: 11 is "60.00" and 2 is "23.98". A new code has to
    // agree with that table and with RateColumn.
    switch (rate) {
    case HXR5_FRAMERATE_6000: return 11;
    case HXR5_FRAMERATE_5994: return 10;
    case HXR5_FRAMERATE_3000: return 7;
    case HXR5_FRAMERATE_2997: return 6;
    case HXR5_FRAMERATE_2500: return 5;
    case HXR5_FRAMERATE_2400: return 3;
    case HXR5_FRAMERATE_2398: return 2;
    case HXR5_FRAMERATE_5000: return 9;
    case HXR5_FRAMERATE_4800: return 8;
    case HXR5_FRAMERATE_4795: return 4;
    // 0 can't be mistaken for a rate, as code 0 is "None"; ComposeVPID stops when it sees it.
    default: return 0;
    }
}

}  // namespace

CHXR5VPID& CHXR5VPID::operator=(const CHXR5VPID& other) {
    if (this != &other)
        fValue = other.fValue;
    return *this;
}

CHXR5VPID::~CHXR5VPID() = default;

// For these five standards bits 13 and 15 trade places: 13 holds the aspect ratio and 15 the upper
// colorimetry bit. For the others it is the other way round. Getters and setters both ask here, so
// they stay in step.
bool CHXR5VPID::HasAlternatePositions() const { return OneOf(GetStandard(), {0x85, 0x87, 0x8A, 0x96, 0x98}); }

bool CHXR5VPID::Is3Ga() const { return OneOf(GetStandard(), {136, 137, 148, 151}); }
bool CHXR5VPID::IsTSI() const { return OneOf(GetStandard(), {150, 151, 152}); }
bool CHXR5VPID::Is4320DualOrQuadLink() const { return OneOf(GetStandard(), {208, 210}); }
// These are the three GBR entries of kSamplingNames; XYZ, code 15, doesn't count as RGB.
bool CHXR5VPID::IsRGBSampling() const { return OneOf(GetSampling(), {2, 6, 10}); }

bool CHXR5VPID::GetAspectRatio16x9() const { return (fValue >> (HasAlternatePositions() ? 13 : 15)) & 1; }

uint32_t CHXR5VPID::GetColorimetry() const {
    // The two bits are not neighbours in this layout and are joined by hand: bit 12 clear and bit
    // 15 set give 2, which is "UHDTV".
    if (HasAlternatePositions())
        return ((fValue >> 12) & 1) | ((fValue >> 15) & 1) << 1;
    return (fValue >> 12) & 0x3;
}

// The range has no field of its own and is derived from sampling and bit depth. Without RGB
// sampling the answer is 0, narrow, even when the bit depth code is a full range one.
uint32_t CHXR5VPID::GetRGBRange() const {
    return IsRGBSampling() && (GetBitDepth() == 0 || GetBitDepth() == 3) ? 1 : 0;
}

// The standard selects the family, the scanning bits and bit 14 select a row, and the rate code
// selects the column. For 0x85C52001 that is standard 133, both progressive bits set, bit 14 clear
// and rate code 5, so format 10. Whatever has no entry yields format 0.
HXR5VideoFormat CHXR5VPID::GetVideoFormat() const {
    const uint32_t standard = GetStandard();
    const uint32_t r = GetFrameRate();
    const bool picture = GetProgressivePicture();
    const bool transport = GetProgressiveTransport();
    // The same bit that ComposeVPID sets for the formats in its wide ranges.
    const bool wide = (fValue >> 14) & 1;
    const int column = RateColumn(r);
    // Turns a missing column into format 0, so that a row is never indexed with -1.
    auto from = [column](const FormatRow& row) { return HXR5VideoFormat(column < 0 ? 0 : row[column]); };
    switch (standard) {
    case 129: return HXR5VideoFormat(r == 5 ? 33 : r == 6 ? 32 : 0);
    case 132: return HXR5VideoFormat(r == 9 ? 17 : r == 10 ? 4 : r == 11 ? 5 : 0);
    case 136:
    case 139:
        // Only the rate counts for these two standards; the scanning bits and bit 14 are not
        // looked at. Rate codes 2 and 5 have a format here but none under standard 132.
        switch (r) {
        case 2: return HXR5VideoFormat(21);
        case 5: return HXR5VideoFormat(22);
        case 9: return HXR5VideoFormat(17);
        case 10: return HXR5VideoFormat(4);
        case 11: return HXR5VideoFormat(5);
        default: return HXR5VideoFormat(0);
        }
    case 133:
    case 135:
    case 137:
    case 138:
    case 140:
    case 148:
    case 193:
        // A clear picture bit means interlaced video, for which there is no wide row. Rate code 5
        // gives format 1 here.
        if (!picture)
            return wide ? HXR5VideoFormat(0) : from(k133InterNarrow);
        if (transport)
            return from(wide ? k133ProgProgWide : k133ProgProgNarrow);
        return from(wide ? k133ProgInterWide : k133ProgInterNarrow);
    case 150:
    case 151:
    case 152:
        if (transport)
            return from(wide ? kTsiProgWide : kTsiProgNarrow);
        return from(wide ? kTsiInterWide : kTsiInterNarrow);
    // The scanning bits play no part from here on; bit 14 and the rate are enough.
    case 192:
    case 206:
    case 209: return from(wide ? k12GWide : k12GNarrow);
    case 208:
    case 210: return from(wide ? k8KWide : k8KNarrow);
    default: return HXR5VideoFormat(0);
    }
}

// Each path returns true, so a caller recognises a combination that can't be composed by the value
// 0. The bytes are built separately from the format's group and ranges and joined at the end.
bool CHXR5VPID::ComposeVPID(HXR5VideoFormat format, bool rgb, bool rgb12Bit, bool levelB, bool tsi, uint32_t channel) {
    // Cleared first, so that the early returns below leave 0 behind and not the previous
    // identifier.
    fValue = 0;
    const uint32_t f = format;
    const Group group = GroupOf(f);
    // Twelve bits are accepted only together with rgb.
    if ((rgb12Bit && !rgb) || group == Group::None)
        return true;

    HXR5FrameRate rate = HXR5VideoFormatToFrameRate(format);
    // Formats 18 to 20 get their rate set here, whatever the conversion returned. Their codes
    // become 9, 10 and 11, the columns in which k133ProgInterNarrow holds these same formats.
    if (f == 18)
        rate = HXR5_FRAMERATE_5000;
    else if (f == 19)
        rate = HXR5_FRAMERATE_5994;
    else if (f == 20)
        rate = HXR5_FRAMERATE_6000;
    const uint32_t rateCode = RateCode(rate);
    if (!rateCode)
        return true;

    // Only these formats clear the picture bit; all others that get this far count as progressive
    // pictures.
    const bool interlaced = OneOf(f, {1, 2, 3, 32, 33});
    bool progressiveTransport = !interlaced;
    // Progressive pictures carried on an interlaced transport: the picture bit stays set while the
    // transport bit is cleared. Format 6 at rate code 2 gets 0x42 as its second byte, which
    // decodes through k133ProgInterNarrow back to 6.
    if (InRanges(f, {{6, 7},
                     {15, 16},
                     {27, 30},
                     {36, 37},
                     {80, 82},
                     {86, 88},
                     {200, 202},
                     {208, 209},
                     {250, 252},
                     {258, 259},
                     {18, 20}}))
        progressiveTransport = false;
    if (group == Group::P720 && !levelB)
        progressiveTransport = false;
    const bool tsiLevelBFormat = InRanges(f, {{100, 107}, {210, 212}, {262, 264}});
    // For these formats the transport bit is cleared only when level B and interleaving come
    // together; either one alone leaves it set.
    if (tsiLevelBFormat && levelB && tsi)
        progressiveTransport = false;
    if (InRanges(f, {{119, 121}}) && levelB && !rgb && !tsi)
        progressiveTransport = false;

    const bool bit13 = InRanges(f, {{1, 3}, {6, 12}, {28, 30}, {80, 85}, {92, 93}, {200, 209}}) ||
                       (levelB && InRanges(f, {{18, 20}, {23, 25}, {100, 102}, {210, 212}})) ||
                       (rgb && levelB && InRanges(f, {{350, 360}}));
    const bool wide = InRanges(
        f, {{13, 16}, {26, 27}, {86, 91}, {96, 97}, {103, 107}, {110, 116}, {119, 121}, {250, 264}, {400, 414}});
    // For some formats level B moves a flag from bit 15 to bit 13. Format 18 without rgb gets
    // standard 0x89 and bit 15, but with level B it gets 0x8A and bit 13, which is where
    // GetAspectRatio16x9 looks in each case.
    const bool bit15 = (!levelB && InRanges(f, {{18, 20}, {23, 25}, {100, 102}, {210, 212}})) ||
                       (!(rgb && levelB) && InRanges(f, {{350, 360}}));

    // The low two bits are the bit depth code, 2 for 12 bits and 1 for 10, both in narrow range.
    uint32_t byte4 = rgb && rgb12Bit ? 2 : 1;
    if (tsi && InRanges(f, {{80, 93}, {96, 97}, {100, 107}}))
        byte4 |= 1u << 2;
    // The channel takes either three bits from bit 5 or two bits from bit 6, matching
    // SetChannelWide and SetChannel. Channel 5 becomes 0xA0 in the wide form, but in the narrow
    // form only its low two bits remain and give 0x40.
    if (tsi && (rgb || (levelB && tsiLevelBFormat)))
        byte4 |= (channel & 7) << 5;
    else
        byte4 |= (channel & 3) << 6;

    const uint32_t byte1 = StandardByte(group, rgb, levelB, tsi);
    const uint32_t byte2 = rateCode | (interlaced ? 0 : 1u << 6) | (progressiveTransport ? 1u << 7 : 0);
    const uint32_t byte3 = (rgb ? 2u : 0u) | (bit13 ? 1u << 5 : 0) | (wide ? 1u << 6 : 0) | (bit15 ? 1u << 7 : 0);
    // For format 10 at 25 frames, with every flag false and channel 0, the bytes are 0x85, 0xC5,
    // 0x20 and 0x01.
    fValue = byte1 << 24 | byte2 << 16 | byte3 << 8 | byte4;
    return true;
}

// The two unnamed flags have no effect: level B and interleaving are passed on as false.
bool CHXR5VPID::ComposeVPIDForTransport(HXR5VideoFormat format, HXR5FrameBufferFormat pixelFormat, bool, bool,
                                        uint32_t channel) {
    const bool rgb12 = pixelFormat == HXR5_FBF_48BIT_RGB;
    // A 48-bit format sets both flags, so it passes the check in ComposeVPID that 12 bits need
    // rgb. The other listed pixel formats are composed as 10-bit RGB.
    const bool rgb = rgb12 || OneOf(pixelFormat, {2, 3, 4, 6, 7, 12, 13, 15, 20, 21, 22});
    return ComposeVPID(format, rgb, rgb12, false, false, channel);
}

// Replaces one field and leaves the rest alone; value bits beyond the width are dropped. For first
// 16 and width 4 the mask is 0x000F0000. A width of 32 is handled apart, because shifting a 32-bit
// value by 32 is undefined, and 0 minus 1 wraps to a full mask.
CHXR5VPID& CHXR5VPID::SetBits(uint32_t first, uint32_t width, uint32_t value) {
    const uint32_t mask = ((width >= 32 ? 0u : (1u << width)) - 1) << first;
    fValue = (fValue & ~mask) | ((value << first) & mask);
    return *this;
}

CHXR5VPID& CHXR5VPID::SetVPID(uint32_t value) {
    fValue = value;
    return *this;
}
CHXR5VPID& CHXR5VPID::SetVersion(bool version1) { return SetBits(31, 1, version1); }
// Only the standard byte changes; aspect ratio and colorimetry bits already stored are not moved.
// Set the standard first when the new one uses the other layout.
CHXR5VPID& CHXR5VPID::SetStandard(uint32_t standard) { return SetBits(24, 8, standard); }
CHXR5VPID& CHXR5VPID::SetProgressiveTransport(bool p) { return SetBits(23, 1, p); }
CHXR5VPID& CHXR5VPID::SetProgressivePicture(bool p) { return SetBits(22, 1, p); }
CHXR5VPID& CHXR5VPID::SetFrameRate(uint32_t rate) { return SetBits(16, 4, rate); }
CHXR5VPID& CHXR5VPID::SetAspectRatio16x9(bool is16x9) { return SetBits(HasAlternatePositions() ? 13 : 15, 1, is16x9); }
CHXR5VPID& CHXR5VPID::SetSampling(uint32_t sampling) { return SetBits(8, 4, sampling); }
CHXR5VPID& CHXR5VPID::SetChannel(uint32_t channel) { return SetBits(6, 2, channel); }
// Overlaps the field of SetChannel in bits 6 and 7, so the later of the two calls wins. Channel 1
// is stored as 0x20 here but as 0x40 there.
CHXR5VPID& CHXR5VPID::SetChannelWide(uint32_t channel) { return SetBits(5, 3, channel); }
CHXR5VPID& CHXR5VPID::SetBitDepth(uint32_t bitDepth) { return SetBits(0, 2, bitDepth); }
CHXR5VPID& CHXR5VPID::SetXferCharacteristics(uint32_t xfer) { return SetBits(20, 2, xfer); }
CHXR5VPID& CHXR5VPID::SetColorimetry(uint32_t colorimetry) {
    // The two bits lie apart in this layout and need one write each: 2 clears bit 12 and sets bit
    // 15.
    if (HasAlternatePositions())
        return SetBits(12, 1, colorimetry & 1).SetBits(15, 1, (colorimetry >> 1) & 1);
    return SetBits(12, 2, colorimetry);
}
CHXR5VPID& CHXR5VPID::SetLuminance(uint32_t luminance) { return SetBits(4, 1, luminance); }
CHXR5VPID& CHXR5VPID::SetRGBRange(bool full) {
    // A request for full range without RGB sampling falls back to narrow, so the sampling has to
    // be set beforehand.
    const bool toFull = full && IsRGBSampling();
    // The number of bits is kept and only the range changes: codes 0 and 1 stay 10-bit, 2 and 3
    // stay 12-bit. With RGB sampling, code 2 becomes 3 for full range.
    return SetBitDepth(GetBitDepth() <= 1 ? (toFull ? 0 : 1) : (toFull ? 3 : 2));
}

// Appends to the caller's list without clearing it and returns that same list, so the call can be
// passed straight on, as AsString does.
ZOKLabelValuePairs& CHXR5VPID::GetInfo(ZOKLabelValuePairs& pairs) const {
    auto yesNo = [](bool b) { return std::string(b ? "Yes" : "No"); };
    AppendLabelValuePair(pairs, "Raw Value", HXR5Hex8(fValue));
    AppendLabelValuePair(pairs, "Version", IsVersion1() ? "1" : "0");
    // The remaining fields are reported only for version 1; otherwise the list ends after the
    // version.
    if (!IsVersion1())
        return pairs;
    const bool single = VPIDStandardIsSingleLink(GetStandard());
    AppendLabelValuePair(pairs, "Standard", VPIDStandardToString(GetStandard()));
    AppendLabelValuePair(pairs, "Video Format", HXR5VideoFormatToString(GetVideoFormat(), false));
    AppendLabelValuePair(pairs, "Progressive Transport", yesNo(GetProgressiveTransport()));
    AppendLabelValuePair(pairs, "Progressive Picture", yesNo(GetProgressivePicture()));
    AppendLabelValuePair(pairs, "Frame Rate", kRateNames[GetFrameRate()]);
    AppendLabelValuePair(pairs, "Sampling", kSamplingNames[GetSampling()]);
    AppendLabelValuePair(pairs, "Channel", kChannelNames[GetChannel()]);
    // An unlisted standard also reads as "multiple" here, with an empty name in the Standard row.
    AppendLabelValuePair(pairs, "Links", single ? "1" : "multiple");
    AppendLabelValuePair(pairs, "Bit Depth", kBitDepthNames[GetBitDepth()]);
    AppendLabelValuePair(pairs, "3Ga", yesNo(Is3Ga()));
    AppendLabelValuePair(pairs, "Two Sample Interleave", yesNo(IsTSI()));
    AppendLabelValuePair(pairs, "Aspect Ratio", GetAspectRatio16x9() ? "16x9" : "4x3");
    AppendLabelValuePair(pairs, "Xfer Characteristics", kXferNames[GetXferCharacteristics()]);
    AppendLabelValuePair(pairs, "Colorimetry", kColorimetryNames[GetColorimetry()]);
    AppendLabelValuePair(pairs, "Luminance", kLuminanceNames[GetLuminance()]);
    AppendLabelValuePair(pairs, "RGB Range", kRGBRangeNames[GetRGBRange()]);
    return pairs;
}

// Writes everything on one line without a line end, so it can sit inside a longer message. The two
// progressive bits, which GetInfo lists, are left out.
std::ostream& CHXR5VPID::Print(std::ostream& out) const {
    out << "VPID " << HXR5Hex8(fValue) << ": v" << GetVersion();
    if (!IsVersion1())
        return out;
    auto yn = [](bool b) { return b ? "Y" : "N"; };
    out << " " << VPIDStandardToString(GetStandard()) << " " << HXR5VideoFormatToString(GetVideoFormat(), false)
        << " rate=" << kRateNames[GetFrameRate()] << " samp=" << kSamplingNames[GetSampling()]
        << " chan=" << kChannelNames[GetChannel()]
        << " links=" << (VPIDStandardIsSingleLink(GetStandard()) ? "1" : "mult")
        << " bitd=" << kBitDepthNames[GetBitDepth()] << " 3Ga=" << yn(Is3Ga()) << " tsi=" << yn(IsTSI())
        << " 16x9=" << yn(GetAspectRatio16x9()) << " xfer=" << kXferNames[GetXferCharacteristics()]
        << " colo=" << kColorimetryNames[GetColorimetry()] << " lumi=" << kLuminanceNames[GetLuminance()]
        << " rng=" << kRGBRangeNames[GetRGBRange()];
    return out;
}

// Ends each field with a line break, the last one too, unlike Print. The version test again cuts
// the output short.
std::ostream& CHXR5VPID::PrintMultiLine(std::ostream& out) const {
    out << "VPID " << HXR5Hex8(fValue) << std::endl << "Version = " << GetVersion() << std::endl;
    if (!IsVersion1())
        return out;
    auto yn = [](bool b) { return b ? "Y" : "N"; };
    out << "Standard =\t" << VPIDStandardToString(GetStandard()) << std::endl
        << "Format =  " << HXR5VideoFormatToString(GetVideoFormat(), false) << std::endl
        << "Frame Rate = " << kRateNames[GetFrameRate()] << std::endl
        << "Sampling = " << kSamplingNames[GetSampling()] << std::endl
        << "Channel = " << kChannelNames[GetChannel()] << std::endl
        << "Links = " << (VPIDStandardIsSingleLink(GetStandard()) ? "1" : "mult") << std::endl
        << "Bit Depth =" << kBitDepthNames[GetBitDepth()] << std::endl
        << "3Ga= " << yn(Is3Ga()) << std::endl
        << "TSI = " << yn(IsTSI()) << std::endl
        << "16x9 = " << yn(GetAspectRatio16x9()) << std::endl
        << "Xfer Char = " << kXferNames[GetXferCharacteristics()] << std::endl
        << "Colorimetry =" << kColorimetryNames[GetColorimetry()] << std::endl
        << "Luminance = " << kLuminanceNames[GetLuminance()] << std::endl
        << "RGB Range = " << kRGBRangeNames[GetRGBRange()] << std::endl;
    return out;
}

std::string CHXR5VPID::AsString(bool asTable) const {
    if (asTable) {
        ZOKLabelValuePairs pairs;
        // GetInfo returns a reference to the local list, which lives until the formatted string
        // has been made.
        return ZOKSystemInfo::FormatLabelValueList(GetInfo(pairs), 0, 3);
    }
    std::ostringstream out;
    Print(out);
    return out.str();
}

std::string VPIDStandardToString(uint32_t standard) {
    const StandardName* s = FindStandard(standard);
    return s ? s->name : "";
}

bool VPIDStandardIsSingleLink(uint32_t standard) {
    const StandardName* s = FindStandard(standard);
    // The null test comes first, so an unlisted code gives false without touching the entry.
    return s && s->singleLink;
}

std::ostream& operator<<(std::ostream& out, const CHXR5VPID& vpid) { return vpid.Print(out); }
