// LUT controls on the three register layouts: the first on Tibu4 (five LUTs),
// Ux4KUFC (the device that clears the fifth LUT's select like the five-LUT
// ones) and UxX3 (four LUTs); the second on Maglen88; the third on the daemon's
// card (TibuIP25G, four LUTs). Register states after each control, the enable
// warnings, 12-bit mode and page, and the loads from frame memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "zok_report_catcher_test_support.h"

namespace {

// The two colour correction registers of the first layout, written as plain numbers so that the
// expectations do not depend on the constants of the code under test.
constexpr uint32_t kCC1 = 68;
constexpr uint32_t kCC2 = 69;

// Register writes the card made since the mark: (register, value, mask).
struct Write {
    // The value is held already shifted into register position, so it can be compared directly
    // with a mask or with the register's contents.
    uint32_t reg, value, mask;
    bool operator==(const Write&) const = default;
};
// Picks the register writes out of the driver trace and leaves out reads and other calls. The
// words at offsets 24, 28, 32 and 36 are register, value, mask and shift. A trigger sent as value
// 1 with shift 31 is thus listed as 0x80000000. A write that the driver fails is listed too.
std::vector<Write> LutWritesSince(HXR5SimCard& sim, uint64_t mark) {
    std::vector<Write> writes;
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(sim, mark))
        if (e.controlCode == HXR5SimDriver::CodeOf(0) && HXR5SimTraceWord(e, 20) == 2)
            writes.push_back(
                {HXR5SimTraceWord(e, 24), HXR5SimTraceWord(e, 28) << HXR5SimTraceWord(e, 36), HXR5SimTraceWord(e, 32)});
    return writes;
}

template <uint32_t DeviceID>
class LUTFixture : public CHXR5CardFixture {
public:
    // Device ID 0 keeps the base fixture's own card; any other ID replaces it with a simulated
    // profile of that device.
    HXR5SimProfile::Options Options() override {
        return DeviceID ? CHXR5SimCards::Profile(std::to_string(DeviceID)) : CHXR5CardFixture::Options();
    }
    // The base set-up runs first because it provides the card. Reports of the LUT unit must be
    // enabled before a test acts, since the card skips them while the unit is inactive.
    void SetUp() override {
        CHXR5CardFixture::SetUp();
        ASSERT_TRUE(reports.Ready());
        reports.Enable(ZOK_DebugUnit_LUT);
    }
    // The LUT reports since the mark: severity and text after "0x<address>::CHXR5Card::SetLUTEnable: ".
    std::vector<std::pair<uint32_t, std::string>> EnableReportsSince(size_t first) {
        // The prefix holds the address of this card object, so only reports made by this card's
        // SetLUTEnable match.
        return reports.TextsAfter(ZOK_DebugUnit_LUT, ReportAddress(card.get()) + "::CHXR5Card::SetLUTEnable: ", first);
    }

    // Lives as long as the test and keeps collecting, so each check passes the count taken before
    // its step as the starting point.
    ZOKReportCatcher reports;
};

using FirstLayoutTest = LUTFixture<kTibu4>;
using SecondLayoutTest = LUTFixture<kMaglen88>;
using ThirdLayoutTest = LUTFixture<0>;  // the daemon's card

// Each row gives the enable bits before and after and the exact reports in order. Severity 4 is a
// warning and 3 an error.
TEST_F(SecondLayoutTest, EnableBitsAndTheirWarnings) {
    const std::string name = card->GetDisplayName();
    struct Row {
        uint32_t before;
        bool enable;
        uint32_t lut;
        bool result;
        uint32_t after;
        std::vector<std::pair<uint32_t, std::string>> reports;
    };
    // The row that enables LUT 1 over 0x0001 expects two warnings, because the multiple-bits check
    // counts the LUT's own bit. In the last row the number is refused before the register is read,
    // so its text has no device name and gives the raw number.
    const Row rows[] = {
        {0x0001, true, 2, true, 0x0005, {{4, name + " Setting V2 LUT3 Enable bit: multiple Enable bits set: 0x0001"}}},
        {0x0003,
         false,
         0,
         true,
         0x0002,
         {{4, name + " Clearing V2 LUT1 Enable bit: still has Enable bit(s) set: 0x0002"}}},
        {0x0001,
         true,
         0,
         true,
         0x0001,
         {{4, name + " V2 LUT1 Enable bit already set"},
          {4, name + " Setting V2 LUT1 Enable bit: multiple Enable bits set: 0x0001"}}},
        {0x0000, true, 7, true, 0x0080, {}},
        {0x0000, false, 3, true, 0x0000, {{4, name + " V2 LUT4 Enable bit already clear"}}},
        {0x0000, true, 8, false, 0x0000, {{3, "Bad LUT number (> 7): 8"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "LUT " << row.lut << (row.enable ? " on" : " off"));
        // The upper half is filled with a pattern to show that changing an enable bit leaves the
        // page, mode and output bank fields alone.
        SetSimRegister(kRegLUTV2Control, 0x12340000 | row.before);
        const size_t first = reports.Reports().size();
        EXPECT_EQ(card->SetLUTEnable(row.enable, HXR5Channel(row.lut)), row.result);
        EXPECT_EQ(SimRegister(kRegLUTV2Control), 0x12340000 | row.after);
        EXPECT_EQ(EnableReportsSince(first), row.reports);
    }
    // The last row left no enable bits set, so no warning can come before the error, and the
    // single report expected is that of the failed write.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, kRegLUTV2Control, EIO, 0), 0u);
    const size_t first = reports.Reports().size();
    EXPECT_FALSE(card->SetLUTEnable(true, HXR5_CHANNEL2));
    EXPECT_EQ(EnableReportsSince(first), (std::vector<std::pair<uint32_t, std::string>>{
                                             {3, name + " WriteRegister kRegLUTV2Control failed, enable=1"}}));
}

TEST_F(SecondLayoutTest, BanksModeAndPage) {
    SetSimRegister(kRegLUTV2Control, 0);
    // 13 is index 6, bank 1, so bit 8 + 6 = 14 is set.
    EXPECT_TRUE(card->SetLUTHostAccessBank(13));
    EXPECT_EQ(SimRegister(kRegLUTV2Control), 1u << 14);
    uint32_t number = 0;
    EXPECT_TRUE(card->GetLUTHostAccessBank(number, HXR5_CHANNEL7));
    EXPECT_EQ(number, 13u);
    // LUT 3's bit is still clear, so the answer is 2 * 2 + 0 = 4; each LUT reports its own number
    // whichever one was set last.
    EXPECT_TRUE(card->GetLUTHostAccessBank(number, HXR5_CHANNEL3));
    EXPECT_EQ(number, 4u);
    // 16 is the first number past the eight LUTs' two banks.
    EXPECT_FALSE(card->SetLUTHostAccessBank(16));
    EXPECT_FALSE(card->GetLUTHostAccessBank(number, HXR5_CHANNEL_INVALID));

    EXPECT_TRUE(card->SetLUTOutputBank(HXR5_CHANNEL4, 1));
    // LUT 4 is index 3, so its output bank is bit 16 + 3 = 19. The host-access bit set earlier
    // must survive.
    EXPECT_EQ(SimRegister(kRegLUTV2Control), 1u << 14 | 1u << 19);
    uint32_t bank = 0;
    EXPECT_TRUE(card->GetLUTOutputBank(HXR5_CHANNEL4, bank));
    EXPECT_EQ(bank, 1u);

    // The page needs 12-bit mode (bit 28), for whichever LUT is named.
    EXPECT_FALSE(card->Is12BitLUTMode(HXR5_CHANNEL1));
    EXPECT_FALSE(card->Set12BitLUTPage(2, HXR5_CHANNEL1));
    EXPECT_EQ(SimRegister(kRegLUTV2Control) & 0x03000000, 0u);
    SetSimRegister(kRegLUTV2Control, 1u << 28);
    // Sets, asks and reads through three different LUTs on purpose: this layout has one mode bit
    // and one page field for the device.
    EXPECT_TRUE(card->Is12BitLUTMode(HXR5_CHANNEL6));
    EXPECT_TRUE(card->Set12BitLUTPage(2, HXR5_CHANNEL3));
    EXPECT_EQ(SimRegister(kRegLUTV2Control), 1u << 28 | 2u << 24);
    uint32_t page = 0;
    EXPECT_TRUE(card->Get12BitLUTPage(page, HXR5_CHANNEL8));
    EXPECT_EQ(page, 2u);

    // A failed read for LUT 1 leaves the number; for the others it gives 2 x n.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, kRegLUTV2Control, EIO, 0), 0u);
    // 99 is a value no LUT can give, so an untouched output shows. LUT 4 is index 3 and falls back
    // to 2 * 3 = 6.
    number = 99;
    EXPECT_FALSE(card->GetV2LUTHostAccessBank(number, HXR5_CHANNEL1));
    EXPECT_EQ(number, 99u);
    EXPECT_FALSE(card->GetV2LUTHostAccessBank(number, HXR5_CHANNEL4));
    EXPECT_EQ(number, 6u);
}

// Frame-size code 1 (4 MiB) in bits 20-21 of kRegCh1Control.
TEST_F(SecondLayoutTest, LoadsFromFrameMemory) {
    SetSimRegister(1, 1u << 20);
    struct Row {
        uint32_t frame, block, address;
    };
    // Frame 3 gives 0x300000 words and block 2 adds 0x20000. Block 0x4001 times 0x40000 wraps in
    // 32 bits to 0x40000, so the second row adds only 0x10000.
    const Row rows[] = {{3, 2, 0x320000}, {3, 0x4001, 0x310000}, {0, 1, 0x10000}, {1, 0, 0x100000}};
    for (const Row& row : rows) {
        EXPECT_TRUE(card->SetLUTLoadAddress(HXR5_CHANNEL2, row.frame, row.block));
        EXPECT_EQ(SimRegister(2201), row.address) << row.frame << ", " << row.block;
        EXPECT_TRUE(card->SetDeviceTableLoadAddress(row.frame, row.block));
        EXPECT_EQ(SimRegister(343), row.address);
    }
    // Quad mode of channels 1-4 (kRegGlobalControl2 bit 3): four frame stores a frame.
    SetSimRegister(267, 1u << 3);
    // One frame is now 4 * 0x400000 bytes, which is 0x400000 words.
    EXPECT_TRUE(card->SetLUTLoadAddress(HXR5_CHANNEL2, 1, 0));
    EXPECT_EQ(SimRegister(2201), 0x400000u);
    SetSimRegister(267, 0);
    // A frame size that cannot be read leaves the block part.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, 1, EIO, 0), 0u);
    // The frame size counts as 0, so frame 3 adds nothing and block 2 alone gives 0x20000. The
    // call still succeeds, because only the write decides the result.
    EXPECT_TRUE(card->SetLUTLoadAddress(HXR5_CHANNEL2, 3, 2));
    EXPECT_EQ(SimRegister(2201), 0x20000u);
    sim->ClearFaults();

    // An address is put in first to show that the pulse changes bit 31 only and leaves it high.
    SetSimRegister(2201, 0x00123456);
    uint64_t mark = TraceMark();
    EXPECT_TRUE(card->TriggerLUTLoad(HXR5_CHANNEL2));
    EXPECT_EQ(LutWritesSince(*sim, mark), (std::vector<Write>{{2201, 0, 0x80000000}, {2201, 0x80000000, 0x80000000}}));
    EXPECT_EQ(SimRegister(2201), 0x80123456u);
    mark = TraceMark();
    EXPECT_TRUE(card->TriggerDeviceTableLoad());
    EXPECT_EQ(LutWritesSince(*sim, mark), (std::vector<Write>{{343, 0, 0x80000000}, {343, 0x80000000, 0x80000000}}));
    EXPECT_FALSE(card->SetLUTLoadAddress(HXR5_CHANNEL_INVALID, 0, 0));
    EXPECT_FALSE(card->TriggerLUTLoad(HXR5_CHANNEL_INVALID));
    // The fault is on the device table's register, so the first write of the pulse meets it.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, 343, EIO, 1), 0u);
    mark = TraceMark();
    EXPECT_FALSE(card->TriggerDeviceTableLoad()) << "a pulse whose low half failed";
    EXPECT_EQ(LutWritesSince(*sim, mark).size(), 1u) << "the high half is not written";
}

TEST_F(FirstLayoutTest, EnableDoesNothingAndTheControlFields) {
    uint64_t mark = TraceMark();
    // All eight numbers, on and off by turns, must succeed without a single register write.
    for (uint32_t n = 0; n < 8; ++n)
        EXPECT_TRUE(card->SetLUTEnable(n % 2 == 0, HXR5Channel(n)));
    EXPECT_TRUE(LutWritesSince(*sim, mark).empty());

    // Output banks: LUT 1 68 bit 16, LUT 2 69 bit 16, LUT 3 69 bit 30, LUT 4 69 bit 31, LUT 5 68 bit 21.
    SetSimRegister(kCC1, 0);
    SetSimRegister(kCC2, 0);
    const uint32_t banks[5][2] = {
        {kCC1, 1u << 16}, {kCC2, 1u << 16}, {kCC2, 1u << 30}, {kCC2, 1u << 31}, {kCC1, 1u << 21}};
    for (uint32_t n = 0; n < 5; ++n) {
        // The registers are not cleared between rounds, since several LUTs share one. Comparing
        // with the earlier value shows that each bank bit is set without disturbing those before
        // it.
        const uint32_t before = SimRegister(banks[n][0]);
        EXPECT_TRUE(card->SetLUTOutputBank(HXR5Channel(n), 1)) << n;
        EXPECT_EQ(SimRegister(banks[n][0]), before | banks[n][1]) << n;
        uint32_t bank = 0;
        EXPECT_TRUE(card->GetLUTOutputBank(HXR5Channel(n), bank));
        EXPECT_EQ(bank, 1u);
    }
    // Index 5 is a valid LUT number but has no output bank on this layout.
    EXPECT_FALSE(card->SetLUTOutputBank(HXR5_CHANNEL6, 1));
    uint32_t value = 0;
    EXPECT_FALSE(card->GetLUTOutputBank(HXR5_CHANNEL6, value));

    // Mode (bits 17-18), saturation (bits 0-9), second set (68 bit 29).
    SetSimRegister(kCC1, 0);
    SetSimRegister(kCC2, 0);
    // The first register collects 3 << 17 = 0x60000, the saturation cut to 0x3FF and bit 29, which
    // makes 0x200603FF. The second gets 2 << 17 = 0x40000 from LUT 5 and 0x155 from LUT 8, because
    // every LUT after the first uses it.
    EXPECT_TRUE(card->SetLUTMode(HXR5_CHANNEL1, 3));
    EXPECT_TRUE(card->SetLUTSaturation(HXR5_CHANNEL1, 0x7FF));
    EXPECT_TRUE(card->SetLUTSecondSet(1));
    EXPECT_TRUE(card->SetLUTMode(HXR5_CHANNEL5, 2));
    EXPECT_TRUE(card->SetLUTSaturation(HXR5_CHANNEL8, 0x155));
    EXPECT_EQ(SimRegister(kCC1), 0x200603FFu);
    EXPECT_EQ(SimRegister(kCC2), 0x00040155u);
    // Reads through LUT 3 the mode that was set through LUT 5.
    EXPECT_TRUE(card->GetLUTMode(HXR5_CHANNEL3, value));
    EXPECT_EQ(value, 2u);
    EXPECT_TRUE(card->GetLUTSaturation(HXR5_CHANNEL1, value));
    EXPECT_EQ(value, 0x3FFu);
    EXPECT_TRUE(card->GetLUTSecondSet(value));
    EXPECT_EQ(value, 1u);
    EXPECT_FALSE(card->SetLUTMode(HXR5_CHANNEL_INVALID, 1));
    EXPECT_FALSE(card->SetLUTSaturation(HXR5_CHANNEL_INVALID, 1));
}

// The host-access bank number 0..9 spread over register 0 bits 30-31 and 68
// bits 20, 28, 29, 30-31; devices with five LUTs and Ux4KUFC clear bit 28 first.
TEST(FirstLayoutHostAccessTest, BankNumbersOnEachKindOfDevice) {
    struct Row {
        // Each row starts from chosen contents of both registers, so that bits which must be
        // cleared are set beforehand and bits which must stay can be seen to stay.
        uint32_t deviceID;
        uint32_t number;
        uint32_t cc1Before, globalBefore;
        bool result;
        uint32_t cc1After, globalAfter;
    };
    // Number 5 sets bit 29 and bank 1 in bits 30-31, which is 0x60000000; UxX3 also keeps bit 28
    // and ends at 0x70000000. Number 9 clears bit 29 and the global bank, then sets bits 28 and
    // 20. Number 10 is refused before any write, so both registers keep their contents.
    const Row rows[] = {
        {kTibu4, 5, 0x10000000, 0x00000000, true, 0x60000000, 0x00000000},
        {kUx4KUFC, 5, 0x10000000, 0x00000000, true, 0x60000000, 0x00000000},
        {kUxX3, 5, 0x10000000, 0x00000000, true, 0x70000000, 0x00000000},
        {kTibu4, 9, 0x20000000, 0xC0000000, true, 0x10100000, 0x00000000},
        {kTibu4, 2, 0x30000000, 0x00000000, true, 0x00000000, 0x80000000},
        {kUxX3, 2, 0x30000000, 0x00000000, true, 0x10000000, 0x80000000},
        {kTibu4, 10, 0x12345678, 0x40000000, false, 0x12345678, 0x40000000},
    };
    CHXR5SimCards cards;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "0x" << std::hex << row.deviceID << std::dec << " number " << row.number);
        // A new simulated card for each row, so no state carries over from the row before.
        const int slot = cards.Add(CHXR5SimCards::Profile(std::to_string(row.deviceID)));
        ASSERT_GE(slot, 0) << cards.bus.error;
        std::shared_ptr<HXR5SimCard> sim = cards.Sim(uint32_t(slot));
        CHXR5Card card(uint32_t(slot), "", cards.port);
        ASSERT_TRUE(card.IsOpen());
        ASSERT_TRUE(HXR5SimSetRegister(*sim, kCC1, row.cc1Before));
        ASSERT_TRUE(HXR5SimSetRegister(*sim, 0, row.globalBefore));
        EXPECT_EQ(card.SetLUTHostAccessBank(row.number), row.result);
        uint32_t cc1 = 0, global = 0;
        sim->ReadRegister(kCC1, cc1);
        sim->ReadRegister(0, global);
        EXPECT_EQ(cc1, row.cc1After);
        EXPECT_EQ(global, row.globalAfter);
        // A refused number selected nothing, so there is nothing to read back.
        if (!row.result)
            continue;
        // Read back through the LUT the number names.
        uint32_t number = 99;
        // Half the number is the LUT index: 5 is read through LUT 3 as 4 + 1, and 9 through LUT 5
        // as 8 + 1.
        EXPECT_TRUE(card.GetLUTHostAccessBank(number, HXR5Channel(row.number / 2)));
        EXPECT_EQ(number, row.number);
    }
}

TEST_F(ThirdLayoutTest, ControlRegistersPerLUT) {
    // LUT 2: enable, host-access bank, output bank (capability bits 12 and 8).
    SetSimRegister(kRegLUTV3Capability + 6, 0);
    EXPECT_TRUE(card->SetLUTEnable(true, HXR5_CHANNEL2));
    EXPECT_TRUE(card->SetLUTHostAccessBank(3));
    EXPECT_TRUE(card->SetLUTOutputBank(HXR5_CHANNEL2, 1));
    // Enable is bit 0, host-access bank bit 4 and output bank bit 12, which together make 0x1011.
    // Number 3 is index 1, bank 1.
    EXPECT_EQ(SimRegister(kRegLUTV3Capability + 6), 0x1011u);
    uint32_t number = 0;
    EXPECT_TRUE(card->GetLUTHostAccessBank(number, HXR5_CHANNEL2));
    EXPECT_EQ(number, 3u);
    EXPECT_FALSE(card->SetLUTEnable(true, HXR5_CHANNEL5)) << "four LUTs";

    // Bank number 13 is LUT 7's bank 1: that LUT's capability bits 12 and 8 (register 13848).
    EXPECT_FALSE(card->SetLUTHostAccessBank(13)) << "this card has no LUT 7";
    // Granting the capability in the simulated register is enough for the bank to be accepted,
    // although the LUT is past the card's count.
    SetSimRegister(13848, 0x1100);
    EXPECT_TRUE(card->SetLUTHostAccessBank(13));
    EXPECT_EQ(SimRegister(13850), 0x10u);
    EXPECT_TRUE(card->GetLUTHostAccessBank(number, HXR5_CHANNEL7));
    EXPECT_EQ(number, 13u);
    SetSimRegister(13848, 0x1000);
    // The control capability alone still allows bank 0, so number 12 and output bank 0 succeed
    // below while bank 1 is refused.
    EXPECT_FALSE(card->SetLUTHostAccessBank(13)) << "bank 1 not allowed";
    EXPECT_TRUE(card->SetLUTHostAccessBank(12));
    EXPECT_FALSE(card->SetV3LUTOutputBank(HXR5_CHANNEL7, 1));
    EXPECT_TRUE(card->SetV3LUTOutputBank(HXR5_CHANNEL7, 0));

    // Without capability bit 12 nothing on the control register.
    SetSimRegister(kRegLUTV3Capability + 4, 0x0110);
    EXPECT_FALSE(card->SetLUTEnable(true, HXR5_CHANNEL2));
    EXPECT_FALSE(card->GetLUTHostAccessBank(number, HXR5_CHANNEL2));
}

TEST_F(ThirdLayoutTest, TwelveBitModeAndPagePerLUT) {
    // LUT 1 in 12-bit mode; page 2 for every LUT (number 8) stops at LUT 3,
    // whose capability bit 12 is clear.
    SetSimRegister(kRegLUTV3Capability, 0x1111);
    SetSimRegister(kRegLUTV3Capability + 8, 0x0110);
    for (uint32_t n = 0; n < 4; ++n)
        SetSimRegister(kRegLUTV3Capability + 4 * n + 2, 0);
    const uint64_t mark = TraceMark();
    EXPECT_FALSE(card->Set12BitLUTPage(2, CHXR5Card::kEveryLUT));
    // Page 2 in bits 8-9 is 0x200. LUTs 1 and 2 have been written by the time the call fails, and
    // LUT 4 is not reached.
    EXPECT_EQ(LutWritesSince(*sim, mark), (std::vector<Write>{{13826, 0x200, 0x300}, {13830, 0x200, 0x300}}));
    SetSimRegister(kRegLUTV3Capability + 8, 0x1110);
    // With LUT 3's control capability back, the loop reaches all four LUTs and replaces the page
    // left by the partial run.
    EXPECT_TRUE(card->Set12BitLUTPage(1, CHXR5Card::kEveryLUT));
    for (uint32_t n = 0; n < 4; ++n)
        EXPECT_EQ(SimRegister(kRegLUTV3Capability + 4 * n + 2), 0x100u) << n;

    // The mode is that of the LUT named: LUT 3 in 12-bit mode, LUT 1 not.
    SetSimRegister(kRegLUTV3Capability, 0x1110);
    SetSimRegister(kRegLUTV3Capability + 8, 0x1111);
    EXPECT_FALSE(card->Is12BitLUTMode(HXR5_CHANNEL1));
    EXPECT_TRUE(card->Is12BitLUTMode(HXR5_CHANNEL3));
    // Index 4 equals the count of four, so it is refused without regard to its capability
    // register.
    EXPECT_FALSE(card->Is12BitLUTMode(HXR5_CHANNEL5)) << "at the LUT count";
    EXPECT_TRUE(card->Set12BitLUTPage(3, HXR5_CHANNEL3));
    uint32_t page = 0;
    EXPECT_TRUE(card->Get12BitLUTPage(page, HXR5_CHANNEL3));
    EXPECT_EQ(page, 3u);
    // LUT 1's control register could be written; it is the missing 12-bit mode that refuses both
    // calls.
    EXPECT_FALSE(card->Set12BitLUTPage(3, HXR5_CHANNEL1));
    EXPECT_FALSE(card->Get12BitLUTPage(page, HXR5_CHANNEL1));
}

TEST_F(ThirdLayoutTest, LoadsNeedTheLoadCapability) {
    SetSimRegister(1, 1u << 20);  // 4 MiB frames
    EXPECT_TRUE(card->SetLUTLoadAddress(HXR5_CHANNEL2, 3, 2));
    // 13829 is the load register of index 1: 13824 + 4 + 1. The address is worked out as on the
    // second layout, and only the register differs.
    EXPECT_EQ(SimRegister(13829), 0x320000u);
    const uint64_t mark = TraceMark();
    EXPECT_TRUE(card->TriggerLUTLoad(HXR5_CHANNEL2));
    EXPECT_EQ(LutWritesSince(*sim, mark),
              (std::vector<Write>{{13829, 0, 0x80000000}, {13829, 0x80000000, 0x80000000}}));
    // Clears bit 4 only. Control and bank 1 stay allowed, so the refusals come from the load
    // capability alone.
    SetSimRegister(kRegLUTV3Capability + 4, 0x1100);
    EXPECT_FALSE(card->SetLUTLoadAddress(HXR5_CHANNEL2, 0, 0));
    EXPECT_FALSE(card->TriggerLUTLoad(HXR5_CHANNEL2));
    EXPECT_FALSE(card->SetLUTLoadAddress(HXR5_CHANNEL5, 0, 0)) << "four LUTs";
}

}  // namespace
