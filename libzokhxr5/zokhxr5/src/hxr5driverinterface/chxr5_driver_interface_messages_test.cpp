// Driver messages and flash reads on simulated cards: mailbox transfers
// through the card's FIFOs, bitstream requests and their counts, flash words,
// the installed bitstream's header and the package text of IP video devices.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "hxr5_sim_far_side.h"

namespace {

// 30000 ms times 10000 units per ms is 300,000,000, which fits in 32 bits.
constexpr uint32_t kMailTimeout = 30000 * 10000;  // 30 s in 100-ns units: an upper bound only

// These tests share the fixture's card and simulator; the flash tests further down set up their
// own cards because they need particular profiles.
class DriverMessagesTest : public CHXR5CardFixture {};

// Follows one frame in each direction, then covers the two edge cases: nothing waiting to be
// received, and a send without bytes.
TEST_F(DriverMessagesTest, MailTransferMovesAFrameThroughTheCardsFIFOs) {
    HXR5SimFarSide far(sim);
    // Host to far side: one tunnel frame (key, length, payload) of 6 bytes.
    const uint8_t frame[] = {6, 0, 2, 0, 'h', 'i'};
    HXR5MailboxMessage send;
    ASSERT_TRUE(card->MailTransfer(0, HXR5Buffer(frame, sizeof frame), sizeof frame, HXR5MailboxMessage::kDirectionSend,
                                   0, kMailTimeout, send));
    EXPECT_EQ(send.fStatus, HXR5MailboxMessage::kStatusDone);
    std::vector<uint8_t> arrived;
    ASSERT_EQ(far.PopFrame(arrived, 30000), 0u);
    EXPECT_EQ(arrived, std::vector<uint8_t>(frame, frame + sizeof frame));

    // Far side to host.
    const uint8_t payload[] = {'p', 'o', 'n', 'g'};
    ASSERT_EQ(far.PushFrame(1, payload, sizeof payload, 30000), 0u);
    uint8_t room[16] = {};
    HXR5MailboxMessage receive;
    // Asks for 8 bytes although the buffer has 16: 4 bytes of key and length plus the 4 of the
    // payload.
    ASSERT_TRUE(card->MailTransfer(0, HXR5Buffer(room, sizeof room), 8, HXR5MailboxMessage::kDirectionReceive, 0,
                                   kMailTimeout, receive));
    EXPECT_EQ(receive.fStatus, HXR5MailboxMessage::kStatusDone);
    const uint8_t expected[] = {1, 0, 4, 0, 'p', 'o', 'n', 'g'};
    EXPECT_EQ(std::memcmp(room, expected, sizeof expected), 0);

    // Nothing to receive: the message is answered, its status says timed out.
    HXR5MailboxMessage empty;
    // The frame before has already been taken out, so the 10 ms wait (10 * 10000 units) runs out.
    // The call still returns true, which is why callers have to check the status.
    ASSERT_TRUE(card->MailTransfer(0, HXR5Buffer(room, sizeof room), 8, HXR5MailboxMessage::kDirectionReceive, 0,
                                   10 * 10000, empty));
    EXPECT_EQ(empty.fStatus, HXR5MailboxMessage::kStatusTimedOut);

    // A send of no bytes is still one 'mail' message.
    const uint64_t mark = TraceMark();
    HXR5MailboxMessage nothing;
    EXPECT_TRUE(card->MailTransfer(0, HXR5Buffer(), 0, HXR5MailboxMessage::kDirectionSend, 0, kMailTimeout, nothing));
    const std::vector<HXR5SimTraceEntry> sent = TraceSince(mark);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].detail, HXR5_TYPE_MAILBOX);
}

// Register 10643 holds the tally that LoadBitstream keeps, so setting it first gives each step a
// known starting point.
TEST_F(DriverMessagesTest, BitstreamLoadsAreCountedAttemptsAndSuccesses) {
    const uint8_t bits[8] = {};
    SetSimRegister(10643, 0x00030002);  // 3 attempts, 2 loads
    EXPECT_TRUE(card->LoadBitstream(HXR5Buffer(bits, sizeof bits), false, true));
    EXPECT_EQ(SimRegister(10643), 0x00040003u);
    // The fault applies to bitstream messages and is not removed, so the remaining loads and the
    // status request below fail through it as well.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultMessage, HXR5_TYPE_BITSTREAM, EIO, 0), 0u);
    EXPECT_FALSE(card->LoadBitstream(HXR5Buffer(bits, sizeof bits), false, true));
    EXPECT_EQ(SimRegister(10643), 0x00050003u) << "a failed load is an attempt only";
    // Both halves start full. The failed load adds one attempt, which wraps from 0xFFFF to 0,
    // while the loads stay at 0xFFFF.
    SetSimRegister(10643, 0xFFFFFFFF);
    EXPECT_FALSE(card->LoadBitstream(HXR5Buffer(bits, sizeof bits), false, true));
    EXPECT_EQ(SimRegister(10643), 0x0000FFFFu) << "each count is 16 bits wide";

    // Filled beforehand to show that a failed request empties the vector.
    std::vector<uint32_t> status = {1, 2};
    EXPECT_FALSE(card->GetBitstreamStatus(status));
    EXPECT_TRUE(status.empty());
}

// Checks both the number of polls and that the caller's word survives a timeout.
TEST_F(DriverMessagesTest, AFlashWordWaitsForTheControllerAtMostTheGivenTries) {
    // A controller that stays busy: bit 8 of register 58 cannot be cleared.
    {
        HXR5SimCard::Guard guard(*sim);
        ASSERT_TRUE(sim->DefineRegisterLocked(kRegVexoxFlashControlStatus, 1u << 8, 1u << 8, 0));
    }
    const uint64_t mark = TraceMark();
    // A recognizable value, so that any write to word on the failing path would show.
    uint32_t word = 0x1234;
    EXPECT_FALSE(card->ReadFlashWord(0x100, word, 5));
    EXPECT_EQ(word, 0x1234u);
    uint32_t polls = 0;
    // The read command goes to the same register as the polls, so the register number alone does
    // not single out the polls; the second condition does.
    for (const HXR5SimTraceEntry& e : TraceSince(mark))
        polls += e.detail == kRegVexoxFlashControlStatus && HXR5SimTraceWord(e, 20) == 1;
    EXPECT_EQ(polls, 5u);
}

// Reads the header directly and then through DriverGetBitFileInformation, first from a card with a
// bitstream installed and then after its flash has been overwritten with 0xFF.
TEST(DriverFlashTest, TheInstalledHeaderIsReadFromFlashWordByWord) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("legacy")), 0) << cards.bus.error;
    CHXR5Card card(0, "", cards.port);
    ASSERT_TRUE(card.IsOpen());
    HXR5BitFileInfo info;
    ASSERT_TRUE(card.ReadFlashBitfileHeader(info));
    EXPECT_EQ(HXR5BitFileInfo::FieldText(info.designNameStr, 100),
              "hxr5sim_" + HXR5DeviceIDToString(DEVICE_ID_TIBUWQI, false));
    ASSERT_TRUE(card.DriverGetBitFileInformation(info));
    EXPECT_EQ(info.bitFileType, 27u) << "0x10266400's design kind";

    // An erased flash holds no header: the record keeps its type and size, the texts stay empty.
    std::vector<uint8_t> erased(256, 0xFF);
    {
        // The guard lives in this inner scope, so it is released before the card reads the flash
        // again.
        auto sim = cards.Sim(0);
        HXR5SimCard::Guard guard(*sim);
        sim->WriteFlashLocked(0, erased.data(), 256);
    }
    EXPECT_FALSE(card.ReadFlashBitfileHeader(info));
    // Succeeds although the header read just failed: a missing header costs the texts and the byte
    // count, not the record.
    ASSERT_TRUE(card.DriverGetBitFileInformation(info));
    EXPECT_EQ(HXR5BitFileInfo::FieldText(info.designNameStr, 100), ".bit");
    EXPECT_EQ(info.structSize, 1108u);
    EXPECT_EQ(info.numBytes, 0u);
}

// Runs the package text through a good case, one with too few words, and a card that does not
// offer IP video.
TEST(DriverFlashTest, PackageTextOfAnIPVideoDevice) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("ip-video")), 0) << cards.bus.error;
    CHXR5Card card(0, "", cards.port);
    ASSERT_TRUE(card.IsOpen());
    // Pads with zeros to the full 256 bytes, so a shorter text leaves no tail of the longer one
    // before it. The text itself must not exceed 256 bytes.
    auto writeText = [&](const std::string& text) {
        std::vector<uint8_t> bytes(256, 0);
        std::memcpy(bytes.data(), text.data(), text.size());
        auto sim = cards.Sim(0);
        HXR5SimCard::Guard guard(*sim);
        // The simulator takes a flat address: bank 1 starts at 16 MiB, so this is 0x1000000 +
        // 0xF40000 = 0x1F40000.
        sim->WriteFlashLocked((16u << 20) + 0xF40000, bytes.data(), 256);  // bank 1
    };
    // Splitting at spaces gives nine words, with "w2\nx" as number 2. The line feed therefore does
    // not shift the later positions, and w4 and w7 are found at 4 and 7.
    writeText("w0 w1 w2\nx w3 w4 w5 w6 w7 w8");
    CHXR5DriverInterface::PackageInformation package;
    ASSERT_TRUE(card.GetPackageInformation(package));
    EXPECT_EQ(package.first, "w4");
    EXPECT_EQ(package.second, "w7");
    EXPECT_EQ(package.third, "w1");
    EXPECT_EQ(package.fourth, "w2x") << "line feeds removed";
    writeText("w0 w1 w2 w3 w4 w5 w6");
    EXPECT_FALSE(card.GetPackageInformation(package)) << "seven words";

    CHXR5SimCards other;
    ASSERT_EQ(other.Add(CHXR5SimCards::Profile("legacy")), 0) << other.bus.error;
    CHXR5Card notIP(0, "", other.port);
    EXPECT_FALSE(notIP.GetPackageInformation(package));
    CHXR5DriverInterface::BuildInformation build;
    // Set to a nonzero value first, so the check below shows that the bytes are cleared even
    // though the call returns false.
    build.bytes[7] = 1;
    EXPECT_FALSE(notIP.GetBuildInformation(build));
    EXPECT_EQ(build.bytes[7], 0);
}

}  // namespace
