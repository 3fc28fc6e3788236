// HDMI HDR static metadata on simulated cards: each field through the
// per-output registers of HDMI version 6 and the shared ones of the older
// versions, output 0's virtual registers, the record and float forms, the
// presets, the wait for a field after a signalling change, and the metadata
// received on HDMI inputs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"

namespace {

// A card that counts the field waits instead of waiting.
class CountingCard : public CHXR5Card {
public:
    using CHXR5Card::CHXR5Card;
    // SetHDRControlBit reaches this override through the virtual call, so no test depends on real
    // field timing.
    bool WaitForOutputFieldID(uint32_t fieldID, HXR5Channel channel) override {
        waits.emplace_back(fieldID, channel);
        return true;
    }
    // Arguments in call order, so a test can check both how often the card waited and for which
    // field and channel.
    std::vector<std::pair<uint32_t, HXR5Channel>> waits;
};

// One row per 16-bit field. The member pointers let a single loop drive all twelve setter and
// getter pairs.
struct HDRField {
    const char* name;
    bool (CHXR5Card::*set)(uint16_t, uint32_t);
    bool (CHXR5Card::*get)(uint16_t&, uint32_t);
    uint32_t legacy;      // register of HDMI versions 1 to 5
    uint32_t v6Output1;   // output 1's register on version 6
    uint32_t shift;       // low (0) or high (16) half
    uint32_t virtualReg;  // output 0's mirror
    bool chromaticity;
};

// Builds the display name and both member pointers from one token, so a row cannot pair the setter
// of one field with the getter of another.
#define F(name, legacy, v6, shift, vreg, chroma) \
    { #name, &CHXR5Card::SetHDMIHDR##name, &CHXR5Card::GetHDMIHDR##name, legacy, v6, shift, vreg, chroma }
// Each register appears twice, for its low and its high half, while the virtual registers run from
// 10560 to 10571 without sharing.
const HDRField kHDRFields[] = {
    F(GreenPrimaryX, 330, 10660, 0, 10560, true),
    F(GreenPrimaryY, 330, 10660, 16, 10561, true),
    F(BluePrimaryX, 331, 10661, 0, 10562, true),
    F(BluePrimaryY, 331, 10661, 16, 10563, true),
    F(RedPrimaryX, 332, 10662, 0, 10564, true),
    F(RedPrimaryY, 332, 10662, 16, 10565, true),
    F(WhitePointX, 333, 10663, 0, 10566, true),
    F(WhitePointY, 333, 10663, 16, 10567, true),
    F(MaxMasteringLuminance, 334, 10664, 0, 10568, false),
    F(MinMasteringLuminance, 334, 10664, 16, 10569, false),
    F(MaxContentLightLevel, 335, 10665, 0, 10570, false),
    F(MaxFrameAverageLightLevel, 335, 10665, 16, 10571, false),
};
#undef F

// Version 6 gives each output its own registers and version 4 uses the shared ones, so the same
// rows are checked against both layouts, once on output 1 and once on output 0.
TEST(CardHDRTest, EachFieldOnBothRegisterLayouts) {
    CHXR5SimulatedCard v6("0x11033300");  // version 6, two outputs
    CHXR5SimulatedCard v4("0x10798400");  // version 4
    for (const HDRField& f : kHDRFields) {
        SCOPED_TRACE(f.name);
        // 35400 stays below the coordinate limit of 50000; 65535 shows that the other fields take
        // all 16 bits.
        const uint16_t value = f.chromaticity ? 35400 : 65535;
        // Output 1 of version 6: its own register, no virtual register.
        uint64_t mark = v6.Mark();
        ASSERT_TRUE(((*v6.card).*f.set)(value, 1));
        // Exactly one write: output 1 must not change a virtual register, since those belong to
        // output 0.
        EXPECT_EQ(v6.WritesSince(mark), std::vector<uint32_t>{f.v6Output1});
        // The shift binds tighter than the mask, so the field's half is moved down first and then
        // cut to 16 bits.
        EXPECT_EQ(v6.Get(f.v6Output1) >> f.shift & 0xFFFF, value);
        uint16_t read = 0;
        ASSERT_TRUE(((*v6.card).*f.get)(read, 1));
        EXPECT_EQ(read, value);
        // Output 0: the virtual register first, then the hardware one.
        mark = v4.Mark();
        ASSERT_TRUE(((*v4.card).*f.set)(value, 0));
        // The order in the list is part of the check: the fault case at the end of this test
        // relies on the virtual register coming first.
        EXPECT_EQ(v4.WritesSince(mark), (std::vector<uint32_t>{f.virtualReg, f.legacy}));
        EXPECT_EQ(v4.Get(f.virtualReg), value);
        EXPECT_EQ(v4.Get(f.legacy) >> f.shift & 0xFFFF, value);
        if (f.chromaticity) {
            // Both sides of the limit. 50001 still fits the 16-bit parameter, so only the limit in
            // the field table can refuse it, and it must do so before any write.
            EXPECT_TRUE(((*v4.card).*f.set)(50000, 0));
            mark = v4.Mark();
            EXPECT_FALSE(((*v4.card).*f.set)(50001, 0));
            EXPECT_TRUE(v4.WritesSince(mark).empty());
        }
    }
    // Output 0 of version 6 has its own block too.
    ASSERT_TRUE(v6.card->SetHDMIHDRRedPrimaryX(35400, 0));
    // Output 0 on version 6 writes register 10651 as well as the virtual one, where output 1 uses
    // 10662 for the same field.
    EXPECT_EQ(v6.Get(10564), 35400u);
    EXPECT_EQ(v6.Get(10651), 35400u);

    // EOTF, descriptor ID and constant luminance in the control register.
    ASSERT_TRUE(v4.card->SetHDMIHDRElectroOpticalTransferFunction(2, 0));
    ASSERT_TRUE(v4.card->SetHDMIHDRStaticMetadataDescriptorID(0x11, 0));
    ASSERT_TRUE(v4.card->SetHDMIHDRConstantLuminance(1, 0));
    // Together 0x11020001. The three setters write one after the other into the same register, so
    // this also shows that each leaves the bits of the others alone.
    EXPECT_EQ(v4.Get(kRegHDMIHDRControl), 2u << 16 | 0x11u << 24 | 1u);
    EXPECT_EQ(v4.Get(10558), 2u);
    EXPECT_EQ(v4.Get(10557), 0x11u);
    EXPECT_EQ(v4.Get(10559), 1u);
    EXPECT_TRUE(v4.card->GetHDMIHDRConstantLuminance(0));

    // A failed virtual-register write stops before the hardware register.
    ASSERT_EQ(v4.sim->AddFault(kHXR5SimFaultRegister, 10560, EIO, 1), 0u);
    // The loop left a value here. Clearing it makes the final check meaningful: still 0 means the
    // hardware register was not written.
    v4.Set(330, 0);
    EXPECT_FALSE(v4.card->SetHDMIHDRGreenPrimaryX(100, 0));
    EXPECT_EQ(v4.Get(330), 0u);
}

// Without the HDR output feature each call must fail, change no register and leave the caller's
// variable alone.
TEST(CardHDRTest, DevicesWithoutHDROutputTouchNothing) {
    for (const char* device : {"0x10266400", "mailbox"}) {
        CHXR5SimulatedCard c(device);
        const uint64_t mark = c.Mark();
        // A marker value: it must still be 7 after the failed getter.
        uint16_t value = 7;
        HXR5HDRRegisterValues values{};
        EXPECT_FALSE(c.card->SetHDMIHDRGreenPrimaryX(1, 0));
        EXPECT_FALSE(c.card->GetHDMIHDRGreenPrimaryX(value, 0));
        EXPECT_FALSE(c.card->SetHDRData(values, 0));
        EXPECT_FALSE(c.card->SetHDMIHDROutEnable(true, 0));
        EXPECT_FALSE(c.card->GetHDMIHDROutEnable(0));
        EXPECT_FALSE(c.card->EnableHDMIHDRBT2020(0)) << "no HDR output, no success";
        EXPECT_FALSE(c.card->EnableHDMIHDRDCIP3(0));
        EXPECT_EQ(value, 7);
        EXPECT_TRUE(c.WritesSince(mark).empty());
    }
    CHXR5SimulatedCard v6("0x11033300");
    // This card has the feature and the value is in range, so the refusal comes from looking up
    // the register for a third output.
    EXPECT_FALSE(v6.card->SetHDMIHDRGreenPrimaryX(1, 2)) << "two outputs";
}

TEST(CardHDRTest, RecordsAndFloatsRoundTrip) {
    CHXR5SimulatedCard c("0x11033300");
    // The values differ from each other, so swapped fields would show. 50000 is the highest
    // coordinate allowed and 65535 fills a whole half register.
    const HXR5HDRRegisterValues values = {1, 2, 3, 4, 5, 6, 7, 50000, 65535, 9, 10, 11, 2, 0x12};
    for (uint32_t output : {0u, 1u}) {
        ASSERT_TRUE(c.card->SetHDRData(values, output));
        HXR5HDRRegisterValues back{};
        ASSERT_TRUE(c.card->GetHDRData(back, output));
        EXPECT_EQ(std::memcmp(&back, &values, sizeof(values)), 0) << output;
    }
    // Output 0 mirrored into its virtual registers, in record order.
    const uint32_t mirrored[] = {1, 2, 3, 4, 5, 6, 7, 50000, 65535, 9, 10, 11};
    // Slot i lands in virtual register 10560 + i. The transfer function and descriptor ID lie
    // outside that run, at 10558 and 10557.
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(c.Get(10560 + i), mirrored[i]) << i;
    EXPECT_EQ(c.Get(10558), 2u);
    EXPECT_EQ(c.Get(10557), 0x12u);

    // Floats: chromaticity / 0.00002 and minimum luminance / 0.0001.
    HXR5HDRFloatValues floats{};
    floats.greenPrimaryX = 0.17f;
    floats.greenPrimaryY = 0.797f;
    floats.bluePrimaryX = 0.131f;
    floats.bluePrimaryY = 0.046f;
    floats.redPrimaryX = 0.708f;
    floats.redPrimaryY = 0.292f;
    floats.whitePointX = 0.3127f;
    floats.whitePointY = 0.3290f;
    floats.maxMasteringLuminance = 1000;
    floats.minMasteringLuminance = 0.005f;
    floats.maxContentLightLevel = 800;
    floats.maxFrameAverageLightLevel = 400;
    floats.electroOpticalTransferFunction = 2;
    floats.staticMetadataDescriptorID = 0;
    ASSERT_TRUE(c.card->SetHDRFloatValues(floats, 1));
    HXR5HDRRegisterValues stored{};
    ASSERT_TRUE(c.card->GetHDRData(stored, 1));
    // 0.17 / 0.00002 is 8500; further down, 0.3127 gives 15635 and 0.005 / 0.0001 gives 50, while
    // the maximum luminance is stored unscaled.
    EXPECT_EQ(stored.greenPrimaryX, 8500);
    EXPECT_EQ(stored.whitePointX, 15635);
    EXPECT_EQ(stored.minMasteringLuminance, 50);
    EXPECT_EQ(stored.maxMasteringLuminance, 1000);
    HXR5HDRFloatValues back{};
    ASSERT_TRUE(c.card->GetHDRFloatValues(back, 1));
    // The tolerance is one register step, because the conversion to units cuts off the fraction.
    EXPECT_NEAR(back.greenPrimaryX, 0.17, 0.00002);
    EXPECT_NEAR(back.redPrimaryX, 0.708, 0.00002);
    EXPECT_NEAR(back.whitePointY, 0.3290, 0.00002);
    EXPECT_NEAR(back.minMasteringLuminance, 0.005, 0.0001);
    EXPECT_EQ(back.maxContentLightLevel, 800);
    EXPECT_EQ(back.electroOpticalTransferFunction, 2);

    // Out-of-range floats are refused before any write, a single one too
    // (it would wrap into a wrong register value).
    const uint64_t mark = c.Mark();
    // The mark just above is taken once for all refusals that follow, so the single check for
    // writes further down covers every one of them.
    HXR5HDRFloatValues bad = floats;
    for (float* chroma : {&bad.greenPrimaryX, &bad.greenPrimaryY, &bad.bluePrimaryX, &bad.bluePrimaryY,
                          &bad.redPrimaryX, &bad.redPrimaryY, &bad.whitePointX, &bad.whitePointY})
        *chroma = 2.0f;
    // 7.0 would be 70000 steps, above the 65535 that fit, just as 2.0 would be 100000 steps of a
    // coordinate.
    bad.minMasteringLuminance = 7.0f;
    EXPECT_FALSE(c.card->SetHDRFloatValues(bad, 1));
    // One good coordinate among bad ones must not let the record through.
    bad.greenPrimaryX = 0.5f;
    EXPECT_FALSE(c.card->SetHDRFloatValues(bad, 1));
    // One bad field in an otherwise good record: -0.1 is below zero, 1.5 would be 75000 units, and
    // NaN fails every comparison.
    for (float wrong : {-0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
        bad = floats;
        bad.redPrimaryY = wrong;
        EXPECT_FALSE(c.card->SetHDRFloatValues(bad, 1)) << wrong;
    }
    bad = floats;
    // 6.6 is 66000 steps, which cut to 16 bits would become 464.
    bad.minMasteringLuminance = 6.6f;
    EXPECT_FALSE(c.card->SetHDRFloatValues(bad, 1));
    EXPECT_TRUE(c.WritesSince(mark).empty());

    // All eight chromaticities above 50000 give no floats.
    c.Set(10660, 0xFFFFFFFF);
    c.Set(10661, 0xFFFFFFFF);
    c.Set(10662, 0xFFFFFFFF);
    c.Set(10663, 0xFFFFFFFF);
    // The registers can be read, so it is the conversion to floats that refuses this record.
    EXPECT_FALSE(c.card->GetHDRFloatValues(back, 1));
}

TEST(CardHDRTest, PresetsAndSignalling) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("0x10798400")), 0);  // version 4
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("0x11033300")), 1);  // version 6
    CountingCard v4(0, "", cards.port), v6(1, "", cards.port);
    ASSERT_TRUE(v4.IsOpen() && v6.IsOpen());

    ASSERT_TRUE(v4.EnableHDMIHDRBT2020(0));
    HXR5HDRRegisterValues values{};
    ASSERT_TRUE(v4.GetHDRData(values, 0));
    // Written out here rather than taken from the code under test, so a changed preset makes the
    // test fail.
    const HXR5HDRRegisterValues bt2020 = {8500, 39850, 6550, 2300, 35400, 14600, 15635, 16450, 10000, 50, 0, 0, 2, 0};
    EXPECT_EQ(std::memcmp(&values, &bt2020, sizeof(values)), 0);
    EXPECT_TRUE(v4.GetHDMIHDROutEnable(0));
    // The preset writes the enable bit twice, off and on. The metadata writes between them do not
    // wait.
    EXPECT_EQ(v4.waits.size(), 2u) << "one wait for field 0 after each enable write";
    for (const auto& wait : v4.waits)
        EXPECT_EQ(wait, std::make_pair(0u, HXR5_CHANNEL1));

    ASSERT_TRUE(v6.EnableHDMIHDRDCIP3(1));
    ASSERT_TRUE(v6.GetHDRData(values, 1));
    const HXR5HDRRegisterValues p3 = {13250, 34500, 7500, 3000, 34000, 16000, 15635, 16450, 744, 50, 0, 0, 2, 0};
    EXPECT_EQ(std::memcmp(&values, &p3, sizeof(values)), 0);
    EXPECT_TRUE(v6.waits.empty()) << "version 6 does not wait";
    // The preset left the enable bit and the transfer function in output 1's control register.
    // Clearing it lets the last check see what the Dolby Vision call alone sets.
    EXPECT_EQ(HXR5SimSetRegister(*cards.Sim(1), 10666, 0), true);
    ASSERT_TRUE(v6.SetHDMIDolbyVisionEnable(true, 1));
    EXPECT_TRUE(v6.GetHDMIDolbyVisionEnable(1));
    EXPECT_FALSE(v6.GetHDMIHDROutEnable(1));
    uint32_t control = 0;
    ASSERT_EQ(cards.Sim(1)->ReadRegister(10666, control), 0u);
    // The whole register is compared, so bit 6 must be the only one set.
    EXPECT_EQ(control, 1u << 6);
}

TEST(CardHDRTest, ReceivedInputMetadata) {
    CHXR5SimulatedCard c("0x10958501");
    struct Input {
        uint32_t input, first;
    };
    for (const Input& in : {Input{0, 10625}, Input{1, 10633}}) {
        SCOPED_TRACE(in.input);
        // 0x3201: metadata present, transfer function 2, descriptor ID 3.
        c.Set(in.first, 1 | 2u << 8 | 3u << 12);
        // Low halves count 1000, 3000 up to 11000 and high halves 2, 4 up to 12, so exchanged
        // halves or registers would show in the record.
        for (uint32_t i = 0; i < 6; ++i)
            c.Set(in.first + 1 + i, (2 * i + 2) << 16 | (2 * i + 1) * 1000);
        HXR5HDRRegisterValues values{};
        ASSERT_TRUE(c.card->GetHDMIInputHDRValues(values, in.input));
        const HXR5HDRRegisterValues expected = {1000, 2, 3000, 4, 5000, 6, 7000, 8, 9000, 10, 11000, 12, 2, 3};
        EXPECT_EQ(std::memcmp(&values, &expected, sizeof(values)), 0);
        HXR5HDRFloatValues floats{};
        ASSERT_TRUE(c.card->GetHDMIInputHDRFloatValues(floats, in.input));
        // 1000 steps of 0.00002 are 0.02, and 10 steps of 0.0001 are 0.001. The maximum luminance
        // keeps its 9000.
        EXPECT_NEAR(floats.greenPrimaryX, 0.02, 1e-6);
        EXPECT_NEAR(floats.minMasteringLuminance, 0.001, 1e-6);
        EXPECT_EQ(floats.maxMasteringLuminance, 9000);

        c.Set(in.first, 2u << 8);  // no metadata present
        // The transfer function bits are still set and only bit 0 is clear, so the zeros below
        // show that nothing is taken over without it.
        EXPECT_FALSE(c.card->GetHDMIInputHDRValues(values, in.input));
        const HXR5HDRRegisterValues zero{};
        EXPECT_EQ(std::memcmp(&values, &zero, sizeof(values)), 0);
    }
    HXR5HDRRegisterValues values{};
    // Only inputs 0 and 1 have captured metadata.
    EXPECT_FALSE(c.card->GetHDMIInputHDRValues(values, 2));
    // A failed read of the received values is no success.
    c.Set(10625, 1);
    // 10628 is the third value register of input 0, so the failure falls in the middle of the
    // loop, after the info word and two pairs were read.
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, 10628, EIO, 1), 0u);
    EXPECT_FALSE(c.card->GetHDMIInputHDRValues(values, 0));
}

}  // namespace
