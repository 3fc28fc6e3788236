// The AXI SPI flash on simulated cards: identification and the partition
// table, reads in 128-byte commands, a bitstream file programmed in chunks
// split at 256-byte pages from an unaligned start, sector erases over a
// range, verification, progress registers, and the failures: ranges past the
// flash, a flash that stays busy, a failed register access; and the package
// information that device access reads from partition 3.
#include "chxr5_axi_spi_flash.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "chxr5_card_test_support.h"
#include "hxr5_bitfile_test_support.h"
#include "hxr5_register_ioctl.h"

namespace {

// The reply hook takes a register request with this value in header.flags for a write; replies
// with other flags are not recorded.
constexpr uint32_t kWriteFlags = 2;

// The XOR with i >> 8 makes each 256-byte block differ from its neighbours. Without it the pattern
// would repeat every 256 bytes, and a chunk stored one page off would still compare equal. With
// seed 9, byte 0 is 0x09 and byte 256 is 0x08.
std::vector<uint8_t> FlashPattern(uint32_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = uint8_t((i * 131 + seed) ^ (i >> 8));
    return bytes;
}

// One SPI command as the core was given it: the bytes written to the
// transmit register between two resets.
struct SpiCommand {
    uint8_t code = 0;
    uint32_t address = 0;
    // Counts what follows the code and the four address bytes, so for a read it includes the dummy
    // byte and the bytes clocked out to receive data.
    uint32_t bytesAfterAddress = 0;
};

// Puts a counting port between the flash object and the simulated card. Tests can then compare two
// independent views: the SPI bytes the object sent, and the card's flash memory read directly.
class CHXR5AxiSpiFlashTest : public CHXR5CardFixture {
public:
    void SetUp() override {
        CHXR5CardFixture::SetUp();
        counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
        counting->onReply = [this](uint32_t code, void* reply) {
            const auto* r = static_cast<const HXR5RegisterIoctl*>(reply);
            // The code is compared first, so the header is looked at only when the reply really is
            // a register request.
            if (code != 0x221800 || r->header.flags != kWriteFlags)
                return;
            // This control value opens a new transfer, and later transmit writes are appended to
            // it. Transmit bytes seen before the first one have no transfer to belong to and are
            // dropped.
            if (r->registerNumber == CHXR5AxiSpiFlash::kRegControl && r->value == 0x1E6)
                transfers.emplace_back();
            else if (r->registerNumber == CHXR5AxiSpiFlash::kRegTransmit && !transfers.empty())
                transfers.back().push_back(uint8_t(r->value));
        };
        // The hook is in place before the flash object exists, so identification traffic is
        // recorded as well; the clear below removes it, and tests count just their own commands.
        flash = std::make_unique<CHXR5AxiSpiFlash>(0, false, counting);
        ASSERT_EQ(flash->GetFlashSize(), 32u << 20);
        transfers.clear();
    }
    void TearDown() override {
        // The flash object holds the counting port over the fixture's cards, so it is released
        // before the base class tears down.
        flash.reset();
        CHXR5CardFixture::TearDown();
    }

    // The commands of one kind sent since the last Clear.
    std::vector<SpiCommand> Commands(uint8_t code) {
        std::vector<SpiCommand> found;
        // Transfers shorter than five bytes carry no full address and are passed over. The address
        // goes out most significant byte first: 0C 01 F4 00 10 becomes code 0x0C at 0x01F40010.
        for (const std::vector<uint8_t>& t : transfers)
            if (t.size() >= 5 && t[0] == code)
                found.push_back({t[0], uint32_t(t[1]) << 24 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 8 | t[4],
                                 uint32_t(t.size() - 5)});
        return found;
    }
    // Reads the card's memory under its lock without SPI commands, so the check neither relies on
    // the flash object nor adds to transfers.
    std::vector<uint8_t> SimFlash(uint32_t offset, uint32_t count) {
        std::vector<uint8_t> bytes(count);
        HXR5SimCard::Guard guard(*sim);
        sim->ReadFlashLocked(offset, bytes.data(), count);
        return bytes;
    }
    // Places bytes directly in the card's memory, with no erase or program command recorded.
    void SetSimFlash(uint32_t offset, const std::vector<uint8_t>& bytes) {
        HXR5SimCard::Guard guard(*sim);
        sim->WriteFlashLocked(offset, bytes.data(), uint32_t(bytes.size()));
    }
    // The count is cumulative over the life of the card, so tests add up the erases of their
    // earlier steps.
    uint32_t SimErases() {
        HXR5SimCard::Guard guard(*sim);
        return sim->Shared().flash.erases;
    }

    std::shared_ptr<HXR5CountingDevicePort> counting;
    // One entry for each transfer opened, filled by the reply hook; a test clears it when it wants
    // to count from a given point.
    std::vector<std::vector<uint8_t>> transfers;
    std::unique_ptr<CHXR5AxiSpiFlash> flash;
};

TEST_F(CHXR5AxiSpiFlashTest, IdentifiesThePartAndGivesThePartitionTable) {
    // Capacity 0x19 and sector architecture 0 from manufacturer 0x01.
    EXPECT_EQ(flash->GetSectorSize(), 256u << 10);
    EXPECT_EQ(flash->GetManufacturer(), 0x01);
    // Each row is offset and size, indexed by partition kind. Kinds 2 to 5 are one 256 KiB sector
    // each and end exactly at 32 MiB; kind 6 spans the whole flash.
    const uint32_t table[7][2] = {{0, 0x80000},         {0x100000, 0xC00000}, {0x1F00000, 0x40000},
                                  {0x1F40000, 0x40000}, {0x1F80000, 0x40000}, {0x1FC0000, 0x40000},
                                  {0, 32u << 20}};
    for (uint32_t kind = 0; kind < 7; ++kind) {
        EXPECT_EQ(flash->PartitionOffset(kind), table[kind][0]) << kind;
        EXPECT_EQ(flash->PartitionSize(kind), table[kind][1]) << kind;
    }
    // An unknown kind gets an offset outside the flash, because 0 is the valid offset of kind 0.
    EXPECT_EQ(flash->PartitionOffset(7), 0xFFFFFFFFu);
    EXPECT_EQ(flash->PartitionSize(7), 0u);
    for (uint32_t id : {0x10710850u, 0x10710851u, 0x10710852u, 0x10958500u, 0x10958501u, 0x10958511u, 0x11001400u})
        EXPECT_TRUE(CHXR5AxiSpiFlash::DeviceHasAxiSpiFlash(HXR5DeviceID(id))) << std::hex << id;
    EXPECT_FALSE(CHXR5AxiSpiFlash::DeviceHasAxiSpiFlash(HXR5DeviceID(0x10646706)));
}

TEST_F(CHXR5AxiSpiFlashTest, ReadsIn128ByteCommands) {
    const std::vector<uint8_t> stored = FlashPattern(300, 9);
    SetSimFlash(0x1F40010, stored);
    // The vector starts with one byte to show that Read appends instead of replacing, hence 301
    // bytes afterwards.
    std::vector<uint8_t> read = {0xAB};
    ASSERT_TRUE(flash->Read(0x1F40010, read, 300)) << flash->GetLastError();
    ASSERT_EQ(read.size(), 301u) << "appended";
    EXPECT_EQ(std::vector<uint8_t>(read.begin() + 1, read.end()), stored);
    const std::vector<SpiCommand> reads = Commands(0x0C);
    ASSERT_EQ(reads.size(), 3u);
    // 300 bytes split into 128 + 128 + 44; with the dummy byte the commands carry 129, 129 and 45
    // bytes after the address.
    const uint32_t lengths[3] = {128, 128, 44};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reads[i].address, 0x1F40010u + 128 * i);
        EXPECT_EQ(reads[i].bytesAfterAddress, lengths[i] + 1) << "the dummy byte and the chunk";
    }
    EXPECT_EQ(SimRegister(kVRegFlashState), 11u) << "a read above 0x100000";
    EXPECT_EQ(SimRegister(kVRegFlashSize), 300u);
    EXPECT_EQ(SimRegister(kVRegFlashStatus), 300u);
}

TEST_F(CHXR5AxiSpiFlashTest, ErasesProgramsAndReadsBackAFileFromAnUnalignedStart) {
    const uint32_t start = 0x1F000F0;  // inside partition 2, 16 bytes before a page boundary
    HXR5ScratchFolder dir;
    HXR5BitTestImage image;
    // The program length fills up whatever the header takes, so that the file is exactly 1000
    // bytes.
    image.programLength = 1000 - image.ProgramOffset();
    const std::string path = dir.Write("image.bit", image.Bytes());
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 1000u);
    // Zeros go in first, so that the 0xFF bytes found later can only come from the erase.
    SetSimFlash(start, std::vector<uint8_t>(1000, 0x00));
    ASSERT_TRUE(flash->Erase(start, uint32_t(file.size()))) << flash->GetLastError();
    EXPECT_EQ(SimFlash(start, 1000), std::vector<uint8_t>(1000, 0xFF));
    ASSERT_TRUE(flash->Program(start, file, 5000)) << "a count beyond the data programs the data";
    // A page program that runs past its page wraps to the start of that page on such flash parts.
    // The first chunk starts at 240 within its page and may hold 16 bytes, which gives exactly
    // 256.
    for (const SpiCommand& c : Commands(0x12))
        EXPECT_LE(c.address % 256 + c.bytesAfterAddress, 256u) << "a chunk crosses a page at " << std::hex << c.address;
    EXPECT_EQ(Commands(0x12).front().bytesAfterAddress, 16u);
    EXPECT_EQ(SimFlash(start, 1000), file);
    // The byte after the file is in the same erased sector, so 0xFF shows that the count of 5000
    // programmed nothing extra.
    EXPECT_EQ(SimFlash(start + 1000, 1)[0], 0xFF);
    std::vector<uint8_t> back;
    ASSERT_TRUE(flash->Read(start, back, 1000));
    EXPECT_EQ(back, file);
    EXPECT_TRUE(flash->Verify(start, file));
}

TEST_F(CHXR5AxiSpiFlashTest, EraseTakesEverySectorOfTheRangeAndNoOther) {
    SetSimFlash(0x1F3FFFF, {0x00, 0x00});  // last byte of partition 2, first of partition 3
    ASSERT_TRUE(flash->Erase(0x1F00000, 0x40000));
    EXPECT_EQ(SimFlash(0x1F3FFFF, 2), (std::vector<uint8_t>{0xFF, 0x00})) << "partition 3 untouched";
    EXPECT_EQ(SimErases(), 1u);
    // 0xC00000 bytes in sectors of 0x40000 make 48 erases, and the command count below shows one
    // erase command for each sector.
    ASSERT_TRUE(flash->Erase(0x100000, 0xC00000));
    EXPECT_EQ(SimErases(), 1u + 48u);
    EXPECT_EQ(Commands(0xDC).size(), 49u);
    ASSERT_TRUE(flash->Erase(0x1F40000, 0)) << "nothing to erase";
    EXPECT_EQ(SimErases(), 49u);
    EXPECT_EQ(SimFlash(0x1F40000, 1)[0], 0x00);
}

TEST_F(CHXR5AxiSpiFlashTest, RangesPastTheFlashAreRefusedBeforeAnyCommand) {
    const uint32_t size = 32u << 20;
    std::vector<uint8_t> bytes;
    struct Case {
        uint32_t address;
        uint32_t count;
    };
    // The cases are a range that crosses the end, one that starts at the end, and one whose 32-bit
    // sum wraps: 0xFFFFFFF0 + 0x20 is 0x10, which a plain comparison of the sum with the size
    // would accept.
    for (const Case& c : {Case{size - 10, 20}, Case{size, 1}, Case{0xFFFFFFF0u, 0x20}}) {
        transfers.clear();
        EXPECT_FALSE(flash->Read(c.address, bytes, c.count));
        EXPECT_NE(flash->GetLastError().find("pass the end"), std::string::npos) << flash->GetLastError();
        EXPECT_FALSE(flash->Program(c.address, std::vector<uint8_t>(c.count, 0), c.count));
        EXPECT_FALSE(flash->Erase(c.address, c.count));
        EXPECT_TRUE(transfers.empty()) << std::hex << c.address;
    }
    // Refused reads must leave the caller's vector as it was.
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(flash->Read(size - 4, bytes, 4)) << "the last bytes";
}

TEST_F(CHXR5AxiSpiFlashTest, VerifyNamesTheFirstDifferenceAndCountsTheOthers) {
    std::vector<uint8_t> expected = FlashPattern(16, 3);
    std::vector<uint8_t> stored = expected;
    // Index 5 should hold 0x92, so 0x11 is a difference; the flipped bit at index 9 is the one
    // further mismatch the message counts.
    stored[5] = 0x11;
    stored[9] ^= 0x80;
    SetSimFlash(0x80000, stored);
    ASSERT_FALSE(flash->Verify(0x80000, expected));
    std::ostringstream text;
    text << "Verifying write of: 16 bytes, failed at byte index: 5, byte written to device should be: 0x" << std::hex
         << std::setw(2) << std::setfill('0') << unsigned(expected[5])
         << ", byte read back from device is: 0x11.\nThere are 1 other mismatches after this.";
    EXPECT_EQ(flash->GetLastError(), text.str());
}

TEST_F(CHXR5AxiSpiFlashTest, AFlashThatStaysBusyEndsInAReportedFailure) {
    {
        // The guard ends with this block, before the flash calls that the card has to serve.
        HXR5SimCard::Guard guard(*sim);
        sim->Shared().flash.stuckSpi = 1;
    }
    flash->SetBusyTimeout(100);
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_FALSE(flash->Erase(0x1F00000, 16));
    // The bound is far above the 100 ms timeout: it proves that the wait ends, not how precisely.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(20));
    EXPECT_NE(flash->GetLastError().find("stayed busy for 100 ms"), std::string::npos) << flash->GetLastError();
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(flash->Read(0, bytes, 4));
}

TEST_F(CHXR5AxiSpiFlashTest, AFailedRegisterAccessFailsTheOperation) {
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, CHXR5AxiSpiFlash::kRegTransmit, EIO, 0), 0u);
    EXPECT_FALSE(flash->Program(0x1F00000, {1, 2, 3}, 3));
    EXPECT_NE(flash->GetLastError().find("failed"), std::string::npos);
    // The first fault is removed so that the next failure can come from the receive register
    // alone.
    sim->ClearFaults();
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, CHXR5AxiSpiFlash::kRegReceive, EIO, 0), 0u);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(flash->Read(0, bytes, 4));
    EXPECT_TRUE(bytes.empty());
}

TEST(CHXR5AxiSpiFlash, AClosedCardOrADeviceWithoutTheCoreFails) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("ip-video")), 0) << cards.bus.error;
    CHXR5AxiSpiFlash withoutCore(0, false, cards.port);
    EXPECT_EQ(withoutCore.GetFlashSize(), 0u);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(withoutCore.Read(0, bytes, 4));
    EXPECT_EQ(withoutCore.GetLastError(), "Read: flash not identified");
    // Only one card was added, so index 5 opens nothing; the error text separates this from a
    // device that is open but has no identified flash.
    CHXR5AxiSpiFlash closed(5, false, cards.port);
    EXPECT_FALSE(closed.Erase(0, 4));
    EXPECT_EQ(closed.GetLastError(), "Erase: device not open");
}

// Device access reads the package text of an IP device with this flash from partition 3.
TEST(CHXR5AxiSpiFlash, PackageInformationComesFromPartition3) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("0x10710851")), 0) << cards.bus.error;
    CHXR5Card card(0, "", cards.port);
    ASSERT_TRUE(card.IsOpen());
    std::vector<uint8_t> text(256, 0);
    // The expected values match dropping the line break and splitting at spaces: "w2\nx" joins
    // into "w2x" at index 2, which puts w4 at index 4 and w7 at index 7.
    const std::string words = "w0 w1 w2\nx w3 w4 w5 w6 w7 w8";
    std::copy(words.begin(), words.end(), text.begin());
    {
        auto sim = cards.Sim(0);
        HXR5SimCard::Guard guard(*sim);
        sim->WriteFlashLocked(0x1F40000, text.data(), 256);
    }
    CHXR5DriverInterface::PackageInformation package;
    ASSERT_TRUE(card.GetPackageInformation(package));
    EXPECT_EQ(package.first, "w4");
    EXPECT_EQ(package.second, "w7");
    EXPECT_EQ(package.third, "w1");
    EXPECT_EQ(package.fourth, "w2x");
}

}  // namespace
