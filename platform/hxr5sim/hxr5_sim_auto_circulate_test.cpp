// The simulated AutoCirculate engine: rings move on their channel's vertical
// interrupts, hold while paused, count the frames they process and drop, use
// up pre-rolls, wait for a start time, and stamp each frame with the card
// clock for the 'stmp' message and the frame-stamp record.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

#include "hxr5_frame_stamp.h"
#include "hxr5_sim_auto_circulate.h"
#include "hxr5_sim_port_test_support.h"

namespace {

// Channel 2 (index 1): output crosspoint 1 moves on kind 34 (eOutput2),
// input crosspoint 3 on kind 3 (eInput2).
constexpr uint32_t kOutputRing = 1;
constexpr uint32_t kInputRing = 3;
constexpr uint32_t kOutput2 = 34;
constexpr uint32_t kInput2 = 3;
constexpr uint32_t kOutput1 = 0;

class HXR5SimAutoCirculateTest : public HXR5SimPortFixture {
public:
    uint32_t Control(uint32_t command, uint32_t crosspoint, uint32_t a1 = 0, uint32_t a2 = 0, uint8_t b1 = 0) {
        std::vector<uint8_t> record = HXR5SimTestRecord(6, 2, 56);
        HXR5SimTestPut32(record, 24, command);
        HXR5SimTestPut32(record, 28, crosspoint);
        HXR5SimTestPut32(record, 32, a1);
        HXR5SimTestPut32(record, 36, a2);
        HXR5SimTestPut32(record, 40, 8);
        record[44] = b1;
        return Send(6, record);
    }
    // The status record's words: state, active frame, pre-roll left,
    // processed, dropped, buffer level.
    std::vector<uint64_t> Status(uint32_t crosspoint) {
        std::vector<uint8_t> record = HXR5SimTestRecord(7, 1, 112);
        HXR5SimTestPut32(record, 24, 4);
        HXR5SimTestPut32(record, 28, crosspoint);
        EXPECT_EQ(Send(7, record), 0u);
        return {HXR5SimTestGet32(record, 36), HXR5SimTestGet32(record, 48), HXR5SimTestGet64(record, 64),
                HXR5SimTestGet64(record, 80), HXR5SimTestGet64(record, 88), HXR5SimTestGet64(record, 96)};
    }
    void Fire(uint32_t kind, int times = 1) {
        for (int i = 0; i < times; ++i) {
            bool delivered = false;
            ASSERT_EQ(card->FireInterrupt(kind, delivered), 0u);
            ASSERT_TRUE(delivered);
        }
    }
    uint64_t Active(uint32_t crosspoint) { return Status(crosspoint)[1]; }
};

TEST_F(HXR5SimAutoCirculateTest, OutputRingMovesOnItsVerticalAndWraps) {
    ASSERT_EQ(Control(0, kOutputRing, 4, 6), 0u);
    Fire(kOutput2);
    EXPECT_EQ(Active(kOutputRing), 4u) << "an initialised ring does not move";
    ASSERT_EQ(Control(1, kOutputRing), 0u);
    Fire(kOutput2);
    EXPECT_EQ(Active(kOutputRing), 5u);
    Fire(kOutput2, 2);
    EXPECT_EQ(Active(kOutputRing), 4u) << "from its last frame to its first";
    Fire(kInput2);
    Fire(kOutput1);
    EXPECT_EQ(Active(kOutputRing), 4u) << "another channel's or direction's vertical";
    ASSERT_EQ(Control(3, kOutputRing, 0, 0, 0), 0u);
    Fire(kOutput2, 2);
    EXPECT_EQ(Active(kOutputRing), 4u) << "pause holds it";
    ASSERT_EQ(Control(3, kOutputRing, 0, 0, 1), 0u);
    Fire(kOutput2);
    EXPECT_EQ(Active(kOutputRing), 5u);
    // Four frames passed, none of them transferred or pre-rolled.
    EXPECT_EQ(Status(kOutputRing), (std::vector<uint64_t>{2, 5, 0, 4, 4, 0}));

    // A pre-roll plays without drops and is used up frame by frame.
    ASSERT_EQ(Control(7, kOutputRing, 2), 0u);
    EXPECT_EQ(Status(kOutputRing)[2], 2u);
    Fire(kOutput2);
    EXPECT_EQ(Status(kOutputRing), (std::vector<uint64_t>{2, 6, 1, 5, 4, 0}));
    Fire(kOutput2, 2);
    EXPECT_EQ(Status(kOutputRing), (std::vector<uint64_t>{2, 5, 0, 7, 5, 0}));

    ASSERT_EQ(Control(2, kOutputRing), 0u);
    Fire(kOutput2);
    EXPECT_EQ(Status(kOutputRing)[3], 7u) << "a stopped ring counts nothing";
    ASSERT_EQ(Control(0, kOutputRing, 4, 6), 0u);
    EXPECT_EQ(Status(kOutputRing), (std::vector<uint64_t>{1, 4, 0, 0, 0, 0})) << "an init starts the counts afresh";

    // A ring over every frame number the record can carry.
    ASSERT_EQ(Control(0, kOutputRing, 0, 0xFFFFFFFF), 0u);
    ASSERT_EQ(Control(1, kOutputRing), 0u);
    Fire(kOutput2);
    EXPECT_EQ(Active(kOutputRing), 1u);
}

TEST_F(HXR5SimAutoCirculateTest, InputRingFillsThenDropsUntilFlushed) {
    ASSERT_EQ(Control(0, kInputRing, 0, 2), 0u);
    ASSERT_EQ(Control(1, kInputRing), 0u);
    Fire(kOutput2, 3);
    EXPECT_EQ(Active(kInputRing), 0u) << "the output vertical does not move an input ring";
    Fire(kInput2, 2);
    EXPECT_EQ(Status(kInputRing), (std::vector<uint64_t>{2, 2, 0, 2, 0, 2})) << "two frames captured";
    Fire(kInput2, 2);
    EXPECT_EQ(Status(kInputRing), (std::vector<uint64_t>{2, 1, 0, 4, 2, 2})) << "a full ring drops";
    ASSERT_EQ(Control(6, kInputRing), 0u);
    Fire(kInput2);
    EXPECT_EQ(Status(kInputRing), (std::vector<uint64_t>{2, 2, 0, 5, 2, 1})) << "flushed, it captures again";
}

TEST_F(HXR5SimAutoCirculateTest, StartAtATimeWaitsForIt) {
    ASSERT_EQ(Control(0, kOutputRing, 0, 3), 0u);
    const uint64_t later = HXR5SimCard::NowNs() + 3600ull * 1000000000ull;
    ASSERT_EQ(Control(10, kOutputRing, uint32_t(later >> 32), uint32_t(later)), 0u);
    Fire(kOutput2, 2);
    EXPECT_EQ(Status(kOutputRing)[3], 0u) << "before the start time";
    // Channel 3: output crosspoint 6, vertical kind 35 (eOutput3).
    ASSERT_EQ(Control(0, 6, 0, 3), 0u);
    const uint64_t earlier = HXR5SimCard::NowNs() - 1;
    ASSERT_EQ(Control(10, 6, uint32_t(earlier >> 32), uint32_t(earlier)), 0u);
    Fire(35, 2);
    EXPECT_EQ(Status(6)[3], 2u) << "after the start time";
}

// A ticker drives the ring; frame stamps read the card clock at each frame's
// vertical, one period apart, through the 'stmp' message and the record.
TEST_F(HXR5SimAutoCirculateTest, TickerMovesTheRingAndStampsItsFrames) {
    constexpr uint64_t kPeriod = 2000000;  // 2 ms
    ASSERT_EQ(Control(0, kOutputRing, 10, 19), 0u);
    const uint64_t before = HXR5SimCard::NowNs();
    ASSERT_EQ(Control(1, kOutputRing), 0u);
    ASSERT_EQ(card->SetTicker(kOutput2, kPeriod), 0u);
    EXPECT_TRUE(ZOKWaitUntil([&] { return Status(kOutputRing)[3] >= 12; })) << "the ticker moves the ring";
    ASSERT_EQ(card->SetTicker(kOutput2, 0), 0u);
    const std::vector<uint64_t> status = Status(kOutputRing);
    const uint32_t active = uint32_t(status[1]);
    EXPECT_EQ(active, 10 + status[3] % 10) << "one frame per tick, wrapping";

    HXR5FrameStamp now;
    int64_t channel = 1;
    std::memcpy(reinterpret_cast<uint8_t*>(&now) + 32, &channel, 8);
    now.fWord40 = active;
    ASSERT_EQ(HXR5SimTestMessage(*port, handle, now), 0u);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&now);
    uint64_t stampActive = 0, clock = 0, processed = 0;
    std::memcpy(&stampActive, bytes + 48, 8);
    std::memcpy(&clock, bytes + 56, 8);
    std::memcpy(&processed, bytes + 64, 8);
    EXPECT_GT(stampActive, before);
    EXPECT_LE(stampActive, clock);
    EXPECT_EQ(processed, status[3]);

    // The frame before the active one became active one period earlier.
    const uint32_t previous = active == 10 ? 19 : active - 1;
    std::vector<uint8_t> record = HXR5SimTestRecord(8, 1, 168);
    HXR5SimTestPut32(record, 24, 5);
    HXR5SimTestPut32(record, 28, kOutputRing);
    HXR5SimTestPut32(record, 32, previous);
    ASSERT_EQ(Send(8, record), 0u);
    EXPECT_EQ(stampActive - HXR5SimTestGet64(record, 64), kPeriod);
    EXPECT_EQ(HXR5SimTestGet32(record, 96), active);

    HXR5SimTestPut32(record, 32, 3);
    ASSERT_EQ(Send(8, record), 0u);
    EXPECT_EQ(HXR5SimTestGet64(record, 64), 0u) << "a frame outside the ring has no stamp";
    channel = 8;
    std::memcpy(reinterpret_cast<uint8_t*>(&now) + 32, &channel, 8);
    EXPECT_EQ(HXR5SimTestMessage(*port, handle, now), uint32_t(EINVAL)) << "channel 9";
}

// A pre-roll needs a ring in use and leaves at most the ring's frames
// pre-rolled (a count that would leave more is refused and changes nothing);
// a negative count takes pre-rolled frames back, down to none.
TEST_F(HXR5SimAutoCirculateTest, PreRollStaysWithinTheRing) {
    EXPECT_EQ(Control(7, kOutputRing, uint32_t(INT32_MIN)), uint32_t(EPERM)) << "an idle ring";
    EXPECT_EQ(Control(7, kOutputRing, 2), uint32_t(EPERM)) << "an idle ring";
    ASSERT_EQ(Control(0, kOutputRing, 4, 7), 0u);  // frames 4-7
    struct Row {
        int32_t count;
        uint32_t error;
        uint64_t left;
    };
    const Row rows[] = {
        {3, 0, 3},  {1, 0, 4},         {1, EINVAL, 4}, {-2, 0, 2}, {INT32_MAX, EINVAL, 2},
        {-3, 0, 0}, {INT32_MIN, 0, 0}, {5, EINVAL, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Control(7, kOutputRing, uint32_t(row.count)), row.error) << row.count;
        EXPECT_EQ(Status(kOutputRing)[2], row.left) << row.count;
    }
}

}  // namespace
