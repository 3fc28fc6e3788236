// Register work in one driver message and its register fall-backs, on two
// simulated cards of one device: one whose driver takes 'regW', 'bnkS',
// 'sdiS' and 'vdat', one whose driver refuses them. Both must end with the
// same registers and answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <functional>

#include "chxr5_transport_test_support.h"
#include "hxr5_message_header.h"

namespace {

// A device with SDI error checks and eight SDI inputs.
const char* const kDevice = "0x10538200";

// Holds the two cards side by side, with a catcher for their reports. The refusals are set up in
// the constructor, so viaRegisters is on the fall-back path before a test body makes its first
// call.
class RegisterMessagesTest : public ::testing::Test {
public:
    RegisterMessagesTest() : viaMessage(kDevice), viaRegisters(kDevice) {
        for (uint32_t kind :
             {HXR5_TYPE_WRITE_REGISTERS, HXR5_TYPE_BANK_SELECT, HXR5_TYPE_SDI_STATISTICS, HXR5_TYPE_VIRTUAL_DATA})
            EXPECT_EQ(viaRegisters.sim->AddFault(kHXR5SimFaultMessage, kind, EOPNOTSUPP, 0), 0u);
        catcher.Enable(ZOK_DebugUnit_VideoGeneric);
    }
    // Runs the same operation on both cards; true when both gave `expected`.
    void Both(const std::function<bool(CHXR5SimulatedCard&)>& operation, bool expected = true) {
        // The driver's card always goes first. Tests that keep a result for each card rely on
        // this: index 0 is the message, index 1 the fall-back.
        EXPECT_EQ(operation(viaMessage), expected) << "through the driver message";
        EXPECT_EQ(operation(viaRegisters), expected) << "through the fall-back";
    }
    // This only compares the cards with each other, so a mistake common to both would pass. The
    // tests therefore also check fixed values on one card.
    void ExpectSameRegisters(std::initializer_list<uint32_t> numbers) {
        for (uint32_t n : numbers)
            EXPECT_EQ(viaMessage.Get(n), viaRegisters.Get(n)) << "register " << n;
    }
    // The driver messages and register requests a card made since the mark.
    static std::vector<uint32_t> Codes(CHXR5SimulatedCard& c, uint64_t mark) {
        // The codes keep the order of the requests, so a test can check the sequence as well as
        // the number.
        std::vector<uint32_t> codes;
        for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*c.sim, mark))
            codes.push_back(e.controlCode);
        return codes;
    }

    CHXR5SimulatedCard viaMessage;
    CHXR5SimulatedCard viaRegisters;
    ZOKReportCatcher catcher;
};

TEST_F(RegisterMessagesTest, WriteRegistersGivesTheSameRegisters) {
    // Register 301 is written twice under different masks. Starting from 0xFFFF0000, 0xA shifted
    // by 4 gives 0xA0 and the last write adds 3, ending at 0xFFFF00A3. The upper half shows that
    // bits outside the masks are kept.
    const HXR5RegisterInfoList writes = {HXR5RegisterInfo(300, 0x12345678), HXR5RegisterInfo(301, 0xA, 0xF0, 4),
                                         HXR5RegisterInfo(302, 5), HXR5RegisterInfo(301, 0x3, 0x3, 0)};
    for (CHXR5SimulatedCard* c : {&viaMessage, &viaRegisters})
        c->Set(301, 0xFFFF0000);
    const uint64_t messageMark = viaMessage.Mark(), registersMark = viaRegisters.Mark();
    Both([&](CHXR5SimulatedCard& c) { return c.card->WriteRegisters(writes); });
    EXPECT_EQ(viaMessage.Get(300), 0x12345678u);
    EXPECT_EQ(viaMessage.Get(301), 0xFFFF00A3u);
    EXPECT_EQ(viaMessage.Get(302), 5u);
    ExpectSameRegisters({300, 301, 302});
    EXPECT_EQ(Codes(viaMessage, messageMark), std::vector<uint32_t>{kMessageCode}) << "one message";
    // The refused message is still traced, followed by one register request for each write. A
    // masked write needs no separate read.
    EXPECT_EQ(Codes(viaRegisters, registersMark),
              (std::vector<uint32_t>{kMessageCode, kRegisterCode, kRegisterCode, kRegisterCode, kRegisterCode}));

    // Three writes, the second fails: all three are made, index 1 is listed, one report, false.
    const HXR5RegisterInfoList three = {HXR5RegisterInfo(310, 1), HXR5RegisterInfo(311, 2), HXR5RegisterInfo(312, 3)};
    for (CHXR5SimulatedCard* c : {&viaMessage, &viaRegisters})
        ASSERT_EQ(c->sim->AddFault(kHXR5SimFaultRegister, 311, EIO, 0), 0u);
    Both([&](CHXR5SimulatedCard& c) { return c.card->WriteRegisters(three); }, false);
    // 311 is left out because its write was made to fail. 312 holding 3 shows that the writes went
    // on after the failure.
    ExpectSameRegisters({310, 312});
    EXPECT_EQ(viaRegisters.Get(312), 3u);
    int reports = 0;
    for (const ZOKReportCatcher::Report& r : catcher.Reports()) {
        if (r.unit != ZOK_DebugUnit_VideoGeneric)
            continue;
        ++reports;
        EXPECT_EQ(r.severity, uint32_t(ZOK_DebugSeverity_Error));
        EXPECT_NE(r.text.find("::CHXR5Card::WriteRegisters: Failed: setRegsParams: "), std::string::npos) << r.text;
        EXPECT_NE(r.text.find("numFailures=1"), std::string::npos) << r.text;
        EXPECT_NE(r.text.find("Failure 1:"), std::string::npos) << r.text;
    }
    // A call makes one report however many of its writes fail, and Both made the call once on each
    // card.
    EXPECT_EQ(reports, 2) << "one for each card";

    const uint64_t mark = viaMessage.Mark();
    EXPECT_TRUE(viaMessage.card->WriteRegisters({}));
    EXPECT_TRUE(HXR5SimTraceSince(*viaMessage.sim, mark).empty()) << "an empty list contacts nobody";
    // The list that succeeded above is refused once the card is closed.
    viaMessage.card->Close();
    EXPECT_FALSE(viaMessage.card->WriteRegisters(writes));
}

TEST_F(RegisterMessagesTest, BankSelectGivesTheSameRegisters) {
    for (CHXR5SimulatedCard* c : {&viaMessage, &viaRegisters}) {
        c->Set(401, 0x0000AB00);
        c->Set(402, 0x11111111);
    }
    const HXR5RegisterInfo bank(400, 3, 0x7, 0);
    // One target for each card, both starting at 0, so the 0xAB expected below can only come from
    // bits 8 to 15 of 0x0000AB00.
    std::vector<HXR5RegisterInfo> read(2, HXR5RegisterInfo(401, 0, 0xFF00, 8));
    int which = 0;
    Both([&](CHXR5SimulatedCard& c) { return c.card->BankSelectReadRegister(bank, read[which++]); });
    EXPECT_EQ(read[0].fRegValue, 0xABu);
    EXPECT_EQ(read[1], read[0]);
    Both([&](CHXR5SimulatedCard& c) {
        return c.card->BankSelectWriteRegister(HXR5RegisterInfo(400, 5, 0x7, 0), HXR5RegisterInfo(402, 0x77, 0xFF, 0));
    });
    // Only the low byte is in the mask, so 0x11111111 becomes 0x11111177. Register 400 has moved
    // from bank 3 to bank 5.
    EXPECT_EQ(viaMessage.Get(402), 0x11111177u);
    EXPECT_EQ(viaMessage.Get(400), 5u);
    ExpectSameRegisters({400, 401, 402});

    // The fall-back reads nothing when the bank-select write fails.
    ASSERT_EQ(viaRegisters.sim->AddFault(kHXR5SimFaultRegister, 400, EIO, 0), 0u);
    // Marked after the fault is in place, so the check for reads covers just the refused access.
    const uint64_t mark = viaRegisters.Mark();
    HXR5RegisterInfo target(401, 0x55, 0xFF00, 8);
    EXPECT_FALSE(viaRegisters.card->BankSelectReadRegister(bank, target));
    // The planted 0x55 shows that the target is untouched when the bank cannot be selected.
    EXPECT_EQ(target.fRegValue, 0x55u);
    EXPECT_TRUE(viaRegisters.ReadsSince(mark).empty());
    EXPECT_FALSE(viaRegisters.card->BankSelectWriteRegister(bank, HXR5RegisterInfo(402, 1)));
    // Had the write gone ahead, the register would now hold 1.
    EXPECT_EQ(viaRegisters.Get(402), 0x11111177u);
}

// The receivers' registers: status (unlock tally, locked, VPID valid A and
// B, TRS error), CRC counts, frame counts, frame reference counts; the clock.
TEST_F(RegisterMessagesTest, SDIStatisticsAreTheSameBothWays) {
    for (CHXR5SimulatedCard* c : {&viaMessage, &viaRegisters}) {
        // The blocks are 8 registers apart, and the values depend on the input, so a record filled
        // from the wrong block would show.
        for (uint32_t input = 0; input < 8; ++input) {
            const uint32_t base = 2048 + 8 * input;
            // Input 5 gives 0x01110010: tally 16, locked, VPID A valid, B not valid, TRS error
            // set.
            c->Set(base + 0,
                   (input * 3 + 1) | (input % 2) << 16 | 1u << 20 | (input % 3 == 0) << 21 | (input == 5) << 24);
            c->Set(base + 1, (input + 7) << 16 | (input + 2));
            c->Set(base + 2, 1000 + input);
            // Bit 31 of the low word is set, so a sign extension while joining the two words would
            // spoil the high half.
            c->Set(base + 4, 0x80000000 + input);
            c->Set(base + 5, input);
        }
        c->Set(2112, 0xDEADBEEF);
        c->Set(2113, 0x12);
    }
    // Room for eight records of 32 bytes for each card. The filler 0x99 would show up in any
    // compared byte that was neither cleared nor written.
    std::vector<std::vector<uint8_t>> records(2, std::vector<uint8_t>(256, 0x99));
    int which = 0;
    Both([&](CHXR5SimulatedCard& c) {
        const HXR5Buffer buffer(records[which].data(), 256);
        HXR5SDIStatisticsMessage message(buffer);
        const bool ok = c.card->GetSDIStatistics(message);
        // Advanced only after the call, since both the buffer and the message use the current
        // index.
        ++which;
        return ok;
    });
    for (uint32_t input = 0; input < 8; ++input) {
        SCOPED_TRACE("input " + std::to_string(input));
        HXR5SDIInputStatistics viaDriver, viaFallBack;
        // Records start 32 bytes apart, and the first 28 bytes of each are copied and compared.
        std::memcpy(&viaDriver, records[0].data() + 32 * input, 28);
        std::memcpy(&viaFallBack, records[1].data() + 32 * input, 28);
        EXPECT_EQ(std::memcmp(&viaDriver, &viaFallBack, 28), 0);
        EXPECT_EQ(viaFallBack.fUnlockTally, input * 3 + 1);
        EXPECT_EQ(viaFallBack.fLocked, input % 2);
        EXPECT_EQ(viaFallBack.fVPIDValidA, 1);
        EXPECT_EQ(viaFallBack.fVPIDValidB, input % 3 == 0 ? 1 : 0);
        EXPECT_EQ(viaFallBack.fTRSError, input == 5 ? 1 : 0);
        EXPECT_EQ(viaFallBack.fCRCTallyA, input + 2);
        EXPECT_EQ(viaFallBack.fCRCTallyB, input + 7);
        EXPECT_EQ(viaFallBack.fFrameRefClockCount, uint64_t(input) << 32 | (0x80000000 + input));
        // The high word 0x12 from 2113 stands above the low word 0xDEADBEEF from 2112.
        EXPECT_EQ(viaFallBack.fGlobalClockCount, 0x12DEADBEEFull);
    }

    // Four inputs: the other records stay cleared, the clock still comes from 2112 and 2113.
    CHXR5SimulatedCard four("0x10565400");
    ASSERT_EQ(four.sim->AddFault(kHXR5SimFaultMessage, HXR5_TYPE_SDI_STATISTICS, EOPNOTSUPP, 0), 0u);
    four.Set(2112, 7);
    four.Set(2113, 1);
    std::vector<uint8_t> fourRecords(256, 0x99);
    const HXR5Buffer fourBuffer(fourRecords.data(), 256);
    HXR5SDIStatisticsMessage message(fourBuffer);
    ASSERT_TRUE(four.card->GetSDIStatistics(message));
    EXPECT_EQ(message.GetInputRecord(3).fGlobalClockCount, 0x100000007ull);
    // Record 4 is the first one beyond the device's inputs. Reading 0 and not the filler shows
    // that the whole message was cleared first.
    EXPECT_EQ(message.GetInputRecord(4).fGlobalClockCount, 0u);

    // A device without SDI error checks answers nothing.
    CHXR5SimulatedCard mailbox("mailbox");
    EXPECT_FALSE(mailbox.card->GetSDIStatistics(message));
}

TEST_F(RegisterMessagesTest, VirtualDataAndTheMailboxLock) {
    // Six bytes are not a whole number of 32-bit words, so the length has to be carried in bytes.
    const uint8_t out[6] = {1, 2, 3, 4, 5, 6};
    uint8_t back[6] = {};
    ASSERT_TRUE(viaMessage.card->WriteVirtualData(0x7461671A, out, sizeof out));
    ASSERT_TRUE(viaMessage.card->ReadVirtualData(0x7461671A, back, sizeof back));
    EXPECT_EQ(std::memcmp(back, out, sizeof out), 0);
    EXPECT_FALSE(viaRegisters.card->WriteVirtualData(1, out, sizeof out)) << "no fall-back";

    EXPECT_TRUE(viaMessage.card->AcquireMailBoxLock());
    EXPECT_TRUE(viaMessage.card->ReleaseMailBoxLock());
    // The release before gave the lock up, so this request is answered with 0, which the method
    // returns as false.
    EXPECT_FALSE(viaMessage.card->ReleaseMailBoxLock()) << "not held";
    {
        // The guard covers only the change to the shared state. The braces end it before the card
        // is used again.
        HXR5SimCard::Guard guard(*viaMessage.sim);
        // The parent process is alive and is not this one, so the lock counts as held by somebody
        // else.
        viaMessage.sim->Shared().mailboxLockPid = uint32_t(::getppid());  // held by a live process
    }
    EXPECT_FALSE(viaMessage.card->AcquireMailBoxLock()) << "the register reads 0";
    // Aborting works on a lock that another process holds, which is why the acquire after it
    // succeeds.
    EXPECT_TRUE(viaMessage.card->AbortMailBoxLock());
    EXPECT_TRUE(viaMessage.card->AcquireMailBoxLock());
}

}  // namespace
