/*
 * Checks how a CHXR5Bitfile reads a bitfile's header and bytes, and how its design, device and
 * bitfile ID lookups answer. Input is a synthetic HXR5BitTestImage, which is either written into a
 * scratch folder and read through Open, or handed over as memory through ParseHeaderFromBuffer.
 * The object keeps the parsed header, the stream lengths and a last-error text between calls, so
 * several tests reuse one object to see what a failure or a second open leaves behind. Error texts
 * are compared word for word, so rewording a message in the class means changing it here too.
 */
#include "chxr5_bitfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "hxr5_bitfile_test_support.h"
#include "hxr5_hex.h"

namespace {

// Only the design text is replaced. The other header fields keep the image's defaults, so
// differences between table rows come from the design text alone.
HXR5BitTestImage DesignNamed(const std::string& design) {
    HXR5BitTestImage image;
    image.design = design;
    return image;
}

TEST(CHXR5Bitfile, OpensAFileAndReadsItsProgramAndWholeBytes) {
    HXR5ScratchFolder dir;
    HXR5BitTestImage image;
    image.programLength = 3000;
    image.syncAt = 40;
    const std::string path = dir.Write("design.bit", image.Bytes());

    CHXR5Bitfile bitfile;
    // An ASSERT ends the test here, since the checks below mean nothing without an open file; the
    // streamed error text tells why the open failed.
    ASSERT_TRUE(bitfile.Open(path)) << bitfile.GetLastError();
    EXPECT_EQ(bitfile.GetLastError(), "");
    // The design was not set above, so this name, the UserID and the compress flag come from the
    // image's default design text. Changing that default breaks these expectations.
    EXPECT_EQ(bitfile.GetDesignName(), "tibu5_12bit");
    EXPECT_EQ(bitfile.GetPartName(), image.part);
    EXPECT_EQ(bitfile.GetDate(), image.date);
    EXPECT_EQ(bitfile.GetTime(), image.time);
    EXPECT_EQ(bitfile.GetUserID(), 0x01000302u);
    EXPECT_EQ(bitfile.GetProgramStreamLength(), 3000u);
    // The file length counts the header as well as the program, so it is compared with the full
    // image and not with 3000.
    EXPECT_EQ(bitfile.GetFileStreamLength(), image.Bytes().size());
    EXPECT_TRUE(bitfile.IsCompress());
    EXPECT_FALSE(bitfile.IsPartial());

    // An empty buffer is allocated to exactly the program length.
    HXR5Buffer program;
    EXPECT_EQ(bitfile.GetProgramByteStream(program), 3000u);
    EXPECT_EQ(program.GetByteCount(), 3000u);
    const std::vector<uint8_t> expected = image.Program();
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(program.GetHostPointer()),
                                   static_cast<uint8_t*>(program.GetHostPointer()) + 3000),
              expected);

    // Memory of the caller's that is too small is refused, not overrun.
    std::vector<uint8_t> small(100, 0xEE);
    HXR5Buffer callers(small.data(), 100);
    EXPECT_EQ(bitfile.GetProgramByteStream(callers), 0u);
    EXPECT_EQ(bitfile.GetLastError(), "Provided buffer size 100 < 3000 prog bytes");
    EXPECT_EQ(small, std::vector<uint8_t>(100, 0xEE));

    // A fresh buffer is needed, because the one above now holds exactly 3000 bytes and the whole
    // file is longer.
    HXR5Buffer whole;
    EXPECT_EQ(bitfile.GetFileByteStream(whole), image.Bytes().size());
    EXPECT_TRUE(whole.IsContentEqual(HXR5Buffer(image.Bytes().data(), uint32_t(image.Bytes().size()))));
}

// One object goes through all these opens, and their order matters: each failure follows a state
// it has to replace.
TEST(CHXR5Bitfile, FailedOpensLeaveItInvalidWithTheirReason) {
    HXR5ScratchFolder dir;
    const std::string good = dir.WriteBitfile("good.bit", HXR5BitTestImage());
    const std::string other = dir.WriteBitfile("other.bit", DesignNamed("maglen_44;UserID=0x01020304"));
    HXR5BitTestImage shortImage;  // a whole header, but fewer than 512 bytes
    const std::string tiny = dir.Write("tiny.bit", shortImage.Bytes());
    // The lambda is called on the spot, which lets the image with its altered date be built inside
    // the initialiser.
    const std::string badDate = dir.WriteBitfile("date.bit", [] {
        HXR5BitTestImage i;
        i.date = "2023-07-14";
        return i;
    }());

    CHXR5Bitfile bitfile;
    // Opening a good file first gives the object nonzero state, so the zero lengths after the
    // missing file prove that a failed open clears what was there.
    ASSERT_TRUE(bitfile.Open(good));
    EXPECT_FALSE(bitfile.Open(dir.PathOf("missing.bit")));
    EXPECT_EQ(bitfile.GetLastError(), "Unable to open bitfile '" + dir.PathOf("missing.bit") + "'");
    EXPECT_EQ(bitfile.GetProgramStreamLength(), 0u);
    EXPECT_EQ(bitfile.GetFileStreamLength(), 0u);

    EXPECT_FALSE(bitfile.Open(tiny));
    EXPECT_EQ(bitfile.GetLastError(), "Read failure in bitfile '" + tiny + "'");

    EXPECT_FALSE(bitfile.Open(badDate));
    // The position in the message counts from 0: in '2023-07-14' the characters 0 to 3 are the
    // year and the first '-' is at 4.
    EXPECT_EQ(bitfile.GetLastError(), "Expected '/' at 4 in '2023-07-14'");
    HXR5Buffer none;
    // Asking for bytes after a failed open also replaces the date error with a reason of its own.
    EXPECT_EQ(bitfile.GetProgramByteStream(none), 0u);
    EXPECT_EQ(bitfile.GetLastError(), "No header info");

    // A second file replaces the first; success clears the last error.
    ASSERT_TRUE(bitfile.Open(good));
    ASSERT_TRUE(bitfile.Open(other));
    EXPECT_EQ(bitfile.GetLastError(), "");
    EXPECT_EQ(bitfile.GetDesignName(), "maglen_44");
}

TEST(CHXR5Bitfile, AProgramLengthBeyondTheFileIsRefusedBeforeAnyAllocation) {
    HXR5ScratchFolder dir;
    HXR5BitTestImage image;
    image.programLength = 600;
    std::vector<uint8_t> bytes = image.Bytes();
    const uint32_t e = image.TagOffset('e');
    // The length follows the tag letter with its highest byte first: 600 is 00 00 02 58, and
    // changing the first byte to 7F makes it 0x7F000258, or 2130707032.
    bytes[e + 1] = 0x7F;  // claims 0x7F000258 bytes of configuration data
    const std::string path = dir.Write("lies.bit", bytes);

    CHXR5Bitfile bitfile;
    // Open accepts the false length, and the header reports it unchanged; the comparison with the
    // file size shows only when the program is read.
    ASSERT_TRUE(bitfile.Open(path));
    EXPECT_EQ(bitfile.GetProgramStreamLength(), 0x7F000258u);
    HXR5Buffer output;
    EXPECT_EQ(bitfile.GetProgramByteStream(output), 0u);
    EXPECT_EQ(bitfile.GetLastError(), "Program of 2130707032 bytes at offset " + std::to_string(image.ProgramOffset()) +
                                          " runs past the end of the " + std::to_string(bytes.size()) + "-byte file");
    // A buffer that is still not provided shows that the refusal came before memory was allocated
    // for the claimed 2 GB.
    EXPECT_FALSE(output.IsProvided());
}

TEST(CHXR5Bitfile, AFileAbove4GiBKeepsItsSizeAndIsNotReadWhole) {
    HXR5ScratchFolder dir;
    const std::string path = dir.WriteBitfile("huge.bit", HXR5BitTestImage());
    // The cast has to come before the shift, as 4 << 30 does not fit a 32-bit int. The extra 512
    // bytes make truncation visible: the size 4294967808 cut to 32 bits would read as 512.
    const uint64_t size = (uint64_t(4) << 30) + 512;  // sparse: no data blocks are written
    std::filesystem::resize_file(path, size);

    CHXR5Bitfile bitfile;
    ASSERT_TRUE(bitfile.Open(path)) << bitfile.GetLastError();
    EXPECT_EQ(bitfile.GetFileStreamLength(), size);
    HXR5Buffer output;
    EXPECT_EQ(bitfile.GetFileByteStream(output), 0u);
    EXPECT_EQ(bitfile.GetLastError(), "File size 4294967808 bytes is above the 4 GiB a buffer can hold");
    EXPECT_FALSE(output.IsProvided());
    // This reuses the buffer that the refused read left empty, so it can still be allocated to the
    // program's own, much smaller length.
    EXPECT_GT(bitfile.GetProgramByteStream(output), 0u);  // the configuration data still reads
}

TEST(CHXR5Bitfile, AHeaderInMemoryAnswersButReadsNoBytes) {
    HXR5BitTestImage image;
    image.programLength = 0x00ABCDEF;  // the flash holds only the first 256 bytes
    image.programWritten = 256;
    std::vector<uint8_t> flash = image.Bytes();
    flash.resize(256);

    CHXR5Bitfile bitfile;
    // ParseHeaderFromBuffer returns its error text, so an empty string means success.
    EXPECT_EQ(bitfile.ParseHeaderFromBuffer(flash.data(), 256), "");
    EXPECT_EQ(bitfile.GetProgramStreamLength(), 0x00ABCDEFu);
    EXPECT_EQ(bitfile.GetDate(), image.date);
    EXPECT_EQ(bitfile.GetDesignName(), "tibu5_12bit");
    HXR5Buffer output;
    // The length is known from the header, but the bytes would have to come from an open file, and
    // here there is none.
    EXPECT_EQ(bitfile.GetProgramByteStream(output), 0u);
    EXPECT_EQ(bitfile.GetLastError(), "Seek failed to offset " + HXR5Hex8(image.ProgramOffset()) + " (" +
                                          std::to_string(image.ProgramOffset()) + ")");
    EXPECT_FALSE(output.IsProvided());
    EXPECT_EQ(bitfile.GetFileByteStream(output), 0u);
    EXPECT_EQ(bitfile.GetLastError(), "fileStreamLength is zero");

    // The design text starts at offset 16, so a zero at 20 ends it after the characters at 16 to
    // 19, 'tibu'.
    flash[20] = 0;  // design text cut to 4 characters
    EXPECT_EQ(bitfile.ParseHeaderFromBuffer(HXR5Buffer(flash.data(), 256)), "Raw design 'tibu' < 8 chars");
    // The failed parse also drops the length 0x00ABCDEF that the earlier successful parse had
    // stored.
    EXPECT_EQ(bitfile.GetProgramStreamLength(), 0u);
}

TEST(CHXR5Bitfile, FlagsAreFoundWithTheirCase) {
    struct Case {
        const char* design;
        bool tandem, partial, clear, compress;
    };
    // The last row holds keys in other letter cases, which must not set a flag.
    const Case cases[] = {
        {"tibu5_8k;TANDEM=TRUE", true, false, false, false},
        {"tibu5_8k;UserID=0x01000201;PARTIAL=TRUE", false, true, false, false},
        {"tibu5_8k;CLEAR=TRUE;COMPRESS=TRUE", false, false, true, true},
        {"tibu5_8k;partial=true;Clear=True", false, false, false, false},
    };
    for (const Case& k : cases) {
        const std::vector<uint8_t> bytes = DesignNamed(k.design).Bytes();
        // A new object for each row keeps flags of the previous design from carrying over.
        CHXR5Bitfile bitfile;
        ASSERT_EQ(bitfile.ParseHeaderFromBuffer(bytes.data(), uint32_t(bytes.size())), "") << k.design;
        EXPECT_EQ(bitfile.IsTandem(), k.tandem) << k.design;
        EXPECT_EQ(bitfile.IsPartial(), k.partial) << k.design;
        EXPECT_EQ(bitfile.IsClear(), k.clear) << k.design;
        EXPECT_EQ(bitfile.IsCompress(), k.compress) << k.design;
    }
}

TEST(CHXR5Bitfile, LastErrorsAppendOnNewLines) {
    CHXR5Bitfile bitfile;
    bitfile.SetLastError("first");
    bitfile.SetLastError("second", true);
    EXPECT_EQ(bitfile.GetLastError(), "first\nsecond");
    bitfile.SetLastError("", true);  // an empty text clears, also when appending
    EXPECT_EQ(bitfile.GetLastError(), "");
    // Appending to an empty error adds no leading line break.
    bitfile.SetLastError("third", true);
    EXPECT_EQ(bitfile.GetLastError(), "third");
}

TEST(CHXR5Bitfile, DeviceIDComesFromTheUserIDElseTheDesignName) {
    struct Case {
        const char* design;
        HXR5DeviceID device;
    };
    // The UserID's top byte is the design and its third byte the bitfile; the other two are
    // versions and are ignored. 0x03001100 is thus design 3, bitfile 0x11 (17). The first row
    // shows that the UserID wins over the name, as tibu5_8k alone gives DEVICE_ID_TIBU5_8K. A
    // usable UserID with an unlisted pair gives NOTFOUND and does not fall back to the name.
    const Case cases[] = {
        {"tibu5_8k;UserID=0x01000300", DEVICE_ID_TIBU5_2X4K},  // design 1, bitfile 3
        {"tibu5_8k;UserID=0x01FF03FE", DEVICE_ID_TIBU5_2X4K},  // any versions
        {"tibu5_8k;UserID=0x03001100", DEVICE_ID_TAVU_OE1},
        {"tibu5_8k;UserID=0x03001800", DEVICE_ID_TAVU_3DLUT},
        {"tibu5_8k;UserID=0x01000600", DEVICE_ID_NOTFOUND},  // pair not listed
        {"tibu5_8k;UserID=0x000", DEVICE_ID_TIBU5_8K},       // UserID 0: by name
        {"tibu5_8k;UserID=0xFFFFFFFF", DEVICE_ID_TIBU5_8K},  // all ones: by name
        {"tibu5_12g;CLEAR=TRUE", DEVICE_ID_TIBU5_8K},        // an extra key
        {"unknown_design", DEVICE_ID_NOTFOUND},
    };
    for (const Case& k : cases) {
        const std::vector<uint8_t> bytes = DesignNamed(k.design).Bytes();
        CHXR5Bitfile bitfile;
        ASSERT_EQ(bitfile.ParseHeaderFromBuffer(bytes.data(), uint32_t(bytes.size())), "") << k.design;
        EXPECT_EQ(bitfile.GetDeviceID(), k.device) << k.design;
    }
}

TEST(CHXR5Bitfile, DesignTablesAnswerAsTheMakerNamesThem) {
    EXPECT_EQ(CHXR5Bitfile::DesignNameForDeviceID(DEVICE_ID_MAGLEN1), "maglen1pcie");
    EXPECT_EQ(CHXR5Bitfile::DesignNameForDeviceID(DEVICE_ID_TIBU5_OE12), "tibu5_oe_cfg12");
    EXPECT_EQ(CHXR5Bitfile::DesignNameForDeviceID(DEVICE_ID_MAGLEN44_GEN3), "maglen_44_gen3");
    EXPECT_EQ(CHXR5Bitfile::DesignNameForDeviceID(DEVICE_ID_TIBUIP_2022), "");
    EXPECT_EQ(CHXR5Bitfile::DesignNameForDeviceID(DEVICE_ID_NOTFOUND), "");

    // This name matches in all upper or all lower case, but not in mixed case. It shares its
    // device with maglen_vq_n, so going from name to device and back need not return the same
    // name.
    EXPECT_EQ(CHXR5Bitfile::DeviceIDForDesignName("GULVEN"), DEVICE_ID_MAGLENVQN);
    EXPECT_EQ(CHXR5Bitfile::DeviceIDForDesignName("gulven"), DEVICE_ID_MAGLENVQN);
    EXPECT_EQ(CHXR5Bitfile::DeviceIDForDesignName("Gulven"), DEVICE_ID_NOTFOUND);
    EXPECT_EQ(CHXR5Bitfile::DeviceIDForDesignName("maglen_vq_n"), DEVICE_ID_MAGLENVQN);
    EXPECT_EQ(CHXR5Bitfile::DeviceIDForDesignName("P3G_quad_p2p"), DEVICE_ID_TIBU3GQUAD);
    EXPECT_EQ(CHXR5Bitfile::DeviceIDForDesignName(""), DEVICE_ID_NOTFOUND);

    EXPECT_EQ(CHXR5Bitfile::DeviceIDForBitfileIDs(2, 3), DEVICE_ID_MAGLEN44_PLNR);
    // The IDs are plain decimal numbers here: bitfile 16 is the byte 0x10 in a UserID such as
    // 0x03001000.
    EXPECT_EQ(CHXR5Bitfile::DeviceIDForBitfileIDs(3, 16), DEVICE_ID_TIBU5_OE12);
    EXPECT_EQ(CHXR5Bitfile::DeviceIDForBitfileIDs(4, 0), DEVICE_ID_NOTFOUND);
    EXPECT_EQ(CHXR5Bitfile::BitfileIDForDeviceID(DEVICE_ID_TIBU5_OE3), 7u);
    EXPECT_EQ(CHXR5Bitfile::BitfileIDForDeviceID(DEVICE_ID_TIBU5_2X4K), 3u);
    EXPECT_EQ(CHXR5Bitfile::BitfileIDForDeviceID(DEVICE_ID_TIBU5_OE1), 5u);
    EXPECT_EQ(CHXR5Bitfile::BitfileIDForDeviceID(DEVICE_ID_MAGLEN88), 0u);
}

TEST(CHXR5Bitfile, CompatibilityFollowsTheMakersRules) {
    struct Case {
        const char* design;
        HXR5DeviceID device;
        bool compatible;
    };
    // Compatibility is wider than an equal device ID: tavu_oe_cfg1_tprom is accepted for
    // DEVICE_ID_TAVU_OE3 while tavu_oe_cfg1 is not. It is also narrower, since PARTIAL or CLEAR
    // refuses a design that otherwise matches its device.
    const Case cases[] = {
        {"tavu_oe_cfg3", DEVICE_ID_TAVU_OE3, true},
        {"tibu5;UserID=0x01000000", DEVICE_ID_TAVU_OE3, true},
        {"tavu_oe_cfg1_tprom", DEVICE_ID_TAVU_OE3, true},
        {"tavu_oe_cfg1", DEVICE_ID_TAVU_OE3, false},
        {"tibu5_oe_cfg1_tprom", DEVICE_ID_TAVU_DIAGS, true},
        {"tibu5_oe_cfg2", DEVICE_ID_TIBU5, false},  // OE2 is taken only in its _tprom form
        {"tavu_oe_cfg3;PARTIAL=TRUE", DEVICE_ID_TAVU_OE3, false},
        {"tavu_oe_cfg3;CLEAR=TRUE", DEVICE_ID_TAVU_OE3, false},
        {"ux_xt_4k_ufc", DEVICE_ID_UX4K, true},
        {"ux_xt_4k", DEVICE_ID_UX4KUFC, true},
        {"ux_xt_4k", DEVICE_ID_TIBU4, false},
        {"m44_12g;UserID=0x02000000", DEVICE_ID_MAGLEN44_PLNR, true},
        {"m44_12g_8k", DEVICE_ID_MAGLEN44_2X4K, true},
        {"tibux_4ch", DEVICE_ID_TIBUXM, true},
        {"GULVEN;COMPRESS=TRUE", DEVICE_ID_MAGLENVQN, true},
        {"Maglen_HDMI_4Rx_Top", DEVICE_ID_TIBUHDMI, true},
        {"maglen_446", DEVICE_ID_MAGLEN44, true},
        {"maglen_44", DEVICE_ID_MAGLEN88, false},
    };
    for (const Case& k : cases) {
        const std::vector<uint8_t> bytes = DesignNamed(k.design).Bytes();
        CHXR5Bitfile bitfile;
        ASSERT_EQ(bitfile.ParseHeaderFromBuffer(bytes.data(), uint32_t(bytes.size())), "") << k.design;
        // The message names only the design. Two rows share ux_xt_4k, but they expect opposite
        // answers, so a failure can still be traced to its row.
        EXPECT_EQ(bitfile.IsCompatibleWithDevice(k.device), k.compatible) << k.design;
    }
}

}  // namespace
