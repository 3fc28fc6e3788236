// The banked LUT memory of a simulated card, for each of the three LUT
// register layouts: the 10-bit registers reach the tables of the LUT and bank
// selected for host access, the 12-bit window the table of the selected page
// in 12-bit mode, and both views show one memory.
#include "hxr5_sim_lut_memory.h"

#include <gtest/gtest.h>

#include "hxr5_sim_test_support.h"

namespace {

struct Layout {
    const char* name;
    uint32_t deviceID;
    uint32_t version;
    uint32_t luts;
};
// Tibu4 (first layout, five LUTs), Maglen88 (second, eight), TibuIP25G (third, four).
const Layout kLayouts[] = {
    {"first layout", 0x10518400, 1, 5},
    {"second layout", 0x10538200, 2, 8},
    {"third layout", 0x11001400, 3, 4},
};

class HXR5SimLutMemoryTest : public ::testing::TestWithParam<Layout> {
public:
    void SetUp() override {
        HXR5SimProfile::Options options;
        options.preset = std::to_string(GetParam().deviceID);
        ASSERT_EQ(bus.Add(options), 0) << bus.error;
        card = bus.Card(0);
        ASSERT_TRUE(card);
    }

    void Write(uint32_t number, uint32_t value, uint32_t mask = kAllBits, uint32_t shift = 0) {
        ASSERT_EQ(card->WriteRegister(number, value, mask, shift), 0u) << "register " << number;
    }
    uint32_t Read(uint32_t number) {
        uint32_t value = 0;
        EXPECT_EQ(card->ReadRegister(number, value), 0u) << "register " << number;
        return value;
    }

    // Selects LUT n, bank b for host access through the layout's own registers.
    void Select(uint32_t n, uint32_t bank) {
        switch (GetParam().version) {
        case 3:
            for (uint32_t i = 0; i < GetParam().luts; ++i)
                Write(13826 + 4 * i, i == n ? 1 : 0, 0x1, 0);
            Write(13826 + 4 * n, bank, 0x10, 4);
            break;
        case 2: Write(376, (1u << n) | (bank << (8 + n)), 0xFFFF, 0); break;
        default: {
            const uint32_t number = 2 * n + bank;  // host-access bank number 0..9
            Write(68, number >= 8 ? 1 : 0, 1u << 28, 28);
            Write(68, number >= 4 && number < 8 ? 1 : 0, 1u << 29, 29);
            Write(68, number >= 4 && number < 8 ? number - 4 : 0, 3u << 30, 30);
            Write(68, number >= 8 ? number - 8 : 0, 1u << 20, 20);
            Write(0, number < 4 ? number : 0, 3u << 30, 30);
        }
        }
    }
    // 12-bit mode of the selected LUT (third layout) or the card, and the page.
    void TwelveBit(uint32_t n, bool on, uint32_t page) {
        if (GetParam().version != 3) {
            Write(376, (on ? 1u << 28 : 0) | page << 24, 0x13000000, 0);
            return;
        }
        bool defined = false;
        {
            HXR5SimCard::Guard guard(*card);
            defined = card->DefineRegisterLocked(13824 + 4 * n, HXR5SimLutMemory::kV3Capabilities | (on ? 1 : 0),
                                                 kAllBits, 0);
        }
        ASSERT_TRUE(defined);
        Write(13826 + 4 * n, page, 0x300, 8);
    }

    HXR5SimTestBus bus;
    std::shared_ptr<HXR5SimCard> card;
};

TEST_P(HXR5SimLutMemoryTest, EachLutAndBankHasTablesOfItsOwn) {
    const uint32_t last = GetParam().luts - 1;
    // One value per (LUT, bank) in each colour's first register, then read back.
    for (uint32_t n : {0u, last})
        for (uint32_t bank : {0u, 1u}) {
            Select(n, bank);
            const uint32_t v = (n * 2 + bank + 1) << 6;  // entry 0 of each colour
            Write(512, v);
            Write(1024, v << 16);
            Write(2047, v);
        }
    for (uint32_t n : {0u, last})
        for (uint32_t bank : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "LUT " << n << " bank " << bank);
            Select(n, bank);
            const uint32_t v = (n * 2 + bank + 1) << 6;
            EXPECT_EQ(Read(512), v);
            EXPECT_EQ(Read(1024), v << 16);
            EXPECT_EQ(Read(2047), v);
            EXPECT_EQ(Read(513), 0u);
        }
    // Only the entry bits are kept.
    Select(0, 0);
    Write(600, kAllBits);
    EXPECT_EQ(Read(600), 0xFFC0FFC0u);
    // A partial write merges with the table's entries.
    Write(600, 0x155, 0x0000FFC0, 6);
    EXPECT_EQ(Read(600), 0xFFC05540u);
}

// Red entries 5 and 7 at positions 0 and 1: register 512 holds 0x01C00140;
// in 12-bit mode page 3 shows them as 0x00140014 twice, then 0x001C001C twice.
TEST_P(HXR5SimLutMemoryTest, TheWindowShowsThePagesColourOfTheSameMemory) {
    const uint32_t n = GetParam().luts - 1;
    Select(n, 1);
    Write(512, 0x01C00140);
    Write(1024, 0x00400040);  // green entries 1, 1
    TwelveBit(n, false, 3);
    EXPECT_EQ(Read(0x3800), 0u) << "no window in 10-bit mode";
    Write(0x3800, 0x0FFF0FFF);
    EXPECT_EQ(Read(512), 0x01C00140u) << "a window write in 10-bit mode goes nowhere";

    TwelveBit(n, true, 3);
    EXPECT_EQ(Read(0x3800), 0x00140014u);
    EXPECT_EQ(Read(0x3801), 0x00140014u);
    EXPECT_EQ(Read(0x3802), 0x001C001Cu);
    EXPECT_EQ(Read(0x3803), 0x001C001Cu);
    TwelveBit(n, true, 2);
    EXPECT_EQ(Read(0x3800), 0x00040004u) << "green";
    TwelveBit(n, true, 1);
    EXPECT_EQ(Read(0x3800), 0u) << "blue";
    // 12-bit entries written through the window; the 10-bit view shows entry 4k.
    Write(0x3FFF, 0x0ABC0123 | 0xF000F000);
    EXPECT_EQ(Read(0x3FFF), 0x0ABC0123u);
    EXPECT_EQ(Read(2047), 0u) << "entries 4092 and 4094 are not those of 10-bit entries 1022 and 1023";
    Write(0x3FFE, 0x0000004C);  // entry 4092 = 0x4C: 10-bit entry 1023 = 0x13
    EXPECT_EQ(Read(2047), 0x13u << 22);
    TwelveBit(n, true, 0);
    EXPECT_EQ(Read(0x3800), 0u) << "page 0 shows nothing";
    // The 10-bit view of the red table is unchanged by the window reads.
    EXPECT_EQ(Read(512), 0x01C00140u);
}

TEST_P(HXR5SimLutMemoryTest, NoTableWhenNoLutIsSelected) {
    Select(0, 0);
    Write(512, 0x00400040);
    switch (GetParam().version) {
    case 3: Write(13826, 0, 0x1, 0); break;      // LUT 1 disabled: none enabled
    case 2: Write(376, 0, 0xFF, 0); break;       // no enable bit
    default: Write(68, 1, 1u << 29, 29); break;  // bank number 4 (LUT 3)
    }
    if (GetParam().version == 1) {
        EXPECT_EQ(Read(512), 0u) << "LUT 3, bank 0, not yet written";
    } else {
        EXPECT_EQ(Read(512), 0u) << "no LUT enabled";
        Write(512, 0x00800080);
    }
    Select(0, 0);
    EXPECT_EQ(Read(512), 0x00400040u) << "the table of LUT 1 as it was";
}

INSTANTIATE_TEST_SUITE_P(Layouts, HXR5SimLutMemoryTest, ::testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) {
                             return std::string("Version") + std::to_string(info.param.version);
                         });

TEST(HXR5SimLutMemoryLayoutTest, FirstLayoutCardWithoutTheNamedLut) {
    // Tibu4UFC has two LUTs: host-access bank number 4 (LUT 3) reaches nothing.
    HXR5SimTestBus bus;
    HXR5SimProfile::Options options;
    options.preset = "0x10518450";
    ASSERT_EQ(bus.Add(options), 0) << bus.error;
    std::shared_ptr<HXR5SimCard> card = bus.Card(0);
    ASSERT_TRUE(card);
    ASSERT_EQ(card->WriteRegister(68, 1, 1u << 29, 29), 0u);
    ASSERT_EQ(card->WriteRegister(512, 0x00400040), 0u);
    uint32_t value = 1;
    ASSERT_EQ(card->ReadRegister(512, value), 0u);
    EXPECT_EQ(value, 0u);
}

}  // namespace
