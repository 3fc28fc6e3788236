/*
 * Finds the video format that belongs to the properties detected on an input. The standard selects
 * a table or a small rule, and the frame rate is then the index into it; the raster, 3G, segmented
 * and squares flags choose between variants where a standard has them. Combinations without a
 * format end as format 0. The second entry point derives the standard from the raster code and the
 * progressive flag, then goes through the first.
 */
#include "hxr5_input_video_format.h"

#include <array>

#include "hxr5_video_conversions.h"

namespace {

constexpr uint32_t k2KRaster = 8;

// Formats by frame rate 0..14 (0: none at that rate).
typedef std::array<uint16_t, 15> HXR5RateRow;

// 1080p (standards 4 and 6), by whether the raster is 2048 wide.
constexpr HXR5RateRow k1080pFormats = {0, 25, 24, 9, 8, 10, 12, 11, 23, 116, 115, 109, 108, 0, 0};
// Rates 9 to 12 give the same formats as the row above; the two rows differ at rates 1 to 8.
constexpr HXR5RateRow k1080p2KFormats = {0, 110, 111, 113, 112, 26, 14, 13, 114, 116, 115, 109, 108, 0, 0};
constexpr HXR5RateRow k720Formats = {0, 5, 4, 0, 0, 0, 0, 21, 17, 0, 0, 0, 0, 0, 0};
constexpr HXR5RateRow k2KFormats = {0, 0, 0, 0, 0, 68, 67, 66, 0, 0, 0, 0, 0, 65, 64};
// The four-times standards 8, 9, 14 and 15: squares, then the other group.
constexpr HXR5RateRow kQuad8Squares = {0, 102, 101, 93, 92, 85, 84, 83, 100, 0, 0, 0, 0, 0, 0};
constexpr HXR5RateRow kQuad8Other = {0, 212, 211, 207, 206, 205, 204, 203, 210, 0, 0, 0, 0, 0, 0};
constexpr HXR5RateRow kQuad9Squares = {0, 105, 104, 97, 96, 91, 90, 89, 103, 107, 106, 0, 0, 0, 0};
constexpr HXR5RateRow kQuad9Other = {0, 264, 263, 257, 256, 255, 254, 253, 262, 261, 260, 0, 0, 0, 0};
constexpr HXR5RateRow kQuad14Squares = {0, 0, 0, 95, 94, 82, 81, 80, 0, 0, 0, 0, 0, 0, 0};
constexpr HXR5RateRow kQuad14Other = {0, 0, 0, 209, 208, 202, 201, 200, 0, 0, 0, 0, 0, 0, 0};
constexpr HXR5RateRow kQuad15Squares = {0, 0, 0, 99, 98, 88, 87, 86, 0, 0, 0, 0, 0, 0, 0};
constexpr HXR5RateRow kQuad15Other = {0, 0, 0, 259, 258, 252, 251, 250, 0, 0, 0, 0, 0, 0, 0};
constexpr HXR5RateRow kUHD2Formats = {0, 357, 356, 354, 353, 352, 351, 350, 355, 0, 0, 0, 0, 0, 0};
constexpr HXR5RateRow k8KFormats = {0, 409, 408, 404, 403, 402, 401, 400, 407, 406, 405, 0, 0, 0, 0};

// A rate past the end of the row gives 0, the same answer as a rate the row has no format for.
HXR5VideoFormat FromRow(const HXR5RateRow& row, uint32_t rate) {
    return HXR5VideoFormat(rate < row.size() ? row[rate] : 0);
}

// 1080 interlaced or segmented (standards 0 and 7).
HXR5VideoFormat From1080(uint32_t rate, bool is3G, bool is2K, bool psf) {
    struct Interlaced {
        uint16_t interlaced, segmented, levelB;
    };
    constexpr std::array<Interlaced, 3> kRates3To5 = {{{3, 30, 20}, {2, 29, 19}, {1, 28, 18}}};
    // Has to come before the table, which has no 2K column: otherwise a 2K raster at rate 5 would
    // get a 1920-wide format. The 3G and psf flags play no part here.
    if (rate == 5 && is2K)
        return HXR5VideoFormat(27);
    if (rate >= 3 && rate <= 5) {
        const Interlaced& row = kRates3To5[rate - 3];
        // The 3G flag counts only for segmented pictures. Rate 4 gives 2 when interlaced, 29 when
        // segmented, and 19 when segmented on 3G.
        return HXR5VideoFormat(!psf ? row.interlaced : is3G ? row.levelB : row.segmented);
    }
    // At rates 6 and 7 psf is ignored, and a 3G signal has a format only with the 2K raster.
    if (rate == 6)
        return HXR5VideoFormat(is3G ? (is2K ? 118 : 0) : (is2K ? 16 : 7));
    if (rate == 7)
        return HXR5VideoFormat(is3G ? (is2K ? 117 : 0) : (is2K ? 15 : 6));
    return HXR5VideoFormat(0);
}

}  // namespace

// The squares flag matters only for standards 8, 9, 14 and 15: standard 8 at rate 5 is format 85
// with it and 205 without.
HXR5VideoFormat HXR5VideoFormatFromInputStatus(HXR5FrameRate rate, HXR5Standard standard, bool is3G,
                                               uint32_t rasterCode, bool psf, bool squares) {
    const bool is2K = rasterCode == k2KRaster;
    switch (uint32_t(standard)) {
    case 0:
    case 7: return From1080(rate, is3G, is2K, psf);
    case 1: return FromRow(k720Formats, rate);
    // Only rate 4 has a segmented variant here; rates 6 and 7 give the same format whatever psf
    // says.
    case 2: return HXR5VideoFormat(rate == 4 ? (psf ? 36 : 32) : rate == 6 ? 35 : rate == 7 ? 34 : 0);
    case 3: return HXR5VideoFormat(rate == 5 ? (psf ? 37 : 33) : 0);
    case 4:
    case 6: return FromRow(is2K ? k1080p2KFormats : k1080pFormats, rate);
    case 5: return FromRow(k2KFormats, rate);
    case 8: return FromRow(squares ? kQuad8Squares : kQuad8Other, rate);
    case 9: return FromRow(squares ? kQuad9Squares : kQuad9Other, rate);
    case 12: return FromRow(kUHD2Formats, rate);
    case 13: return FromRow(k8KFormats, rate);
    case 14: return FromRow(squares ? kQuad14Squares : kQuad14Other, rate);
    case 15: return FromRow(squares ? kQuad15Squares : kQuad15Other, rate);
    default: return HXR5VideoFormat(0);
    }
}

// Passes squares as true, so the four-times standards come out as their squares formats and never
// as the other group.
HXR5VideoFormat HXR5VideoFormatFromInputFields(HXR5FrameRate rate, uint32_t rasterCode, bool progressive, bool is3G,
                                               bool psf) {
    return HXR5VideoFormatFromInputStatus(rate, HXR5InputStatusToStandard(rasterCode, progressive), is3G, rasterCode,
                                          psf, true);
}
