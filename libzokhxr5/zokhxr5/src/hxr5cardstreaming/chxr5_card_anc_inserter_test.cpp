// The SDI ancillary inserters on simulated cards: line programming per
// standard with firmware that keeps the extended-mode bit and firmware that
// does not, the HANC components that follow from it, buffer addresses and
// byte counts, enabling, the IP parameters and the refusals.
#include "chxr5_card_anc_test_support.h"

namespace {

// The inserter line table: columns i0..i9 of a standard's row.
struct InserterRow {
    HXR5Standard standard;
    bool progressive;
    bool sd;
    uint32_t i[10];
};
const InserterRow kInserterRows[] = {
    {HXR5_STANDARD_1080, false, false, {21, 564, 1920, 2200, 1125, 1125, 563, 7, 569, 8}},
    {HXR5_STANDARD_720, true, false, {26, 0, 1280, 1280, 750, 0, 0, 7, 0, 8}},
    {HXR5_STANDARD_525, false, true, {21, 283, 720, 720, 525, 3, 265, 10, 273, 8}},
    {HXR5_STANDARD_625, false, true, {23, 336, 720, 864, 625, 625, 312, 6, 319, 8}},
    {HXR5_STANDARD_3840x2160p, true, false, {42, 0, 1920, 2640, 1125, 0, 0, 7, 0, 8}},
    {HXR5_STANDARD_8192, true, false, {}},
};

}  // namespace

TEST(CHXR5CardAncInserter, InitProgramsTheStandardsLines) {
    for (const InserterRow& row : kInserterRows) {
        for (const bool extended : {true, false}) {
            SCOPED_TRACE(testing::Message() << "standard " << row.standard << (extended ? " extended" : ""));
            CHXR5SimulatedCard c(kAncSDIDevice);
            if (!extended)
                KeepExtendedModeBitClear(c, 2);
            const uint32_t ins = AncInserterRegister(2, 0);
            // Field 1 of 0x12345 bytes before field 2 of 0x23456.
            ASSERT_TRUE(c.card->SetAncFieldOffsets(0x12345, 0x23456));
            // Reads disabled and the payload bits stay; the HANC components and
            // the chroma blanking are cleared.
            c.Set(ins + 1, (1u << 28) | (1u << 16) | (1u << 21) | 0x101);
            for (uint32_t r : {4u, 11u, 12u, 13u})
                c.Set(ins + r, 0xFFFFFFFF);
            c.Set(ins + 9, 0x99);
            ASSERT_TRUE(c.card->InitAncInserter(2, HXR5_CHANNEL1, row.standard));

            std::vector<uint32_t> expected(0x40, 0);
            const uint32_t* k = row.i;
            expected[0] = Pair(0x2345, 0x3456);
            expected[1] = (1u << 28) | (1u << 16) | (1u << 21) | (uint32_t(row.progressive) << 24) |
                          (uint32_t(row.sd) << 31) | (1u << 12) | (1u << 4) | (extended ? 1u << 29 : 0);
            expected[4] = extended ? k[9] : 0;
            expected[5] = Pair(k[0], k[1]);
            expected[6] = Pair(k[2], k[3]);
            expected[7] = k[4];
            expected[8] = extended ? Pair(k[8], k[7]) : Pair(k[6], k[5]);
            expected[9] = 0x99;  // the payload ID control is not written here
            expected[14] = Pair(0x1, 0x2);
            EXPECT_EQ(BlockRegisters(c, ins), expected);
        }
    }
}

// A field-2 distance beyond the field-1 distance would give field 1 a
// negative size; nothing is written, not even the probe.
TEST(CHXR5CardAncInserter, InitRefusesFieldDistancesThatUnderflow) {
    CHXR5SimulatedCard c(kAncSDIDevice);
    c.Set(kVRegAncField1Offset, 8 * kKiB);
    c.Set(kVRegAncField2Offset, 16 * kKiB);
    const uint64_t mark = c.Mark();
    EXPECT_FALSE(c.card->InitAncInserter(0, HXR5_CHANNEL1, HXR5_STANDARD_1080));
    EXPECT_TRUE(c.WritesSince(mark).empty());
    // Equal distances are an empty field 1.
    c.Set(kVRegAncField1Offset, 16 * kKiB);
    ASSERT_TRUE(c.card->InitAncInserter(0, HXR5_CHANNEL1, HXR5_STANDARD_1080));
    EXPECT_EQ(c.Get(AncInserterRegister(0, 0)), Pair(0, 16 * kKiB));
}

TEST(CHXR5CardAncInserter, InitTakesTheStandardOfTheChannel) {
    CHXR5SimulatedCard c(kAncSDIDevice);
    ASSERT_TRUE(c.card->SetStandard(HXR5_STANDARD_525, HXR5_CHANNEL1));
    ASSERT_TRUE(c.card->InitAncInserter(3));
    EXPECT_EQ(c.Get(AncInserterRegister(3, 7)), 525u);
    EXPECT_EQ(c.Get(AncInserterRegister(3, 1)) >> 31, 1u);
}

// HANC packets only where the firmware keeps the extended-mode bit: with it
// the HANC bits follow the call, without it they stay as they were.
TEST(CHXR5CardAncInserter, ComponentsSetHancOnlyInTheExtendedMode) {
    for (const bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "bit 29 sticks" : "bit 29 does not stick");
        CHXR5SimulatedCard c(kAncSDIDevice);
        if (!extended)
            KeepExtendedModeBitClear(c, 1);
        const uint32_t control = AncInserterRegister(1, 1);
        c.Set(control, 1u << 0);  // HANC Y on, HANC C off
        ASSERT_TRUE(c.card->SetAncInserterComponents(1, true, false, false, true));
        const uint32_t vanc = 1u << 4;
        EXPECT_EQ(c.Get(control), extended ? vanc | (1u << 8) | (1u << 29) : vanc | 1u);
    }
    // No feature test: only the block's numbers.
    CHXR5SimulatedCard hdmi(kAncHDMIDevice);
    EXPECT_TRUE(hdmi.card->SetAncInserterComponents(7, true, true, true, true));
    EXPECT_FALSE(hdmi.card->SetAncInserterComponents(8, true, true, true, true));
}

// Distances of 16 KiB and 8 KiB, frame 3 of 8 MiB frames: End is 32 MiB.
TEST(CHXR5CardAncInserter, BuffersAndByteCounts) {
    CHXR5SimulatedCard c(kAncSDIDevice);
    ASSERT_TRUE(c.card->SetAncFieldOffsets(8 * kKiB, 8 * kKiB));
    SetChannelFrameSizeCode(c, 2);
    const uint64_t end = 32 * uint64_t(kMiB);
    ASSERT_TRUE(c.card->SetAncInserterField1Buffer(1, 3, 0x12345));
    ASSERT_TRUE(c.card->SetAncInserterField2Buffer(1, 3, 0x6789A));
    EXPECT_EQ(c.Get(AncInserterRegister(1, 2)), end - 16 * kKiB);
    EXPECT_EQ(c.Get(AncInserterRegister(1, 3)), end - 8 * kKiB);
    // Each field's count in its halves; the other field's stay.
    EXPECT_EQ(c.Get(AncInserterRegister(1, 0)), Pair(0x2345, 0x789A));
    EXPECT_EQ(c.Get(AncInserterRegister(1, 14)), Pair(0x1, 0x6));
    uint64_t f1 = 0, f2 = 0;
    ASSERT_TRUE(c.card->GetAncInserterBuffers(1, f1, f2));
    EXPECT_EQ(f1, end - 16 * kKiB);
    EXPECT_EQ(f2, end - 8 * kKiB);

    // A 16 MiB frame given by the caller.
    ASSERT_TRUE(c.card->SetAncInserterField1Buffer(1, 3, 16, HXR5_CHANNEL1, HXR5_FRAMESIZE_16MB));
    EXPECT_EQ(c.Get(AncInserterRegister(1, 2)), 2 * end - 16 * kKiB);
}

TEST(CHXR5CardAncInserter, BuffersOutsideTheFrameOrTheMemoryAreRefused) {
    struct Case {
        const char* what;
        uint32_t distance1, distance2, channelCode, frame;
        bool field1, field2;
    };
    const uint32_t frames = CHXR5SimulatedCard(kAncSDIDevice).card->GetNumFrameBuffers();
    const Case cases[] = {
        {"a 2 MiB frame size", 16 * kKiB, 8 * kKiB, 0, 3, false, false},
        {"field 1 past the frame's start", 8 * kMiB + 1, 8 * kKiB, 2, 3, false, true},
        {"the last frame", 16 * kKiB, 8 * kKiB, 2, frames - 1, true, true},
        {"a frame past the memory", 16 * kKiB, 8 * kKiB, 2, frames, false, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CHXR5SimulatedCard c(kAncSDIDevice);
        c.Set(kVRegAncField1Offset, t.distance1);
        c.Set(kVRegAncField2Offset, t.distance2);
        SetChannelFrameSizeCode(c, t.channelCode);
        const uint64_t mark = c.Mark();
        EXPECT_EQ(c.card->SetAncInserterField1Buffer(0, t.frame, 100), t.field1);
        EXPECT_EQ(c.card->SetAncInserterField2Buffer(0, t.frame, 100), t.field2);
        EXPECT_EQ(c.WritesSince(mark).size(), uint32_t(t.field1) * 3 + uint32_t(t.field2) * 3);
    }
    uint64_t f1 = 1, f2 = 1;
    CHXR5SimulatedCard legacy(kAncLegacyDevice);
    EXPECT_FALSE(legacy.card->GetAncInserterBuffers(0, f1, f2));
    EXPECT_EQ(f1 + f2, 0u);
}

TEST(CHXR5CardAncInserter, DisablingClearsComponentsAndChromaBlanking) {
    CHXR5SimulatedCard c(kAncSDIDevice);
    const uint32_t ins = AncInserterRegister(0, 0);
    c.Set(ins + 1, 0x1111 | (1u << 24));
    for (uint32_t r : {11u, 12u, 13u})
        c.Set(ins + r, 0xABCD);
    bool enabled = false;
    ASSERT_TRUE(c.card->IsAncInserterEnabled(0, enabled));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(c.card->EnableAncInserter(0, false));
    EXPECT_EQ(c.Get(ins + 1), (1u << 24) | (1u << 28));
    for (uint32_t r : {11u, 12u, 13u})
        EXPECT_EQ(c.Get(ins + r), 0u);
    ASSERT_TRUE(c.card->IsAncInserterEnabled(0, enabled));
    EXPECT_FALSE(enabled);
    c.Set(ins + 12, 0xABCD);
    ASSERT_TRUE(c.card->EnableAncInserter(0, true));
    EXPECT_EQ(c.Get(ins + 1), 1u << 24);
    EXPECT_EQ(c.Get(ins + 12), 0xABCDu);

    CHXR5SimulatedCard hdmi(kAncHDMIDevice);  // no SDI outputs
    const uint64_t mark = hdmi.Mark();
    EXPECT_FALSE(hdmi.card->EnableAncInserter(0, false));
    EXPECT_FALSE(hdmi.card->InitAncInserter(0, HXR5_CHANNEL1, HXR5_STANDARD_1080));
    EXPECT_TRUE(hdmi.WritesSince(mark).empty());
}

TEST(CHXR5CardAncInserter, IPParamsOnIPVideoDevicesOnly) {
    CHXR5SimulatedCard ip(kAncIPDevice);
    ASSERT_TRUE(ip.card->SetAncInserterIPParams(1, 0x12345678, 96, 0xDEADBEEF));
    EXPECT_EQ(ip.Get(AncInserterRegister(1, 18)), 0x5678u);
    EXPECT_EQ(ip.Get(AncInserterRegister(1, 16)), 96u);
    EXPECT_EQ(ip.Get(AncInserterRegister(1, 17)), 0xDEADBEEFu);
    EXPECT_FALSE(ip.card->SetAncInserterIPParams(8, 1, 96, 1));

    CHXR5SimulatedCard sdi(kAncSDIDevice);
    const uint64_t mark = sdi.Mark();
    EXPECT_FALSE(sdi.card->SetAncInserterIPParams(1, 1, 96, 1));
    EXPECT_TRUE(sdi.WritesSince(mark).empty());
}
