// The main-flash programmer on simulated cards: the flash layouts, the block
// choice, files refused before anything is erased, pages and verification,
// bank switching past 16 MiB with a second thread watching the progress
// registers, the progress lines, a controller that stays busy, and the
// card's ProgramMainFlash.
#include "chxr5_tibu_flash_program.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "chxr5_card_test_support.h"
#include "hxr5_bitfile_test_support.h"
#include "hxr5_hex.h"
#include "hxr5_register_ioctl.h"
#include "zok_report_catcher_test_support.h"

namespace {

constexpr uint32_t kTibu3G = 0x10294700;      // SPI flash version 2
constexpr uint32_t kUX4K = 0x10478300;        // version 3
constexpr uint32_t kTibu5_2x4K = 0x10798403;  // version 5

// A bitstream file of exactly `bytes` bytes.
std::string WriteFile(HXR5ScratchFolder& dir, const std::string& name, uint32_t bytes) {
    // The image is a header of ProgramOffset() bytes followed by the program data, so the data
    // length is what is left of the total. The subtraction is unsigned: `bytes` must be at least
    // the header length, or it wraps to a huge value.
    HXR5BitTestImage image;
    image.programLength = bytes - image.ProgramOffset();
    return dir.Write(name, image.Bytes());
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A card of a device with a flash chip, and a programmer on it through a port that counts flash reads.
class FlashProgramFixture {
public:
    // The order matters: the card must be on the bus before its simulator object and port can be
    // fetched, and the counting hook is in place before the programmer exists. The hook captures
    // `this`, so a fixture must stay where it was built.
    FlashProgramFixture(uint32_t deviceID, uint32_t flashID, uint64_t flashSize = 32ull << 20) {
        HXR5SimProfile::Options options = CHXR5SimCards::Profile(HXR5Hex8(deviceID));
        options.flashID = flashID;
        options.flashSize = flashSize;
        EXPECT_EQ(cards.Add(options), 0) << cards.bus.error;
        sim = cards.Sim(0);
        port = std::make_shared<HXR5CountingDevicePort>(cards.port);
        port->onReply = [this](uint32_t code, void* reply) {
            auto* r = static_cast<HXR5RegisterIoctl*>(reply);
            if (code != 0x221800)
                return;
            // Flags 2 marks a register write and flags 1 a read. A write of 11 to the control
            // register is counted as the start of one word read.
            if (r->header.flags == 2 && r->registerNumber == kRegVexoxFlashControlStatus && r->value == 11)
                ++wordReads;
            // The value is passed by reference inside the reply, so a test can change what the
            // programmer receives while the simulated chip keeps the right contents.
            if (r->header.flags == 1 && r->registerNumber == kRegVexoxFlashDOUT && onWordRead)
                onWordRead(r->value);
        };
        program = std::make_unique<CHXR5TibuFlashProgram>(0, port);
        program->SuppressProgressOutput();
    }
    // Takes the bytes straight from the simulator under its lock, not through the port, so looking
    // at the flash leaves wordReads unchanged.
    std::vector<uint8_t> Flash(uint64_t offset, uint32_t count) {
        std::vector<uint8_t> bytes(count);
        HXR5SimCard::Guard guard(*sim);
        sim->ReadFlashLocked(offset, bytes.data(), count);
        return bytes;
    }
    uint32_t Erases() {
        HXR5SimCard::Guard guard(*sim);
        return sim->Shared().flash.erases;
    }
    uint32_t SimRegister(uint32_t number) {
        uint32_t value = 0;
        EXPECT_EQ(sim->ReadRegister(number, value), 0u);
        return value;
    }

    // Members are destroyed in reverse order, so the programmer goes before the port, the
    // simulator and the cards it works on.
    HXR5ScratchFolder dir;
    CHXR5SimCards cards;
    std::shared_ptr<HXR5SimCard> sim;
    std::shared_ptr<HXR5CountingDevicePort> port;
    std::unique_ptr<CHXR5TibuFlashProgram> program;
    uint32_t wordReads = 0;
    std::function<void(uint32_t& value)> onWordRead;
};

TEST(CHXR5TibuFlashProgram, LayoutsFollowTheDeviceAndTheChip) {
    struct Case {
        uint32_t device, chip;
        uint64_t flashSize;
        uint32_t mainSectors, failsafeOffset, failsafeSectors, sectorSize;
    };
    // S is the chip size divided by the sector size. For the second row that is 32 MiB / 64 KiB =
    // 512, giving 256 main sectors and 256 - 4 = 252 failsafe sectors; for the third it is 256,
    // giving 64 and 61. Where the failsafe offset is 0 the block starts a bank of its own, as
    // ProgressLines shows by finding its image at 16 MiB.
    const Case cases[] = {
        {kTibu3G, 0x202018, 32ull << 20, 32, 0x800000, 31, 256u << 10},  // version 2: failsafe at 8 MiB, 31 sectors
        {kUX4K, 0x010219, 32ull << 20, 256, 0, 252, 64u << 10},          // version 3: S/2, S/2 - 4
        {kUX4K, 0x010220, 64ull << 20, 64, 0, 61, 256u << 10},           // version 3 with 0x010220: S/4, S/4 - 3
        {kTibu5_2x4K, 0x9D6019, 64ull << 20, 512, 0, 508, 64u << 10},    // version 5: S/2 over two banks
    };
    for (const Case& c : cases) {
        FlashProgramFixture f(c.device, c.chip, c.flashSize);
        EXPECT_EQ(f.program->GetFlashID(), c.chip);
        EXPECT_EQ(f.program->GetSectorSize(), c.sectorSize);
        EXPECT_EQ(f.program->GetBlockOffset(0), 0u);
        EXPECT_EQ(f.program->GetBlockSectors(0), c.mainSectors) << std::hex << c.device;
        EXPECT_EQ(f.program->GetBlockOffset(1), c.failsafeOffset) << std::hex << c.device;
        EXPECT_EQ(f.program->GetBlockSectors(1), c.failsafeSectors) << std::hex << c.device;
    }
}

TEST(CHXR5TibuFlashProgram, TheBlockIsTheCallersAndBadFilesAreRefusedBeforeAnyErase) {
    FlashProgramFixture f(kTibu3G, 0x202018);
    std::ostringstream errors;
    const std::string fs = WriteFile(f.dir, "design_fs_v2.bit", 1000);
    // One file is loaded twice to separate the two ways of choosing: a fixed block ignores the
    // name, while the file-name choice takes "_fs_" as failsafe. "designfs.bit", with no
    // underscores around the letters, ends up in the main block.
    ASSERT_TRUE(f.program->LoadBitfile(fs, errors, CHXR5TibuFlashProgram::kBlockMain)) << errors.str();
    EXPECT_EQ(f.program->GetSelectedBlock(), 0u) << "the name does not choose";
    ASSERT_TRUE(f.program->LoadBitfile(fs, errors, CHXR5TibuFlashProgram::kBlockFromFileName));
    EXPECT_EQ(f.program->GetSelectedBlock(), 1u);
    ASSERT_TRUE(f.program->LoadBitfile(WriteFile(f.dir, "designfs.bit", 1000), errors, 2));
    EXPECT_EQ(f.program->GetSelectedBlock(), 0u);

    struct Case {
        std::string path;
        uint32_t block;
        std::string error;
    };
    // 31 sectors of 256 KiB are 8126464 bytes. One byte more needs another whole 256-byte page,
    // hence the 8126720 bytes in the expected message.
    const std::string large = WriteFile(f.dir, "large.bit", (31u << 18) + 1);  // one byte past 31 sectors of 256 KiB
    const Case cases[] = {
        {fs, 3, "Invalid flash block ID 3"},
        {f.dir.PathOf("missing.bit"), 0, "Cannot open bitfile '" + f.dir.PathOf("missing.bit") + "'"},
        {f.dir.Write("junk.bit", std::vector<uint8_t>(600, 0x41)), 0, "Failed, byte mismatch in first 13 bytes"},
        {large, 1, "Bitfile '" + large + "' needs 8126720 bytes, more than the 8126464-byte failsafe block"},
    };
    // A good file is still loaded when the first case runs, so the ProgramFlash call also proves
    // that a refused load drops the earlier file and doesn't leave it ready to be programmed.
    for (const Case& c : cases) {
        std::ostringstream text;
        EXPECT_FALSE(f.program->LoadBitfile(c.path, text, c.block));
        EXPECT_EQ(text.str(), c.error);
        EXPECT_EQ(f.program->ProgramFlash(), "Bitfile not open") << "nothing loaded stays loaded";
    }
    EXPECT_EQ(f.Erases(), 0u);
    std::ostringstream text;
    // The main block has 32 sectors, 8388608 bytes, so the file that was one page too long for the
    // failsafe block fits here.
    EXPECT_TRUE(f.program->LoadBitfile(large, text, CHXR5TibuFlashProgram::kBlockMain)) << "the main block holds it";

    // With a chip ID that matches no layout there are no block sizes to check against, so the load
    // itself is refused.
    FlashProgramFixture unknown(kTibu3G, 0x123456);
    std::ostringstream unknownText;
    EXPECT_FALSE(unknown.program->LoadBitfile(WriteFile(unknown.dir, "a.bit", 1000), unknownText, 0));
    EXPECT_EQ(unknownText.str(), "Device not recognized");
}

TEST(CHXR5TibuFlashProgram, ProgramsPagesAndVerifiesEveryWordByDefault) {
    FlashProgramFixture f(kTibu3G, 0x202018);
    const std::string path = WriteFile(f.dir, "a.bit", 1000);
    std::ostringstream errors;
    ASSERT_TRUE(f.program->LoadBitfile(path, errors, CHXR5TibuFlashProgram::kBlockFailsafe));
    ASSERT_EQ(f.program->ProgramFlash(), "");
    std::vector<uint8_t> expected = ReadFile(path);
    expected.resize(1024, 0xFF);  // four pages: the last holds 232 bytes of the file and 24 of 0xFF
    EXPECT_EQ(f.Flash(0x800000, 1024), expected);
    // The first byte after the fourth page is still erased, so no fifth page was written.
    EXPECT_EQ(f.Flash(0x800400, 1)[0], 0xFF);
    // 1004 / 4 = 251: the 250 words of the file and one word of the 0xFF padding behind it.
    EXPECT_EQ(f.wordReads, (1000u + 4) / 4) << "every word";
    EXPECT_EQ(f.sim->Shared().flash.status & 0x9C, 0x9Cu) << "protected again";
    // The whole 31-sector block is erased, although 1000 bytes would fit in one sector.
    EXPECT_EQ(f.Erases(), 31u);

    // The loaded file survives a run, so the second one needs no new load. Only the counter has to
    // be cleared for the quick verification to be counted alone.
    f.wordReads = 0;
    ASSERT_EQ(f.program->ProgramFlash(false), "");
    EXPECT_EQ(f.wordReads, 4u) << "the first word of each page";
}

TEST(CHXR5TibuFlashProgram, TwoDifferingWordsEndTheVerification) {
    FlashProgramFixture f(kTibu3G, 0x202018);
    std::ostringstream errors;
    ASSERT_TRUE(f.program->LoadBitfile(WriteFile(f.dir, "a.bit", 1000), errors, 0));
    uint32_t reads = 0;
    // Flips one bit in the third and sixth word on their way to the programmer. The error lines
    // number words from 0, so these appear as words 2 and 5. The first difference is only reported
    // and reading goes on; the second stops the run well before the 251 words of a full pass.
    f.onWordRead = [&](uint32_t& value) {
        ++reads;
        if (reads == 3 || reads == 6)
            value ^= 0x00000100;
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(f.program->ProgramFlash(), "Program Didn't Verify");
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Error 2 E("), std::string::npos) << lines;
    EXPECT_NE(lines.find("Error 5 E("), std::string::npos) << lines;
    EXPECT_EQ(f.wordReads, 6u) << "the second difference ends it";
}

// A 16 MiB + 8 KiB image on a version 5 device: the block's second bank from 16 MiB on.
TEST(CHXR5TibuFlashProgram, ProgramsPastTheFirstBankWhileAnotherThreadWatchesTheProgress) {
    FlashProgramFixture f(kTibu5_2x4K, 0x9D6019, 64ull << 20);
    // The first bank holds 16 MiB, so the last 8 KiB, 32 pages, can only be reached after a bank
    // switch.
    const uint32_t length = (16u << 20) + 8192;
    const std::string path = WriteFile(f.dir, "big.bit", length);
    std::ostringstream errors;
    ASSERT_TRUE(f.program->LoadBitfile(path, errors, CHXR5TibuFlashProgram::kBlockMain)) << errors.str();

    std::atomic<bool> done{false};
    std::vector<std::pair<uint32_t, uint32_t>> seen;  // (state, status) as they changed
    // The watcher reads through the simulator, not through the counting port, so it adds nothing
    // to the port's counts. `seen` belongs to this thread until the join, which is why it needs no
    // lock.
    std::thread watcher([&] {
        // A state that no phase is expected to report, so that the first look is recorded too.
        std::pair<uint32_t, uint32_t> last{0xFFFFFFFF, 0};
        while (!done.load()) {
            uint32_t state = 0, status = 0;
            f.sim->ReadRegister(kVRegFlashState, state);
            f.sim->ReadRegister(kVRegFlashStatus, status);
            if (std::make_pair(state, status) != last)
                seen.push_back(last = {state, status});
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const std::string result = f.program->ProgramFlash(false);
    // The thread is stopped and joined before the first ASSERT. A failing ASSERT returns from the
    // test, and destroying a thread that is still joinable would end the process.
    done = true;
    watcher.join();
    ASSERT_EQ(result, "");

    const std::vector<uint8_t> file = ReadFile(path);
    EXPECT_TRUE(f.Flash(0, length) == file) << "read back equal in full, across the bank boundary";
    // The length is a multiple of 256, so 256 - 0 = 256: the whole page behind the image must
    // still be erased.
    EXPECT_EQ(f.Flash(length, 256 - length % 256), std::vector<uint8_t>(256 - length % 256, 0xFF));
    EXPECT_EQ(f.sim->Shared().flashBank, 0u) << "bank 0 selected at the end";
    // The two registers are read apart, so a phase's first or last look may pair them loosely.
    std::set<uint32_t> programStatuses;
    // The all-ones value stands for "no programming status seen yet".
    uint32_t firstProgramStatus = 0xFFFFFFFF;
    bool verified = false;
    for (const auto& [state, status] : seen) {
        if (state == CHXR5TibuFlashProgram::kStateProgram) {
            programStatuses.insert(status);
            if (firstProgramStatus == 0xFFFFFFFF)
                firstProgramStatus = status;
        }
        verified = verified || state == CHXR5TibuFlashProgram::kStateVerify;
    }
    EXPECT_GE(programStatuses.size(), 2u) << "the watcher saw programming advance";
    // The set is sorted, so its last element is the highest status seen. The first one being lower
    // shows that the register rose during programming.
    EXPECT_LT(firstProgramStatus, *programStatuses.rbegin());
    EXPECT_TRUE(verified);
    // (16785408 + 4) / 4 = 4196353. The register gives the word count of the whole image even
    // though this run checked just the first word of each page.
    EXPECT_EQ(f.SimRegister(kVRegFlashSize), (length + 4) / 4) << "the verification's words";
}

TEST(CHXR5TibuFlashProgram, ProgressLines) {
    FlashProgramFixture f(kUX4K, 0x010219);
    // The fixture's own programmer is silenced, so a second one on the same port produces the
    // output.
    CHXR5TibuFlashProgram loud(0, f.port);
    std::ostringstream errors;
    ASSERT_TRUE(loud.LoadBitfile(WriteFile(f.dir, "a.bit", 2048), errors, CHXR5TibuFlashProgram::kBlockFailsafe));
    testing::internal::CaptureStdout();
    ASSERT_EQ(loud.ProgramFlash(), "");
    const std::string out = testing::internal::GetCapturedStdout();
    // The search is for exact text, control characters included: a carriage return lets the next
    // status overwrite the line, and the newline after 100% closes the phase. The file fills eight
    // pages, and seven of eight is 87.5%, which rounds to the 88% looked for.
    for (const char* line : {"Erase status: 0%\r", "Erase status: 50%\r", "Erase status: 100%\t\t\t\t\n",
                             "Program status: 0%  \r", "Program status: 88%  \r", "Program status: 100%\t\t\t\t   \n",
                             "Program verify: 99%\r", "Program verify: 100%\t\t\t\t\t \n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    EXPECT_EQ(f.Flash(16u << 20, 2048), ReadFile(f.dir.PathOf("a.bit"))) << "the failsafe image in bank 1";
}

TEST(CHXR5TibuFlashProgram, AControllerThatStaysBusyEndsInATimeOut) {
    FlashProgramFixture f(kTibu3G, 0x202018);
    std::ostringstream errors;
    ASSERT_TRUE(f.program->LoadBitfile(WriteFile(f.dir, "a.bit", 1000), errors, 0));
    // The fault is switched on after the load, so that the erase is the first step to meet the
    // busy controller.
    const HXR5SimToolResult on = HXR5SimRunTool(f.cards.bus.name, "fault 0 flash-busy on");
    ASSERT_EQ(on.exitCode, 0) << on.out;
    f.program->SetBusyTimeout(100);
    const auto begun = std::chrono::steady_clock::now();
    const std::string result = f.program->ProgramFlash();
    // A wide limit compared with the 100 ms timeout: it tells an ending run from an endless wait
    // without depending on the speed of the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(20));
    // rfind with position 0 tests for a prefix: the failure must be reported by the erase phase.
    EXPECT_EQ(result.rfind("Erase failed: ", 0), 0u) << result;
    EXPECT_NE(result.find("stayed busy for 100 ms"), std::string::npos) << result;
}

TEST(CHXR5TibuFlashProgram, HostAccessAndTheBankField) {
    CHXR5SimulatedCard ip("ip-video");  // DEVICE_ID_TIBUIP_2110
    CHXR5TibuFlashProgram program(0, ip.cards.port);
    // The mark limits the trace to what follows, leaving out the requests made while the
    // programmer was constructed.
    const uint64_t mark = ip.Mark();
    EXPECT_TRUE(program.RequestHostFlashAccess());
    std::vector<std::pair<uint32_t, uint32_t>> writes;
    // Keeps register writes only: the word at +20 holds the flags, where 2 is a write, the word at
    // +28 the value, and `detail` the register number. The comparison below then fixes the number
    // of writes as well as their order.
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*ip.sim, mark))
        if (e.controlCode == 0x221800 && HXR5SimTraceWord(e, 20) == 2)
            writes.push_back({e.detail, HXR5SimTraceWord(e, 28)});
    EXPECT_EQ(writes, (std::vector<std::pair<uint32_t, uint32_t>>{{0x40000, 1}, {0x40002, 1}}));
    EXPECT_TRUE(program.WriteFlashBankField(2));
    // The bank field is two bits wide from bit 16 on, so bank 2 reads back as 2 << 16 = 0x20000.
    EXPECT_EQ(ip.Get(kRegGlobalControl) & 0x30000, 0x20000u);

    FlashProgramFixture other(kTibu3G, 0x202018);
    // The request is refused on a device that is not an IP device.
    EXPECT_FALSE(other.program->RequestHostFlashAccess());
}

class CHXR5CardMainFlashTest : public CHXR5CardFixture {
public:
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options = CHXR5SimCards::Profile(HXR5Hex8(kTibu3G));
        options.flashID = 0x202018;
        return options;
    }
};

TEST_F(CHXR5CardMainFlashTest, ProgramsTheMainBlockAndReportsWhatFails) {
    HXR5ScratchFolder dir;
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    reports.Enable(ZOK_DebugUnit_UserGeneric);
    // This name would select the failsafe block if the file name were allowed to choose.
    const std::string path = WriteFile(dir, "main_fs_.bit", 4000);
    ASSERT_TRUE(card->ProgramMainFlash(path, false, true));
    std::vector<uint8_t> flash(4000);
    {
        // The inner scope gives the simulator's lock back before the card is used again below.
        HXR5SimCard::Guard guard(*sim);
        sim->ReadFlashLocked(0, flash.data(), 4000);
    }
    EXPECT_EQ(flash, ReadFile(path)) << "the main block, whatever the name says";

    const std::string missing = dir.PathOf("none.bit");
    EXPECT_FALSE(card->ProgramMainFlash(missing, false, true));
    // Reports begin with the address of the card object in 16 hex digits, so the expected text has
    // to be built at run time. The count of 1 also rules out a repeated report.
    const std::string prefix =
        "0x" + HXR5Hex(reinterpret_cast<uintptr_t>(card.get()), 16) + "::CHXR5Card::ProgramMainFlash: ";
    EXPECT_EQ(reports.Count(prefix + "Cannot open bitfile '" + missing + "'"), 1);
}

}  // namespace
