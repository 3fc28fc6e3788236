// The card's register access pattern: whole-register shortcuts, the flag
// form of a read and operations over a set of channels.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"

namespace {

// Checks register reads and writes through the card object against a simulated device, whose
// registers the tests set and inspect directly. The shortcuts run from one table of member
// pointers, the flag reads work on a single register with chosen masks, and the set operation runs
// through a small subclass. Traces and injected faults show what happens on null and failing
// input.
class CardRegistersTest : public CHXR5CardFixture {};

TEST_F(CardRegistersTest, ShortcutsReadTheirWholeRegister) {
    typedef bool (CHXR5Card::*Read)(uint32_t*);
    const struct {
        Read read;
        uint32_t reg;
    } cases[] = {
        {&CHXR5Card::ReadGlobalControl, 0},
        {&CHXR5Card::ReadStatusRegister, 21},
        {&CHXR5Card::ReadStatus2Register, 265},
        {&CHXR5Card::ReadInputStatusRegister, 22},
        {&CHXR5Card::ReadInputStatus2Register, 288},
        {&CHXR5Card::ReadInput56StatusRegister, 458},
        {&CHXR5Card::ReadInput78StatusRegister, 459},
        {&CHXR5Card::ReadSDIInput3GStatusRegister, 232},
        {&CHXR5Card::ReadSDIInput3GStatus2Register, 287},
        {&CHXR5Card::ReadSDI5678Input3GStatusRegister, 457},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reg);
        // The register number is part of the value: 21 holds 0xA5000015, so a read of another
        // listed register cannot match.
        SetSimRegister(c.reg, 0xA5000000 | c.reg);
        uint32_t value = 0;
        ASSERT_TRUE(((*card).*c.read)(&value));
        EXPECT_EQ(value, 0xA5000000 | c.reg);
        // Marked after the good read, so an empty trace proves that the null call made no access.
        const uint64_t mark = TraceMark();
        EXPECT_FALSE(((*card).*c.read)(nullptr));
        EXPECT_TRUE(TraceSince(mark).empty());
    }
    ASSERT_TRUE(card->WriteGlobalControl(0x12345678));
    EXPECT_EQ(SimRegister(kRegGlobalControl), 0x12345678u);
}

TEST_F(CardRegistersTest, TheFlagFormOfARead) {
    SetSimRegister(300, 0x0100);
    bool flag = false;
    // 0x0100 under mask 0x0F00, shifted by 8, gives 1, hence true.
    ASSERT_TRUE(card->ReadRegister(300, flag, 0x0F00, 8));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(card->ReadRegister(300, flag, 0x00F0, 4));
    EXPECT_FALSE(flag);
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, 300, EIO, 0), 0u);
    // The field is zero, so only an untouched flag can still be true after the failed read.
    flag = true;
    EXPECT_FALSE(card->ReadRegister(300, flag, 0x00F0, 4));
    EXPECT_TRUE(flag) << "left alone";
}

// The set pattern as the register-level areas use it.
struct ChannelSetCard : CHXR5Card {
    using CHXR5Card::CHXR5Card;
    // The validity check must come first, because c then indexes the register table.
    bool SetBit(const HXR5ChannelSet& channels) {
        return ForEachChannel(channels, [this](HXR5Channel c) {
            return !IsInvalidChannel(c) && WriteRegister(kChannelControlRegisters[c], 1, 1u << 10, 10);
        });
    }
};

TEST_F(CardRegistersTest, ASetOfChannelsIsVisitedWhole) {
    ChannelSetCard device(0, "", cards.port);
    ASSERT_TRUE(device.IsOpen());
    EXPECT_TRUE(device.SetBit({}));
    EXPECT_FALSE(device.SetBit({HXR5_CHANNEL1, HXR5Channel(9), HXR5_CHANNEL3}));
    EXPECT_EQ(SimRegister(kRegCh1Control) & (1u << 10), 1u << 10);
    EXPECT_EQ(SimRegister(kRegCh3Control) & (1u << 10), 1u << 10) << "a failure does not stop the others";
}

}  // namespace
