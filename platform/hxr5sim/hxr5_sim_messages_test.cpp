// Driver messages through the simulated driver's port, built with the device
// library's own message records: 'mail' both ways with its time-out, the
// register batches, bank select, virtual data, bitstream, stream channel,
// SDI statistics, and the kinds it refuses.
#include "hxr5_sim_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "hxr5_auto_circulate_transfer_message.h"
#include "hxr5_bank_select_message.h"
#include "hxr5_bitstream_message.h"
#include "hxr5_mailbox_message.h"
#include "hxr5_read_registers_message.h"
#include "hxr5_sdi_statistics_message.h"
#include "hxr5_sim_far_side.h"
#include "hxr5_sim_port_test_support.h"
#include "hxr5_stream_channel_message.h"
#include "hxr5_virtual_data_message.h"
#include "hxr5_write_registers_message.h"

namespace {

using HXR5SimMessagesTest = HXR5SimPortFixture;

// Directions are seen from the caller: a send fills the FIFO that FifoCount(true) counts and the
// far side pops, a receive drains the one that FifoCount(false) counts and the far side pushes.
constexpr uint32_t kSend = HXR5MailboxMessage::kDirectionSend;
constexpr uint32_t kReceive = HXR5MailboxMessage::kDirectionReceive;

// Two results come back by different routes: the return value is the request's error number, while
// done or timed out stands in m.fStatus. A time-out still returns 0, so a test that expects data
// has to check both.
uint32_t MessageMail(HXR5SimPortFixture& f, HXR5MailboxMessage& m, void* data, uint32_t count, uint32_t direction,
                     uint32_t timeoutMs) {
    return HXR5SimTestMail(*f.port, f.handle, m, data, count, direction, timeoutMs);
}

// One frame, key 6 and payload "ABCDE": header word key | length << 16, the
// payload little-endian from the next word on, the last word zero-padded.
TEST_F(HXR5SimMessagesTest, MailSendPutsTheFrameWordForWord) {
    uint8_t frame[9] = {6, 0, 5, 0, 'A', 'B', 'C', 'D', 'E'};
    HXR5MailboxMessage m;
    ASSERT_EQ(MessageMail(*this, m, frame, sizeof(frame), kSend, 250), 0u);
    EXPECT_EQ(m.fStatus, HXR5MailboxMessage::kStatusDone);
    uint32_t words[3] = {};
    // Nine bytes round up to three words. The count checked at the end shows that no fourth word
    // followed them.
    ASSERT_EQ(HXR5SimFarSide(card).Pop(words, 3, 1000), 0u);
    EXPECT_EQ(words[0], 0x00050006u);
    EXPECT_EQ(words[1], 0x44434241u);
    EXPECT_EQ(words[2], 0x00000045u);
    EXPECT_EQ(card->FifoCount(true), 0u);
}

TEST_F(HXR5SimMessagesTest, MailReceiveTakesHeaderThenPayload) {
    const uint32_t words[3] = {0x00050006, 0x44434241, 0x00000045};
    ASSERT_EQ(HXR5SimFarSide(card).Push(words, 3, 1000), 0u);
    uint32_t header = 0;
    HXR5MailboxMessage m;
    // Four bytes take exactly one word, so the two payload words stay queued for the second
    // receive.
    ASSERT_EQ(MessageMail(*this, m, &header, 4, kReceive, 250), 0u);
    EXPECT_EQ(m.fStatus, HXR5MailboxMessage::kStatusDone);
    EXPECT_EQ(header, 0x00050006u);
    // Five bytes need two words, eight bytes in the FIFO, but the sixth array element must keep
    // its 'x': the padding is dropped, not copied out.
    char payload[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    ASSERT_EQ(MessageMail(*this, m, payload, 5, kReceive, 250), 0u);
    EXPECT_EQ(m.fStatus, HXR5MailboxMessage::kStatusDone);
    EXPECT_EQ(std::string(payload, 6), "ABCDEx") << "exactly the byte count is written";
    EXPECT_EQ(card->FifoCount(false), 0u) << "the padding byte's word is taken too";
}

// A receive that cannot be whole within its time-out gives status 8 and
// takes nothing; the words stay for the next try.
TEST_F(HXR5SimMessagesTest, MailReceiveTimeOutGivesStatus8AndConsumesNothing) {
    const uint32_t one = 0x12345678;
    ASSERT_EQ(HXR5SimFarSide(card).Push(&one, 1, 1000), 0u);
    uint8_t payload[8] = {};
    HXR5MailboxMessage m;
    const auto start = std::chrono::steady_clock::now();
    // Eight bytes need two words and one is there, so the receive waits out its 20 ms. The request
    // itself succeeds; the time-out shows in the status.
    ASSERT_EQ(MessageMail(*this, m, payload, 8, kReceive, 20), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_EQ(m.fStatus, HXR5MailboxMessage::kStatusTimedOut);
    EXPECT_EQ(card->FifoCount(false), 1u);
    EXPECT_EQ(payload[0], 0);
    // The same word now satisfies a four-byte receive at once. Its first byte is 0x78, the low
    // byte of 0x12345678, which shows that the failed try left the word intact.
    ASSERT_EQ(MessageMail(*this, m, payload, 4, kReceive, 20), 0u);
    EXPECT_EQ(m.fStatus, HXR5MailboxMessage::kStatusDone);
    EXPECT_EQ(payload[0], 0x78);
}

// A receive waiting on an empty FIFO is done as soon as the far side puts the words.
TEST_F(HXR5SimMessagesTest, MailReceiveEndsWhenTheWordsArrive) {
    // The delay gives the receive time to start waiting on the empty FIFO. If the push should come
    // first, the receive finds the words there and the checks still hold.
    std::thread far([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const uint32_t words[2] = {1, 2};
        HXR5SimFarSide(card).Push(words, 2, 1000);
    });
    uint32_t got[2] = {};
    HXR5MailboxMessage m;
    // EXPECT and not ASSERT: an ASSERT would return from the test before join(), and destroying a
    // thread that is still joinable ends the process.
    EXPECT_EQ(MessageMail(*this, m, got, 8, kReceive, kHXR5SimWaitBoundMs), 0u);
    far.join();
    EXPECT_EQ(m.fStatus, HXR5MailboxMessage::kStatusDone);
    EXPECT_EQ(got[1], 2u);
}

TEST_F(HXR5SimMessagesTest, MailRequestsThatCannotBeMetFailTheRequest) {
    uint32_t data[4] = {};
    HXR5MailboxMessage m;
    EXPECT_EQ(MessageMail(*this, m, data, 16, 3, 10), uint32_t(EINVAL)) << "direction 3";
    // The buffer and the byte count are set by hand because MessageMail takes a single count for
    // both. The array really has 16 bytes; it is the message's own 8-byte buffer that the count of
    // 16 exceeds.
    m.fBuffer.Set(data, 8);
    m.fByteCount = 16;  // more than its buffer
    m.fDirection = kSend;
    EXPECT_EQ(HXR5SimTestMessage(*port, handle, m), uint32_t(EINVAL));
    EXPECT_EQ(card->FifoCount(true), 0u);
    // An address the process cannot read fails cleanly.
    m.fBuffer.Set(reinterpret_cast<void*>(uintptr_t(16)), 8);
    // The count matches the buffer again, so the size check passes and the request gets as far as
    // reading the address.
    m.fByteCount = 8;
    EXPECT_EQ(HXR5SimTestMessage(*port, handle, m), uint32_t(EFAULT));
    // An empty send is done at once.
    EXPECT_EQ(MessageMail(*this, m, data, 0, kSend, 10), 0u);
    EXPECT_EQ(m.fStatus, HXR5MailboxMessage::kStatusDone);
}

using HXR5SimSmallMailboxTest = HXR5SimSmallFifoFixture;

TEST_F(HXR5SimSmallMailboxTest, SendIsAllOrNothing) {
    uint32_t three[3] = {1, 2, 3};
    HXR5MailboxMessage m;
    ASSERT_EQ(MessageMail(*this, m, three, 12, kSend, 10), 0u);
    EXPECT_EQ(m.fStatus, HXR5MailboxMessage::kStatusDone);
    uint32_t two[2] = {4, 5};
    // Three words are in and one place is free, so the FIFO holds four. Two words could fit later,
    // hence a wait and a timed-out status rather than an error.
    ASSERT_EQ(MessageMail(*this, m, two, 8, kSend, 20), 0u);
    EXPECT_EQ(m.fStatus, HXR5MailboxMessage::kStatusTimedOut) << "only one word is free";
    EXPECT_EQ(card->FifoCount(true), 3u) << "nothing of the block went in";
    // Five words exceed the whole FIFO, so no wait could help: the request fails with EMSGSIZE
    // instead of reporting a time-out.
    uint32_t five[5] = {};
    EXPECT_EQ(MessageMail(*this, m, five, 20, kSend, 10), uint32_t(EMSGSIZE)) << "a block that never fits";
}

// Blocks that run over the end of the FIFO's ring come out whole, both ways,
// and a short last word is padded with zero bytes whatever was sent before.
TEST_F(HXR5SimSmallMailboxTest, BlocksAcrossTheEndOfTheRingStayWhole) {
    HXR5SimFarSide far(card);
    HXR5MailboxMessage m;
    // Six rounds put eighteen words each way through a FIFO of four, so the three-word blocks
    // start at shifting places and some of them straddle the end.
    for (uint32_t round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // The last word is all ones so that leftovers show: an odd round sends only its first
        // byte, and anything but 0x000000FF would be bytes from the caller's array or an earlier
        // round.
        uint32_t sent[3] = {round, 0xAABBCC00u + round, 0xFFFFFFFFu};
        ASSERT_EQ(MessageMail(*this, m, sent, round % 2 ? 9 : 12, kSend, 1000), 0u);
        ASSERT_EQ(m.fStatus, HXR5MailboxMessage::kStatusDone);
        uint32_t taken[3] = {};
        ASSERT_EQ(far.Pop(taken, 3, 1000), 0u);
        EXPECT_EQ(taken[0], sent[0]);
        EXPECT_EQ(taken[1], sent[1]);
        EXPECT_EQ(taken[2], round % 2 ? 0xFFu : 0xFFFFFFFFu) << "9 bytes: one byte of the last word";

        const uint32_t pushed[3] = {7 + round, 8 + round, 9 + round};
        ASSERT_EQ(far.Push(pushed, 3, 1000), 0u);
        uint32_t received[3] = {};
        ASSERT_EQ(MessageMail(*this, m, received, 12, kReceive, 1000), 0u);
        EXPECT_EQ(std::vector<uint32_t>(received, received + 3), std::vector<uint32_t>(pushed, pushed + 3));
    }
}

TEST_F(HXR5SimMessagesTest, ReadRegistersAnswersEveryReadableRegister) {
    ASSERT_EQ(card->WriteRegister(200, 0xCAFE), 0u);
    // Reads of register 201 now fail with EIO. The batch as a whole still returns 0; the failure
    // shows only in the count and in GetRegisterValues.
    ASSERT_EQ(card->AddFault(kHXR5SimFaultRegister, 201, EIO, 0), 0u);
    HXR5RegisterInfoList wanted = {HXR5RegisterInfo(10000), HXR5RegisterInfo(50), HXR5RegisterInfo(200),
                                   HXR5RegisterInfo(201)};
    HXR5ReadRegistersMessage m(wanted);
    ASSERT_EQ(HXR5SimTestMessage(*port, handle, m), 0u);
    EXPECT_EQ(m.fNumRegsRead, 3u) << "the failing register is left out";
    // False does not mean that nothing was copied: the values that were answered are in the list,
    // as the next checks show.
    EXPECT_FALSE(m.GetRegisterValues(wanted)) << "not every register was answered";
    EXPECT_EQ(wanted[0].fRegValue, 0x0480001Du);
    EXPECT_EQ(wanted[1].fRegValue, 0x11001400u);
    EXPECT_EQ(wanted[2].fRegValue, 0xCAFEu);
}

TEST_F(HXR5SimMessagesTest, WriteRegistersWritesInOrderAndListsFailures) {
    ASSERT_EQ(card->AddFault(kHXR5SimFaultRegister, 211, EIO, 0), 0u);
    // Register 211 is set to fail in the middle of the batch, and the writes after it must still
    // happen. Register 212 gets 0xF shifted left by 4 under mask 0xF0, so 0xF0.
    const HXR5RegisterInfoList writes = {HXR5RegisterInfo(210, 1), HXR5RegisterInfo(211, 2),
                                         HXR5RegisterInfo(212, 0xF, 0xF0, 4), HXR5RegisterInfo(210, 9)};
    HXR5WriteRegistersMessage m(writes);
    ASSERT_EQ(HXR5SimTestMessage(*port, handle, m), 0u);
    EXPECT_EQ(m.numFailures, 1u);
    // The failure list holds 16-bit positions in the batch, not register numbers: 211 is the
    // second entry, so 1.
    EXPECT_EQ(static_cast<const uint16_t*>(m.outBadRegIndexes.GetHostPointer())[0], 1u);
    EXPECT_EQ(Register(210), 9u) << "later writes win";
    EXPECT_EQ(Register(212), 0xF0u);
}

TEST_F(HXR5SimMessagesTest, BankSelectWritesTheBankThenReachesTheTarget) {
    ASSERT_EQ(card->WriteRegister(400, 0xABCD1234), 0u);
    // The first register info is the bank to select, the second the target; false reads.
    // 0xABCD1234 under mask 0xFF00 is 0x1200, shifted right by 8 gives 0x12.
    HXR5BankSelectMessage read(HXR5RegisterInfo(300, 2, 0x3, 0), HXR5RegisterInfo(400, 0, 0xFF00, 8), false);
    ASSERT_EQ(HXR5SimTestMessage(*port, handle, read), 0u);
    EXPECT_EQ(Register(300), 2u);
    EXPECT_EQ(read.GetRegInfo().fRegValue, 0x12u);
    // A write changes the masked bits alone: 0x77 replaces the low byte of 0xABCD1234 and the rest
    // stays, giving 0xABCD1277.
    HXR5BankSelectMessage write(HXR5RegisterInfo(300, 1, 0x3, 0), HXR5RegisterInfo(400, 0x77, 0xFF, 0), true);
    ASSERT_EQ(HXR5SimTestMessage(*port, handle, write), 0u);
    EXPECT_EQ(Register(300), 1u);
    EXPECT_EQ(Register(400), 0xABCD1277u);
}

TEST_F(HXR5SimMessagesTest, VirtualDataKeepsTaggedBlocks) {
    char text[] = "tagged block";
    // sizeof counts the terminating zero, 13 bytes in all, so the block read back is a complete
    // string.
    HXR5VirtualDataMessage put(0x1234, text, sizeof(text), true);
    ASSERT_EQ(HXR5SimTestMessage(*port, handle, put), 0u);
    char back[32] = {'x'};
    // A buffer larger than the stored block is fine: 32 bytes are offered for 13.
    HXR5VirtualDataMessage get(0x1234, back, sizeof(back), false);
    ASSERT_EQ(HXR5SimTestMessage(*port, handle, get), 0u);
    EXPECT_STREQ(back, "tagged block");
    HXR5VirtualDataMessage missing(0x9999, back, sizeof(back), false);
    EXPECT_EQ(HXR5SimTestMessage(*port, handle, missing), uint32_t(ENOENT));
    // One byte over the limit, the smallest block that must be refused.
    std::vector<char> large(kHXR5SimVirtualDataBytes + 1);
    HXR5VirtualDataMessage tooLarge(1, large.data(), static_cast<uint32_t>(large.size()), true);
    EXPECT_EQ(HXR5SimTestMessage(*port, handle, tooLarge), uint32_t(E2BIG));
}

TEST_F(HXR5SimMessagesTest, BitstreamLoadsAreCountedAndReported) {
    std::vector<uint8_t> bits(1000, 0x5A);
    HXR5Buffer data(bits.data(), static_cast<uint32_t>(bits.size()));
    HXR5BitstreamMessage load(data, 1 | 4);
    ASSERT_EQ(HXR5SimTestMessage(*port, handle, load), 0u);
    // With flag 32 and no data the request only asks for the status. It neither counts as a load
    // nor replaces the remembered flags, which stay 1 | 4 = 5.
    HXR5BitstreamMessage status(HXR5Buffer(), 32);
    ASSERT_EQ(HXR5SimTestMessage(*port, handle, status), 0u);
    EXPECT_EQ(status.fStatus[0], 1u) << "loads";
    EXPECT_EQ(status.fStatus[1], 5u) << "flags of the last request";
    EXPECT_EQ(status.fStatus[2], 1000u) << "bytes of the last load";
    // The same empty buffer is refused once flag 1 asks for a load.
    HXR5BitstreamMessage empty(HXR5Buffer(), 1);
    EXPECT_EQ(HXR5SimTestMessage(*port, handle, empty), uint32_t(EINVAL)) << "a load needs data";
}

TEST_F(HXR5SimMessagesTest, StreamChannelAnswersStatus0) {
    HXR5StreamChannelMessage m;
    m.fChannel = 3;
    m.fCommand = 16;
    // A preset value other than 0, so that the check proves the handler wrote the status.
    m.fStatus = 99;
    ASSERT_EQ(HXR5SimTestMessage(*port, handle, m), 0u);
    EXPECT_EQ(m.fStatus, 0u);
    EXPECT_EQ(card->Shared().lastStreamCommand, 16u);
}

// 'sdiS' fills each input's record from its receiver registers (block 2048 + 8 n).
TEST_F(HXR5SimMessagesTest, SdiStatisticsComeFromTheReceiverRegisters) {
    // The registers of input 3 start at 2064. The records count from zero, so its results are read
    // with GetInputRecord(2).
    const uint32_t base = 2048 + 8 * 2;                        // input 3
    // The low half is the unlock count, 7; the four flags are bits 16, 20, 21 and 24.
    ASSERT_EQ(card->WriteRegister(base + 0, 0x01310007), 0u);  // locked, VPID A and B, TRS error, 7 unlocks
    ASSERT_EQ(card->WriteRegister(base + 1, 0x00050003), 0u);  // CRC B 5, A 3
    // A 64-bit clock count is split over two registers, low word first: base + 4 and base + 5 join
    // to 0x0123456789ABCDEF.
    ASSERT_EQ(card->WriteRegister(base + 4, 0x89ABCDEF), 0u);
    ASSERT_EQ(card->WriteRegister(base + 5, 0x01234567), 0u);
    // The global clock is one pair for the card, low word first, just past eight input blocks
    // (2048 + 8 * 8): 0x1 and 0x10 give 0x100000010.
    ASSERT_EQ(card->WriteRegister(2112, 0x10), 0u);
    ASSERT_EQ(card->WriteRegister(2113, 0x1), 0u);
    uint8_t records[256];
    std::memset(records, 0xEE, sizeof(records));
    HXR5SDIStatisticsMessage m(HXR5Buffer(records, sizeof(records)));
    ASSERT_EQ(HXR5SimTestMessage(*port, handle, m), 0u);
    const HXR5SDIInputStatistics r = m.GetInputRecord(2);
    EXPECT_EQ(r.fCRCTallyA, 3u);
    EXPECT_EQ(r.fCRCTallyB, 5u);
    EXPECT_EQ(r.fUnlockTally, 7u);
    EXPECT_EQ(r.fFrameRefClockCount, 0x0123456789ABCDEFull);
    EXPECT_EQ(r.fGlobalClockCount, 0x100000010ull);
    EXPECT_EQ(r.fTRSError, 1u);
    EXPECT_EQ(r.fLocked, 1u);
    EXPECT_EQ(r.fVPIDValidA, 1u);
    EXPECT_EQ(r.fVPIDValidB, 1u);
    // Input 1 had no registers written, so its record must not pick up input 3's lock.
    EXPECT_EQ(m.GetInputRecord(0).fLocked, 0u);
}

TEST_F(HXR5SimMessagesTest, UnknownOrMalformedMessagesFailTheRequest) {
    HXR5MailboxMessage unknown;
    // Only the kind is changed; size and trailer stay valid, so the request fails at the handler
    // lookup and not at an earlier check.
    unknown.fHeader.fType = HXR5FourCC('a', 'b', 'c', 'd');
    EXPECT_EQ(HXR5SimTestMessage(*port, handle, unknown), uint32_t(EOPNOTSUPP));
    HXR5AutoCirculateTransferStatus transferStatus;
    EXPECT_FALSE(HXR5SimMessages::IsHandled(HXR5_TYPE_AC_TRANSFER_STATUS));
    EXPECT_EQ(HXR5SimTestMessage(*port, handle, transferStatus), uint32_t(EOPNOTSUPP)) << "a kind without a handler";
    HXR5MailboxMessage badTrailer;
    badTrailer.fTrailer.fTrailerTag = 0;
    EXPECT_EQ(HXR5SimTestMessage(*port, handle, badTrailer), uint32_t(EINVAL));
    HXR5MailboxMessage badSize;
    badSize.fHeader.fSizeInBytes = 216;
    EXPECT_EQ(HXR5SimTestMessage(*port, handle, badSize), uint32_t(EINVAL)) << "size field against the request";
    // This refuses a kind that does have a handler, and the request returns the very error number
    // given here.
    ASSERT_EQ(card->AddFault(kHXR5SimFaultMessage, HXR5_TYPE_READ_REGISTERS, EPERM, 0), 0u);
    HXR5ReadRegistersMessage refused({HXR5RegisterInfo(50)});
    EXPECT_EQ(HXR5SimTestMessage(*port, handle, refused), uint32_t(EPERM)) << "a refused kind";
}

}  // namespace
