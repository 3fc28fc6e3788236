/*
 * Checks the 10-bit YCbCr line packer and unpacker against each other, against hand-made words and
 * against ffmpeg's v210 encoder. Each test fills a row of 16-bit components, packs it into a
 * buffer through a raster descriptor and a line number, and compares what comes back. Twelve
 * components make one group of four 32-bit words, which decides the sizes used here. The ffmpeg
 * comparison is skipped when the encoder can't be run.
 */
#include "hxr5_pixel_helpers.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const HXR5RasterDescriptor kHD(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR);

// A component ramp of one row: Cb Y Cr Y ..., inside ffmpeg's legal 4..1019.
std::vector<uint16_t> TestRow(uint32_t values, uint32_t seed) {
    std::vector<uint16_t> row(values);
    // The step 37 shares no factor with 1016, so a value comes back only after 1016 samples and a
    // shifted or swapped component shows up. The seed moves the start: seed 1 begins at (101 + 11)
    // % 1016 + 4 = 116.
    for (uint32_t i = 0; i < values; ++i)
        row[i] = uint16_t((i * 37 + seed * 101 + 11) % 1016 + 4);
    return row;
}

}  // namespace

TEST(HXR5PixelHelpers, PackAndUnpackRoundTrip) {
    HXR5Buffer frame(2 * 5120);
    const std::vector<uint16_t> row = TestRow(3840, 1);
    ASSERT_TRUE(HXR5Pack10BitYUVLineFromUWords(row, frame, kHD, 1));
    std::vector<uint16_t> back;
    ASSERT_TRUE(HXR5Unpack10BitYUVLineToUWords(back, frame, kHD, 1));
    EXPECT_EQ(back, row);

    const HXR5RasterDescriptor p720(HXR5_STANDARD_720, HXR5_FBF_10BIT_YCBCR);
    HXR5Buffer small(3456);
    ASSERT_TRUE(HXR5Unpack10BitYUVLineToUWords(back, small, p720, 0));
    // 3456 bytes are 864 words of three values, so 2592 come out although 1280 pixels need only
    // 2560.
    EXPECT_EQ(back.size(), 2592u);  // the padding words of the row too
}

TEST(HXR5PixelHelpers, PackWritesWholeGroupsOnly) {
    HXR5Buffer frame(5120);
    frame.Fill(0xFFFFFFFF);
    // One value more than a group: the first 12 fill words 0 to 3, and the thirteenth must not
    // touch word 4, which keeps its fill pattern.
    std::vector<uint16_t> values(13, 0);
    values[0] = 1;
    values[1] = 2;
    values[2] = 3;
    values[12] = 7;
    ASSERT_TRUE(HXR5Pack10BitYUVLineFromUWords(values, frame, kHD, 0));
    std::vector<uint32_t> words;
    frame.GetU32s(words, 0, 5);
    EXPECT_EQ(words, (std::vector<uint32_t>{1 | 2 << 10 | 3 << 20, 0, 0, 0, 0xFFFFFFFF}));
    // Values above 10 bits spill into the next field, as the card's format does.
    values[0] = 0x401;
    // Bit 10 of 0x401 lands on the lowest bit of the second field, so that field reads 3 instead
    // of 2 and the word is 0x300C01.
    ASSERT_TRUE(HXR5Pack10BitYUVLineFromUWords(values, frame, kHD, 0));
    frame.GetU32s(words, 0, 1);
    EXPECT_EQ(words[0], 0x401u | 2u << 10 | 3u << 20);
}

TEST(HXR5PixelHelpers, RefusesWhatItCannotHold) {
    HXR5Buffer frame(2 * 5120);
    const std::vector<uint16_t> twelve(12, 5);
    const HXR5RasterDescriptor eightBit(HXR5_STANDARD_1080, HXR5_FBF_8BIT_YCBCR);
    // Starts non-empty so that the first refusal proves the unpacker clears its output.
    std::vector<uint16_t> out{1};
    struct Case {
        const char* what;
        const std::vector<uint16_t>* values;
        HXR5Buffer* buffer;
        const HXR5RasterDescriptor* raster;
        uint16_t line;
    };
    HXR5Buffer empty;
    HXR5Buffer oneRow(5120);
    const HXR5RasterDescriptor invalid;
    const std::vector<uint16_t> eleven(11, 5);
    const Case cases[] = {
        {"line = lines", &twelve, &frame, &kHD, 1080},    {"8-bit format", &twelve, &frame, &eightBit, 0},
        {"no memory", &twelve, &empty, &kHD, 0},          {"buffer short of the row", &twelve, &oneRow, &kHD, 1},
        {"invalid raster", &twelve, &frame, &invalid, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(HXR5Pack10BitYUVLineFromUWords(*c.values, *c.buffer, *c.raster, c.line)) << c.what;
        EXPECT_FALSE(HXR5Unpack10BitYUVLineToUWords(out, *c.buffer, *c.raster, c.line)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    // Eleven values don't fill a single group, so there is nothing to write and the packer reports
    // failure.
    EXPECT_FALSE(HXR5Pack10BitYUVLineFromUWords(eleven, frame, kHD, 0));
    // More values than a row holds: only the row is written.
    HXR5Buffer exact(5120);
    // A row takes 3840 of the 4000 values, and the buffer ends exactly where the row does.
    EXPECT_TRUE(HXR5Pack10BitYUVLineFromUWords(TestRow(4000, 2), exact, kHD, 0));
}

// The row layout is v210: packed by ffmpeg's encoder from the same components,
// the bytes must be ours.
TEST(HXR5PixelHelpers, PackAgreesWithFfmpegV210) {
    // 1920 is 40 times 48 pixels, so rows have no padding on which the two packers could differ.
    constexpr uint32_t kWidth = 1920, kRows = 2;
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/hxr5_v210_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string in = std::string(dir) + "/in.yuv", out = std::string(dir) + "/out.v210";

    // yuv422p10le: the Y plane, then Cb, then Cr, 16-bit little-endian samples.
    std::vector<std::vector<uint16_t>> rows;
    std::vector<uint16_t> y, cb, cr;
    for (uint32_t r = 0; r < kRows; ++r) {
        rows.push_back(TestRow(2 * kWidth, r));
        // Each step splits two pixels, Cb Y Cr Y, over the planes, so 960 steps use up the 3840
        // values of a row.
        for (uint32_t j = 0; j < kWidth / 2; ++j) {
            cb.push_back(rows[r][4 * j]);
            y.push_back(rows[r][4 * j + 1]);
            cr.push_back(rows[r][4 * j + 2]);
            y.push_back(rows[r][4 * j + 3]);
        }
    }
    {
        // The inner scope closes and flushes the stream before ffmpeg opens the file.
        std::ofstream file(in, std::ios::binary);
        for (const auto* plane : {&y, &cb, &cr})
            file.write(reinterpret_cast<const char*>(plane->data()), plane->size() * 2);
    }
    const std::string command = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt yuv422p10le -s " +
                                std::to_string(kWidth) + "x" + std::to_string(kRows) + " -i " + in +
                                " -c:v v210 -f rawvideo " + out + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream result(out, std::ios::binary);
    const std::vector<char> theirs((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    // The output is already in memory, and cleaning up before the skip below leaves no files
    // behind on either path. rmdir needs the directory to be empty, so it comes last.
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(dir);
    if (status != 0 || theirs.empty())
        GTEST_SKIP() << "ffmpeg with its v210 encoder is not available for the cross-check";

    HXR5Buffer frame(kRows * 5120);
    for (uint16_t r = 0; r < kRows; ++r)
        ASSERT_TRUE(HXR5Pack10BitYUVLineFromUWords(rows[r], frame, kHD, r));
    ASSERT_EQ(theirs.size(), frame.GetByteCount());
    EXPECT_EQ(std::memcmp(theirs.data(), frame.GetHostPointer(), theirs.size()), 0);

    // The other direction: the unpacker has to read ffmpeg's bytes back to the source components.
    HXR5Buffer theirBuffer(theirs.data(), uint32_t(theirs.size()));
    std::vector<uint16_t> unpacked;
    ASSERT_TRUE(HXR5Unpack10BitYUVLineToUWords(unpacked, theirBuffer, kHD, 1));
    EXPECT_EQ(unpacked, rows[1]);
}
