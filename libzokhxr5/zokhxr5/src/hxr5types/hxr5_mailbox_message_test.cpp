/*
 * Pins the memory layout of the mailbox message by reading raw words at fixed byte offsets, first
 * as constructed and then after the named fields are assigned, so a moved field shows up as a
 * wrong word.
 */
#include "hxr5_mailbox_message.h"

#include <gtest/gtest.h>

#include "hxr5_record_bytes_test_support.h"

// The 224-byte 'mail' message, field by field at the driver's offsets.
TEST(HXR5MailboxMessage, ByteExactLayout) {
    HXR5TestBytes<HXR5MailboxMessage> mail;
    EXPECT_EQ(sizeof(HXR5MailboxMessage), 224u);
    EXPECT_EQ(mail.U32(0), HXR5FourCC('H', 'X', 'R', '5'));
    EXPECT_EQ(mail.U32(4), HXR5FourCC('m', 'a', 'i', 'l'));
    EXPECT_EQ(mail.U32(16), 224u);
    EXPECT_EQ(mail.U32(20), 8u);
    EXPECT_TRUE(mail.Untouched(32, 8));  // selector and padding: the transfer fills 32
    EXPECT_EQ(mail.U64(40), 0u);         // empty buffer
    EXPECT_EQ(mail.U32(48), 0u);
    EXPECT_EQ(mail.U32(52), 0u);
    EXPECT_EQ(mail.U64(56), 0u);
    EXPECT_TRUE(mail.Untouched(64, 212 - 64));
    EXPECT_EQ(mail.U32(212), 0x0480001Du);
    EXPECT_EQ(mail.U32(216), HXR5FourCC('h', 'x', 'r', '5'));
    // The trailer is the two words at 212 and 216; these last 4 bytes bring the message from 220
    // up to 224, a multiple of 8 as the header's size check requires.
    EXPECT_TRUE(mail.Untouched(220, 4));

    uint8_t payload[12] = {};
    mail->fSelector = 0;
    mail->fBuffer.Set(payload, sizeof(payload));
    mail->fByteCount = 12;
    mail->fDirection = HXR5MailboxMessage::kDirectionSend;
    mail->fPollDelay = 50;
    mail->fTimeout = 100 * 10000;
    mail->fStatus = 0;
    EXPECT_EQ(mail.U64(40), reinterpret_cast<uint64_t>(payload));
    EXPECT_EQ(mail.U32(48), 12u);
    EXPECT_EQ(mail.U32(52), 0u);  // not owned
    // Five consecutive words from offset 64, in field order: byte count 12, direction 1, poll
    // delay 50, timeout 100 * 10000 = 1000000, status 0.
    const uint32_t words[] = {12, 1, 50, 1000000, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mail.U32(64 + 4 * i), words[i]);
}
