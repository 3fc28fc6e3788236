/*
 * Checks that header fields parsed from a bitfile image land at the expected byte offsets of the
 * record, and that long text is cut to fit. The image goes through CHXR5Bitfile first, so the test
 * also covers the hand-over from parser to record.
 */
#include "hxr5_bit_file_info.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chxr5_bitfile.h"
#include "hxr5_bitfile_test_support.h"

namespace {

TEST(HXR5BitFileInfo, TakesTheFlashHeaderFieldsAtTheirOffsets) {
    HXR5BitTestImage image;
    image.design = "tibu5_oe_cfg12;UserID=0x03001000";
    image.part = "xcku115-flvf1924-2-e-es";  // 23 characters: cut to 16, no NUL
    // The declared length is far larger than the 256 bytes kept below, so the expected value can
    // come only from the header.
    image.programLength = 0x01234567;
    image.programWritten = 256;
    std::vector<uint8_t> flash = image.Bytes();
    flash.resize(256);
    CHXR5Bitfile bitfile;
    ASSERT_EQ(bitfile.ParseHeaderFromBuffer(flash.data(), 256), "");

    HXR5BitFileInfo info;
    // Filling with a nonzero pattern first shows that Clear really zeroes the fields
    // SetHeaderFields does not write, which the loop from byte 168 checks.
    std::memset(static_cast<void*>(&info), 0x5A, sizeof info);
    info.Clear();
    info.SetHeaderFields(bitfile.GetDate(), bitfile.GetTime(), bitfile.GetDesignName(), bitfile.GetPartName(),
                         bitfile.GetProgramStreamLength());
    info.AppendToDesignName(".bit");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&info);
    uint32_t length = 0;
    std::memcpy(&length, bytes + 12, 4);
    EXPECT_EQ(length, 0x01234567u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 16)), "2023/07/14");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 32)), "09:41:27");
    // The part from the semicolon on is gone before the suffix is added.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 48)), "tibu5_oe_cfg12.bit");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 152), 16), "xcku115-flvf1924");
    for (size_t i = 168; i < HXR5BitFileInfo::kSize; ++i)
        ASSERT_EQ(bytes[i], 0) << i;

    // A long design name keeps 99 characters and its NUL.
    info.AppendToDesignName(std::string(200, 'n'));
    EXPECT_EQ(HXR5BitFileInfo::FieldText(info.designNameStr, 100).size(), 99u);
    EXPECT_EQ(info.designNameStr[99], '\0');
}

}  // namespace
