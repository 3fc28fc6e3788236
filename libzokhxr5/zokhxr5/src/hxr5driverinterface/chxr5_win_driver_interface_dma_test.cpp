// DMA and mapping through the kernel-driver transport on simulated cards:
// the records, frame round trips (plain, segmented, peer-to-peer between two
// cards), the bounds of the frame memory, the mapped areas, the host-buffer
// locks, and what a close gives back.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "chxr5_transport_test_support.h"

namespace {

// Runs the driver interface against simulated cards and checks both sides of each call: the
// request the driver receives and the effect on card memory, registers or the caller's data.
// Traced and the trace marks collect the requests made during a call, so a test can also prove
// that a refused call sent none. The fixture supplies the open card and its simulator sim, and
// SimFrame looks into the simulated memory directly, past the interface under test. The last test
// leaves the fixture out, because it needs a card that was never opened.
constexpr uint32_t kMapCode = 0x221808;
// One 1080-line frame of 8-bit 4:2:2: 1920 x 1080 x 2 bytes.
constexpr uint32_t k1080pBytes = 1920 * 1080 * 2;

// Fills with a pattern that shows displaced data. The term i * 7 alone repeats every 256 bytes; i
// >> 8 moves each block of 256 on by one, so with seed 5 byte 0 is 5 and byte 256 is 6. The whole
// pattern repeats after 65536 bytes.
std::vector<uint8_t> HostPattern(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(seed + i * 7 + (i >> 8));
    return bytes;
}

uint64_t HostAddress(const void* p) { return reinterpret_cast<uint64_t>(p); }

class DmaTransportTest : public CHXR5TransportFixture {
public:
    // A small flash: its window is a copy made at each map.
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options = CHXR5TransportFixture::Options();
        // 1 MiB.
        options.flashSize = 1u << 20;
        return options;
    }
    // Where a frame starts in the simulated frame memory.
    uint8_t* SimFrame(uint32_t frame) { return sim->FrameMemory() + uint64_t(frame) * card->GetFrameBufferSize(); }
};

// Pins the binary layout of each record. Expected words are pairs of byte offset and 32-bit value;
// the word at 20 is 1 for a get (read, lock, map) and 2 for a set (write, unlock, unmap).
TEST_F(DmaTransportTest, EachOperationSendsItsRecord) {
    std::vector<uint8_t> buffer(8192, 0);
    const uint64_t host = HostAddress(buffer.data());
    // The 64-bit host address is compared as two 32-bit words, the low half at offset 32 and the
    // high half at 36.
    const uint32_t low = uint32_t(host), high = uint32_t(host >> 32);
    CHANNEL_P2P_STRUCT p2p{};
    // DmaTransfer takes a reference to the pointer, so it needs a named pointer variable; &p2p
    // could not be passed directly.
    CHANNEL_P2P_STRUCT* p2pData = &p2p;
    uint32_t result = 0;
    struct Row {
        const char* operation;
        std::function<bool()> call;
        HXR5ExpectedRequest request;
    };
    // The order of the rows matters: unlock needs the lock before it, and unmap flash needs the
    // flash mapped, since an unmap with nothing mapped sends no request and would fail the count
    // of one. The lambdas capture by reference and run later, in the loop.
    const Row rows[] = {
        {"plain read",
         [&] { return card->DmaTransfer(3, true, 2, host, 0x100, 4096, true); },
         {kDmaCode,
          80,
          80,
          {{16, 5},
           {20, 1},
           {24, 3},
           {28, 0},
           {32, low},
           {36, high},
           {40, 2},
           {44, 4096},
           {48, 0x100},
           {52, 0},
           {68, 0},
           {72, 1},
           {76, 0}}}},
        {"plain write, not synchronous",
         [&] { return card->DmaTransfer(1, false, 0, host, 0, 16, false); },
         {kDmaCode, 80, 80, {{20, 2}, {24, 1}, {40, 0}, {44, 16}, {72, 0}}}},
        {"segmented read",
         [&] { return card->DmaTransfer(2, true, 1, host, 0x40, 256, 4, 512, 1024, true); },
         {kSegmentCode,
          88,
          88,
          {{16, 13},
           {20, 1},
           {24, 2},
           {32, low},
           {36, high},
           {40, 1},
           {44, 256},
           {48, 0x40},
           {52, 0},
           {68, 0},
           {72, 4},
           {76, 512},
           {80, 1024},
           {84, 1}}}},
        {"peer-to-peer target",
         [&] { return card->DmaTransfer(4, 2, true, 1, 0x80, 4096, 2, 2048, 4096, p2pData); },
         {kP2PCode,
          80,
          80,
          {{16, 19},
           {20, 1},
           {24, 4},
           {28, 2},
           {32, 1},
           {36, 0x80},
           {40, 4096},
           {44, 2},
           {48, 2048},
           {52, 4096},
           {56, 0},
           {76, 0}}}},
        {"lock",
         [&] { return card->LockHostBuffer(host, 8192); },
         {kDmaCode, 80, 80, {{20, 1}, {24, 0}, {32, low}, {36, high}, {40, 0}, {44, 8192}, {48, 0}, {72, 0}}}},
        {"unlock",
         [&] { return card->UnlockHostBuffer(host); },
         {kDmaCode, 80, 80, {{20, 2}, {24, 0}, {32, low}, {36, high}, {44, 0}, {72, 1}}}},
        {"map host memory",
         [&] { return card->MapMemory(host, 4096, true, &result); },
         {kDmaCode, 80, 80, {{20, 1}, {24, 0}, {32, low}, {40, 0}, {44, 4096}, {48, 0}, {72, 0}}}},
        {"unmap host memory",
         [&] { return card->MapMemory(host, 4096, false, nullptr); },
         {kDmaCode, 80, 80, {{20, 2}, {24, 0}, {32, low}, {44, 4096}}}},
        {"map frame buffers",
         [&] { return card->MapFrameBuffers(); },
         {kMapCode, 48, 48, {{16, 2}, {20, 1}, {24, 0}, {28, 0}, {32, 0}, {40, 0}, {44, 0}}}},
        {"map registers", [&] { return card->MapRegisters(); }, {kMapCode, 48, 48, {{20, 1}, {24, 0}, {40, 1}}}},
        {"map flash", [&] { return card->MapVexo2Flash(); }, {kMapCode, 48, 48, {{20, 1}, {24, 0}, {40, 2}}}},
        {"unmap flash", [&] { return card->UnmapVexo2Flash(); }, {kMapCode, 48, 48, {{20, 2}, {32, 0}, {40, 2}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        const std::vector<HXR5SimTraceEntry> sent = Traced([&] { EXPECT_TRUE(row.call()); });
        // Exactly one request for each operation; the assertion also guards the access to sent[0].
        ASSERT_EQ(sent.size(), 1u);
        HXR5ExpectRequest(sent[0], row.request);
        EXPECT_EQ(sent[0].error, 0u);
    }
    // MapMemory copies the answer out of the record's card offset field, which was sent as 0.
    EXPECT_EQ(result, 1u) << "the driver's answer to the map of one page";
    // The target row ran with a zeroed record, so the size was set by DmaTransfer itself.
    EXPECT_EQ(p2p.size, 32u);
}

TEST_F(DmaTransportTest, AFrameRoundTrips) {
    const std::vector<uint8_t> out = HostPattern(k1080pBytes, 5);
    ASSERT_TRUE(card->DmaTransfer(1, false, 1, HostAddress(out.data()), 0, k1080pBytes, true));
    // Looks at the card's memory between write and read. A round trip alone would also succeed if
    // both directions used the same wrong place.
    EXPECT_EQ(std::memcmp(SimFrame(1), out.data(), out.size()), 0) << "the frame lies at frame x frame size";
    std::vector<uint8_t> back(k1080pBytes, 0);
    ASSERT_TRUE(card->DmaTransfer(1, true, 1, HostAddress(back.data()), 0, k1080pBytes, true));
    EXPECT_EQ(back, out);
}

// Four lines of 1000 bytes: 1024 apart in host memory, 4096 apart on the card.
TEST_F(DmaTransportTest, ASegmentedTransferKeepsBothPitches) {
    // On the card the lines start at 0x200, 0x1200, 0x2200 and 0x3200 within the frame. The two
    // pitches differ from each other and from the line length, so mixing them up shows.
    constexpr uint32_t kLine = 1000, kLines = 4, kHostPitch = 1024, kCardPitch = 4096, kOffset = 0x200;
    const std::vector<uint8_t> host = HostPattern(kHostPitch * kLines, 9);
    ASSERT_TRUE(
        card->DmaTransfer(2, false, 2, HostAddress(host.data()), kOffset, kLine, kLines, kHostPitch, kCardPitch, true));
    for (uint32_t i = 0; i < kLines; ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(std::memcmp(SimFrame(2) + kOffset + i * kCardPitch, host.data() + i * kHostPitch, kLine), 0);
        EXPECT_EQ(SimFrame(2)[kOffset + i * kCardPitch + kLine], 0) << "nothing past the line";
    }
    // Read back packed: host pitch = line length.
    std::vector<uint8_t> packed(kLine * kLines, 0);
    // Uses another host pitch than the write did, 1000 instead of 1024, so the card pitch has to
    // be applied by itself for the lines to come back adjacent.
    ASSERT_TRUE(
        card->DmaTransfer(2, true, 2, HostAddress(packed.data()), kOffset, kLine, kLines, kLine, kCardPitch, true));
    for (uint32_t i = 0; i < kLines; ++i)
        EXPECT_EQ(std::memcmp(packed.data() + i * kLine, host.data() + i * kHostPitch, kLine), 0) << i;
}

// A transfer whose card side passes the frame memory is refused before any
// request, with sums in 64 bits (a frame number or pitch that would wrap 32
// bits is caught too); the last bytes themselves pass.
TEST_F(DmaTransportTest, TransfersPastTheFrameMemoryAreRefused) {
    const uint32_t size = card->GetFrameBufferSize();
    // The whole frame memory, the audio buffers above the last video frame included.
    const uint64_t memory = card->GetNumSupported(kSizeFrameMemory);
    ASSERT_GT(size, 0u);
    // A whole number of frames, so frames - 1 is the last full frame and frames * size is exactly
    // the end of the memory.
    ASSERT_EQ(memory % size, 0u);
    // Without this the limit would equal the video frames alone, and the test could not tell
    // whether the audio area is counted.
    ASSERT_GT(memory, uint64_t(card->GetNumFrameBuffers()) * size) << "a card with audio buffers at the top";
    const uint32_t frames = uint32_t(memory / size);
    std::vector<uint8_t> host(4096, 1);
    const uint64_t h = HostAddress(host.data());
    CHANNEL_P2P_STRUCT p2p{};
    CHANNEL_P2P_STRUCT* p2pData = &p2p;
    struct Row {
        const char* what;
        std::function<bool()> call;
    };
    // In 32 bits, frame 0x80000000 times an even frame size is 0, offset 0xFFFFFFF0 plus 64 is
    // 0x30, and 0xFFFFFFFE * 0xFFFFFFFF is 2, so each would look like a small valid place. In the
    // row with three segments, the first two start at 0 and size / 2 of the last frame and fit;
    // the third would start at the very end of the memory.
    const Row rows[] = {
        {"the frame after the last", [&] { return card->DmaTransfer(1, true, frames, h, 0, 64, true); }},
        {"the last bytes and one more", [&] { return card->DmaTransfer(1, true, frames - 1, h, size - 63, 64, true); }},
        {"a frame number that wraps 32 bits", [&] { return card->DmaTransfer(1, false, 0x80000000, h, 0, 64, true); }},
        {"an offset beyond the memory", [&] { return card->DmaTransfer(1, false, 0, h, 0xFFFFFFF0, 64, true); }},
        {"segments past the end",
         [&] { return card->DmaTransfer(1, true, frames - 1, h, 0, 64, 3, 64, size / 2, true); }},
        {"a segment count and pitch whose product wraps",
         [&] { return card->DmaTransfer(1, true, 0, h, 0, 64, 0xFFFFFFFF, 64, 0xFFFFFFFF, true); }},
        {"a peer-to-peer region past the end",
         [&] { return card->DmaTransfer(1, 0, true, frames, 0, 64, 1, 0, 0, p2pData); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The trace must be empty, which shows the refusal comes from the bounds check and not
        // from the driver.
        EXPECT_TRUE(Traced([&] { EXPECT_FALSE(row.call()); }).empty()) << "no request";
    }
    // The first and the peer-to-peer row both give this text, since a plain transfer is checked as
    // 1 segment with pitch 0.
    EXPECT_TRUE(HasError("DmaTransfer", "frm=" + std::to_string(frames) +
                                            " off=0x00000000 len=0x00000040 segs=1 pitch=0 passes the frame memory "
                                            "of 0x" +
                                            HXR5Hex(memory, 9) + " bytes"));
    // The last bytes of the last frame the card has (the simulated card's
    // memory ends earlier: its driver refuses what passes its own end), and
    // the audio area above the video frames reaches the driver.
    const uint64_t simFrames = sim->FrameMemorySize() / size;
    ASSERT_GE(frames, simFrames);
    // Ends exactly on the last byte of the simulated memory, so both the bounds check and the
    // driver accept it.
    EXPECT_TRUE(card->DmaTransfer(1, true, uint32_t(simFrames - 1), h, size - 64, 64, true));
    // The result is left unchecked because the simulated driver may refuse this place; what counts
    // is that a request was sent.
    EXPECT_FALSE(Traced([&] { card->DmaTransfer(1, true, frames - 1, h, size - 64, 64, true); }).empty());
}

TEST_F(DmaTransportTest, PeerToPeerBetweenTwoCards) {
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000043")), 1) << cards.bus.error;
    // The second card is opened at index 1 on the same port, so both cards sit on one simulated
    // bus and the description made by one can be used by the other.
    CHXR5Card target(1, "", cards.port);
    ASSERT_TRUE(target.IsOpen());
    std::shared_ptr<HXR5SimCard> targetSim = cards.Sim(1);

    // The target's driver describes 8 KiB at frame 3, offset 0x1000, in exactly 80 bytes.
    CHANNEL_P2P_STRUCT p2p;
    // Filled with a value other than 0, so that the clearing by the target call can be seen below.
    std::memset(&p2p, 0xAB, sizeof p2p);
    CHANNEL_P2P_STRUCT* p2pData = &p2p;
    // The mark is taken on the second card's simulator, because that is where the target request
    // goes.
    const uint64_t mark = HXR5SimTraceMark(*targetSim);
    ASSERT_TRUE(target.DmaTransfer(5, 0, true, 3, 0x1000, 8192, 1, 0, 0, p2pData));
    const std::vector<HXR5SimTraceEntry> prepared = HXR5SimTraceSince(*targetSim, mark);
    ASSERT_EQ(prepared.size(), 1u);
    // 80 bytes is the whole record; DmaTransfer refuses a target reply of any other length.
    EXPECT_EQ(prepared[0].bytesReturned, 80u);
    EXPECT_EQ(p2p.size, 32u);
    EXPECT_EQ(p2p.reserved, 0u) << "the target request zeroes the caller's record";
    EXPECT_NE(p2p.targetAddress, 0u);

    // This card sends two lines of 4096 from frame 1 (card pitch 8192) into them (host pitch 4096).
    const std::vector<uint8_t> lines = HostPattern(16384, 3);
    std::memcpy(SimFrame(1), lines.data(), lines.size());
    // Two lines of 4096 fill the 8192 bytes the target described. The host pitch is here the
    // distance between lines in the target's region, and the card pitch the distance in this
    // card's frame.
    ASSERT_TRUE(card->DmaTransfer(5, 0, false, 1, 0, 4096, 2, 4096, 8192, p2pData));
    const uint8_t* there = targetSim->FrameMemory() + 3ull * target.GetFrameBufferSize() + 0x1000;
    EXPECT_EQ(std::memcmp(there, lines.data(), 4096), 0);
    // The second line comes from offset 8192, where the pattern starts with 3 + 32 = 35. Had the
    // card pitch been ignored, the bytes from 4096 would be here, starting with 3 + 16 = 19.
    EXPECT_EQ(std::memcmp(there + 4096, lines.data() + 8192, 4096), 0);

    // A target reply one byte short is refused and the caller's record kept.
    {
        // The shared state of the simulator is changed under its guard.
        HXR5SimCard::Guard guard(*targetSim);
        targetSim->Shared().shortP2PReply = 1;
    }
    const CHANNEL_P2P_STRUCT before = p2p;
    catcher.Enable(ZOK_DebugUnit_DriverInterface);
    EXPECT_FALSE(target.DmaTransfer(5, 0, true, 3, 0x1000, 8192, 1, 0, 0, p2pData));
    EXPECT_EQ(p2p.targetAddress, 0u) << "zeroed before the request";
    EXPECT_NE(std::memcmp(&p2p, &before, sizeof p2p), 0);
    // The error text is the one for 0, because the request succeeded and just its length is wrong:
    // 0x4f is 79 of the 80 bytes.
    EXPECT_TRUE(HasReport(ZOK_DebugSeverity_Error,
                          HXR5TransportPrefix(&target) +
                              "CHXR5WinDriverInterface::DmaTransfer: Target failed: " + cards.port->ErrorText(0) +
                              " eng=5 ch=0 frm=3 off=0x00001000 vSiz=0x00002000 segs=1 hostPitch=0 cardPitch=0 "
                              "target=Y p2pBytesRet=0x0000004f p2pSize=0x00000050"));
}

TEST_F(DmaTransportTest, PeerToPeerRecordsAreCheckedFirst) {
    CHANNEL_P2P_STRUCT* none = nullptr;
    CHANNEL_P2P_STRUCT p2p{};
    // One byte less than the real size of 32, to fail the size check of a sending call.
    p2p.size = 31;
    CHANNEL_P2P_STRUCT* p2pData = &p2p;
    EXPECT_TRUE(Traced([&] {
                    EXPECT_FALSE(card->DmaTransfer(1, 0, false, 0, 0, 64, 1, 0, 0, none));
                    EXPECT_FALSE(card->DmaTransfer(1, 0, false, 0, 0, 64, 1, 0, 0, p2pData));
                }).empty());
    EXPECT_TRUE(HasError("DmaTransfer", "pP2PData == NULL"));
    EXPECT_TRUE(HasError("DmaTransfer", "p2pSize=31 != sizeof(CHANNEL_P2P_STRUCT) 32"));
    // The same record with size 31 is accepted here, because a target call writes the size and
    // does not read it.
    ASSERT_TRUE(card->DmaTransfer(1, 0, true, 0, 0, 64, 1, 0, 0, p2pData));
    EXPECT_EQ(p2p.size, 32u) << "a target request sets the size";

    // A transfer the driver refuses is reported with all its fields.
    p2p.targetTag ^= 1;  // describes no target on this bus
    EXPECT_FALSE(card->DmaTransfer(1, 2, false, 1, 0x10, 64, 1, 3, 4, p2pData));
    EXPECT_TRUE(HasError("DmaTransfer", "Failed: " + cards.port->ErrorText(ENODEV) +
                                            ": eng=1 ch=2 frm=1 off=0x00000010 siz=0x00000040 #segs=1 hostPitch=3 "
                                            "cardPitch=4 target=N"));
}

// A mapped area read through its address sees what DMA wrote, and the
// register window what the registers hold.
TEST_F(DmaTransportTest, MappedAreasShowTheCard) {
    EXPECT_EQ(card->GetMappedFrameBufferAddress(), 0u);
    ASSERT_TRUE(card->MapFrameBuffers());
    const auto* frames = reinterpret_cast<const uint8_t*>(card->GetMappedFrameBufferAddress());
    ASSERT_NE(frames, nullptr);
    const std::vector<uint8_t> out = HostPattern(65536, 11);
    ASSERT_TRUE(card->DmaTransfer(1, false, 2, HostAddress(out.data()), 0x300, 65536, true));
    // The window covers the frame memory from frame 0, so a place in it is frame * frame size +
    // offset, just as for a transfer.
    EXPECT_EQ(std::memcmp(frames + 2ull * card->GetFrameBufferSize() + 0x300, out.data(), out.size()), 0);

    ASSERT_TRUE(card->MapRegisters());
    const auto* window = reinterpret_cast<const uint32_t*>(card->GetMappedRegisterAddress());
    ASSERT_NE(window, nullptr);
    // The length is in bytes: 16384 registers of 4 bytes each, 65536 in all.
    EXPECT_EQ(card->GetMappedRegisterLength(), 16384u * 4);
    ASSERT_TRUE(card->WriteRegister(300, 0xC0FFEE));
    // Register numbers count 32-bit words, so register 300 lies at byte 1200 of the window.
    EXPECT_EQ(window[300], 0xC0FFEEu);

    // The flash window comes and goes without touching the register window.
    ASSERT_TRUE(card->MapVexo2Flash());
    EXPECT_NE(card->GetMappedFlashAddress(), 0u);
    ASSERT_TRUE(card->UnmapVexo2Flash());
    EXPECT_EQ(card->GetMappedFlashAddress(), 0u);
    // Each area keeps its own base address and the flash map passes no length, so the register
    // values must be unchanged.
    EXPECT_EQ(card->GetMappedRegisterAddress(), reinterpret_cast<uint64_t>(window));
    EXPECT_EQ(card->GetMappedRegisterLength(), 16384u * 4);

    ASSERT_TRUE(card->UnmapFrameBuffers());
    EXPECT_EQ(card->GetMappedFrameBufferAddress(), 0u);
    // UnmapArea answers true without asking the driver when the base address is 0.
    EXPECT_TRUE(Traced([&] { EXPECT_TRUE(card->UnmapFrameBuffers()); }).empty()) << "nothing mapped: no request";

    // A refused unmap still forgets the window.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultControlCode, kMapCode, EIO, 1), 0u);
    EXPECT_FALSE(card->UnmapRegisters());
    EXPECT_EQ(card->GetMappedRegisterAddress(), 0u);
    EXPECT_EQ(card->GetMappedRegisterLength(), 0u);
    EXPECT_TRUE(HasError("UnmapRegisters", "failed: " + cards.port->ErrorText(EIO)));
}

TEST_F(DmaTransportTest, HostBufferLocksAreKeptPerLock) {
    std::vector<uint8_t> a(4096), b(8192), c(100), d(5000);
    ASSERT_TRUE(card->LockHostBuffer(HostAddress(a.data()), 4096));
    ASSERT_TRUE(card->LockHostBuffer(HostAddress(a.data()), 4096));
    // The list does not merge equal addresses; UnlockHostBuffer removes one entry at a time.
    EXPECT_EQ(card->GetLockedHostBuffers().size(), 2u) << "the same address twice: two entries";
    ASSERT_TRUE(card->UnlockHostBuffer(HostAddress(a.data())));
    EXPECT_EQ(card->GetLockedHostBuffers(), std::vector<uint64_t>{HostAddress(a.data())});
    for (auto* v : {&b, &c, &d})
        ASSERT_TRUE(card->LockHostBuffer(HostAddress(v->data()), uint32_t(v->size())));
    const std::vector<HXR5SimTraceEntry> sent = Traced([&] { EXPECT_TRUE(card->UnlockAllHostBuffers()); });
    // One lock on a is left over, plus those on b, c and d. Each gets its own request, though
    // UnlockHostBuffer shrinks the list meanwhile.
    EXPECT_EQ(sent.size(), 4u);
    for (const HXR5SimTraceEntry& e : sent)
        EXPECT_EQ(e.error, 0u);
    EXPECT_TRUE(card->GetLockedHostBuffers().empty());

    // A refused lock is not kept; a refused unlock keeps its entry.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultControlCode, kDmaCode, ENOMEM, 1), 0u);
    EXPECT_FALSE(card->LockHostBuffer(HostAddress(b.data()), 8192));
    EXPECT_TRUE(card->GetLockedHostBuffers().empty());
    // The report comes from DmaTransfer, which LockHostBuffer calls as a read on engine 0; 0x2000
    // is the 8192 bytes asked for.
    EXPECT_TRUE(HasError(
        "DmaTransfer", "failed: " + cards.port->ErrorText(ENOMEM) + ": eng=0 frm=0 off=0x00000000 len=0x00002000 Rd"));
    // The earlier lock on b was released by UnlockAllHostBuffers and the second one was refused,
    // so none is left to undo.
    EXPECT_FALSE(card->UnlockHostBuffer(HostAddress(b.data()))) << "the driver knows no such lock";
}

// A close unmaps what was mapped and unlocks what was locked; an open of the
// index already open keeps the mappings; an open elsewhere gives them back.
TEST_F(DmaTransportTest, ACloseGivesBackMappingsAndLocks) {
    std::vector<uint8_t> a(4096), b(4096);
    ASSERT_TRUE(card->MapFrameBuffers());
    ASSERT_TRUE(card->MapRegisters());
    ASSERT_TRUE(card->MapVexo2Flash());
    ASSERT_TRUE(card->LockHostBuffer(HostAddress(a.data()), 4096));
    ASSERT_TRUE(card->LockHostBuffer(HostAddress(b.data()), 4096));
    const uint64_t frames = card->GetMappedFrameBufferAddress();

    // No request at all may be sent, which shows that the mappings were kept and not dropped and
    // made anew.
    EXPECT_TRUE(Traced([&] { EXPECT_TRUE(card->Open(uint16_t(0))); }).empty());
    EXPECT_EQ(card->GetMappedFrameBufferAddress(), frames) << "the same index: nothing changes";

    const std::vector<HXR5SimTraceEntry> sent = Traced([&] { EXPECT_TRUE(card->Close()); });
    std::vector<uint32_t> areas;
    uint32_t unlocks = 0;
    for (const HXR5SimTraceEntry& e : sent) {
        // Requests without error show that mappings and locks are given back while the device can
        // still be reached.
        EXPECT_EQ(e.error, 0u);
        // An unmap is a map-code request with the set flag at offset 20; the byte at 40 names the
        // area.
        if (e.controlCode == kMapCode && HXR5SimTraceWord(e, 20) == 2)
            areas.push_back(e.request[40]);
        // Engine 0 at offset 24 with the set flag marks an unlock; a frame write also has the set
        // flag but another engine.
        if (e.controlCode == kDmaCode && HXR5SimTraceWord(e, 20) == 2 && HXR5SimTraceWord(e, 24) == 0)
            ++unlocks;
    }
    // Frame buffers, registers, flash: the order in which ReleaseDeviceMemory unmaps them.
    EXPECT_EQ(areas, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(unlocks, 2u);
    EXPECT_EQ(card->GetMappedFrameBufferAddress(), 0u);
    EXPECT_EQ(card->GetMappedRegisterAddress(), 0u);
    EXPECT_EQ(card->GetMappedFlashAddress(), 0u);
    EXPECT_TRUE(card->GetLockedHostBuffers().empty());

    // Opened again and mapped, then opened at another index: the first card's mapping goes back first.
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000044")), 1) << cards.bus.error;
    ASSERT_TRUE(card->Open(uint16_t(0)));
    ASSERT_TRUE(card->MapFrameBuffers());
    // Taken after the map, so that the trace which follows holds what the second open causes.
    const uint64_t mark = TraceMark();
    ASSERT_TRUE(card->Open(uint16_t(1)));
    bool unmapped = false;
    // Opening may send other requests too, so the loop looks for one successful unmap among them
    // and does not count.
    for (const HXR5SimTraceEntry& e : TraceSince(mark))
        unmapped |= e.controlCode == kMapCode && HXR5SimTraceWord(e, 20) == 2 && e.error == 0;
    EXPECT_TRUE(unmapped);
    EXPECT_EQ(card->GetMappedFrameBufferAddress(), 0u);
}

// The counting port wraps the simulated one, and the card is constructed on it but never opened.
// All calls have to return false at their open check.
TEST(DmaTransportClosedTest, AClosedObjectMakesNoRequest) {
    CHXR5SimCards cards;
    auto counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
    CHXR5Card card(counting);
    uint8_t byte = 0;
    CHANNEL_P2P_STRUCT p2p{};
    CHANNEL_P2P_STRUCT* p2pData = &p2p;
    EXPECT_FALSE(card.DmaTransfer(1, true, 0, HostAddress(&byte), 0, 1, true));
    EXPECT_FALSE(card.DmaTransfer(1, true, 0, HostAddress(&byte), 0, 1, 1, 1, 1, true));
    EXPECT_FALSE(card.DmaTransfer(1, 0, true, 0, 0, 1, 1, 0, 0, p2pData));
    EXPECT_FALSE(card.LockHostBuffer(HostAddress(&byte), 1));
    EXPECT_FALSE(card.UnlockHostBuffer(HostAddress(&byte)));
    // False although no buffer is locked: the open check comes before the list is looked at.
    // UnmapRegisters below behaves the same way with nothing mapped.
    EXPECT_FALSE(card.UnlockAllHostBuffers());
    EXPECT_FALSE(card.MapMemory(HostAddress(&byte), 1, true, nullptr));
    EXPECT_FALSE(card.MapFrameBuffers());
    EXPECT_FALSE(card.UnmapRegisters());
    // Counts at the port itself, so a request that went out and failed would be noticed as well.
    EXPECT_EQ(counting->Calls(), 0u);
}

}  // namespace
