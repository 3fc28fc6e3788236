/*
 * Turns video enum values into text and decides which video format numbers are valid. Each enum
 * has a constant table, and static_asserts check the tables' order while compiling. Video formats
 * have their own table and binary search, because some carry a second text; both the validity test
 * and the format text go through that search. The remaining functions hand their table, the value
 * and the display flag to HXR5EnumRowText. Nothing here changes at run time, so there is no
 * initialisation or call order to respect.
 */
#include "hxr5_video_types.h"

#include "hxr5_enum_text.h"

#include <algorithm>
#include <iterator>

namespace {

// The texts are set by hand and cannot be worked out from the enumerator names: HXR5_FBF_24BIT_RGB
// counts bits per pixel, but its text RGB-8 counts bits per component.
constexpr HXR5EnumRow kFrameBufferFormats[] = {
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_YCBCR, "YUV-10"),
    HXR5_ENUM_ROW(HXR5_FBF_8BIT_YCBCR, "YUV-8"),
    HXR5_ENUM_ROW(HXR5_FBF_ARGB, "RGBA-8"),
    HXR5_ENUM_ROW(HXR5_FBF_RGBA, "ARGB-8"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_RGB, "RGB-10"),
    HXR5_ENUM_ROW(HXR5_FBF_8BIT_YCBCR_YUY2, "YUY2-8"),
    HXR5_ENUM_ROW(HXR5_FBF_ABGR, "ABGR-8"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_DPX, "RGB-10DPX"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_YCBCR_DPX, "YUV-10DPX"),
    HXR5_ENUM_ROW(HXR5_FBF_8BIT_DVCPRO, "DVCProHD"),
    HXR5_ENUM_ROW(HXR5_FBF_8BIT_YCBCR_420PL3, "YUV-P420"),
    HXR5_ENUM_ROW(HXR5_FBF_8BIT_HDV, "HDV"),
    HXR5_ENUM_ROW(HXR5_FBF_24BIT_RGB, "RGB-8"),
    HXR5_ENUM_ROW(HXR5_FBF_24BIT_BGR, "BGR-8"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_YCBCRA, "YUVA-10"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_DPX_LE, "RGB-10LDPX"),
    HXR5_ENUM_ROW(HXR5_FBF_48BIT_RGB, "RGB-12"),
    HXR5_ENUM_ROW(HXR5_FBF_12BIT_RGB_PACKED, "RGB-12P"),
    HXR5_ENUM_ROW(HXR5_FBF_PRORES_DVCPRO, "ProRes-DVC"),
    HXR5_ENUM_ROW(HXR5_FBF_PRORES_HDV, "ProRes-HDV"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_RGB_PACKED, "RGB-P10"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_ARGB, "ARGB-10"),
    HXR5_ENUM_ROW(HXR5_FBF_16BIT_ARGB, "ARGB-16"),
    HXR5_ENUM_ROW(HXR5_FBF_8BIT_YCBCR_422PL3, "YUV-P8"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_RAW_RGB, "RAW-RGB10"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_RAW_YCBCR, "RAW-YUV10"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_YCBCR_420PL3_LE, "YUV-P420-L10"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_YCBCR_422PL3_LE, "YUV-P-L10"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_YCBCR_420PL2, "YUV-P420-10"),
    HXR5_ENUM_ROW(HXR5_FBF_10BIT_YCBCR_422PL2, "YUV-P-10"),
    HXR5_ENUM_ROW(HXR5_FBF_8BIT_YCBCR_420PL2, "YUV-P420-8"),
    HXR5_ENUM_ROW(HXR5_FBF_8BIT_YCBCR_422PL2, "YUV-P-8"),
    HXR5_ENUM_ROW(HXR5_FBF_INVALID, "Unknown"),
};
// Compilation stops if the rows are out of order, so a new row belongs at the place its enumerator
// value demands, not simply at the end.
static_assert(HXR5EnumRowsSorted(kFrameBufferFormats));

// A standard's text does not settle the scan type of a format that maps to it. HXR5_STANDARD_1080
// reads 1080i, yet the conversion tests expect that standard for format 18, whose text is
// 1080p50b.
constexpr HXR5EnumRow kStandards[] = {
    HXR5_ENUM_ROW(HXR5_STANDARD_1080, "1080i"),       HXR5_ENUM_ROW(HXR5_STANDARD_720, "720p"),
    HXR5_ENUM_ROW(HXR5_STANDARD_525, "525i"),         HXR5_ENUM_ROW(HXR5_STANDARD_625, "625i"),
    HXR5_ENUM_ROW(HXR5_STANDARD_1080p, "1080p"),      HXR5_ENUM_ROW(HXR5_STANDARD_2K, "2K"),
    HXR5_ENUM_ROW(HXR5_STANDARD_2Kx1080p, "2K1080p"), HXR5_ENUM_ROW(HXR5_STANDARD_2Kx1080i, "2K1080i"),
    HXR5_ENUM_ROW(HXR5_STANDARD_3840x2160p, "UHD"),   HXR5_ENUM_ROW(HXR5_STANDARD_4096x2160p, "4K"),
    HXR5_ENUM_ROW(HXR5_STANDARD_3840HFR, "UHD HFR"),  HXR5_ENUM_ROW(HXR5_STANDARD_4096HFR, "4K HFR"),
    HXR5_ENUM_ROW(HXR5_STANDARD_7680, "UHD2"),        HXR5_ENUM_ROW(HXR5_STANDARD_8192, "8K"),
    HXR5_ENUM_ROW(HXR5_STANDARD_3840i, "UHDsf"),      HXR5_ENUM_ROW(HXR5_STANDARD_4096i, "4Ksf"),
    HXR5_ENUM_ROW(HXR5_STANDARD_INVALID, ""),
};
// The order to keep is that of the enum values, reading each source line left to right before
// moving to the next.
static_assert(HXR5EnumRowsSorted(kStandards));

// The names starting with 4x describe four tiles, while their texts give the size of the joined
// picture: 4x1920x1080 is two tiles across and two down, so 3840x2160. Odd heights such as 1114 or
// 740 belong to the taller VANC variants of a base size.
constexpr HXR5EnumRow kFrameGeometries[] = {
    HXR5_ENUM_ROW(HXR5_FG_1920x1080, "1920x1080"),   HXR5_ENUM_ROW(HXR5_FG_1280x720, "1280x720"),
    HXR5_ENUM_ROW(HXR5_FG_720x486, "720x486"),       HXR5_ENUM_ROW(HXR5_FG_720x576, "720x576"),
    HXR5_ENUM_ROW(HXR5_FG_1920x1114, "1920x1114"),   HXR5_ENUM_ROW(HXR5_FG_2048x1114, "2048x1114"),
    HXR5_ENUM_ROW(HXR5_FG_720x508, "720x508"),       HXR5_ENUM_ROW(HXR5_FG_720x598, "720x598"),
    HXR5_ENUM_ROW(HXR5_FG_1920x1112, "1920x1112"),   HXR5_ENUM_ROW(HXR5_FG_1280x740, "1280x740"),
    HXR5_ENUM_ROW(HXR5_FG_2048x1080, "2048x1080"),   HXR5_ENUM_ROW(HXR5_FG_2048x1556, "2048x1556"),
    HXR5_ENUM_ROW(HXR5_FG_2048x1588, "2048x1588"),   HXR5_ENUM_ROW(HXR5_FG_2048x1112, "2048x1112"),
    HXR5_ENUM_ROW(HXR5_FG_720x514, "720x514"),       HXR5_ENUM_ROW(HXR5_FG_720x612, "720x612"),
    HXR5_ENUM_ROW(HXR5_FG_4x1920x1080, "3840x2160"), HXR5_ENUM_ROW(HXR5_FG_4x2048x1080, "4096x2160"),
    HXR5_ENUM_ROW(HXR5_FG_4x3840x2160, "7680x4320"), HXR5_ENUM_ROW(HXR5_FG_4x4096x2160, "8192x4320"),
};
static_assert(HXR5EnumRowsSorted(kFrameGeometries));

// Rows follow the enum values, not the speed, so 120.00 comes after 47.95. Fractional rates are
// rounded to two decimals: 60000/1001 is about 59.94 and 48000/1001 about 47.95. The unknown rate
// comes first here, whereas the tables with an invalid entry keep it last.
constexpr HXR5EnumRow kFrameRates[] = {
    HXR5_ENUM_ROW(HXR5_FRAMERATE_UNKNOWN, "Unknown"), HXR5_ENUM_ROW(HXR5_FRAMERATE_6000, "60.00"),
    HXR5_ENUM_ROW(HXR5_FRAMERATE_5994, "59.94"),      HXR5_ENUM_ROW(HXR5_FRAMERATE_3000, "30.00"),
    HXR5_ENUM_ROW(HXR5_FRAMERATE_2997, "29.97"),      HXR5_ENUM_ROW(HXR5_FRAMERATE_2500, "25.00"),
    HXR5_ENUM_ROW(HXR5_FRAMERATE_2400, "24.00"),      HXR5_ENUM_ROW(HXR5_FRAMERATE_2398, "23.98"),
    HXR5_ENUM_ROW(HXR5_FRAMERATE_5000, "50.00"),      HXR5_ENUM_ROW(HXR5_FRAMERATE_4800, "48.00"),
    HXR5_ENUM_ROW(HXR5_FRAMERATE_4795, "47.95"),      HXR5_ENUM_ROW(HXR5_FRAMERATE_12000, "120.00"),
    HXR5_ENUM_ROW(HXR5_FRAMERATE_11988, "119.88"),    HXR5_ENUM_ROW(HXR5_FRAMERATE_1500, "15.00"),
    HXR5_ENUM_ROW(HXR5_FRAMERATE_1498, "14.98"),      HXR5_ENUM_ROW(HXR5_FRAMERATE_1900, "19.00"),
    HXR5_ENUM_ROW(HXR5_FRAMERATE_1898, "18.98"),      HXR5_ENUM_ROW(HXR5_FRAMERATE_1800, "18.00"),
    HXR5_ENUM_ROW(HXR5_FRAMERATE_1798, "17.98"),
};
static_assert(HXR5EnumRowsSorted(kFrameRates));

constexpr HXR5EnumRow kVANCModes[] = {
    HXR5_ENUM_ROW(HXR5_VANCMODE_OFF, "off"),
    HXR5_ENUM_ROW(HXR5_VANCMODE_TALL, "tall"),
    HXR5_ENUM_ROW(HXR5_VANCMODE_TALLER, "taller"),
    HXR5_ENUM_ROW(HXR5_VANCMODE_INVALID, ""),
};
static_assert(HXR5EnumRowsSorted(kVANCModes));

constexpr HXR5EnumRow kVideoLimitings[] = {
    HXR5_ENUM_ROW(HXR5_VIDEOLIMITING_LEGALSDI, "LegalSDI"),
    HXR5_ENUM_ROW(HXR5_VIDEOLIMITING_OFF, "Off"),
    HXR5_ENUM_ROW(HXR5_VIDEOLIMITING_LEGALBROADCAST, "LegalBroadcast"),
    HXR5_ENUM_ROW(HXR5_VIDEOLIMITING_INVALID, ""),
};
static_assert(HXR5EnumRowsSorted(kVideoLimitings));

// The bytes C3 97 are the UTF-8 multiplication sign. The literals are split after them because a
// hex escape takes in every hex digit that follows: joined up, \x97 and the 3 would be read as the
// single escape \x973, which does not fit in a char.
constexpr HXR5EnumRow kUpConvertModes[] = {
    HXR5_ENUM_ROW(HXR5_UpConvertAnamorphic, "Anamorphic"),
    HXR5_ENUM_ROW(HXR5_UpConvertPillarbox4x3,
                  "4\xC3\x97"
                  "3 Pillar Box"),
    HXR5_ENUM_ROW(HXR5_UpConvertZoom14x9,
                  "Zoomed 14\xC3\x97"
                  "9"),
    HXR5_ENUM_ROW(HXR5_UpConvertZoomLetterbox, "Zoomed Letterbox"),
    HXR5_ENUM_ROW(HXR5_UpConvertZoomWide, "Zoomed Wide"),
};
static_assert(HXR5EnumRowsSorted(kUpConvertModes));

// Letterbox and Anamorphic also occur in other mode tables, so a text identifies a mode only
// together with its enum type.
constexpr HXR5EnumRow kDownConvertModes[] = {
    HXR5_ENUM_ROW(HXR5_DownConvertLetterbox, "Letterbox"),
    HXR5_ENUM_ROW(HXR5_DownConvertCrop, "Cropped"),
    HXR5_ENUM_ROW(HXR5_DownConvertAnamorphic, "Anamorphic"),
    HXR5_ENUM_ROW(HXR5_DownConvert14x9,
                  "Zoomed 14\xC3\x97"
                  "9"),
};
static_assert(HXR5EnumRowsSorted(kDownConvertModes));

// The 14x9 text needs the same split literal as in the up-convert table, since 9 is a hex digit
// too.
constexpr HXR5EnumRow kIsoConvertModes[] = {
    HXR5_ENUM_ROW(HXR5_IsoLetterBox, "Letterbox"),
    HXR5_ENUM_ROW(HXR5_IsoHCrop, "Horiz Cropped"),
    HXR5_ENUM_ROW(HXR5_IsoPillarBox, "Pillar Box"),
    HXR5_ENUM_ROW(HXR5_IsoVCrop, "Vert Cropped"),
    HXR5_ENUM_ROW(HXR5_Iso14x9,
                  "14\xC3\x97"
                  "9"),
    HXR5_ENUM_ROW(HXR5_IsoPassThrough, "Pass-Through"),
};
static_assert(HXR5EnumRowsSorted(kIsoConvertModes));

// One row of the video format table. It has its own type because a format can have two texts.
struct VideoFormatText {
    // The search key. It must be unique and larger than the key of the row before.
    uint32_t format;
    // Not unique, so a text cannot be mapped back to one format: 80 and 200 both read UHDsf23.98,
    // and 213 and 300 both read UHDp50b.
    const char* text;
    // Set only for the interlaced formats 1, 2, 3, 32 and 33, whose main text counts fields per
    // second. Format 1 is 1080i50 by fields and 1080i25 by frames, two fields making one frame.
    const char* frameRateText;  // null where it is the same as text
};

// The valid formats, ascending.
constexpr VideoFormatText kVideoFormats[] = {
    {1, "1080i50", "1080i25"},       {2, "1080i59.94", "1080i29.97"}, {3, "1080i60", "1080i30"},
    {4, "720p59.94", nullptr},       {5, "720p60", nullptr},          {6, "1080sf23.98", nullptr},
    {7, "1080sf24", nullptr},        {8, "1080p29.97", nullptr},      {9, "1080p30", nullptr},
    {10, "1080p25", nullptr},        {11, "1080p23.98", nullptr},     {12, "1080p24", nullptr},
    {13, "2Kp23.98", nullptr},       {14, "2Kp24", nullptr},          {15, "2Ksf23.98", nullptr},
    {16, "2Ksf24", nullptr},         {17, "720p50", nullptr},         {18, "1080p50b", nullptr},
    {19, "1080p59.94b", nullptr},    {20, "1080p60b", nullptr},       {21, "720p23.98", nullptr},
    {22, "720p25", nullptr},         {23, "1080p50a", nullptr},       {24, "1080p59.94a", nullptr},
    {25, "1080p60a", nullptr},       {26, "2Kp25", nullptr},          {27, "2Ksf25", nullptr},
    {28, "1080sf25", nullptr},       {29, "1080sf29.97", nullptr},    {30, "1080sf30", nullptr},
    {32, "525i59.94", "525i29.97"},  {33, "625i50", "625i25"},        {34, "525i23.98", nullptr},
    {35, "525i24", nullptr},         {36, "525sf29.97", nullptr},     {37, "625sf25", nullptr},
    {64, "2Kx1556sf14.98", nullptr}, {65, "2Kx1556sf15", nullptr},    {66, "2Kx1556sf23.98", nullptr},
    {67, "2Kx1556sf24", nullptr},    {68, "2Kx1556sf25", nullptr},    {80, "UHDsf23.98", nullptr},
    {81, "UHDsf24", nullptr},        {82, "UHDsf25", nullptr},        {83, "UHDp23.98", nullptr},
    {84, "UHDp24", nullptr},         {85, "UHDp25", nullptr},         {86, "4Ksf23.98", nullptr},
    {87, "4Ksf24", nullptr},         {88, "4Ksf25", nullptr},         {89, "4Kp23.98", nullptr},
    {90, "4Kp24", nullptr},          {91, "4Kp25", nullptr},          {92, "UHDp29.97", nullptr},
    {93, "UHDp30", nullptr},         {94, "UHDsf29.97", nullptr},     {95, "UHDsf30", nullptr},
    {96, "4Kp29.97", nullptr},       {97, "4Kp30", nullptr},          {98, "4Ksf29.97", nullptr},
    {99, "4Ksf30", nullptr},         {100, "UHDp50", nullptr},        {101, "UHDp59.94", nullptr},
    {102, "UHDp60", nullptr},        {103, "4Kp50", nullptr},         {104, "4Kp59.94", nullptr},
    {105, "4Kp60", nullptr},         {106, "4Kp47.95", nullptr},      {107, "4Kp48", nullptr},
    {108, "4Kp119", nullptr},        {109, "4Kp120", nullptr},        {110, "2Kp60a", nullptr},
    {111, "2Kp59.94a", nullptr},     {112, "2Kp29.97", nullptr},      {113, "2Kp30", nullptr},
    {114, "2Kp50a", nullptr},        {115, "2Kp47.95a", nullptr},     {116, "2Kp48a", nullptr},
    {117, "2Kp47.95b", nullptr},     {118, "2Kp48b", nullptr},        {119, "2Kp50b", nullptr},
    {120, "2Kp59.94b", nullptr},     {121, "2Kp60b", nullptr},        {200, "UHDsf23.98", nullptr},
    {201, "UHDsf24", nullptr},       {202, "UHDsf25", nullptr},       {203, "UHDp23.98", nullptr},
    {204, "UHDp24", nullptr},        {205, "UHDp25", nullptr},        {206, "UHDp29.97", nullptr},
    {207, "UHDp30", nullptr},        {208, "UHDsf29.97", nullptr},    {209, "UHDsf30", nullptr},
    {210, "UHDp50", nullptr},        {211, "UHDp59.94", nullptr},     {212, "UHDp60", nullptr},
    {213, "UHDp50b", nullptr},       {214, "UHDp59.94b", nullptr},    {215, "UHDp60b", nullptr},
    {250, "4Ksf23.98", nullptr},     {251, "4Ksf24", nullptr},        {252, "4Ksf25", nullptr},
    {253, "4Kp23.98", nullptr},      {254, "4Kp24", nullptr},         {255, "4Kp25", nullptr},
    {256, "4Kp29.97", nullptr},      {257, "4Kp30", nullptr},         {258, "4Ksf29.97", nullptr},
    {259, "4Ksf30", nullptr},        {260, "4Kp47.95", nullptr},      {261, "4Kp48", nullptr},
    {262, "4Kp50", nullptr},         {263, "4Kp59.94", nullptr},      {264, "4Kp60", nullptr},
    {265, "4Kp119", nullptr},        {266, "4Kp120", nullptr},        {267, "4Kp47.95b", nullptr},
    {268, "4Kp48b", nullptr},        {269, "4Kp50b", nullptr},        {270, "4Kp59.94b", nullptr},
    {271, "4Kp60b", nullptr},        {300, "UHDp50b", nullptr},       {301, "UHDp59.94b", nullptr},
    {302, "UHDp60b", nullptr},       {303, "4Kp50b", nullptr},        {304, "4Kp59.94b", nullptr},
    {305, "4Kp60b", nullptr},        {306, "4Kp47.95b", nullptr},     {307, "4Kp48b", nullptr},
    {350, "UHD2p23.98", nullptr},    {351, "UHD2p24", nullptr},       {352, "UHD2p25", nullptr},
    {353, "UHD2p29.97", nullptr},    {354, "UHD2p30", nullptr},       {355, "UHD2p50", nullptr},
    {356, "UHD2p59.94", nullptr},    {357, "UHD2p60", nullptr},       {358, "UHD2p50b", nullptr},
    {359, "UHD2p59.94b", nullptr},   {360, "UHD2p60b", nullptr},      {400, "8Kp23.98", nullptr},
    {401, "8Kp24", nullptr},         {402, "8Kp25", nullptr},         {403, "8Kp29.97", nullptr},
    {404, "8Kp30", nullptr},         {405, "8Kp47.95", nullptr},      {406, "8Kp48", nullptr},
    {407, "8Kp50", nullptr},         {408, "8Kp59.94", nullptr},      {409, "8Kp60", nullptr},
    {410, "8Kp47.95b", nullptr},     {411, "8Kp48b", nullptr},        {412, "8Kp50b", nullptr},
    {413, "8Kp59.94b", nullptr},     {414, "8Kp60b", nullptr},
};
// Ties the table to the declared number of valid formats, so a row added or removed without
// updating that constant stops the build. It compares counts only and would not notice a wrong
// number or text in a row.
static_assert(std::size(kVideoFormats) == kHXR5NumValidVideoFormats);

// Evaluated by the compiler through the static_assert below, so the check costs nothing at run
// time.
constexpr bool FormatsAscending() {
    // Starts at 1 because each row is compared with the one before it.
    for (size_t i = 1; i < std::size(kVideoFormats); ++i) {
        // Equality fails as well, which rules out duplicates: a second row with the same number
        // could never be returned by the search.
        if (kVideoFormats[i - 1].format >= kVideoFormats[i].format)
            return false;
    }
    return true;
}
// The binary search in FindVideoFormat depends on this order; with unsorted rows it could miss
// formats that are present.
static_assert(FormatsAscending());

// Returns the row for a format, or null if there is none. The pointer refers to the constant
// table, so it stays valid for the whole program and nobody has to free it.
const VideoFormatText* FindVideoFormat(HXR5VideoFormat format) {
    const VideoFormatText* end = std::end(kVideoFormats);
    // Finds the first row whose number is not below the one asked for, in about eight comparisons
    // for the 155 rows. The format is cast to uint32_t to match the row keys, so a huge value
    // sorts after 414 and the search ends at the end of the table.
    const VideoFormatText* it = std::lower_bound(std::begin(kVideoFormats), end, static_cast<uint32_t>(format),
                                                 [](const VideoFormatText& t, uint32_t v) { return t.format < v; });
    // The search also stops on a near miss, so the number has to be compared: 31 lands on the row
    // for 32 and gives null. The end test must come first, because 415 leaves the iterator past
    // the last row, where it must not be dereferenced.
    return (it != end && it->format == format) ? it : nullptr;
}

}  // namespace

// Valid means having a row in the table, not lying within a range: 30 and 32 are valid, but 0, 31
// and 63 are not.
bool HXR5VideoFormatIsValid(HXR5VideoFormat format) { return FindVideoFormat(format) != nullptr; }

// Accepts any value. With useFrameRate, format 3 gives 1080i30 instead of 1080i60, while format 4
// gives 720p59.94 either way.
std::string HXR5VideoFormatToString(HXR5VideoFormat format, bool useFrameRate) {
    const VideoFormatText* t = FindVideoFormat(format);
    // Has to come before the row is read, as the search returns null for a number outside the
    // table.
    if (t == nullptr)
        return "Unknown";
    // The null test is needed because most rows have no second text, and building a std::string
    // from a null pointer is undefined behaviour.
    return (useFrameRate && t->frameRateText != nullptr) ? t->frameRateText : t->text;
}

// Like the functions after it, this only pairs the enum with its table; forDisplay is passed on
// untouched. A change in how rows are looked up therefore belongs in HXR5EnumRowText, and a change
// of wording in the table.
std::string HXR5FrameBufferFormatToString(HXR5FrameBufferFormat value, bool forDisplay) {
    return HXR5EnumRowText(kFrameBufferFormats, value, forDisplay);
}

std::string HXR5StandardToString(HXR5Standard value, bool forDisplay) {
    return HXR5EnumRowText(kStandards, value, forDisplay);
}

// The text in the row is the full picture size, so a four-tile geometry reads 7680x4320 rather
// than as tiles.
std::string HXR5FrameGeometryToString(HXR5FrameGeometry value, bool forDisplay) {
    return HXR5EnumRowText(kFrameGeometries, value, forDisplay);
}

// HXR5_FRAMERATE_UNKNOWN has a row of its own, so it is an ordinary lookup here and not a failed
// one.
std::string HXR5FrameRateToString(HXR5FrameRate value, bool forDisplay) {
    return HXR5EnumRowText(kFrameRates, value, forDisplay);
}

std::string HXR5VANCModeToString(HXR5VANCMode value, bool forDisplay) {
    return HXR5EnumRowText(kVANCModes, value, forDisplay);
}

std::string HXR5VideoLimitingToString(HXR5VideoLimiting value, bool forDisplay) {
    return HXR5EnumRowText(kVideoLimitings, value, forDisplay);
}

// Some row texts contain a two-byte UTF-8 character, so their length in bytes exceeds the number
// of characters shown. Code that pads or cuts by byte count must allow for that.
std::string HXR5UpConvertModeToString(HXR5UpConvertMode value, bool forDisplay) {
    return HXR5EnumRowText(kUpConvertModes, value, forDisplay);
}

std::string HXR5DownConvertModeToString(HXR5DownConvertMode value, bool forDisplay) {
    return HXR5EnumRowText(kDownConvertModes, value, forDisplay);
}

// Uses the iso table and not the up- or down-convert one: the three enums are separate types whose
// values follow different orders, so their tables are not interchangeable.
std::string HXR5IsoConvertModeToString(HXR5IsoConvertMode value, bool forDisplay) {
    return HXR5EnumRowText(kIsoConvertModes, value, forDisplay);
}
