/*
 * Works out the memory layout of a video frame from a standard, a pixel format and a VANC mode,
 * then answers where a row of a plane starts, which SMPTE line a row carries and how the raster
 * reads as text. EntryFor combines the constant tables with the exceptions to them, and
 * RasterTable keeps the results, built once. The constructor copies an entry from there and then
 * adds identity, bit depths, VANC rows and planar strides, in that order. Combinations it refuses
 * stay empty, and IsValid tells usable descriptors from the rest.
 */
#include "hxr5_raster_descriptor.h"

#include <array>

#include "hxr5_hex.h"
#include "hxr5_smpte_line_number.h"
#include "hxr5_video_conversions.h"

namespace {

constexpr uint32_t kNumStandards = 16;
constexpr uint32_t kNumFormats = 32;
constexpr uint32_t kPlanarMask = 0xFC800400;   // formats 10, 23, 26-31
constexpr uint32_t k420Mask = 0x54000400;      // formats 10, 26, 28, 30
constexpr uint32_t kProgressiveMask = 0x3F52;  // standards 1, 4, 6, 8-13

// The range test comes first because shifting a 32-bit value by 32 or more is undefined.
// Out-of-range enum values therefore count as not in the mask.
bool InMask(uint32_t mask, uint32_t value) { return value < 32 && (mask >> value) & 1; }

struct StandardSize {
    uint32_t lines;
    uint32_t pixels;
};

// Indexed by the numeric value of the standard, so the order must follow the enum.
constexpr StandardSize kStandardSizes[kNumStandards] = {
    {1080, 1920}, {720, 1280},  {486, 720},   {576, 720},   {1080, 1920}, {1556, 2048}, {1080, 2048}, {1080, 2048},
    {2160, 3840}, {2160, 4096}, {2160, 3840}, {2160, 4096}, {4320, 7680}, {4320, 8192}, {2160, 3840}, {2160, 4096},
};

// Plane-0 bytes per row of P pixels, by pixel format; 0 where the format has
// no general rule (the exceptions below).
uint32_t BytesPerLine(uint32_t format, uint32_t p) {
    switch (format) {
    case 0:
    // Rows are padded to whole blocks of 48 pixels in 128 bytes: 1280 pixels round up to 27
    // blocks, 3456 bytes, while 1920 are exactly 40 blocks, 5120 bytes.
    case 8: return (p + 47) / 48 * 128;
    case 1:
    case 5:
    case 9:
    case 11:
    case 26:
    case 27: return 2 * p;
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 14:
    case 15:
    case 20: return 4 * p;
    case 10:
    case 23:
    case 30:
    case 31: return p;
    case 12:
    case 13: return 3 * p;
    case 16: return 6 * p;
    case 17: return 9 * p / 2;
    case 21: return 5 * p;
    case 22: return 8 * p;
    case 24:
    case 25:
    case 28:
    case 29: return 5 * p / 4;
    default: return 0;
    }
}

// Component depths of a pixel format. RGB formats keep their depth in c and leave y at zero.
struct Bits {
    uint8_t y, c, a;
};

// Indexed by pixel format. Where both y and c are zero, IsValid refuses the descriptor even if the
// raster has a size, as with 10-bit YCbCrA.
constexpr Bits kBits[kNumFormats] = {
    {10, 10, 0}, {8, 8, 0},   {0, 8, 8},   {0, 8, 8},   {0, 10, 2},  {8, 8, 0},   {0, 8, 8}, {0, 10, 0},
    {10, 10, 0}, {0, 0, 0},   {8, 8, 0},   {0, 0, 0},   {0, 8, 0},   {0, 8, 0},   {0, 0, 0}, {0, 10, 0},
    {0, 16, 0},  {0, 12, 0},  {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {0, 10, 10}, {0, 0, 0}, {8, 8, 0},
    {0, 10, 0},  {10, 10, 0}, {10, 10, 0}, {10, 10, 0}, {10, 10, 0}, {10, 10, 0}, {8, 8, 0}, {8, 8, 0},
};

// The table entry of (standard, format): lines, pixels and line pitch in
// words, or all zero for the empty descriptor.
struct Entry {
    uint32_t lines, pixels, pitch;
};

Entry EntryFor(uint32_t standard, uint32_t format) {
    const StandardSize size = kStandardSizes[standard];
    uint32_t lines = size.lines;
    // Planar 525 rasters have 480 lines instead of the 486 in the size table.
    if (standard == HXR5_STANDARD_525 && InMask(kPlanarMask, format))
        lines = 480;
    switch (format) {
    case HXR5_FBF_PRORES_DVCPRO:
    case HXR5_FBF_PRORES_HDV: return {0, 0, 0};
    case HXR5_FBF_8BIT_DVCPRO:
    case HXR5_FBF_8BIT_HDV: {
        if (standard != HXR5_STANDARD_1080 && standard != HXR5_STANDARD_720 && standard != HXR5_STANDARD_1080p)
            return {0, 0, 0};
        // These formats store fewer pixels than the standard shows: 960 at 720 lines for both,
        // otherwise 1280 for DVCPRO and 1440 for HDV. At two bytes per pixel, 1440 pixels make a
        // pitch of 720 words.
        const uint32_t pixels = standard == HXR5_STANDARD_720 ? 960 : format == HXR5_FBF_8BIT_DVCPRO ? 1280 : 1440;
        return {lines, pixels, 2 * pixels / 4};
    }
    case HXR5_FBF_10BIT_RAW_RGB:
    case HXR5_FBF_10BIT_RAW_YCBCR:
        // Raw formats have a raster in these two standards only, and the pitches 600 and 640 words
        // are 2400 and 2560 bytes.
        if (standard == HXR5_STANDARD_1080p)
            return {lines, size.pixels, 600};
        if (standard == HXR5_STANDARD_2K)
            return {lines, size.pixels, 640};
        return {0, 0, 0};
    case HXR5_FBF_12BIT_RGB_PACKED:
        // The two SD standards have fixed pitches that differ although both are 720 pixels wide:
        // 729 words are 2916 bytes and 864 words are 3456. The general rule would give 3240 bytes
        // for either, so it serves the other standards only.
        if (standard == HXR5_STANDARD_525)
            return {lines, size.pixels, 729};
        if (standard == HXR5_STANDARD_625)
            return {lines, size.pixels, 864};
        break;
    default: break;
    }
    // The division loses nothing: all widths in kStandardSizes are multiples of 16, and each rule
    // turns those into whole 32-bit words.
    return {lines, size.pixels, BytesPerLine(format, size.pixels) / 4};
}

// A function-local static is built on the first call, so descriptors constructed during static
// initialisation already find it filled. The entries must come from the size-based constructor:
// the one taking a standard reads this table and would re-enter its own initialisation.
const std::array<HXR5RasterDescriptor, kNumStandards * kNumFormats>& RasterTable() {
    static const auto table = [] {
        std::array<HXR5RasterDescriptor, kNumStandards * kNumFormats> t;
        for (uint32_t s = 0; s < kNumStandards; ++s)
            for (uint32_t f = 0; f < kNumFormats; ++f) {
                const Entry e = EntryFor(s, f);
                // Combinations without a raster keep the default-constructed, empty descriptor.
                if (e.lines)
                    t[s * kNumFormats + f] = HXR5RasterDescriptor(e.lines, e.pixels, e.pitch);
            }
        return t;
    }();
    return table;
}

// Names by pixel format and plane. Entries not listed are null pointers, which GetPlaneName turns
// into an empty string.
constexpr const char* kPlaneNames[kNumFormats][4] = {
    {"YCbCr"},
    {"YCbCr"},
    {"ARGB"},
    {"RGBA"},
    {"RGB"},
    {"YCbCr"},
    {"ABGR"},
    {},
    {"YCbCr"},
    {},
    {"Y", "Cb", "Cr"},
    {},
    {"RGB"},
    {"BGR"},
    {"YCbCrA"},
    {},
    {"RGB"},
    {"RGB"},
    {},
    {},
    {"RGB"},
    {"ARGB"},
    {"ARGB"},
    {"Y", "Cb", "Cr"},
    {"RGB"},
    {"YCbCr"},
    {"Y", "Cb", "Cr"},
    {"Y", "Cb", "Cr"},
    {"Y", "CbCr"},
    {"Y", "CbCr"},
    {"Y", "CbCr"},
    {"Y", "CbCr"},
};

}  // namespace

// The empty state. Both other constructors delegate here first, so returning early from them
// leaves a descriptor that holds no trace of the arguments.
HXR5RasterDescriptor::HXR5RasterDescriptor()
    : fLines(0),
      fPixelsPerLine(0),
      fLinePitch(0),
      fFirstActiveLine(0),
      fStandard(HXR5_STANDARD_INVALID),
      fVideoFormat(HXR5VideoFormat(0)),
      fPixelFormat(HXR5_FBF_INVALID),
      fVANCMode(HXR5_VANCMODE_INVALID),
      fBytesPerLine{0, 0, 0, 0},
      fNumPlanes(0),
      fFrameGeometry(HXR5_FG_INVALID),
      fBitsY(0),
      fBitsC(0),
      fBitsA(0) {}

// Describes a single-plane raster directly. The pitch is in 32-bit words, hence the factor 4 for
// bytes, and standard, pixel format and VANC mode stay invalid.
HXR5RasterDescriptor::HXR5RasterDescriptor(uint32_t lines, uint32_t pixelsPerLine, uint32_t linePitch,
                                           uint32_t firstActiveLine, uint8_t bitsY, uint8_t bitsC, uint8_t bitsA)
    : HXR5RasterDescriptor() {
    fLines = lines;
    fPixelsPerLine = pixelsPerLine;
    fLinePitch = linePitch;
    fFirstActiveLine = firstActiveLine;
    fBitsY = bitsY;
    fBitsC = bitsC;
    fBitsA = bitsA;
    fNumPlanes = 1;
    fBytesPerLine[0] = 4 * linePitch;
}

HXR5RasterDescriptor::HXR5RasterDescriptor(HXR5Standard standard, HXR5FrameBufferFormat pixelFormat,
                                           HXR5VANCMode vancMode)
    : HXR5RasterDescriptor() {
    // The casts to unsigned let one comparison catch negative and oversized enum values before
    // they are used as table indexes.
    if (uint32_t(standard) >= kNumStandards || uint32_t(pixelFormat) >= kNumFormats ||
        uint32_t(vancMode) > HXR5_VANCMODE_TALLER)
        return;
    const bool planar = InMask(kPlanarMask, pixelFormat);
    // Planar formats have no VANC layout. That also means the line counts below are never changed
    // under a planar raster.
    if (planar && vancMode != HXR5_VANCMODE_OFF)
        return;
    *this = RasterTable()[standard * kNumFormats + pixelFormat];
    // The assignment above overwrote the whole object with an entry that knows only its sizes, so
    // identity and depths have to be set after it.
    fStandard = standard;
    fPixelFormat = pixelFormat;
    fVANCMode = vancMode;
    fFrameGeometry = HXR5GetVANCFrameGeometry(HXR5StandardToFrameGeometry(standard), vancMode);
    fBitsY = kBits[pixelFormat].y;
    fBitsC = kBits[pixelFormat].c;
    fBitsA = kBits[pixelFormat].a;

    if (vancMode != HXR5_VANCMODE_OFF) {
        const bool taller = vancMode == HXR5_VANCMODE_TALLER;
        uint32_t lines = fLines;
        switch (standard) {
        case HXR5_STANDARD_1080:
        case HXR5_STANDARD_1080p:
        case HXR5_STANDARD_2Kx1080p:
        // Total rows including VANC: 1114 - 1080 = 34 rows precede the picture in the taller mode,
        // 1112 - 1080 = 32 in the tall one. Standards not listed keep their line count and get no
        // VANC rows.
        case HXR5_STANDARD_2Kx1080i: lines = taller ? 1114 : 1112; break;
        case HXR5_STANDARD_720: lines = 740; break;
        case HXR5_STANDARD_525: lines = taller ? 514 : 508; break;
        case HXR5_STANDARD_625: lines = taller ? 612 : 598; break;
        case HXR5_STANDARD_2K: lines = 1588; break;
        default: break;
        }
        // Also for an empty entry: its raster is then all VANC rows, still not valid.
        fFirstActiveLine = lines - fLines;
        fLines = lines;
    }
    // The planar layout divides by fLines, so an empty entry must not get there.
    if (fLines && planar)
        FinishPlanarLayout();
}

void HXR5RasterDescriptor::FinishPlanarLayout() {
    switch (fPixelFormat) {
    case HXR5_FBF_8BIT_YCBCR_420PL3:
    case HXR5_FBF_8BIT_YCBCR_422PL3: {
        fNumPlanes = 3;
        fBytesPerLine[0] = fPixelsPerLine;
        // Each chroma plane gets half the luma stride: 1080 * 1920 / 2 / 1080 = 960 bytes. Sizes
        // that don't divide evenly empty the descriptor. 4:2:0 and 4:2:2 share this stride, and
        // the smaller row count of 4:2:0 is dealt with in PlaneOffset.
        const uint32_t area = fLines * fPixelsPerLine;
        if (area % 4 || (area / 2) % fLines)
            return MakeEmpty();
        fBytesPerLine[1] = fBytesPerLine[2] = (area / 2) / fLines;
        return;
    }
    case HXR5_FBF_10BIT_YCBCR_420PL3_LE:
    case HXR5_FBF_10BIT_YCBCR_422PL3_LE: {
        fBytesPerLine[0] = 2 * fPixelsPerLine;
        fNumPlanes = 3;
        // Two bytes per sample make the luma row twice as long, so half of it is 1920 bytes for a
        // 1920-pixel line.
        const uint32_t half = 2 * fPixelsPerLine * fLines / 2;
        if (half % fLines)
            return MakeEmpty();
        fBytesPerLine[1] = fBytesPerLine[2] = half / fLines;
        return;
    }
    case HXR5_FBF_10BIT_YCBCR_420PL2:
    case HXR5_FBF_10BIT_YCBCR_422PL2:
    case HXR5_FBF_8BIT_YCBCR_420PL2:
    case HXR5_FBF_8BIT_YCBCR_422PL2:
        fNumPlanes = 2;
        // Cb and Cr are interleaved in the second plane, so its rows are as long as the luma rows.
        fBytesPerLine[0] = fBytesPerLine[1] = 4 * fLinePitch;
        return;
    default: return MakeEmpty();
    }
}

bool HXR5RasterDescriptor::IsValid() const {
    // A size alone is not enough: a format without known Y or C depth is invalid too.
    return fLines && fPixelsPerLine && fNumPlanes && fBytesPerLine[0] && (fBitsY || fBitsC);
}

bool HXR5RasterDescriptor::IsPlanar() const { return fNumPlanes > 1 || InMask(kPlanarMask, fPixelFormat); }

bool HXR5RasterDescriptor::Is420() const { return InMask(k420Mask, fPixelFormat); }

// Planes lie back to back, so the offset is the sum of those before. Luma always counts in full,
// while chroma is halved for 4:2:0: in 8-bit 1080 three-plane, plane 1 starts at 1080 * 1920 =
// 2073600 and plane 2 at 2073600 + 1080 * 960 / 2 = 2592000.
uint64_t HXR5RasterDescriptor::PlaneOffset(uint16_t plane) const {
    uint64_t offset = 0;
    for (uint16_t p = 1; p <= plane && p < 4; ++p) {
        uint64_t size = uint64_t(fLines) * fBytesPerLine[p - 1];
        if (p > 1 && Is420())
            size /= 2;
        offset += size;
    }
    return offset;
}

const void* HXR5RasterDescriptor::GetRowAddress(const void* buffer, uint32_t row, uint16_t plane) const {
    return GetWriteableRowAddress(const_cast<void*>(buffer), row, plane);
}

void* HXR5RasterDescriptor::GetWriteableRowAddress(void* buffer, uint32_t row, uint16_t plane) const {
    // A null buffer has no rows: an offset from it would be a wild pointer.
    if (!buffer || row >= fLines || plane >= fNumPlanes || plane >= 4)
        return nullptr;
    return static_cast<uint8_t*>(buffer) + PlaneOffset(plane) + uint64_t(row) * fBytesPerLine[plane];
}

bool HXR5RasterDescriptor::LineNumberToRow(uint32_t line, uint32_t& row) const {
    row = 0xFFFFFFFF;
    const HXR5SmpteLineTable* table = HXR5SmpteLineTable::Of(fStandard);
    if (!IsValid() || !table || uint32_t(fVANCMode) > HXR5_VANCMODE_TALLER)
        return false;
    const uint32_t f1First = table->firstLine[fVANCMode][0];
    const uint32_t f2First = table->firstLine[fVANCMode][1];
    const uint32_t f1Last = table->lastLine[0];
    const uint32_t f2Last = table->lastLine[1];
    // Also keeps the unsigned subtractions below from wrapping.
    if (line < f1First)
        return false;
    const bool is525 = fStandard == HXR5_STANDARD_525;
    if (InMask(kProgressiveMask, fStandard)) {
        // A last line of zero in the table means no upper limit to check here.
        if (f1Last && line > f1Last)
            return false;
        row = line - f1First;
    } else {
        // Catches lines in the gap between the fields, such as 570 in 1080 interlaced.
        if (f1Last && line < f2First && line > f1Last)
            return false;
        if (f2Last && line > f2Last)
            return false;
        if (line >= f2First)
            row = 2 * (line - f2First) + (is525 ? 0 : 1);
        else
            row = 2 * (line - f1First) + (is525 ? 1 : 0);
    }
    return row < fLines;
}

// The inverse of LineNumberToRow. On failure line is 0 and isField2 false.
bool HXR5RasterDescriptor::RowToLineNumber(uint32_t row, uint32_t& line, bool& isField2) const {
    line = 0;
    isField2 = false;
    const HXR5SmpteLineTable* table = HXR5SmpteLineTable::Of(fStandard);
    if (!IsValid() || !table || uint32_t(fVANCMode) > HXR5_VANCMODE_TALLER || row >= fLines)
        return false;
    if (!InMask(kProgressiveMask, fStandard)) {
        // The parity of the row names the field, so it has to be read before the halving. Row 0 of
        // 525 is field 2 and gives 0 + 283; row 1079 of 1080 interlaced gives 539 + 584 = 1123.
        isField2 = fStandard == HXR5_STANDARD_525 ? row % 2 == 0 : row % 2 == 1;
        row /= 2;
    }
    line = row + table->firstLine[fVANCMode][isField2 ? 1 : 0];
    return true;
}

const char* HXR5RasterDescriptor::GetPlaneName(HXR5FrameBufferFormat pixelFormat, uint16_t plane) {
    if (uint32_t(pixelFormat) >= kNumFormats || plane >= 4 || !kPlaneNames[pixelFormat][plane])
        return "";
    return kPlaneNames[pixelFormat][plane];
}

std::ostream& HXR5RasterDescriptor::Print(std::ostream& out, bool detailed) const {
    const bool valid = IsValid();
    const bool planar = IsPlanar();
    if (!valid)
        out << "INVALID: ";
    out << "lines=" << fLines << " px/line=" << fPixelsPerLine;
    // An empty descriptor still prints one plane, with zero bytes per line.
    const uint16_t planes = fNumPlanes ? fNumPlanes : 1;
    for (uint16_t i = 0; i < planes; ++i) {
        if (planar)
            out << " PL" << i << ":";
        out << " bytes/line=" << (i < fNumPlanes ? GetBytesPerLine(i) : 0);
    }
    if (fFirstActiveLine)
        out << " 1stAct=" << fFirstActiveLine;
    if (!detailed)
        return out;
    if (fNumPlanes <= 1 && !planar) {
        const uint64_t bytes = fNumPlanes ? uint64_t(fLines) * fBytesPerLine[0] : 0;
        out << " bytes=0x" << HXR5Hex(bytes, 8);
    } else {
        for (uint16_t j = 0; j < planes; ++j) {
            // The same halving of 4:2:0 chroma as in PlaneOffset, so the sizes printed add up to
            // the plane offsets.
            uint64_t bytes = uint64_t(fLines) * GetBytesPerLine(j);
            if (j > 0 && Is420())
                bytes /= 2;
            out << " PL" << j << " bytes=0x" << HXR5Hex(bytes, 8);
        }
    }
    if (HXR5VideoFormatIsValid(fVideoFormat)) {
        out << " " << HXR5VideoFormatToString(fVideoFormat, false);
    } else {
        out << " " << HXR5StandardToString(fStandard, false);
        if (fStandard == HXR5_STANDARD_2Kx1080p || fStandard == HXR5_STANDARD_2Kx1080i)
            out << " 2K";
    }
    if (fVANCMode == HXR5_VANCMODE_TALL)
        out << " TallVANC";
    else if (fVANCMode == HXR5_VANCMODE_TALLER)
        out << " TallerVANC";
    if (uint32_t(fPixelFormat) < kNumFormats)
        out << " " << HXR5FrameBufferFormatToString(fPixelFormat, false);
    // Just one depth is printed, Y when there is one. The casts are needed because a uint8_t would
    // go out as a character.
    if (fBitsY)
        out << " bitsY" << unsigned(fBitsY);
    else
        out << " bitsC" << unsigned(fBitsC);
    if (valid && fBitsA)
        out << "A" << unsigned(fBitsA);
    return HXR5ResetStream(out);
}

std::ostream& operator<<(std::ostream& out, const HXR5RasterDescriptor& descriptor) {
    return descriptor.Print(out, false);
}
