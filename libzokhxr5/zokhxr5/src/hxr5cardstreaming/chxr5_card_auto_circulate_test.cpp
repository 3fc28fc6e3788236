// AutoCirculate control and status on a simulated card: the commands each
// operation sends (checked in the driver's trace) and its reports; a ring that
// moves on its channel's vertical interrupts through start, pause, resume,
// flush, pre-roll, status and frame stamps; the stop that an engine ignores.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "chxr5_card.h"
#include "chxr5_card_auto_circulate_test_support.h"
#include "chxr5_card_test_support.h"
#include "chxr5_transport_test_support.h"
#include "zok_report_catcher_test_support.h"

namespace {

constexpr uint32_t kOutput1 = 0;  // eOutput1: channel 1's output vertical
constexpr uint32_t kInput1 = 2;   // eInput1

class CHXR5CardAutoCirculateTest : public CHXR5CardFixture {
public:
    void SetUp() override {
        CHXR5CardFixture::SetUp();
        catcher.Enable(ZOK_DebugUnit_AutoCirculate);
    }
    // The reports' common start for a method.
    std::string Prefix(const char* method) {
        char address[32];
        std::snprintf(address, sizeof address, "%08llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(card.get())));
        return std::string(" ") + address + "::CHXR5Card::" + method + ": " + card->GetDescription();
    }
    std::vector<std::pair<uint32_t, std::string>> Texts(const char* method) {
        return catcher.TextsAfter(ZOK_DebugUnit_AutoCirculate, Prefix(method));
    }
    // The control records the driver took since the mark: {command, crosspoint, word +32, word +36, byte +44}.
    std::vector<std::vector<uint32_t>> Controls(uint64_t mark) {
        std::vector<std::vector<uint32_t>> seen;
        for (const HXR5SimTraceEntry& e : TraceSince(mark))
            if (e.controlCode == kAutoCirculateCode)
                seen.push_back({HXR5SimTraceWord(e, 24), HXR5SimTraceWord(e, 28), HXR5SimTraceWord(e, 32),
                                HXR5SimTraceWord(e, 36), uint32_t(e.request[44])});
        return seen;
    }
    void InitRing(HXR5Crosspoint crosspoint, uint32_t first, uint32_t last) {
        ASSERT_TRUE(InitACRing(*card, crosspoint, first, last));
    }
    void Fire(uint32_t kind, int times = 1) {
        for (int i = 0; i < times; ++i) {
            bool delivered = false;
            ASSERT_EQ(sim->FireInterrupt(kind, delivered), 0u);
        }
    }
    // The engine's ignore-stop fault.
    void IgnoreStops(bool on) {
        HXR5SimCard::Guard guard(*sim);
        sim->Shared().ignoreStop = on ? 1 : 0;
    }
    HXR5AutoCirculateStatusMessage Status(uint32_t channel) {
        HXR5AutoCirculateStatusMessage status;
        EXPECT_TRUE(card->AutoCirculateGetStatus(channel, status));
        return status;
    }

    ZOKReportCatcher catcher;
};

// Each simple command on a channel in display mode (output crosspoint) and in
// capture mode (input crosspoint), with its arguments and its report.
TEST_F(CHXR5CardAutoCirculateTest, SimpleCommandsCarryTheirArgumentsToTheChannelsCrosspoint) {
    ASSERT_TRUE(card->SetMode(HXR5_CHANNEL2, HXR5_MODE_CAPTURE));
    InitRing(HXR5CROSSPOINT_CHANNEL1, 0, 3);
    InitRing(HXR5CROSSPOINT_INPUT2, 4, 7);
    struct Row {
        const char* what;
        std::function<bool()> call;
        std::vector<uint32_t> record;  // command, crosspoint, +32, +36, +44
        const char* method;
        std::string text;
    };
    const Row rows[] = {
        {"start now",
         [&] { return card->AutoCirculateStart(0); },
         {1, 0, 0, 0, 0},
         "AutoCirculateStart",
         ": Started Ch1"},
        {"pause", [&] { return card->AutoCirculatePause(0); }, {3, 0, 0, 0, 0}, "AutoCirculatePause", ": Paused Ch1"},
        {"resume",
         [&] { return card->AutoCirculateResume(0, true); },
         {3, 0, 0, 0, 1},
         "AutoCirculateResume",
         ": Resumed Ch1"},
        {"flush, clearing",
         [&] { return card->AutoCirculateFlush(0, true); },
         {6, 0, 0, 0, 0},
         "AutoCirculateFlush",
         ": Flushed Ch1, cleared drop count"},
        {"flush, keeping",
         [&] { return card->AutoCirculateFlush(0, false); },
         {6, 0, 0, 0, 0},
         "AutoCirculateFlush",
         ": Flushed Ch1, retained drop count"},
        {"pre-roll",
         [&] { return card->AutoCirculatePreRoll(0, 3); },
         {7, 0, 3, 0, 0},
         "AutoCirculatePreRoll",
         ": Prerolled 3 frame(s) on Ch1"},
        {"start at a time, capture",
         [&] { return card->AutoCirculateStart(1, 0x0000000100000002); },
         {10, 3, 1, 2, 0},
         "AutoCirculateStart",
         ": Started Ch2"},
    };
    for (const Row& row : rows) {
        const uint64_t mark = TraceMark();
        const size_t before = Texts(row.method).size();
        EXPECT_TRUE(row.call()) << row.what;
        EXPECT_EQ(Controls(mark), std::vector<std::vector<uint32_t>>{row.record}) << row.what;
        const auto texts = Texts(row.method);
        ASSERT_EQ(texts.size(), before + 1) << row.what;
        EXPECT_EQ(texts.back(), std::make_pair(uint32_t(ZOK_DebugSeverity_Info), row.text)) << row.what;
    }

    // The local driver takes no active-frame command; the pause of a channel
    // without a ring is refused by the driver.
    EXPECT_FALSE(card->AutoCirculateSetActiveFrame(0, 2));
    EXPECT_EQ(
        Texts("AutoCirculateSetActiveFrame").back(),
        std::make_pair(uint32_t(ZOK_DebugSeverity_Error), std::string(": Failed to set active frame to 2 on Ch1")));
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultControlCode, kAutoCirculateCode, EIO, 1), 0u);
    EXPECT_FALSE(card->AutoCirculatePreRoll(0, -2));
    EXPECT_EQ(Texts("AutoCirculatePreRoll").back(),
              std::make_pair(uint32_t(ZOK_DebugSeverity_Error), std::string(": Failed to preroll -2 frame(s) on Ch1")));

    // A channel above 7 and a closed card: false, nothing sent, nothing said.
    const uint64_t mark = TraceMark();
    const size_t reports = catcher.Reports().size();
    EXPECT_FALSE(card->AutoCirculateStart(8));
    EXPECT_FALSE(card->AutoCirculateStop(8));
    EXPECT_FALSE(card->AutoCirculatePause(9));
    CHXR5Card closed;
    HXR5AutoCirculateStatusMessage status(HXR5CROSSPOINT_CHANNEL3);
    status.fState = 2;
    EXPECT_FALSE(closed.AutoCirculateGetStatus(0, status));
    EXPECT_EQ(status.fCrosspoint, uint32_t(HXR5CROSSPOINT_INVALID));
    EXPECT_EQ(status.fState, 0u);
    EXPECT_FALSE(closed.AutoCirculateFlush(0));
    EXPECT_TRUE(TraceSince(mark).empty());
    EXPECT_EQ(catcher.Reports().size(), reports);
}

// A ring of frames 4-7 on channel 1's output moves on the output vertical:
// start, pause holds it, resume, pre-roll used up, flush, status and stamps.
TEST_F(CHXR5CardAutoCirculateTest, RingRunsOnTheSimulatedEngine) {
    InitRing(HXR5CROSSPOINT_CHANNEL1, 4, 7);
    ASSERT_TRUE(card->AutoCirculatePreRoll(0, 2));
    ASSERT_TRUE(card->AutoCirculateStart(0));
    Fire(kOutput1, 3);
    Fire(kInput1);  // the input vertical moves only input rings
    HXR5AutoCirculateStatusMessage status = Status(0);
    EXPECT_EQ(status.fCrosspoint, uint32_t(HXR5CROSSPOINT_CHANNEL1));
    EXPECT_EQ(status.fState, 2u);
    EXPECT_EQ(status.fStartFrame, 4u);
    EXPECT_EQ(status.fEndFrame, 7u);
    EXPECT_EQ(status.fWord48, 7u) << "active frame";
    EXPECT_EQ(status.fWords56[1], 0u) << "pre-roll used up";
    EXPECT_EQ(status.fWords56[3], 3u) << "frames processed";
    EXPECT_EQ(status.fWords56[4], 1u) << "frames dropped: the third had nothing to play";

    ASSERT_TRUE(card->AutoCirculatePause(0));
    Fire(kOutput1, 2);
    EXPECT_EQ(Status(0).fWord48, 7u) << "paused";
    ASSERT_TRUE(card->AutoCirculateResume(0));
    Fire(kOutput1);
    EXPECT_EQ(Status(0).fWord48, 4u) << "wrapped to the first frame";
    ASSERT_TRUE(card->AutoCirculateFlush(0, true));
    EXPECT_EQ(Status(0).fWords56[2], 1u) << "flushes";

    // The frame stamps: frame 4 became active at the last interrupt, frame 7
    // at the one before; a frame outside the ring has none.
    HXR5FrameStamp four;
    ASSERT_TRUE(card->AutoCirculateGetFrameStamp(0, 4, four));
    HXR5FrameStamp seven;
    ASSERT_TRUE(card->AutoCirculateGetFrameStamp(0, 7, seven));
    EXPECT_GT(four.fWords48[0], seven.fWords48[0]);
    EXPECT_GE(four.fWords48[1], four.fWords48[0]) << "the clock now";
    EXPECT_EQ(four.fWords48[2], 4u) << "frames processed";
    EXPECT_EQ(four.fWord80, 4u) << "active frame";
    CHXR5Card::ACFrameStampRecord record{};
    ASSERT_TRUE(card->GetFrameStamp(HXR5CROSSPOINT_CHANNEL1, 7, record));
    uint64_t commandFormTime = 0;
    std::memcpy(&commandFormTime, record.data() + 24, 8);
    EXPECT_EQ(commandFormTime, seven.fWords48[0]) << "the command form reads the same stamp";
    HXR5FrameStamp outside;
    ASSERT_TRUE(card->AutoCirculateGetFrameStamp(0, 9, outside));
    EXPECT_EQ(outside.fWords48[0], 0u);

    // The command-form status reads the ring too.
    CHXR5Card::ACStatusRecord ac{};
    ASSERT_TRUE(card->GetAC(HXR5CROSSPOINT_CHANNEL1, ac));
    uint32_t words[4] = {};
    std::memcpy(words, ac.data(), sizeof words);
    EXPECT_EQ(std::vector<uint32_t>(words, words + 4), (std::vector<uint32_t>{0, 2, 4, 7}));
}

TEST_F(CHXR5CardAutoCirculateTest, StartAtATimeWaitsForTheTime) {
    InitRing(HXR5CROSSPOINT_CHANNEL1, 0, 3);
    ASSERT_TRUE(card->AutoCirculateStart(0, int64_t(HXR5SimCard::NowNs() + 3600ull * 1000000000ull)));
    Fire(kOutput1, 2);
    EXPECT_EQ(Status(0).fWords56[3], 0u) << "nothing passes before the start time";
    EXPECT_NE(Status(0).fWords56[0], 0u) << "the start time is in the status";
}

// A stop goes to both crosspoints; one field later the status shows the ring
// idle and the stop is reported once.
TEST_F(CHXR5CardAutoCirculateTest, StopIsConfirmedByTheStatus) {
    InitRing(HXR5CROSSPOINT_CHANNEL1, 0, 3);
    ASSERT_TRUE(card->AutoCirculateStart(0));
    const uint64_t mark = TraceMark();
    EXPECT_TRUE(card->AutoCirculateStop(0));
    EXPECT_EQ(Controls(mark), (std::vector<std::vector<uint32_t>>{{2, 2, 0, 0, 0}, {2, 0, 0, 0, 0}}))
        << "input crosspoint first, then output";
    EXPECT_EQ(Texts("AutoCirculateStop"),
              (std::vector<std::pair<uint32_t, std::string>>{{ZOK_DebugSeverity_Info, ": Stopped Ch1"}}));
    EXPECT_TRUE(Status(0).IsIdle());
}

// The engine takes the stop and keeps running: one field wait, the retry
// warning, then the abort, which stops it.
TEST_F(CHXR5CardAutoCirculateTest, IgnoredStopIsRetriedAsAbortAfterOneField) {
    InitRing(HXR5CROSSPOINT_CHANNEL1, 0, 3);
    ASSERT_TRUE(card->AutoCirculateStart(0));
    IgnoreStops(true);
    ASSERT_TRUE(card->SubscribeOutputVerticalEvent(HXR5_CHANNEL1));
    ASSERT_EQ(sim->SetTicker(kOutput1, 5000000), 0u);  // 5 ms fields
    uint32_t waitsBefore = 0;
    ASSERT_TRUE(card->GetOutputVerticalEventCount(waitsBefore));
    const uint64_t mark = TraceMark();
    EXPECT_TRUE(card->AutoCirculateStop(0));
    uint32_t waitsAfter = 0;
    ASSERT_TRUE(card->GetOutputVerticalEventCount(waitsAfter));
    ASSERT_EQ(sim->SetTicker(kOutput1, 0), 0u);
    EXPECT_GE(waitsAfter - waitsBefore, 1u) << "the stop waited for the field";
    EXPECT_LE(waitsAfter - waitsBefore, 2u) << "one field wait: a vertical, and one more for field 0";
    EXPECT_EQ(Controls(mark),
              (std::vector<std::vector<uint32_t>>{{2, 2, 0, 0, 0}, {2, 0, 0, 0, 0}, {9, 2, 0, 0, 0}, {9, 0, 0, 0, 0}}));
    EXPECT_EQ(Texts("AutoCirculateStop"),
              (std::vector<std::pair<uint32_t, std::string>>{
                  {ZOK_DebugSeverity_Warning, ": Failed to stop Ch1 -- retrying with ABORT"},
                  {ZOK_DebugSeverity_Info, ": Aborted Ch1"}}));
    EXPECT_TRUE(Status(0).IsIdle());
    IgnoreStops(false);
}

// A stop whose status cannot be read is not taken as done: it is aborted.
// When both crosspoints refuse, the stop fails.
TEST_F(CHXR5CardAutoCirculateTest, UnconfirmedOrRefusedStopNeverReportsStopped) {
    InitRing(HXR5CROSSPOINT_CHANNEL1, 0, 3);
    ASSERT_TRUE(card->AutoCirculateStart(0));
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultMessage, HXR5_TYPE_AC_STATUS, EIO, 1), 0u);
    const uint64_t mark = TraceMark();
    EXPECT_TRUE(card->AutoCirculateStop(0));
    EXPECT_EQ(Controls(mark).size(), 4u) << "stop, stop, abort, abort";
    auto texts = Texts("AutoCirculateStop");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].second, ": Failed to stop Ch1 -- retrying with ABORT");
    EXPECT_EQ(texts[1].second, ": Aborted Ch1");

    ASSERT_EQ(sim->AddFault(kHXR5SimFaultControlCode, kAutoCirculateCode, EIO, 0), 0u);
    EXPECT_FALSE(card->AutoCirculateStop(0));
    EXPECT_EQ(Texts("AutoCirculateStop").back(),
              std::make_pair(uint32_t(ZOK_DebugSeverity_Error), std::string(": Failed to stop Ch1")));
    EXPECT_FALSE(card->AutoCirculateStop(0, true)) << "nor does an abort both refuse";
}

TEST_F(CHXR5CardAutoCirculateTest, StopOfASetTriesEveryMember) {
    InitRing(HXR5CROSSPOINT_CHANNEL1, 0, 3);
    InitRing(HXR5CROSSPOINT_CHANNEL3, 8, 11);
    ASSERT_TRUE(card->AutoCirculateStart(0));
    ASSERT_TRUE(card->AutoCirculateStart(2));
    EXPECT_FALSE(card->AutoCirculateStop(HXR5ChannelSet{HXR5_CHANNEL1, HXR5_CHANNEL3, HXR5_CHANNEL_INVALID}, true));
    EXPECT_TRUE(Status(0).IsIdle());
    EXPECT_TRUE(Status(2).IsIdle()) << "the failing member does not stop the others";
    EXPECT_TRUE(card->AutoCirculateStop(HXR5ChannelSet{}));
}

}  // namespace
