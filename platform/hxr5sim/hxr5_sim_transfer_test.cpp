// The 'xfer' message of the simulated driver: a playout frame's video, audio
// and ancillary bytes land in frame memory where the card lays them out, a
// capture of that frame gives them back with the playout's time codes (none
// on an IP-video device, whose regions keep the host's bytes), and the
// requests it refuses.
#include "hxr5_sim_transfer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "hxr5_auto_circulate_transfer_message.h"
#include "hxr5_register_names.h"
#include "hxr5_sim_auto_circulate.h"
#include "hxr5_sim_driver.h"
#include "hxr5_sim_port_test_support.h"
#include "hxr5_sim_register_hooks.h"

namespace {

constexpr uint32_t kOutput1Xpt = 0;  // channel 1's output and input crosspoints
constexpr uint32_t kInput1 = 2;
constexpr uint32_t kInput1Vertical = 2;  // the input vertical-interrupt kind of channel 1
// Starting above frame 0 gives the frame a nonzero offset, so a transfer that ignored the frame
// number would miss the bytes checked here.
constexpr uint32_t kTransferFrame = 1;
constexpr uint64_t kMiB = 1ull << 20;

// Drives Handle through the port with real messages, while Ring and Capture set up the ring state
// directly on the card. The preset chooses the card, and a derived fixture replaces it to run on
// another kind of device.
class HXR5SimTransferTest : public HXR5SimPortFixture {
public:
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options;
        options.preset = preset;
        return options;
    }
    // A ring over two frames with audio system 0, started afresh.
    void Ring(uint32_t crosspoint, uint32_t first = kTransferFrame, uint32_t audioSystem = 0) {
        // All three commands run under this one lock, as RunLocked expects its caller to hold it.
        HXR5SimCard::Guard guard(*card);
        HXR5SimAutoCirculate::Command abort{HXR5SimAutoCirculate::kAbort, crosspoint, {}, {}};
        ASSERT_EQ(HXR5SimAutoCirculate::RunLocked(*card, abort), 0u);
        HXR5SimAutoCirculate::Command init{
            HXR5SimAutoCirculate::kInit, crosspoint, {first, first + 1, audioSystem}, {}};
        ASSERT_EQ(HXR5SimAutoCirculate::RunLocked(*card, init), 0u);
        HXR5SimAutoCirculate::Command start{HXR5SimAutoCirculate::kStart, crosspoint, {}, {}};
        ASSERT_EQ(HXR5SimAutoCirculate::RunLocked(*card, start), 0u);
    }
    // One input vertical interrupt of channel 1: its ring captures a frame.
    void Capture() {
        bool delivered = false;
        ASSERT_EQ(card->FireInterrupt(kInput1Vertical, delivered), 0u);
        ASSERT_TRUE(delivered);
    }
    uint32_t Transfer(HXR5AutoCirculateTransferMessage& m, uint32_t crosspoint) {
        m.fCrosspoint = crosspoint;
        return HXR5SimTestMessage(*port, handle, m);
    }
    // Reads by byte offset instead of by member, which checks the driver's offset constants
    // against the message's real layout.
    uint32_t StatusWord(const HXR5AutoCirculateTransferMessage& m, uint32_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(&m.fTransferStatus) + offset, 4);
        return value;
    }
    const uint8_t* Memory(uint64_t at) { return card->FrameMemory() + at; }

    const char* preset = "flash-header";
};

class HXR5SimIPVideoTransferTest : public HXR5SimTransferTest {
public:
    // The base class has already initialised preset when this body runs, so the assignment here is
    // the one that Options sees.
    HXR5SimIPVideoTransferTest() { preset = "ip-video"; }
};

TEST_F(HXR5SimTransferTest, PlayoutWritesTheFrameAndCaptureReadsItBackWithItsTimeCodes) {
    // These distances give field 1 a region of 0x3000 bytes and field 2 one of 0x1000 at the very
    // end of the frame.
    ASSERT_EQ(card->WriteRegister(kVRegAncField1Offset, 0x4000), 0u);
    ASSERT_EQ(card->WriteRegister(kVRegAncField2Offset, 0x1000), 0u);
    Ring(kOutput1Xpt);
    Ring(kInput1);
    const uint64_t frameBytes = HXR5SimDriver::FrameBytes(*card);
    const uint64_t frameStart = kTransferFrame * frameBytes;
    const uint64_t frameEnd = frameStart + frameBytes;
    const uint64_t audioBlock = card->FrameMemorySize() - 8 * kMiB;  // system 0: the top 8 MiB

    // Stale bytes in the field-1 region are cleared behind the host's.
    std::memset(card->FrameMemory() + frameEnd - 0x4000, 0xEE, 0x3000);
    std::vector<uint8_t> video = HXR5SimTestPattern(4096, 1), audio = HXR5SimTestPattern(1536, 2),
                         anc1 = HXR5SimTestPattern(100, 3),
                         anc2 = HXR5SimTestPattern(0x2000, 4);  // larger than its 4 KiB region
    HXR5AutoCirculateTransferMessage out;
    out.fVideoBuffer.Set(video.data(), uint32_t(video.size()));
    out.fVideoBuffer2.Set(audio.data(), uint32_t(audio.size()));
    out.fAncBuffer.Set(anc1.data(), uint32_t(anc1.size()));
    out.fAncBuffer2.Set(anc2.data(), uint32_t(anc2.size()));
    const HXR5RP188 vitc{0x11, 0x01020304, 0x05060708};
    const HXR5RP188 ltc{0x22, 0x10203040, 0x50607080};
    // Only entries 1 and 5 are set, so the capture can show both that codes arrive at their own
    // index and that the others stay invalid.
    auto* codes = static_cast<HXR5RP188*>(out.acOutputTimeCodes.GetHostPointer());
    codes[1] = vitc;
    codes[5] = ltc;
    ASSERT_EQ(Transfer(out, kOutput1Xpt), 0u);

    EXPECT_EQ(std::memcmp(Memory(frameStart), video.data(), video.size()), 0);
    EXPECT_EQ(std::memcmp(Memory(audioBlock), audio.data(), audio.size()), 0) << "playout audio at the block's start";
    EXPECT_EQ(std::memcmp(Memory(frameEnd - 0x4000), anc1.data(), anc1.size()), 0);
    // The host gave 100 of the region's 0x3000 bytes; the other 12188 must be zero, although 0xEE
    // was there before.
    EXPECT_EQ(std::vector<uint8_t>(Memory(frameEnd - 0x4000 + 100), Memory(frameEnd - 0x1000)),
              std::vector<uint8_t>(0x3000 - 100, 0));
    // Only the first 0x1000 of the 0x2000 host bytes fit, and the status below must report that
    // smaller count.
    EXPECT_EQ(std::memcmp(Memory(frameEnd - 0x1000), anc2.data(), 0x1000), 0) << "field 2 ends the frame";
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusVideoBytes), 4096u);
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusAudioBytes), 1536u);
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusAnc1Bytes), 100u);
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusAnc2Bytes), 0x1000u);
    EXPECT_EQ(out.fTransferStatus.fFrameStamp.fWord40, kTransferFrame);

    // The capture of that frame: the same bytes, its input audio, the playout's time codes.
    Capture();
    // The capture's audio is placed by hand 4 MiB into the block, apart from the playout's audio
    // at the start, so reading the wrong half would show.
    const std::vector<uint8_t> captured = HXR5SimTestPattern(1024, 9);
    std::memcpy(card->FrameMemory() + audioBlock + 4 * kMiB, captured.data(), captured.size());
    std::vector<uint8_t> videoIn(4096), audioIn(1024), anc1In(0x3000), anc2In(2048);
    HXR5AutoCirculateTransferMessage in;
    in.fVideoBuffer.Set(videoIn.data(), uint32_t(videoIn.size()));
    in.fVideoBuffer2.Set(audioIn.data(), uint32_t(audioIn.size()));
    in.fAncBuffer.Set(anc1In.data(), uint32_t(anc1In.size()));
    in.fAncBuffer2.Set(anc2In.data(), uint32_t(anc2In.size()));
    // All ones mark the codes as invalid beforehand; the driver overwrites them only when it has
    // codes for the frame.
    in.fTransferStatus.fFrameStamp.fInTimecodes.Fill(0xFFFFFFFF);
    ASSERT_EQ(Transfer(in, kInput1), 0u);
    EXPECT_EQ(videoIn, video);
    EXPECT_EQ(audioIn, captured) << "capture audio from the block's input area";
    EXPECT_EQ(std::memcmp(anc1In.data(), anc1.data(), anc1.size()), 0);
    EXPECT_EQ(std::memcmp(anc2In.data(), anc2.data(), anc2In.size()), 0);
    // This buffer is as large as the region, so all of it is read, cleared bytes included. The
    // field-2 buffer holds only 2048 of its region's 0x1000 bytes and limits that copy.
    EXPECT_EQ(StatusWord(in, HXR5SimTransfer::kStatusAnc1Bytes), 0x3000u);
    EXPECT_EQ(StatusWord(in, HXR5SimTransfer::kStatusAnc2Bytes), 2048u);
    for (uint32_t index = 0; index < 27; ++index) {
        HXR5RP188 code;
        in.GetInputTimeCode(code, index);
        const HXR5RP188 expected = index == 1 ? vitc : index == 5 ? ltc : HXR5RP188{};
        EXPECT_EQ(code, expected) << "index " << index;
    }

    // A frame no playout wrote carries no time codes.
    Ring(kInput1, kTransferFrame + 2);
    Capture();
    // No buffers are set here: the transfer still succeeds, takes its frame from the ring and
    // reports the frame number.
    HXR5AutoCirculateTransferMessage other;
    other.fTransferStatus.fFrameStamp.fInTimecodes.Fill(0xFFFFFFFF);
    ASSERT_EQ(Transfer(other, kInput1), 0u);
    std::vector<HXR5RP188> none;
    ASSERT_TRUE(other.fTransferStatus.fFrameStamp.GetInputTimeCodes(none));
    for (const HXR5RP188& code : none)
        EXPECT_FALSE(code.IsValid());
    EXPECT_EQ(other.fTransferStatus.fFrameStamp.fWord40, kTransferFrame + 2);
}

TEST_F(HXR5SimIPVideoTransferTest, AncillaryRegionsKeepTheHostBytesAndNoTimeCodesAreExtracted) {
    EXPECT_EQ(Register(kVRegAncField1Offset), 0x4000u) << "the profile places the regions";
    EXPECT_EQ(Register(kVRegAncField2Offset), 0x2000u);
    // Audio system 8 is one past the last, so Handle sets up no audio area and skips the check of
    // the audio block.
    Ring(kOutput1Xpt, kTransferFrame, 8);
    Ring(kInput1, kTransferFrame, 8);
    const std::vector<uint8_t> rtp = HXR5SimTestPattern(300, 5);
    HXR5AutoCirculateTransferMessage out;
    out.fAncBuffer.Set(rtp.data(), uint32_t(rtp.size()));
    // The playout stores this valid code with the frame on any device; it is the capture that must
    // not hand it out on this one.
    static_cast<HXR5RP188*>(out.acOutputTimeCodes.GetHostPointer())[1] = HXR5RP188{0, 1, 2};
    ASSERT_EQ(Transfer(out, kOutput1Xpt), 0u);
    EXPECT_EQ(StatusWord(out, HXR5SimTransfer::kStatusAudioBytes), 0u) << "a ring without audio";

    // The 0xAA filling shows that the zeros expected after the 300 host bytes were really copied
    // from frame memory, where the playout cleared the rest of the region.
    std::vector<uint8_t> anc1(2048, 0xAA);
    Capture();
    HXR5AutoCirculateTransferMessage in;
    in.fAncBuffer.Set(anc1.data(), uint32_t(anc1.size()));
    in.fTransferStatus.fFrameStamp.fInTimecodes.Fill(0xFFFFFFFF);
    ASSERT_EQ(Transfer(in, kInput1), 0u);
    EXPECT_EQ(std::vector<uint8_t>(anc1.begin(), anc1.begin() + 300), rtp);
    EXPECT_EQ(std::vector<uint8_t>(anc1.begin() + 300, anc1.end()), std::vector<uint8_t>(2048 - 300, 0));
    HXR5RP188 code;
    in.GetInputTimeCode(code, 1);
    EXPECT_FALSE(code.IsValid()) << "time codes come only through the ancillary data";
}

TEST_F(HXR5SimTransferTest, RefusedTransfersChangeNothing) {
    Ring(kOutput1Xpt);
    // The capture that follows gives this ring a frame to take. Without it the request would stop
    // at EAGAIN and never reach the range check.
    Ring(kInput1, 1000);  // past the 32 MiB of frame memory
    Capture();
    Ring(3);  // channel 2's input: nothing captured yet
    std::vector<uint8_t> video(16);
    struct Case {
        const char* what;
        uint32_t crosspoint;
        uint64_t videoAddress;
        uint32_t videoBytes;
        uint32_t error;
    };
    // The order of Handle's checks decides which error each case gets: crosspoint, video size,
    // ring state, buffer level, frame range, then the host copy. The oversized buffer is therefore
    // refused before its address is read, and address 8 gets as far as the copy because it is not
    // null.
    const Case cases[] = {
        {"a crosspoint of no channel", 4, 0, 0, EINVAL},
        {"no crosspoint", 18, 0, 0, EINVAL},
        {"an idle ring", 1, 0, 0, EPERM},
        {"no frame captured", 3, 0, 0, EAGAIN},
        {"a frame beyond frame memory", kInput1, 0, 0, ERANGE},
        {"a video buffer larger than a frame", kOutput1Xpt, uint64_t(uintptr_t(video.data())), 0xFFFFFFFF, EINVAL},
        {"unreadable host memory", kOutput1Xpt, 8, 16, EFAULT},
    };
    for (const Case& c : cases) {
        HXR5AutoCirculateTransferMessage m;
        // Writes the address and the byte count straight into the message, so that a case can name
        // memory that does not exist or claim more bytes than the vector holds.
        std::memcpy(reinterpret_cast<uint8_t*>(&m) + HXR5SimTransfer::kVideoBuffer, &c.videoAddress, 8);
        std::memcpy(reinterpret_cast<uint8_t*>(&m) + HXR5SimTransfer::kVideoBuffer + 8, &c.videoBytes, 4);
        EXPECT_EQ(Transfer(m, c.crosspoint), c.error) << c.what;
        EXPECT_EQ(StatusWord(m, HXR5SimTransfer::kStatusVideoBytes), 0u) << c.what;
        std::memset(reinterpret_cast<uint8_t*>(&m) + HXR5SimTransfer::kVideoBuffer, 0, 12);  // not owned
    }
    {
        HXR5SimCard::Guard guard(*card);
        // The counter rises only in Handle's last locked stage, so 0 shows that no refused request
        // got that far. The block ends here because the transfers below take the card's lock
        // themselves.
        EXPECT_EQ(card->Shared().transfers, 0u);
    }

    // A playout ring takes one frame per frame of the ring until it plays them.
    for (uint32_t frame : {kTransferFrame, kTransferFrame + 1}) {
        HXR5AutoCirculateTransferMessage m;
        ASSERT_EQ(Transfer(m, kOutput1Xpt), 0u);
        EXPECT_EQ(m.fTransferStatus.fFrameStamp.fWord40, frame);
    }
    HXR5AutoCirculateTransferMessage full;
    EXPECT_EQ(Transfer(full, kOutput1Xpt), uint32_t(EAGAIN)) << "every frame put in";
    bool delivered = false;
    // Playing one frame lowers the level to 1 and makes frame 2 active. The next offset is 1 + 1 =
    // 2, which wraps to 0, so frame 1 is free to be filled again.
    ASSERT_EQ(card->FireInterrupt(0, delivered), 0u);  // channel 1's output vertical: one frame played
    EXPECT_EQ(Transfer(full, kOutput1Xpt), 0u);
    EXPECT_EQ(full.fTransferStatus.fFrameStamp.fWord40, kTransferFrame) << "the frame that was played";
}

}  // namespace
