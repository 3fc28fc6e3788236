/*
 * Tests the bitfile manager against small bitfiles written to a scratch folder, checking both the
 * return values and the logged messages. Each fixture test starts with its own empty manager. The
 * files share one design name and differ in parameters and program length, so the length of the
 * returned data shows which file was selected. The UserID bytes are, from high to low, design ID,
 * design version, bitfile ID and bitfile version.
 */
#include "chxr5_bitfile_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "hxr5_bitfile_test_support.h"
#include "zok_report_catcher_test_support.h"

namespace {

const std::string kManagerPrefix = "CHXR5BitfileManager::";

// A catalogue-ready design: its role and UserID, its program length telling
// the files apart.
HXR5BitTestImage Bitstream(const std::string& parameters, uint32_t programLength) {
    // Fields not set here keep the defaults of the test image, which give a header that parses.
    HXR5BitTestImage image;
    image.design = "tibu5_8k;" + parameters;
    image.programLength = programLength;
    return image;
}

uint32_t LengthOf(const HXR5Buffer& buffer) { return buffer.GetByteCount(); }

class CHXR5BitfileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(reports.Ready());
        // Logged depends on this unit's reports being enabled before the manager is used.
        reports.Enable(ZOK_DebugUnit_Firmware);
    }
    bool Logged(const std::string& text) const { return reports.Count(kManagerPrefix + text) > 0; }

    HXR5ScratchFolder dir;
    ZOKReportCatcher reports;
    // Declared last so that it is destroyed first: its destructor may still log a Clear message
    // while the catcher exists.
    CHXR5BitfileManager manager;
};

TEST_F(CHXR5BitfileManagerTest, CataloguesAFileWithItsValuesRoleAndDevice) {
    const std::string path = dir.WriteBitfile("a.bit", Bitstream("UserID=0x01000302;CLEAR=TRUE;PARTIAL=TRUE", 700));
    ASSERT_TRUE(manager.AddFile(path));
    EXPECT_TRUE(Logged("AddFile: Bitfile '" + path + "' successfully added to bitfile manager"));
    ASSERT_EQ(manager.BitfileCount(), 1u);
    const HXR5BitfileCatalogEntry& entry = manager.GetCatalogue()[0];
    EXPECT_EQ(entry.path, path);
    EXPECT_EQ(entry.designName, "tibu5_8k");
    EXPECT_EQ(entry.designID, 1u);
    EXPECT_EQ(entry.designVersion, 0u);
    EXPECT_EQ(entry.bitfileID, 3u);
    EXPECT_EQ(entry.bitfileVersion, 2u);
    EXPECT_EQ(entry.flags, HXR5BitfileCatalogEntry::kFlagClear);  // clear wins over partial
    // The pair (1, 3) from the UserID decides, although the design name is that of
    // DEVICE_ID_TIBU5_8K.
    EXPECT_EQ(entry.deviceID, DEVICE_ID_TIBU5_2X4K);

    // TANDEM comes last in the text and still wins, so the role follows a fixed rank and not the
    // position.
    const std::string tandem = dir.WriteBitfile("t.bit", Bitstream("UserID=0x01000302;PARTIAL=TRUE;TANDEM=TRUE", 700));
    ASSERT_TRUE(manager.AddFile(tandem));
    EXPECT_EQ(manager.GetCatalogue()[1].flags, HXR5BitfileCatalogEntry::kFlagTandem);
}

TEST_F(CHXR5BitfileManagerTest, RefusesFilesThatDoNotQualify) {
    // The malformed time makes the header parse fail, so this file exists but does not open.
    const std::string bad = dir.WriteBitfile("bad.bit", [] {
        HXR5BitTestImage i;
        i.time = "9:41";
        return i;
    }());
    struct Case {
        const char* parameters;
        std::string message;  // after "AddFile: "
    };
    // Each case trips one check while the checks before it pass, so the message proves which one
    // refused the file. For example, 0x0100FF00 has a good design ID and version and fails on
    // bitfile ID 255.
    const Case cases[] = {
        {"CLEAR=TRUE", "Invalid design ID 0x00000000"},
        {"UserID=0xFF000000;CLEAR=TRUE", "Invalid design ID 0x000000FF"},
        {"UserID=0x01FF0000;CLEAR=TRUE", "Invalid design version 0x000000FF"},
        {"UserID=0x0100FF00;CLEAR=TRUE", "Invalid bitfile ID 0x000000FF"},
        {"UserID=0x010000FF;CLEAR=TRUE", "Invalid bitfile version 0x000000FF"},
        {"UserID=0x01000000;COMPRESS=TRUE", "No flags set"},
    };
    int n = 0;
    for (const Case& k : cases) {
        // A fresh file name for each case keeps an earlier case's message from satisfying a later
        // expectation.
        const std::string path = dir.WriteBitfile("f" + std::to_string(n++) + ".bit", Bitstream(k.parameters, 700));
        EXPECT_FALSE(manager.AddFile(path)) << k.parameters;
        const std::string expected = k.message == "No flags set"
                                         ? "AddFile: No flags set for bitfile '" + path + "'"
                                         : "AddFile: " + k.message + " for bitfile '" + path + "'";
        EXPECT_TRUE(Logged(expected)) << expected;
    }
    EXPECT_FALSE(manager.AddFile(dir.PathOf("missing.bit")));
    EXPECT_TRUE(Logged("AddFile: Bitfile path '" + dir.PathOf("missing.bit") + "' not found"));
    EXPECT_FALSE(manager.AddFile(bad));
    EXPECT_TRUE(Logged("AddFile: Bitfile '" + bad + "' failed to open"));
    EXPECT_EQ(manager.BitfileCount(), 0u);

    // An unknown device passes as DEVICE_ID_NOTFOUND.
    EXPECT_TRUE(manager.AddFile(dir.WriteBitfile("odd.bit", Bitstream("UserID=0x7F000000;PARTIAL=TRUE", 700))));
    // Design ID 0x7F is within 1 to 254 but has no row in the UserID table.
    EXPECT_EQ(manager.GetCatalogue()[0].deviceID, DEVICE_ID_NOTFOUND);
}

TEST_F(CHXR5BitfileManagerTest, SelectsTheExactVersionOrTheNewestAndOnlyInTheRequestedRole) {
    // Design 1 version 0, bitfile 2, in bitfile versions 3, 7 and 7.
    const std::string v3 = dir.WriteBitfile("v3.bit", Bitstream("UserID=0x01000203;CLEAR=TRUE", 1000));
    const std::string v7a = dir.WriteBitfile("v7a.bit", Bitstream("UserID=0x01000207;CLEAR=TRUE", 1100));
    const std::string v7b = dir.WriteBitfile("v7b.bit", Bitstream("UserID=0x01000207;CLEAR=TRUE", 1200));
    const std::string p5 = dir.WriteBitfile("p5.bit", Bitstream("UserID=0x01000205;PARTIAL=TRUE", 1300));
    // The order matters: it puts v7a before v7b, which decides the tie between the two version 7
    // files.
    for (const std::string& path : {v3, v7a, v7b, p5})
        ASSERT_TRUE(manager.AddFile(path));

    struct Case {
        // The masks used are 4 for clear, 2 for partial and 6 for either role.
        uint32_t version, mask;
        uint32_t length;  // of the selected file's data; 0: nothing selected
    };
    // With {255, 6} the candidates are versions 3, 7, 7 and 5, so the first 7 wins with 1100
    // bytes; {5, 6} finds the partial file by its exact version.
    const Case cases[] = {
        {255, 4, 1100},                           // the newest: the first of the two version 7 files
        {3, 4, 1000},   {7, 4, 1100}, {5, 4, 0},  // version 5 exists only as partial
        {5, 2, 1300},   {3, 2, 0},                // a partial request never takes a clear entry
        {255, 6, 1100}, {5, 6, 1300},
    };
    for (const Case& k : cases) {
        // A new buffer for each case, so that a miss shows as length 0 and not as data from the
        // case before.
        HXR5Buffer out;
        EXPECT_EQ(manager.GetBitStream(out, 1, 0, 2, k.version, k.mask), k.length != 0) << k.version << "/" << k.mask;
        EXPECT_EQ(LengthOf(out), k.length) << k.version << "/" << k.mask;
    }
    EXPECT_TRUE(
        Logged("GetBitStream: No bitstream found for designID=0x00000001 designVers=0x00000000 "
               "bitfileID=0x00000002 bitfileVers=0x00000005"));
    HXR5Buffer out;
    // The version wildcard covers the bitfile version alone; the design version still has to
    // match.
    EXPECT_FALSE(manager.GetBitStream(out, 1, 1, 2, 255, 4));  // another design version
    EXPECT_FALSE(manager.GetBitStream(out, 2, 0, 2, 255, 4));
}

TEST_F(CHXR5BitfileManagerTest, ReadsEachFileOnceAndServesTheCacheAfterwards) {
    const HXR5BitTestImage image = Bitstream("UserID=0x01000201;PARTIAL=TRUE", 2000);
    const std::string path = dir.WriteBitfile("p.bit", image);
    ASSERT_TRUE(manager.AddFile(path));
    ASSERT_TRUE(manager.AddFile(path));  // twice: two entries, the first is selected
    EXPECT_EQ(manager.BitfileCount(), 2u);

    HXR5Buffer out;
    ASSERT_TRUE(manager.GetBitStream(out, 1, 0, 2, 1, 2));
    EXPECT_TRUE(Logged("ReadBitstream: Cached 2000-byte bitstream for '" + path + "' at index 0"));
    const std::vector<uint8_t> program = image.Program();
    // Compares the content as well, since an equal length would not reveal a wrong file offset.
    EXPECT_TRUE(out.IsContentEqual(HXR5Buffer(program.data(), uint32_t(program.size()))));

    // Once cached, the file is not needed any more; its twin is.
    std::filesystem::remove(path);
    HXR5Buffer again;
    EXPECT_TRUE(manager.GetBitStream(again, 1, 0, 2, 1, 2));
    EXPECT_TRUE(again.IsContentEqual(out));
    EXPECT_NE(again.GetHostPointer(), out.GetHostPointer());  // a copy each time
    EXPECT_TRUE(manager.ReadBitstream(0));
    // Selection stopped at index 0, so the second entry was never loaded, and the cache is kept by
    // index and not by path. Its first read therefore needs the removed file.
    EXPECT_FALSE(manager.ReadBitstream(1));
    EXPECT_TRUE(Logged("ReadBitstream: Bitfile '" + path + "' failed to open"));
    // Index 2 equals the number of entries and is the first one out of range.
    EXPECT_FALSE(manager.ReadBitstream(2));
    EXPECT_TRUE(Logged("ReadBitstream: Index 2 is not below the 2 catalogued bitfile(s)"));
}

// AddFile keeps no program data, so a file deleted between adding and first use shows up in
// GetBitStream. Two messages are expected: the cause from ReadBitstream and the general one from
// GetBitStream.
TEST_F(CHXR5BitfileManagerTest, AFileGoneBeforeItsFirstUseIsNotFound) {
    const std::string path = dir.WriteBitfile("gone.bit", Bitstream("UserID=0x01000201;CLEAR=TRUE", 900));
    ASSERT_TRUE(manager.AddFile(path));
    std::filesystem::remove(path);
    HXR5Buffer out;
    EXPECT_FALSE(manager.GetBitStream(out, 1, 0, 2, 1, 4));
    EXPECT_TRUE(Logged("ReadBitstream: Bitfile '" + path + "' failed to open"));
    EXPECT_TRUE(
        Logged("GetBitStream: No bitstream found for designID=0x00000001 designVers=0x00000000 "
               "bitfileID=0x00000002 bitfileVers=0x00000001"));
    // The caller's buffer is assigned only on success.
    EXPECT_FALSE(out.IsProvided());
}

TEST_F(CHXR5BitfileManagerTest, AddsAFoldersBitFilesAndSkipsTheRest) {
    dir.WriteBitfile("one.bit", Bitstream("UserID=0x01000201;CLEAR=TRUE", 700));
    dir.WriteBitfile("two.bit", Bitstream("UserID=0x01000202;PARTIAL=TRUE", 700));
    // Matches the pattern but is refused for design ID 0; the folder as a whole still counts as
    // added.
    dir.WriteBitfile("nouserid.bit", Bitstream("CLEAR=TRUE", 700));
    // Its content would qualify, so the extension alone keeps it out.
    dir.WriteBitfile("other.bin", Bitstream("UserID=0x01000203;CLEAR=TRUE", 700));
    ASSERT_TRUE(manager.AddDirectory(dir.Path()));
    EXPECT_EQ(manager.BitfileCount(), 2u);
    EXPECT_TRUE(Logged("AddDirectory: 2 bitfile(s) added from directory '" + dir.Path() + "'"));

    HXR5ScratchFolder empty;
    // A folder without a match makes ReadDirectory fail, which differs from a folder whose files
    // are all refused.
    EXPECT_FALSE(manager.AddDirectory(empty.Path()));
    EXPECT_TRUE(Logged("AddDirectory: ReadDirectory '" + empty.Path() + "' failed"));
    EXPECT_FALSE(manager.AddDirectory(empty.PathOf("none")));
    EXPECT_TRUE(Logged("AddDirectory: Bitfile directory '" + empty.PathOf("none") + "' not found"));
}

TEST_F(CHXR5BitfileManagerTest, ClearForgetsEverythingAndSaysSoOnlyWhenThereWasSomething) {
    // Nothing is held yet, so this call must stay silent; otherwise each unused manager would log
    // on destruction.
    manager.Clear();
    for (const ZOKReportCatcher::Report& r : reports.Reports())
        EXPECT_EQ(r.text.find("Clear"), std::string::npos) << r.text;

    ASSERT_TRUE(manager.AddFile(dir.WriteBitfile("a.bit", Bitstream("UserID=0x01000201;CLEAR=TRUE", 700))));
    ASSERT_TRUE(manager.AddFile(dir.WriteBitfile("b.bit", Bitstream("UserID=0x01000202;CLEAR=TRUE", 700))));
    HXR5Buffer out;
    // Loads the first entry only, which is why the message below counts two bitfiles but one
    // bitstream.
    ASSERT_TRUE(manager.GetBitStream(out, 1, 0, 2, 1, 4));
    manager.Clear();
    EXPECT_TRUE(Logged("Clear: 2 bitfile(s), 1 cached bitstream(s) cleared"));
    EXPECT_EQ(manager.BitfileCount(), 0u);
    // The same request succeeded before Clear, so neither the entry nor its cached data may have
    // survived.
    EXPECT_FALSE(manager.GetBitStream(out, 1, 0, 2, 1, 4));
}

// Needs no fixture: it compares addresses and adds nothing to the shared catalogue, which would
// outlive the test.
TEST(CHXR5BitfileManager, OneInstanceServesTheProcess) {
    EXPECT_EQ(&CHXR5BitfileManager::Instance(), &CHXR5BitfileManager::Instance());
}

}  // namespace
