/*
 * Converts one raster line between packed 32-bit words and a list of 10-bit values, three to a
 * word. Both directions go through HoldsRow before touching memory, and both return false when the
 * line cannot be used.
 */
#include "hxr5_pixel_helpers.h"

#include <cstring>

namespace {

// The checks both directions share: a buffer that holds the row of a valid
// 10-bit YCbCr raster.
bool HoldsRow(const HXR5Buffer& frameBuffer, const HXR5RasterDescriptor& raster, uint16_t line) {
    return frameBuffer.GetHostPointer() && frameBuffer.GetByteCount() && raster.IsValid() && line < raster.GetLines() &&
           raster.GetPixelFormat() == HXR5_FBF_10BIT_YCBCR &&
           uint64_t(frameBuffer.GetByteCount()) >= uint64_t(raster.GetBytesPerLine(0)) * (line + 1u);
}

}  // namespace

bool HXR5Unpack10BitYUVLineToUWords(std::vector<uint16_t>& values, const HXR5Buffer& frameBuffer,
                                    const HXR5RasterDescriptor& raster, uint16_t line) {
    values.clear();
    // The result is already empty at this point, so a refused call leaves no old values behind.
    if (!HoldsRow(frameBuffer, raster, line) || raster.GetPixelsPerLine() < 6)
        return false;
    const uint8_t* row = static_cast<const uint8_t*>(raster.GetRowAddress(frameBuffer.GetHostPointer(), line));
    if (!row)
        return false;
    // Covers the full pitch, so values from words beyond the last visible pixel are returned too.
    const uint32_t words = raster.GetLinePitch();
    values.reserve(size_t(words) * 3);
    for (uint32_t i = 0; i < words; ++i) {
        uint32_t word;
        std::memcpy(&word, row + size_t(i) * 4, 4);
        // Bits 0-9, 10-19 and 20-29 become three values; the top two bits are dropped.
        values.push_back(uint16_t(word & 0x3FF));
        values.push_back(uint16_t((word >> 10) & 0x3FF));
        values.push_back(uint16_t((word >> 20) & 0x3FF));
    }
    return true;
}

bool HXR5Pack10BitYUVLineFromUWords(const std::vector<uint16_t>& values, HXR5Buffer& frameBuffer,
                                    const HXR5RasterDescriptor& raster, uint16_t line) {
    // Twelve values are the smallest unit written: 6 pixels at two values each, packed into 4
    // words.
    if (values.size() < 12 || !HoldsRow(frameBuffer, raster, line))
        return false;
    uint8_t* row = static_cast<uint8_t*>(raster.GetWriteableRowAddress(frameBuffer.GetHostPointer(), line));
    if (!row)
        return false;
    const size_t limit = size_t(2) * raster.GetPixelsPerLine();
    // Whole groups only, so up to 11 leftover values are ignored. k advances only after 12 values
    // were found to remain, which keeps the unsigned subtraction from wrapping.
    for (size_t k = 0; k < limit && values.size() - k >= 12; k += 12) {
        // Never past the row, whatever the raster's width.
        if (k / 3 + 4 > raster.GetLinePitch())
            break;
        for (size_t n = 0; n < 4; ++n) {
            // The first value takes the lowest bits. With k = 12 and n = 1, values 15 to 17 go
            // into word 12 / 3 + 1 = 5.
            const uint32_t word = uint32_t(values[k + 3 * n]) | uint32_t(values[k + 3 * n + 1]) << 10 |
                                  uint32_t(values[k + 3 * n + 2]) << 20;
            std::memcpy(row + (k / 3 + n) * 4, &word, 4);
        }
    }
    // Also reached when the values cover only part of the line; the words after them keep their
    // former content.
    return true;
}
