// MCS images made by independent tools (objcopy from binutils, srec_cat and
// srec_cmp from srecord) read by CHXR5MCSfile, and images it writes checked by
// them. Each test skips with a message when its tool is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "chxr5_mcsfile.h"
#include "hxr5_bitfile_test_support.h"

namespace {

// The shell's command -v gives status 0 only when it finds the name, so nothing of the tool itself
// is run here.
bool HaveTool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself;
// inside a helper it would leave only the helper and the test would go on.
#define REQUIRE_TOOL(name)                                    \
    if (!HaveTool(name))                                      \
    GTEST_SKIP() << name " is not installed (Debian package " \
                 << (std::string(name) == "objcopy" ? "binutils" : "srecord") << "); skipping"

// The redirection lands at the end of the command, so a caller that already sends output to
// /dev/null silences the error text as well. The result is the raw status of std::system, which
// the tests only compare with 0.
int Shell(const std::string& command) { return std::system((command + " 2>&1").c_str()); }

// Keeps the shell from splitting or expanding the path, which must hold no single quote itself.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

// The design field carries options behind the name; the tests expect the reader to return only the
// part before the first semicolon.
HXR5BitTestImage DesignOfLength(uint32_t programLength) {
    HXR5BitTestImage image;
    image.design = "tavu_oe_cfg3;UserID=0x03001300;COMPRESS=TRUE";
    image.programLength = programLength;
    return image;
}

// The whole bit file is converted, header included, so the header fields can be read from the
// image and the extracted region must equal the file itself.
TEST(CHXR5MCSInterop, ObjcopyImagesAreReadByteForByte) {
    REQUIRE_TOOL("objcopy");
    HXR5ScratchFolder dir;
    // 200,000 bytes use segment address records; 1,200,000 go on with linear ones past 1 MiB.
    for (uint32_t length : {200000u, 1200000u}) {
        const HXR5BitTestImage image = DesignOfLength(length);
        const std::string bit = dir.Write("design.bit", image.Bytes());
        const std::string hex = dir.PathOf("design.mcs");
        ASSERT_EQ(Shell("objcopy -I binary -O ihex " + Quote(bit) + " " + Quote(hex)), 0);

        CHXR5MCSfile mcs;
        ASSERT_TRUE(mcs.Open(hex)) << mcs.GetLastError();
        EXPECT_EQ(mcs.GetBitfileDesignName(), "tavu_oe_cfg3") << length;
        EXPECT_EQ(mcs.GetBitfilePartName(), image.part) << length;
        EXPECT_EQ(mcs.GetBitfileDate(), image.date) << length;
        EXPECT_EQ(mcs.GetBitfileTime(), image.time) << length;
        std::vector<uint8_t> bytes;
        // Starts at a value other than the expected 0, so the check below proves that the call set
        // it.
        uint16_t start = 0xFFFF;
        EXPECT_EQ(mcs.GetPartitionData(bytes, 0, start), image.Bytes().size()) << length;
        EXPECT_EQ(bytes, image.Bytes()) << length;
        EXPECT_EQ(start, 0u);
    }
}

// Three regions lie apart in one image: the bitstream at 0, the text at 0x1F40000 and the tail at
// 0x2000000. The extractions below depend on their order, as each call with true goes on from
// where the one before stopped.
TEST(CHXR5MCSInterop, SrecCatImagesAreReadWithTheirGapsAndPartitions) {
    REQUIRE_TOOL("srec_cat");
    HXR5ScratchFolder dir;
    const HXR5BitTestImage image = DesignOfLength(150000);
    const std::string bit = dir.Write("design.bit", image.Bytes());
    const std::string info = "PACKAGE_NUMBER 4 DATE 2024/03/05\n";
    const std::string infoPath = dir.Write("info.txt", info);
    const std::vector<uint8_t> tail(70000, 0x5A);
    const std::string tailPath = dir.Write("tail.bin", tail);
    const std::string mcsPath = dir.PathOf("image.mcs");
    // A hole of 0x80 bytes in the bitstream (from 0x10000, in its second segment), records of 32 bytes.
    ASSERT_EQ(Shell("srec_cat " + Quote(bit) + " -binary -exclude 0x10000 0x10080 " + Quote(infoPath) +
                    " -binary -offset 0x1F40000 " + Quote(tailPath) + " -binary -offset 0x2000000 -o " +
                    Quote(mcsPath) + " -Intel"),
              0);

    CHXR5MCSfile mcs;
    ASSERT_TRUE(mcs.Open(mcsPath)) << mcs.GetLastError();
    EXPECT_EQ(mcs.GetBitfileDesignName(), "tavu_oe_cfg3");
    std::vector<uint8_t> expected = image.Bytes();
    // The small hole must not end the region: it is expected to count towards the size and to read
    // as 0xFF.
    std::fill(expected.begin() + 0x10000, expected.begin() + 0x10080, 0xFF);
    std::vector<uint8_t> bytes;
    uint16_t start = 0;
    EXPECT_EQ(mcs.GetPartitionData(bytes, 0, start), expected.size());
    EXPECT_EQ(bytes, expected);

    std::vector<uint8_t> text;
    EXPECT_EQ(mcs.GetPartitionData(text, 0, start, true), info.size());
    EXPECT_EQ(std::string(text.begin(), text.end()), info);
    std::vector<uint8_t> rest;
    EXPECT_EQ(mcs.GetPartitionData(rest, 0, start, true), tail.size());
    EXPECT_EQ(rest, tail);
    // The tail's 70000 bytes are 0x11170, so they run from 0x2000000 to 0x201116F and need a
    // second linear address record, with upper half 0x0201.
    EXPECT_TRUE(mcs.FindExtendedLinearAddressRecord(0x0201));
}

// The expected image is built from the program alone, without the bit file's header, since that is
// what the insert must place at address 0.
TEST(CHXR5MCSInterop, WrittenImagesPassSrecCatAndMatchWhatItBuilds) {
    REQUIRE_TOOL("srec_cat");
    REQUIRE_TOOL("srec_cmp");
    HXR5ScratchFolder dir;
    const HXR5BitTestImage image = DesignOfLength(100001);
    const std::string bit = dir.Write("design.bit", image.Bytes());
    const std::string program = dir.Write("program.bin", image.Program());
    // These bytes stand at address 0 and again at 0x2000000: the insert must replace the first
    // copy and keep the second.
    const std::vector<uint8_t> old(20000, 0xC3);
    const std::string oldBin = dir.Write("old.bin", old);
    const std::string oldMcs = dir.PathOf("old.mcs");
    ASSERT_EQ(Shell("srec_cat " + Quote(oldBin) + " -binary " + Quote(oldBin) + " -binary -offset 0x2000000 -o " +
                    Quote(oldMcs) + " -Intel -Output_Block_Size=16"),
              0);

    CHXR5MCSfile mcs;
    std::ostringstream written;
    mcs.SetOutput(written);
    ASSERT_TRUE(mcs.InsertBitFile(bit, oldMcs, "Made by the test\n")) << mcs.GetLastError();
    const std::string made = dir.Write("new.mcs", written.str());
    // Taken after the insert and from the same object, so the comparison checks where the text is
    // placed in the image, not its wording.
    const std::string info = dir.Write("info.txt", mcs.GetInformationText());

    // srec_cat checks every record's checksum as it reads.
    EXPECT_EQ(Shell("srec_cat " + Quote(made) + " -Intel -o /dev/null -Intel"), 0);
    const std::string expected = dir.PathOf("expected.mcs");
    ASSERT_EQ(Shell("srec_cat " + Quote(program) + " -binary " + Quote(info) + " -binary -offset 0x1F40000 " +
                    Quote(oldMcs) + " -Intel -crop 0x2000000 0xFFFFFFFF -o " + Quote(expected) + " -Intel"),
              0);
    // srec_cmp compares the data by address, so the two files may split it into records
    // differently.
    EXPECT_EQ(Shell("srec_cmp " + Quote(made) + " -Intel " + Quote(expected) + " -Intel"), 0);
    // The comparison sees a difference: the image without its information text differs.
    const std::string withoutInfo = dir.PathOf("noinfo.mcs");
    ASSERT_EQ(
        Shell("srec_cat " + Quote(made) + " -Intel -exclude 0x1F40000 0x1F80000 -o " + Quote(withoutInfo) + " -Intel"),
        0);
    EXPECT_NE(Shell("srec_cmp " + Quote(withoutInfo) + " -Intel " + Quote(expected) + " -Intel >/dev/null"), 0);
}

}  // namespace
