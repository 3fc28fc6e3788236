/*
 * Pins down the raster descriptor through tables of standards, formats and VANC modes with the
 * numbers expected for each. The tests cover sizes and validity, refused arguments, plane offsets,
 * address bounds, VANC rows, the mapping between SMPTE lines and rows, and the printed text. Rows
 * and planes are checked through pointers to made-up addresses, which are compared and never read.
 * Most expected values can be recomputed by hand from line count, stride and first SMPTE line.
 */
#include "hxr5_raster_descriptor.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Print needs a stream, so this collects its output as a string to compare.
std::string DescriptorText(const HXR5RasterDescriptor& d, bool detailed) {
    std::ostringstream out;
    d.Print(out, detailed);
    return out.str();
}

}  // namespace

TEST(HXR5RasterDescriptor, SizesByStandardAndFormat) {
    struct Case {
        HXR5Standard standard;
        HXR5FrameBufferFormat format;
        uint32_t lines, pixels, bytesPerLine;
        // Separate from the sizes because a combination can have a full raster and still be
        // invalid: 10-bit YCbCrA in 1080 has 7680 bytes per line but no bit depths. Combinations
        // with no raster show zeros throughout.
        bool valid;
    } cases[] = {
        {HXR5_STANDARD_720, HXR5_FBF_ARGB, 720, 1280, 5120, true},
        {HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR, 1080, 1920, 5120, true},
        {HXR5_STANDARD_720, HXR5_FBF_10BIT_YCBCR, 720, 1280, 3456, true},  // padded to 48 pixels
        {HXR5_STANDARD_525, HXR5_FBF_8BIT_YCBCR, 486, 720, 1440, true},
        {HXR5_STANDARD_525, HXR5_FBF_8BIT_YCBCR_420PL2, 480, 720, 720, true},
        {HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCRA, 1080, 1920, 7680, false},
        {HXR5_STANDARD_1080, HXR5_FBF_8BIT_DVCPRO, 1080, 1280, 2560, false},
        {HXR5_STANDARD_720, HXR5_FBF_8BIT_HDV, 720, 960, 1920, false},
        {HXR5_STANDARD_1080p, HXR5_FBF_8BIT_HDV, 1080, 1440, 2880, false},
        {HXR5_STANDARD_625, HXR5_FBF_8BIT_HDV, 0, 0, 0, false},
        {HXR5_STANDARD_1080p, HXR5_FBF_10BIT_RAW_YCBCR, 1080, 1920, 2400, true},
        {HXR5_STANDARD_2K, HXR5_FBF_10BIT_RAW_RGB, 1556, 2048, 2560, true},
        {HXR5_STANDARD_1080, HXR5_FBF_10BIT_RAW_RGB, 0, 0, 0, false},
        {HXR5_STANDARD_525, HXR5_FBF_12BIT_RGB_PACKED, 486, 720, 2916, true},
        {HXR5_STANDARD_625, HXR5_FBF_12BIT_RGB_PACKED, 576, 720, 3456, true},
        {HXR5_STANDARD_1080, HXR5_FBF_12BIT_RGB_PACKED, 1080, 1920, 8640, true},
        {HXR5_STANDARD_8192, HXR5_FBF_16BIT_ARGB, 4320, 8192, 65536, false},
        {HXR5_STANDARD_4096i, HXR5_FBF_48BIT_RGB, 2160, 4096, 24576, true},
        {HXR5_STANDARD_1080, HXR5_FBF_PRORES_HDV, 0, 0, 0, false},
    };
    // The standard and format in each message identify the failing row of the table.
    for (const Case& c : cases) {
        const HXR5RasterDescriptor d(c.standard, c.format);
        EXPECT_EQ(d.GetLines(), c.lines) << c.standard << "/" << c.format;
        EXPECT_EQ(d.GetPixelsPerLine(), c.pixels) << c.standard << "/" << c.format;
        EXPECT_EQ(d.GetBytesPerLine(0), c.bytesPerLine) << c.standard << "/" << c.format;
        EXPECT_EQ(d.IsValid(), c.valid) << c.standard << "/" << c.format;
    }
    // ARGB takes one 32-bit word per pixel, so the pitch in words equals the 1280 pixels. Its
    // colour depth is reported as C bits, with zero for Y.
    const HXR5RasterDescriptor argb(HXR5_STANDARD_720, HXR5_FBF_ARGB);
    EXPECT_EQ(argb.GetNumPlanes(), 1u);
    EXPECT_EQ(argb.GetBitsY(), 0u);
    EXPECT_EQ(argb.GetBitsC(), 8u);
    EXPECT_EQ(argb.GetBitsA(), 8u);
    EXPECT_EQ(argb.GetLinePitch(), 1280u);
}

// One bad argument must wipe out the good ones as well: the constructor returns before storing any
// of them, so even a correct standard reads back as invalid. The two planar cases are refused for
// their VANC mode alone.
TEST(HXR5RasterDescriptor, InvalidCombinationsAreEmpty) {
    const HXR5RasterDescriptor cases[] = {
        HXR5RasterDescriptor(HXR5_STANDARD_INVALID, HXR5_FBF_10BIT_YCBCR),
        HXR5RasterDescriptor(HXR5_STANDARD_1080, HXR5_FBF_INVALID),
        HXR5RasterDescriptor(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR, HXR5_VANCMODE_INVALID),
        HXR5RasterDescriptor(HXR5_STANDARD_1080, HXR5_FBF_8BIT_YCBCR_420PL3, HXR5_VANCMODE_TALL),
        HXR5RasterDescriptor(HXR5_STANDARD_720, HXR5_FBF_10BIT_YCBCR_422PL2, HXR5_VANCMODE_TALLER),
        HXR5RasterDescriptor(HXR5Standard(0xFFFFFFFF), HXR5FrameBufferFormat(0xFFFFFFFF)),
    };
    for (const HXR5RasterDescriptor& d : cases) {
        EXPECT_FALSE(d.IsValid());
        EXPECT_EQ(d.GetLines(), 0u);
        EXPECT_EQ(d.GetNumPlanes(), 0u);
        EXPECT_EQ(d.GetStandard(), HXR5_STANDARD_INVALID);
        EXPECT_EQ(d.GetPixelFormat(), HXR5_FBF_INVALID);
        EXPECT_EQ(d.GetVANCMode(), HXR5_VANCMODE_INVALID);
        EXPECT_EQ(d.GetFrameGeometry(), HXR5_FG_INVALID);
    }
}

TEST(HXR5RasterDescriptor, PlanarLayout) {
    const HXR5RasterDescriptor d(HXR5_STANDARD_1080, HXR5_FBF_8BIT_YCBCR_420PL3);
    ASSERT_EQ(d.GetNumPlanes(), 3u);
    EXPECT_EQ(d.GetBytesPerLine(0), 1920u);
    EXPECT_EQ(d.GetBytesPerLine(1), 960u);
    EXPECT_EQ(d.GetBytesPerLine(2), 960u);
    // A made-up base address: only the distance from it is compared, so no frame has to be
    // allocated.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(0x100000);
    EXPECT_EQ(static_cast<const uint8_t*>(d.GetRowAddress(base, 0, 1)) - base, 2073600);
    // Luma takes 1080 * 1920 = 2073600 bytes, and the Cb plane adds 540 rows of 960 bytes, 518400
    // more.
    EXPECT_EQ(static_cast<const uint8_t*>(d.GetRowAddress(base, 0, 2)) - base, 2592000);
    EXPECT_EQ(static_cast<const uint8_t*>(d.GetRowAddress(base, 2, 2)) - base, 2592000 + 2 * 960);
    // Three planes are numbered 0 to 2, so plane 3 has no address.
    EXPECT_EQ(d.GetRowAddress(base, 0, 3), nullptr);
    EXPECT_TRUE(d.IsPlanar());

    const HXR5RasterDescriptor tenBit(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR_422PL3_LE);
    // 16-bit samples double both strides compared with the 8-bit format above.
    EXPECT_EQ(tenBit.GetBytesPerLine(0), 3840u);
    EXPECT_EQ(tenBit.GetBytesPerLine(1), 1920u);
    const HXR5RasterDescriptor twoPlane(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR_420PL2);
    EXPECT_EQ(twoPlane.GetNumPlanes(), 2u);
    // The second plane holds Cb and Cr interleaved, hence a row as long as luma.
    EXPECT_EQ(twoPlane.GetBytesPerLine(1), twoPlane.GetBytesPerLine(0));
    EXPECT_STREQ(HXR5RasterDescriptor::GetPlaneName(HXR5_FBF_10BIT_YCBCR_420PL2, 1), "CbCr");
    // A format with no name in the table gives an empty string and not a null pointer, as does an
    // invalid format.
    EXPECT_STREQ(HXR5RasterDescriptor::GetPlaneName(HXR5_FBF_10BIT_DPX, 0), "");
    EXPECT_STREQ(HXR5RasterDescriptor::GetPlaneName(HXR5_FBF_INVALID, 0), "");
}

TEST(HXR5RasterDescriptor, RowAddressBounds) {
    const HXR5RasterDescriptor d(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR);
    // Eight bytes are plenty, because the calls compute an address and don't read the row.
    uint8_t row[8];
    EXPECT_EQ(d.GetRowAddress(nullptr, 0), nullptr);
    EXPECT_EQ(d.GetWriteableRowAddress(nullptr, 1079), nullptr);
    // Rows run from 0 to 1079 and a packed format has plane 0 only, so both of these are one past
    // the end.
    EXPECT_EQ(d.GetRowAddress(row, 1080), nullptr);
    EXPECT_EQ(d.GetRowAddress(row, 0, 1), nullptr);
    EXPECT_EQ(d.GetRowAddress(row, 0), row);
    uint8_t* base = reinterpret_cast<uint8_t*>(0x100000);
    EXPECT_EQ(static_cast<uint8_t*>(d.GetWriteableRowAddress(base, 1079)) - base, 1079 * 5120);
}

TEST(HXR5RasterDescriptor, VANCModes) {
    const HXR5RasterDescriptor taller(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR, HXR5_VANCMODE_TALLER);
    // The taller mode puts 1114 - 1080 = 34 rows above the picture.
    EXPECT_EQ(taller.GetLines(), 1114u);
    EXPECT_EQ(taller.GetFirstActiveLine(), 34u);
    EXPECT_EQ(taller.GetFrameGeometry(), HXR5_FG_1920x1114);
    EXPECT_EQ(HXR5RasterDescriptor(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR).GetFrameGeometry(), HXR5_FG_1920x1080);
    uint32_t row = 0;
    EXPECT_TRUE(taller.LineNumberToRow(4, row));
    EXPECT_EQ(row, 0u);
    EXPECT_TRUE(taller.LineNumberToRow(567, row));
    EXPECT_EQ(row, 1u);
    // Tall line counts by standard. 3840x2160p has no VANC rows and stays at 2160.
    const std::pair<HXR5Standard, uint32_t> tall[] = {
        {HXR5_STANDARD_720, 740}, {HXR5_STANDARD_525, 508},       {HXR5_STANDARD_625, 598},
        {HXR5_STANDARD_2K, 1588}, {HXR5_STANDARD_2Kx1080i, 1112}, {HXR5_STANDARD_3840x2160p, 2160},
    };
    for (const auto& [standard, lines] : tall)
        EXPECT_EQ(HXR5RasterDescriptor(standard, HXR5_FBF_8BIT_YCBCR, HXR5_VANCMODE_TALL).GetLines(), lines)
            << standard;

    // A combination without a raster still gets its VANC rows, and stays invalid.
    const struct {
        HXR5Standard standard;
        HXR5FrameBufferFormat format;
        HXR5VANCMode vanc;
        const char* text;
    } noRaster[] = {
        {HXR5_STANDARD_1080, HXR5_FBF_PRORES_DVCPRO, HXR5_VANCMODE_TALL,
         "INVALID: lines=1112 px/line=0 bytes/line=0 1stAct=1112"},
        {HXR5_STANDARD_720, HXR5_FBF_10BIT_RAW_RGB, HXR5_VANCMODE_TALLER,
         "INVALID: lines=740 px/line=0 bytes/line=0 1stAct=740"},
        {HXR5_STANDARD_525, HXR5_FBF_8BIT_HDV, HXR5_VANCMODE_TALLER,
         "INVALID: lines=514 px/line=0 bytes/line=0 1stAct=514"},
        {HXR5_STANDARD_3840x2160p, HXR5_FBF_PRORES_HDV, HXR5_VANCMODE_TALL, "INVALID: lines=0 px/line=0 bytes/line=0"},
    };
    for (const auto& c : noRaster) {
        const HXR5RasterDescriptor d(c.standard, c.format, c.vanc);
        EXPECT_EQ(DescriptorText(d, false), c.text) << c.standard << "/" << c.format;
        // Row 0 is below the line count, but without planes there is no address to give.
        EXPECT_EQ(d.GetRowAddress(reinterpret_cast<const void*>(0x1000), 0, 0), nullptr);
    }
}

TEST(HXR5RasterDescriptor, SmpteLinesAndRows) {
    // Three field orders: 525 has field 2 on the top row, 1080 has field 1 there, and 720 is
    // progressive.
    const HXR5RasterDescriptor ntsc(HXR5_STANDARD_525, HXR5_FBF_10BIT_YCBCR);
    const HXR5RasterDescriptor hd(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR);
    const HXR5RasterDescriptor p720(HXR5_STANDARD_720, HXR5_FBF_10BIT_YCBCR);
    struct Case {
        const HXR5RasterDescriptor* d;
        uint32_t line;
        bool ok;
        uint32_t row;
    } cases[] = {
        {&ntsc, 21, true, 1},
        {&ntsc, 283, true, 0},
        {&ntsc, 20, false, 0xFFFFFFFF},
        {&hd, 21, true, 0},
        {&hd, 584, true, 1},
        {&hd, 570, false, 0xFFFFFFFF},
        {&hd, 1124, false, 0xFFFFFFFF},
        {&hd, 560, true, 1078},
        {&hd, 1123, true, 1079},
        {&p720, 26, true, 0},
        {&p720, 745, true, 719},
        {&p720, 746, false, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so a failing call has to write 0xFFFFFFFF itself and can't
        // pass by leaving the row alone.
        uint32_t row = 12345;
        EXPECT_EQ(c.d->LineNumberToRow(c.line, row), c.ok) << c.line;
        EXPECT_EQ(row, c.row) << c.line;
    }
    uint32_t line = 0;
    bool field2 = false;
    EXPECT_TRUE(ntsc.RowToLineNumber(0, line, field2));
    EXPECT_EQ(line, 283u);
    EXPECT_TRUE(field2);
    EXPECT_TRUE(hd.RowToLineNumber(1079, line, field2));
    EXPECT_EQ(line, 1123u);
    EXPECT_TRUE(field2);
    // In a progressive raster the field flag stays false: 719 + 26 = 745.
    EXPECT_TRUE(p720.RowToLineNumber(719, line, field2));
    EXPECT_EQ(line, 745u);
    EXPECT_FALSE(field2);
    // One row past the end must also reset the line to 0, which still held 745 from the call
    // before.
    EXPECT_FALSE(hd.RowToLineNumber(1080, line, field2));
    EXPECT_EQ(line, 0u);

    const HXR5RasterDescriptor notValid(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCRA);
    uint32_t row = 0;
    EXPECT_FALSE(notValid.LineNumberToRow(21, row));
    EXPECT_EQ(DescriptorText(notValid, false).substr(0, 9), "INVALID: ");
}

TEST(HXR5RasterDescriptor, Print) {
    const HXR5RasterDescriptor hd(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR);
    // 1080 * 5120 = 5529600 bytes, which is 0x00546000. The names come from the conversion
    // functions, so the test checks their place in the text and not their wording.
    EXPECT_EQ(DescriptorText(hd, true), "lines=1080 px/line=1920 bytes/line=5120 bytes=0x00546000 " +
                                            HXR5StandardToString(HXR5_STANDARD_1080, false) + " " +
                                            HXR5FrameBufferFormatToString(HXR5_FBF_10BIT_YCBCR, false) + " bitsY10");
    EXPECT_EQ(DescriptorText(hd, false), "lines=1080 px/line=1920 bytes/line=5120");
    const HXR5RasterDescriptor planar(HXR5_STANDARD_1080, HXR5_FBF_8BIT_YCBCR_420PL3);
    EXPECT_EQ(DescriptorText(planar, false),
              "lines=1080 px/line=1920 PL0: bytes/line=1920 PL1: bytes/line=960 PL2: bytes/line=960");
    // The chroma size has the 4:2:0 halving in it: 1080 * 960 / 2 = 518400, or 0x0007E900.
    EXPECT_NE(DescriptorText(planar, true).find(" PL0 bytes=0x001FA400 PL1 bytes=0x0007E900 PL2 bytes=0x0007E900 "),
              std::string::npos);
    const HXR5RasterDescriptor twoK(HXR5_STANDARD_2Kx1080p, HXR5_FBF_ARGB, HXR5_VANCMODE_TALL);
    const std::string text = DescriptorText(twoK, true);
    // The tall mode gives 1112 - 1080 = 32 rows before the picture.
    EXPECT_NE(text.find(" 1stAct=32 "), std::string::npos) << text;
    EXPECT_NE(text.find(" 2K TallVANC "), std::string::npos) << text;
    // ARGB has no Y depth, so the text ends with the C depth and the alpha depth joined to it.
    EXPECT_EQ(text.substr(text.size() - 9), " bitsC8A8") << text;
    // The 41 characters end in the first letter of the byte count. An empty descriptor must still
    // print one plane with zero bytes per line.
    EXPECT_EQ(DescriptorText(HXR5RasterDescriptor(), true).substr(0, 41), "INVALID: lines=0 px/line=0 bytes/line=0 b");
}
