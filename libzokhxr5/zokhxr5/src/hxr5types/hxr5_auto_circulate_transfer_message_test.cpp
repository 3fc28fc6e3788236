/*
 * Pins the memory layout of the transfer, status and command structures byte by byte, and checks
 * how timecodes are stored in and read from the transfer message. Offsets, sizes and tags are
 * literals, so reordering or resizing a member fails here. The layout tests view each object as
 * raw bytes, including the padding its constructor leaves alone. The timecode tests use buffers of
 * full, reduced and no size to exercise the bounds checks.
 */
#include "hxr5_auto_circulate_transfer_message.h"

#include <gtest/gtest.h>

#include <sstream>

#include "hxr5_auto_circulate_command.h"
#include "hxr5_auto_circulate_status_message.h"
#include "hxr5_record_bytes_test_support.h"

namespace {

void ExpectHeader(const uint8_t* at, const char* kind, uint32_t size) {
    uint32_t words[8];
    // Copies the 32 header bytes out, which avoids reading them through a pointer of another type.
    // The last two words are not compared.
    std::memcpy(words, at, sizeof(words));
    EXPECT_EQ(words[0], HXR5FourCC('H', 'X', 'R', '5')) << kind;
    EXPECT_EQ(words[1], HXR5FourCC(kind[0], kind[1], kind[2], kind[3])) << kind;
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 0u);
    EXPECT_EQ(words[4], size) << kind;
    EXPECT_EQ(words[5], 8u);
}

void ExpectTrailer(const uint8_t* at) {
    uint32_t words[2];
    std::memcpy(words, at, sizeof(words));
    EXPECT_EQ(words[0], 0x0480001Du);
    EXPECT_EQ(words[1], HXR5FourCC('h', 'x', 'r', '5'));
}

}  // namespace

// The 600-byte 'xfer' message with its 'xfst' at 152 and 'stmp' at 208.
TEST(HXR5AutoCirculateTransferMessage, ByteExactLayout) {
    // The structures nest: the status starts at 152 and, being 280 bytes long, ends at 432; the
    // frame stamp starts at 208 inside it and ends at 408. Each trailer takes the last 8 bytes of
    // its structure, except that the outer one at 588 is followed by 4 bytes of padding.
    HXR5TestBytes<HXR5AutoCirculateTransferMessage> xfer;
    const uint8_t* b = xfer.Bytes();
    ExpectHeader(b, "xfer", 600);
    ExpectHeader(b + 152, "xfst", 280);
    ExpectHeader(b + 208, "stmp", 200);
    ExpectTrailer(b + 588);
    ExpectTrailer(b + 152 + 272);
    ExpectTrailer(b + 208 + 192);
    EXPECT_TRUE(xfer.Untouched(596, 4));

    // Each of these buffers takes 24 bytes and is all zero when empty. The one at 128 is missing
    // from the list because the constructor allocates it.
    for (const size_t empty : {32, 56, 80, 104, 536, 472})
        EXPECT_TRUE(xfer.AllBytes(empty, 24, 0)) << "buffer at " << empty;
    // acOutputTimeCodes: owned, 324 bytes of 0xFF.
    EXPECT_EQ(xfer.U32(128 + 8), 324u);
    // Within a buffer the address is at offset 0, the byte count at 8 and the flags at 12. The 324
    // bytes are 27 codes of 12 bytes.
    EXPECT_EQ(xfer.U32(128 + 12), HXR5Buffer::kFlagOwned);
    // The address is taken from the raw bytes, which also proves that it is the buffer's first
    // member.
    const uint8_t* outCodes = reinterpret_cast<const uint8_t*>(xfer.U64(128));
    for (int i = 0; i < 324; ++i)
        ASSERT_EQ(outCodes[i], 0xFF) << i;
    // The frame stamp's input time codes at 296: owned, 324 zero bytes.
    EXPECT_EQ(xfer.U32(296 + 8), 324u);
    const uint8_t* inCodes = reinterpret_cast<const uint8_t*>(xfer.U64(296));
    for (int i = 0; i < 324; ++i)
        ASSERT_EQ(inCodes[i], 0) << i;

    // 'xfst' words and 'stmp' fields that are 0 when built; padding untouched.
    EXPECT_TRUE(xfer.AllBytes(152 + 32, 20, 0));
    EXPECT_TRUE(xfer.Untouched(152 + 52, 4));
    EXPECT_TRUE(xfer.AllBytes(152 + 256, 16, 0));
    EXPECT_TRUE(xfer.AllBytes(208 + 32, 12, 0));
    EXPECT_TRUE(xfer.Untouched(208 + 44, 4));
    EXPECT_TRUE(xfer.AllBytes(208 + 48, 36, 0));
    EXPECT_TRUE(xfer.AllBytes(208 + 112, 12, 0));
    EXPECT_TRUE(xfer.AllBytes(208 + 128, 36, 0));
    EXPECT_TRUE(xfer.AllBytes(208 + 168, 12, 0));
    EXPECT_TRUE(xfer.AllBytes(208 + 180, 12, 0xFF));

    EXPECT_TRUE(xfer.AllBytes(432, 28, 0));
    EXPECT_TRUE(xfer.Untouched(460, 4));
    EXPECT_EQ(xfer.U64(464), 4u);
    EXPECT_TRUE(xfer.AllBytes(496, 40, 0));
    EXPECT_EQ(xfer.U32(560), 0u);
    EXPECT_EQ(xfer.U32(564), 1u);
    EXPECT_EQ(xfer.U32(568), 0xFFFFFFFFu);
    EXPECT_TRUE(xfer.AllBytes(572, 12, 0xFF));
    EXPECT_EQ(xfer.U32(584), 18u);
}

TEST(HXR5AutoCirculateTransferMessage, OutputTimeCodesSpreadOverTheSlots) {
    const HXR5RP188 tc(0, 0x11, 0x22);
    for (const bool secondField : {false, true}) {
        HXR5AutoCirculateTransferMessage xfer;
        ASSERT_TRUE(xfer.SetOutputTimeCodes(tc, secondField));
        const HXR5RP188* slots = static_cast<const HXR5RP188*>(xfer.acOutputTimeCodes.GetHostPointer());
        // Slots 0 to 18 receive the code in both cases; 19 to 26 belong to the second field and
        // hold an invalid code unless it is requested.
        for (int i = 0; i < 27; ++i)
            EXPECT_EQ(slots[i], (i < 19 || secondField) ? tc : HXR5RP188()) << i;
    }
    HXR5AutoCirculateTransferMessage shortBuffer;
    // Replaces the buffer from the constructor with one of 120 bytes, room for 10 codes, so
    // writing all 27 would run past its end.
    ASSERT_TRUE(shortBuffer.acOutputTimeCodes.Allocate(120));
    shortBuffer.acOutputTimeCodes.Fill(0xFFFFFFFF);
    ASSERT_TRUE(shortBuffer.SetOutputTimeCodes(tc, true));
    const HXR5RP188* slots = static_cast<const HXR5RP188*>(shortBuffer.acOutputTimeCodes.GetHostPointer());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(slots[i], tc);
    HXR5AutoCirculateTransferMessage none;
    // Without a buffer there is nowhere to store the codes, and the call has to report this.
    none.acOutputTimeCodes.Deallocate();
    EXPECT_FALSE(none.SetOutputTimeCodes(tc));
}

TEST(HXR5AutoCirculateTransferMessage, InputTimeCodes) {
    HXR5AutoCirculateTransferMessage xfer;
    // A reference to the stamp inside the message, so codes stored through it are what
    // GetInputTimeCode reads.
    HXR5FrameStamp& stamp = xfer.fTransferStatus.fFrameStamp;
    const HXR5RP188 tc(1, 2, 3);
    EXPECT_TRUE(stamp.SetInputTimecode(26, tc));
    EXPECT_FALSE(stamp.SetInputTimecode(27, tc));
    HXR5RP188 out(9, 9, 9);
    EXPECT_TRUE(xfer.GetInputTimeCode(out, 26));
    EXPECT_EQ(out, tc);
    // The valid indexes are 0 to 26. The failed call also resets the output, which still held the
    // code from the call before.
    EXPECT_FALSE(xfer.GetInputTimeCode(out, 27));
    EXPECT_FALSE(out.IsValid());

    std::vector<HXR5RP188> all;
    ASSERT_TRUE(stamp.GetInputTimeCodes(all));
    ASSERT_EQ(all.size(), 27u);
    EXPECT_EQ(all[26], tc);

    // Channel 3 (index 2) owns time-code indexes 3, 13 and 21.
    stamp.fInTimecodes.Fill(0xFFFFFFFF);
    // All entries but 13 now hold 0xFF bytes. Without the filter the map lists all three indexes
    // of the channel; with it only the valid entry 13 remains.
    stamp.SetInputTimecode(13, tc);
    HXR5TimeCodeMap map;
    ASSERT_TRUE(stamp.GetInputTimeCodes(map, HXR5Channel(2), false));
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map.begin()->first, HXR5TCIndex(3));
    EXPECT_EQ(map.rbegin()->first, HXR5TCIndex(21));
    ASSERT_TRUE(stamp.GetInputTimeCodes(map, HXR5Channel(2), true));
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(HXR5TCIndex(13)), tc);
    // Channel indexes end at 7. The failure also empties the map, which still held an entry from
    // the previous call.
    EXPECT_FALSE(stamp.GetInputTimeCodes(map, HXR5Channel(8)));
    EXPECT_TRUE(map.empty());

    // Too few entries for the channel's indexes: false, never an exception.
    stamp.fInTimecodes.Truncate(14 * 12);
    // 14 entries cover indexes 0 to 13, so 3 and 13 could be read but 21 could not. The call fails
    // as a whole and returns no partial map.
    EXPECT_FALSE(stamp.GetInputTimeCodes(map, HXR5Channel(2)));
    EXPECT_TRUE(map.empty());
    stamp.fInTimecodes.Deallocate();
    EXPECT_FALSE(stamp.GetInputTimeCodes(all));
    EXPECT_FALSE(xfer.GetInputTimeCode(out, 0));
}

TEST(HXR5AutoCirculateStatusMessage, BuiltAndClearedValues) {
    HXR5TestBytes<HXR5AutoCirculateStatusMessage> stat;
    ExpectHeader(stat.Bytes(), "stat", 120);
    ExpectTrailer(stat.Bytes() + 108);
    // A message built without a crosspoint starts at 18, the invalid crosspoint, and its audio
    // system at 104 starts at 8, also invalid.
    EXPECT_EQ(stat.U32(32), 18u);
    EXPECT_TRUE(stat.AllBytes(36, 16, 0));
    EXPECT_TRUE(stat.Untouched(52, 4));
    EXPECT_TRUE(stat.AllBytes(56, 48, 0));
    EXPECT_EQ(stat.U32(104), 8u);
    EXPECT_TRUE(stat.Untouched(116, 4));

    // A copy of the whole message, padding included, taken before the fields change, so that the
    // result of Clear can be compared with the freshly built state.
    std::vector<uint8_t> fresh(stat.Bytes(), stat.Bytes() + 120);
    stat->fCrosspoint = HXR5CROSSPOINT_CHANNEL2;
    stat->fState = 3;
    stat->fStartFrame = 7;
    stat->fEndFrame = 9;
    stat->fWord48 = 1;
    stat->fWords56[5] = 5;
    stat->fAudioSystem = 0x70002;
    // Both end frames count: 9 - 7 + 1 is 3.
    EXPECT_EQ(stat->GetFrameCount(), 3u);
    // Only the low part of the stored word names the audio system; the 7 in the upper half of
    // 0x70002 is ignored.
    EXPECT_EQ(stat->GetAudioSystem(), HXR5AudioSystem(2));
    stat->Clear();
    EXPECT_EQ(std::vector<uint8_t>(stat.Bytes(), stat.Bytes() + 120), fresh);

    HXR5AutoCirculateStatusMessage channel1(HXR5CROSSPOINT_CHANNEL1);
    // Channel 1 has the value 0, so a zeroed crosspoint would mean a real channel and cannot stand
    // for an unset one.
    EXPECT_EQ(channel1.fCrosspoint, 0u);
}

TEST(HXR5AutoCirculateCommand, Layout) {
    HXR5TestBytes<HXR5AutoCirculateCommand> command(HXR5_AC_CMD_FLUSH, HXR5CROSSPOINT_INPUT2);
    // The command and the crosspoint take the first two words, and the 64 bytes after them start
    // as zeros.
    EXPECT_EQ(command.U32(0), 6u);
    EXPECT_EQ(command.U32(4), 3u);
    EXPECT_TRUE(command.AllBytes(8, 64, 0));
    HXR5TestBytes<ZeroFill28> zero;
    EXPECT_TRUE(zero.AllBytes(0, 28, 0));
}
