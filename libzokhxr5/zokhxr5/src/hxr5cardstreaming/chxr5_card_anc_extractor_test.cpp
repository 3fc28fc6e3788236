// The SDI ancillary extractors and HDMI auxiliary extractors on simulated
// cards: line programming per standard with and without the inserters'
// extended mode, buffer addresses of a frame, DID lists, status and the
// refusals.
#include <set>

#include "chxr5_card_anc_test_support.h"

namespace {

// The extractor line table: columns c0..c15 of a standard's row.
struct ExtractorRow {
    // progressive and sd are the expected values of control bits 16 and 30 after an
    // initialisation.
    HXR5Standard standard;
    bool progressive;
    bool sd;
    uint32_t c[16];
};
// Written out again here instead of being shared with the implementation, so a changed value must
// be changed in both places. Each of the implementation's six rows is covered: 2Kx1080i repeats
// the 1080 row, while 7680 and 3840i share the zero row and differ only in the progressive bit.
const ExtractorRow kExtractorRows[] = {
    {HXR5_STANDARD_1080, false, false, {561, 26, 1124, 588, 1125, 1125, 563, 7, 569, 0, 0, 0, 0, 0, 0, 0x7800000}},
    {HXR5_STANDARD_720, true, false, {746, 745, 0, 0, 750, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0x5000000}},
    {HXR5_STANDARD_525,
     false,
     true,
     {264, 30, 1, 293, 525, 3, 265, 10, 273, 4, 266, 0x20000, 0x40000, 0, 0, 0x2d00000}},
    {HXR5_STANDARD_625,
     false,
     true,
     {311, 33, 1, 346, 625, 625, 312, 6, 319, 5, 318, 0x10000, 0x10000, 0, 0, 0x2d00000}},
    {HXR5_STANDARD_2Kx1080i, false, false, {561, 26, 1124, 588, 1125, 1125, 563, 7, 569, 0, 0, 0, 0, 0, 0, 0x7800000}},
    {HXR5_STANDARD_1080p, true, false, {1122, 1125, 0, 0, 1125, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0x7800000}},
    {HXR5_STANDARD_7680, true, false, {}},
    {HXR5_STANDARD_3840i, false, false, {}},
};

}  // namespace

// Every register of the block after an initialisation, for each standard,
// with the inserter of the same number keeping its extended-mode bit or not.
TEST(CHXR5CardAncExtractor, InitProgramsTheStandardsLines) {
    // Engine 1 is used throughout, so a block address that ignores the engine number would be
    // noticed.
    for (const ExtractorRow& row : kExtractorRows) {
        for (const bool extended : {true, false}) {
            SCOPED_TRACE(testing::Message() << "standard " << row.standard << (extended ? " extended" : ""));
            CHXR5SimulatedCard c(kAncSDIDevice);
            // Stops the bit from sticking in inserter 1, so the probe finds no extended mode and
            // the other pair of cut-off lines is expected.
            if (!extended)
                KeepExtendedModeBitClear(c, 1);
            const uint32_t e = AncExtractorRegister(1, 0);
            // Writes disabled and metadata from the LSBs stay; the addresses are cleared.
            c.Set(e + 0, (1u << 28) | (1u << 31));
            // Nonzero values in the four address registers make their clearing visible.
            for (uint32_t r = 1; r <= 4; ++r)
                c.Set(e + r, 0x1234);
            ASSERT_TRUE(c.card->InitAncExtractor(1, HXR5_CHANNEL1, row.standard));

            // The whole block of 0x40 registers is compared, and those not named below must be 0,
            // so a write to a wrong offset fails the test too.
            std::vector<uint32_t> expected(0x40, 0);
            const uint32_t* k = row.c;
            // 0x1111 is the four component bits: HANC Y at 0, VANC Y at 4, HANC C at 8 and VANC C
            // at 12. Bit 24 comes from the sync field, and bits 28 and 31 are the preset ones that
            // must survive.
            expected[0] = (1u << 28) | (1u << 31) | (uint32_t(row.progressive) << 16) | (uint32_t(row.sd) << 30) |
                          0x1111 | (1u << 24);
            // The only register that depends on the probe: for 1080 the pair is 7 and 569 in
            // extended mode, otherwise 26 and 588.
            expected[5] = extended ? Pair(k[7], k[8]) : Pair(k[1], k[3]);
            expected[9] = Pair(k[0], k[2]);
            expected[10] = k[4];
            expected[11] = Pair(k[6], k[5]);
            // The sixteen default DIDs in ascending order, lowest in the lowest byte. They fill
            // four of the five registers, so register 16 is expected to be 0.
            expected[12] = 0xA3A2A1A0;
            expected[13] = 0xA7A6A5A4;
            expected[14] = 0xE3E2E1E0;
            expected[15] = 0xE7E6E5E4;
            expected[17] = Pair(k[9], k[10]);
            for (uint32_t f = 0; f < 4; ++f)
                expected[18 + f] = k[11 + f];
            expected[27] = k[15];
            EXPECT_EQ(BlockRegisters(c, e), expected);
            // The probe leaves its bit in the inserter as the firmware keeps it.
            EXPECT_EQ(c.Get(AncInserterRegister(1, 1)), extended ? 1u << 29 : 0u);
            // Starts as the wrong answer, so a getter that fills in nothing cannot pass.
            bool progressive = !row.progressive;
            EXPECT_TRUE(c.card->IsAncExtractorProgressive(1, progressive));
            EXPECT_EQ(progressive, row.progressive);
        }
    }
}

TEST(CHXR5CardAncExtractor, InitTakesTheStandardOfTheChannel) {
    CHXR5SimulatedCard c(kAncSDIDevice);
    ASSERT_TRUE(c.card->SetStandard(HXR5_STANDARD_625, HXR5_CHANNEL1));
    // No channel: the engine's own number, which shares channel 1's standard.
    ASSERT_TRUE(c.card->InitAncExtractor(0));
    // Register 10 holds the lines per frame, which is enough to tell the standards apart: 625
    // here, 750 for 720 below.
    EXPECT_EQ(c.Get(AncExtractorRegister(0, 10)), 625u);
    ASSERT_TRUE(c.card->SetStandard(HXR5_STANDARD_720, HXR5_CHANNEL1));
    // An invalid standard is larger than the last one in the table, so it is read from the
    // channel. The explicit channel 1 takes the place of the engine's own number 2.
    ASSERT_TRUE(c.card->InitAncExtractor(2, HXR5_CHANNEL1, HXR5_STANDARD_INVALID));
    EXPECT_EQ(c.Get(AncExtractorRegister(2, 10)), 750u);
}

TEST(CHXR5CardAncExtractor, AuxInitProgramsTwelveBitLinesAndTheFilter) {
    for (const ExtractorRow& row : kExtractorRows) {
        SCOPED_TRACE(testing::Message() << "standard " << row.standard);
        CHXR5SimulatedCard c(kAncHDMIDevice);
        const uint32_t x = AuxExtractorRegister(3, 0);
        // The disable and filter-inclusion bits, neither of which an auxiliary initialisation may
        // change.
        c.Set(x + 0, (1u << 28) | (1u << 29));
        // Only three registers here, as the block has no address register for the end of field 2.
        for (uint32_t r = 1; r <= 3; ++r)
            c.Set(x + r, 0x1234);
        c.Set(x + 16, 77);  // the buffer fill, no filter register
        ASSERT_TRUE(c.card->InitAuxExtractor(3, HXR5_CHANNEL1, row.standard));

        // Registers 5, 17 to 21 and 27, which the SDI version fills with cut-off and analog
        // values, must stay 0 here.
        std::vector<uint32_t> expected(0x40, 0);
        const uint32_t* k = row.c;
        expected[0] = (1u << 28) | (1u << 29) | (uint32_t(row.progressive) << 16) | (1u << 24);
        expected[9] = Pair(k[0], k[2]);
        expected[10] = k[4];
        expected[11] = Pair(k[6], k[5]);
        // The default filter is one DID, and the three filter registers after it are written as 0.
        expected[12] = 0x02;
        expected[16] = 77;
        EXPECT_EQ(BlockRegisters(c, x), expected);
        // No probe: the inserters are untouched.
        EXPECT_EQ(c.Get(AncInserterRegister(3, 1)), 0u);
    }
}

// A standard wider than an 11-bit field reaches the 12-bit auxiliary fields whole.
TEST(CHXR5CardAncExtractor, AuxLineFieldsAreTwelveBitsWide) {
    CHXR5SimulatedCard c(kAncHDMIDevice);
    // With all bits set beforehand, the result shows exactly which ones were written. 561 is 0x231
    // and 1124 is 0x464, so 0xF464F231 is expected; 11-bit masks would also leave bits 11 and 27
    // set.
    c.Set(AuxExtractorRegister(0, 9), 0xFFFFFFFF);
    ASSERT_TRUE(c.card->InitAuxExtractor(0, HXR5_CHANNEL1, HXR5_STANDARD_1080));
    EXPECT_EQ(c.Get(AuxExtractorRegister(0, 9)), 0xF000F000u | Pair(561, 1124));
}

TEST(CHXR5CardAncExtractor, EnginesAndDevicesWithoutThemAreRefusedWithoutWrites) {
    struct Case {
        const char* device;
        const char* what;
        // Each case wraps its call in a function, so setters and getters with different arguments
        // run through the same loop.
        std::function<bool(CHXR5Card&)> call;
    };
    // Outputs for the getter cases, captured by reference; their values are not examined.
    std::set<uint8_t> dids;
    bool flag = false;
    uint32_t bytes = 0;
    uint64_t a = 0, b = 0, d = 0, e = 0;
    // The engine numbers are the first ones out of range for their kind: 4 for the SDI inputs of
    // this device and the auxiliary extractors, 8 for the SDI extractor blocks.
    const Case cases[] = {
        {kAncLegacyDevice, "no custom anc",
         [](CHXR5Card& k) { return k.InitAncExtractor(0, HXR5_CHANNEL1, HXR5_STANDARD_1080); }},
        {kAncLegacyDevice, "no custom anc", [](CHXR5Card& k) { return k.SetAncFieldOffsets(8 * kKiB, 8 * kKiB); }},
        {kAncSDIDevice, "SDI input 4 of 4",
         [](CHXR5Card& k) { return k.InitAncExtractor(4, HXR5_CHANNEL1, HXR5_STANDARD_1080); }},
        {kAncSDIDevice, "no HDMI",
         [](CHXR5Card& k) { return k.InitAuxExtractor(0, HXR5_CHANNEL1, HXR5_STANDARD_1080); }},
        {kAncHDMIDevice, "no SDI", [](CHXR5Card& k) { return k.EnableAncExtractor(0, true); }},
        {kAncSDIDevice, "extractor 8",
         [](CHXR5Card& k) { return k.SetAncExtractorComponents(8, true, true, true, true); }},
        {kAncHDMIDevice, "auxiliary extractor 4",
         [](CHXR5Card& k) { return k.SetAuxExtractorFilterInclusion(4, true); }},
        {kAncHDMIDevice, "auxiliary extractor 4", [](CHXR5Card& k) { return k.EnableAuxExtractor(4, true); }},
        {kAncSDIDevice, "which 3", [&](CHXR5Card& k) { return k.GetAncExtractorOverrun(0, flag, 3); }},
        {kAncSDIDevice, "extractor 8", [&](CHXR5Card& k) { return k.GetAncExtractorField1Bytes(8, bytes); }},
        {kAncSDIDevice, "extractor 8", [&](CHXR5Card& k) { return k.GetAncExtractorBuffers(8, a, b, d, e); }},
        {kAncSDIDevice, "extractor 8",
         [&](CHXR5Card& k) {
             return k.SetAncExtractorIgnoredDIDs(8, {1, 2});
         }},
        {kAncHDMIDevice, "auxiliary extractor 4", [&](CHXR5Card& k) { return k.GetAuxExtractorFilterDIDs(4, dids); }},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.device << ": " << t.what);
        CHXR5SimulatedCard c(t.device);
        // Marks the place in the card's record of writes, so that only writes made by the call
        // under test are counted.
        const uint64_t mark = c.Mark();
        EXPECT_FALSE(t.call(*c.card));
        EXPECT_TRUE(c.WritesSince(mark).empty());
    }
    // The components make no feature or connector test, only the block's.
    CHXR5SimulatedCard hdmi(kAncHDMIDevice);
    // Engine 7 has no SDI input on this device, yet its block exists. VANC Y and HANC Y are on,
    // which are bits 4 and 0, hence 0x11.
    EXPECT_TRUE(hdmi.card->SetAncExtractorComponents(7, true, false, true, false));
    EXPECT_EQ(hdmi.Get(AncExtractorRegister(7, 0)), 0x11u);
}

TEST(CHXR5CardAncExtractor, FieldOffsetsSizeTheRegions) {
    CHXR5SimulatedCard c(kAncSDIDevice);
    ASSERT_TRUE(c.card->SetAncFieldOffsets(8 * kKiB, 8 * kKiB));
    EXPECT_EQ(c.Get(kVRegAncField1Offset), 16 * kKiB);
    EXPECT_EQ(c.Get(kVRegAncField2Offset), 8 * kKiB);
    // A field-1 distance past 32 bits is no distance.
    EXPECT_FALSE(c.card->SetAncFieldOffsets(0xFFFFF000, 0x2000));
    EXPECT_EQ(c.Get(kVRegAncField1Offset), 16 * kKiB);
}

// Distances of 16 KiB and 8 KiB: field 1 is the 8 KiB before field 2, which ends the frame.
TEST(CHXR5CardAncExtractor, BuffersLieAtTheEndOfTheFrame) {
    // given is the size passed to the call, channelCode the size set on the channel;
    // kAncChannelFrameSize asks for the channel's size.
    struct Case {
        const char* what;
        HXR5FrameSize given;
        uint32_t channelCode;
        bool quad;
        uint64_t end;  // first byte after frame 3
    };
    // The buffers are set in frame 3, so end is four frames: 4 * 8 MiB = 32 MiB and 4 * 32 MiB =
    // 128 MiB. Quad mode turns 8 MiB into 32 MiB and so also gives 128 MiB.
    const Case cases[] = {
        {"the channel's 8 MiB", CHXR5Card::kAncChannelFrameSize, 2, false, 32 * uint64_t(kMiB)},
        {"the channel's 16 MiB", CHXR5Card::kAncChannelFrameSize, 3, false, 64 * uint64_t(kMiB)},
        {"8 MiB given, 2 MiB on the channel", HXR5_FRAMESIZE_8MB, 0, false, 32 * uint64_t(kMiB)},
        {"32 MiB given", HXR5_FRAMESIZE_32MB, 2, false, 128 * uint64_t(kMiB)},
        {"8 MiB in quad mode", CHXR5Card::kAncChannelFrameSize, 2, true, 128 * uint64_t(kMiB)},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CHXR5SimulatedCard c(kAncSDIDevice);
        ASSERT_TRUE(c.card->SetAncFieldOffsets(8 * kKiB, 8 * kKiB));
        // Set in every case, so the cases with an explicit size also prove that the channel's size
        // is ignored.
        SetChannelFrameSizeCode(c, t.channelCode);
        if (t.quad) {
            ASSERT_TRUE(c.card->SetQuadOr2SIMode(true, HXR5_CHANNEL1));
        }
        ASSERT_TRUE(c.card->SetAncExtractorField1Buffer(2, 3, HXR5_CHANNEL1, t.given));
        ASSERT_TRUE(c.card->SetAncExtractorField2Buffer(2, 3, HXR5_CHANNEL1, t.given));
        uint64_t f1Start = 0, f1End = 0, f2Start = 0, f2End = 0;
        ASSERT_TRUE(c.card->GetAncExtractorBuffers(2, f1Start, f1End, f2Start, f2End));
        EXPECT_EQ(f1Start, t.end - 16 * kKiB);
        // The ends are inclusive, hence the minus 1: field 1 stops one byte before field 2 starts.
        EXPECT_EQ(f1End, t.end - 8 * kKiB - 1);
        EXPECT_EQ(f2Start, t.end - 8 * kKiB);
        EXPECT_EQ(f2End, t.end - 1);
    }
}

TEST(CHXR5CardAncExtractor, AuxBuffersReportFieldTwoAsLongAsFieldOne) {
    CHXR5SimulatedCard c(kAncHDMIDevice);
    ASSERT_TRUE(c.card->SetAncFieldOffsets(8 * kKiB, 8 * kKiB));
    SetChannelFrameSizeCode(c, 2);
    ASSERT_TRUE(c.card->SetAuxExtractorField1Buffer(1, 3));
    ASSERT_TRUE(c.card->SetAuxExtractorField2Buffer(1, 3));
    const uint64_t end = 32 * uint64_t(kMiB);
    // Registers 1 to 3 are checked directly, because the getter calculates its last value and
    // could not show what was written.
    EXPECT_EQ(c.Get(AuxExtractorRegister(1, 1)), end - 16 * kKiB);
    EXPECT_EQ(c.Get(AuxExtractorRegister(1, 2)), end - 8 * kKiB - 1);
    EXPECT_EQ(c.Get(AuxExtractorRegister(1, 3)), end - 8 * kKiB);
    EXPECT_EQ(c.Get(AuxExtractorRegister(1, 4)), 0u);  // no field-2 end register
    uint64_t f1Start = 0, f1End = 0, f2Start = 0, f2End = 0;
    ASSERT_TRUE(c.card->GetAuxExtractorBuffers(1, f1Start, f1End, f2Start, f2End));
    // Start of field 2 plus the 8 KiB length of field 1, minus 1 for the inclusive end; in total
    // end - 1, the last byte of the frame.
    EXPECT_EQ(f2End, end - 8 * kKiB + 8 * kKiB - 1);
}

// Each refusal leaves the engine's addresses as they were.
TEST(CHXR5CardAncExtractor, BuffersOutsideTheFrameOrTheMemoryAreRefused) {
    struct Case {
        const char* what;
        uint32_t distance1, distance2;
        uint32_t channelCode;
        uint32_t frame;
        // The fields are judged separately, because field 2 is checked against its own distance
        // only and can be accepted where field 1 is refused.
        bool field1, field2;  // expected results
    };
    // Taken from the card so that the cases hit the exact edge of its memory: frame frames - 1 is
    // the last that fits, and frames is the first that does not.
    const uint32_t frames = CHXR5SimulatedCard(kAncSDIDevice).card->GetNumFrameBuffers();  // of 8 MiB
    // A field 1 distance of 8 MiB + 8 KiB is longer than the 8 MiB frame, while field 2 at 8 KiB
    // still fits. Frame 0xFFFFFFFF would end at 2^55, which 32-bit arithmetic would have wrapped
    // to a small address.
    const Case cases[] = {
        {"a 2 MiB frame size", 16 * kKiB, 8 * kKiB, 0, 3, false, false},
        {"field 1 reaching past the frame's start", 8 * kMiB + 8 * kKiB, 8 * kKiB, 2, 3, false, true},
        {"field 2 past the frame's start", 9 * kMiB, 8 * kMiB + kKiB, 2, 3, false, false},
        {"field 2 starting before field 1", 8 * kKiB, 16 * kKiB, 2, 3, false, true},
        {"the last frame", 16 * kKiB, 8 * kKiB, 2, frames - 1, true, true},
        {"a frame past the memory", 16 * kKiB, 8 * kKiB, 2, frames, false, false},
        {"a frame number past 32 bits of address", 16 * kKiB, 8 * kKiB, 2, 0xFFFFFFFF, false, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CHXR5SimulatedCard c(kAncSDIDevice);
        // Written straight into the registers, since SetAncFieldOffsets adds the sizes and so
        // cannot produce a field 1 distance smaller than that of field 2.
        c.Set(kVRegAncField1Offset, t.distance1);
        c.Set(kVRegAncField2Offset, t.distance2);
        SetChannelFrameSizeCode(c, t.channelCode);
        const uint64_t mark = c.Mark();
        EXPECT_EQ(c.card->SetAncExtractorField1Buffer(0, t.frame), t.field1);
        EXPECT_EQ(c.card->SetAncExtractorField2Buffer(0, t.frame), t.field2);
        // An accepted SDI field writes its start and its end, two registers; a refused one must
        // write none, not even the start.
        const uint32_t writes = uint32_t(t.field1) * 2 + uint32_t(t.field2) * 2;
        EXPECT_EQ(c.WritesSince(mark).size(), writes);
    }
    CHXR5SimulatedCard hdmi(kAncHDMIDevice);
    hdmi.Set(kVRegAncField1Offset, 16 * kKiB);
    SetChannelFrameSizeCode(hdmi, 0);
    EXPECT_FALSE(hdmi.card->SetAuxExtractorField1Buffer(0, 3));
    EXPECT_FALSE(hdmi.card->SetAuxExtractorField2Buffer(0, 3));
    // The explicit 16 MiB replaces the channel's unusable 2 MiB, so the call refused just above
    // now succeeds.
    EXPECT_TRUE(hdmi.card->SetAuxExtractorField2Buffer(0, 3, HXR5_CHANNEL1, HXR5_FRAMESIZE_16MB));
}

TEST(CHXR5CardAncExtractor, IgnoredDIDsKeepTheTwentyLowest) {
    CHXR5SimulatedCard c(kAncSDIDevice);
    std::set<uint8_t> dids;
    // Twenty-two DIDs, 0x10 to 0x25, two more than the list has room for.
    for (uint8_t did = 0x10; did < 0x10 + 22; ++did)
        dids.insert(did);
    ASSERT_TRUE(c.card->SetAncExtractorIgnoredDIDs(3, dids));
    const uint32_t first = AncExtractorRegister(3, 12);
    EXPECT_EQ(c.Get(first + 0), 0x13121110u);
    EXPECT_EQ(c.Get(first + 4), 0x23222120u);
    EXPECT_EQ(c.Get(first + 5), 0u);  // the analog start line is no DID register
    std::set<uint8_t> read;
    ASSERT_TRUE(c.card->GetAncExtractorIgnoredDIDs(3, read));
    // 0x24 and 0x25 are the two highest and were dropped, though the set call reported success.
    dids.erase(0x24);
    dids.erase(0x25);
    EXPECT_EQ(read, dids);

    // A short list clears the places after it; DID 0 marks an empty place.
    ASSERT_TRUE(c.card->SetAncExtractorIgnoredDIDs(3, {0x00, 0x41, 0x42}));
    EXPECT_EQ(c.Get(first), 0x4241u);
    EXPECT_EQ(c.Get(first + 1), 0u);
    // 0x61 stands alone in the third byte of a later register. It must still be found, so reading
    // may not stop at the first empty place.
    c.Set(first + 2, 0x00610000);
    ASSERT_TRUE(c.card->GetAncExtractorIgnoredDIDs(3, read));
    EXPECT_EQ(read, (std::set<uint8_t>{0x41, 0x42, 0x61}));
}

TEST(CHXR5CardAncExtractor, AuxFilterHoldsSixteenDIDs) {
    CHXR5SimulatedCard c(kAncHDMIDevice);
    std::set<uint8_t> dids;
    // Seventeen DIDs, 0x80 to 0x90, one more than fits; 0x90 is the one left out.
    for (uint8_t did = 0x80; did < 0x80 + 17; ++did)
        dids.insert(did);
    // The register right after the filter. A fifth DID register, as the SDI block has, would
    // overwrite the 55.
    c.Set(AuxExtractorRegister(2, 16), 55);
    ASSERT_TRUE(c.card->SetAuxExtractorFilterDIDs(2, dids));
    EXPECT_EQ(c.Get(AuxExtractorRegister(2, 12)), 0x83828180u);
    EXPECT_EQ(c.Get(AuxExtractorRegister(2, 15)), 0x8F8E8D8Cu);
    EXPECT_EQ(c.Get(AuxExtractorRegister(2, 16)), 55u);
    std::set<uint8_t> read;
    ASSERT_TRUE(c.card->GetAuxExtractorFilterDIDs(2, read));
    dids.erase(0x90);
    EXPECT_EQ(read, dids);

    bool inclusion = false;
    ASSERT_TRUE(c.card->SetAuxExtractorFilterInclusion(2, true));
    // The control register was 0 before, so this also shows that no other bit is set along with
    // bit 29.
    EXPECT_EQ(c.Get(AuxExtractorRegister(2, 0)), 1u << 29);
    ASSERT_TRUE(c.card->GetAuxExtractorFilterInclusion(2, inclusion));
    EXPECT_TRUE(inclusion);
}

TEST(CHXR5CardAncExtractor, FieldBytesAndOverruns) {
    struct Case {
        uint32_t usage;
        bool ok;
        uint32_t bytes;
    };
    // The count is the low 24 bits. Bit 28 marks an overrun, for which the call fails and the
    // count must read 0 although the register holds 0x10.
    const Case cases[] = {
        {0x123456, true, 0x123456},
        {0x0F000010, true, 0x10},  // bits 24-27 are no count
        {0x10000010, false, 0},    // overrun
    };
    for (const bool aux : {false, true}) {
        CHXR5SimulatedCard c(aux ? kAncHDMIDevice : kAncSDIDevice);
        // Lets the same cases run on both kinds of block, which place the usage registers at the
        // same offsets.
        auto reg = [&](uint32_t offset) {
            return aux ? AuxExtractorRegister(1, offset) : AncExtractorRegister(1, offset);
        };
        for (const Case& t : cases) {
            for (const bool field2 : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << std::hex << t.usage << (field2 ? " field 2" : " field 1") << (aux ? " aux" : ""));
                // The other field's register is 0, so reading the wrong one gives a wrong count or
                // misses the overrun.
                c.Set(reg(7), field2 ? 0 : t.usage);
                c.Set(reg(8), field2 ? t.usage : 0);
                // Neither 0 nor an expected count, so the overrun case shows that the output is
                // really reset.
                uint32_t bytes = 99;
                const bool ok = aux ? (field2 ? c.card->GetAuxExtractorField2Bytes(1, bytes)
                                              : c.card->GetAuxExtractorField1Bytes(1, bytes))
                                    : (field2 ? c.card->GetAncExtractorField2Bytes(1, bytes)
                                              : c.card->GetAncExtractorField1Bytes(1, bytes));
                EXPECT_EQ(ok, t.ok);
                EXPECT_EQ(bytes, t.bytes);
            }
        }
        // which: 0 the total, 1 field 1, 2 field 2.
        for (uint32_t which = 0; which < 3; ++which) {
            // Only the register under test has bit 28; the other two have every bit below it set,
            // so testing a wrong bit or a wrong register changes the answer.
            for (uint32_t r = 6; r <= 8; ++r)
                c.Set(reg(r), r == 6 + which ? 1u << 28 : 0x0FFFFFFF);
            for (uint32_t asked = 0; asked < 3; ++asked) {
                // Starts as the opposite of what is expected.
                bool overrun = asked != which;
                ASSERT_TRUE(aux ? c.card->GetAuxExtractorOverrun(1, overrun, asked)
                                : c.card->GetAncExtractorOverrun(1, overrun, asked));
                EXPECT_EQ(overrun, asked == which) << which << " " << asked;
            }
        }
    }
}

TEST(CHXR5CardAncExtractor, DisablingSwitchesTheComponentsOff) {
    CHXR5SimulatedCard c(kAncSDIDevice);
    // The control register of a new card has no disable bit and the initialisation does not set
    // one, so the extractor counts as enabled straight away.
    ASSERT_TRUE(c.card->InitAncExtractor(0, HXR5_CHANNEL1, HXR5_STANDARD_1080));
    const uint32_t control = AncExtractorRegister(0, 0);
    bool enabled = false;
    ASSERT_TRUE(c.card->IsAncExtractorEnabled(0, enabled));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(c.card->EnableAncExtractor(0, false));
    // The sync field at bit 24 stays, bit 28 now disables the engine, and the four component bits
    // are gone.
    EXPECT_EQ(c.Get(control), (1u << 24) | (1u << 28));
    ASSERT_TRUE(c.card->IsAncExtractorEnabled(0, enabled));
    EXPECT_FALSE(enabled);
    // Enabling touches nothing but the write-disable bit.
    ASSERT_TRUE(c.card->SetAncExtractorComponents(0, true, false, false, true));
    ASSERT_TRUE(c.card->EnableAncExtractor(0, true));
    EXPECT_EQ(c.Get(control), (1u << 24) | (1u << 4) | (1u << 8));

    CHXR5SimulatedCard hdmi(kAncHDMIDevice);
    // The same four bits are set here to show that disabling an auxiliary extractor leaves them
    // alone.
    hdmi.Set(AuxExtractorRegister(0, 0), 0x1111);
    ASSERT_TRUE(hdmi.card->EnableAuxExtractor(0, false));
    EXPECT_EQ(hdmi.Get(AuxExtractorRegister(0, 0)), 0x1111u | (1u << 28));
    ASSERT_TRUE(hdmi.card->IsAuxExtractorEnabled(0, enabled));
    EXPECT_FALSE(enabled);
}

// A failed read or write fails the call, field 2 and the DID list included.
TEST(CHXR5CardAncExtractor, FailedAccessesFailTheCall) {
    // One register fails for one kind of access, and the call that needs it must return false.
    struct Case {
        const char* what;
        uint32_t registerNumber;
        uint32_t kind;  // 1 read, 2 write
        std::function<bool(CHXR5Card&)> call;
    };
    const Case cases[] = {
        {"field-2 distance read", kVRegAncField2Offset, 1,
         [](CHXR5Card& k) { return k.SetAncExtractorField2Buffer(0, 3, HXR5_CHANNEL1, HXR5_FRAMESIZE_8MB); }},
        {"field-2 end write", AncExtractorRegister(0, 4), 2,
         [](CHXR5Card& k) { return k.SetAncExtractorField2Buffer(0, 3, HXR5_CHANNEL1, HXR5_FRAMESIZE_8MB); }},
        {"field-2 start write", AuxExtractorRegister(0, 3), 2,
         [](CHXR5Card& k) { return k.SetAuxExtractorField2Buffer(0, 3, HXR5_CHANNEL1, HXR5_FRAMESIZE_8MB); }},
        {"third DID register", AncExtractorRegister(0, 14), 2,
         [](CHXR5Card& k) {
             // Thirteen DIDs need four registers, so the failure hits the middle of a list that
             // really reaches the failing one.
             return k.SetAncExtractorIgnoredDIDs(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
         }},
        {"default DIDs of an init", AncExtractorRegister(0, 12), 2,
         [](CHXR5Card& k) { return k.InitAncExtractor(0, HXR5_CHANNEL1, HXR5_STANDARD_1080); }},
        {"the probe's read", AncInserterRegister(0, 1), 1,
         [](CHXR5Card& k) { return k.InitAncExtractor(0, HXR5_CHANNEL1, HXR5_STANDARD_1080); }},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CHXR5SimulatedCard c(t.registerNumber >= 0x1DC0 ? kAncHDMIDevice : kAncSDIDevice);
        // Valid distances, so that the buffer cases get past the range checks and reach the
        // register meant to fail.
        c.Set(kVRegAncField1Offset, 16 * kKiB);
        c.Set(kVRegAncField2Offset, 8 * kKiB);
        // Wraps the simulated card's port. The card opened on it below sees the failure, while c
        // still reaches the registers directly.
        auto port = std::make_shared<RegisterFailingPort>(c.cards.port, t.registerNumber, t.kind);
        CHXR5Card card(0, "", port);
        // Checked first, so that a false result below is not just that of a card that never
        // opened.
        ASSERT_TRUE(card.IsOpen());
        EXPECT_FALSE(t.call(card));
    }
    // The DID registers after the failed one are left alone.
    CHXR5SimulatedCard c(kAncSDIDevice);
    // Three DIDs fit in the first register, but the set call clears the rest of the list as well.
    // It fails at the third register, so the 0x77 in the fourth shows that writing stopped there.
    c.Set(AncExtractorRegister(0, 15), 0x77);
    CHXR5Card card(0, "", std::make_shared<RegisterFailingPort>(c.cards.port, AncExtractorRegister(0, 14), 2));
    EXPECT_FALSE(card.SetAncExtractorIgnoredDIDs(0, {1, 2, 3}));
    EXPECT_EQ(c.Get(AncExtractorRegister(0, 15)), 0x77u);
}
