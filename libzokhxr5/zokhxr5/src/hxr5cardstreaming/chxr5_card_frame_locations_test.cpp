// Where frames and ancillary regions lie in simulated cards' frame memory:
// frame offsets and sizes by frame-size code, override and quad factors, each
// address mapped back to its frame, and the ancillary regions at the end of
// channel 1's frame with the driver-version gate and the shared-distance warning.
#include <gtest/gtest.h>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "hxr5_hex.h"
#include "zok_report_catcher_test_support.h"

namespace {

constexpr uint32_t kOverride = 1u << 29;  // kRegCh1Control

uint32_t DriverVersion(uint32_t major, uint32_t minor) { return major << 22 | minor << 16; }

TEST(CardFrameLocationsTest, OffsetsAndSizesMapBackToTheirFrames) {
    struct Row {
        const char* device;
        uint32_t ch1Control, globalControl2, globalControl3;
        HXR5Channel channel;
        uint16_t frame;
        uint64_t size;
        bool quadOr2SI, quadQuad;
    };
    const Row rows[] = {
        // Devices with frame-size factors: 2, 4, 8 or 16 MiB, four times in quad mode.
        {"0x10518400", SizeCode(1), 0, 0, HXR5_CHANNEL1, 3, 4 * kMiB, false, false},
        {"0x10518400", SizeCode(0), 0, 0, HXR5_CHANNEL2, 7, 2 * kMiB, false, false},
        {"0x10518400", SizeCode(2), kQuad14, 0, HXR5_CHANNEL1, 2, 32 * kMiB, true, false},
        {"0x10518400", SizeCode(3), kQuad14, 0, HXR5_CHANNEL1, 1, 64 * kMiB, true, false},
        // Without independent channels channel 5 has channel 1's quad mode; with them its own.
        {"0x10518400", SizeCode(1), kQuad14, 0, HXR5_CHANNEL5, 5, 16 * kMiB, true, false},
        {"0x10518400", SizeCode(1), kQuad14 | kIndependent, 0, HXR5_CHANNEL5, 5, 4 * kMiB, false, false},
        // Quad-quad: sixteen times.
        {"0x10798402", SizeCode(0), kQuad14, kQuadQuad12, HXR5_CHANNEL1, 2, 32 * kMiB, true, true},
        // Frame-size override without the factors: the code's size only when set.
        {"0x10294700", SizeCode(3) | kOverride, 0, 0, HXR5_CHANNEL1, 2, 16 * kMiB, false, false},
        {"0x10294700", SizeCode(3), 0, 0, HXR5_CHANNEL1, 2, 8 * kMiB, false, false},
        // Neither: the device's 8 MiB frame for channel 1's 1920x1080 frames.
        {"0x10266400", SizeCode(3) | kOverride, 0, 0, HXR5_CHANNEL1, 9, 8 * kMiB, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.device) + " control " + HXR5Hex8(r.ch1Control) + " channel " +
                     std::to_string(r.channel + 1));
        CHXR5SimulatedCard sim(r.device);
        sim.Set(kRegCh1Control, r.ch1Control);
        sim.Set(kRegGlobalControl2, r.globalControl2);
        sim.Set(kRegGlobalControl3, r.globalControl3);

        uint32_t frameBytes = 1;
        bool independent = true, quadOr2SI = !r.quadOr2SI, quadQuad = !r.quadQuad, quadFrame = false, twoSI = true;
        uint64_t offset = 1, size = 1;
        ASSERT_TRUE(sim.card->GetFrameInfo(r.frame, r.channel, frameBytes, independent, quadOr2SI, quadQuad, quadFrame,
                                           twoSI, offset, size));
        EXPECT_EQ(size, r.size);
        EXPECT_EQ(offset, r.frame * r.size);
        EXPECT_EQ(quadOr2SI, r.quadOr2SI);
        EXPECT_EQ(quadQuad, r.quadQuad);
        EXPECT_EQ(independent, (r.globalControl2 & kIndependent) != 0);
        if (std::string(r.device) == "0x10518400") {  // quad squares, no 2SI: filled in quad mode only
            EXPECT_EQ(quadFrame, r.quadOr2SI);
            EXPECT_EQ(twoSI, false);
        }
        uint64_t offset2 = 0, size2 = 0;
        ASSERT_TRUE(sim.card->GetFrameOffsetAndSize(r.frame, r.channel, offset2, size2));
        EXPECT_EQ(offset2, offset);
        EXPECT_EQ(size2, size);

        // Every address of the frame maps back to it, the next one to the next frame.
        for (const auto& [address, expected] : {std::pair<uint64_t, uint32_t>{offset, r.frame},
                                                {offset + size - 1, r.frame},
                                                {offset + size, r.frame + 1u}}) {
            uint16_t frame = 0xFFFF;
            ASSERT_TRUE(sim.card->GetFrameNumberForAddress(address, frame, r.channel));
            EXPECT_EQ(frame, expected) << "address " << address;
        }
    }
}

TEST(CardFrameLocationsTest, FrameSizeFieldReadFailureCountsAsTwoMiB) {
    CHXR5SimulatedCard tibu4("0x10518400");
    tibu4.Set(kRegCh1Control, SizeCode(3));
    ASSERT_EQ(tibu4.sim->AddFault(kHXR5SimFaultRegister, kRegCh1Control, EIO, 0), 0u);
    uint64_t offset = 0, size = 0;
    EXPECT_TRUE(tibu4.card->GetFrameOffsetAndSize(4, HXR5_CHANNEL1, offset, size));
    EXPECT_EQ(size, 2 * kMiB);
    EXPECT_EQ(offset, 8 * kMiB);
}

class CardAncRegionsTest : public ::testing::Test {
public:
    void SetUpCard(const char* device, uint32_t sizeCode) {
        card = std::make_unique<CHXR5SimulatedCard>(device);
        card->Set(kRegCh1Control, SizeCode(sizeCode));
    }
    void Distances(uint32_t f1, uint32_t f2, uint32_t m1, uint32_t m2) {
        card->Set(kVRegAncField1Offset, f1);
        card->Set(kVRegAncField2Offset, f2);
        card->Set(kVRegMonAncField1Offset, m1);
        card->Set(kVRegMonAncField2Offset, m2);
    }
    // (result, offset, size) of a region.
    struct Answer {
        bool ok;
        uint32_t offset, size;
        bool operator==(const Answer&) const = default;
    };
    Answer Region(HXR5AncRegion region) {
        Answer a{false, 1, 1};
        a.ok = card->card->GetAncRegionOffsetAndSize(a.offset, a.size, region);
        return a;
    }
    std::unique_ptr<CHXR5SimulatedCard> card;
};

std::ostream& operator<<(std::ostream& out, const CardAncRegionsTest::Answer& a) {
    return out << (a.ok ? "true" : "false") << " offset " << a.offset << " size " << a.size;
}

TEST_F(CardAncRegionsTest, FieldsAtTheEndOfAnEightMiBFrame) {
    SetUpCard("0x10518400", 2);  // 8 MiB
    Distances(16 * kKiB, 8 * kKiB, 0, 0);
    EXPECT_EQ(Region(HXR5_AncRgn_Field1), (Answer{true, 8 * kMiB - 16 * kKiB, 8 * kKiB}));
    EXPECT_EQ(Region(HXR5_AncRgn_Field2), (Answer{true, 8 * kMiB - 8 * kKiB, 8 * kKiB}));
    EXPECT_EQ(Region(HXR5_AncRgn_All), (Answer{true, 8 * kMiB - 16 * kKiB, 16 * kKiB}));
    EXPECT_EQ(Region(HXR5_AncRgn_MonField1), (Answer{false, 0, 0})) << "no distance";
    EXPECT_EQ(Region(HXR5AncRegion(4)), (Answer{false, 0, 0}));

    uint32_t distance = 1;
    EXPECT_TRUE(card->card->GetAncRegionOffsetFromEnd(distance, HXR5_AncRgn_All));
    EXPECT_EQ(distance, 16 * kKiB);
    EXPECT_FALSE(card->card->GetAncRegionOffsetFromEnd(distance, HXR5_AncRgn_MonField2));
    EXPECT_EQ(distance, 0u);

    // The frame-size code cannot be read: nothing is answered.
    ASSERT_EQ(card->sim->AddFault(kHXR5SimFaultRegister, kRegCh1Control, EIO, 0), 0u);
    EXPECT_EQ(Region(HXR5_AncRgn_All), (Answer{false, 0, 0}));
}

TEST_F(CardAncRegionsTest, MonitorRegionsNeedDriverFifteenThree) {
    struct Row {
        uint32_t version;
        bool read;
    };
    const Row rows[] = {
        {DriverVersion(15, 2), false},
        {DriverVersion(15, 3), true},
        {DriverVersion(16, 0), true},
        {0, true},  // the driver reports no version
    };
    for (const char* device : {"0x10518400", "0x10710851"}) {
        SetUpCard(device, 2);
        Distances(16 * kKiB, 8 * kKiB, 64 * kKiB, 32 * kKiB);
        const bool uxip2110 = std::string(device) == "0x10710851";
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(device) + " driver " + HXR5Hex8(r.version));
            card->Set(kVRegDriverVersion, r.version);
            uint32_t distance = 1;
            EXPECT_EQ(card->card->GetAncRegionOffsetFromEnd(distance, HXR5_AncRgn_MonField1), r.read);
            EXPECT_EQ(distance, r.read ? 64 * kKiB : 0);
            // Only the IP 2110 device counts the monitor regions into the whole.
            EXPECT_TRUE(card->card->GetAncRegionOffsetFromEnd(distance, HXR5_AncRgn_All));
            EXPECT_EQ(distance, r.read && uxip2110 ? 64 * kKiB : 16 * kKiB);
            // Monitor field 2 reaches from 32 KiB back to field 1 at 16 KiB.
            EXPECT_EQ(Region(HXR5_AncRgn_MonField2),
                      r.read ? (Answer{true, 8 * kMiB - 32 * kKiB, 16 * kKiB}) : (Answer{false, 0, 0}));
        }
    }
}

TEST_F(CardAncRegionsTest, SharedDistancesAndDistancesBeyondTheFrame) {
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    reports.Enable(ZOK_DebugUnit_AncGeneric);
    SetUpCard("0x10518400", 1);  // 4 MiB
    Distances(8 * kKiB, 8 * kKiB, 0, 0);
    EXPECT_EQ(Region(HXR5_AncRgn_Field1), (Answer{true, 4 * kMiB - 8 * kKiB, 8 * kKiB}));
    EXPECT_EQ(Region(HXR5_AncRgn_Field2), (Answer{false, 0, 0})) << "field 1 owns the distance";
    std::vector<std::string> warnings;
    for (const ZOKReportCatcher::Report& r : reports.Reports())
        if (r.unit == ZOK_DebugUnit_AncGeneric && r.severity == ZOK_DebugSeverity_Warning)
            warnings.push_back(r.text);
    ASSERT_FALSE(warnings.empty());
    const std::string expected = "0x" + HXR5Hex(reinterpret_cast<uintptr_t>(card->card.get()), 16) +
                                 "::CHXR5Card::GetAncRegionOffsetAndSize: HXR5_AncRgn_Field2 and "
                                 "HXR5_AncRgn_Field1 using same offset 0x00002000";
    for (const std::string& w : warnings)
        EXPECT_EQ(w, expected);

    // A distance beyond the start of the frame is refused, not wrapped.
    Distances(5 * kMiB, 8 * kKiB, 0, 0);
    EXPECT_EQ(Region(HXR5_AncRgn_Field1), (Answer{false, 0, 0}));
    EXPECT_EQ(Region(HXR5_AncRgn_All), (Answer{false, 0, 0}));
    EXPECT_EQ(Region(HXR5_AncRgn_Field2), (Answer{true, 4 * kMiB - 8 * kKiB, 8 * kKiB}));
    // A distance of the whole frame starts at offset 0, which answers no region.
    Distances(4 * kMiB, 8 * kKiB, 0, 0);
    EXPECT_EQ(Region(HXR5_AncRgn_All), (Answer{true, 0, 4 * kMiB}));
    EXPECT_EQ(Region(HXR5_AncRgn_Field1), (Answer{false, 0, 0}));
}

TEST_F(CardAncRegionsTest, ADeviceWithoutCustomAnc) {
    SetUpCard("0x10266400", 2);
    Distances(16 * kKiB, 8 * kKiB, 0, 0);
    uint32_t distance = 1;
    EXPECT_FALSE(card->card->GetAncRegionOffsetFromEnd(distance, HXR5_AncRgn_Field1));
    EXPECT_EQ(distance, 0u);
    EXPECT_EQ(Region(HXR5_AncRgn_Field1), (Answer{false, 0, 0}));
}

}  // namespace
