// LUT table transfers against the simulated card's banked LUT memory: argument
// errors before any access; the register values of the worked example; 10-bit
// and 12-bit sets downloaded into a LUT and bank and found there (and nowhere
// else), then read back equal, on each register layout, also a 10-bit set
// written in 12-bit mode; a colour whose page cannot be selected; rounding of
// real values at its edges; the all-zero and failure reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "hxr5_sim_lut_memory.h"
#include "zok_report_catcher_test_support.h"

namespace {

constexpr uint32_t kMailbox = 0x11001400;   // third layout, four LUTs
constexpr uint32_t kTibu5_8K = 0x10798402;  // no LUTs

typedef std::vector<uint16_t> Table;

// Entries that differ from table to table and from entry to entry.
Table Ramp(size_t size, uint32_t seed, uint32_t max) {
    Table t(size);
    for (size_t i = 0; i < size; ++i)
        t[i] = static_cast<uint16_t>((i * 7 + seed * 131 + 1) % (max + 1));
    return t;
}

// One of the card's tables as its memory holds it, in 10-bit (entry 4k >> 2) or 12-bit form.
Table Memory(HXR5SimCard& sim, uint32_t lut, uint32_t bank, uint32_t colour, bool twelveBit) {
    HXR5SimCard::Guard guard(sim);
    const uint16_t* t = HXR5SimLutMemory::Table(sim, lut, bank, colour);
    Table out(twelveBit ? 4096 : 1024);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = twelveBit ? t[i] : static_cast<uint16_t>(t[4 * i] >> 2);
    return out;
}

class CardLUTTest : public CHXR5CardFixture {
public:
    void SetUp() override {
        CHXR5CardFixture::SetUp();
        ASSERT_TRUE(reports.Ready());
        reports.Enable(ZOK_DebugUnit_LUT);
    }
    // 12-bit mode of the second layout's card, or of one LUT of the third's.
    void TwelveBit(bool on, uint32_t lut = 0) {
        if (card->GetNumSupported(kVersionLUT) == 3)
            SetSimRegister(kRegLUTV3Capability + 4 * lut, HXR5SimLutMemory::kV3Capabilities | (on ? 1 : 0));
        else
            ASSERT_TRUE(card->WriteRegister(kRegLUTV2Control, on ? 1 : 0, 1u << 28, 28));
    }
    // The LUT reports since the mark, their text after "0x<address>::".
    std::vector<std::pair<uint32_t, std::string>> LUTReportsSince(size_t first) {
        return reports.TextsAfter(ZOK_DebugUnit_LUT, ReportAddress(card.get()) + "::", first);
    }
    // A set of the card's LUT and bank read back through its registers.
    bool Upload(uint32_t lut, uint32_t bank, bool twelveBit, Table& r, Table& g, Table& b) {
        if (!card->SetLUTEnable(true, HXR5Channel(lut)) || !card->SetLUTHostAccessBank(2 * lut + bank))
            return false;
        const bool read = twelveBit ? card->Read12BitLUTTables(r, g, b) : card->ReadLUTTables(r, g, b);
        card->SetLUTEnable(false, HXR5Channel(lut));
        return read;
    }

    ZOKReportCatcher reports;
};

class CardLUTTibu4Test : public CardLUTTest {
public:
    HXR5SimProfile::Options Options() override { return CHXR5SimCards::Profile(std::to_string(kTibu4)); }
};

TEST_F(CardLUTTibu4Test, ArgumentErrorsComeBeforeAnyAccess) {
    const Table full(1024, 1);
    const Table shortRed(1023, 1);
    const std::vector<double> values(4096, 1.0);
    struct Row {
        std::function<bool()> download;
        std::string report;  // after "0x<address>::"
    };
    const std::vector<Row> rows = {
        {[&] { return card->DownloadLUTToHW(shortRed, full, full, HXR5_CHANNEL1, 0); },
         "CHXR5Card::DownloadLUTToHW: Size error (< 1024): R=1023 G=1024 B=1024"},
        {[&] { return card->Download12BitLUTToHW(Table(4096), Table(4095), Table(4096), HXR5_CHANNEL1, 0); },
         "CHXR5Card::Download12BitLUTToHW: Size error (< 4096): R=4096 G=4095 B=4096"},
        {[&] { return card->DownloadLUTToHW(full, full, full, HXR5_CHANNEL1, 2); },
         "CHXR5Card::DownloadLUTToHW: Bad bank value (> 1): 2"},
        {[&] { return card->DownloadLUTToHW(values, values, values, HXR5_CHANNEL_INVALID, 0); },
         "CHXR5Card::DownloadLUTToHW: Bad LUT/channel (> 7): 8"},
        {[&] { return card->Download12BitLUTToHW(values, values, values, HXR5_CHANNEL1, 3); },
         "CHXR5Card::Download12BitLUTToHW: Bad bank value (> 1): 3"},
        {[&] { return card->LoadLUTTables(values, std::vector<double>(10), values); },
         "CHXR5Card::LoadLUTTables: Size error (< 1024): R=4096 G=10 B=4096"},
        {[&] { return card->DownloadLUTToHW(nullptr, HXR5_CHANNEL1, 0); }, ""},
        {[&] { return card->LoadLUTTable(nullptr); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.report);
        const size_t first = reports.Reports().size();
        const uint64_t mark = TraceMark();
        EXPECT_FALSE(row.download());
        EXPECT_TRUE(TraceSince(mark).empty()) << "no driver call";
        const auto seen = LUTReportsSince(first);
        if (row.report.empty()) {
            EXPECT_TRUE(seen.empty());
        } else {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0], std::make_pair(3u, row.report));
        }
    }

    // Bank number 10 (LUT 6, bank 0) does not exist in this layout: no table is written.
    const uint64_t mark = TraceMark();
    EXPECT_FALSE(card->DownloadLUTToHW(full, full, full, HXR5_CHANNEL6, 0));
    for (const HXR5SimTraceEntry& e : TraceSince(mark))
        EXPECT_FALSE(HXR5SimTraceWord(e, 24) >= 512 && HXR5SimTraceWord(e, 24) < 2048) << HXR5SimTraceWord(e, 24);
}

TEST(CardLUTDevicesTest, ADeviceWithoutLUTs) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile(std::to_string(kTibu5_8K))), 0) << cards.bus.error;
    CHXR5Card card(0, "", cards.port);
    ASSERT_TRUE(card.IsOpen());
    std::shared_ptr<HXR5SimCard> sim = cards.Sim(0);
    const uint64_t mark = HXR5SimTraceMark(*sim);
    EXPECT_TRUE(card.DownloadLUTToHW(Table(1024, 5), Table(1024, 5), Table(1024, 5), HXR5_CHANNEL1, 0));
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*sim, mark))
        EXPECT_NE(HXR5SimTraceWord(e, 20), 2u) << "nothing written, register " << HXR5SimTraceWord(e, 24);
    EXPECT_FALSE(card.Download12BitLUTToHW(Table(4096), Table(4096), Table(4096), HXR5_CHANNEL1, 0));
}

// A port that keeps every register write the card sends: (register, value as
// sent, mask), in order.
class WriteRecordingPort : public HXR5CountingDevicePort {
public:
    using HXR5CountingDevicePort::HXR5CountingDevicePort;
    struct Write {
        uint32_t reg, value, mask;
    };
    uint32_t IoControl(Handle handle, uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t& bytesReturned) override {
        uint32_t word[4];  // flags, register, value, mask
        if (code == HXR5SimDriver::CodeOf(0) && inSize >= 40) {
            std::memcpy(word, static_cast<const uint8_t*>(in) + 20, sizeof(word));
            if (word[0] == 2)
                writes.push_back({word[1], word[2], word[3]});
        }
        return HXR5CountingDevicePort::IoControl(handle, code, in, inSize, out, outSize, bytesReturned);
    }
    std::vector<Write> writes;
};

// Red entries 5 and 7 at positions 0 and 1: register 512 holds 0x01C00140; in
// 12-bit mode the window's first two registers 0x00140014, the next two
// 0x001C001C, on page 3.
TEST_F(CardLUTTibu4Test, WorkedExampleRegisterValues) {
    auto recording = std::make_shared<WriteRecordingPort>(cards.port);
    card.reset();
    card = std::make_unique<CHXR5Card>(0, "", recording);
    ASSERT_TRUE(card->IsOpen());
    Table red(1024, 0), other(1024, 9);
    red[0] = 5;
    red[1] = 7;
    ASSERT_TRUE(card->DownloadLUTToHW(red, other, other, HXR5_CHANNEL2, 1));
    const auto first512 = std::find_if(recording->writes.begin(), recording->writes.end(),
                                       [](const WriteRecordingPort::Write& w) { return w.reg == 512; });
    ASSERT_NE(first512, recording->writes.end());
    EXPECT_EQ(first512->value, 0x01C00140u);
    EXPECT_EQ(Memory(*sim, 1, 1, 0, true)[0], 20u) << "5 as 12-bit";
    EXPECT_EQ(Memory(*sim, 1, 1, 0, true)[7], 28u) << "7 as 12-bit";

    ASSERT_TRUE(card->WriteRegister(kRegLUTV2Control, 1u << 28));
    ASSERT_TRUE(card->SetLUTHostAccessBank(3));
    recording->writes.clear();
    ASSERT_TRUE(card->WriteLUTTables(red, other, other));
    std::vector<std::pair<uint32_t, uint32_t>> window;  // (register, value) of the first four on page 3
    uint32_t page = 0;
    for (const WriteRecordingPort::Write& w : recording->writes) {
        if (w.reg == kRegLUTV2Control && w.mask == 0x03000000)
            page = w.value;
        else if (w.reg >= 0x3800 && w.reg < 0x3804 && page == 3)
            window.push_back({w.reg, w.value});
    }
    EXPECT_EQ(window, (std::vector<std::pair<uint32_t, uint32_t>>{
                          {0x3800, 0x00140014}, {0x3801, 0x00140014}, {0x3802, 0x001C001C}, {0x3803, 0x001C001C}}));
    EXPECT_EQ(recording->writes.size(), 6144u + 1536u) << "window writes and page selections";
}

struct Layout {
    const char* name;
    uint32_t deviceID;
    uint32_t lut;    // the LUT downloaded to, in both banks
    uint32_t other;  // a second LUT, bank 0
};
const Layout kLayouts[] = {
    {"FirstFiveLUTs", kTibu4, 4, 0},  // LUT 5: host-access bank numbers 8 and 9
    {"FirstUx4KUFC", kUx4KUFC, 2, 1},
    {"Second", kMaglen88, 7, 2},
    {"Third", kMailbox, 3, 1},
};
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class CardLUTRoundTripTest : public CardLUTTest, public ::testing::WithParamInterface<Layout> {
public:
    HXR5SimProfile::Options Options() override { return CHXR5SimCards::Profile(std::to_string(GetParam().deviceID)); }
};

TEST_P(CardLUTRoundTripTest, TenBitSetsLandInTheirBank) {
    const Layout& l = GetParam();
    const struct { uint32_t lut, bank, seed; } targets[] = {{l.lut, 0, 1}, {l.lut, 1, 2}, {l.other, 0, 3}};
    for (const auto& t : targets)
        ASSERT_TRUE(card->DownloadLUTToHW(Ramp(1024, t.seed, 1023), Ramp(1024, t.seed + 10, 1023),
                                          Ramp(1024, t.seed + 20, 1023), HXR5Channel(t.lut), t.bank))
            << t.lut << "/" << t.bank;
    for (const auto& t : targets) {
        SCOPED_TRACE(testing::Message() << "LUT " << t.lut << " bank " << t.bank);
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_EQ(Memory(*sim, t.lut, t.bank, c, false), Ramp(1024, t.seed + 10 * c, 1023)) << "colour " << c;
        Table r, g, b;
        ASSERT_TRUE(Upload(t.lut, t.bank, false, r, g, b));
        EXPECT_EQ(r, Ramp(1024, t.seed, 1023));
        EXPECT_EQ(g, Ramp(1024, t.seed + 10, 1023));
        EXPECT_EQ(b, Ramp(1024, t.seed + 20, 1023));
    }
    EXPECT_EQ(Memory(*sim, l.other, 1, 0, false), Table(1024, 0)) << "an untouched bank";
}

TEST_P(CardLUTRoundTripTest, TwelveBitSetsAndATenBitSetIn12BitMode) {
    const Layout& l = GetParam();
    // Only the LUT written is in 12-bit mode where the layout keeps a mode per LUT.
    TwelveBit(true, l.lut);
    const Table r = Ramp(4096, 4, 4095), g = Ramp(4096, 5, 4095), b = Ramp(4096, 6, 4095);
    ASSERT_TRUE(card->Download12BitLUTToHW(r, g, b, HXR5Channel(l.lut), 1));
    EXPECT_EQ(Memory(*sim, l.lut, 1, 0, true), r);
    EXPECT_EQ(Memory(*sim, l.lut, 1, 1, true), g);
    EXPECT_EQ(Memory(*sim, l.lut, 1, 2, true), b);

    // A 10-bit set written in 12-bit mode: each entry v as four entries v x 4.
    const Table r10 = Ramp(1024, 7, 1023), g10 = Ramp(1024, 8, 1023), b10 = Ramp(1024, 9, 1023);
    ASSERT_TRUE(card->DownloadLUTToHW(r10, g10, b10, HXR5Channel(l.lut), 0));
    const Table red12 = Memory(*sim, l.lut, 0, 0, true);
    for (size_t k = 0; k < 1024; k += 111)
        for (size_t j = 0; j < 4; ++j)
            EXPECT_EQ(red12[4 * k + j], r10[k] * 4) << k;
    Table rr, gg, bb;
    ASSERT_TRUE(Upload(l.lut, 0, false, rr, gg, bb)) << "read back through the 10-bit registers";
    EXPECT_EQ(rr, r10);
    EXPECT_EQ(gg, g10);
    EXPECT_EQ(bb, b10);

    // The 12-bit read-back asks the first LUT's mode and pages every LUT.
    TwelveBit(true, 0);
    ASSERT_TRUE(Upload(l.lut, 1, true, rr, gg, bb));
    EXPECT_EQ(rr, r);
    EXPECT_EQ(gg, g);
    EXPECT_EQ(bb, b);
    std::vector<double> vr, vg, vb;
    ASSERT_TRUE(card->SetLUTEnable(true, HXR5Channel(l.lut)));
    ASSERT_TRUE(card->SetLUTHostAccessBank(2 * l.lut + 1));
    ASSERT_TRUE(card->Get12BitLUTTables(vr, vg, vb));
    card->SetLUTEnable(false, HXR5Channel(l.lut));
    ASSERT_EQ(vb.size(), 4096u);
    EXPECT_EQ(vb[4095], double(b[4095]));
    EXPECT_EQ(vr[1], double(r[1]));
}

INSTANTIATE_TEST_SUITE_P(Layouts, CardLUTRoundTripTest, ::testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// A port that fails the register write selecting one 12-bit page.
class PageFailingPort : public HXR5CountingDevicePort {
public:
    PageFailingPort(std::shared_ptr<HXR5DevicePort> inner, uint32_t page)
        : HXR5CountingDevicePort(std::move(inner)), page(page) {}
    uint32_t IoControl(Handle handle, uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t& bytesReturned) override {
        uint32_t word[5];
        if (code == HXR5SimDriver::CodeOf(0) && inSize >= 40) {
            std::memcpy(word, static_cast<const uint8_t*>(in) + 20,
                        sizeof(word));  // flags, register, value, mask, shift
            if (word[0] == 2 && word[1] == kRegLUTV2Control && word[3] == 0x03000000 && word[2] == page)
                return EIO;
        }
        return HXR5CountingDevicePort::IoControl(handle, code, in, inSize, out, outSize, bytesReturned);
    }
    uint32_t page;
};

class CardLUTPageFailureTest : public CardLUTTest {
public:
    HXR5SimProfile::Options Options() override { return CHXR5SimCards::Profile(std::to_string(kMaglen88)); }
};

TEST_F(CardLUTPageFailureTest, AColourWhosePageFailsIsNotWrittenElsewhere) {
    auto failing = std::make_shared<PageFailingPort>(cards.port, 2);  // green
    card.reset();
    card = std::make_unique<CHXR5Card>(0, "", failing);
    ASSERT_TRUE(card->IsOpen());
    TwelveBit(true);
    ASSERT_TRUE(card->SetLUTEnable(true, HXR5_CHANNEL2));
    ASSERT_TRUE(card->SetLUTHostAccessBank(2));  // LUT 2, bank 0
    const Table r = Ramp(4096, 1, 4095), g = Ramp(4096, 2, 4095), b = Ramp(4096, 3, 4095);
    const size_t first = reports.Reports().size();
    EXPECT_FALSE(card->Write12BitLUTTables(r, g, b));
    EXPECT_EQ(Memory(*sim, 1, 0, 0, true), r) << "red is not overwritten with green";
    EXPECT_EQ(Memory(*sim, 1, 0, 1, true), Table(4096, 0)) << "green is left out";
    EXPECT_EQ(Memory(*sim, 1, 0, 2, true), b);
    const auto seen = LUTReportsSince(first);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(3u, "CHXR5Card::Write12BitLUTTables: " + card->GetDisplayName() +
                                              " 1 WriteRegister calls failed"));

    // A 10-bit set in 12-bit mode selects the green page for every pair.
    const Table r10 = Ramp(1024, 4, 1023), g10 = Ramp(1024, 5, 1023), b10 = Ramp(1024, 6, 1023);
    EXPECT_FALSE(card->WriteLUTTables(r10, g10, b10));
    EXPECT_EQ(Memory(*sim, 1, 0, 0, false), r10);
    EXPECT_EQ(Memory(*sim, 1, 0, 1, false), Table(1024, 0));
    EXPECT_EQ(Memory(*sim, 1, 0, 2, false), b10);

    // Reading: the green table stays zero rather than showing the red one.
    Table rr, gg, bb;
    EXPECT_FALSE(card->Read12BitLUTTables(rr, gg, bb));
    EXPECT_EQ(gg, Table(4096, 0));
    EXPECT_EQ(rr, Memory(*sim, 1, 0, 0, true));
}

// Real values round half up and are held to the range; NaN gives 0.
TEST_F(CardLUTTibu4Test, ValuesToEntriesAtTheEdges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> edges = {2.5, 0.49, -0.6, 5000.0, 1023.7, 1022.5, nan, inf, -inf, 1e300, 7.0};
    const Table tenBit = {3, 0, 0, 1023, 1023, 1023, 0, 1023, 0, 1023, 7};
    std::vector<double> red(1024, 0.0), green(1024, 1.0), blue(1024, 2.0);
    std::copy(edges.begin(), edges.end(), red.begin());
    ASSERT_TRUE(card->DownloadLUTToHW(red, green, blue, HXR5_CHANNEL1, 0));
    const Table r = Memory(*sim, 0, 0, 0, false);
    EXPECT_EQ(Table(r.begin(), r.begin() + edges.size()), tenBit);
    EXPECT_EQ(Memory(*sim, 0, 0, 2, false), Table(1024, 2));

    // The one-table form serves all three colours.
    ASSERT_TRUE(card->DownloadLUTToHW(red.data(), HXR5_CHANNEL1, 1));
    for (uint32_t c = 0; c < 3; ++c)
        EXPECT_EQ(Memory(*sim, 0, 1, c, false), r) << c;

    // 12-bit: 5000 and 4095.4 give 4095, 4094.5 rounds up to it.
    ASSERT_TRUE(card->WriteRegister(kRegLUTV2Control, 1u << 28));
    std::vector<double> red12(4096, 0.0), other12(4096, 3.0);
    const std::vector<double> edges12 = {2.5, 0.49, -0.6, 5000.0, 4095.4, 4094.5, 4093.49};
    std::copy(edges12.begin(), edges12.end(), red12.begin());
    ASSERT_TRUE(card->Download12BitLUTToHW(red12, other12, other12, HXR5_CHANNEL1, 1));
    const Table r12 = Memory(*sim, 0, 1, 0, true);
    EXPECT_EQ(Table(r12.begin(), r12.begin() + edges12.size()), (Table{3, 0, 0, 4095, 4095, 4095, 4093}));

    // Read back as values: each entry e as e.0.
    ASSERT_TRUE(card->SetLUTHostAccessBank(0));
    std::vector<double> vr, vg, vb;
    ASSERT_TRUE(card->GetLUTTables(vr, vg, vb));
    ASSERT_EQ(vr.size(), 1024u);
    EXPECT_EQ(vr[0], 3.0);
    EXPECT_EQ(vr[3], 1023.0);
    EXPECT_EQ(vb[500], 2.0);
}

TEST_F(CardLUTTibu4Test, UpperBitsAllZeroAndFailureReports) {
    const std::string name = card->GetDisplayName();
    ASSERT_TRUE(card->SetLUTHostAccessBank(0));
    Table red(1024, 0), zero(1024, 0);
    red[0] = 1024;  // upper bits lost: written as 0
    red[1] = 0x7FF;
    size_t first = reports.Reports().size();
    ASSERT_TRUE(card->WriteLUTTables(red, zero, zero));
    EXPECT_EQ(Memory(*sim, 0, 0, 0, false)[0], 0u);
    EXPECT_EQ(Memory(*sim, 0, 0, 0, false)[1], 0x3FFu);
    EXPECT_TRUE(LUTReportsSince(first).empty());

    first = reports.Reports().size();
    ASSERT_TRUE(card->WriteLUTTables(zero, zero, zero));
    Table r, g, b;
    ASSERT_TRUE(card->ReadLUTTables(r, g, b));
    EXPECT_EQ(LUTReportsSince(first), (std::vector<std::pair<uint32_t, std::string>>{
                                          {4, "CHXR5Card::WriteLUTTables: " + name + " All zero LUT table values!"},
                                          {4, "CHXR5Card::ReadLUTTables: " + name + " All zero LUT table values!"}}));

    // Eight reads that fail: all 1536 are made, one report with the count.
    ASSERT_TRUE(card->WriteLUTTables(Ramp(1024, 1, 1023), Ramp(1024, 2, 1023), Ramp(1024, 3, 1023)));
    for (uint32_t reg : {512u, 513u, 1000u, 1024u, 1300u, 1536u, 2000u, 2047u})
        ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, reg, EIO, 0), 0u);
    first = reports.Reports().size();
    EXPECT_FALSE(card->ReadLUTTables(r, g, b));
    ASSERT_EQ(r.size(), 1024u);
    EXPECT_EQ(r[0], 0u) << "a failed read gives 0";
    EXPECT_EQ(b[1000], Ramp(1024, 3, 1023)[1000]) << "reads go on after failures";
    EXPECT_EQ(b[1023], 0u) << "register 2047 failed";
    EXPECT_EQ(LUTReportsSince(first), (std::vector<std::pair<uint32_t, std::string>>{
                                          {3, "CHXR5Card::ReadLUTTables: " + name + " 8 ReadRegister calls failed"}}));
    sim->ClearFaults();

    // 12-bit reads need 12-bit mode.
    std::vector<double> vr(3, 1.0), vg, vb;
    EXPECT_FALSE(card->Get12BitLUTTables(vr, vg, vb));
    EXPECT_EQ(vr, std::vector<double>(4096, 0.0));
    EXPECT_EQ(vb, std::vector<double>(4096, 0.0));
    Table keep(5, 9);
    EXPECT_FALSE(card->Read12BitLUTTables(keep, g, b));
    EXPECT_EQ(keep, Table(5, 9)) << "left untouched";
    EXPECT_FALSE(card->Write12BitLUTTables(Table(4096, 1), Table(4096, 1), Table(4096, 1)));
}

}  // namespace
