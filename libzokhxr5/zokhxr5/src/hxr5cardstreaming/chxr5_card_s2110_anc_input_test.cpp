// ST 2110 ancillary conversion of captured frames on simulated ST 2110
// cards: ATC time codes into the input time codes by payload kind, VPID
// packets into the input VPID registers and the receiver's VPID flags, the
// buffers back in device form, and the bare-buffer form that ends in the
// RP188 registers.
#include <gtest/gtest.h>

#include <algorithm>

#include "chxr5_card_test_support.h"
#include "crp188.h"
#include "hxr5_auto_circulate_transfer_message.h"
#include "hxr5_hex.h"
#include "hxr5_smpte_line_number.h"
#include "zok_ancillary_data_timecode_atc.h"
#include "zok_ancillary_list.h"
#include "zok_report_catcher_test_support.h"

namespace {

// Each test builds packets, lets Frame write them as RTP into two field buffers, points a Transfer
// at those buffers and runs the conversion on a simulated card. Results are then read from three
// places: the transfer's input time codes, the simulated registers, and the frame's own buffers,
// which the conversion overwrites. Registers and time codes are preset to stale or invalid values,
// so a missing write shows up as clearly as a wrong one. The channel's standard and frame rate
// must be set before a conversion, or it is refused.
constexpr uint32_t kRXSDI1Status = 2048;
constexpr uint32_t kVPIDFlags = 0x300000;  // bits 20 (link A) and 21 (link B)
constexpr uint32_t kSDIIn1VPIDA = 188;
constexpr uint32_t kSDIIn1VPIDB = 189;

// 01:02:03:04 in the card's RP188 words at 29.97 frames per second.
HXR5RP188 TimeCodeWords() {
    // Goes from text through CRP188, the same route the conversion takes for an ATC packet, so the
    // expected and received words can be compared directly.
    HXR5RP188 words;
    EXPECT_TRUE(CRP188("01:02:03:04", HXR5_TCFORMAT_30FPS).GetRP188Registers(words));
    return words;
}
const HXR5RP188 kTimeCode = TimeCodeWords();

// The default offset 4094 is the any-HANC position the conversion requires of a received VPID;
// another offset or a payload that isn't four bytes gives a packet it must skip. The conversion
// picks link A or B by the data stream alone. The checksum is set last because it covers the IDs
// and the payload.
ZOKAncillaryData VPIDPacket(std::vector<uint8_t> payload, ZOKAncDataStream stream, uint16_t offset = 4094) {
    ZOKAncillaryData p;
    p.SetDID(0x41);
    p.SetSID(0x01);
    p.SetLocationDataStream(stream);
    p.SetLocationVideoLink(stream == ZOKAncDataStream_2 ? ZOKAncDataLink_B : ZOKAncDataLink_A);
    p.SetLocationLineNumber(10);
    p.SetLocationHorizOffset(offset);
    p.SetPayloadData(payload.data(), uint32_t(payload.size()));
    p.SetChecksum(p.CalculateChecksum());
    return p;
}

// EncodePayload comes after the time and the kind are set, since it writes them into the payload
// bytes that travel through RTP. A kind above 2 gives a packet the conversion ignores.
ZOKAncillaryData_Timecode_ATC ATCPacket(uint8_t kind, uint16_t line = 9) {
    ZOKAncillaryData_Timecode_ATC atc;
    EXPECT_EQ(atc.SetTime(ZOKAncTimecodeFormat_30fps, 1, 2, 3, 4), ZOK_STATUS_SUCCESS);
    atc.SetTimecodePayloadKind(kind);
    atc.SetLocationLineNumber(line);
    atc.EncodePayload();
    return atc;
}

// A captured 1080i frame's ancillary buffers as the card leaves them: RTP.
struct Frame {
    Frame() : Frame(std::initializer_list<const ZOKAncillaryData*>{}) {}
    explicit Frame(std::initializer_list<const ZOKAncillaryData*> packets) : f1(2048), f2(2048) {
        for (const ZOKAncillaryData* p : packets)
            EXPECT_EQ(list.AddAncillaryData(p), ZOK_STATUS_SUCCESS);
        // The false marks the frame as interlaced, which is why the packets are spread over two
        // field buffers.
        EXPECT_EQ(list.GetRTPTransmitData(f1, f2, false, HXR5SmpteLineNumber(HXR5_STANDARD_1080).GetFirstActiveLine(0)),
                  ZOK_STATUS_SUCCESS);
    }
    ZOKAncillaryList list;
    HXR5Buffer f1;
    HXR5Buffer f2;
};

// A transfer whose ancillary buffers refer to the frame's, with every input
// time code invalid as before a transfer.
struct Transfer {
    // Set makes the message refer to the frame's memory instead of copying it, so the frame must
    // outlive the transfer and the device form ends up in frame.f1 and frame.f2.
    explicit Transfer(Frame& frame) {
        message.fAncBuffer.Set(frame.f1.GetHostPointer(), frame.f1.GetByteCount());
        message.fAncBuffer2.Set(frame.f2.GetHostPointer(), frame.f2.GetByteCount());
        message.fTransferStatus.fFrameStamp.fInTimecodes.Fill(HXR5RP188::kInvalid);
    }
    HXR5RP188 TimeCode(uint32_t index) {
        HXR5RP188 tc;
        message.GetInputTimeCode(tc, index);
        return tc;
    }
    HXR5AutoCirculateTransferMessage message;
};

// A 1080i 29.97 channel 1 on an ST 2110 device.
void SetUp1080i(CHXR5Card& card) {
    // Both settings are needed: the conversion derives its format from them and returns false for
    // a channel without a frame rate.
    ASSERT_TRUE(card.SetStandard(HXR5_STANDARD_1080, HXR5_CHANNEL1));
    ASSERT_TRUE(card.SetFrameRate(HXR5_FRAMERATE_2997, HXR5_CHANNEL1));
}

// " " and the address in upper-case hex, at least 8 digits.
std::string LogAddress(const void* object) {
    // Strips leading zeros but keeps the last 8 digits: "00007F3A12345678" becomes "7F3A12345678",
    // while "0000000000001234" is cut at position 8, not 12, and becomes "00001234". If all digits
    // are zero the search finds nothing, and min still picks position 8.
    std::string digits = HXR5Hex(reinterpret_cast<uintptr_t>(object), 16);
    return " " + digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 8));
}

// For example 0x890A0102 gives 0x89, 0x0A00, 0x010000 and 0x02000000, together 0x02010A89.
uint32_t SwapBytes(uint32_t v) { return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24; }

class S2110AncInputTest : public CHXR5CardFixture {
public:
    HXR5SimProfile::Options Options() override { return CHXR5SimCards::Profile("ip-video"); }
    void SetUp() override {
        // The base class must run first, as the next line already dereferences the card.
        CHXR5CardFixture::SetUp();
        SetUp1080i(*card);
    }
};

TEST_F(S2110AncInputTest, ATCTimeCodesGoToTheIndexOfTheirPayloadKind) {
    struct Case {
        uint8_t kind;
        uint16_t line;
        uint32_t index;  // 27: none
    } cases[] = {
        {1, 9, 1},     // VITC: SDI1
        {0, 9, 5},     // LTC: SDI1_LTC
        {2, 571, 19},  // second VITC, on a field-2 line: SDI1_2
        {7, 9, 27},    // no meaning: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const ZOKAncillaryData_Timecode_ATC atc = ATCPacket(c.kind, c.line);
        Frame frame({&atc});
        Transfer transfer(frame);
        ASSERT_TRUE(card->S2110DeviceAncFromXferBuffers(0, transfer.message));
        // The loop ends at 26, so the case with index 27 never matches and expects an untouched
        // entry everywhere. Checking every index also catches a time code stored in a second
        // place.
        for (uint32_t i = 0; i < 27; ++i)
            EXPECT_EQ(transfer.TimeCode(i), i == c.index ? kTimeCode : HXR5RP188()) << "index " << i;
    }
}

TEST_F(S2110AncInputTest, TimeCodesOfAnotherChannelGoToItsIndexes) {
    ASSERT_TRUE(card->SetIndependentChannelMode(true));
    ASSERT_TRUE(card->SetStandard(HXR5_STANDARD_1080, HXR5_CHANNEL2));
    ASSERT_TRUE(card->SetFrameRate(HXR5_FRAMERATE_2997, HXR5_CHANNEL2));
    const ZOKAncillaryData_Timecode_ATC ltc = ATCPacket(0);
    Frame frame({&ltc});
    Transfer transfer(frame);
    // The channel argument counts from zero, so 1 is channel 2.
    ASSERT_TRUE(card->S2110DeviceAncFromXferBuffers(1, transfer.message));
    EXPECT_EQ(transfer.TimeCode(6), kTimeCode);  // SDI2_LTC
    // Index 5 is where the same LTC packet goes on channel 1; it would be valid here if the
    // channel argument were ignored.
    EXPECT_FALSE(transfer.TimeCode(5).IsValid());
}

TEST_F(S2110AncInputTest, VPIDPacketsGoToTheInputRegistersAndFlags) {
    struct Case {
        const char* name;
        std::vector<ZOKAncillaryData> packets;
        uint32_t vpidA, vpidB;
    } cases[] = {
        {"links A and B",
         {VPIDPacket({0x89, 0x0A, 0x01, 0x02}, ZOKAncDataStream_1),
          VPIDPacket({0x89, 0x0B, 0x01, 0x02}, ZOKAncDataStream_2)},
         0x890A0102,
         0x890B0102},
        {"link A only", {VPIDPacket({0x89, 0x0A, 0x01, 0x02}, ZOKAncDataStream_1)}, 0x890A0102, 0},
        {"in VANC", {VPIDPacket({0x89, 0x0A, 0x01, 0x02}, ZOKAncDataStream_1, 4093)}, 0, 0},
        {"five bytes", {VPIDPacket({0x89, 0x0A, 0x01, 0x02, 0x03}, ZOKAncDataStream_1)}, 0, 0},
        {"none", {}, 0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSimRegister(kRXSDI1Status, kVPIDFlags);  // a stale flag must be cleared
        // Two distinct marker values, so that a skipped write can be told from a write of zero and
        // link A from link B.
        SetSimRegister(kSDIIn1VPIDA, 0x11111111);
        SetSimRegister(kSDIIn1VPIDB, 0x22222222);
        Frame frame;
        // The frame's constructor has already written an empty list, so after adding the packets
        // the buffers must be written again before the transfer reads them.
        for (const ZOKAncillaryData& p : c.packets)
            ASSERT_EQ(frame.list.AddAncillaryData(p), ZOK_STATUS_SUCCESS);
        ASSERT_EQ(frame.list.GetRTPTransmitData(frame.f1, frame.f2, false, 20), ZOK_STATUS_SUCCESS);
        Transfer transfer(frame);
        ASSERT_TRUE(card->S2110DeviceAncFromXferBuffers(0, transfer.message));

        // The flags are rewritten on every successful conversion, unlike the VPID registers, which
        // are written only when at least one VPID is nonzero.
        const uint32_t flags = (c.vpidA ? 0x100000 : 0) | (c.vpidB ? 0x200000 : 0);
        EXPECT_EQ(SimRegister(kRXSDI1Status) & kVPIDFlags, flags);
        // One VPID is enough for both registers to be written: with link A only, link B's marker
        // 0x22222222 is replaced by 0.
        if (c.vpidA || c.vpidB) {
            // The input registers hold the words byte-swapped.
            EXPECT_EQ(SimRegister(kSDIIn1VPIDA), SwapBytes(c.vpidA));
            EXPECT_EQ(SimRegister(kSDIIn1VPIDB), SwapBytes(c.vpidB));
        } else {
            EXPECT_EQ(SimRegister(kSDIIn1VPIDA), 0x11111111u) << "no VPID write without a VPID";
            EXPECT_EQ(SimRegister(kSDIIn1VPIDB), 0x22222222u);
        }
    }
}

TEST_F(S2110AncInputTest, TheBuffersComeBackInDeviceFormWithEveryPacket) {
    const ZOKAncillaryData vpid = VPIDPacket({0x89, 0x0A, 0x01, 0x02}, ZOKAncDataStream_1);
    const ZOKAncillaryData_Timecode_ATC vitc1 = ATCPacket(1);
    const ZOKAncillaryData_Timecode_ATC vitc2 = ATCPacket(2, 571);
    ZOKAncillaryData caption;
    const uint8_t bytes[] = {0x96, 0x69, 0x10, 0x72};
    caption.SetDID(0x61);
    caption.SetSID(0x01);
    caption.SetLocationLineNumber(12);
    caption.SetLocationHorizOffset(4093);
    caption.SetPayloadData(bytes, sizeof bytes);
    caption.SetChecksum(caption.CalculateChecksum());
    Frame frame({&vpid, &vitc1, &caption, &vitc2});
    Transfer transfer(frame);
    ASSERT_TRUE(card->S2110DeviceAncFromXferBuffers(0, transfer.message));

    // The card's own buffers, now in device form: GUMP packets in each field.
    EXPECT_EQ(static_cast<const uint8_t*>(frame.f1.GetHostPointer())[0], 0xFF);
    EXPECT_EQ(static_cast<const uint8_t*>(frame.f2.GetHostPointer())[0], 0xFF);
    ZOKAncillaryList back;
    ASSERT_EQ(ZOKAncillaryList::SetFromDeviceAncBuffers(frame.f1, frame.f2, back), ZOK_STATUS_SUCCESS);
    ZOKAncillaryList sent;
    for (const ZOKAncillaryData* p : std::initializer_list<const ZOKAncillaryData*>{&vpid, &vitc1, &caption, &vitc2})
        sent.AddAncillaryData(p);
    sent.SortListByLocation();
    back.SortListByLocation();
    EXPECT_EQ(back.CompareWithInfoText(sent), "");
}

// With no buffers the packet list stays empty and nothing is read, yet the call succeeds and still
// writes both flags as 0.
TEST_F(S2110AncInputTest, WithoutBuffersTheFlagsAreCleared) {
    SetSimRegister(kRXSDI1Status, kVPIDFlags);
    HXR5AutoCirculateTransferMessage transfer;
    EXPECT_TRUE(card->S2110DeviceAncFromXferBuffers(0, transfer));
    EXPECT_EQ(SimRegister(kRXSDI1Status) & kVPIDFlags, 0u);
}

TEST_F(S2110AncInputTest, RefusedWithoutARateOrStandardOrReadablePackets) {
    const ZOKAncillaryData_Timecode_ATC atc = ATCPacket(1);
    Frame frame({&atc});
    {
        Transfer transfer(frame);
        EXPECT_FALSE(card->S2110DeviceAncFromXferBuffers(8, transfer.message)) << "channel 9";
    }
    {
        // A payload header that promises more words than the buffer holds.
        HXR5Buffer cut(frame.f1.GetHostPointer(), 24);
        HXR5AutoCirculateTransferMessage transfer;
        transfer.fAncBuffer.Set(cut.GetHostPointer(), cut.GetByteCount());
        transfer.fTransferStatus.fFrameStamp.fInTimecodes.Fill(HXR5RP188::kInvalid);
        SetSimRegister(kRXSDI1Status, kVPIDFlags);
        // Reading the packets fails before any register is written, which the preset flags
        // confirm.
        EXPECT_FALSE(card->S2110DeviceAncFromXferBuffers(0, transfer));
        EXPECT_EQ(SimRegister(kRXSDI1Status) & kVPIDFlags, kVPIDFlags) << "registers untouched";
    }
    SetSimRegister(kRegGlobalControl, 0);  // 1080, no frame rate
    // A copy of the bytes, needed because the transfer below refers to frame.f1 itself.
    const HXR5Buffer before(frame.f1);
    Transfer transfer(frame);
    EXPECT_FALSE(card->S2110DeviceAncFromXferBuffers(0, transfer.message));
    EXPECT_TRUE(frame.f1.IsContentEqual(before)) << "buffers untouched";
}

TEST_F(S2110AncInputTest, BareBuffersEndInTheRP188RegistersAndStayAsTheyAre) {
    const ZOKAncillaryData_Timecode_ATC atc = ATCPacket(1);
    const ZOKAncillaryData vpid = VPIDPacket({0x89, 0x0A, 0x01, 0x02}, ZOKAncDataStream_1);
    Frame frame({&atc, &vpid});
    const HXR5Buffer before1(frame.f1);
    const HXR5Buffer before2(frame.f2);
    // Starts the registers with a different valid time code, so the comparison below can pass only
    // if the conversion replaced it.
    ASSERT_TRUE(card->SetRP188Data(HXR5_CHANNEL1, HXR5RP188(0, 0x11111111, 0x22222222)));

    // This form copies both buffers into a transfer of its own, so the device form is written to
    // the copies and the caller's RTP data survives.
    ASSERT_TRUE(card->S2110DeviceAncFromBuffers(0, frame.f1, frame.f2));
    EXPECT_TRUE(frame.f1.IsContentEqual(before1));
    EXPECT_TRUE(frame.f2.IsContentEqual(before2));
    // Only the VITC time code arrived; the channel's LTC and second VITC,
    // which no packet carried, do not overwrite it.
    HXR5RP188 registers;
    ASSERT_TRUE(card->GetRP188Data(HXR5_CHANNEL1, registers));
    EXPECT_EQ(registers.fLow, kTimeCode.fLow);
    EXPECT_EQ(registers.fHigh, kTimeCode.fHigh);
    EXPECT_EQ(SimRegister(kSDIIn1VPIDA), SwapBytes(0x890A0102));
    EXPECT_EQ(SimRegister(kRXSDI1Status) & kVPIDFlags, 0x100000u);
}

TEST_F(S2110AncInputTest, BareBuffersThatCannotBeReadAreReported) {
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    reports.Enable(ZOK_DebugUnit_Anc2110Rcv);
    const ZOKAncillaryData_Timecode_ATC atc = ATCPacket(1);
    Frame frame({&atc});
    const HXR5Buffer cut(frame.f1.GetHostPointer(), 24);
    EXPECT_FALSE(card->S2110DeviceAncFromBuffers(0, cut, HXR5Buffer()));
    // The report begins with the object's address, the method and the card's description; only the
    // text after this prefix is compared below.
    const std::string prefix =
        LogAddress(card.get()) + "::CHXR5Card::S2110DeviceAncFromBuffers: " + card->GetDescription();
    const auto texts = reports.TextsAfter(ZOK_DebugUnit_Anc2110Rcv, prefix);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].first, uint32_t(ZOK_DebugSeverity_Error));
    EXPECT_EQ(texts[0].second, ": Ch1: S2110DeviceAncFromXferBuffers failed");
}

// Uses a simulated card of its own in place of the fixture's, so the standard and rate are set
// here by hand. The LTC packet must land at index 5, and the lone stream 2 VPID must raise only
// link B's flag, bit 21.
TEST(S2110AncInputBoxTest, TheIPIOBoxReadsItsFramesTheSameWay) {
    CHXR5SimulatedCard box("0x10710851");
    SetUp1080i(*box.card);
    const ZOKAncillaryData_Timecode_ATC atc = ATCPacket(0);
    const ZOKAncillaryData vpid = VPIDPacket({0x89, 0x0B, 0x01, 0x02}, ZOKAncDataStream_2);
    Frame frame({&atc, &vpid});
    Transfer transfer(frame);
    ASSERT_TRUE(box.card->S2110DeviceAncFromXferBuffers(0, transfer.message));
    EXPECT_EQ(transfer.TimeCode(5), kTimeCode);
    EXPECT_EQ(box.Get(kSDIIn1VPIDB), SwapBytes(0x890B0102));
    EXPECT_EQ(box.Get(kRXSDI1Status) & kVPIDFlags, 0x200000u);
}

}  // namespace
