// DMA of a card into the simulator's frame memory: plain and segmented
// transfers, a channel's frames at its own frame size (quad and quad-quad
// factors), 256 KiB blocks, audio buffers, the anc field regions at the end
// of a frame and their clearing, peer-to-peer between two cards, offsets that
// pass the frame memory or 32 bits refused before any request, and the
// 'bflk' buffer-lock records.
#include <gtest/gtest.h>

#include <cstring>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "chxr5_transport_test_support.h"
#include "hxr5_buffer_lock_message.h"
#include "zok_report_catcher_test_support.h"

namespace {

// Byte i is seed + 7i + i/251, cut to 8 bits. Since 7i alone repeats after 256 bytes, the i/251
// term shifts the sequence: with seed 3, byte 0 is 3 but byte 256 is 4. Data that lands 256 bytes
// off therefore fails a memcmp.
std::vector<uint8_t> DmaPattern(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

// The DMA records a card sent: (engine, frame, offset, count, flags, synchronous).
struct DmaSent {
    // DmasOf and the expected lists fill these by position, so reordering them changes the meaning
    // of each braced record in the tests.
    uint32_t engine, frame, offset, count, flags, sync;
    bool operator==(const DmaSent&) const = default;
};

// gtest finds this through the argument's namespace and prints it when two lists differ. Offset
// and length come out in hex, to match how the expected offsets are reasoned about.
std::ostream& operator<<(std::ostream& out, const DmaSent& d) {
    return out << "eng " << d.engine << " frm " << d.frame << " off 0x" << std::hex << d.offset << " len 0x" << d.count
               << std::dec << " flags " << d.flags << " sync " << d.sync;
}

// Keeps plain and segmented DMA requests in the order sent and drops other traffic, so an empty
// result shows that neither kind reached the driver. Byte 72 is the synchronous flag in a plain
// record; a segmented record has its segment count there, so the segment checks read the trace
// entries directly instead.
std::vector<DmaSent> DmasOf(const std::vector<HXR5SimTraceEntry>& entries) {
    std::vector<DmaSent> sent;
    for (const HXR5SimTraceEntry& e : entries)
        if (e.controlCode == kDmaCode || e.controlCode == kSegmentCode)
            sent.push_back({HXR5SimTraceWord(e, 24), HXR5SimTraceWord(e, 40), HXR5SimTraceWord(e, 48),
                            HXR5SimTraceWord(e, 44), HXR5SimTraceWord(e, 20), uint32_t(e.request[72])});
    return sent;
}

constexpr uint32_t kRead = 1;  // the record's flags: 1 card to host, 2 host to card
constexpr uint32_t kWrite = 2;

// A card with custom anc regions and frame-size factors (Tibu4), 64 MiB of frame memory.
class CardDmaTest : public CHXR5CardFixture {
public:
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options = CHXR5SimCards::Profile("flash-header");
        // The simulator backs eight frames of 8 MiB. The range check in the card code uses the
        // size the card reports, which is a different and larger figure, so a transfer that is
        // meant to succeed must also stay below these 64 MiB.
        options.frameMemorySize = 64ull * kMiB;
        return options;
    }
    // Plain pointer arithmetic without a bound check: the caller keeps the offset inside the
    // simulated memory.
    uint8_t* Memory(uint64_t at) { return sim->FrameMemory() + at; }
    // Takes a mark from TraceMark made before the calls under test, so that set-up traffic stays
    // out of the comparison.
    std::vector<DmaSent> Dmas(uint64_t mark) { return DmasOf(TraceSince(mark)); }
};

TEST_F(CardDmaTest, PlainAndSegmentedTransfersRunOnEngine7) {
    const uint64_t frameSize = card->GetFrameBufferSize();  // the driver's, frame n at n x it
    ASSERT_EQ(frameSize, 8u * kMiB);
    const std::vector<uint8_t> out = DmaPattern(4096, 3);
    std::vector<uint8_t> back(4096);

    uint64_t mark = TraceMark();
    ASSERT_TRUE(card->DMAWrite(2, out.data(), 0x100, 4096));
    // The driver places frame 2 at 16 MiB, so the data is expected at 0x1000100.
    EXPECT_EQ(std::memcmp(Memory(2 * frameSize + 0x100), out.data(), 4096), 0);
    ASSERT_TRUE(card->DMARead(2, back.data(), 0x100, 4096));
    EXPECT_EQ(back, out);
    ASSERT_TRUE(card->DMAWriteFrame(3, out.data(), 2048));
    EXPECT_EQ(std::memcmp(Memory(3 * frameSize), out.data(), 2048), 0);
    // The buffer still holds this same pattern from the DMARead above; without clearing it, a read
    // that moved nothing would pass the next comparison.
    std::fill(back.begin(), back.end(), 0);
    ASSERT_TRUE(card->DMAReadFrame(3, back.data(), 2048));
    EXPECT_EQ(std::memcmp(back.data(), out.data(), 2048), 0);
    // These forms hand the driver the frame number and the offset within the frame unchanged. The
    // forms with a channel send frame 0 and a full offset instead.
    EXPECT_EQ(Dmas(mark), (std::vector<DmaSent>{{7, 2, 0x100, 4096, kWrite, 1},
                                                {7, 2, 0x100, 4096, kRead, 1},
                                                {7, 3, 0, 2048, kWrite, 1},
                                                {7, 3, 0, 2048, kRead, 1}}));

    // Four segments of 16 bytes: 32 bytes apart in host memory, 64 on the card.
    mark = TraceMark();
    // The count of 16 is per segment, so 64 bytes move in total: from host offsets 0, 32, 64 and
    // 96 to frame offsets 0x40, 0x80, 0xC0 and 0x100.
    ASSERT_TRUE(card->DMAWriteSegments(1, out.data(), 0x40, 16, 4, 32, 64));
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(Memory(frameSize + 0x40 + 64 * i), out.data() + 32 * i, 16), 0) << "segment " << i;
    std::vector<uint8_t> segments(4 * 32, 0);
    ASSERT_TRUE(card->DMAReadSegments(1, segments.data(), 0x40, 16, 4, 32, 64));
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(segments.data() + 32 * i, out.data() + 32 * i, 16), 0) << "segment " << i;
    const std::vector<HXR5SimTraceEntry> sent = TraceSince(mark);
    // The whole trace is counted here, not a filtered list: four segments go out as one request in
    // each direction, with nothing else sent beside them.
    ASSERT_EQ(sent.size(), 2u);
    for (const HXR5SimTraceEntry& e : sent) {
        EXPECT_EQ(e.controlCode, kSegmentCode);
        EXPECT_EQ(HXR5SimTraceWord(e, 24), 7u) << "engine";
        EXPECT_EQ(HXR5SimTraceWord(e, 72), 4u) << "segments";
        EXPECT_EQ(HXR5SimTraceWord(e, 76), 32u) << "host pitch";
        EXPECT_EQ(HXR5SimTraceWord(e, 80), 64u) << "card pitch";
    }
}

// A channel's frame n lies at n x its frame size, sent as frame 0 and that offset.
TEST(CardDmaFramesTest, ChannelFramesAtTheChannelsFrameSize) {
    struct Row {
        const char* device;
        uint32_t ch1Control, globalControl2, globalControl3;
        HXR5Channel channel;
        uint32_t frame;
        uint32_t offset;
    };
    // The offset column is frame x size code bytes x the quad factors. The quad row has 4 MiB x 4
    // = 16 MiB frames, and the quad-quad row 2 MiB x 4 x 4 = 32 MiB, because the two factors
    // multiply. The second row sets the channel 1 control register and still expects channel 2 to
    // use 4 MiB frames.
    const Row rows[] = {
        {"0x10518400", SizeCode(0), 0, 0, HXR5_CHANNEL1, 3, 3 * 2 * kMiB},
        {"0x10518400", SizeCode(1), 0, 0, HXR5_CHANNEL2, 3, 3 * 4 * kMiB},
        {"0x10518400", SizeCode(2), 0, 0, HXR5_CHANNEL1, 2, 2 * 8 * kMiB},
        {"0x10518400", SizeCode(3), 0, 0, HXR5_CHANNEL1, 1, 16 * kMiB},
        {"0x10518400", SizeCode(1), kQuad14, 0, HXR5_CHANNEL1, 1, 4 * 4 * kMiB},             // quad: 4 x
        {"0x10798402", SizeCode(0), kQuad14, kQuadQuad12, HXR5_CHANNEL1, 1, 2 * 16 * kMiB},  // quad-quad: 16 x
    };
    const std::vector<uint8_t> out = DmaPattern(512, 11);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.device) + " control " + std::to_string(r.ch1Control >> 20) + " channel " +
                     std::to_string(r.channel + 1));
        // A new set of cards for every row, so that quad bits or size codes from one row cannot
        // leak into the next.
        CHXR5SimCards cards;
        HXR5SimProfile::Options options = CHXR5SimCards::Profile(r.device);
        options.frameMemorySize = 64ull * kMiB;
        ASSERT_EQ(cards.Add(options), 0) << cards.bus.error;
        std::shared_ptr<HXR5SimCard> sim = cards.Sim(0);
        CHXR5Card card(0, "", cards.port);
        ASSERT_TRUE(card.IsOpen());
        // The registers are set in the simulator before the transfers because ChannelFrameSize
        // reads the size code and quad modes anew on every call.
        ASSERT_TRUE(HXR5SimSetRegister(*sim, kRegCh1Control, r.ch1Control));
        ASSERT_TRUE(HXR5SimSetRegister(*sim, kRegGlobalControl2, r.globalControl2));
        ASSERT_TRUE(HXR5SimSetRegister(*sim, kRegGlobalControl3, r.globalControl3));
        const uint64_t mark = HXR5SimTraceMark(*sim);
        ASSERT_TRUE(card.DMAWriteFrame(r.frame, out.data(), 512, r.channel));
        EXPECT_EQ(std::memcmp(sim->FrameMemory() + r.offset, out.data(), 512), 0);
        std::vector<uint8_t> back(512);
        ASSERT_TRUE(card.DMAReadFrame(r.frame, back.data(), 512, r.channel));
        EXPECT_EQ(back, out);
        // The frame goes out as 0 with the whole distance in the offset. A non-zero frame would
        // make the driver add its own frame size, which need not be the channel's.
        EXPECT_EQ(DmasOf(HXR5SimTraceSince(*sim, mark)),
                  (std::vector<DmaSent>{{7, 0, r.offset, 512, kWrite, 1}, {7, 0, r.offset, 512, kRead, 1}}));
    }
}

TEST_F(CardDmaTest, ChannelAbove7TakesTheFormWithoutAChannel) {
    // This size code makes the two forms tell apart: with 2 MiB channel frames the channel form
    // would send frame 0 at offset 4 MiB, while the expected records keep frame 2 at offset 0.
    SetSimRegister(kRegCh1Control, SizeCode(0));
    const std::vector<uint8_t> out = DmaPattern(256, 5);
    std::vector<uint8_t> back(256);
    const uint64_t mark = TraceMark();
    ASSERT_TRUE(card->DMAWriteFrame(2, out.data(), 256, HXR5Channel(8)));
    ASSERT_TRUE(card->DMAReadFrame(2, back.data(), 256, HXR5Channel(8)));
    EXPECT_EQ(back, out);
    EXPECT_EQ(Dmas(mark), (std::vector<DmaSent>{{7, 2, 0, 256, kWrite, 1}, {7, 2, 0, 256, kRead, 1}}));
}

TEST_F(CardDmaTest, BlocksOf256KiBInChannel1sFrame) {
    SetSimRegister(kRegCh1Control, SizeCode(2));  // 8 MiB
    const std::vector<uint8_t> out = DmaPattern(0x40000, 9);
    const uint64_t mark = TraceMark();
    // Block 3 starts 3 x 0x40000 = 0xC0000 into the frame, and frame 2 starts at 16 MiB.
    ASSERT_TRUE(card->DMAWriteFrameBlock(2, out.data(), 3, 0x40000));
    EXPECT_EQ(std::memcmp(Memory(2 * 8 * kMiB + 3 * 0x40000), out.data(), 0x40000), 0);
    // An 8 MiB frame has 32 blocks, 0 to 31. Block 31 starts at 0x7C0000 and ends exactly at
    // 0x800000, which the check accepts because it refuses a count only when it exceeds what is
    // left of the frame.
    ASSERT_TRUE(card->DMAWriteFrameBlock(1, out.data(), 31, 0x40000)) << "the last block of the frame";
    EXPECT_EQ(std::memcmp(Memory(2 * 8 * kMiB - 0x40000), out.data(), 0x40000), 0);
    EXPECT_EQ(Dmas(mark), (std::vector<DmaSent>{{7, 0, 16 * kMiB + 0xC0000, 0x40000, kWrite, 1},
                                                {7, 0, 16 * kMiB - 0x40000, 0x40000, kWrite, 1}}));
}

// Offsets computed here in 64 bits; those past the frame memory, past 32 bits
// or past the end of a block's frame never reach the driver (nor wrap into frame 0).
TEST_F(CardDmaTest, OffsetsPastTheFrameMemoryAreRefusedBeforeAnyRequest) {
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    reports.Enable(ZOK_DebugUnit_App_DMA);
    SetSimRegister(kRegCh1Control, SizeCode(3));  // 16 MiB
    const uint64_t memory = card->GetNumSupported(kSizeFrameMemory);
    ASSERT_GT(memory, 0u);
    ASSERT_LT(memory, 1ull << 32) << "the figures below assume less than 4 GiB";
    // The frame where the memory ends (888 MiB on this card: half-way into frame 55).
    const uint32_t lastFrame = uint32_t(memory / (16 * kMiB));
    // With 888 MiB this is 888 - 55 x 16 = 8 MiB. It is 0 when the memory ends on a frame
    // boundary; lastFrame is then already the first frame outside, which is why the second row
    // adds 1 only for a non-zero remainder.
    const uint32_t bytesOfLast = uint32_t(memory - uint64_t(lastFrame) * 16 * kMiB);
    // Smaller than some of the counts passed below, such as 8 MiB + 1. That works because those
    // calls must be refused before the host memory is touched.
    std::vector<uint8_t> host(0x40000);
    struct Row {
        const char* what;
        // The calls are stored and run later in the loop, after the trace mark of their own row
        // has been taken.
        std::function<bool()> call;
    };
    // Several rows sit exactly on a limit. Block 64 starts at 16 MiB, equal to the frame size, so
    // 0 bytes are left for it; block 63 has exactly 0x40000 left, one less than asked. Block
    // 0xFFFFFFFF stays a large 64-bit offset because the block number is widened before the
    // multiplication. The segmented row differs: DMAWriteSegments computes no offset, so its
    // refusal comes from DmaTransfer.
    const Row rows[] = {
        {"frame 256 of 16 MiB: 4 GiB, 0 in 32 bits",
         [&] { return card->DMAWriteFrame(256, host.data(), 64, HXR5_CHANNEL1); }},
        {"a frame past the frame memory",
         [&] { return card->DMAReadFrame(lastFrame + (bytesOfLast ? 1 : 0), host.data(), 64, HXR5_CHANNEL1); }},
        {"the memory's last bytes and one more",
         [&] { return card->DMAReadFrame(lastFrame, host.data(), bytesOfLast + 1, HXR5_CHANNEL1); }},
        {"frame 0x10000000 (wraps 32 bits of a 64-bit product)",
         [&] { return card->DMAWriteFrame(0x10000000, host.data(), 64, HXR5_CHANNEL2); }},
        {"block 64 of a 16 MiB frame: the next frame",
         [&] { return card->DMAWriteFrameBlock(0, host.data(), 64, 0x40000); }},
        {"the last block and one byte more", [&] { return card->DMAWriteFrameBlock(0, host.data(), 63, 0x40001); }},
        {"block 0xFFFFFFFF", [&] { return card->DMAWriteFrameBlock(0, host.data(), 0xFFFFFFFF, 16); }},
        {"a block of frame 256: 4 GiB + 256 KiB", [&] { return card->DMAWriteFrameBlock(256, host.data(), 1, 16); }},
        {"a null block", [&] { return card->DMAWriteFrameBlock(0, nullptr, 0, 16); }},
        {"0x10001 segments 64 KiB apart: 4 GiB, 0 in 32 bits",
         [&] { return card->DMAWriteSegments(0, host.data(), 0, 16, 0x10001, 0, 0x10000); }},
    };
    for (const Row& row : rows) {
        const uint64_t mark = TraceMark();
        EXPECT_FALSE(row.call()) << row.what;
        EXPECT_TRUE(Dmas(mark).empty()) << row.what;
    }
    // Checked once after the loop and not per row, since the null block returns false without a
    // report.
    EXPECT_FALSE(reports.TextsAfter(ZOK_DebugUnit_App_DMA, "0x").empty()) << "refusals are reported";
    EXPECT_EQ(std::vector<uint8_t>(Memory(0), Memory(64)), std::vector<uint8_t>(64, 0)) << "frame 0 untouched";
}

// The playback area of each audio system's buffer: at the top of the
// mailbox card's 2 GiB of frame memory, system n's 8 MiB the (n+1)-th below it.
class CardDmaAudioTest : public CHXR5CardFixture {
public:
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options = CHXR5SimCards::Profile("mailbox");
        // The size has to match what the card reports, because the audio buffers are placed down
        // from the top of that memory.
        options.frameMemorySize = 2048ull * kMiB;  // sparse: only touched pages take memory
        return options;
    }
};

TEST_F(CardDmaAudioTest, AudioTransfersUseThePlaybackArea) {
    ASSERT_EQ(card->GetNumSupported(kSizeFrameMemory), 2048ull * kMiB);
    const std::vector<uint8_t> out = DmaPattern(1024, 21);
    std::vector<uint8_t> back(1024);
    const uint64_t mark = TraceMark();
    ASSERT_TRUE(card->DMAWriteAudio(HXR5_AUDIOSYSTEM_3, out.data(), 0x100, 1024));
    // Audio system 3 has index 2, so its area starts 3 x 8 MiB below 2 GiB, at 0x7E800000; with
    // the offset of 0x100 the transfer goes to 0x7E800100.
    const uint32_t address = 0x80000000u - 24 * kMiB + 0x100;
    EXPECT_EQ(std::memcmp(sim->FrameMemory() + address, out.data(), 1024), 0);
    ASSERT_TRUE(card->DMAReadAudio(HXR5_AUDIOSYSTEM_3, back.data(), 0x100, 1024));
    EXPECT_EQ(back, out);
    ASSERT_TRUE(card->DMAReadAudio(HXR5_AUDIOSYSTEM_1, back.data(), 0, 16));
    EXPECT_EQ(DmasOf(TraceSince(mark)), (std::vector<DmaSent>{{7, 0, address, 1024, kWrite, 1},
                                                              {7, 0, address, 1024, kRead, 1},
                                                              {7, 0, 0x80000000u - 8 * kMiB, 16, kRead, 1}}));

    const uint64_t refused = TraceMark();
    // A null host or a zero count is turned away by the audio methods themselves, before they look
    // up the buffer's offset.
    EXPECT_FALSE(card->DMAWriteAudio(HXR5_AUDIOSYSTEM_1, nullptr, 0, 16)) << "no host memory";
    EXPECT_FALSE(card->DMAReadAudio(HXR5_AUDIOSYSTEM_1, back.data(), 0, 0)) << "nothing to move";
    EXPECT_FALSE(card->DMAReadAudio(HXR5_AUDIOSYSTEM_8, back.data(), 0, 16)) << "the card has four systems";
    EXPECT_FALSE(card->DMAReadAudio(HXR5AudioSystem(8), back.data(), 0, 16));
    EXPECT_TRUE(DmasOf(TraceSince(refused)).empty());
}

// Anc regions at the end of the channel's frame: field 1 16 KiB and field 2
// 8 KiB before the end of an 8 MiB frame.
class CardDmaAncTest : public CardDmaTest {
public:
    // The two regions overlap: each runs from its distance to the end of the frame, so field 1's
    // 16 KiB include the 8 KiB of field 2. The tests below depend on field 1 being moved before
    // field 2.
    void SetUp() override {
        CardDmaTest::SetUp();
        SetSimRegister(kRegCh1Control, SizeCode(2));
        SetSimRegister(kVRegAncField1Offset, 16 * kKiB);
        SetSimRegister(kVRegAncField2Offset, 8 * kKiB);
    }
    // Must agree with the size code set above and with the driver's own frame size, since anc
    // transfers send the real frame number together with an offset worked out from the channel's
    // frame size.
    static constexpr uint64_t kFrame = 8 * kMiB;
};

TEST_F(CardDmaAncTest, FieldsMoveAtMostTheirDistanceFromTheEndOfTheFrame) {
    // Larger than field 1's distance on purpose: uncapped, the last 4 KiB would run into frame 2.
    const std::vector<uint8_t> one = DmaPattern(20 * kKiB, 1);
    const std::vector<uint8_t> two = DmaPattern(4 * kKiB, 2);
    HXR5Buffer field1(one.data(), uint32_t(one.size()));
    HXR5Buffer field2(two.data(), uint32_t(two.size()));
    uint64_t mark = TraceMark();
    ASSERT_TRUE(card->DMAWriteAnc(1, field1, field2));
    // Field 1 moves its distance, 16 KiB of the 20; field 2 then overwrites its own 4 KiB.
    EXPECT_EQ(std::memcmp(Memory(2 * kFrame - 16 * kKiB), one.data(), 8 * kKiB), 0);
    EXPECT_EQ(std::memcmp(Memory(2 * kFrame - 8 * kKiB), two.data(), 4 * kKiB), 0);
    // Field 2 fills just 4 KiB of its 8 KiB, so the frame's last 4 KiB still hold field 1's data
    // from its byte 12 KiB on.
    EXPECT_EQ(std::memcmp(Memory(2 * kFrame - 4 * kKiB), one.data() + 12 * kKiB, 4 * kKiB), 0);
    EXPECT_EQ(*Memory(2 * kFrame), 0) << "nothing in the next frame";
    EXPECT_EQ(Dmas(mark), (std::vector<DmaSent>{{7, 1, uint32_t(kFrame - 16 * kKiB), 16 * kKiB, kWrite, 1},
                                                {7, 1, uint32_t(kFrame - 8 * kKiB), 4 * kKiB, kWrite, 1}}));

    // Twice the region's size and filled with a marker byte, so that a read going past the 16 KiB
    // would show.
    std::vector<uint8_t> in1(32 * kKiB, 0xEE);
    HXR5Buffer read1(in1.data(), uint32_t(in1.size()));
    HXR5Buffer none;
    mark = TraceMark();
    ASSERT_TRUE(card->DMAReadAnc(1, read1, none));
    EXPECT_EQ(std::memcmp(in1.data(), Memory(2 * kFrame - 16 * kKiB), 16 * kKiB), 0);
    EXPECT_EQ(in1[16 * kKiB], 0xEE) << "nothing past the region's distance";
    EXPECT_EQ(Dmas(mark), (std::vector<DmaSent>{{7, 1, uint32_t(kFrame - 16 * kKiB), 16 * kKiB, kRead, 1}}));

    // A distance of 0 moves nothing and still succeeds.
    SetSimRegister(kVRegAncField2Offset, 0);
    mark = TraceMark();
    // The large buffer is now field 2, whose count is the smaller of 32 KiB and 0. One provided
    // buffer is enough to pass the first check, and a count of 0 is reported as done.
    EXPECT_TRUE(card->DMAReadAnc(1, none, read1));
    EXPECT_TRUE(Dmas(mark).empty());
}

TEST_F(CardDmaAncTest, RefusedWithoutBuffersAFrameSizeOrADistanceInsideTheFrame) {
    std::vector<uint8_t> bytes(4 * kKiB);
    HXR5Buffer buffer(bytes.data(), uint32_t(bytes.size()));
    HXR5Buffer none;
    uint64_t mark = TraceMark();
    EXPECT_FALSE(card->DMAReadAnc(0, none, none)) << "both buffers empty";
    EXPECT_FALSE(card->DMAWriteAnc(0, buffer, buffer, HXR5Channel(8))) << "channel 9 has no frame size";
    // A distance beyond the frame would give an offset that wraps below the
    // frame's start, into the frame before.
    SetSimRegister(kVRegAncField1Offset, 8 * kMiB + 1);
    // One byte too far would give the offset 8 MiB - (8 MiB + 1), which is 0xFFFFFFFF in 32 bits.
    // Field 1 is tried first and its refusal stops the call, so field 2's valid transfer is not
    // sent either.
    EXPECT_FALSE(card->DMAWriteAnc(1, buffer, buffer));
    EXPECT_FALSE(card->DMAReadAnc(1, buffer, none));
    EXPECT_TRUE(Dmas(mark).empty());
    // A field without a buffer has a count of 0 and returns before its distance is compared with
    // the frame.
    EXPECT_TRUE(card->DMAReadAnc(1, none, buffer)) << "field 2 alone does not use field 1's distance";
    // A distance equal to the frame size is the largest one accepted; the transfer then starts at
    // offset 0 of the frame.
    SetSimRegister(kVRegAncField1Offset, 8 * kMiB);
    EXPECT_TRUE(card->DMAWriteAnc(1, buffer, none)) << "a region of the whole frame";

    CHXR5SimulatedCard legacy("legacy");  // no custom anc
    ASSERT_FALSE(legacy.card->IsSupported(kFeatureCustomAnc));
    EXPECT_FALSE(legacy.card->DMAReadAnc(0, buffer, buffer));
    EXPECT_FALSE(legacy.card->DMAClearAncRegion(0, 0));
}

TEST_F(CardDmaAncTest, ClearingZeroesTheRegionOfEachFrame) {
    // Four frames of a non-zero marker, so that the untouched frames 0 and 3 can be told from the
    // cleared frames 1 and 2.
    std::fill(Memory(0), Memory(4 * kFrame), 0xA5);
    uint64_t mark = TraceMark();
    // One zeroed buffer serves as both fields, and each transfer is capped at its own distance: 16
    // KiB for field 1 and 8 KiB for field 2, which rewrites the end of the same region.
    ASSERT_TRUE(card->DMAClearAncRegion(1, 2, HXR5_AncRgn_All));
    for (uint64_t frame = 0; frame < 4; ++frame) {
        const uint8_t expected = (frame == 1 || frame == 2) ? 0 : 0xA5;
        EXPECT_EQ(*Memory((frame + 1) * kFrame - 16 * kKiB), expected) << "frame " << frame;
        EXPECT_EQ(*Memory((frame + 1) * kFrame - 1), expected) << "frame " << frame;
    }
    EXPECT_EQ(*Memory(2 * kFrame - 16 * kKiB - 1), 0xA5) << "before the region";
    EXPECT_EQ(Dmas(mark).size(), 4u) << "two fields in two frames";

    mark = TraceMark();
    // The loop body does not run for a reversed range, and the call reports success.
    EXPECT_TRUE(card->DMAClearAncRegion(5, 4)) << "first frame above the last";
    EXPECT_TRUE(Dmas(mark).empty());
    SetSimRegister(kVRegAncField1Offset, 0);
    SetSimRegister(kVRegAncField2Offset, 0);
    // With both distances at 0 there is nothing to clear, which fails here, whereas moving a field
    // with a distance of 0 succeeds.
    EXPECT_FALSE(card->DMAClearAncRegion(0, 0)) << "no region";
}

// The target card describes a region of its frame memory; the source copies into it.
TEST(CardDmaPeerToPeerTest, SourceCopiesIntoTheTargetsRegion) {
    // Both cards share one port and differ by index: 0 is the source and 1 the target, and
    // cards.Sim takes the same index.
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("flash-header")), 0) << cards.bus.error;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("flash-header")), 1) << cards.bus.error;
    CHXR5Card source(0, "", cards.port);
    CHXR5Card target(1, "", cards.port);
    ASSERT_TRUE(source.IsOpen() && target.IsOpen());
    const uint64_t frameSize = source.GetFrameBufferSize();
    const std::vector<uint8_t> out = DmaPattern(4096, 33);
    ASSERT_TRUE(source.DMAWrite(1, out.data(), 0x200, 4096));

    CHANNEL_P2P_STRUCT data{};
    // The methods take a reference to a pointer, so a named pointer variable is needed here and
    // for the null case at the end.
    CHANNEL_P2P_STRUCT* p2p = &data;
    const uint64_t targetMark = HXR5SimTraceMark(*cards.Sim(1));
    // The target call comes first because it fills the structure that P2PTransfer then passes to
    // the source card. It sends engine 0 and a size of 0; the byte count is given later, by the
    // source.
    ASSERT_TRUE(target.PrepareP2PTarget(HXR5_CHANNEL2, 2, 0x80, p2p));
    EXPECT_EQ(data.size, sizeof(CHANNEL_P2P_STRUCT));
    const std::vector<HXR5SimTraceEntry> prepared = HXR5SimTraceSince(*cards.Sim(1), targetMark);
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].controlCode, kP2PCode);
    EXPECT_EQ(HXR5SimTraceWord(prepared[0], 24), 0u) << "engine";
    EXPECT_EQ(HXR5SimTraceWord(prepared[0], 28), 1u) << "channel";
    EXPECT_EQ(HXR5SimTraceWord(prepared[0], 40), 0u) << "size";

    // Frame 1 and offset 0x200 name the place in the source card's memory. The destination, frame
    // 2 at 0x80, comes from the prepared structure alone.
    ASSERT_TRUE(source.P2PTransfer(3, 1, 0x200, 4096, 0, 0, 0, p2p));
    EXPECT_EQ(std::memcmp(cards.Sim(1)->FrameMemory() + 2 * frameSize + 0x80, out.data(), 4096), 0);
    CHANNEL_P2P_STRUCT* missing = nullptr;
    EXPECT_FALSE(source.P2PTransfer(3, 1, 0, 16, 0, 0, 0, missing));
}

// The 'bflk' records the lock methods send, and what the driver makes of them.
TEST_F(CardDmaTest, BufferLockRecords) {
    std::vector<uint8_t> a(10000), b(4096);
    const HXR5Buffer bufferA(a.data(), uint32_t(a.size()));
    const HXR5Buffer bufferB(b.data(), uint32_t(b.size()));
    struct Sent {
        uint64_t address;
        uint32_t count, flags;
        uint64_t value;
        bool operator==(const Sent&) const = default;
    };
    // Picks the buffer-lock messages out of the trace, in order, including those the driver then
    // refuses. The fields are copied out by byte position: address at 32, count at 40, flags at 56
    // and value at 64.
    auto lockRecords = [&](uint64_t mark) {
        std::vector<Sent> sent;
        for (const HXR5SimTraceEntry& e : TraceSince(mark)) {
            if (e.controlCode != kMessageCode || e.detail != HXR5_TYPE_BUFFER_LOCK)
                continue;
            EXPECT_EQ(e.inSize, HXR5BufferLockMessage::kSize);
            uint64_t address = 0, value = 0;
            std::memcpy(&address, e.request + 32, 8);
            std::memcpy(&value, e.request + 64, 8);
            sent.push_back({address, HXR5SimTraceWord(e, 40), HXR5SimTraceWord(e, 56), value});
        }
        return sent;
    };
    const uint64_t addressA = reinterpret_cast<uint64_t>(a.data());
    const uint64_t addressB = reinterpret_cast<uint64_t>(b.data());

    uint64_t mark = TraceMark();
    EXPECT_TRUE(card->DMABufferLock(bufferA));
    EXPECT_TRUE(card->DMABufferLock(bufferB, true, false));
    EXPECT_TRUE(card->DMABufferLock(bufferA, false, true));
    EXPECT_TRUE(card->DMABufferUnlock(bufferA));
    EXPECT_TRUE(card->DMABufferUnlockAll());
    // The refusal comes after the message was sent, so this call still has its own record in the
    // list below.
    EXPECT_FALSE(card->DMABufferUnlock(bufferB)) << "unlock-all released it";
    EXPECT_TRUE(card->DMABufferLockMode(true, true, 0x123456789ABCull));
    EXPECT_TRUE(card->DMABufferLockMode(false, true, 77)) << "disabling ignores option and value";
    // The flags add up from the calls: 0x01 locks, 0x04 is the first option and 0x80 the second,
    // giving 0x05 and 0x81. Mode on is 0x50, or 0x54 with the option; mode off is 0x60 and carries
    // neither the option nor the 77. Requests without a buffer have address and count 0.
    EXPECT_EQ(lockRecords(mark), (std::vector<Sent>{{addressA, 10000, 0x01, 0},
                                                    {addressB, 4096, 0x05, 0},
                                                    {addressA, 10000, 0x81, 0},
                                                    {addressA, 10000, 0x08, 0},
                                                    {0, 0, 0x02, 0},
                                                    {addressB, 4096, 0x08, 0},
                                                    {0, 0, 0x54, 0x123456789ABCull},
                                                    {0, 0, 0x60, 0}}));

    // An empty buffer is refused before anything is sent; so is every request of a closed card.
    mark = TraceMark();
    EXPECT_FALSE(card->DMABufferLock(HXR5Buffer()));
    // A valid address with a count of 0 is treated as no buffer at all.
    EXPECT_FALSE(card->DMABufferUnlock(HXR5Buffer(a.data(), 0)));
    EXPECT_TRUE(lockRecords(mark).empty());
    ASSERT_TRUE(card->Close());
    EXPECT_FALSE(card->DMABufferLock(bufferA));
    EXPECT_FALSE(card->DMABufferUnlockAll());
    EXPECT_FALSE(card->DMABufferLockMode(true));
    EXPECT_TRUE(lockRecords(mark).empty());
}

// On an ST 2110 card the anc regions hold RTP: a write adds the SDI output's
// VPID to the host's packets (an empty field gets its own buffer), and a read
// of that frame carries the VPID into the input VPID registers.
class CardDmaS2110Test : public CHXR5CardFixture {
public:
    HXR5SimProfile::Options Options() override { return CHXR5SimCards::Profile("ip-video"); }
    void SetUp() override {
        CHXR5CardFixture::SetUp();
        ASSERT_TRUE(card->IsSupported(kFeatureS2110));
        ASSERT_TRUE(card->IsSupported(kFeatureCustomAnc));
        ASSERT_TRUE(card->SetStandard(HXR5_STANDARD_1080, HXR5_CHANNEL1));
        ASSERT_TRUE(card->SetFrameRate(HXR5_FRAMERATE_2997, HXR5_CHANNEL1));
        // Replaces the two size-code bits, 20 and 21, and keeps the rest of the register, which a
        // plain write would wipe after the standard and rate were set.
        SetSimRegister(kRegCh1Control, (SimRegister(kRegCh1Control) & ~0x300000u) | SizeCode(2));
        // The anc offset is computed from the channel's frame size while the driver multiplies the
        // frame number by its own; if they differed, the regions would lie elsewhere than this
        // test looks.
        ASSERT_EQ(card->GetFrameBufferSize(), kFrame) << "the driver's frame size is the channel's";
        SetSimRegister(kVRegAncField1Offset, 16 * kKiB);
        SetSimRegister(kVRegAncField2Offset, 8 * kKiB);
    }
    static constexpr uint64_t kFrame = 8 * kMiB;
    static constexpr uint32_t kSDIIn1VPIDA = 188;
};

TEST_F(CardDmaS2110Test, VPIDGoesOutAsRTPAndComesBackIntoTheInputRegisters) {
    ASSERT_TRUE(card->SetSDIOutVPID(0x89CA0102, 0, 0));
    std::vector<uint8_t> empty(4 * kKiB, 0);  // a device-form field without packets
    HXR5Buffer field1(empty.data(), uint32_t(empty.size()));
    HXR5Buffer none;
    const uint64_t mark = TraceMark();
    // Field 2 has no buffer, so DMAWriteAnc allocates 2048 bytes that live until it returns. Field
    // 1 is provided and is passed on itself, not as a copy.
    ASSERT_TRUE(card->DMAWriteAnc(1, field1, none));
    // Both fields were written, field 2 from 2048 bytes of the card object's own.
    EXPECT_EQ(DmasOf(TraceSince(mark)), (std::vector<DmaSent>{{7, 1, uint32_t(kFrame - 16 * kKiB), 4 * kKiB, kWrite, 1},
                                                              {7, 1, uint32_t(kFrame - 8 * kKiB), 2048, kWrite, 1}}));
    EXPECT_FALSE(none.IsProvided()) << "the caller's empty buffer stays empty";
    // The host's field held zeros, so a non-zero byte here must come from the packets added during
    // the write.
    EXPECT_NE(
        std::vector<uint8_t>(sim->FrameMemory() + 2 * kFrame - 16 * kKiB, sim->FrameMemory() + 2 * kFrame - 12 * kKiB),
        std::vector<uint8_t>(4 * kKiB, 0))
        << "RTP packets in field 1";

    // Cleared first, so that the value checked at the end can only have been stored by the read.
    SetSimRegister(kSDIIn1VPIDA, 0);
    std::vector<uint8_t> in1(16 * kKiB), in2(8 * kKiB);
    HXR5Buffer read1(in1.data(), uint32_t(in1.size()));
    HXR5Buffer read2(in2.data(), uint32_t(in2.size()));
    ASSERT_TRUE(card->DMAReadAnc(1, read1, read2));
    // The VPID written as 0x89CA0102 has the bytes 89 CA 01 02; reversed they read 02 01 CA 89.
    EXPECT_EQ(SimRegister(kSDIIn1VPIDA), 0x0201CA89u) << "the VPID, byte-swapped as the input register holds it";
}

}  // namespace
