// Crosspoint routing on a simulated UxX3 (frame buffers, converters, LUTs,
// 3G SDI ports, neither the interleave multiplexer nor quad-quad mode) with a
// route ROM: single connections validated against the ROM, disconnection,
// clearing, a map and a caller's table applied, the bulk, per-widget and
// upstream read-backs, a routing that loops, and the routing log texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "chxr5_routing_table.h"
#include "hxr5_message_header.h"
#include "hxr5_routing_helpers.h"
#include "register_expert.h"
#include "zok_report_catcher_test_support.h"

namespace {

constexpr uint32_t kMaglen24 = 0x10402100;  // highest register 313
// Select registers and lanes (register expert's crosspoint-select table).
constexpr uint32_t kGroup1 = 136;                // lanes: 32 LUT1, 16 CSC1 video, 128 conversion, 127 compression
constexpr uint32_t kGroup2 = 137;                // 0 FB1, 131 frame sync 1, 130 frame sync 2, 76 dual-link out 1
constexpr uint32_t kGroup3 = 138;                // 116 analog out, 44 SDI out 1, 46 SDI out 2, 17 CSC1 key
constexpr uint32_t kGroup34 = 508;               // 1 FB1 DS2, 3 FB2 DS2, 5 FB3 DS2, 7 FB4 DS2
constexpr uint32_t kSDIOut1ROM = 3072 + 4 * 44;  // 3248

class CardRoutingTest : public CHXR5CardFixture {
public:
    HXR5SimProfile::Options Options() override { return CHXR5SimCards::Profile(std::to_string(kUxX3)); }

    void SetUp() override {
        CHXR5CardFixture::SetUp();
        ASSERT_TRUE(reports.Ready());
        reports.Enable(ZOK_DebugUnit_RoutingGeneric);
        // The routing expert reports its construction on the routing unit:
        // it is built here, before any test counts that unit's reports.
        GetWidgetType(HXR5_WgtFrameBuffer1);
    }

    // The prefix of every routing report of this card.
    std::string P(const char* method) {
        return ReportAddress(card.get()) + "::CHXR5Card::" + method + ": " + card->GetDisplayName();
    }
    std::vector<ZOKReportCatcher::Report> RoutingReportsSince(size_t first) {
        std::vector<ZOKReportCatcher::Report> all = reports.Reports(), routing;
        for (size_t i = first; i < all.size(); ++i)
            if (all[i].unit == ZOK_DebugUnit_RoutingGeneric)
                routing.push_back(all[i]);
        return routing;
    }
    void ClearSelects() {
        for (uint32_t r : RegisterExpert::RegistersOfClass("kRegClass_Routing"))
            SetSimRegister(r, 0);
    }
    // Route ROM of input 44: only bit 8 of register 3248, i.e. outputs 8 and 136.
    void KnownRouteROM() {
        SetSimRegister(kSDIOut1ROM, 0x00000101);
        for (uint32_t k = 1; k < 4; ++k)
            SetSimRegister(kSDIOut1ROM + k, 0);
    }

    ZOKReportCatcher reports;
};

TEST_F(CardRoutingTest, ConnectValidatesAgainstTheRouteROM) {
    KnownRouteROM();
    ASSERT_TRUE(card->HasCrosspointROM());
    struct Case {
        uint32_t input, output;
        bool result, can;
    };
    const Case cases[] = {
        {44, 8, true, true},    // bit 8: FB1 YUV
        {44, 136, true, true},  // and its pair, FB1 RGB
        {44, 5, true, false},   // CSC1: not granted
        {44, 0, true, true},    // black always
        {132, 8, false, false}, {44, 255, false, false},
    };
    for (const Case& c : cases) {
        bool can = !c.can;
        EXPECT_EQ(card->CanConnect(HXR5InputCrosspointID(c.input), HXR5OutputCrosspointID(c.output), can), c.result)
            << c.input << " <== " << c.output;
        EXPECT_EQ(can, c.can) << c.input << " <== " << c.output;
    }
    HXR5OutputCrosspointSet outputs;
    EXPECT_TRUE(card->ListROMOutputsForInput(HXR5_XptSDIOut1Input, outputs));
    EXPECT_EQ(outputs, (HXR5OutputCrosspointSet{HXR5_XptFrameBuffer1YUV, HXR5_XptFrameBuffer1RGB}));

    // The other lanes of register 138 keep their values.
    SetSimRegister(kGroup3, 0x11000022);
    EXPECT_TRUE(card->Connect(HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV, true));
    EXPECT_EQ(SimRegister(kGroup3), 0x11000822u);
    EXPECT_FALSE(card->Connect(HXR5_XptSDIOut1Input, HXR5_XptCSC1VidYUV, true));
    EXPECT_EQ(SimRegister(kGroup3), 0x11000822u) << "refused: nothing written";
    EXPECT_TRUE(card->Connect(HXR5_XptSDIOut1Input, HXR5_XptCSC1VidYUV, false)) << "not validated";
    EXPECT_EQ(SimRegister(kGroup3), 0x11000522u);
    EXPECT_TRUE(card->Disconnect(HXR5_XptSDIOut1Input));
    EXPECT_EQ(SimRegister(kGroup3), 0x11000022u);
    EXPECT_TRUE(card->Connect(HXR5_XptCSC1KeyInput, HXR5_XptBlack, true)) << "black disconnects";
    EXPECT_EQ(SimRegister(kGroup3), 0x00000022u);

    // Without the route ROM a validated connect writes unchecked.
    SetSimRegister(kRegCanDoStatus, 0);
    bool can = true;
    EXPECT_FALSE(card->CanConnect(HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV, can));
    EXPECT_FALSE(can);
    EXPECT_FALSE(card->ListROMOutputsForInput(HXR5_XptSDIOut1Input, outputs));
    EXPECT_TRUE(card->Connect(HXR5_XptSDIOut1Input, HXR5_XptCSC1VidYUV, true));
    EXPECT_EQ(SimRegister(kGroup3), 0x00000522u);
}

TEST_F(CardRoutingTest, SingleLaneQueries) {
    SetSimRegister(kGroup3, 0x00080800);  // SDI outs 1 and 2 from FB1
    HXR5OutputCrosspointID output = HXR5_XptBlack;
    EXPECT_TRUE(card->GetConnectedOutput(HXR5_XptSDIOut2Input, output));
    EXPECT_EQ(output, HXR5_XptFrameBuffer1YUV);
    // No select register: 255 and false.
    EXPECT_FALSE(card->GetConnectedOutput(HXR5_XptAnalogOutCompositeOut, output));
    EXPECT_EQ(uint32_t(output), 255u);

    HXR5InputCrosspointSet inputs;
    EXPECT_TRUE(card->FindInputsOfOutput(HXR5_XptFrameBuffer1YUV, inputs));
    EXPECT_EQ(inputs, (HXR5InputCrosspointSet{HXR5_XptSDIOut1Input, HXR5_XptSDIOut2Input}));
    EXPECT_FALSE(card->FindInputsOfOutput(HXR5OutputCrosspointID(255), inputs));
    EXPECT_TRUE(inputs.empty());
    EXPECT_FALSE(card->FindInputsOfOutput(HXR5_XptBlack, inputs));
    HXR5InputCrosspointID input = HXR5_XptLUT1Input;
    EXPECT_TRUE(card->FindInputOfOutput(HXR5_XptFrameBuffer1YUV, input));
    EXPECT_EQ(input, HXR5_XptSDIOut1Input);
    EXPECT_TRUE(card->FindInputOfOutput(HXR5_XptCSC2VidYUV, input)) << "nobody takes it: still true";
    EXPECT_EQ(input, HXR5_INPUT_CROSSPOINT_INVALID);

    bool connected = false;
    EXPECT_TRUE(card->TestConnection(HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV, connected));
    EXPECT_TRUE(connected);
    EXPECT_TRUE(card->TestConnection(HXR5_XptSDIOut1Input, HXR5_XptCSC1VidYUV, connected));
    EXPECT_FALSE(connected);
    EXPECT_TRUE(card->TestInputConnected(HXR5_XptSDIOut1Input, connected));
    EXPECT_TRUE(connected);
    EXPECT_TRUE(card->TestInputConnected(HXR5_XptAnalogOutInput, connected));
    EXPECT_FALSE(connected);

    // A lane that cannot be read.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, kGroup3, EIO, 0), 0u);
    output = HXR5_XptBlack;
    EXPECT_FALSE(card->GetConnectedOutput(HXR5_XptSDIOut1Input, output));
    EXPECT_EQ(uint32_t(output), 255u);
    connected = true;
    EXPECT_FALSE(card->TestConnection(HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV, connected));
    EXPECT_FALSE(connected);
    EXPECT_FALSE(card->TestInputConnected(HXR5_XptSDIOut1Input, connected));
    EXPECT_FALSE(card->Disconnect(HXR5_XptSDIOut1Input));
}

TEST_F(CardRoutingTest, OutputsALaneCannotHoldAreRefused) {
    SetSimRegister(kGroup3, 0);
    // 257 would reach the lane as 1 (SDI input 1).
    EXPECT_FALSE(card->Connect(HXR5_XptSDIOut1Input, HXR5OutputCrosspointID(257), false));
    EXPECT_EQ(SimRegister(kGroup3), 0u);
}

TEST_F(CardRoutingTest, ClearAndApply) {
    const std::set<uint32_t> selects = RegisterExpert::RegistersOfClass("kRegClass_Routing");
    for (uint32_t r : selects)
        ASSERT_TRUE(card->WriteRegister(r, 0x01010101)) << r;
    EXPECT_TRUE(card->ClearRouting());
    for (uint32_t r : selects)
        EXPECT_EQ(SimRegister(r), 0u) << r;
    const uint64_t mark = TraceMark();
    EXPECT_TRUE(card->ClearRouting()) << "already clear: written anyway";
    uint32_t writes = 0;
    for (const HXR5SimTraceEntry& e : TraceSince(mark))
        writes += e.controlCode == HXR5SimDriver::CodeOf(0) && HXR5SimTraceWord(e, 20) == 2;
    EXPECT_EQ(writes, selects.size());

    // A map: validated against the ROM, connected in input order, failures counted.
    KnownRouteROM();
    SetSimRegister(kGroup1, 0);
    const HXR5ConnectionMap map = {
        {HXR5_XptFrameBuffer1Input, HXR5_XptSDIIn1},
        {HXR5_XptCSC1VidInput, HXR5_XptFrameBuffer1YUV},
        {HXR5_XptSDIOut1Input, HXR5_XptCSC1VidYUV},  // the ROM does not grant it
    };
    EXPECT_FALSE(card->ApplyConnections(map));
    EXPECT_EQ(SimRegister(kGroup2) & 0xFF, 1u);
    EXPECT_EQ(SimRegister(kGroup1), 0x00000800u);
    EXPECT_EQ(SimRegister(kGroup3), 0u);
    SetSimRegister(kRegCanDoStatus, 0);
    EXPECT_TRUE(card->ApplyConnections(map, true)) << "no ROM: connected unchecked";
    EXPECT_EQ(SimRegister(kGroup3), 0x00000500u);

    // A caller's table replaces the routing in one 'regW' message.
    SetSimRegister(kGroup34, 0x07070707);
    CHXR5RoutingTable table;
    table.Add(HXR5_XptSDIOut2Input, HXR5_XptFrameBuffer2YUV);
    table.Add(HXR5_XptLUT1Input, HXR5_XptCSC1VidYUV);
    const uint64_t before = TraceMark();
    EXPECT_TRUE(card->ApplyRoutingTable(table, true));
    uint32_t messages = 0;
    for (const HXR5SimTraceEntry& e : TraceSince(before))
        messages += e.controlCode == HXR5SimDriver::kMessageCode && e.detail == HXR5_TYPE_WRITE_REGISTERS;
    EXPECT_EQ(messages, 1u);
    EXPECT_EQ(SimRegister(kGroup3), 0x000F0000u);
    EXPECT_EQ(SimRegister(kGroup1), 0x00000005u);
    EXPECT_EQ(SimRegister(kGroup2), 0u);
    EXPECT_EQ(SimRegister(kGroup34), 0u) << "cleared first";

    // A table with an input that has no select register writes nothing.
    table.Add(HXR5_XptAnalogOutCompositeOut, HXR5_XptSDIIn1);
    EXPECT_FALSE(card->ApplyRoutingTable(table));
    // A clearing that fails stops before any write.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, kGroup2, EIO, 0), 0u);
    SetSimRegister(kGroup3, 0);
    EXPECT_FALSE(card->ApplyConnections({{HXR5_XptSDIOut1Input, HXR5_XptSDIIn1}}, true));
    EXPECT_EQ(SimRegister(kGroup3), 0u);
    EXPECT_FALSE(card->ApplyRoutingTable(table, true));
    EXPECT_FALSE(card->DisconnectInputs({HXR5_XptFrameBuffer1Input, HXR5_XptSDIOut1Input}));
}

TEST_F(CardRoutingTest, ReadBackInBulkAndPerWidget) {
    ClearSelects();
    const HXR5ConnectionMap expected = {
        {HXR5_XptFrameBuffer1Input, HXR5_XptSDIIn1},
        {HXR5_XptCSC1VidInput, HXR5_XptFrameBuffer1YUV},
        {HXR5_XptLUT1Input, HXR5_XptCSC1VidYUV},
        {HXR5_XptSDIOut1Input, HXR5_XptLUT1Out},  // LUT1 RGB
    };
    SetSimRegister(kGroup34, 0x00000002);  // FB1 DS2 <== SDI In 2: left out without features 6 and 83
    ASSERT_TRUE(card->ApplyConnections(expected));

    const uint64_t mark = TraceMark();
    HXR5ConnectionMap read;
    EXPECT_TRUE(card->ReadAllConnections(read));
    EXPECT_EQ(read, expected);
    const std::vector<HXR5SimTraceEntry> sent = TraceSince(mark);
    ASSERT_EQ(sent.size(), 1u) << "one driver call";
    EXPECT_EQ(sent[0].detail, HXR5_TYPE_READ_REGISTERS);

    CHXR5RoutingTable table;
    table.Add(HXR5_XptSDIOut8Input, HXR5_XptSDIIn1);  // cleared first
    EXPECT_TRUE(card->GetRouting(table));
    HXR5ConnectionMap perWidget = expected;
    perWidget[HXR5_XptFrameBuffer1DS2Input] = HXR5_XptSDIIn2;  // the widget lists its DS2 input
    EXPECT_EQ(table.Connections(), perWidget);

    ASSERT_EQ(sim->AddFault(kHXR5SimFaultMessage, HXR5_TYPE_READ_REGISTERS, EIO, 0), 0u);
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, kGroup3, EIO, 0), 0u);
    EXPECT_FALSE(card->ReadAllConnections(read));
}

TEST_F(CardRoutingTest, UpstreamWalkFromAChannelsSDIOutput) {
    ClearSelects();
    CHXR5RoutingTable table;
    table.Add(HXR5_XptLUT1Input, HXR5_XptSDIIn1);
    EXPECT_FALSE(card->GetRoutingForChannel(HXR5_CHANNEL_INVALID, table));
    EXPECT_TRUE(table.IsEmpty());

    // SDI output 1 fed by frame buffer 1, whose inputs are on black.
    ASSERT_TRUE(card->Connect(HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV));
    EXPECT_TRUE(card->GetRoutingForChannel(HXR5_CHANNEL1, table));
    EXPECT_EQ(table.Connections(), (HXR5ConnectionMap{{HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV}}));

    // SDI out 2 <== CSC1 <== FB1 <== SDI In 1: up to the source; CSC1's key on black.
    const HXR5ConnectionMap chain = {
        {HXR5_XptSDIOut2Input, HXR5_XptCSC1VidYUV},
        {HXR5_XptCSC1VidInput, HXR5_XptFrameBuffer1YUV},
        {HXR5_XptFrameBuffer1Input, HXR5_XptSDIIn1},
    };
    ASSERT_TRUE(card->ApplyConnections(chain));
    EXPECT_TRUE(card->GetRoutingForChannel(HXR5_CHANNEL2, table));
    EXPECT_EQ(table.Connections(), chain);
}

// Counts the connections the walk records and, past a bound, makes the select
// registers unreadable so that a walk that does not end runs dry.
class BoundedTable : public CHXR5RoutingTable {
public:
    explicit BoundedTable(HXR5SimCard& sim) : sim(sim) {}
    bool Add(HXR5InputCrosspointID input, HXR5OutputCrosspointID output) override {
        if (++adds == 100)
            for (uint32_t r : {kGroup1, kGroup3})
                sim.AddFault(kHXR5SimFaultRegister, r, EIO, 0);
        return CHXR5RoutingTable::Add(input, output);
    }
    HXR5SimCard& sim;
    int adds = 0;
};

TEST_F(CardRoutingTest, UpstreamWalkEndsOnALoop) {
    ClearSelects();
    // SDI out 1 <== CSC1 <== LUT1 <== CSC1: the converter and the LUT feed each other.
    const HXR5ConnectionMap loop = {
        {HXR5_XptCSC1VidInput, HXR5_XptLUT1Out},
        {HXR5_XptLUT1Input, HXR5_XptCSC1VidYUV},
        {HXR5_XptSDIOut1Input, HXR5_XptCSC1VidYUV},
    };
    ASSERT_TRUE(card->ApplyConnections(loop));
    BoundedTable table(*sim);
    EXPECT_TRUE(card->GetRoutingForChannel(HXR5_CHANNEL1, table));
    EXPECT_EQ(table.adds, 3) << "each input once";
    EXPECT_EQ(table.Connections(), loop);
}

// The routing log texts, each after its prefix P: "0x" + the card's address
// + "::CHXR5Card::<method>: " + the display name.
TEST_F(CardRoutingTest, LogTexts) {
    ClearSelects();
    KnownRouteROM();
    struct Row {
        const char* method;
        uint32_t severity;
        std::string text;
        std::function<void()> action;
    };
    const std::string fb1 = "HXR5_XptSDIOut1Input <== HXR5_XptFrameBuffer1YUV";
    const std::vector<Row> rows = {
        {"CanConnect", 3, ": 0x0084 > 0x0083 (out of range)",
         [&] {
             bool can;
             card->CanConnect(HXR5InputCrosspointID(132), HXR5_XptSDIIn1, can);
         }},
        {"CanConnect", 3, ":  Bad output xpt 0x00FF >= 0x00FF",
         [&] {
             bool can;
             card->CanConnect(HXR5_XptSDIOut1Input, HXR5OutputCrosspointID(255), can);
         }},
        {"Connect", 3, ": GetCrosspointSelectGroupRegisterInfo failed, inputXpt=118",
         [&] { card->Connect(HXR5_XptAnalogOutCompositeOut, HXR5_XptSDIIn1); }},
        {"Connect", 3,
         ": Unsupported connection 'HXR5_XptSDIOut1Input <== HXR5_XptCSC1VidYUV': reg=138 val=5 mask=0x0000FF00 "
         "shift=8",
         [&] { card->Connect(HXR5_XptSDIOut1Input, HXR5_XptCSC1VidYUV, true); }},
        {"Connect", 5, ": Connected '" + fb1 + "' -- was disconnected",
         [&] { card->Connect(HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV, true); }},
        {"Connect", 5,
         ": Connected 'HXR5_XptSDIOut1Input <== HXR5_XptFrameBuffer1RGB' -- was from "
         "HXR5_XptFrameBuffer1YUV",
         [&] { card->Connect(HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1RGB, true); }},
        {"Disconnect", 5, ": Disconnected HXR5_XptSDIOut1Input <== HXR5_XptFrameBuffer1RGB",
         [&] { card->Disconnect(HXR5_XptSDIOut1Input); }},
        {"ClearRouting", 6, ": Routing cleared",
         [&] {
             SetSimRegister(kGroup1, 1);
             card->ClearRouting();
         }},
        {"ClearRouting", 7, ": Routing already clear, nothing changed", [&] { card->ClearRouting(); }},
        {"GetRoutingForChannel", 7, ": Channel 1 routing: " + fb1,
         [&] {
             SetSimRegister(kGroup3, 0x00000800);
             CHXR5RoutingTable table;
             card->GetRoutingForChannel(HXR5_CHANNEL1, table);
         }},
        {"Connect", 3, ": Failed to connect '" + fb1 + ": reg=138 val=8 mask=0x0000FF00 shift=8",
         [&] {
             sim->AddFault(kHXR5SimFaultRegister, kGroup3, EIO, 2);  // the old value's read, then the write
             card->Connect(HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV);
         }},
        {"Disconnect", 3,
         ": Failed to disconnect HXR5_XptSDIOut1Input <== HXR5_XptBlack: reg=138 val=0 mask=0x0000FF00 shift=8",
         [&] {
             sim->AddFault(kHXR5SimFaultRegister, kGroup3, EIO, 2);
             card->Disconnect(HXR5_XptSDIOut1Input);
         }},
        {"ClearRouting", 3, ": 1 register write(s) failed",
         [&] {
             sim->AddFault(kHXR5SimFaultRegister, kGroup1, EIO, 2);  // read and write
             card->ClearRouting();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const size_t first = reports.Reports().size();
        row.action();
        const std::vector<ZOKReportCatcher::Report> seen = RoutingReportsSince(first);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].severity, row.severity);
        EXPECT_EQ(seen[0].text, P(row.method) + row.text);
    }

    // The register the expert names lies above a device's highest register.
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile(std::to_string(kMaglen24))), 1) << cards.bus.error;
    CHXR5Card small(1, "", cards.port);
    ASSERT_TRUE(small.IsOpen());
    const size_t first = reports.Reports().size();
    EXPECT_FALSE(small.Connect(HXR5_XptCSC5VidInput, HXR5_XptSDIIn1));
    const std::vector<ZOKReportCatcher::Report> seen = RoutingReportsSince(first);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, ReportAddress(&small) + "::CHXR5Card::Connect: " + small.GetDisplayName() +
                                ": GetCrosspointSelectGroupRegisterInfo returned bad reg num '352' for inputXpt=24");
}

TEST_F(CardRoutingTest, PerWidgetLogTexts) {
    ClearSelects();
    SetSimRegister(kGroup3, 0x00000800);  // SDI out 1 <== FB1
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, kGroup1, EIO, 0), 0u);
    const size_t first = reports.Reports().size();
    CHXR5RoutingTable table;
    ASSERT_TRUE(card->GetRouting(table));
    std::vector<std::string> texts;
    for (const ZOKReportCatcher::Report& r : RoutingReportsSince(first)) {
        EXPECT_EQ(r.severity, 7u);
        texts.push_back(r.text);
    }
    const std::string p = P("GetRouting");
    const auto has = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), p + text) != texts.end();
    };
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().rfind(p + ": 'UxX3' has 33 widgets: FB1,", 0), 0u) << texts.front();
    EXPECT_TRUE(has(": HXR5_WgtCSC1 (CSC1) has 2 input(s):  HXR5_XptCSC1VidInput, HXR5_XptCSC1KeyInput"));
    EXPECT_TRUE(has(": 'GetConnectedOutput' failed for input HXR5_XptCSC1VidInput (CSC 1 Vid)"));
    EXPECT_TRUE(has(": 'GetConnectedOutput' returned XptBlack for input 'CSC 1 Key' (HXR5_XptCSC1KeyInput)"));
    EXPECT_TRUE(
        has(": Connection found -- from input 'SDI Out 1' (HXR5_XptSDIOut1Input) <== to output 'FB 1 YUV' "
            "(HXR5_XptFrameBuffer1YUV)"));
    EXPECT_EQ(texts.back(), p + ": Returning HXR5_XptSDIOut1Input <== HXR5_XptFrameBuffer1YUV");
}

}  // namespace
