// AutoCirculate transfers on simulated cards: output time codes spread over
// every index (second VITC only for interlaced standards, the DEFAULT entry
// over the single time code), input time codes preset invalid and the
// DEFAULT input chosen by task filter and source select, the ancillary
// buffers ST 2110 devices need (their sizes from the regions, the I/O box's
// monitor-region order), the refusals and the reports.
#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

#include "chxr5_card.h"
#include "chxr5_card_auto_circulate_test_support.h"
#include "chxr5_card_test_support.h"
#include "chxr5_transport_test_support.h"
#include "crp188.h"
#include "hxr5_auto_circulate_transfer_message.h"
#include "hxr5_message_kind.h"
#include "hxr5_sim_transfer.h"
#include "hxr5_smpte_line_number.h"
#include "zok_ancillary_data_timecode_atc.h"
#include "zok_ancillary_list.h"
#include "zok_report_catcher_test_support.h"

namespace {

constexpr uint32_t kFrame = 1;
const HXR5RP188 kInvalid;

// A time code per index that names it: {index, 0x100 + index, 0x200 + index}.
HXR5RP188 RP188Code(uint32_t index) { return HXR5RP188(index, 0x100 + index, 0x200 + index); }

std::vector<HXR5RP188> RP188Entries(const HXR5Buffer& buffer) {
    const auto* codes = static_cast<const HXR5RP188*>(buffer.GetHostPointer());
    return std::vector<HXR5RP188>(codes, codes + buffer.GetByteCount() / sizeof(HXR5RP188));
}

uint32_t StatusWord(const HXR5AutoCirculateTransferMessage& m, uint32_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&m.fTransferStatus) + offset, 4);
    return value;
}

class CardAutoCirculateTransferTest : public ::testing::Test {
public:
    void Open(const char* device) {
        sim = std::make_unique<CHXR5SimulatedCard>(device);
        ASSERT_TRUE(sim->card->SetMode(HXR5_CHANNEL1, HXR5_MODE_DISPLAY));
    }
    // Channel 1's output ring over frames 1-2, set up, and its input ring
    // over the same frames, started: a capture takes what the playout left.
    void Rings(uint32_t frame = kFrame) {
        for (HXR5Crosspoint crosspoint : {HXR5CROSSPOINT_CHANNEL1, HXR5CROSSPOINT_INPUT1}) {
            HXR5AutoCirculateCommand abort(HXR5_AC_CMD_ABORT, crosspoint);
            ASSERT_TRUE(sim->card->AutoCirculate(abort));
            ASSERT_TRUE(InitACRing(*sim->card, crosspoint, frame, frame + 1));
        }
        HXR5AutoCirculateCommand start(HXR5_AC_CMD_START, HXR5CROSSPOINT_INPUT1);
        ASSERT_TRUE(sim->card->AutoCirculate(start));
    }
    // One input vertical interrupt of channel 1: the first frame is captured.
    void Capture() {
        bool delivered = false;
        ASSERT_EQ(sim->sim->FireInterrupt(2, delivered), 0u);
        ASSERT_TRUE(delivered);
    }
    bool Transfer(HXR5Mode mode, HXR5AutoCirculateTransferMessage& m) {
        EXPECT_TRUE(sim->card->SetMode(HXR5_CHANNEL1, mode));
        return sim->card->AutoCirculateTransfer(HXR5_CHANNEL1, m);
    }
    // The 27 time codes a capture of the frame the last playout wrote gets.
    std::vector<HXR5RP188> Captured() {
        Capture();
        HXR5AutoCirculateTransferMessage in;
        EXPECT_TRUE(Transfer(HXR5_MODE_CAPTURE, in));
        return RP188Entries(in.fTransferStatus.fFrameStamp.fInTimecodes);
    }
    std::unique_ptr<CHXR5SimulatedCard> sim;
};

TEST_F(CardAutoCirculateTransferTest, OutputTimeCodesReachEveryIndex) {
    Open("flash-header");
    Rings();
    const HXR5RP188 single(0x11, 0x01020304, 0x05060708);
    const HXR5RP188 fallback(0x22, 0x11121314, 0x15161718);
    struct Case {
        const char* what;
        HXR5Standard standard;
        bool withSingle, withDefault;
        HXR5RP188 expected;
        bool secondField;  // indexes 19-26 carry it too
    };
    const Case cases[] = {
        {"single, interlaced", HXR5_STANDARD_1080, true, false, single, true},
        {"single, progressive", HXR5_STANDARD_720, true, false, single, false},
        {"DEFAULT over single", HXR5_STANDARD_1080, true, true, fallback, true},
        {"DEFAULT alone, progressive", HXR5_STANDARD_1080p, false, true, fallback, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rings();
        ASSERT_TRUE(sim->card->SetStandard(c.standard, HXR5_CHANNEL1));
        HXR5AutoCirculateTransferMessage out;
        if (c.withSingle)
            out.fOutputTimeCode = single;
        if (c.withDefault)
            static_cast<HXR5RP188*>(out.acOutputTimeCodes.GetHostPointer())[0] = fallback;
        ASSERT_TRUE(Transfer(HXR5_MODE_DISPLAY, out));
        EXPECT_EQ(out.fCrosspoint, uint32_t(HXR5CROSSPOINT_CHANNEL1));
        const std::vector<HXR5RP188> sent = RP188Entries(out.acOutputTimeCodes);
        const std::vector<HXR5RP188> captured = Captured();
        ASSERT_EQ(sent.size(), 27u);
        for (uint32_t index = 0; index < 27; ++index) {
            const HXR5RP188 expected = index < 19 || c.secondField ? c.expected : kInvalid;
            EXPECT_EQ(sent[index], expected) << "index " << index;
            EXPECT_EQ(captured[index], expected) << "index " << index << " as the driver received it";
        }
    }
}

TEST_F(CardAutoCirculateTransferTest, InputTimeCodesAreInvalidUnlessTheDriverFillsThem) {
    Open("flash-header");
    Rings();
    HXR5AutoCirculateTransferMessage out;  // no time codes at all
    ASSERT_TRUE(Transfer(HXR5_MODE_DISPLAY, out));
    const std::vector<HXR5RP188> captured = Captured();  // the message was built with zeros
    EXPECT_EQ(captured, std::vector<HXR5RP188>(27, kInvalid));
}

TEST_F(CardAutoCirculateTransferTest, TaskFilterOneChoosesTheDefaultInputTimeCode) {
    Open("flash-header");
    Rings();
    const HXR5RP188 ltc1(0x33, 0x01020304, 0x05060708);
    struct Case {
        uint32_t taskFilter, inputSelect, sourceSelect;
        HXR5RP188 ltc1;
        HXR5RP188 expected;
    };
    const Case cases[] = {
        {1, 1, 2, RP188Code(7), RP188Code(20)},  // second VITC of SDI2
        {1, 0, 2, RP188Code(7), RP188Code(19)},
        {1, 0, 1, RP188Code(7), RP188Code(1)},  // VITC
        {1, 1, 1, RP188Code(7), RP188Code(2)},
        {1, 0, 0, RP188Code(7), RP188Code(5)},  // LTC of SDI1, for any other value
        {1, 1, 99, RP188Code(7), RP188Code(6)},
        {1, 0, 254, ltc1, HXR5RP188(0x33 | 0x20000, 0x01020304, 0x05060708)},         // LTC1 with bit 17
        {1, 1, 254, HXR5RP188(0x44, 0, 0x05060708), HXR5RP188(0x44, 0, 0x05060708)},  // a zero word: no flag
        {2, 1, 2, RP188Code(7), RP188Code(0)},  // another filter leaves DEFAULT as the driver gave it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("task filter " + std::to_string(c.taskFilter) + " input " + std::to_string(c.inputSelect) +
                     " source " + std::to_string(c.sourceSelect));
        Rings();
        HXR5AutoCirculateTransferMessage out;
        for (uint32_t index = 0; index < 27; ++index)
            static_cast<HXR5RP188*>(out.acOutputTimeCodes.GetHostPointer())[index] =
                index == 7 ? c.ltc1 : RP188Code(index);
        static_cast<HXR5RP188*>(out.acOutputTimeCodes.GetHostPointer())[0] = kInvalid;
        ASSERT_TRUE(Transfer(HXR5_MODE_DISPLAY, out));
        sim->Set(kVRegEveryFrameTaskFilter, c.taskFilter);
        sim->Set(kVRegInputSelect, c.inputSelect);
        sim->Set(kVRegRP188SourceSelect, c.sourceSelect);
        // The driver gives index 0 as the playout left it: invalid, unless replaced.
        Capture();
        HXR5AutoCirculateTransferMessage in;
        ASSERT_TRUE(Transfer(HXR5_MODE_CAPTURE, in));
        HXR5RP188 chosen;
        ASSERT_TRUE(in.GetInputTimeCode(chosen, HXR5_TCINDEX_DEFAULT));
        EXPECT_EQ(chosen, c.taskFilter == 1 ? c.expected : kInvalid);
        HXR5RP188 source;
        ASSERT_TRUE(in.GetInputTimeCode(source, HXR5_TCINDEX_SDI2_2));
        EXPECT_EQ(source, RP188Code(20)) << "the sources stay";
    }
}

TEST_F(CardAutoCirculateTransferTest, RefusalsSendNothing) {
    Open("flash-header");
    Rings();
    HXR5AutoCirculateTransferMessage m;
    ZOKReportCatcher reports;
    reports.Enable(ZOK_DebugUnit_AutoCirculate);
    const uint64_t mark = sim->Mark();
    EXPECT_FALSE(sim->card->AutoCirculateTransfer(9, m)) << "channel 9";
    EXPECT_FALSE(sim->card->AutoCirculateTransfer(8, m)) << "channel 8";
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*sim->sim, mark))
        EXPECT_NE(e.controlCode, kMessageCode);
    EXPECT_EQ(m.fCrosspoint, uint32_t(HXR5CROSSPOINT_INVALID));
    EXPECT_TRUE(reports.TextsAfter(ZOK_DebugUnit_AutoCirculate, "").empty());

    CHXR5Card closed;
    EXPECT_FALSE(closed.AutoCirculateTransfer(HXR5_CHANNEL1, m)) << "a closed card";
}

TEST_F(CardAutoCirculateTransferTest, ReportsNameTheChannel) {
    Open("flash-header");
    Rings();
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    reports.Enable(ZOK_DebugUnit_AutoCirculate);
    std::ostringstream address;
    address << ' ' << std::uppercase << std::hex << std::setw(8) << std::setfill('0')
            << reinterpret_cast<uintptr_t>(sim->card.get());
    const std::string prefix = address.str() + "::CHXR5Card::AutoCirculateTransfer: " + sim->card->GetDescription();
    HXR5AutoCirculateTransferMessage m;
    ASSERT_TRUE(Transfer(HXR5_MODE_DISPLAY, m));
    ASSERT_EQ(sim->sim->AddFault(kHXR5SimFaultMessage, HXR5_TYPE_AC_TRANSFER, EIO, 1), 0u);
    EXPECT_FALSE(Transfer(HXR5_MODE_DISPLAY, m));
    using Seen = std::vector<std::pair<uint32_t, std::string>>;
    EXPECT_EQ(reports.TextsAfter(ZOK_DebugUnit_AutoCirculate, prefix),
              (Seen{{ZOK_DebugSeverity_Debug, ": Transfer successful for Ch1"},
                    {ZOK_DebugSeverity_Error, ": Transfer failed on Ch1"}}));
}

// ST 2110 devices: the ancillary buffers the conversion and the driver need.
TEST_F(CardAutoCirculateTransferTest, S2110CaptureUsesTemporaryBuffersWhenTheCallerGaveNone) {
    Open("ip-video");
    Rings();
    Capture();
    HXR5AutoCirculateTransferMessage in;
    ASSERT_TRUE(Transfer(HXR5_MODE_CAPTURE, in));
    EXPECT_EQ(StatusWord(in, HXR5SimTransfer::kStatusAnc1Bytes), 2048u) << "the driver filled 2048 bytes";
    EXPECT_EQ(StatusWord(in, HXR5SimTransfer::kStatusAnc2Bytes), 2048u);
    EXPECT_FALSE(in.fAncBuffer.IsProvided()) << "released after the transfer";
    EXPECT_FALSE(in.fAncBuffer2.IsProvided());

    std::vector<uint8_t> mine(4096);
    in.fAncBuffer.Set(mine.data(), uint32_t(mine.size()));
    Capture();
    ASSERT_TRUE(Transfer(HXR5_MODE_CAPTURE, in));
    EXPECT_EQ(in.fAncBuffer.GetHostPointer(), mine.data()) << "a caller's buffer is used as it is";
    EXPECT_EQ(StatusWord(in, HXR5SimTransfer::kStatusAnc1Bytes), 4096u);
    EXPECT_FALSE(in.fAncBuffer2.IsProvided());
}

TEST_F(CardAutoCirculateTransferTest, S2110PlayoutSizesAbsentBuffersByTheRegionsAndHandsBackTheCallers) {
    Open("ip-video");  // field 1 16 KiB and field 2 8 KiB before the end: 8 KiB each
    Rings();
    HXR5AutoCirculateTransferMessage out;
    ASSERT_TRUE(Transfer(HXR5_MODE_DISPLAY, out));
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusAnc1Bytes), 0x2000u);
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusAnc2Bytes), 0x2000u);
    EXPECT_FALSE(out.fAncBuffer.IsProvided());
    EXPECT_FALSE(out.fAncBuffer2.IsProvided());

    std::vector<uint8_t> field1(100, 0x5A);
    out.fAncBuffer.Set(field1.data(), uint32_t(field1.size()));
    ASSERT_TRUE(Transfer(HXR5_MODE_DISPLAY, out));
    EXPECT_EQ(out.fAncBuffer.GetHostPointer(), field1.data());
    EXPECT_EQ(out.fAncBuffer.GetByteCount(), 100u);
    EXPECT_EQ(field1, std::vector<uint8_t>(100, 0x5A));
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusAnc1Bytes), 100u);
}

TEST_F(CardAutoCirculateTransferTest, IPBoxNeedsOrderedMonitorRegionsAndGetsItsBuffersBack) {
    Open("0x10710851");
    Rings();
    ZOKReportCatcher reports;
    reports.Enable(ZOK_DebugUnit_Anc2110Xmit);
    // Disordered (no monitor regions): a warning, and no buffer is enlarged.
    HXR5AutoCirculateTransferMessage out;
    std::vector<uint8_t> field1(64, 0x11);
    out.fAncBuffer.Set(field1.data(), uint32_t(field1.size()));
    ASSERT_TRUE(Transfer(HXR5_MODE_DISPLAY, out));
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusAnc1Bytes), 64u);
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusAnc2Bytes), 0u);
    int warnings = 0;
    for (const ZOKReportCatcher::Report& r : reports.Reports())
        if (r.unit == ZOK_DebugUnit_Anc2110Xmit) {
            ++warnings;
            EXPECT_EQ(r.severity, uint32_t(ZOK_DebugSeverity_Warning));
            EXPECT_NE(r.text.find("::CHXR5Card::AutoCirculateTransfer: "), std::string::npos) << r.text;
            EXPECT_NE(r.text.find(": UxIP 2110 playout anc rgns disordered (offsets from bottom): F2Mon=00000000 "
                                  "F2=00002000 F1Mon=00000000 F1=00004000"),
                      std::string::npos)
                << r.text;
        }
    EXPECT_EQ(warnings, 1);

    // In order: a smaller buffer is enlarged for the transfer, then handed
    // back with its size and bytes, also when the transfer fails.
    sim->Set(kVRegMonAncField1Offset, 0x3000);
    sim->Set(kVRegMonAncField2Offset, 0x1000);
    Rings();
    ASSERT_TRUE(Transfer(HXR5_MODE_DISPLAY, out));
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusAnc1Bytes), 0x2000u);
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusAnc2Bytes), 0x2000u) << "an absent one too";
    EXPECT_EQ(out.fAncBuffer.GetByteCount(), 64u);
    EXPECT_TRUE(out.fAncBuffer.IsContentEqual(HXR5Buffer(field1.data(), 64)));
    ASSERT_EQ(sim->sim->AddFault(kHXR5SimFaultMessage, HXR5_TYPE_AC_TRANSFER, EIO, 1), 0u);
    out.fAncBuffer.Set(field1.data(), uint32_t(field1.size()));
    EXPECT_FALSE(Transfer(HXR5_MODE_DISPLAY, out));
    EXPECT_EQ(out.fAncBuffer.GetByteCount(), 64u) << "not left enlarged";
    EXPECT_TRUE(out.fAncBuffer.IsContentEqual(HXR5Buffer(field1.data(), 64)));
}

// A playout frame of channel 1 looped back into channel 2's capture ring on
// the IP-video card: the ancillary regions carry the frame's VPID and ATC
// time codes as RTP, and the capture finds them in its input time codes and
// input VPID registers, with the host's own packets kept once.
class CardAutoCirculateLoopbackTest : public CHXR5CardFixture {
public:
    static constexpr uint32_t kVPID = 0x89C60101;  // of SDI output 1
    static constexpr uint32_t kRXSDI2Status = 2048 + 8;
    static constexpr uint32_t kVPIDAFlag = 1u << 20;
    static constexpr uint32_t kSDIIn2VPIDA = 238;
    static constexpr uint32_t kSDIIn2VPIDB = 239;

    HXR5SimProfile::Options Options() override { return CHXR5SimCards::Profile("ip-video"); }
    void SetUp() override {
        CHXR5CardFixture::SetUp();
        // 1080i 29.97 on both channels, which share channel 1's controls.
        ASSERT_TRUE(card->SetStandard(HXR5_STANDARD_1080, HXR5_CHANNEL1));
        ASSERT_TRUE(card->SetFrameRate(HXR5_FRAMERATE_2997, HXR5_CHANNEL1));
        ASSERT_TRUE(card->SetMode(HXR5_CHANNEL1, HXR5_MODE_DISPLAY));
        ASSERT_TRUE(card->SetMode(HXR5_CHANNEL2, HXR5_MODE_CAPTURE));
        ASSERT_TRUE(card->SetSDIOutVPID(kVPID, 0, 0));
        // Channel 1's playout ring and channel 2's capture ring over frames 1-2.
        ASSERT_TRUE(InitACRing(*card, HXR5CROSSPOINT_CHANNEL1, 1, 2));
        ASSERT_TRUE(InitACRing(*card, HXR5CROSSPOINT_INPUT2, 1, 2));
        ASSERT_TRUE(card->AutoCirculateStart(1));
    }
    // Plays out one frame on channel 1 and captures it on channel 2 (after
    // one input vertical interrupt of channel 2) into device-form buffers.
    void Loop(HXR5AutoCirculateTransferMessage& out, HXR5AutoCirculateTransferMessage& in) {
        ASSERT_TRUE(card->AutoCirculateTransfer(0, out));
        bool delivered = false;
        ASSERT_EQ(sim->FireInterrupt(3, delivered), 0u);
        in.fAncBuffer.Set(captured1.data(), uint32_t(captured1.size()));
        in.fAncBuffer2.Set(captured2.data(), uint32_t(captured2.size()));
        ASSERT_TRUE(card->AutoCirculateTransfer(1, in));
        HXR5Buffer f1(captured1.data(), uint32_t(captured1.size())), f2(captured2.data(), uint32_t(captured2.size()));
        ASSERT_GE(ZOKAncillaryList::SetFromDeviceAncBuffers(f1, f2, packets), 0);
    }
    static HXR5RP188 Words(const char* text) {
        HXR5RP188 words;
        EXPECT_TRUE(CRP188(text, HXR5_TCFORMAT_30FPS).GetRP188Registers(words));
        return words;
    }
    static HXR5RP188 InputTimeCode(const HXR5AutoCirculateTransferMessage& in, uint32_t index) {
        HXR5RP188 code;
        in.GetInputTimeCode(code, index);
        return code;
    }
    static bool SameTime(const HXR5RP188& a, const HXR5RP188& b) { return a.fLow == b.fLow && a.fHigh == b.fHigh; }
    // Input 2's VPID registers (link A, link B), which hold the words byte-reversed.
    uint32_t InputVPID() {
        EXPECT_EQ(SimRegister(kSDIIn2VPIDB), 0u);
        const uint32_t a = SimRegister(kSDIIn2VPIDA);
        return a >> 24 | (a >> 8 & 0xFF00) | (a << 8 & 0xFF0000) | a << 24;
    }

    std::vector<uint8_t> captured1 = std::vector<uint8_t>(4096), captured2 = std::vector<uint8_t>(4096);
    ZOKAncillaryList packets;  // what the capture handed back, in device form
};

TEST_F(CardAutoCirculateLoopbackTest, VPIDAndTimeCodesOfThePlayoutComeBackOnCapture) {
    const HXR5RP188 time = Words("01:02:03:04");
    HXR5AutoCirculateTransferMessage out;  // no ancillary buffers: the card inserts VPID and ATC
    out.fOutputTimeCode = time;
    HXR5AutoCirculateTransferMessage in;
    Loop(out, in);

    // Channel 2's indexes: VITC 2, LTC 6, second VITC 20.
    for (uint32_t index : {2u, 6u, 20u})
        EXPECT_TRUE(SameTime(InputTimeCode(in, index), time)) << "index " << index << ": " << InputTimeCode(in, index);
    EXPECT_FALSE(InputTimeCode(in, 1).IsValid()) << "channel 1's index";
    EXPECT_EQ(InputVPID(), kVPID);
    EXPECT_EQ(SimRegister(kRXSDI2Status) & kVPIDAFlag, kVPIDAFlag);
    EXPECT_EQ(packets.CountPacketsWithID(0x41, 0x01), 2u) << "lines 10 and 572";
    EXPECT_EQ(packets.CountPacketsOfType(ZOKAncDataType_Timecode_ATC), 3u) << "VITC, LTC and second VITC";
}

TEST_F(CardAutoCirculateLoopbackTest, HostSuppliedPacketsAreNotDuplicated) {
    constexpr uint32_t kHostVPID = 0x85052001;
    ZOKAncillaryData vpid;
    vpid.SetDID(0x41);
    vpid.SetSID(0x01);
    vpid.SetLocationLineNumber(10);
    vpid.SetLocationHorizOffset(4094);
    const uint8_t vpidBytes[4] = {0x85, 0x05, 0x20, 0x01};
    vpid.SetPayloadData(vpidBytes, 4);
    vpid.SetChecksum(vpid.CalculateChecksum());
    ZOKAncillaryData_Timecode_ATC atc;
    ASSERT_EQ(atc.SetTime(ZOKAncTimecodeFormat_30fps, 10, 11, 12, 13), ZOK_STATUS_SUCCESS);
    atc.SetTimecodePayloadKind(1);
    atc.SetLocationLineNumber(9);
    atc.EncodePayload();
    ZOKAncillaryData custom;
    custom.SetDID(0x50);
    custom.SetSID(0x01);
    custom.SetLocationLineNumber(12);
    const uint8_t text[5] = {'h', 'e', 'l', 'l', 'o'};
    custom.SetPayloadData(text, 5);
    custom.SetChecksum(custom.CalculateChecksum());
    ZOKAncillaryList host;
    for (const ZOKAncillaryData* p : std::initializer_list<const ZOKAncillaryData*>{&vpid, &atc, &custom})
        ASSERT_EQ(host.AddAncillaryData(p), ZOK_STATUS_SUCCESS);
    HXR5Buffer f1(2048), f2(2048);
    ASSERT_GE(host.GetDeviceTransmitData(f1, f2, false, HXR5SmpteLineNumber(HXR5_STANDARD_1080).GetFirstActiveLine(0)),
              0);
    const HXR5Buffer sent1 = f1;

    HXR5AutoCirculateTransferMessage out;
    out.fAncBuffer.Set(f1.GetHostPointer(), f1.GetByteCount());
    out.fAncBuffer2.Set(f2.GetHostPointer(), f2.GetByteCount());
    out.fOutputTimeCode = Words("01:02:03:04");  // not used: the host gave a time code
    HXR5AutoCirculateTransferMessage in;
    Loop(out, in);

    EXPECT_TRUE(out.fAncBuffer.IsContentEqual(sent1)) << "the host's buffer is handed back in device form";
    EXPECT_EQ(out.fAncBuffer.GetHostPointer(), f1.GetHostPointer());
    EXPECT_EQ(InputVPID(), kHostVPID) << "the host's VPID, not the output's";
    EXPECT_EQ(packets.CountPacketsWithID(0x41, 0x01), 1u);
    EXPECT_EQ(packets.CountPacketsWithID(0x50, 0x01), 1u);
    EXPECT_EQ(packets.CountPacketsOfType(ZOKAncDataType_Timecode_ATC), 1u);
    EXPECT_EQ(packets.PacketCount(), 3u);
    EXPECT_TRUE(SameTime(InputTimeCode(in, 2), Words("10:11:12:13"))) << InputTimeCode(in, 2);
    for (uint32_t index : {6u, 20u})
        EXPECT_FALSE(InputTimeCode(in, index).IsValid()) << "index " << index << ": no time code was inserted";
}

}  // namespace
