// HXR5RasterDescriptor: how one frame lies in a frame buffer: rows, pixels per
// row, bytes per row of each plane, where the active picture starts below the
// VANC rows and the bits per component. Built from a standard, a pixel format
// and a VANC mode; a combination without a raster gives the empty descriptor.
// A plain value; its tables are constant and read-only.
#pragma once

#include <cstdint>
#include <ostream>

#include "hxr5_video_types.h"

class HXR5RasterDescriptor {
public:
    HXR5RasterDescriptor();
    HXR5RasterDescriptor(uint32_t lines, uint32_t pixelsPerLine, uint32_t linePitch, uint32_t firstActiveLine = 0,
                         uint8_t bitsY = 0, uint8_t bitsC = 0, uint8_t bitsA = 0);
    HXR5RasterDescriptor(HXR5Standard standard, HXR5FrameBufferFormat pixelFormat,
                         HXR5VANCMode vancMode = HXR5_VANCMODE_OFF);

    bool IsValid() const;
    bool IsPlanar() const;

    // The first byte of a row of a plane; null for a null buffer or a row or
    // plane outside the raster. Chroma rows of 4:2:0 planes are passed as
    // chroma rows.
    const void* GetRowAddress(const void* buffer, uint32_t row, uint16_t plane = 0) const;
    void* GetWriteableRowAddress(void* buffer, uint32_t row, uint16_t plane = 0) const;

    // The buffer row that carries a SMPTE line, and back; interlace aware.
    bool LineNumberToRow(uint32_t smpteLine, uint32_t& row) const;
    bool RowToLineNumber(uint32_t row, uint32_t& smpteLine, bool& isField2) const;

    std::ostream& Print(std::ostream& out, bool detailed = false) const;

    uint32_t GetLines() const { return fLines; }
    uint32_t GetPixelsPerLine() const { return fPixelsPerLine; }
    uint32_t GetLinePitch() const { return fLinePitch; }
    uint32_t GetFirstActiveLine() const { return fFirstActiveLine; }
    HXR5Standard GetStandard() const { return fStandard; }
    HXR5VideoFormat GetVideoFormat() const { return fVideoFormat; }
    void SetVideoFormat(HXR5VideoFormat format) { fVideoFormat = format; }
    HXR5FrameBufferFormat GetPixelFormat() const { return fPixelFormat; }
    HXR5VANCMode GetVANCMode() const { return fVANCMode; }
    uint32_t GetBytesPerLine(uint16_t plane = 0) const { return plane < 4 ? fBytesPerLine[plane] : 0; }
    uint16_t GetNumPlanes() const { return fNumPlanes; }
    HXR5FrameGeometry GetFrameGeometry() const { return fFrameGeometry; }
    uint8_t GetBitsY() const { return fBitsY; }
    uint8_t GetBitsC() const { return fBitsC; }
    uint8_t GetBitsA() const { return fBitsA; }

    // The plane names of a pixel format ("" where it has none); planes 0 to 3.
    static const char* GetPlaneName(HXR5FrameBufferFormat pixelFormat, uint16_t plane);

private:
    void MakeEmpty() { *this = HXR5RasterDescriptor(); }
    void FinishPlanarLayout();
    bool Is420() const;
    uint64_t PlaneOffset(uint16_t plane) const;

    uint32_t fLines;  // rows, VANC rows included
    uint32_t fPixelsPerLine;
    uint32_t fLinePitch;        // plane-0 row length in 32-bit words
    uint32_t fFirstActiveLine;  // row of the first active picture row
    HXR5Standard fStandard;
    HXR5VideoFormat fVideoFormat;  // 0 unless a caller sets it; read by Print only
    HXR5FrameBufferFormat fPixelFormat;
    HXR5VANCMode fVANCMode;
    uint32_t fBytesPerLine[4];  // row length in bytes of planes 0 to 3
    uint16_t fNumPlanes;        // 0 for the empty descriptor
    HXR5FrameGeometry fFrameGeometry;
    uint8_t fBitsY;
    uint8_t fBitsC;
    uint8_t fBitsA;
};

std::ostream& operator<<(std::ostream& out, const HXR5RasterDescriptor& descriptor);
