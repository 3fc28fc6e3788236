// ST 2110 ancillary conversion of playout frames on simulated ST 2110 cards:
// VPID packets of the SDI output by standard and link, ATC packets from the
// transfer's output time codes (or the RP188 registers in the bare-buffer
// form) by time-code index, nothing where the host supplied its own, the
// buffers rewritten as RTP, and the IP I/O box's monitor regions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chxr5_card_test_support.h"
#include "hxr5_auto_circulate_transfer_message.h"
#include "zok_ancillary_data_timecode_atc.h"
#include "zok_ancillary_list.h"
#include "zok_rtp_anc_payload_header.h"

namespace {

// Register numbers the tests write straight into the simulated card to give SDI output 1 its link
// A and link B VPID. A value of zero means no packet is expected for that link.
constexpr uint32_t kSDIOut1VPIDA = 234;
constexpr uint32_t kSDIOut1VPIDB = 235;

// The second argument carries seconds in its upper half and frames in its lower half, the third
// hours and minutes, so 0x00030004 with 0x00010002 reads 01:02:03:04.
const HXR5RP188 kVITC(0, 0x00030004, 0x00010002);  // 01:02:03:04
const HXR5RP188 kLTC(0, 0x00030005, 0x00010002);   // 01:02:03:05
// Reads 02:03:04:06. It differs from the two above in each field, so a packet built from the wrong
// source shows up in its time.
const HXR5RP188 kOther(0, 0x00040006, 0x00020003);

// Builds a VPID packet as a host would supply it. The value goes in most significant byte first,
// so 0x89C60199 becomes 89 C6 01 99, the order in which VPIDsOf folds it back.
ZOKAncillaryData OutgoingVPIDPacket(uint32_t vpid) {
    ZOKAncillaryData p;
    const uint8_t bytes[] = {uint8_t(vpid >> 24), uint8_t(vpid >> 16), uint8_t(vpid >> 8), uint8_t(vpid)};
    p.SetDID(0x41);
    p.SetSID(0x01);
    p.SetLocationLineNumber(10);
    p.SetLocationHorizOffset(4094);
    p.SetPayloadData(bytes, 4);
    // Computed last, because the checksum covers the IDs, the data count and the payload set
    // above.
    p.SetChecksum(p.CalculateChecksum());
    return p;
}

ZOKAncillaryData_Timecode_ATC OutgoingATCPacket() {
    ZOKAncillaryData_Timecode_ATC atc;
    EXPECT_EQ(atc.SetTime(ZOKAncTimecodeFormat_30fps, 1, 2, 3, 4), ZOK_STATUS_SUCCESS);
    atc.SetTimecodePayloadKind(ZOKAncillaryData_Timecode_ATC::kKindVITC1);
    atc.EncodePayload();
    return atc;
}

// The packets of a buffer pair, in whichever form each holds.
ZOKAncillaryList Read(const HXR5Buffer& f1, const HXR5Buffer& f2) {
    ZOKAncillaryList list;
    // An ASSERT cannot be used in a function that returns a value, so a parse failure is recorded
    // and the caller goes on with whatever the list holds.
    EXPECT_EQ(ZOKAncillaryList::SetFromDeviceAncBuffers(f1, f2, list), ZOK_STATUS_SUCCESS);
    return list;
}

// The parts of a VPID packet that the tests compare. The defaulted equality lets EXPECT_EQ work on
// whole vectors of them.
struct VPIDSeen {
    uint16_t line;
    ZOKAncDataLink link;
    ZOKAncDataStream stream;
    uint32_t value;
    bool operator==(const VPIDSeen&) const = default;
};
// Lets a failed comparison print its elements readably. The stream goes back to decimal at the
// end, or the line numbers of later elements would come out in hexadecimal.
std::ostream& operator<<(std::ostream& out, const VPIDSeen& v) {
    return out << "line " << v.line << " link " << v.link << " stream " << v.stream << " 0x" << std::hex << v.value
               << std::dec;
}

// Picks out the packets with DID 0x41 and SID 0x01 in list order, so a caller expecting several of
// them sorts the list first. The data count and horizontal offset are checked here because
// VPIDSeen does not carry them.
std::vector<VPIDSeen> VPIDsOf(const ZOKAncillaryList& list) {
    std::vector<VPIDSeen> seen;
    for (uint32_t i = 0; i < list.CountPacketsWithID(0x41, 0x01); ++i) {
        const ZOKAncillaryData* p = list.NthPacketWithID(0x41, 0x01, i);
        uint32_t value = 0;
        // Folds the payload from its first byte down: 89, C6, 01, 01 gives 0x89C60101.
        for (uint32_t b = 0; b < 4; ++b)
            value = value << 8 | p->GetPayloadByteAtIndex(b);
        EXPECT_EQ(p->GetDC(), 4u);
        EXPECT_EQ(p->GetLocationHorizOffset(), 4094);
        seen.push_back({p->GetLocationLineNumber(), p->GetLocationVideoLink(), p->GetLocationDataStream(), value});
    }
    return seen;
}

struct ATCSeen {
    uint8_t kind;
    uint16_t line;
    std::string time;
    bool operator==(const ATCSeen&) const = default;
};
// The kind is cast to int because a uint8_t would be streamed as a character.
std::ostream& operator<<(std::ostream& out, const ATCSeen& a) {
    return out << "kind " << int(a.kind) << " line " << a.line << " " << a.time;
}

// Collects the time-code packets in list order, without sorting, so the expected vectors also fix
// the order in which the packets come back.
std::vector<ATCSeen> ATCsOf(const ZOKAncillaryList& list) {
    std::vector<ATCSeen> seen;
    for (uint32_t i = 0; i < list.CountPacketsOfType(ZOKAncDataType_Timecode_ATC); ++i) {
        const auto* atc =
            dynamic_cast<const ZOKAncillaryData_Timecode_ATC*>(list.NthPacketOfType(ZOKAncDataType_Timecode_ATC, i));
        EXPECT_NE(atc, nullptr);
        // EXPECT_NE does not leave the function, so a packet of another class has to be skipped
        // before it is dereferenced.
        if (!atc)
            continue;
        uint8_t kind = 0;
        atc->GetTimecodePayloadKind(kind);
        seen.push_back({kind, atc->GetLocationLineNumber(), atc->TimecodeString()});
    }
    return seen;
}

// A playout transfer with two zeroed 2048-byte ancillary buffers (what the
// transfer gives a device that is not the box) and output time codes.
struct Playout {
    // The message is set to the memory of f1 and f2, so what a conversion writes through the
    // message is what Packets() and the direct checks on f1 read.
    Playout() : f1(2048), f2(2048) {
        message.fAncBuffer.Set(f1.GetHostPointer(), f1.GetByteCount());
        message.fAncBuffer2.Set(f2.GetHostPointer(), f2.GetByteCount());
    }
    // Writes one entry of the output time-code array at index times the entry size. The index must
    // lie inside the array and the array must still be allocated; entries never written stay
    // invalid.
    void SetTimeCode(uint32_t index, const HXR5RP188& tc) {
        std::memcpy(static_cast<uint8_t*>(message.acOutputTimeCodes.GetHostPointer()) + index * sizeof tc, &tc,
                    sizeof tc);
    }
    // Host packets in device form.
    void Supply(std::initializer_list<const ZOKAncillaryData*> packets, bool progressive = false) {
        ZOKAncillaryList list;
        for (const ZOKAncillaryData* p : packets)
            list.AddAncillaryData(p);
        // Writes into f1 and f2 directly. The message refers to the same memory, so the transfer
        // form sees these packets as the host's own.
        EXPECT_EQ(list.GetDeviceTransmitData(f1, f2, progressive, 561), ZOK_STATUS_SUCCESS);
    }
    ZOKAncillaryList Packets() { return Read(f1, f2); }
    HXR5AutoCirculateTransferMessage message;
    HXR5Buffer f1;
    HXR5Buffer f2;
};

class S2110AncOutputTest : public CHXR5CardFixture {
public:
    HXR5SimProfile::Options Options() override { return CHXR5SimCards::Profile("ip-video"); }
    // The base set-up has to run first, because Format already uses the card.
    void SetUp() override {
        CHXR5CardFixture::SetUp();
        Format(HXR5_STANDARD_1080);
    }
    // The frame rate stays 29.97 whatever the standard. A failing ASSERT here leaves only this
    // helper, not the test that called it.
    void Format(HXR5Standard standard) {
        ASSERT_TRUE(card->SetStandard(standard, HXR5_CHANNEL1));
        ASSERT_TRUE(card->SetFrameRate(HXR5_FRAMERATE_2997, HXR5_CHANNEL1));
    }
    // Both registers are written on each call, so a zero clears what an earlier case left in link
    // B.
    void OutputVPID(uint32_t a, uint32_t b) {
        SetSimRegister(kSDIOut1VPIDA, a);
        SetSimRegister(kSDIOut1VPIDB, b);
    }
};

TEST_F(S2110AncOutputTest, VPIDPacketsOfTheSDIOutputByStandardAndLink) {
    const auto A = ZOKAncDataLink_A;
    const auto B = ZOKAncDataLink_B;
    const auto DS1 = ZOKAncDataStream_1;
    const auto DS2 = ZOKAncDataStream_2;
    struct Case {
        HXR5Standard standard;
        uint32_t a, b;
        std::vector<VPIDSeen> expected;
    } cases[] = {
        {HXR5_STANDARD_1080, 0x89C60101, 0, {{10, A, DS1, 0x89C60101}, {572, A, DS1, 0x89C60101}}},
        {HXR5_STANDARD_1080,
         0x89C60101,
         0x89C60102,
         {{10, A, DS1, 0x89C60101}, {10, B, DS2, 0x89C60102}, {572, A, DS1, 0x89C60101}, {572, B, DS2, 0x89C60102}}},
        {HXR5_STANDARD_1080p, 0x89C60101, 0x89C60102, {{10, A, DS1, 0x89C60101}, {10, B, DS2, 0x89C60102}}},
        {HXR5_STANDARD_525, 0x81060001, 0, {{13, A, DS1, 0x81060001}, {276, A, DS1, 0x81060001}}},
        {HXR5_STANDARD_625, 0x81050001, 0, {{9, A, DS1, 0x81050001}, {322, A, DS1, 0x81050001}}},
        {HXR5_STANDARD_720, 0x84490001, 0, {{10, A, DS1, 0x84490001}}},
        {HXR5_STANDARD_1080, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "standard " << c.standard << " A " << std::hex << c.a << " B " << c.b);
        Format(c.standard);
        OutputVPID(c.a, c.b);
        Playout playout;
        ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, playout.message));
        ZOKAncillaryList sent = playout.Packets();
        // The expected lists run by line and then by link, so the packets are put in that order
        // before the comparison.
        sent.SortListByLocation();
        EXPECT_EQ(VPIDsOf(sent), c.expected);
        // With both registers zero and no valid time code nothing is inserted, so the buffers are
        // not rewritten and hold no RTP header to look for.
        if (!c.expected.empty()) {
            EXPECT_TRUE(ZOKRTPAncPayloadHeader::BufferHoldsValidHeader(playout.f1)) << "written as RTP";
        }

        // The bare-buffer form inserts the same packets.
        HXR5Buffer f1(2048), f2(2048);
        ASSERT_TRUE(card->S2110DeviceAncToBuffers(0, f1, f2));
        ZOKAncillaryList bare = Read(f1, f2);
        bare.SortListByLocation();
        EXPECT_EQ(VPIDsOf(bare), c.expected);
    }
}

// The host's VPID ends in 99 where the register's ends in 01, and its time code differs from the
// one in the message, so a replaced or added packet cannot pass for the host's.
TEST_F(S2110AncOutputTest, HostPacketsKeepTheirOwnVPIDAndTimeCode) {
    OutputVPID(0x89C60101, 0);
    const ZOKAncillaryData vpid = OutgoingVPIDPacket(0x89C60199);
    const ZOKAncillaryData_Timecode_ATC atc = OutgoingATCPacket();
    Playout playout;
    // Entry 1 is valid and would produce a VITC packet if the host had not supplied a time code
    // itself.
    playout.SetTimeCode(1, kOther);
    playout.Supply({&vpid, &atc});

    // The transfer form still rewrites device-form buffers as RTP.
    ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, playout.message));
    EXPECT_TRUE(ZOKRTPAncPayloadHeader::BufferHoldsValidHeader(playout.f1));
    ZOKAncillaryList sent = playout.Packets();
    EXPECT_EQ(VPIDsOf(sent), (std::vector<VPIDSeen>{{10, ZOKAncDataLink_A, ZOKAncDataStream_1, 0x89C60199}}));
    EXPECT_EQ(ATCsOf(sent), (std::vector<ATCSeen>{{1, 9, "01:02:03:04"}}));

    // The bare-buffer form leaves them in device form.
    Playout bare;
    bare.Supply({&vpid, &atc});
    const HXR5Buffer before(bare.f1);
    // The VPID register is still set from the start of the test, so it is the host's own packet
    // that keeps this form from inserting one.
    ASSERT_TRUE(card->S2110DeviceAncToBuffers(0, bare.f1, bare.f2));
    EXPECT_TRUE(bare.f1.IsContentEqual(before));
}

// The task filter moves the choice of time-code entries from SDI output 1 to spigot 3. Each entry
// becomes a packet whose kind depends on its index, and an invalid entry gives none.
TEST_F(S2110AncOutputTest, ATCPacketsFromTheOutputTimeCodesOfTheSDISpigot) {
    struct Case {
        const char* name;
        HXR5Standard standard;
        uint32_t taskFilter;
        std::vector<ATCSeen> expected;
    } cases[] = {
        // Entries 1 (SDI1 VITC) and 5 (SDI1 LTC) valid; 19 (SDI1 VITC2) invalid.
        {"channel 1", HXR5_STANDARD_1080, 0, {{1, 9, "01:02:03:04"}, {0, 9, "01:02:03:05"}}},
        // Task filter 1: SDI spigot 3's entries 3, 13 and 21.
        {"spigot 3", HXR5_STANDARD_1080, 1, {{1, 9, "02:03:04:06"}, {0, 9, "02:03:04:06"}, {2, 571, "02:03:04:06"}}},
        // No second VITC in a progressive standard: it has no field-2 line.
        {"1080p spigot 3", HXR5_STANDARD_1080p, 1, {{1, 9, "02:03:04:06"}, {0, 9, "02:03:04:06"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Format(c.standard);
        // Written in every case, zero included, because the card and its registers are kept from
        // one pass of the loop to the next.
        ASSERT_TRUE(card->SetVReg10270(c.taskFilter));
        Playout playout;
        // The entries of both spigots are filled in every case, with different times, so a packet
        // taken from the wrong spigot shows.
        playout.SetTimeCode(1, kVITC);
        playout.SetTimeCode(5, kLTC);
        for (uint32_t index : {3, 13, 21})
            playout.SetTimeCode(index, kOther);
        ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, playout.message));
        ZOKAncillaryList sent = playout.Packets();
        EXPECT_EQ(ATCsOf(sent), c.expected);
    }
}

// Dropping the array stops only the time-code packets. The VPID is still inserted, twice because
// the format is interlaced.
TEST_F(S2110AncOutputTest, WithoutOutputTimeCodesNoATCIsInserted) {
    Playout playout;
    playout.message.acOutputTimeCodes.Deallocate();
    OutputVPID(0x89C60101, 0);
    ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, playout.message));
    ZOKAncillaryList sent = playout.Packets();
    EXPECT_EQ(sent.CountPacketsOfType(ZOKAncDataType_Timecode_ATC), 0u);
    EXPECT_EQ(VPIDsOf(sent).size(), 2u);
}

TEST_F(S2110AncOutputTest, NothingToAddLeavesTheBuffersAlone) {
    Playout playout;  // no VPID on the output, every time code invalid
    // A pattern that is neither zeros nor a packet, so that even a rewrite with empty content
    // would change it.
    std::memset(playout.f1.GetHostPointer(), 0x5A, 16);
    const HXR5Buffer before(playout.f1);
    ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, playout.message));
    EXPECT_TRUE(playout.f1.IsContentEqual(before));
}

// This form gets no transfer message, so the time code comes from the channel's RP188 registers,
// and one register value fills all the kinds.
TEST_F(S2110AncOutputTest, BareBuffersTakeTheTimeCodeOfTheRP188Registers) {
    ASSERT_TRUE(card->SetRP188Data(HXR5_CHANNEL1, kVITC));
    HXR5Buffer f1(2048), f2(2048);
    ASSERT_TRUE(card->S2110DeviceAncToBuffers(0, f1, f2));
    ZOKAncillaryList sent = Read(f1, f2);
    // Channel 1's VITC, second VITC and LTC indexes, all from the one time code.
    EXPECT_EQ(ATCsOf(sent),
              (std::vector<ATCSeen>{{1, 9, "01:02:03:04"}, {0, 9, "01:02:03:04"}, {2, 571, "01:02:03:04"}}));

    // New buffers are needed for the second call: the packets now in f1 and f2 would count as the
    // host's own and stop the insertion.
    Format(HXR5_STANDARD_1080p);
    HXR5Buffer p1(2048), p2(2048);
    ASSERT_TRUE(card->S2110DeviceAncToBuffers(0, p1, p2));
    EXPECT_EQ(ATCsOf(Read(p1, p2)), (std::vector<ATCSeen>{{1, 9, "01:02:03:04"}, {0, 9, "01:02:03:04"}}));
}

TEST_F(S2110AncOutputTest, RefusedWithoutAFormatOrReadablePackets) {
    Playout playout;
    EXPECT_FALSE(card->S2110DeviceAncToXferBuffers(8, playout.message));
    HXR5Buffer f1(2048), f2(2048);
    EXPECT_FALSE(card->S2110DeviceAncToBuffers(8, f1, f2));
    // A GUMP packet whose data count runs past the buffer.
    const uint8_t bad[] = {0xFF, 0xA0, 0x09, 0x41, 0x01, 0xF0, 0x00, 0x00};
    HXR5Buffer cut(bad, sizeof bad);
    // Only the first buffer is replaced. The second is still the valid zeroed one, so the refusal
    // comes from the cut packet alone.
    playout.message.fAncBuffer.Set(cut.GetHostPointer(), cut.GetByteCount());
    EXPECT_FALSE(card->S2110DeviceAncToXferBuffers(0, playout.message));
    EXPECT_FALSE(card->S2110DeviceAncToBuffers(0, cut, f2));
}

// The IP I/O box: each field's buffer holds its RTP part, then its monitor
// part. Distances back from the end of the frame: F1 64 KiB, F1Mon 48 KiB,
// F2 32 KiB, F2Mon 16 KiB; each buffer 32 KiB, the monitor part from 16 KiB.
class S2110AncBoxTest : public ::testing::TestWithParam<const char*> {
public:
    // Size of the RTP part and start of the monitor part within a buffer: field 1 begins 0x10000
    // before the frame's end and its monitor 0xC000, which is 0x4000 further in.
    static constexpr uint32_t kPart = 0x4000;
    void SetUp() override {
        box.card->SetStandard(HXR5_STANDARD_1080, HXR5_CHANNEL1);
        box.card->SetFrameRate(HXR5_FRAMERATE_2997, HXR5_CHANNEL1);
        // The arguments give both fields first and then both monitors, not the order in which the
        // regions lie in the frame.
        Distances(0x10000, 0x8000, 0xC000, 0x4000);
    }
    void Distances(uint32_t f1, uint32_t f2, uint32_t f1Mon, uint32_t f2Mon) {
        box.Set(kVRegAncField1Offset, f1);
        box.Set(kVRegAncField2Offset, f2);
        box.Set(kVRegMonAncField1Offset, f1Mon);
        box.Set(kVRegMonAncField2Offset, f2Mon);
    }
    // Host buffers of a size inside larger blocks, the rest a guard pattern.
    struct Buffers {
        // Each block is 256 bytes longer than the size told to the message. Only the first part is
        // zeroed, so the tail keeps 0xAB and any write past the buffer can be found.
        explicit Buffers(uint32_t size) : block1(size + 256, 0xAB), block2(size + 256, 0xAB), size(size) {
            std::memset(block1.data(), 0, size);
            std::memset(block2.data(), 0, size);
            message.fAncBuffer.Set(block1.data(), size);
            message.fAncBuffer2.Set(block2.data(), size);
        }
        // The host's packets in RTP form in each RTP part.
        void SupplyRTP(std::initializer_list<const ZOKAncillaryData*> packets) {
            ZOKAncillaryList list;
            for (const ZOKAncillaryData* p : packets)
                list.AddAncillaryData(p);
            // These views end at kPart, which leaves the monitor parts zero. Whatever a test later
            // finds there was put there by the conversion. The buffers must be at least kPart
            // long.
            HXR5Buffer r1(block1.data(), kPart), r2(block2.data(), kPart);
            EXPECT_EQ(list.GetRTPTransmitData(r1, r2, false, 561), ZOK_STATUS_SUCCESS);
        }
        // A view into the block, not a copy. The caller keeps first plus count within the block.
        HXR5Buffer Part(std::vector<uint8_t>& block, uint32_t first, uint32_t count) {
            return HXR5Buffer(block.data() + first, count);
        }
        // Checks the bytes from the buffer's size to the end of each block, the part the message
        // knows nothing of.
        bool GuardsIntact() const {
            for (const std::vector<uint8_t>* b : {&block1, &block2})
                for (size_t i = size; i < b->size(); ++i)
                    if ((*b)[i] != 0xAB)
                        return false;
            return true;
        }
        std::vector<uint8_t> block1, block2;
        uint32_t size;
        HXR5AutoCirculateTransferMessage message;
    };
    CHXR5SimulatedCard box{GetParam()};
};

// The host supplies both kinds of packet itself, so the conversion has only the monitor parts to
// fill.
TEST_P(S2110AncBoxTest, MonitorRegionsGetTheDeviceFormOfTheHostsRTPPackets) {
    const ZOKAncillaryData vpid = OutgoingVPIDPacket(0x89C60101);
    const ZOKAncillaryData_Timecode_ATC atc = OutgoingATCPacket();
    ZOKAncillaryData late = OutgoingVPIDPacket(0x89C60101);
    late.SetLocationLineNumber(572);
    Buffers host(0x8000);
    host.SupplyRTP({&vpid, &atc, &late});
    const std::vector<uint8_t> rtp1(host.block1.begin(), host.block1.begin() + kPart);

    ASSERT_TRUE(box.card->S2110DeviceAncToXferBuffers(0, host.message));
    // Nothing was inserted: the RTP parts stay as the host wrote them.
    EXPECT_TRUE(std::equal(rtp1.begin(), rtp1.end(), host.block1.begin()));
    // The monitor parts hold every packet in device form, by field.
    EXPECT_EQ(host.block1[kPart], 0xFF);
    EXPECT_EQ(host.block2[kPart], 0xFF);
    ZOKAncillaryList monitors = Read(host.Part(host.block1, kPart, kPart), host.Part(host.block2, kPart, kPart));
    // Two VPID packets and one time code, read from the two monitor parts together.
    EXPECT_EQ(monitors.PacketCount(), 3u);
    EXPECT_EQ(VPIDsOf(monitors).size(), 2u);
    EXPECT_TRUE(host.GuardsIntact());
}

// The host sends only a time code while the register holds a VPID, so the RTP parts gain packets
// that the monitor parts must not show.
TEST_P(S2110AncBoxTest, InsertedPacketsRewriteOnlyTheRTPParts) {
    box.Set(kSDIOut1VPIDA, 0x89C60101);
    const ZOKAncillaryData_Timecode_ATC atc = OutgoingATCPacket();
    Buffers host(0x8000);
    host.SupplyRTP({&atc});
    ASSERT_TRUE(box.card->S2110DeviceAncToXferBuffers(0, host.message));
    ZOKAncillaryList rtp = Read(host.Part(host.block1, 0, kPart), host.Part(host.block2, 0, kPart));
    EXPECT_EQ(VPIDsOf(rtp).size(), 2u);
    EXPECT_EQ(rtp.CountPacketsOfType(ZOKAncDataType_Timecode_ATC), 1u);
    ZOKAncillaryList monitors = Read(host.Part(host.block1, kPart, kPart), host.Part(host.block2, kPart, kPart));
    EXPECT_EQ(monitors.PacketCount(), 1u) << "the monitor keeps the host's packets";
    EXPECT_TRUE(host.GuardsIntact());
}

TEST_P(S2110AncBoxTest, AViewNeverReachesPastItsBuffer) {
    box.Set(kSDIOut1VPIDA, 0x89C60101);
    std::vector<ZOKAncillaryData> many(40, OutgoingVPIDPacket(0x89C60101));
    for (size_t i = 0; i < many.size(); ++i)
        many[i].SetLocationLineNumber(uint16_t(10 + i));
    // Distances count back from the frame's end, so a smaller one lies later. In the first case
    // the monitor part starts at 0x4000 of a 0x4100-byte buffer, leaving 0x100 bytes. In the
    // second, field 1's monitor would start at 0x10000 - 0x4000 = 0xC000, beyond its 0x8000 bytes.
    // In the third it lies before field 1 itself.
    struct Case {
        const char* name;
        uint32_t f1, f2, f1Mon, f2Mon;
        uint32_t size;
    } cases[] = {
        {"buffers shorter than the fields", 0x10000, 0x8000, 0xC000, 0x4000, 0x4100},
        {"monitor regions out of order", 0x10000, 0x8000, 0x4000, 0xC000, 0x8000},
        {"monitor beyond field 1", 0x8000, 0x4000, 0x10000, 0x2000, 0x4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Distances(c.f1, c.f2, c.f1Mon, c.f2Mon);
        Buffers host(c.size);
        ZOKAncillaryList list;
        for (const ZOKAncillaryData& p : many)
            list.AddAncillaryData(p);
        HXR5Buffer f1(host.block1.data(), c.size), f2(host.block2.data(), c.size);
        ASSERT_EQ(list.GetDeviceTransmitData(f1, f2, false, 561), ZOK_STATUS_SUCCESS);  // device form
        // The result is ignored on purpose: with such layouts the call may succeed or refuse, and
        // only the guard bytes matter.
        box.card->S2110DeviceAncToXferBuffers(0, host.message);
        EXPECT_TRUE(host.GuardsIntact());
    }
}

TEST_P(S2110AncBoxTest, BareBuffersTakeTheRP188TimeCodeOnlyWithBidirectionalSDI) {
    ASSERT_TRUE(box.card->SetRP188Data(HXR5_CHANNEL1, kVITC));
    HXR5Buffer f1(2048), f2(2048);
    ASSERT_TRUE(box.card->S2110DeviceAncToBuffers(0, f1, f2));
    // The RGB 12-bit box has no bidirectional SDI.
    const uint32_t expected = std::string(GetParam()) == "0x10710851" ? 3 : 0;
    // Three where the register is used: VITC, LTC and the second VITC, which the interlaced format
    // allows.
    EXPECT_EQ(Read(f1, f2).CountPacketsOfType(ZOKAncDataType_Timecode_ATC), expected);
}

// Each test runs once per box, and the string is handed to the simulated card as its parameter.
INSTANTIATE_TEST_SUITE_P(Boxes, S2110AncBoxTest, ::testing::Values("0x10710851", "0x10710852"));

}  // namespace
