/*
 * Exercises the lookups of the process-wide routing expert and the way it is first built. The
 * lookup tests take a reference in their fixture, put fixed questions about widgets, crosspoints
 * and names to the expert, and compare the answers with literal tables. The last test needs a
 * process in which no expert exists yet, because it counts constructions and listens for the
 * constructor's debug message. Each reference obtained from GetInstance is matched by one Release.
 */
#include "routing_expert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "hxr5_types_test_support.h"
#include "zok_debug.h"
#include "zok_debug_share.h"
#include "zok_memory.h"
#include "zok_report_catcher_test_support.h"

namespace {

// Holds one use of the process-wide expert for a test.
class ExpertFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The fatal form of the check matters: it leaves SetUp before a null mRef could be
        // dereferenced on the next line.
        ASSERT_TRUE(RoutingExpert::GetInstance(mRef, true));
        mExpert = mRef->expert;
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so mRef can still be null
        // here.
        if (mRef)
            mRef->Release();
    }

    RoutingExpertRef* mRef = nullptr;
    const RoutingExpert* mExpert = nullptr;
};

// TEST_F takes its suite name from the class name it is given, so this alias is what puts the
// tests below under RoutingExpertQueries.
typedef ExpertFixture RoutingExpertQueries;

TEST_F(RoutingExpertQueries, WidgetTypes) {
    const struct {
        uint32_t widget;
        uint32_t type;
    } cases[] = {
        {0, 0},           {4, 1},    {35, 29},  {59, 30}, {92, 18},  {114, 19},
        {120, 34},        {123, 34}, {128, 20}, {45, 43}, {129, 44},  // no widget
        {0xFFFFFFFF, 44},
    };
    // Values that name no widget, here 129 and 0xFFFFFFFF, must both answer with type 44 and not
    // read past the table.
    for (const auto& c : cases)
        EXPECT_EQ(mExpert->WidgetTypeOf(static_cast<HXR5WidgetID>(c.widget)), c.type) << c.widget;
}

TEST_F(RoutingExpertQueries, WidgetOfTypeOnChannel) {
    // Channels count from 0 in these rows, so the 2 in the first row means channel 3. An expected
    // widget of 129 means that nothing matches.
    const struct {
        uint32_t type;
        uint32_t channel;
        uint32_t widget;
    } cases[] = {
        {34, 2, 122},               // HDMI output v6 on channel 3
        {0, 4, 88},                 // frame buffer 5
        {0, 0, 0},    {21, 0, 36},  // the lower of the two up/down converters on channel 0
        {21, 1, 129},               // both up/down converters sit on channel 0
        {5, 7, 68},                 // 3G SDI input 8
        {36, 7, 105}, {8, 4, 60},   // the SDI monitor output is on channel 5
        {44, 0, 129},               // no type
        {0, 8, 129},                // no channel
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            mExpert->WidgetOfTypeOnChannel(static_cast<HXR5WidgetType>(c.type), static_cast<HXR5Channel>(c.channel)),
            c.widget)
            << c.type << " on " << c.channel;
    }
    // The lookup the other way, from widget to channel; a widget that doesn't exist must give the
    // invalid channel and not a real one.
    EXPECT_EQ(mExpert->WidgetChannelOf(HXR5_WgtSDIMonOut1), HXR5_CHANNEL5);
    EXPECT_EQ(mExpert->WidgetChannelOf(HXR5_WIDGET_INVALID), HXR5_CHANNEL_INVALID);
}

TEST_F(RoutingExpertQueries, WidgetCrosspoints) {
    HXR5InputCrosspointSet inputs;
    EXPECT_TRUE(mExpert->GetWidgetInputXpts(HXR5_WgtHDMIOut1v2, inputs));
    EXPECT_EQ(inputs, (HXR5InputCrosspointSet{HXR5_XptHDMIOutInput, HXR5_XptHDMIOutQ2Input, HXR5_XptHDMIOutQ3Input,
                                              HXR5_XptHDMIOutQ4Input}));
    EXPECT_TRUE(mExpert->GetWidgetInputXpts(HXR5_WgtMixer1, inputs));
    // The set still holds the HDMI answer from the call before, so exact equality also shows that
    // a query replaces old contents and doesn't add to them.
    EXPECT_EQ(inputs,
              (HXR5InputCrosspointSet{static_cast<HXR5InputCrosspointID>(84), static_cast<HXR5InputCrosspointID>(85),
                                      static_cast<HXR5InputCrosspointID>(86), static_cast<HXR5InputCrosspointID>(87)}));

    HXR5OutputCrosspointSet outputs;
    EXPECT_TRUE(mExpert->GetWidgetOutputXpts(HXR5_WgtHDMIIn1v3, outputs));
    // The eight values are four pairs that lie 128 apart, such as 65 and 193. The names test has
    // the same distance between CSC1 (5) and CSC1RGB (133).
    EXPECT_EQ(outputs, (HXR5OutputCrosspointSet{
                           static_cast<HXR5OutputCrosspointID>(23), static_cast<HXR5OutputCrosspointID>(65),
                           static_cast<HXR5OutputCrosspointID>(66), static_cast<HXR5OutputCrosspointID>(67),
                           static_cast<HXR5OutputCrosspointID>(151), static_cast<HXR5OutputCrosspointID>(193),
                           static_cast<HXR5OutputCrosspointID>(194), static_cast<HXR5OutputCrosspointID>(195)}));

    // Placeholder widgets have no crosspoints at all; a stale set is cleared.
    for (uint32_t w : {24u, 27u, 28u, 37u, 40u, 46u, 47u, 129u}) {
        const auto widget = static_cast<HXR5WidgetID>(w);
        // One entry goes into each set before each pair of calls. Without it the empty() checks
        // would pass even if the queries left their argument alone.
        inputs = {HXR5_XptFrameBuffer1Input};
        outputs = {HXR5_XptSDIIn1};
        EXPECT_FALSE(mExpert->GetWidgetInputXpts(widget, inputs)) << w;
        EXPECT_FALSE(mExpert->GetWidgetOutputXpts(widget, outputs)) << w;
        EXPECT_TRUE(inputs.empty()) << w;
        EXPECT_TRUE(outputs.empty()) << w;
    }
    // Outputs only, inputs only.
    EXPECT_FALSE(mExpert->GetWidgetInputXpts(HXR5_WgtSDIIn1, inputs));
    EXPECT_FALSE(mExpert->GetWidgetOutputXpts(HXR5_WgtSDIOut1, outputs));
}

TEST_F(RoutingExpertQueries, WidgetsOfAnOutput) {
    HXR5WidgetSet widgets;
    EXPECT_TRUE(mExpert->GetOutputXptWidgets(HXR5_XptHDMIIn1, widgets));
    // One crosspoint can belong to several widgets, which is why the answer is a set: five HDMI
    // input widgets share this output.
    EXPECT_EQ(widgets, (HXR5WidgetSet{HXR5_WgtHDMIIn1, HXR5_WgtHDMIIn1v2, HXR5_WgtHDMIIn1v3, HXR5_WgtHDMIIn1v4,
                                      HXR5_WgtHDMIIn1v5}));
    EXPECT_TRUE(mExpert->GetOutputXptWidgets(HXR5_XptSDIIn1, widgets));
    EXPECT_EQ(widgets, (HXR5WidgetSet{HXR5_WgtSDIIn1, HXR5_Wgt3GSDIIn1, HXR5_Wgt12GSDIIn1}));
    // The set comes in with the three SDI widgets of the query above, so this also checks that a
    // failed lookup empties it.
    EXPECT_FALSE(mExpert->GetOutputXptWidgets(HXR5_XptBlack, widgets));
    EXPECT_TRUE(widgets.empty());

    EXPECT_TRUE(mExpert->GetInputXptWidgets(HXR5_XptHDMIOutInput, widgets));
    EXPECT_EQ(widgets, (HXR5WidgetSet{HXR5_WgtHDMIOut1, HXR5_WgtHDMIOut1v2, HXR5_WgtHDMIOut1v3, HXR5_WgtHDMIOut1v4,
                                      HXR5_WgtHDMIOut1v5, HXR5_WgtHDMIOut1v6}));
    EXPECT_FALSE(mExpert->GetInputXptWidgets(HXR5_XptCSC1KeyFromInput2, widgets));
}

TEST_F(RoutingExpertQueries, KnownOutputs) {
    for (uint32_t x : {133u, 1u, 8u, 162u, 253u})
        EXPECT_TRUE(mExpert->IsOutputXptKnown(static_cast<HXR5OutputCrosspointID>(x))) << x;
    // Named outputs that no widget produces, and values past the table.
    for (uint32_t x : {0u, 4u, 12u, 34u, 148u, 154u, 160u, 213u, 215u, 254u, 255u, 256u, 263u, 0xFFFFFFFFu})
        EXPECT_FALSE(mExpert->IsOutputXptKnown(static_cast<HXR5OutputCrosspointID>(x))) << x;
    int known = 0;
    // The range runs well past 263, the highest output used in these tests. The total catches an
    // output that is lost or added anywhere, which the samples above could miss.
    for (uint32_t x = 0; x < 512; ++x)
        known += mExpert->IsOutputXptKnown(static_cast<HXR5OutputCrosspointID>(x));
    EXPECT_EQ(known, 173);
}

// Text is matched without regard to case, and one crosspoint may have several spellings:
// "compress" and "compressor" both give input 127. Inputs and outputs are looked up separately, so
// "FB1" is input 0 but output 8.
TEST_F(RoutingExpertQueries, NamesAndTexts) {
    const struct {
        const char* text;
        int32_t input;
    } inputs[] = {
        {"FB1", 0},
        {"fb1b", 1},
        {"CSC1Key", 17},
        {"DLIn1DS", 61},
        {"Mixer1BGKey", 84},
        {"csc1vid", 16},
        {"sdiout1ds2", 45},
        {"mixer1bgvid", 85},
        {"anlgout", 116},
        {"compress", 127},
        {"compressor", 127},
        {"convert", 128},
        {"converter", 128},
        {"HXR5_XptFrameSync1Input", 131},
        {"hxr5_xptoeinput", 126},
        {"MultiLinkOut1InputDS2", 41},
        {"CSC1KeyFromInput2", 129},
    };
    for (const auto& c : inputs) {
        // Starting from the invalid value makes sure that the number compared below was written by
        // the lookup.
        HXR5InputCrosspointID input = HXR5_INPUT_CROSSPOINT_INVALID;
        EXPECT_TRUE(mExpert->StringToInputXpt(c.text, input)) << c.text;
        EXPECT_EQ(input, c.input) << c.text;
    }
    const struct {
        const char* text;
        uint32_t output;
    } outputs[] = {
        {"Black", 0},
        {"SDIIn1", 1},
        {"csc1key", 14},
        {"FB1", 8},
        {"fb1yuv", 8},
        {"FB1RGB", 136},
        {"csc1yuv", 5},
        {"4kdcyuv", 68},
        {"dlout1ds2", 38},
        {"HDMIIn1Q2RGB", 193},
        {"HXR5_XptRuntimeCalc", 255},
        {"duallinkin8ds2", 263},
    };
    for (const auto& c : outputs) {
        HXR5OutputCrosspointID output = HXR5_XptRuntimeCalc;
        EXPECT_TRUE(mExpert->StringToOutputXpt(c.text, output)) << c.text;
        EXPECT_EQ(output, c.output) << c.text;
    }
    // A failed text lookup must leave its out argument as it was, unlike the set queries, which
    // clear theirs. Both variables therefore start with real crosspoints that are checked again
    // after the failures.
    HXR5InputCrosspointID input = HXR5_XptOEInput;
    HXR5OutputCrosspointID output = HXR5_XptSDIIn2;
    EXPECT_FALSE(mExpert->StringToInputXpt("", input));
    EXPECT_FALSE(mExpert->StringToInputXpt("nothing", input));
    // Spaces are not skipped: "FB1" is known but "FB 1" is not.
    EXPECT_FALSE(mExpert->StringToOutputXpt("FB 1", output));
    EXPECT_EQ(input, HXR5_XptOEInput);
    EXPECT_EQ(output, HXR5_XptSDIIn2);

    EXPECT_EQ(mExpert->InputXptToShortName(HXR5_XptFrameBuffer1DS2Input), "FB1B");
    // Of an output pair only the RGB one carries a suffix: 8 is "FB1" and 136 is "FB1RGB". The
    // text "fb1yuv" is still accepted for 8, so several texts can lead to one short name.
    const struct {
        uint32_t output;
        const char* shortName;
    } shortNames[] = {
        {0, "Black"}, {1, "SDIIn1"}, {5, "CSC1"}, {14, "CSC1Key"}, {133, "CSC1RGB"}, {8, "FB1"}, {136, "FB1RGB"},
    };
    for (const auto& c : shortNames)
        EXPECT_EQ(mExpert->OutputXptToShortName(Out(c.output)), c.shortName) << c.output;
    EXPECT_EQ(mExpert->OutputXptToShortName(HXR5_XptHDMIIn1Q2RGB), "HDMIIn1Q2RGB");
    // No short names for these inputs, nor for outputs no widget produces.
    for (int32_t x : {40, 43, 117, 121, 125, 129, 132, -1})
        EXPECT_EQ(mExpert->InputXptToShortName(static_cast<HXR5InputCrosspointID>(x)), "") << x;
    EXPECT_EQ(mExpert->OutputXptToShortName(HXR5_XptLUT1YUV), "");
    int inputShortNames = 0;
    for (int32_t x = 0; x < 132; ++x)
        inputShortNames += !mExpert->InputXptToShortName(static_cast<HXR5InputCrosspointID>(x)).empty();
    // Of the 132 inputs tried, 14 have no short name.
    EXPECT_EQ(inputShortNames, 118);
}

// Maps the debug block the catcher made and enables one more unit in it.
void EnableDebugUnit(uint32_t unit) {
    uint64_t size = sizeof(ZOKDebugShare);
    auto* share = static_cast<ZOKDebugShare*>(ZOKMemory::AllocateShared(&size, ZOKDebug::GetShareName().c_str()));
    // A fatal failure leaves only this helper, not the test that called it, so the test would
    // carry on without the unit enabled.
    ASSERT_NE(share, nullptr);
    // The field is a plain integer in shared memory, so the write goes through atomic_ref in case
    // another thread reads it at the same moment.
    std::atomic_ref<uint32_t>(share->unitEnable[unit]).store(1);
    ZOKMemory::FreeShared(share);
}

// The first use in a process: two threads ask at once and meet one expert.
TEST(RoutingExpertInstance, FirstQueryFromTwoThreadsBuildsOnce) {
    RoutingExpertRef* probe = nullptr;
    // With create set to false this only asks whether an expert exists. The reference must come
    // back non-null even when the answer is no, and it still has to be released.
    const bool built = RoutingExpert::GetInstance(probe, false);
    ASSERT_NE(probe, nullptr);
    probe->Release();
    // An expert that already exists can't be built again, so neither the zero count nor the
    // constructor message could be checked. The test does its work when it runs in a process of
    // its own.
    if (built)
        GTEST_SKIP() << "the routing expert was built by an earlier test of this process";
    EXPECT_EQ(RoutingExpert::TotalCount(), 0);

    // The catcher must exist before the unit is enabled, since the helper maps the block it made.
    // Both must come before the threads, because the constructor message appears only once.
    ZOKReportCatcher catcher;
    ASSERT_TRUE(catcher.Ready());
    EnableDebugUnit(ZOK_DebugUnit_RoutingGeneric);

    // A starting gate: the first thread takes the count from 2 to 1 and spins, the second takes it
    // to 0 and frees both. They then call GetInstance nearly together, which gives a double build
    // its best chance to show.
    std::atomic<int> waiting{2};
    RoutingExpertRef* refs[2] = {nullptr, nullptr};
    auto ask = [&](int i) {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        RoutingExpert::GetInstance(refs[i], true);
    };
    std::thread first(ask, 0);
    std::thread second(ask, 1);
    // Both threads must have ended before refs is read, as its elements are plain pointers.
    first.join();
    second.join();

    ASSERT_NE(refs[0], nullptr);
    ASSERT_NE(refs[1], nullptr);
    EXPECT_EQ(refs[0], refs[1]);
    ASSERT_NE(refs[0]->expert, nullptr);
    // Both counts are needed: an expert built twice with one copy thrown away would leave one
    // extant but a total of 2.
    EXPECT_EQ(RoutingExpert::TotalCount(), 1);
    EXPECT_EQ(RoutingExpert::ExtantCount(), 1);
    // The process's own use and the two of the threads.
    EXPECT_EQ(std::atomic_ref<int32_t>(refs[0]->useCount).load(), 3);

    char expected[96];
    // The address is part of the text, so the message must come from the very expert that both
    // threads received. The result is 67 characters long and fits the buffer.
    std::snprintf(expected, sizeof expected, "0x%016llx::RoutingExpert::RoutingExpert: 1 extant, 1 total",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(refs[0]->expert)));
    EXPECT_EQ(catcher.Count(expected), 1);
    refs[0]->Release();
    refs[1]->Release();

    // Without create an existing expert still comes back.
    RoutingExpertRef* again = nullptr;
    EXPECT_TRUE(RoutingExpert::GetInstance(again, false));
    // The process's own use keeps the reference alive after both releases above, so the same
    // pointer must come back.
    EXPECT_EQ(again, refs[0]);
    again->Release();
    EXPECT_EQ(RoutingExpert::TotalCount(), 1);
}

}  // namespace
