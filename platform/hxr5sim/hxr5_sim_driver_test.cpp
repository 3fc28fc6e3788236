// Raw records through the simulated driver's port and what they do to the
// card: register reads and writes with mask and shift, malformed records,
// the mailbox registers, and the bitfile-information record.
#include "hxr5_sim_driver.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "hxr5_sim_far_side.h"
#include "hxr5_sim_port_test_support.h"
#include "hxr5_sim_register_hooks.h"

namespace {

// The tests drive the driver's control-request path end to end: each builds a raw record, sends it
// through the simulator's port, then checks the error, the reply bytes and the state left on the
// card. State is looked at by a second route, such as Register(), FifoCount() or the trace ring,
// so a reply that merely looks right is not enough. Within a test the order of requests matters,
// because they all act on one card and later expectations build on what earlier ones left behind.
// Tests that read the shared trace take the card's guard only after their last request, since
// IoControl takes that guard itself to write its entry.
constexpr uint32_t kRegRead = 1;
constexpr uint32_t kRegWrite = 2;

using HXR5SimDriverTest = HXR5SimPortFixture;

// Each row is one register record, sent in order on one card: the reply's
// value word (reads) and the register's stored value afterwards.
TEST_F(HXR5SimDriverTest, RegisterRecordsReadAndWriteUnderMaskAndShift) {
    struct Row {
        const char* what;
        uint32_t flags, number, value, mask, shift;
        uint32_t error;
        // Compared only for a read that succeeds; on other rows it is not looked at.
        uint32_t replyValue;  // reads
        uint32_t stored;      // the register afterwards
    };
    // Register 200 carries its value from row to row. The masked read gives (0x12345678 & 0xFF00)
    // >> 8 = 0x56. Writing 0xA at shift 4 under 0xF0 replaces just one hex digit, 78 becoming A8.
    // Writing 0xFFFF at shift 8 gives 0xFFFF00, of which the mask keeps 0xFF00, so 0x123456A8
    // becomes 0x1234FFA8. A shift of 32 is refused for both directions. The board ID write reports
    // success yet leaves the register as it was.
    const Row rows[] = {
        {"whole write", kRegWrite, 200, 0x12345678, kAllBits, 0, 0, 0x12345678, 0x12345678},
        {"masked read", kRegRead, 200, 0, 0x0000FF00, 8, 0, 0x56, 0x12345678},
        {"write under a mask", kRegWrite, 200, 0xA, 0x000000F0, 4, 0, 0xA, 0x123456A8},
        {"value bits outside the mask", kRegWrite, 200, 0xFFFF, 0x0000FF00, 8, 0, 0xFFFF, 0x1234FFA8},
        {"shift 32 read", kRegRead, 200, 0, kAllBits, 32, EINVAL, 0, 0x1234FFA8},
        {"shift 32 write", kRegWrite, 200, 0, kAllBits, 32, EINVAL, 0, 0x1234FFA8},
        {"board ID", kRegRead, 50, 0, kAllBits, 0, 0, 0x11001400, 0x11001400},
        {"read-only board ID", kRegWrite, 50, 0, kAllBits, 0, 0, 0, 0x11001400},
        {"driver version 18.0.0.29", kRegRead, 10000, 0, kAllBits, 0, 0, 0x0480001D, 0x0480001D},
        {"serial word 54", kRegRead, 54, 0, kAllBits, 0, 0, 0x32315851, 0x32315851},  // "QX12"
        {"serial word 55", kRegRead, 55, 0, kAllBits, 0, 0, 0x36353433, 0x36353433},  // "3456"
        {"serial word 56", kRegRead, 56, 0, kAllBits, 0, 0, 0, 0},
        {"ready register of the device", kRegRead, 83, 0, kAllBits, 0, 0, 1, 1},
        {"register above 0x40000", kRegWrite, 0x40021, 7, kAllBits, 0, 0, 7, 7},
        {"its read", kRegRead, 0x40021, 0, 0x6, 1, 0, 3, 7},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> record = HXR5SimTestRegister(row.flags, row.number, row.value, row.mask, row.shift);
        EXPECT_EQ(Send(0, record), row.error) << row.what;
        if (row.error == 0 && row.flags == kRegRead) {
            EXPECT_EQ(HXR5SimTestGet32(record, 28), row.replyValue) << row.what;
        }
        // The handler works on the request's own bytes and a read fills in just the value word, so
        // the register number at +24 must come back unchanged.
        if (row.error == 0) {
            EXPECT_EQ(HXR5SimTestGet32(record, 24), row.number) << row.what << ": the reply keeps the request";
        }
        // Checked after failed rows too, which shows that a refused write left the register alone.
        EXPECT_EQ(Register(row.number), row.stored) << row.what;
    }
}

// Records that do not match their kind fail and change nothing.
TEST_F(HXR5SimDriverTest, MalformedRecordsFailWithoutEffect) {
    struct Row {
        const char* what;
        uint32_t controlCode;
        std::vector<uint8_t> record;
        uint32_t outSize;
        uint32_t error;
    };
    // Every variant made from this would store 0xDEAD in register 200 if it got through, which the
    // check after the loop would find.
    auto write = [] { return HXR5SimTestRegister(kRegWrite, 200, 0xDEAD); };
    std::vector<uint8_t> shortRecord = write();
    shortRecord.resize(39);
    std::vector<uint8_t> badGuid = write();
    // One flipped bit in the first 16 bytes is enough, as the whole GUID is compared.
    badGuid[3] ^= 1;
    std::vector<uint8_t> badKind = write();
    // The head names its kind at +16 and must agree with the control code: code 0x221800 stands
    // for kind 0, so a 1 here is refused.
    HXR5SimTestPut32(badKind, 16, 1);
    std::vector<uint8_t> noFlags = write();
    // Flags 0 passes the upper limit of 2 but matches no allowed bit: a kind taking get and set
    // has mask 2 | 4 = 6, and 6 & (1 << 0) is 0. Flags 3 below already fails the limit.
    HXR5SimTestPut32(noFlags, 20, 0);
    std::vector<uint8_t> bothFlags = write();
    HXR5SimTestPut32(bothFlags, 20, 3);
    std::vector<uint8_t> controlRead = HXR5SimTestRecord(6, kRegRead, 56);  // AutoCirculate control is a set
    // The error tells how far a request came. ENOTTY means no kind was found for the code:
    // 0x221804 gives 4 / 4 = 1, which the table lacks, 0x221802 is no multiple of 4 from the base,
    // and 0x2217FC lies below it. EINVAL means the kind was found but size, GUID, kind or flags
    // did not fit. 0x221818 is kind 6, which allows only flags 2.
    const Row rows[] = {
        {"39-byte register record", 0x221800, shortRecord, 40, EINVAL},
        {"reply of 44 bytes", 0x221800, write(), 44, EINVAL},
        {"another interface GUID", 0x221800, badGuid, 40, EINVAL},
        {"kind 1 on the register code", 0x221800, badKind, 40, EINVAL},
        {"flags 0", 0x221800, noFlags, 40, EINVAL},
        {"flags 3", 0x221800, bothFlags, 40, EINVAL},
        {"unused kind 1", 0x221804, write(), 40, ENOTTY},
        {"code between kinds", 0x221802, write(), 40, ENOTTY},
        {"code below the records", 0x2217FC, write(), 40, ENOTTY},
        {"get on a set-only record", 0x221818, controlRead, 56, EINVAL},
    };
    for (const Row& row : rows) {
        // The 0xEE fill and the 77 below are marks: the reply must keep its fill, while the
        // returned count must be set to 0 even on failure.
        std::vector<uint8_t> reply(row.outSize, 0xEE);
        uint32_t returned = 77;
        EXPECT_EQ(port->IoControl(handle, row.controlCode, row.record.data(), static_cast<uint32_t>(row.record.size()),
                                  reply.data(), row.outSize, returned),
                  row.error)
            << row.what;
        EXPECT_EQ(returned, 0u) << row.what;
        EXPECT_EQ(reply, std::vector<uint8_t>(row.outSize, 0xEE)) << row.what << ": nothing written back";
    }
    EXPECT_EQ(Register(200), 0u);
    uint32_t returned = 0;
    // A null buffer with a size above 0 is turned away before the record is copied. The next call
    // has sizes of 0, so its null pointers are no fault and the handle decides the result.
    EXPECT_EQ(port->IoControl(handle, 0x221800, nullptr, 40, nullptr, 40, returned), uint32_t(EFAULT));
    EXPECT_EQ(port->IoControl(handle + 100, 0x221800, nullptr, 0, nullptr, 0, returned), uint32_t(EBADF));
}

// The mailbox registers: WrData puts, RdData takes, Status shows empty and
// full, Control clears one FIFO or both.
TEST_F(HXR5SimDriverTest, MailboxRegistersMoveWordsAndShowTheFifoState) {
    HXR5SimFarSide far(card);
    // Bit 0 of the status is set while the receive FIFO is empty, bit 1 while the send FIFO is
    // full.
    auto status = [&] {
        std::vector<uint8_t> record = HXR5SimTestRegister(kRegRead, kMailboxStatus);
        EXPECT_EQ(Send(0, record), 0u);
        return HXR5SimTestGet32(record, 28);
    };
    EXPECT_EQ(status(), 1u) << "receive FIFO empty, send FIFO not full";
    for (uint32_t word : {0x11111111u, 0x22222222u}) {
        std::vector<uint8_t> record = HXR5SimTestRegister(kRegWrite, kMailboxWrData, word);
        EXPECT_EQ(Send(0, record), 0u);
    }
    uint32_t words[2] = {};
    // The far side takes from the FIFO that WrData fills, and must get the words in the order
    // written.
    ASSERT_EQ(far.Pop(words, 2, 1000), 0u);
    EXPECT_EQ(words[0], 0x11111111u);
    EXPECT_EQ(words[1], 0x22222222u);

    const uint32_t toHost[2] = {0xA1, 0xB2};
    ASSERT_EQ(far.Push(toHost, 2, 1000), 0u);
    // With words waiting to be received and room to send, neither bit is set.
    EXPECT_EQ(status(), 0u);
    for (uint32_t expected : {0xA1u, 0xB2u}) {
        std::vector<uint8_t> record = HXR5SimTestRegister(kRegRead, kMailboxRdData);
        EXPECT_EQ(Send(0, record), 0u);
        EXPECT_EQ(HXR5SimTestGet32(record, 28), expected);
    }
    std::vector<uint8_t> empty = HXR5SimTestRegister(kRegRead, kMailboxRdData);
    EXPECT_EQ(Send(0, empty), uint32_t(ENODATA)) << "an empty receive FIFO has no word to give";

    // Control: 1 clears the send FIFO, 2 the receive FIFO, 3 both.
    struct Clear {
        uint32_t control;
        uint32_t sendLeft, receiveLeft;
    };
    // Each round puts one word in each FIFO before the clear, so a count of 1 afterwards shows the
    // FIFO that was not named kept its word.
    for (const Clear& c : {Clear{1, 0, 1}, Clear{2, 1, 0}, Clear{3, 0, 0}}) {
        std::vector<uint8_t> put = HXR5SimTestRegister(kRegWrite, kMailboxWrData, 5);
        ASSERT_EQ(Send(0, put), 0u);
        const uint32_t one = 6;
        ASSERT_EQ(far.Push(&one, 1, 1000), 0u);
        std::vector<uint8_t> control = HXR5SimTestRegister(kRegWrite, kMailboxControl, c.control);
        EXPECT_EQ(Send(0, control), 0u);
        // FifoCount(true) is the send FIFO, FifoCount(false) the receive FIFO.
        EXPECT_EQ(card->FifoCount(true), c.sendLeft) << "control " << c.control;
        EXPECT_EQ(card->FifoCount(false), c.receiveLeft) << "control " << c.control;
        // Empties both FIFOs so that the next round's counts do not depend on what this one left.
        card->WriteRegister(kMailboxControl, 3);
    }
}

using HXR5SimSmallFifoTest = HXR5SimSmallFifoFixture;

// This fixture's send FIFO holds four words. Once full, the status is 1 | 2 = 3, and a fifth word
// fails with ENOSPC without being queued, so the count stays 4.
TEST_F(HXR5SimSmallFifoTest, FullSendFifoShowsInStatusAndRefusesAWord) {
    for (uint32_t i = 0; i < 4; ++i)
        ASSERT_EQ(card->WriteRegister(kMailboxWrData, i), 0u);
    uint32_t status = 0;
    ASSERT_EQ(card->ReadRegister(kMailboxStatus, status), 0u);
    EXPECT_EQ(status, 3u) << "receive empty and send full";
    std::vector<uint8_t> record = HXR5SimTestRegister(kRegWrite, kMailboxWrData, 9);
    EXPECT_EQ(Send(0, record), uint32_t(ENOSPC));
    EXPECT_EQ(card->FifoCount(true), 4u);
}

// Bitfile information, kind 17: the profile's record at +24 (1108 bytes),
// and a set replaces it.
TEST_F(HXR5SimDriverTest, BitFileInformationRecordGetAndSet) {
    // 1136 is the 24-byte head, the 1108 bytes of information and a last word at 1132 that a get
    // sets to 0.
    std::vector<uint8_t> get = HXR5SimTestRecord(17, kRegRead, 1136);
    ASSERT_EQ(Send(17, get), 0u);
    EXPECT_EQ(HXR5SimTestGet32(get, 24 + 8), 1108u) << "structure size";
    EXPECT_STREQ(reinterpret_cast<const char*>(get.data() + 24 + 16), "2023/05/01");
    EXPECT_STREQ(reinterpret_cast<const char*>(get.data() + 24 + 32), "12:00:00");
    EXPECT_STREQ(reinterpret_cast<const char*>(get.data() + 24 + 48), "hxr5sim_TibuIP25G.bit");
    EXPECT_EQ(HXR5SimTestGet32(get, 24 + 148), 93u) << "bitfile type of 0x11001400";

    std::vector<uint8_t> set = HXR5SimTestRecord(17, kRegWrite, 1136);
    // Ten bytes: the nine characters and the terminating zero that EXPECT_STREQ relies on.
    std::memcpy(set.data() + 24 + 48, "other.bit", 10);
    ASSERT_EQ(Send(17, set), 0u);
    // A fresh record, so that the name can only have come from the card.
    std::vector<uint8_t> again = HXR5SimTestRecord(17, kRegRead, 1136);
    ASSERT_EQ(Send(17, again), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(again.data() + 24 + 48), "other.bit");
}

TEST_F(HXR5SimDriverTest, TraceKeepsEveryRequestWithItsResult) {
    std::vector<uint8_t> good = HXR5SimTestRegister(kRegRead, 50);
    ASSERT_EQ(Send(0, good), 0u);
    std::vector<uint8_t> bad = HXR5SimTestRegister(kRegRead, 50, 0, kAllBits, 40);
    ASSERT_EQ(Send(0, bad), uint32_t(EINVAL));
    HXR5SimCard::Guard guard(*card);
    const HXR5SimCardShared& s = card->Shared();
    // Two requests leave traceNext at 3 with their entries at 0 and 1, so the newest entry is at
    // traceNext - 2.
    ASSERT_EQ(s.traceNext, 3u);
    const auto* ring = reinterpret_cast<const HXR5SimTraceEntry*>(card->Base() + s.traceOffset);
    EXPECT_EQ(ring[0].controlCode, 0x221800u);
    EXPECT_EQ(ring[0].detail, 50u);
    EXPECT_EQ(ring[0].bytesReturned, 40u);
    EXPECT_EQ(ring[0].error, 0u);
    EXPECT_EQ(ring[1].error, uint32_t(EINVAL));
    EXPECT_EQ(ring[1].bytesReturned, 0u);
    // A failed request writes nothing to the output, so bad still holds the bytes that were sent.
    EXPECT_EQ(std::memcmp(ring[1].request, bad.data(), 40), 0) << "the request as sent";
}

TEST_F(HXR5SimDriverTest, TraceKeepsTheRequestWhenTheReplyLandsOnIt) {
    std::vector<uint8_t> record = HXR5SimTestRegister(kRegRead, 50);
    uint32_t returned = 0;
    ASSERT_EQ(port->IoControl(handle, HXR5SimDriver::CodeOf(0), record.data(), 40, record.data(), 40, returned), 0u);
    EXPECT_EQ(HXR5SimTestGet32(record, 28), Register(50)) << "the reply in place";
    HXR5SimCard::Guard guard(*card);
    const HXR5SimCardShared& s = card->Shared();
    const auto* ring = reinterpret_cast<const HXR5SimTraceEntry*>(card->Base() + s.traceOffset);
    // The newest entry, wrapped to the ring's capacity; after this single request, 2 - 2 = 0.
    const HXR5SimTraceEntry& e = ring[(s.traceNext - 2) % s.traceCapacity];
    uint32_t traced = 1;
    std::memcpy(&traced, e.request + 28, 4);
    // The reply put the board ID into this same word, so a trace copied after the reply would show
    // that instead of 0.
    EXPECT_EQ(traced, 0u) << "the value word as sent";
}

TEST_F(HXR5SimDriverTest, FaultsFailTheirTargetThenRunOut) {
    ASSERT_EQ(card->AddFault(kHXR5SimFaultRegister, 300, EIO, 1), 0u);
    // 0x221844 is 0x221800 + 4 * 17, the bitfile record. The last argument is how many times the
    // fault strikes, with 0 for no limit.
    ASSERT_EQ(card->AddFault(kHXR5SimFaultControlCode, 0x221844, ENXIO, 0), 0u);
    std::vector<uint8_t> first = HXR5SimTestRegister(kRegWrite, 300, 1);
    EXPECT_EQ(Send(0, first), uint32_t(EIO));
    std::vector<uint8_t> second = HXR5SimTestRegister(kRegWrite, 300, 2);
    EXPECT_EQ(Send(0, second), 0u) << "a counted fault is used up";
    // The failed write of 1 never reached the register; the second one did.
    EXPECT_EQ(Register(300), 2u);
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> info = HXR5SimTestRecord(17, kRegRead, 1136);
        EXPECT_EQ(Send(17, info), uint32_t(ENXIO)) << "a fault without count stays";
    }
    card->ClearFaults();
    std::vector<uint8_t> info = HXR5SimTestRecord(17, kRegRead, 1136);
    EXPECT_EQ(Send(17, info), 0u);
}

TEST_F(HXR5SimDriverTest, AWriteFaultLeavesReadsAlone) {
    std::vector<uint8_t> first = HXR5SimTestRegister(kRegWrite, 301, 5);
    // Stored before the fault is set, so there is a known value for the refused write to leave in
    // place.
    ASSERT_EQ(Send(0, first), 0u);
    ASSERT_EQ(card->AddFault(kHXR5SimFaultRegisterWrite, 301, EIO, 0), 0u);
    std::vector<uint8_t> write = HXR5SimTestRegister(kRegWrite, 301, 6);
    EXPECT_EQ(Send(0, write), uint32_t(EIO));
    std::vector<uint8_t> read = HXR5SimTestRegister(kRegRead, 301, 0);
    EXPECT_EQ(Send(0, read), 0u);
    uint32_t value = 0;
    std::memcpy(&value, read.data() + 28, 4);
    EXPECT_EQ(value, 5u) << "the register kept what it had";
    EXPECT_EQ(Register(301), 5u);
}

}  // namespace
