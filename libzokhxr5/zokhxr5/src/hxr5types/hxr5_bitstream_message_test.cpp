/*
 * Checks the raw layout of three driver messages that carry buffers: bitstream, buffer lock and
 * stream channel. Each is built over test bytes, so the checks can tell fields the constructor
 * sets from those it leaves alone. The bitstream and lock cases also show that a message points at
 * the caller's memory instead of copying it.
 */
#include "hxr5_bitstream_message.h"

#include <gtest/gtest.h>

#include "hxr5_buffer_lock_message.h"
#include "hxr5_record_bytes_test_support.h"
#include "hxr5_stream_channel_message.h"

TEST(HXR5BitstreamMessage, RefersToTheCallersBytes) {
    HXR5Buffer bitstream(64);
    // The flags read back as 3 below, so kFlagLoad is bit 0 and the extra 2 passes through
    // unchanged.
    HXR5TestBytes<HXR5BitstreamMessage> message(bitstream, HXR5BitstreamMessage::kFlagLoad | 2);
    EXPECT_EQ(message.U32(16), 264u);
    EXPECT_EQ(message.U64(32), reinterpret_cast<uint64_t>(bitstream.GetHostPointer()));
    EXPECT_EQ(message.U32(40), 64u);
    EXPECT_EQ(message.U32(44), 0u);  // not owned
    EXPECT_EQ(message.U32(56), 3u);
    EXPECT_TRUE(message.Untouched(60, 4));
    EXPECT_TRUE(message.Untouched(64, 256 - 64));
    EXPECT_EQ(message.U32(260), HXR5FourCC('h', 'x', 'r', '5'));

    // SetBuffer gives up owned memory first and refuses half a buffer.
    ASSERT_TRUE(message->fBuffer.Allocate(8));
    // An empty buffer is a consistent pair, null and zero, so this succeeds and drops the 8 owned
    // bytes.
    EXPECT_TRUE(message->SetBuffer(HXR5Buffer()));
    EXPECT_FALSE(message->fBuffer.IsProvided());
    EXPECT_FALSE(message->fBuffer.OwnsMemory());
}

TEST(HXR5BufferLockMessage, Layout) {
    HXR5TestBytes<HXR5BufferLockMessage> empty;
    EXPECT_EQ(empty.U32(16), 200u);
    // These 28 bytes are the 24-byte descriptor at 32 and the flags at 56.
    EXPECT_TRUE(empty.AllBytes(32, 28, 0));
    EXPECT_EQ(empty.U64(64), 0u);
    EXPECT_TRUE(empty.Untouched(72, 120));
    EXPECT_EQ(empty.U32(192), 0x0480001Du);

    uint8_t host[32] = {};
    HXR5BufferLockMessage lock(HXR5Buffer(host, 32), HXR5BufferLockMessage::kFlagLock);
    EXPECT_EQ(lock.fBuffer.GetHostPointer(), host);
    EXPECT_EQ(lock.fFlags, 1u);
    EXPECT_EQ(lock.fArgument, 0u);
}

TEST(HXR5StreamChannelMessage, LeavesTheBodyToTheSender) {
    HXR5TestBytes<HXR5StreamChannelMessage> message;
    EXPECT_EQ(message.U32(4), HXR5FourCC('s', 't', 'c', 'h'));
    EXPECT_EQ(message.U32(16), 248u);
    // The constructor zeroes 24 bytes at 48 and leaves the ranges on both sides unwritten, so a
    // sender must fill in what it needs there.
    EXPECT_TRUE(message.Untouched(32, 16));
    EXPECT_TRUE(message.AllBytes(48, 24, 0));
    EXPECT_TRUE(message.Untouched(72, 240 - 72));
    EXPECT_EQ(message.U32(244), HXR5FourCC('h', 'x', 'r', '5'));
}
