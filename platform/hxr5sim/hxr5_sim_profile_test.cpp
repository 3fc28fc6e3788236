// What a new simulated card is made of: serial words in each device's read-
// back form, the BIT header in flash, the flash controller's commands, the
// serial delay, the line counter, and the driver's stream-ownership and
// mailbox-lock virtual registers across processes.
#include "hxr5_sim_profile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "hxr5_sim_port_test_support.h"
#include "hxr5_sim_register_hooks.h"

namespace {

TEST(HXR5SimProfileTest, SerialWordsFollowTheDevicesReadBackOrder) {
    struct Row {
        const char* what;
        uint32_t deviceID;
        const char* serial;
        uint32_t words[4];  // registers 54, 55, 56, 57
    };
    const Row rows[] = {
        // IP address registers: 54, 55, 56, 57, bytes from the least significant.
        {"0x11001400", 0x11001400, "QX0001", {0x30305851, 0x00003130, 0, 0}},
        // Newer flash (version 6): read as 56, 57, 54, 55.
        {"0x10958500", 0x10958500, "ABCDEFGHIJ", {0x00004A49, 0, 0x44434241, 0x48474645}},
        // 64-bit form: 55 high, 54 low.
        {"0x10266400", 0x10266400, "AB-12 x", {0x312D4241, 0x00782032, 0, 0}},
    };
    for (const Row& row : rows) {
        uint32_t words[4] = {9, 9, 9, 9};
        std::string error;
        ASSERT_TRUE(HXR5SimProfile::EncodeSerial(row.deviceID, row.serial, words, error)) << row.what << error;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(words[i], row.words[i]) << row.what << " register " << 54 + i;
    }
    struct Refused {
        uint32_t deviceID;
        const char* serial;
    };
    for (const Refused& r : {Refused{0x11001400, "QX.1"}, Refused{0x11001400, "0123456789ABCDEFG"},
                             Refused{0x10266400, "AB_1"}, Refused{0x10266400, "123456789"}}) {
        uint32_t words[4];
        std::string error;
        EXPECT_FALSE(HXR5SimProfile::EncodeSerial(r.deviceID, r.serial, words, error)) << r.serial;
        EXPECT_FALSE(error.empty());
    }
}

// The header as the BIT format lays it out: preamble, then 'a' to 'e' with
// big-endian lengths, then the sync word right after the program length.
TEST(HXR5SimProfileTest, BitHeaderLayout) {
    const std::vector<uint8_t> h = HXR5SimProfile::BitHeader("top_design", "xc7k", "2023/05/01", "12:00:00", 0x1234);
    const uint8_t preamble[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    ASSERT_GE(h.size(), 13u);
    EXPECT_EQ(std::memcmp(h.data(), preamble, 13), 0);
    EXPECT_EQ(h[13], 'a');
    const size_t la = size_t(h[14]) << 8 | h[15];
    EXPECT_EQ(la, 11u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&h[16]), "top_design");
    const size_t b = 16 + la;
    EXPECT_EQ(h[b], 'b');
    const size_t lb = size_t(h[b + 1]) << 8 | h[b + 2];
    const size_t c = b + 3 + lb;
    EXPECT_EQ(h[c], 'c');
    EXPECT_STREQ(reinterpret_cast<const char*>(&h[c + 3]), "2023/05/01");
    const size_t d = c + 3 + (size_t(h[c + 1]) << 8 | h[c + 2]);
    EXPECT_EQ(h[d], 'd');
    EXPECT_STREQ(reinterpret_cast<const char*>(&h[d + 3]), "12:00:00");
    const size_t e = d + 3 + (size_t(h[d + 1]) << 8 | h[d + 2]);
    EXPECT_EQ(h[e], 'e');
    EXPECT_EQ(uint32_t(h[e + 1]) << 24 | uint32_t(h[e + 2]) << 16 | uint32_t(h[e + 3]) << 8 | h[e + 4], 0x1234u);
    const uint8_t sync[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
    ASSERT_EQ(h.size(), e + 5 + 8);
    EXPECT_EQ(std::memcmp(&h[e + 5], sync, 8), 0);
}

// The seven devices whose flash sits behind the AXI SPI core get the core's
// five registers (from (0x300000 + 0x60) / 4) and a NOR of 256 KiB sectors;
// the others, neighbours of theirs among them, only the flash controller.
TEST(HXR5SimProfileTest, OnlyTheAxiSpiDevicesGetTheCore) {
    constexpr uint32_t kCoreControl = (0x300000 + 0x60) / 4;
    struct Row {
        uint32_t deviceID;
        bool core;
    };
    const Row rows[] = {
        {0x10710850, true},  {0x10710851, true},  {0x10710852, true},  {0x10958500, true},
        {0x10958501, true},  {0x10958511, true},  {0x11001400, true},  {0x10710800, false},
        {0x10646706, false}, {0x10518400, false}, {0x10958510, false}, {0x11001401, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(HXR5SimProfile::HasAxiSpiFlash(row.deviceID), row.core) << std::hex << row.deviceID;
        HXR5SimProfile::Options options;
        options.preset = std::to_string(row.deviceID);
        HXR5SimCardSpec spec;
        std::string error;
        ASSERT_TRUE(HXR5SimProfile::Build(options, spec, error)) << error;
        EXPECT_EQ(spec.axiSpiFlash, row.core) << std::hex << row.deviceID;
        uint32_t coreRegisters = 0;
        for (const HXR5SimRegisterSetting& r : spec.registers)
            if (r.number >= kCoreControl && r.number < kCoreControl + 5)
                ++coreRegisters;
        EXPECT_EQ(coreRegisters, row.core ? 5u : 0u) << std::hex << row.deviceID;
        if (row.core) {
            EXPECT_EQ(spec.flashSectorBytes, 256u << 10) << std::hex << row.deviceID;
        }
    }
}

// Flash words through the flash registers: address into 59, command into 58,
// the word out of 61; 23 selects the bank (16 MiB each) from 59.
class HXR5SimFlashTest : public HXR5SimPortFixture {
public:
    std::string preset = "flash-header";
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options;
        options.preset = preset;
        return options;
    }
    uint32_t FlashWord(uint32_t address) {
        EXPECT_EQ(card->WriteRegister(59, address), 0u);
        EXPECT_EQ(card->WriteRegister(58, 11), 0u);
        EXPECT_EQ(Register(58) & 0x100, 0u) << "never busy";
        return Register(61);
    }
    void Bank(uint32_t bank) {
        ASSERT_EQ(card->WriteRegister(59, bank), 0u);
        ASSERT_EQ(card->WriteRegister(58, 23), 0u);
    }
};

TEST_F(HXR5SimFlashTest, FlashRegistersReadTheBitHeaderAndTheId) {
    Bank(0);
    EXPECT_EQ(FlashWord(0), 0xF00F0900u) << "bytes 00 09 0F F0 as a little-endian word";
    EXPECT_EQ(FlashWord(12) >> 8 & 0xFF, uint32_t('a')) << "byte 13 is tag 'a'";
    EXPECT_EQ(FlashWord(0x100000), 0xFFFFFFFFu) << "erased";
    ASSERT_EQ(card->WriteRegister(58, 159), 0u);
    EXPECT_EQ(Register(61), 0x010219u);
    Bank(1);
    ASSERT_EQ(card->WriteRegister(58, 22), 0u);
    EXPECT_EQ(Register(61), 1u);
    Bank(5);
    EXPECT_EQ(FlashWord(0), 0xFFFFFFFFu) << "past the flash reads erased";
}

class HXR5SimIPVideoTest : public HXR5SimFlashTest {
public:
    HXR5SimIPVideoTest() { preset = "ip-video"; }
};

TEST_F(HXR5SimIPVideoTest, PackageTextInBankOneAndReadyRegisters) {
    Bank(1);
    EXPECT_EQ(FlashWord(0xF40000), 0x504B4F5Au) << "\"ZOKP\"";
    EXPECT_EQ(Register(0x40005), 1u);
    EXPECT_GT(Register(0x40004), 1u);
    EXPECT_EQ(Register(0x4000C), 4u);
    EXPECT_EQ(Register(0x40002), 1u);
}

TEST(HXR5SimProfileCardTest, SerialReadsZeroUntilItsDelayHasPassed) {
    HXR5SimTestBus bus;
    HXR5SimProfile::Options late;
    late.serial = "QX0001";
    late.serialDelayMs = 3600 * 1000;
    ASSERT_EQ(bus.Add(late), 0) << bus.error;
    uint32_t value = 1;
    ASSERT_EQ(bus.Card(0)->ReadRegister(54, value), 0u);
    EXPECT_EQ(value, 0u) << "not yet readable";

    HXR5SimProfile::Options soon = late;
    soon.serialDelayMs = 50;
    const auto created = std::chrono::steady_clock::now();
    ASSERT_EQ(bus.Add(soon), 1) << bus.error;
    std::shared_ptr<HXR5SimCard> card = bus.Card(1);
    ASSERT_TRUE(ZOKWaitUntil([&] { return card->ReadRegister(54, value) == 0 && value != 0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - created, std::chrono::milliseconds(50));
    EXPECT_EQ(value, 0x30305851u);
}

TEST(HXR5SimProfileCardTest, LineCounterMoves) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(), 0) << bus.error;
    std::shared_ptr<HXR5SimCard> card = bus.Card(0);
    uint32_t first = 0, now = 0;
    ASSERT_EQ(card->ReadRegister(18, first), 0u);
    EXPECT_LT(first, 1125u);
    EXPECT_TRUE(ZOKWaitUntil([&] { return card->ReadRegister(18, now) == 0 && now != first; }));
}

// The stream belongs to the process that wrote its code; another live
// process is refused until the owner gives it back; a dead owner is taken over.
TEST(HXR5SimProfileCardTest, StreamOwnershipIsArbitratedBetweenProcesses) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(), 0) << bus.error;
    std::shared_ptr<HXR5SimCard> card = bus.Card(0);
    const uint32_t me = static_cast<uint32_t>(::getpid());
    ASSERT_EQ(card->WriteRegister(10185, 0x41424344), 0u);
    uint32_t owner = 0;
    ASSERT_EQ(card->ReadRegister(10184, owner), 0u);
    EXPECT_EQ(owner, me) << "the code write makes the writer the owner";
    const HXR5SimToolResult refused = HXR5SimRunTool(bus.name, "reg write 0 10185 0x51515151");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find(std::strerror(EBUSY)), std::string::npos) << refused.out;
    ASSERT_EQ(card->WriteRegister(10185, 0x41424345), 0u) << "the owner may write again";

    ASSERT_EQ(card->WriteRegister(10326, 0), 0u);
    ASSERT_EQ(card->WriteRegister(10326, 1), 0u);
    ASSERT_EQ(card->WriteRegister(10326, 1), 0u);
    uint32_t references = 0;
    ASSERT_EQ(card->ReadRegister(10326, references), 0u);
    EXPECT_EQ(references, 2u);
    ASSERT_EQ(card->WriteRegister(10327, 1), 0u);
    ASSERT_EQ(card->ReadRegister(10326, references), 0u);
    EXPECT_EQ(references, 1u);

    ASSERT_EQ(card->WriteRegister(10186, me + 1), 0u);
    ASSERT_EQ(card->ReadRegister(10184, owner), 0u);
    EXPECT_EQ(owner, me) << "releasing another process's id changes nothing";
    ASSERT_EQ(card->WriteRegister(10186, me), 0u);
    uint32_t code = 1;
    ASSERT_EQ(card->ReadRegister(10185, code), 0u);
    ASSERT_EQ(card->ReadRegister(10326, references), 0u);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(references, 0u);
    // Now the other process gets it; after it has ended, this one takes over.
    ASSERT_EQ(HXR5SimRunTool(bus.name, "reg write 0 10185 0x51515151").exitCode, 0);
    ASSERT_EQ(card->ReadRegister(10184, owner), 0u);
    EXPECT_NE(owner, me);
    EXPECT_EQ(card->WriteRegister(10185, 0x41424344), 0u) << "the owner's process has ended";
}

// The register table above the dense registers takes 24576 registers (three
// quarters of its 32768 cells, as the README gives it), those the profile
// defines among them; the next new one is refused.
TEST(HXR5SimProfileCardTest, RegisterTableHoldsWhatTheReadmeSays) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(), 0) << bus.error;
    std::shared_ptr<HXR5SimCard> card = bus.Card(0);
    uint32_t written = 0;
    uint32_t error = 0;
    for (uint32_t number = 0x200000; number < 0x200000 + 32768 && error == 0; ++number)
        if ((error = card->WriteRegister(number, 1)) == 0)
            ++written;
    EXPECT_EQ(error, static_cast<uint32_t>(ENOSPC));
    HXR5SimCard::Guard guard(*card);
    EXPECT_EQ(card->Shared().sparseUsed, 24576u);
    EXPECT_GT(written, 24000u);
}

TEST(HXR5SimProfileCardTest, MailboxLockGoesToOneLiveProcessAtATime) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(), 0) << bus.error;
    std::shared_ptr<HXR5SimCard> card = bus.Card(0);
    uint32_t granted = 0;
    ASSERT_EQ(card->ReadRegister(10459, granted), 0u);
    EXPECT_EQ(granted, 1u);
    EXPECT_EQ(HXR5SimRunTool(bus.name, "reg read 0 10459").out, "0x00000000\n") << "held here";
    EXPECT_EQ(HXR5SimRunTool(bus.name, "reg read 0 10460").out, "0x00000000\n") << "not the holder";
    ASSERT_EQ(card->ReadRegister(10460, granted), 0u);
    EXPECT_EQ(granted, 1u);
    EXPECT_EQ(HXR5SimRunTool(bus.name, "reg read 0 10459").out, "0x00000001\n");
    ASSERT_EQ(card->ReadRegister(10459, granted), 0u);
    EXPECT_EQ(granted, 1u) << "the holder's process has ended";
    EXPECT_EQ(HXR5SimRunTool(bus.name, "reg read 0 10461").out, "0x00000001\n") << "abort frees it";
    ASSERT_EQ(card->ReadRegister(10460, granted), 0u);
    EXPECT_EQ(granted, 0u);
}

}  // namespace
