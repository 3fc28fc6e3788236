// SDI VPID registers on simulated cards: insertion order of the output
// words and bits, the input words' byte order (and the device that keeps
// them as sent), the link-valid masks, and the per-channel virtual registers.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"

namespace {

// Bits 26 and 27 of an output's control register. SetSDIOutVPID sets both once the two words are
// written, and clears both when A is 0.
constexpr uint32_t kInsert = 1u << 26;
constexpr uint32_t kOverwrite = 1u << 27;

// The order of writes is checked through the trace, because the final register contents would be
// the same in either order.
TEST(CardVPIDTest, OutputInsertionWritesTheWordsBeforeTheBits) {
    struct Port {
        uint16_t output;
        uint32_t a, b, control;
    };
    CHXR5SimulatedCard c("0x10538200");  // eight SDI outputs
    for (const Port& port : {Port{0, 234, 235, 129}, Port{3, 276, 277, 170}, Port{7, 432, 433, 477}}) {
        SCOPED_TRACE(port.output);
        // The 0x5 lets the test see that other control bits survive: with both VPID bits set the
        // register must read 0xC000005, and after they are cleared 0x5 again.
        c.Set(port.control, 0x5);
        uint64_t mark = c.Mark();
        ASSERT_TRUE(c.card->SetSDIOutVPID(0x89CA0000, 0x89CA0040, port.output));
        // The control register is expected twice because the two bits are not merged into one
        // write.
        EXPECT_EQ(c.WritesSince(mark), (std::vector<uint32_t>{port.a, port.b, port.control, port.control}));
        EXPECT_EQ(c.Get(port.control), 0x5 | kInsert | kOverwrite);
        uint32_t a = 0, b = 0;
        ASSERT_TRUE(c.card->GetSDIOutVPID(a, b, port.output));
        EXPECT_EQ(a, 0x89CA0000u) << "output words pass unchanged";
        EXPECT_EQ(b, 0x89CA0040u);

        // A zero A clears the bits first, then both words (B is not kept).
        mark = c.Mark();
        ASSERT_TRUE(c.card->SetSDIOutVPID(0, 0x1234, port.output));
        EXPECT_EQ(c.WritesSince(mark), (std::vector<uint32_t>{port.control, port.control, port.a, port.b}));
        EXPECT_EQ(c.Get(port.control), 0x5u);
        EXPECT_EQ(c.Get(port.a) | c.Get(port.b), 0u);
    }
    // A failed word write stops before the bits.
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, 235, EIO, 1), 0u);
    // Register 235 is output 0's B word, so the fault hits the second write. The control register
    // 129 must still hold the 0x5 the loop left there.
    EXPECT_FALSE(c.card->SetSDIOutVPID(1, 2, 0));
    EXPECT_EQ(c.Get(129), 0x5u);
    // An output the device lacks.
    EXPECT_FALSE(c.card->SetSDIOutVPID(1, 2, 8));
    CHXR5SimulatedCard three("0x10478350");  // three SDI outputs
    // The limit follows the device: index 3 is an output on the eight-output card above but one
    // past the end here, and it must be refused before any register is written.
    const uint64_t mark = three.Mark();
    EXPECT_FALSE(three.card->SetSDIOutVPID(1, 2, 3));
    EXPECT_TRUE(three.WritesSince(mark).empty());
}

// The words have four different bytes, so a reversal shows: 0x01020304 becomes 0x04030201.
// Whichever way a device stores them, reading must give back what was written.
TEST(CardVPIDTest, InputWordsAreByteReversedExceptOnOneDevice) {
    struct Device {
        const char* id;
        uint32_t stored;  // what register 188 holds for A = 0x01020304
    };
    for (const Device& device :
         {Device{"0x10266400", 0x01020304}, Device{"0x10538200", 0x04030201}, Device{"mailbox", 0x04030201}}) {
        SCOPED_TRACE(device.id);
        CHXR5SimulatedCard c(device.id);
        ASSERT_TRUE(c.card->WriteSDIInVPID(0, 0x01020304, 0xA0B0C0D0));
        // The raw register is checked as well as the round trip, since a write and a read that
        // both left out the reversal would still agree.
        EXPECT_EQ(c.Get(188), device.stored);
        // 0x30 joins input 0's link A mask 0x10 and link B mask 0x20; without link A the read
        // below would return false.
        c.Set(kRegSDIInput3GStatus, 0x30);  // both links valid
        uint32_t a = 0, b = 0;
        ASSERT_TRUE(c.card->ReadSDIInVPID(0, a, b));
        EXPECT_EQ(a, 0x01020304u);
        EXPECT_EQ(b, 0xA0B0C0D0u);
    }
}

TEST(CardVPIDTest, LinkValidMasksOfEachInput) {
    struct Input {
        uint32_t input, status, a, b, maskA, maskB;
    };
    // Inputs share status registers: 232 serves inputs 0 and 1, 287 serves 2 and 3, and 457 serves
    // 4 to 7. Within one register the mask pair moves up 8 bits per input, so link A goes 0x10,
    // 0x1000, 0x100000, 0x10000000.
    const Input inputs[] = {
        {0, 232, 188, 189, 0x10, 0x20},         {1, 232, 238, 239, 0x1000, 0x2000},
        {2, 287, 306, 307, 0x10, 0x20},         {3, 287, 308, 309, 0x1000, 0x2000},
        {4, 457, 410, 411, 0x10, 0x20},         {5, 457, 412, 413, 0x1000, 0x2000},
        {6, 457, 421, 422, 0x100000, 0x200000}, {7, 457, 430, 431, 0x10000000, 0x20000000},
    };
    CHXR5SimulatedCard c("0x10538200");
    for (const Input& k : inputs) {
        SCOPED_TRACE(k.input);
        c.Set(k.a, 0x11223344);
        c.Set(k.b, 0x55667788);
        uint32_t a = 7, b = 7;
        c.Set(k.status, k.maskB);
        EXPECT_FALSE(c.card->IsSDIInVPIDLinkAValid(k.input));
        EXPECT_TRUE(c.card->IsSDIInVPIDLinkBValid(k.input));
        EXPECT_FALSE(c.card->ReadSDIInVPID(k.input, a, b)) << "no link A";
        // An existing input without link A sets both outputs to 0, whereas an input the device
        // lacks leaves them alone, which is why the sum after the loop is 7 + 7 = 14.
        EXPECT_EQ(a + b, 0u);
        c.Set(k.status, k.maskA);
        ASSERT_TRUE(c.card->ReadSDIInVPID(k.input, a, b));
        EXPECT_EQ(a, 0x44332211u);
        // The B register still holds 0x55667788, so this 0 comes from the missing valid bit and
        // not from the register.
        EXPECT_EQ(b, 0u) << "link B invalid";
        c.Set(k.status, k.maskA | k.maskB);
        ASSERT_TRUE(c.card->ReadSDIInVPID(k.input, a, b));
        EXPECT_EQ(b, 0x88776655u);
        c.Set(k.status, 0);
    }
    uint32_t a = 7, b = 7;
    EXPECT_FALSE(c.card->ReadSDIInVPID(8, a, b));
    EXPECT_EQ(a + b, 14u) << "untouched";
    EXPECT_FALSE(c.card->IsSDIInVPIDLinkAValid(8));
}

TEST(CardVPIDTest, PerChannelVirtualRegisters) {
    CHXR5SimulatedCard c("0x10538200");
    ASSERT_TRUE(c.card->SetVReg10690(true, 0x1234, HXR5_CHANNEL3));
    // These registers lie 4 apart per channel: channel 3 has index 2, so 10690 + 2 * 4 = 10698.
    // The value fills the low 16 bits and enable is bit 16, which gives 0x11234.
    EXPECT_EQ(c.Get(10698), 0x11234u);
    bool enable = false;
    uint16_t value = 0;
    ASSERT_TRUE(c.card->GetVReg10690(enable, value, HXR5_CHANNEL3));
    EXPECT_TRUE(enable);
    EXPECT_EQ(value, 0x1234);
    ASSERT_TRUE(c.card->SetVReg10729(true, true, HXR5_CHANNEL8));
    // This group lies 1 apart, so channel 8 (index 7) is at 10729 + 7 = 10736; the two flags take
    // bits 16 and 0.
    EXPECT_EQ(c.Get(10736), 0x10001u);
    bool flag = false;
    enable = false;
    ASSERT_TRUE(c.card->GetVReg10729(enable, flag, HXR5_CHANNEL8));
    EXPECT_TRUE(enable && flag);

    // Accessors that keep a whole 32-bit value per channel: first is channel 1's register and step
    // the distance to the next channel's.
    struct Whole {
        bool (CHXR5Card::*set)(uint32_t, HXR5Channel);
        bool (CHXR5Card::*get)(uint32_t&, HXR5Channel);
        uint32_t first, step;
    };
    // The first three settings interleave: 10530 to 10532 belong to channel 1 and channel 2 starts
    // at 10533, hence step 3.
    const Whole wholes[] = {
        {&CHXR5Card::SetVPIDTransferCharacteristics, &CHXR5Card::GetVPIDTransferCharacteristics, 10530, 3},
        {&CHXR5Card::SetVPIDColorimetry, &CHXR5Card::GetVPIDColorimetry, 10531, 3},
        {&CHXR5Card::SetVPIDLuminance, &CHXR5Card::GetVPIDLuminance, 10532, 3},
        {&CHXR5Card::SetVPIDRGBRange, &CHXR5Card::GetVPIDRGBRange, 10593, 1},
    };
    for (const Whole& w : wholes) {
        SCOPED_TRACE(w.first);
        // Adding w.first makes the value differ from row to row, so a value left by another row
        // cannot pass.
        ASSERT_TRUE(((*c.card).*w.set)(0xABC0 + w.first, HXR5_CHANNEL6));
        EXPECT_EQ(c.Get(w.first + 5 * w.step), 0xABC0 + w.first);
        uint32_t read = 0;
        ASSERT_TRUE(((*c.card).*w.get)(read, HXR5_CHANNEL6));
        EXPECT_EQ(read, 0xABC0 + w.first);
    }
    ASSERT_TRUE(c.card->SetVReg10721(true, HXR5_CHANNEL2));
    EXPECT_EQ(c.Get(10722), 1u);
    // Register 10720 gets bit 16 and all 16 value bits, to show that the enable bit does not spill
    // into value.
    c.Set(10692 + 4 * 7, 0x0001FFFF);
    ASSERT_TRUE(c.card->GetVReg10692(enable, value, HXR5_CHANNEL8));
    EXPECT_EQ(value, 0xFFFF);

    // Channel 8 (index 8): no register access, outputs untouched.
    const uint64_t mark = c.Mark();
    uint32_t read = 99;
    EXPECT_FALSE(c.card->SetVPIDColorimetry(1, HXR5Channel(8)));
    EXPECT_FALSE(c.card->GetVPIDColorimetry(read, HXR5Channel(8)));
    EXPECT_FALSE(c.card->SetVReg10689(true, 1, HXR5Channel(8)));
    EXPECT_FALSE(c.card->GetVReg10729(enable, flag, HXR5Channel(8)));
    EXPECT_EQ(read, 99u);
    // The whole trace is checked and not just the writes, since two of the four calls would only
    // read.
    EXPECT_TRUE(HXR5SimTraceSince(*c.sim, mark).empty());

    // A failed read leaves the outputs.
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, 10698, EIO, 1), 0u);
    // Register 10698 still holds 0x11234, so a read that got through would give 0x1234 and true,
    // unlike both start values.
    value = 5;
    enable = false;
    EXPECT_FALSE(c.card->GetVReg10690(enable, value, HXR5_CHANNEL3));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(enable);
}

}  // namespace
