/*
 * Turns a frame rate, geometry, standard and three flags into one video format number by table
 * lookup. HXR5MakeVideoFormat first resets the caller's result, then Compose picks the table of
 * the standard, FindRate the row of the rate, and geometry and flags the column. A negative value
 * travels back as "no format", which keeps 0 free to mean a match. The tables are constant and no
 * state is kept between calls.
 */
#include "hxr5_make_video_format.h"

#include <cstdint>

namespace {

// The 1080 interlaced standards (1080i, 3840i, 4096i) by frame rate.
struct InterlacedRow {
    uint32_t rate;
    uint16_t progressive;    // with the progressive-picture flag
    uint16_t progressive2K;  // the same for geometry 10
    uint16_t quad1920[2];    // geometry 16: square division, interleave
    uint16_t quad2048[2];    // geometry 17: square division, interleave
    uint16_t twoK;           // geometries 5, 10 and 13; 0: as the other geometries
    // At 2400 and 2398 both entries are equal, so the segmented flag changes nothing there.
    uint16_t other[2];       // every other geometry: segmented, interlaced
};

constexpr InterlacedRow kInterlaced[] = {
    {HXR5_FRAMERATE_3000, 20, 121, {95, 209}, {99, 259}, 0, {30, 3}},
    {HXR5_FRAMERATE_2997, 19, 120, {94, 208}, {98, 258}, 0, {29, 2}},
    {HXR5_FRAMERATE_2500, 18, 119, {82, 202}, {88, 252}, 27, {28, 1}},
    {HXR5_FRAMERATE_2400, 118, 118, {81, 201}, {87, 251}, 16, {7, 7}},
    {HXR5_FRAMERATE_2398, 117, 117, {80, 200}, {86, 250}, 15, {6, 6}},
};

// The progressive standards (1080p, 3840, 4096, their HFR forms, 7680, 8192) by
// frame rate; 0 is a composed "no format" that still counts as a match.
struct ProgressiveRow {
    uint32_t rate;
    uint16_t quad1920[2];  // geometry 16: square division, interleave
    uint16_t quad2048[2];  // geometry 17: square division, interleave
    uint16_t quad3840;     // geometry 18
    uint16_t quad4096;     // geometry 19
    uint16_t twoK;         // geometries 5, 10 and 13
    uint16_t other;        // every other geometry
};

// At 4800 and 4795 one number serves every column except geometries 17 and 19; 4800 with geometry
// 16, for instance, gives 116 whether or not square division is asked for.
constexpr ProgressiveRow kProgressive[] = {
    {HXR5_FRAMERATE_6000, {102, 212}, {105, 264}, 357, 409, 110, 25},
    {HXR5_FRAMERATE_5994, {101, 211}, {104, 263}, 356, 408, 111, 24},
    {HXR5_FRAMERATE_3000, {93, 207}, {97, 257}, 354, 404, 113, 9},
    {HXR5_FRAMERATE_2997, {92, 206}, {96, 256}, 353, 403, 112, 8},
    {HXR5_FRAMERATE_2500, {85, 205}, {91, 255}, 352, 402, 26, 10},
    {HXR5_FRAMERATE_2400, {84, 204}, {90, 254}, 351, 401, 14, 12},
    {HXR5_FRAMERATE_2398, {83, 203}, {89, 253}, 350, 400, 13, 11},
    {HXR5_FRAMERATE_5000, {100, 210}, {103, 262}, 355, 407, 114, 23},
    {HXR5_FRAMERATE_4800, {116, 116}, {107, 261}, 116, 406, 116, 116},
    {HXR5_FRAMERATE_4795, {115, 115}, {106, 260}, 115, 405, 115, 115},
    {HXR5_FRAMERATE_12000, {0, 0}, {109, 266}, 0, 0, 0, 0},
    {HXR5_FRAMERATE_11988, {0, 0}, {108, 265}, 0, 0, 0, 0},
};

// A rate and its format, for the standards with one format per rate.
struct RateFormat {
    uint32_t rate;
    uint16_t format;
};

constexpr RateFormat k720[] = {{HXR5_FRAMERATE_6000, 5},
                               {HXR5_FRAMERATE_5994, 4},
                               {HXR5_FRAMERATE_2500, 22},
                               {HXR5_FRAMERATE_2398, 21},
                               {HXR5_FRAMERATE_5000, 17}};
constexpr RateFormat k2K[] = {{HXR5_FRAMERATE_2500, 68},
                              {HXR5_FRAMERATE_2400, 67},
                              {HXR5_FRAMERATE_2398, 66},
                              {HXR5_FRAMERATE_1500, 65},
                              {HXR5_FRAMERATE_1498, 64}};

// Linear search for the first row whose rate matches. The array size is deduced, so a table can
// grow without changes here, and the Row type only needs a member called rate. The returned
// pointer refers to the constant table itself; null means the standard has no such rate.
template <typename Row, size_t N>
const Row* FindRate(const Row (&rows)[N], HXR5FrameRate rate) {
    for (const Row& row : rows) {
        if (row.rate == rate)
            return &row;
    }
    return nullptr;
}

bool Is2KGeometry(HXR5FrameGeometry g) {
    return g == HXR5_FG_2048x1114 || g == HXR5_FG_2048x1080 || g == HXR5_FG_2048x1112;
}

// The format of a standard, or -1 where the standard has none for the rate.
int32_t Compose(HXR5FrameRate rate, HXR5FrameGeometry geometry, HXR5Standard standard, bool progressivePicture,
                bool segmentedFrame, bool squareDivision) {
    // Index into the quad1920 and quad2048 pairs: 0 selects square division, 1 interleave.
    const int split = squareDivision ? 0 : 1;
    switch (standard) {
    case HXR5_STANDARD_1080:
    case HXR5_STANDARD_3840i:
    case HXR5_STANDARD_4096i: {
        const InterlacedRow* row = FindRate(kInterlaced, rate);
        if (row == nullptr)
            return -1;
        // Tested before the geometry and the segmented flag, so it overrides both: rate 3000 with
        // geometry 16 and this flag gives 20, not 95 or 209. Only geometry 10 has a column of its
        // own here.
        if (progressivePicture)
            return geometry == HXR5_FG_2048x1080 ? row->progressive2K : row->progressive;
        if (geometry == HXR5_FG_4x1920x1080)
            return row->quad1920[split];
        if (geometry == HXR5_FG_4x2048x1080)
            return row->quad2048[split];
        // A 0 in twoK falls through to the general columns instead of being returned: geometry 10
        // at 3000 with the segmented flag ends at 30, while geometry 13 at 2500 stops here with
        // 27.
        if (Is2KGeometry(geometry) && row->twoK != 0)
            return row->twoK;
        return row->other[segmentedFrame ? 0 : 1];
    }
    case HXR5_STANDARD_1080p:
    case HXR5_STANDARD_3840x2160p:
    case HXR5_STANDARD_4096x2160p:
    case HXR5_STANDARD_3840HFR:
    case HXR5_STANDARD_4096HFR:
    case HXR5_STANDARD_7680:
    case HXR5_STANDARD_8192: {
        const ProgressiveRow* row = FindRate(kProgressive, rate);
        if (row == nullptr)
            return -1;
        // Neither progressivePicture nor segmentedFrame is read for these standards;
        // squareDivision matters only for geometries 16 and 17. A 0 from the row is returned as it
        // is and counts as a match.
        switch (geometry) {
        case HXR5_FG_4x1920x1080: return row->quad1920[split];
        case HXR5_FG_4x2048x1080: return row->quad2048[split];
        case HXR5_FG_4x3840x2160: return row->quad3840;
        case HXR5_FG_4x4096x2160: return row->quad4096;
        default: return Is2KGeometry(geometry) ? row->twoK : row->other;
        }
    }
    case HXR5_STANDARD_720: {
        const RateFormat* row = FindRate(k720, rate);
        // Both operands become int, so -1 stays negative and cannot be mistaken for a format.
        return row != nullptr ? row->format : -1;
    }
    case HXR5_STANDARD_525:
        // The segmented flag is looked at for this rate only; 2400 and 2398 have a single format
        // each.
        if (rate == HXR5_FRAMERATE_2997)
            return segmentedFrame ? 36 : 32;
        if (rate == HXR5_FRAMERATE_2400)
            return 35;
        if (rate == HXR5_FRAMERATE_2398)
            return 34;
        return -1;
    // The rate is not examined, so even a rate that no table lists yields 33 or 37.
    case HXR5_STANDARD_625: return segmentedFrame ? 37 : 33;
    case HXR5_STANDARD_2K: {
        const RateFormat* row = FindRate(k2K, rate);
        return row != nullptr ? row->format : -1;
    }
    default: return -1;
    }
}

}  // namespace

bool HXR5MakeVideoFormat(HXR5VideoFormat* format, HXR5FrameRate rate, HXR5FrameGeometry geometry, HXR5Standard standard,
                         bool progressivePicture, bool segmentedFrame, bool squareDivision) {
    if (format == nullptr)
        return false;
    *format = HXR5_FORMAT_UNKNOWN;
    // On failure the caller keeps the unknown format already stored in the result.
    const int32_t composed = Compose(rate, geometry, standard, progressivePicture, segmentedFrame, squareDivision);
    // The test is for less than zero because 0 is a legal outcome: 1080p at 12000 with a plain
    // geometry composes 0 and still returns true. Callers that need a real format must look at the
    // value as well as the return.
    if (composed < 0)
        return false;
    *format = static_cast<HXR5VideoFormat>(composed);
    return true;
}
