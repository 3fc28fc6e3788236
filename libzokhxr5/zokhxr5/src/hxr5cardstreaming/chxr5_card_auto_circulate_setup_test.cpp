// AutoCirculate set-up and frame allocation on simulated cards: the refusals
// and their texts, the init command's fields from every option bit (read in
// the driver's trace), the frame search with its frame stores put back on
// every path, the overlap and audio-capacity warnings, and two threads
// setting up rings at once.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "chxr5_card.h"
#include "chxr5_card_auto_circulate_test_support.h"
#include "chxr5_card_test_support.h"
#include "chxr5_transport_test_support.h"
#include "hxr5_audio_system_registers.h"
#include "zok_lock.h"
#include "zok_report_catcher_test_support.h"

namespace {

constexpr uint32_t kInitExRecord = 0x221848;           // kind 18, the extended init
constexpr const char* kMaglen88Preset = "0x10538200";  // 1 GiB, eight audio systems at its top, 64-channel slave mode

// {words +32 .. +52, bytes +72 .. +79} of an extended init record, or of a
// control record (three words, bytes at +44) widened to the same form.
struct InitRecord {
    uint32_t crosspoint = 0;
    std::vector<uint32_t> words;
    std::vector<uint32_t> bytes;
};

std::string AddressOf(const void* card) {
    char text[32];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(card)));
    return text;
}

class CHXR5CardAutoCirculateSetupTest : public CHXR5CardFixture {
public:
    HXR5SimProfile::Options Options() override { return Traced(kMaglen88Preset); }
    // A set-up makes a few hundred requests: the trace keeps them all.
    static HXR5SimProfile::Options Traced(const std::string& preset, const std::string& serial = "") {
        HXR5SimProfile::Options options = CHXR5SimCards::Profile(preset, serial);
        options.traceCapacity = 4096;
        return options;
    }
    void SetUp() override {
        CHXR5CardFixture::SetUp();
        ASSERT_TRUE(card->SetFrameSize(HXR5_FRAMESIZE_8MB));  // frames of one 8 MiB unit
        ASSERT_TRUE(card->EnableChannels({HXR5_CHANNEL1}, true));
        for (const HXR5AudioSystemRegisters& r : kAudioSystemRegisters)
            SetSimRegister(r.control, 0x300);  // both sides held stopped
        catcher.Enable(ZOK_DebugUnit_AutoCirculate);
    }
    std::vector<std::pair<uint32_t, std::string>> Texts(CHXR5Card& c, const char* method) {
        return catcher.TextsAfter(ZOK_DebugUnit_AutoCirculate,
                                  " " + AddressOf(&c) + "::CHXR5Card::" + method + ": " + c.GetDescription());
    }
    std::vector<std::pair<uint32_t, std::string>> Texts(const char* method) { return Texts(*card, method); }
    std::vector<InitRecord> Inits(uint64_t mark) {
        std::vector<InitRecord> inits;
        for (const HXR5SimTraceEntry& e : TraceSince(mark)) {
            InitRecord r;
            r.crosspoint = HXR5SimTraceWord(e, 28);
            if (e.controlCode == kInitExRecord) {
                for (size_t at = 32; at <= 52; at += 4)
                    r.words.push_back(HXR5SimTraceWord(e, at));
                r.bytes.assign(e.request + 72, e.request + 80);
            } else if (e.controlCode == kAutoCirculateCode && HXR5SimTraceWord(e, 24) == 0) {
                r.words = {HXR5SimTraceWord(e, 32), HXR5SimTraceWord(e, 36), HXR5SimTraceWord(e, 40), 1, 0, 0};
                r.bytes.assign(e.request + 44, e.request + 52);
            } else {
                continue;
            }
            inits.push_back(r);
        }
        return inits;
    }
    // A ring put straight into the driver, as another process would.
    void Ring(HXR5Crosspoint crosspoint, uint32_t first, uint32_t last) {
        ASSERT_TRUE(InitACRing(*card, crosspoint, first, last));
    }
    bool Enabled(HXR5Channel channel) {
        bool enabled = false;
        EXPECT_TRUE(card->IsChannelEnabled(channel, enabled));
        return enabled;
    }

    ZOKReportCatcher catcher;
};

TEST_F(CHXR5CardAutoCirculateSetupTest, RefusalsSendNothingAndSayWhy) {
    struct Row {
        uint32_t channel;
        uint16_t count;
        HXR5AudioSystem audio;
        uint8_t numChannels;
        uint16_t start, end;
        std::string text;
    };
    const Row rows[] = {
        {8, 0, HXR5_AUDIOSYSTEM_INVALID, 1, 0, 3, ": Ch9 is illegal channel value"},
        {0, 0, HXR5_AUDIOSYSTEM_INVALID, 0, 0, 3, ": Input Ch1: illegal 'inNumChannels' value '0' -- must be 1-8"},
        {0, 0, HXR5_AUDIOSYSTEM_INVALID, 9, 0, 3, ": Input Ch1: illegal 'inNumChannels' value '9' -- must be 1-8"},
        {1, 0, HXR5_AUDIOSYSTEM_INVALID, 1, 0, 0, ": Input Ch2: Zero frames requested"},
        {0, 0, HXR5_AUDIOSYSTEM_INVALID, 1, 7, 3, ": Input Ch1: EndFrame(3) precedes StartFrame(7)"},
        {0, 0, HXR5_AUDIOSYSTEM_INVALID, 1, 5, 5, ": Input Ch1: Frames 5-5 < 2 frames"},
        {0, 0, HXR5_AUDIOSYSTEM_INVALID, 1, 0, 512, ": Input Ch1: End frame 512 exceeds max 511"},
        {0, 0, HXR5_AUDIOSYSTEM_INVALID, 1, 512, 513, ": Input Ch1: Start frame 512 exceeds max 511"},
        {0, 0, HXR5AudioSystem(9), 1, 0, 3, ": Invalid audio system specified: AudSys10 -- exceeds max legal AudSys8"},
    };
    for (const Row& row : rows) {
        const uint64_t mark = TraceMark();
        EXPECT_FALSE(
            card->AutoCirculateInitForInput(row.channel, row.count, row.audio, 0, row.numChannels, row.start, row.end))
            << row.text;
        EXPECT_TRUE(Inits(mark).empty()) << row.text;
        EXPECT_EQ(Texts("AutoCirculateInitForInput").back(),
                  std::make_pair(uint32_t(ZOK_DebugSeverity_Error), row.text));
    }
    EXPECT_FALSE(card->AutoCirculateInitForOutput(0, HXR5ACFrameRange::Count(0)));
    EXPECT_FALSE(card->AutoCirculateInitForOutput(0, HXR5ACFrameRange::Frames(9, 8)));

    // The edges that pass: 1 and 8 channels, frames 510-511, audio system 8.
    EXPECT_TRUE(card->AutoCirculateInitForInput(0, 0, HXR5_AUDIOSYSTEM_INVALID, 0, 1, 510, 511));
    EXPECT_EQ(
        Texts("AutoCirculateInitForInput").back(),
        std::make_pair(uint32_t(ZOK_DebugSeverity_Info), std::string(": Input Ch1 initialized using frames 510-511")));
    EXPECT_TRUE(card->AutoCirculateInitForOutput(2, HXR5ACFrameRange::Frames(20, 29), HXR5_AUDIOSYSTEM_8, 0, 8));
    EXPECT_TRUE(card->AutoCirculateStop(HXR5ChannelSet{HXR5_CHANNEL1, HXR5_CHANNEL3}, true));

    // A device of four audio systems refuses system 4 (AudSys5).
    CHXR5SimulatedCard mailbox("mailbox", "QX0001ZOK0000042");
    EXPECT_FALSE(mailbox.card->AutoCirculateInitForInput(0, 0, HXR5_AUDIOSYSTEM_5, 0, 1, 0, 3));
    EXPECT_EQ(Texts(*mailbox.card, "AutoCirculateInitForInput").back().second,
              ": Invalid audio system specified: AudSys5 -- exceeds max legal AudSys4");
}

// Each option bit alone, as the option table places it in the command:
// words +32 first, +36 last, +40 audio-system word, +44 channels, +48, +52
// flags word; bytes 32-39.
TEST_F(CHXR5CardAutoCirculateSetupTest, OptionBitsLandInTheInitCommand) {
    struct Row {
        uint32_t options;
        uint32_t audioWord, flagsWord;
        std::vector<uint32_t> bytes;
    };
    const Row rows[] = {
        {0x0000, 0, 0, {1, 0, 0, 0, 0, 0, 0, 0}},       {0x0001, 0, 0, {1, 1, 0, 0, 0, 0, 0, 0}},
        {0x0002, 0, 0, {1, 0, 0, 0, 0, 0, 0, 1}},       {0x0004, 0, 0, {1, 0, 1, 0, 0, 0, 0, 0}},
        {0x0008, 0, 0, {1, 0, 0, 1, 0, 0, 0, 0}},       {0x0010, 0, 0, {1, 0, 0, 0, 1, 0, 0, 0}},
        {0x0020, 0, 0, {1, 0, 0, 0, 0, 1, 0, 0}},       {0x0040, 0, 0, {1, 0, 0, 0, 0, 0, 1, 0}},
        {0x0080, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},       {0x0100, 0, 0x100, {1, 0, 0, 0, 0, 0, 0, 0}},
        {0x0200, 0, 0x200, {1, 0, 0, 0, 0, 0, 0, 0}},   {0x0400, 0x10000, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {0x0800, 0x20000, 0, {1, 0, 0, 0, 0, 0, 0, 0}}, {0x1000, 0x40000, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {0x2000, 0, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        for (const bool output : {false, true}) {
            const uint64_t mark = TraceMark();
            const bool done = output ? card->AutoCirculateInitForOutput(1, 0, HXR5_AUDIOSYSTEM_1, row.options, 2, 4, 9)
                                     : card->AutoCirculateInitForInput(1, 0, HXR5_AUDIOSYSTEM_1, row.options, 2, 4, 9);
            ASSERT_TRUE(done) << std::hex << row.options;
            const std::vector<InitRecord> inits = Inits(mark);
            ASSERT_EQ(inits.size(), 1u) << std::hex << row.options;
            EXPECT_EQ(inits[0].crosspoint, output ? 1u : 3u) << "channel 2's output or input crosspoint";
            EXPECT_EQ(inits[0].words, (std::vector<uint32_t>{4, 9, row.audioWord, 2, 0, row.flagsWord}))
                << std::hex << row.options;
            EXPECT_EQ(inits[0].bytes, row.bytes) << std::hex << row.options;
            ASSERT_TRUE(card->AutoCirculateStop(1, true));
        }
    }
    // No audio system: no audio, whatever the options say.
    const uint64_t mark = TraceMark();
    ASSERT_TRUE(card->AutoCirculateInitForInput(1, 0, HXR5_AUDIOSYSTEM_INVALID, 0, 2, 4, 9));
    EXPECT_EQ(Inits(mark).at(0).words[2], 8u);
    EXPECT_EQ(Inits(mark).at(0).bytes[0], 0u);
}

TEST_F(CHXR5CardAutoCirculateSetupTest, OptionWarningsOnDevicesWithoutTheirFeatures) {
    // Multi-link audio on a device without 64-channel slave mode: a warning,
    // and bit 16 still goes to the driver.
    CHXR5SimCards mailboxCards;
    ASSERT_EQ(mailboxCards.Add(Traced("mailbox", "QX0001ZOK0000042")), 0);
    std::shared_ptr<HXR5SimCard> mailboxSim = mailboxCards.Sim(0);
    CHXR5Card mailbox(0, "", mailboxCards.port);
    uint64_t mark = HXR5SimTraceMark(*mailboxSim);
    ASSERT_TRUE(mailbox.AutoCirculateInitForInput(0, 0, HXR5_AUDIOSYSTEM_1, 0x400, 2, 0, 3));
    EXPECT_EQ(Texts(mailbox, "AutoCirculateInitForInput").front(),
              std::make_pair(uint32_t(ZOK_DebugSeverity_Warning),
                             std::string(": Input Ch1: MultiLink Audio requested, but device doesn't support it")));
    bool sent = false;
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*mailboxSim, mark))
        if (e.controlCode == kInitExRecord)
            sent = HXR5SimTraceWord(e, 40) == 0x10000;
    EXPECT_TRUE(sent);

    // On an ST 2110 device RP188 output brings anc with it; input stays as asked.
    CHXR5SimCards ipCards;
    ASSERT_EQ(ipCards.Add(Traced("ip-video")), 0);
    std::shared_ptr<HXR5SimCard> ipSim = ipCards.Sim(0);
    CHXR5Card ip(0, "", ipCards.port);
    mark = HXR5SimTraceMark(*ipSim);
    ASSERT_TRUE(ip.AutoCirculateInitForOutput(0, 0, HXR5_AUDIOSYSTEM_1, 0x1, 1, 0, 3));
    ASSERT_TRUE(ip.AutoCirculateInitForInput(1, 0, HXR5_AUDIOSYSTEM_1, 0x1, 1, 4, 7));
    std::vector<std::vector<uint8_t>> bytes;
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*ipSim, mark))
        if (e.controlCode == kAutoCirculateCode && HXR5SimTraceWord(e, 24) == 0)
            bytes.emplace_back(e.request + 44, e.request + 52);
    EXPECT_EQ(bytes, (std::vector<std::vector<uint8_t>>{{1, 1, 0, 0, 0, 0, 1, 0}, {1, 1, 0, 0, 0, 0, 0, 0}}));
    int warnings = 0;
    for (const auto& [severity, text] : Texts(ip, "AutoCirculateInitForOutput"))
        warnings += text ==
                    ": Output Ch1: AUTOCIRCULATE_WITH_RP188 requested without AUTOCIRCULATE_WITH_ANC -- "
                    "enabled AUTOCIRCULATE_WITH_ANC anyway";
    EXPECT_EQ(warnings, 1);

    // An explicit range wins over a count.
    ASSERT_TRUE(card->AutoCirculateInitForInput(0, 10, HXR5_AUDIOSYSTEM_INVALID, 0, 1, 20, 29));
    EXPECT_EQ(Texts("AutoCirculateInitForInput").front(),
              std::make_pair(uint32_t(ZOK_DebugSeverity_Warning),
                             std::string(": Input Ch1: FrameCount 10 ignored -- using start/end 20/29 frame numbers")));
}

// Units 4-9 and 100-119 in rings of channels 3 and 4, 120-127 audio buffers:
// frames 0-3 and 10-99 are free, and a search for 5 frames gives 10-14.
// Channel 1's frame store shows frame 0 and is put back every time.
TEST_F(CHXR5CardAutoCirculateSetupTest, SearchFindsTheFirstRunThatFitsAndPutsFrameStoresBack) {
    Ring(HXR5CROSSPOINT_CHANNEL3, 4, 9);
    Ring(HXR5CROSSPOINT_CHANNEL4, 100, 119);
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(card->FindUnallocatedFrames(5, first, last, HXR5_CHANNEL1));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(10, 14));
    EXPECT_EQ(Texts("FindUnallocatedFrames").back().second, ": Found requested 5 contiguous frames (10-14)");
    EXPECT_TRUE(Enabled(HXR5_CHANNEL1));

    EXPECT_FALSE(card->FindUnallocatedFrames(100, first, last, HXR5_CHANNEL1));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(-1, -1));
    EXPECT_EQ(Texts("FindUnallocatedFrames").back(),
              std::make_pair(uint32_t(ZOK_DebugSeverity_Error),
                             std::string(": Cannot find 100 contiguous frames in these 2 free region(s):\n"
                                         "    Tgt Frms   8MB Frms\n"
                                         "Frms 000-003   000-003\n"
                                         "Frms 010-099   010-099\n")));
    EXPECT_TRUE(Enabled(HXR5_CHANNEL1));
    EXPECT_FALSE(card->FindUnallocatedFrames(0, first, last));
    EXPECT_EQ(Texts("FindUnallocatedFrames").back().second, ": Must request at least one frame");

    // The set-up searches for itself.
    ASSERT_TRUE(card->AutoCirculateInitForOutput(0, 10));
    HXR5AutoCirculateStatusMessage status;
    ASSERT_TRUE(card->AutoCirculateGetStatus(0, status));
    EXPECT_EQ(std::make_pair(status.fStartFrame, status.fEndFrame), std::make_pair(10u, 19u));

    // Nothing free: the failure path puts the frame store back too.
    ASSERT_TRUE(card->AutoCirculateStop(0, true));
    Ring(HXR5CROSSPOINT_CHANNEL3, 0, 119);
    EXPECT_FALSE(card->FindUnallocatedFrames(5, first, last, HXR5_CHANNEL1));
    EXPECT_EQ(Texts("FindUnallocatedFrames").back().second, ": No free regions");
    EXPECT_TRUE(Enabled(HXR5_CHANNEL1));
    EXPECT_FALSE(card->AutoCirculateInitForInput(0, 5)) << "a set-up whose search fails";

    CHXR5Card closed;
    EXPECT_FALSE(closed.FindUnallocatedFrames(5, first, last));
}

// In a quad format a frame is four units: with units 4-11 in a ring and
// 120-127 audio buffers, the free units 0-3 and 12-119 hold quad frames 0
// and 3-29, and five of them are 3-7. Both frame stores of the quad pair are
// put back.
TEST_F(CHXR5CardAutoCirculateSetupTest, QuadSearchCountsInQuadFrames) {
    ASSERT_TRUE(card->SetVideoFormat(HXR5VideoFormat(80), false, false, HXR5_CHANNEL1));  // a quad 1080 format
    ASSERT_TRUE(card->EnableChannels({HXR5_CHANNEL1, HXR5_CHANNEL2}, true));
    Ring(HXR5CROSSPOINT_CHANNEL3, 1, 2);
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(card->FindUnallocatedFrames(5, first, last, HXR5_CHANNEL1));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(3, 7));
    EXPECT_EQ(Texts("FindUnallocatedFrames").back().second, ": Found requested 5 contiguous quad frames (3-7)");
    EXPECT_TRUE(Enabled(HXR5_CHANNEL1));
    EXPECT_TRUE(Enabled(HXR5_CHANNEL2));
    EXPECT_FALSE(card->FindUnallocatedFrames(28, first, last, HXR5_CHANNEL1));
    EXPECT_EQ(Texts("FindUnallocatedFrames").back().second,
              ": Cannot find 28 contiguous quad frames in these 2 free region(s):\n"
              "    Tgt Frms   8MB Frms\n"
              "Frm  000       000-003\n"
              "Frms 003-029   012-119\n");
}

// The frame store stays disabled when the card refuses to enable it again:
// the search fails and says so.
TEST_F(CHXR5CardAutoCirculateSetupTest, FailedReEnableFailsTheSearch) {
    auto counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
    CHXR5Card watched(0, "", counting);
    ASSERT_TRUE(watched.IsOpen());
    bool armed = false;
    counting->onReply = [&](uint32_t code, void*) {
        if (code == kMessageCode && !armed) {  // the map's first status read: the store is disabled by now
            armed = true;
            sim->AddFault(kHXR5SimFaultRegisterWrite, kRegCh1Control, EIO, 0);
        }
    };
    int32_t first = 0;
    int32_t last = 0;
    EXPECT_FALSE(watched.FindUnallocatedFrames(5, first, last, HXR5_CHANNEL1));
    EXPECT_TRUE(armed);
    EXPECT_EQ(Texts(watched, "FindUnallocatedFrames").back(),
              std::make_pair(uint32_t(ZOK_DebugSeverity_Error), std::string(": Failed to re-enable Ch1")));
    sim->ClearFaults();
}

// Frames 118-121 reach into the buffers of audio systems 8 and 7 (units 120
// and 121); a capture ring of 60 frames outgrows audio system 0's buffer.
TEST_F(CHXR5CardAutoCirculateSetupTest, OverlapAndAudioCapacityWarnings) {
    ASSERT_TRUE(card->SetMode(HXR5_CHANNEL1, HXR5_MODE_CAPTURE));
    ASSERT_TRUE(card->AutoCirculateInitForInput(0, 0, HXR5_AUDIOSYSTEM_INVALID, 0, 1, 118, 121));
    std::vector<std::string> warnings;
    for (const auto& [severity, text] : Texts("AutoCirculateInitForInput"))
        if (severity == ZOK_DebugSeverity_Warning)
            warnings.push_back(text);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{": Input Ch1: memory overlap/interference: Frm  120: AC1 Write, Aud8",
                                        ": Input Ch1: memory overlap/interference: Frm  121: AC1 Write, Aud7"}));
    ASSERT_TRUE(card->AutoCirculateStop(0, true));

    // 48 kHz, 16 channels at 29.97 frames a second: 102502 bytes a frame, so
    // the 4 MiB buffer holds 40 frames.
    ASSERT_TRUE(card->SetNumberAudioChannels(16, HXR5_AUDIOSYSTEM_1));
    ASSERT_TRUE(card->SetAudioRate(HXR5_AUDIO_48K, HXR5_AUDIOSYSTEM_1));
    ASSERT_TRUE(card->SetFrameRate(HXR5_FRAMERATE_2997, HXR5_CHANNEL1));
    ASSERT_TRUE(card->AutoCirculateInitForInput(0, 0, HXR5_AUDIOSYSTEM_1, 0, 1, 0, 59));
    EXPECT_EQ(
        Texts("AutoCirculateInitForInput")[Texts("AutoCirculateInitForInput").size() - 2],
        std::make_pair(uint32_t(ZOK_DebugSeverity_Warning),
                       std::string(": Input Ch1:  60 frames (0-59) exceeds 40-frame max buffer capacity of AudSys1")));
    ASSERT_TRUE(card->AutoCirculateStop(0, true));
    ASSERT_TRUE(card->AutoCirculateInitForInput(0, 0, HXR5_AUDIOSYSTEM_1, 0, 1, 0, 39));
    EXPECT_EQ(Texts("AutoCirculateInitForInput").back().second, ": Input Ch1 initialized using frames 0-39");
    EXPECT_EQ(Texts("AutoCirculateInitForInput")[Texts("AutoCirculateInitForInput").size() - 2].first,
              uint32_t(ZOK_DebugSeverity_Info))
        << "40 frames fit";
}

// Two threads, each with its own card object, set up capture rings on
// channels 1 and 2 at the same moment, round after round: the rings never
// share a frame. While one set-up talks to the driver, no other thread gets
// the allocation lock.
TEST_F(CHXR5CardAutoCirculateSetupTest, ConcurrentSetUpsNeverShareFrames) {
    ASSERT_TRUE(card->SetMode(HXR5_CHANNEL1, HXR5_MODE_CAPTURE));
    ASSERT_TRUE(card->SetMode(HXR5_CHANNEL2, HXR5_MODE_CAPTURE));
    struct Side {
        std::shared_ptr<HXR5CountingDevicePort> port;
        std::unique_ptr<CHXR5Card> card;
    };
    Side sides[2];
    for (Side& s : sides) {
        s.port = std::make_shared<HXR5CountingDevicePort>(std::make_shared<HXR5SimDevicePort>(cards.bus.name));
        s.card = std::make_unique<CHXR5Card>(0, "", s.port);
        ASSERT_TRUE(s.card->IsOpen());
    }
    // Every driver reply during a set-up finds the lock taken.
    std::atomic<int> freeWhileBusy{0};
    std::atomic<int> checks{0};
    sides[0].port->onReply = [&](uint32_t, void*) {
        std::thread other([&] {
            ZOKLock& lock = CHXR5Card::FrameBufferAllocationLock();
            if (lock.Lock(0) == ZOK_STATUS_SUCCESS) {
                lock.Unlock();
                ++freeWhileBusy;
            }
            ++checks;
        });
        other.join();
    };
    bool watching = true;
    for (int round = 0; round < 6; ++round) {
        std::atomic<int> ready{0};
        bool done[2] = {false, false};
        std::thread threads[2];
        for (uint32_t i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                ++ready;
                while (ready.load() < 2) {
                }
                done[i] = sides[i].card->AutoCirculateInitForInput(i, 5);
            });
        for (std::thread& t : threads)
            t.join();
        if (watching) {
            sides[0].port->onReply = nullptr;  // the first round is watched, the others run at full speed
            watching = false;
        }
        ASSERT_TRUE(done[0] && done[1]) << "round " << round;
        HXR5AutoCirculateStatusMessage a, b;
        ASSERT_TRUE(card->AutoCirculateGetStatus(0, a));
        ASSERT_TRUE(card->AutoCirculateGetStatus(1, b));
        EXPECT_TRUE(a.fEndFrame < b.fStartFrame || b.fEndFrame < a.fStartFrame)
            << "round " << round << ": " << a.fStartFrame << "-" << a.fEndFrame << " and " << b.fStartFrame << "-"
            << b.fEndFrame;
        ASSERT_TRUE(card->AutoCirculateStop(HXR5ChannelSet{HXR5_CHANNEL1, HXR5_CHANNEL2}, true));
    }
    EXPECT_GT(checks.load(), 0);
    EXPECT_EQ(freeWhileBusy.load(), 0) << "the lock was free during a set-up's driver calls";
    ZOKLock& lock = CHXR5Card::FrameBufferAllocationLock();
    ASSERT_EQ(lock.Lock(0), ZOK_STATUS_SUCCESS) << "and free afterwards";
    lock.Unlock();
}

}  // namespace
