// The analog lines we draw (VITC, CEA-608 line 21) read by an independent
// decoder: ffmpeg's readvitc and readeia608 filters, over a raw 8-bit grey
// video whose frames carry our lines. Skips when ffmpeg is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zok_ancillary_data_cea608_line21.h"
#include "zok_ancillary_data_timecode_vitc.h"

namespace {

constexpr uint32_t kWidth = 720;
constexpr uint32_t kRows = 32;
constexpr uint32_t kVITCRow = 13;
constexpr uint32_t kCaptionRow = 20;

struct FrameCase {
    uint32_t hours, minutes, seconds, frames;
    bool drop;
    uint8_t byte1, byte2;
    const char* timeText;  // as readvitc prints it
};

// The metadata ffmpeg prints for each frame, one "key=value" line each.
std::vector<std::vector<std::string>> RunFfmpeg(const std::vector<std::vector<uint8_t>>& frames, bool& ran) {
    char dir[] = "/tmp/zok_anc_lines_XXXXXX";
    std::vector<std::vector<std::string>> result;
    ran = mkdtemp(dir) != nullptr;
    if (!ran)
        return result;
    const std::string in = std::string(dir) + "/in.gray", out = std::string(dir) + "/meta.txt";
    {
        std::ofstream file(in, std::ios::binary);
        for (const auto& frame : frames)
            file.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
    }
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -f rawvideo -pix_fmt gray -s " +
                                std::to_string(kWidth) + "x" + std::to_string(kRows) + " -i " + in +
                                " -vf readvitc,readeia608,metadata=mode=print:file=" + out +
                                " -f null - >/dev/null 2>&1";
    ran = std::system(command.c_str()) == 0;
    std::ifstream meta(out);
    std::string line;
    while (std::getline(meta, line)) {
        if (line.rfind("frame:", 0) == 0)
            result.emplace_back();
        else if (!result.empty())
            result.back().push_back(line);
    }
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(dir);
    return result;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        if (l == line)
            return true;
    }
    return false;
}

// One ffmpeg run over all frames: five with a time code and a caption pair,
// then two with the RP 201 data kinds, whose CRC we send complemented or XOR
// 0x0F; readvitc takes a line as time code only when its CRC ends at 0.
TEST(ZOKAncLineWaveforms, FfmpegReadsOurVITCAndLine21) {
    const FrameCase cases[] = {
        {0, 0, 0, 0, false, 0x80, 0x80, "00:00:00:00"},    {12, 34, 56, 10, false, 0x94, 0x2C, "12:34:56:10"},
        {23, 59, 59, 29, true, 0xC1, 0xC2, "23:59:59;29"}, {1, 2, 3, 4, false, 0x14, 0x20, "01:02:03:04"},
        {19, 45, 7, 28, true, 0x97, 0xA1, "19:45:07;28"},
    };
    const ZOKAncVITCDataType dataKinds[] = {ZOKAncVITCDataType_FilmData, ZOKAncVITCDataType_ProductionData};
    std::vector<std::vector<uint8_t>> frames;
    for (const FrameCase& c : cases) {
        std::vector<uint8_t> frame(kWidth * kRows, 16);
        ZOKAncillaryData_Timecode_VITC vitc;
        ASSERT_EQ(vitc.SetTime(ZOKAncTimecodeFormat_30fps, c.hours, c.minutes, c.seconds, c.frames),
                  ZOK_STATUS_SUCCESS);
        vitc.SetDropFrameFlag(c.drop, ZOKAncTimecodeFormat_30fps);
        vitc.SetBinaryGroups(1, 2, 3, 4, 5, 6, 7, 8);
        vitc.SetVITCDataType(ZOKAncVITCDataType_Timecode);
        ASSERT_EQ(vitc.EncodePayload(), ZOK_STATUS_SUCCESS);
        std::copy(vitc.GetPayloadPointer(), vitc.GetPayloadPointer() + kWidth, frame.begin() + kWidth * kVITCRow);
        ZOKAncillaryData_Cea608_Line21 caption;
        caption.SetCea608Bytes(c.byte1, c.byte2);
        ASSERT_EQ(caption.EncodePayload(), ZOK_STATUS_SUCCESS);
        std::copy(caption.GetPayloadPointer(), caption.GetPayloadPointer() + kWidth,
                  frame.begin() + kWidth * kCaptionRow);
        frames.push_back(frame);
    }
    for (ZOKAncVITCDataType kind : dataKinds) {
        std::vector<uint8_t> frame(kWidth * kRows, 16);
        ZOKAncillaryData_Timecode_VITC vitc;
        vitc.SetTime(ZOKAncTimecodeFormat_25fps, 10, 20, 30, 24);
        vitc.SetVITCDataType(kind);
        ASSERT_EQ(vitc.EncodePayload(), ZOK_STATUS_SUCCESS);
        std::copy(vitc.GetPayloadPointer(), vitc.GetPayloadPointer() + kWidth, frame.begin() + kWidth * kVITCRow);
        frames.push_back(frame);
    }
    bool ran = false;
    const auto meta = RunFfmpeg(frames, ran);
    if (!ran || meta.empty())
        GTEST_SKIP() << "ffmpeg with its readvitc and readeia608 filters is not available for the cross-check";
    ASSERT_EQ(meta.size(), frames.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const FrameCase& c = cases[i];
        EXPECT_TRUE(Has(meta[i], "lavfi.readvitc.found=1")) << i;
        EXPECT_TRUE(Has(meta[i], std::string("lavfi.readvitc.tc_str=") + c.timeText)) << i;
        char cc[32];
        std::snprintf(cc, sizeof cc, "lavfi.readeia608.0.cc=0x%02X%02X", c.byte1, c.byte2);
        EXPECT_TRUE(Has(meta[i], cc)) << i << " " << cc;
        EXPECT_TRUE(Has(meta[i], "lavfi.readeia608.0.line=" + std::to_string(kCaptionRow))) << i;
    }
    for (size_t i = std::size(cases); i < meta.size(); ++i)
        EXPECT_TRUE(Has(meta[i], "lavfi.readvitc.found=0")) << i;
}

}  // namespace
