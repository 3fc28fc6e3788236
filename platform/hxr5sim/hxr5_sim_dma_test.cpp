// Frame memory of the simulated card through the port: plain and segmented
// DMA with bounds, engine-0 page locks, the three mapped areas, peer-to-peer
// between two cards, and the AutoCirculate records' state.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <numeric>

#include "hxr5_auto_circulate_status_message.h"
#include "hxr5_sim_port_test_support.h"

namespace {

// The tests fill driver records by byte offset, send them through the port and check the result in
// the card's own memory or in the reply. The first argument of Send is the record's number: 5 is a
// plain transfer, 13 a segmented one, 2 a mapping, 19 peer-to-peer, and 6 to 9 and 18 belong to
// AutoCirculate. Small builders below fill the repeated layouts. The records hold host buffers as
// plain addresses, so a buffer must stay alive and in place until its record has been sent.
constexpr uint32_t kToHost = 1;             // card to host
constexpr uint32_t kToCard = 2;             // host to card
// A frame number times this size gives its byte position: frame 2 with offset 0x100 is at
// 0x1000100.
constexpr uint64_t kFrameBytes = 0x800000;  // the frame size at geometry and format 0

using HXR5SimDmaTest = HXR5SimPortFixture;

// The parameters take offset before count, but the record has the count at 44 and the offset at
// 48. The flags give the direction, and the host address takes eight bytes at 32.
std::vector<uint8_t> Dma(uint32_t flags, uint32_t engine, const void* host, uint32_t frame, uint32_t offset,
                         uint32_t count) {
    std::vector<uint8_t> record = HXR5SimTestRecord(5, flags, 80);
    HXR5SimTestPut32(record, 24, engine);
    HXR5SimTestPut64(record, 32, reinterpret_cast<uint64_t>(host));
    HXR5SimTestPut32(record, 40, frame);
    HXR5SimTestPut32(record, 44, count);
    HXR5SimTestPut32(record, 48, offset);
    record[72] = 1;
    return record;
}

TEST_F(HXR5SimDmaTest, WriteThenReadAFrameRegion) {
    const std::vector<uint8_t> out = HXR5SimTestPattern(4096, 3);
    std::vector<uint8_t> write = Dma(kToCard, 1, out.data(), 2, 0x100, 4096);
    ASSERT_EQ(Send(5, write), 0u);
    // Looking straight into the card's memory catches a wrong position that a write and a read
    // with the same error would hide from the comparison below.
    EXPECT_EQ(std::memcmp(card->FrameMemory() + 2 * kFrameBytes + 0x100, out.data(), 4096), 0);
    std::vector<uint8_t> back(4096, 0);
    std::vector<uint8_t> read = Dma(kToHost, 1, back.data(), 2, 0x100, 4096);
    ASSERT_EQ(Send(5, read), 0u);
    EXPECT_EQ(back, out);
}

TEST_F(HXR5SimDmaTest, TransfersPastFrameMemoryAreRefused) {
    const std::vector<uint8_t> out = HXR5SimTestPattern(64, 1);
    struct Row {
        const char* what;
        uint32_t frame, offset, count;
    };
    // 32 MiB of frame memory: frames 0 to 3 of 8 MiB.
    const Row rows[] = {
        {"frame 4", 4, 0, 64},
        {"last bytes and one more", 3, uint32_t(kFrameBytes - 63), 64},
        {"offset beyond the frame memory", 0, 0xFFFFFFF0, 64},
        {"frame number that wraps 32 bits", 0x20000000, 0, 64},
    };
    // The second row ends at 32 MiB plus 1 byte. In 32 bits the third would wrap, as 0xFFFFFFF0 +
    // 64 gives 0x30, and the fourth would too, as 0x20000000 frames of 8 MiB are 2^52 bytes, whose
    // low 32 bits are 0. Both would then look like valid positions at the start of memory.
    for (const Row& row : rows) {
        std::vector<uint8_t> record = Dma(kToCard, 1, out.data(), row.frame, row.offset, row.count);
        EXPECT_EQ(Send(5, record), uint32_t(ERANGE)) << row.what;
    }
    // This transfer ends exactly at 32 MiB, so the limit itself is allowed as an end.
    std::vector<uint8_t> last = Dma(kToCard, 1, out.data(), 3, uint32_t(kFrameBytes - 64), 64);
    EXPECT_EQ(Send(5, last), 0u) << "the last 64 bytes";
    // Frame, offset and count are valid here, so the error comes from the host address, which must
    // give EFAULT and not crash the process.
    std::vector<uint8_t> bad = Dma(kToCard, 1, reinterpret_cast<void*>(uintptr_t(8)), 0, 0, 64);
    EXPECT_EQ(Send(5, bad), uint32_t(EFAULT));
}

// Only the card's transfer engines (1 to 4, and 7 of the streaming
// transfers) move frame data, plain or segmented; any other engine number is
// refused and moves nothing.
TEST_F(HXR5SimDmaTest, TransfersNameAnEngineTheCardHas) {
    const std::vector<uint8_t> out = HXR5SimTestPattern(64, 5);
    struct Row {
        uint32_t engine;
        uint32_t error;
    };
    const Row rows[] = {{1, 0},      {4, 0},      {7, 0},       {5, EINVAL},
                        {6, EINVAL}, {8, EINVAL}, {99, EINVAL}, {0xFFFFFFFF, EINVAL}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.engine);
        // The memory is cleared for each row, or bytes moved by an accepted engine could pass for
        // those of a refused one.
        std::memset(card->FrameMemory(), 0, 64);
        std::vector<uint8_t> plain = Dma(kToCard, row.engine, out.data(), 0, 0, 64);
        EXPECT_EQ(Send(5, plain), row.error);
        // Two segments of 32 bytes with both pitches at 32 leave no gaps, so this record covers
        // the same 64 bytes as the plain one.
        std::vector<uint8_t> segmented = HXR5SimTestRecord(13, kToCard, 88);
        HXR5SimTestPut32(segmented, 24, row.engine);
        HXR5SimTestPut64(segmented, 32, reinterpret_cast<uint64_t>(out.data()));
        HXR5SimTestPut32(segmented, 44, 32);  // bytes of each segment
        HXR5SimTestPut32(segmented, 72, 2);   // segments
        HXR5SimTestPut32(segmented, 76, 32);  // host pitch
        HXR5SimTestPut32(segmented, 80, 32);  // card pitch
        EXPECT_EQ(Send(13, segmented), row.error);
        // The comparison must be true exactly when the row expects no error. A refused engine
        // leaves the zeros from above.
        EXPECT_EQ(std::memcmp(card->FrameMemory(), out.data(), 64) == 0, row.error == 0);
    }
}

TEST_F(HXR5SimDmaTest, SegmentedTransferKeepsBothPitches) {
    const std::vector<uint8_t> host = HXR5SimTestPattern(4 * 32, 9);
    std::vector<uint8_t> record = HXR5SimTestRecord(13, kToCard, 88);
    HXR5SimTestPut32(record, 24, 2);
    HXR5SimTestPut64(record, 32, reinterpret_cast<uint64_t>(host.data()));
    HXR5SimTestPut32(record, 40, 1);     // frame
    HXR5SimTestPut32(record, 44, 16);    // bytes of each segment
    HXR5SimTestPut32(record, 48, 0x40);  // card offset
    HXR5SimTestPut32(record, 72, 4);     // segments
    HXR5SimTestPut32(record, 76, 32);    // host pitch
    HXR5SimTestPut32(record, 80, 64);    // card pitch
    ASSERT_EQ(Send(13, record), 0u);
    // Frame 1 with offset 0x40 starts at 0x800040. Segment 2, for example, is read at host byte 64
    // and written 128 bytes further, at 0x8000C0.
    const uint8_t* memory = card->FrameMemory() + kFrameBytes + 0x40;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::memcmp(memory + 64 * i, host.data() + 32 * i, 16), 0) << "segment " << i;
        EXPECT_EQ(memory[64 * i + 16], 0) << "only the segment's bytes";
    }
    // Segments whose last one would end past the frame memory, also where
    // count times pitch passes 64 bits.
    for (const auto& [segments, pitch] : {std::pair<uint32_t, uint32_t>{3, 0x1000000}, {0xFFFFFFFF, 0xFFFFFFFF}}) {
        // In the first pair the segments start at 0x800040, 0x1800040 and 0x2800040. The first two
        // fit below 0x2000000 and the third does not, so the bounds check has to reach the last
        // segment.
        std::vector<uint8_t> far = record;
        HXR5SimTestPut32(far, 72, segments);
        HXR5SimTestPut32(far, 80, pitch);
        EXPECT_EQ(Send(13, far), uint32_t(ERANGE)) << segments << " segments " << pitch << " apart";
    }
}

TEST_F(HXR5SimDmaTest, EngineZeroLocksAndUnlocksHostBuffers) {
    std::vector<uint8_t> buffer(10000);
    // With engine 0 the record moves no data, and the direction flag chooses the action: kToHost
    // locks the buffer's pages and kToCard unlocks them.
    std::vector<uint8_t> lock = Dma(kToHost, 0, buffer.data(), 0, 0, 10000);
    lock[72] = 0;
    ASSERT_EQ(Send(5, lock), 0u);
    // The page count comes back in the word that held the offset. With 4096-byte pages, 10000
    // bytes are about 2.4 pages, rounded up to 3.
    EXPECT_EQ(HXR5SimTestGet32(lock, 48), 3u) << "pages locked";
    // The size is 0 here, so the locked buffer is found by its address alone.
    std::vector<uint8_t> unlock = Dma(kToCard, 0, buffer.data(), 0, 0, 0);
    ASSERT_EQ(Send(5, unlock), 0u);
    std::vector<uint8_t> again = Dma(kToCard, 0, buffer.data(), 0, 0, 0);
    EXPECT_EQ(Send(5, again), uint32_t(EINVAL)) << "not locked any more";
}

// Flag 1 maps and flag 2 unmaps. The address at 24 is an output when mapping and an input when
// unmapping, and the byte at 40 selects the area: 0 is frame memory, 1 the registers and 2 the
// flash.
std::vector<uint8_t> Map(uint32_t flags, uint32_t area, uint64_t address = 0) {
    std::vector<uint8_t> record = HXR5SimTestRecord(2, flags, 48);
    HXR5SimTestPut64(record, 24, address);
    record[40] = static_cast<uint8_t>(area);
    return record;
}

TEST_F(HXR5SimDmaTest, MappedAreasShowFrameMemoryAndRegisters) {
    const std::vector<uint8_t> out = HXR5SimTestPattern(256, 5);
    std::vector<uint8_t> write = Dma(kToCard, 1, out.data(), 1, 0, 256);
    ASSERT_EQ(Send(5, write), 0u);
    std::vector<uint8_t> frames = Map(1, 0);
    ASSERT_EQ(Send(2, frames), 0u);
    const uint64_t address = HXR5SimTestGet64(frames, 24);
    ASSERT_NE(address, 0u);
    EXPECT_EQ(HXR5SimTestGet32(frames, 32), 32u << 20);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(address) + kFrameBytes, out.data(), 256), 0);

    ASSERT_EQ(card->WriteRegister(200, 0x600DF00D), 0u);
    std::vector<uint8_t> window = Map(1, 1);
    ASSERT_EQ(Send(2, window), 0u);
    // The window is an array of 32-bit words indexed by register number, so register 200 is at
    // byte 800.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(HXR5SimTestGet64(window, 24))[200], 0x600DF00Du);

    // The address returned by the mapping identifies it. Once unmapped it is no longer known, so
    // the same request then gives EINVAL.
    std::vector<uint8_t> unmap = Map(2, 0, address);
    EXPECT_EQ(Send(2, unmap), 0u);
    std::vector<uint8_t> twice = Map(2, 0, address);
    EXPECT_EQ(Send(2, twice), uint32_t(EINVAL));
    std::vector<uint8_t> badArea = Map(1, 3);
    EXPECT_EQ(Send(2, badArea), uint32_t(EINVAL));
}

class HXR5SimFlashMapTest : public HXR5SimPortFixture {
public:
    // The override gives the fixture's card the flash-header preset, so its mapped flash has a
    // header to check.
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options;
        options.preset = "flash-header";
        return options;
    }
};

TEST_F(HXR5SimFlashMapTest, MappedFlashStartsWithTheBitHeader) {
    std::vector<uint8_t> flash = Map(1, 2);
    ASSERT_EQ(Send(2, flash), 0u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(HXR5SimTestGet64(flash, 24));
    const uint8_t preamble[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    EXPECT_EQ(std::memcmp(bytes, preamble, 13), 0);
    EXPECT_EQ(bytes[1000], 0xFF) << "erased flash";
}

// Flag 1 prepares the target and flag 2 starts the copy on the source. Here the size comes last,
// at 40, after frame and offset, unlike in the plain transfer.
std::vector<uint8_t> PeerToPeer(uint32_t flags, uint32_t frame, uint32_t offset, uint32_t size) {
    std::vector<uint8_t> record = HXR5SimTestRecord(19, flags, 80);
    HXR5SimTestPut32(record, 24, 1);
    HXR5SimTestPut32(record, 32, frame);
    HXR5SimTestPut32(record, 36, offset);
    HXR5SimTestPut32(record, 40, size);
    return record;
}

TEST_F(HXR5SimDmaTest, PeerToPeerCopiesIntoTheTargetCard) {
    ASSERT_EQ(bus.Add(), 1) << bus.error;
    HXR5DevicePort::Handle target;
    ASSERT_EQ(port->Open(HXR5SimDevicePort::DevicePath(bus.name, 1), false, target), 0u);
    std::shared_ptr<HXR5SimCard> targetCard = port->CardOf(target);

    std::vector<uint8_t> prepare = PeerToPeer(1, 3, 0x1000, 512);
    uint32_t returned = 0;
    std::vector<uint8_t> reply(80);
    // The call goes to the port directly because it needs the target's handle and the returned
    // byte count.
    ASSERT_EQ(port->IoControl(target, HXR5SimDriver::CodeOf(19), prepare.data(), 80, reply.data(), 80, returned), 0u);
    EXPECT_EQ(returned, 80u);
    EXPECT_EQ(HXR5SimTestGet64(reply, 56), targetCard->Uid());
    EXPECT_EQ(HXR5SimTestGet64(reply, 64), 3 * kFrameBytes + 0x1000);

    const std::vector<uint8_t> source = HXR5SimTestPattern(512, 11);
    std::memcpy(card->FrameMemory() + 0x200, source.data(), 512);
    std::vector<uint8_t> transfer = PeerToPeer(2, 0, 0x200, 512);
    // These 24 bytes are the target's description from its reply, with its uid at 56 and the byte
    // position at 64. They are copied unchanged, as they tell the source card where to write.
    std::memcpy(transfer.data() + 56, reply.data() + 56, 24);
    ASSERT_EQ(Send(19, transfer), 0u);
    EXPECT_EQ(std::memcmp(targetCard->FrameMemory() + 3 * kFrameBytes + 0x1000, source.data(), 512), 0);

    // The target prepared 512 bytes, so 513 is refused even though both cards have room for it.
    std::vector<uint8_t> tooLarge = PeerToPeer(2, 0, 0x200, 513);
    std::memcpy(tooLarge.data() + 56, reply.data() + 56, 24);
    EXPECT_EQ(Send(19, tooLarge), uint32_t(ERANGE)) << "more than the target described";

    {
        HXR5SimCard::Guard guard(*targetCard);
        targetCard->Shared().shortP2PReply = 1;
    }
    ASSERT_EQ(port->IoControl(target, HXR5SimDriver::CodeOf(19), prepare.data(), 80, reply.data(), 80, returned), 0u);
    // The call still returns 0 with one byte missing, so success alone does not prove a full
    // reply; the count has to be checked too.
    EXPECT_EQ(returned, 79u) << "the short-reply fault";
    port->Close(target);
}

// AutoCirculate records: a channel's ring follows init, start, pause,
// resume and stop; the status record and the 'stat' message report the same.
TEST_F(HXR5SimDmaTest, AutoCirculateStateFollowsTheCommands) {
    // In this test command 0 is init, 1 start, 2 stop, 3 pause or resume, 9 abort and 10 start at
    // a time. The words a1 and a2 are the first and last frame for init, and the two halves of the
    // time for command 10.
    auto control = [this](uint32_t command, uint32_t channel, uint32_t a1 = 0, uint32_t a2 = 0, uint8_t b1 = 0) {
        std::vector<uint8_t> record = HXR5SimTestRecord(6, 2, 56);
        HXR5SimTestPut32(record, 24, command);
        HXR5SimTestPut32(record, 28, channel);
        HXR5SimTestPut32(record, 32, a1);
        HXR5SimTestPut32(record, 36, a2);
        HXR5SimTestPut32(record, 40, 3);  // audio system 3
        record[44] = b1;
        return Send(6, record);
    };
    // {state, first, last, active, audio} of the status record, checked
    // against the 'stat' message of the same crosspoint.
    auto state = [this](uint32_t channel) {
        std::vector<uint8_t> record = HXR5SimTestRecord(7, 1, 112);
        HXR5SimTestPut32(record, 24, 4);
        HXR5SimTestPut32(record, 28, channel);
        EXPECT_EQ(Send(7, record), 0u);
        EXPECT_EQ(HXR5SimTestGet32(record, 32), channel);
        HXR5AutoCirculateStatusMessage message{HXR5Crosspoint(channel)};
        EXPECT_EQ(HXR5SimTestMessage(*port, handle, message), 0u);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&message);
        // The 76 bytes from 32 to 107 include the five words returned below, the last of which is
        // at 104.
        EXPECT_EQ(std::memcmp(bytes + 32, record.data() + 32, 76), 0) << "'stat' and the status record differ";
        return std::vector<uint32_t>{HXR5SimTestGet32(record, 36), HXR5SimTestGet32(record, 40),
                                     HXR5SimTestGet32(record, 44), HXR5SimTestGet32(record, 48),
                                     HXR5SimTestGet32(record, 104)};
    };
    EXPECT_EQ(state(2), (std::vector<uint32_t>{0, 0, 0, 0, 8})) << "never initialised";
    EXPECT_EQ(control(1, 2), uint32_t(EPERM)) << "start before init";
    EXPECT_EQ(control(0, 2, 19, 10), uint32_t(EINVAL)) << "last frame before the first";
    ASSERT_EQ(control(0, 2, 10, 19), 0u);
    // After init the active frame is the first one, 10, and the audio word is the 3 that control
    // puts in its record.
    EXPECT_EQ(state(2), (std::vector<uint32_t>{1, 10, 19, 10, 3}));
    ASSERT_EQ(control(1, 2), 0u);
    EXPECT_EQ(state(2)[0], 2u);
    EXPECT_EQ(control(0, 2, 10, 19), uint32_t(EBUSY)) << "init of a running ring";
    ASSERT_EQ(control(3, 2, 0, 0, 0), 0u);
    EXPECT_EQ(state(2)[0], 3u) << "paused (first byte 0)";
    ASSERT_EQ(control(3, 2, 0, 0, 1), 0u);
    EXPECT_EQ(state(2)[0], 2u) << "resumed (first byte 1)";
    {
        HXR5SimCard::Guard guard(*card);
        card->Shared().ignoreStop = 1;
    }
    ASSERT_EQ(control(2, 2), 0u) << "the ignored stop is accepted";
    EXPECT_EQ(state(2)[0], 2u) << "and leaves the ring running";
    ASSERT_EQ(control(9, 2), 0u);
    EXPECT_EQ(state(2)[0], 0u) << "an abort still stops it";
    {
        HXR5SimCard::Guard guard(*card);
        card->Shared().ignoreStop = 0;
        // The count is 1 because the stop was ignored and the abort was not.
        EXPECT_EQ(card->Shared().autoCirculate[2].stopsIgnored, 1u);
    }
    ASSERT_EQ(control(0, 2, 10, 19), 0u);
    ASSERT_EQ(control(2, 2), 0u);
    EXPECT_EQ(state(2)[0], 0u);
    EXPECT_EQ(control(4, 2), uint32_t(EINVAL)) << "status has a record of its own";
    EXPECT_EQ(control(0, 32), uint32_t(EINVAL));

    // The extended init: six words at +32, bytes at +72; a start at a time.
    std::vector<uint8_t> initEx = HXR5SimTestRecord(18, 2, 88);
    HXR5SimTestPut32(initEx, 28, 5);
    HXR5SimTestPut32(initEx, 32, 4);
    HXR5SimTestPut32(initEx, 36, 7);
    HXR5SimTestPut32(initEx, 40, 0x10001);
    HXR5SimTestPut32(initEx, 44, 8);
    ASSERT_EQ(Send(18, initEx), 0u);
    // The audio word 0x10001 comes back whole, so it is kept as a full 32-bit value.
    EXPECT_EQ(state(5), (std::vector<uint32_t>{1, 4, 7, 4, 0x10001}));
    EXPECT_EQ(control(10, 5, 1, 2), 0u);
    // This status record is sent by hand because the state helper does not return the start time.
    // The words 1 and 2 of command 10 become its high and low half, giving 0x100000002.
    std::vector<uint8_t> status = HXR5SimTestRecord(7, 1, 112);
    HXR5SimTestPut32(status, 24, 4);
    HXR5SimTestPut32(status, 28, 5);
    ASSERT_EQ(Send(7, status), 0u);
    EXPECT_EQ(HXR5SimTestGet64(status, 56), 0x100000002ull) << "start time";

    std::vector<uint8_t> transfer = HXR5SimTestRecord(9, 1, 360);
    HXR5SimTestPut32(transfer, 24, 8);
    // The nonzero byte lies within the 160 bytes of the reply, so a reply that merely echoed the
    // record would fail the comparison with zeros.
    transfer[40] = 0x77;
    ASSERT_EQ(Send(9, transfer, 160), 0u);
    EXPECT_EQ(transfer, std::vector<uint8_t>(160, 0));
    std::vector<uint8_t> stamp = HXR5SimTestRecord(8, 1, 168);
    HXR5SimTestPut32(stamp, 24, 5);
    // Byte 100 is the first one after the time stamps, so stamps that ran too far would overwrite
    // this mark.
    stamp[100] = 0x42;
    const std::vector<uint8_t> sent = stamp;
    ASSERT_EQ(Send(8, stamp), 0u);
    // The driver's time stamps at +64..+99; the rest comes back as sent.
    EXPECT_EQ(std::vector<uint8_t>(stamp.begin(), stamp.begin() + 64),
              std::vector<uint8_t>(sent.begin(), sent.begin() + 64));
    EXPECT_EQ(std::vector<uint8_t>(stamp.begin() + 100, stamp.end()),
              std::vector<uint8_t>(sent.begin() + 100, sent.end()));
    // The 22 are nine accepted control commands, nine status records from the state helper, the
    // one sent by hand, the extended init, the transfer and the stamp record. A call added above
    // changes this number.
    EXPECT_EQ(card->Shared().autoCirculateRecords, 22u) << "records taken; refused ones and messages are not";
}

}  // namespace
