// AutoCirculate through the kernel-driver transport on a simulated card: the
// record of every command code (as the driver's trace shows it), the answers
// copied back, and the refusals made before anything is sent.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_transport_test_support.h"

namespace {

// The tests drive a card object over a simulated driver and compare the traced requests byte
// offset by byte offset with literal sizes, control codes and field values. Command builds the
// input, Head builds the fixed start of the expected record, and Structures supplies caller memory
// whose fill patterns show where each byte ended up. The expectations are written as numbers
// rather than taken from the record types, so a changed layout fails here. Order matters within a
// test, because the simulated ring keeps its state from one command to the next.
constexpr uint32_t kControlCode = 0x221818;
constexpr uint32_t kStatusCode = 0x22181C;
constexpr uint32_t kFrameStampCode = 0x221820;
constexpr uint32_t kTransferCode = 0x221824;
constexpr uint32_t kTransferExCode = 0x221830;
constexpr uint32_t kTransferEx2Code = 0x221838;
constexpr uint32_t kFrameStampEx2Code = 0x22183C;
constexpr uint32_t kTaskCode = 0x221840;
constexpr uint32_t kInitExCode = 0x221848;
constexpr HXR5Crosspoint kCrosspoint = HXR5Crosspoint(5);

// The caller's structures, each filled with a pattern of its own.
struct Structures {
    Structures() {
        // Each byte tells its own offset: bytes 164 to 167 are 0xB4 to 0xB7, so the last word
        // reads 0xB7B6B5B4 and is expected at 32 + 164 = 196 in the record.
        for (size_t i = 0; i < sizeof transfer; ++i)
            transfer[i] = uint8_t(0x10 + i);
        // Bytes 24 to 31 hold the audio address and 32 to 35 its size. Left with the pattern, they
        // could trip the alignment check; zero passes it.
        std::memset(transfer + 24, 0, 12);  // no audio buffer
        // This pattern must not show up in a request: the word at +200, right after the transfer
        // structure, is expected to be 0.
        std::memset(status, 0xEE, sizeof status);
        std::memset(routing, 0x52, sizeof routing);
        std::memset(task, 0x7A, sizeof task);
        std::memset(stamp, 0x5A, sizeof stamp);
        std::memset(acStatus, 0xCC, sizeof acStatus);
    }
    // Takes bytes 32 to 199 of a transfer record.
    uint8_t transfer[168];
    uint8_t status[160];
    // Starts at +360 in the extended records and ends at 876, four bytes before the 880-byte size.
    uint8_t routing[516];
    // Follows the stamp at +168 in the records of 13 and 14, and the routing at +880 in the record
    // of 12.
    uint8_t task[40];
    uint8_t stamp[128];
    uint8_t acStatus[84];  // 80 bytes of status and four that must stay
};

// Each list fills its values from number 1 upwards, and values not listed are not set. To set a
// later pointer alone, put nullptr before it, as in {nullptr, s.task}.
HXR5AutoCirculateCommand Command(uint32_t code, std::initializer_list<uint32_t> lVals = {},
                                 std::initializer_list<uint8_t> bVals = {},
                                 std::initializer_list<const void*> pvVals = {}) {
    HXR5AutoCirculateCommand command(HXR5AutoCirculateCommandCode(code), kCrosspoint);
    uint32_t n = 1;
    for (uint32_t v : lVals)
        command.SetLVal(n++, v);
    // Words, bytes and pointers are numbered separately, so the count starts again for each list.
    n = 1;
    for (uint8_t v : bVals)
        command.SetBVal(n++, v);
    n = 1;
    for (const void* p : pvVals)
        command.SetPvVal(n++, p);
    return command;
}

// The record head: kind and flags, then the command code at +24.
std::vector<HXR5RecordField> Head(uint32_t kind, uint32_t flags, uint32_t command,
                                  std::vector<HXR5RecordField> fields) {
    // The three head fields go in front of the row's own. Only the offsets listed are given as
    // expectations, so a row names just the words that matter to it.
    fields.insert(fields.begin(), {{16, kind}, {20, flags}, {24, command}});
    return fields;
}

using AutoCirculateTransportTest = CHXR5TransportFixture;

// Every command code and the record it travels in, in an order the
// simulated ring accepts; argument words and bytes the record does not
// carry are set in the command to show they are left out.
TEST_F(AutoCirculateTransportTest, EveryCommandTravelsInItsRecord) {
    // All rows point into this one object, so it has to outlive the loop that runs them.
    Structures s;
    const uint32_t cp = kCrosspoint;
    // Bytes 0x10, 0x11, 0x12, 0x13 read as a little-endian word.
    const uint32_t t0 = 0x13121110;  // the transfer structure's first word
    struct Row {
        const char* what;
        HXR5AutoCirculateCommand command;
        HXR5ExpectedRequest request;
    };
    // In the short init the fourth word, 1, appears nowhere: +40 holds the third word, and +44
    // already holds bytes 1 to 4 as 0x04030201. The extended init carries all six words from +32
    // and moves the bytes to +72. The init row has to stay first, since a start on a ring that was
    // never initialised is refused.
    const Row rows[] = {
        {"0 init, short",
         Command(0, {10, 19, 8, 1}, {1, 2, 3, 4, 5, 6, 7, 8}),
         {kControlCode, 56, 56,
          Head(6, 2, 0, {{28, cp}, {32, 10}, {36, 19}, {40, 8}, {44, 0x04030201}, {48, 0x08070605}, {52, 0}})}},
        {"4 status",
         Command(4, {}, {}, {s.acStatus}),
         {kStatusCode, 112, 112, Head(7, 1, 4, {{28, cp}, {32, 0}, {36, 0}, {108, 0}})}},
        {"1 start",
         Command(1, {7, 7, 7}, {7}),
         {kControlCode, 56, 56, Head(6, 2, 1, {{28, cp}, {32, 0}, {36, 0}, {40, 0}, {44, 0}, {48, 0}})}},
        {"3 pause",
         Command(3, {7}, {0, 1}),
         {kControlCode, 56, 56, Head(6, 2, 3, {{28, cp}, {32, 0}, {44, 0}, {48, 0}})}},
        {"3 resume",
         Command(3, {7}, {1, 1}),
         {kControlCode, 56, 56, Head(6, 2, 3, {{28, cp}, {32, 0}, {44, 1}, {48, 0}})}},
        {"7 pre-roll",
         Command(7, {uint32_t(-3), 9}, {1}),
         {kControlCode, 56, 56, Head(6, 2, 7, {{28, cp}, {32, 0xFFFFFFFD}, {36, 0}, {44, 0}})}},
        {"6 flush", Command(6, {}, {1}), {kControlCode, 56, 56, Head(6, 2, 6, {{28, cp}, {32, 0}, {44, 0}})}},
        {"5 frame stamp",
         Command(5, {42}, {}, {s.stamp}),
         {kFrameStampCode, 168, 168,
          Head(8, 1, 5, {{28, cp}, {32, 42}, {36, 0}, {40, 0x5A5A5A5A}, {164, 0x5A5A5A5A}})}},
        {"13 frame stamp, extended",
         Command(13, {43}, {}, {s.stamp, s.task}),
         {kFrameStampEx2Code, 208, 208,
          Head(15, 1, 13,
               {{28, cp}, {32, 43}, {40, 0x5A5A5A5A}, {164, 0x5A5A5A5A}, {168, 0x7A7A7A7A}, {204, 0x7A7A7A7A}})}},
        {"13 without a task",
         Command(13, {43}, {}, {s.stamp}),
         {kFrameStampEx2Code, 208, 208, Head(15, 1, 13, {{40, 0x5A5A5A5A}, {168, 0}, {204, 0}})}},
        {"14 capture task",
         Command(14, {1}, {}, {s.task}),
         {kTaskCode, 208, 208, Head(16, 2, 14, {{28, cp}, {32, 0}, {164, 0}, {168, 0x7A7A7A7A}, {204, 0x7A7A7A7A}})}},
        {"8 transfer",
         Command(8, {}, {}, {s.transfer, s.status}),
         {kTransferCode, 360, 160, Head(9, 1, 8, {{28, 0}, {32, t0}, {196, 0xB7B6B5B4}, {200, 0}, {356, 0}})}},
        {"11 transfer, extended",
         Command(11, {}, {}, {s.transfer, s.status, s.routing}),
         {kTransferExCode, 880, 160,
          Head(12, 1, 11, {{28, 0}, {32, t0}, {200, 0}, {360, 0x52525252}, {872, 0x52525252}, {876, 0}})}},
        {"11 without a routing table",
         Command(11, {}, {}, {s.transfer, s.status}),
         {kTransferExCode, 880, 160, Head(12, 1, 11, {{32, t0}, {360, 0}, {872, 0}})}},
        {"12 transfer, second extension",
         Command(12, {}, {}, {s.transfer, s.status, s.routing, s.task}),
         {kTransferEx2Code, 920, 160,
          Head(14, 1, 12, {{28, 0}, {32, t0}, {360, 0x52525252}, {876, 0}, {880, 0x7A7A7A7A}, {916, 0x7A7A7A7A}})}},
        {"12 without routing or task",
         Command(12, {}, {}, {s.transfer, s.status}),
         {kTransferEx2Code, 920, 160, Head(14, 1, 12, {{360, 0}, {880, 0}, {916, 0}})}},
        {"10 start at a time",
         Command(10, {1, 2, 3}, {1}),
         {kControlCode, 56, 56, Head(6, 2, 10, {{28, cp}, {32, 1}, {36, 2}, {40, 0}, {44, 0}})}},
        {"2 stop", Command(2, {5}, {5}), {kControlCode, 56, 56, Head(6, 2, 2, {{28, cp}, {32, 0}, {44, 0}})}},
        {"9 abort", Command(9, {5}, {5}), {kControlCode, 56, 56, Head(6, 2, 9, {{28, cp}, {32, 0}, {44, 0}})}},
        {"0 init, extended (two audio channels)",
         Command(0, {10, 19, 8, 2, 0, 0x300}, {1, 2, 3, 4, 5, 6, 7, 8}),
         {kInitExCode, 88, 88,
          Head(18, 2, 0,
               {{28, cp},
                {32, 10},
                {36, 19},
                {40, 8},
                {44, 2},
                {48, 0},
                {52, 0x300},
                {56, 0},
                {68, 0},
                {72, 0x04030201},
                {76, 0x08070605},
                {80, 0},
                {84, 0}})}},
        {"0 init, extended (a flags word)",
         Command(0, {10, 19, 8, 1, 0, 0x100}),
         {kInitExCode, 88, 88, Head(18, 2, 0, {{44, 1}, {52, 0x100}})}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // AutoCirculate takes a non-const reference and the rows are const, so each run works on a
        // copy.
        HXR5AutoCirculateCommand command = row.command;
        const std::vector<HXR5SimTraceEntry> sent = Traced([&] { EXPECT_TRUE(card->AutoCirculate(command)); });
        // An assertion rather than an expectation, because the next line reads the first entry.
        ASSERT_EQ(sent.size(), 1u);
        HXR5ExpectRequest(sent[0], row.request);
        EXPECT_EQ(sent[0].error, 0u);
    }
}

// The driver's answers land in the caller's structures, and nowhere else.
TEST_F(AutoCirculateTransportTest, AnswersAreCopiedBack) {
    Structures s;
    // First frame 4, last frame 11; the third word, 2, comes back at byte 72 of the status. With a
    // fourth word of 1 this goes out as the short init.
    HXR5AutoCirculateCommand init = Command(0, {4, 11, 2, 1});
    ASSERT_TRUE(card->AutoCirculate(init));
    HXR5AutoCirculateCommand status = Command(4, {}, {}, {s.acStatus});
    ASSERT_TRUE(card->AutoCirculate(status));
    // Only the first 16 bytes are needed here; memcpy reads the words from a byte array without
    // relying on its alignment.
    uint32_t words[4];
    std::memcpy(words, s.acStatus, sizeof words);
    EXPECT_EQ(words[0], uint32_t(kCrosspoint));
    EXPECT_EQ(words[1], 1u) << "initialised";
    EXPECT_EQ(words[2], 4u);
    EXPECT_EQ(words[3], 11u);
    uint32_t audio = 0;
    std::memcpy(&audio, s.acStatus + 72, 4);
    EXPECT_EQ(audio, 2u);
    // Bytes 80 to 83 lie just past the status, so a copy even one byte too long would change the
    // first of them.
    EXPECT_EQ(s.acStatus[80], 0xCC) << "exactly 80 bytes";
    EXPECT_EQ(s.acStatus[83], 0xCC);

    // A transfer: the 160-byte reply replaces the caller's status.
    HXR5AutoCirculateCommand transfer = Command(8, {}, {}, {s.transfer, s.status});
    ASSERT_TRUE(card->AutoCirculate(transfer));
    // The buffer held 0xEE before the call, so zeros prove that all 160 bytes were replaced.
    EXPECT_EQ(std::vector<uint8_t>(s.status, s.status + 160), std::vector<uint8_t>(160, 0));
    EXPECT_EQ(s.transfer[0], 0x10) << "the transfer structure is only read";

    // A refused request writes nothing back.
    std::memset(s.acStatus, 0xCC, sizeof s.acStatus);
    // The fault is tied to the status control code, so the same command that succeeded above now
    // fails with EIO.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultControlCode, kStatusCode, EIO, 1), 0u);
    EXPECT_FALSE(card->AutoCirculate(status));
    EXPECT_EQ(s.acStatus[0], 0xCC);
    EXPECT_TRUE(HasError("AutoCirculate", "GetAC failed: " + cards.port->ErrorText(EIO)));
}

// Refusals before any request: codes without a record here (15, 16, and above
// 16), missing structures, and an audio buffer that is not whole words.
TEST_F(AutoCirculateTransportTest, RefusalsComeBeforeAnyRequest) {
    Structures s;
    // Supplies a real address for the audio cases; it is declared as bytes, so its own alignment
    // is not guaranteed.
    uint8_t unaligned[8] = {};
    struct Row {
        const char* what;
        HXR5AutoCirculateCommand command;
        std::string report;
    };
    // Writes into the shared transfer structure and returns a command that only points at it. Each
    // command must therefore run before the next call, or it would see the later address and size.
    auto withAudio = [&](uint64_t address, uint32_t count) {
        std::memcpy(s.transfer + 24, &address, 8);
        std::memcpy(s.transfer + 32, &count, 4);
        return Command(8, {}, {}, {s.transfer, s.status});
    };
    // Codes 15 to 17 mark the bound from its first refused value upwards. For the two-pointer
    // commands, some rows drop the first pointer and others the second, so either one missing is
    // enough.
    std::vector<Row> rows = {
        {"15 set active frame", Command(15, {3}), "Bad AC command 15"},
        {"16", Command(16), "Bad AC command 16"},
        {"17", Command(17), "Bad AC command 17"},
        {"4 without a record", Command(4), "GetAC failed: NULL pvVal1"},
        {"5 without a record", Command(5, {1}), "GetFrameStamp failed: NULL pvVal1"},
        {"13 without a record", Command(13, {1}, {}, {nullptr, s.task}), "GetFrameStampEx2 failed: NULL pvVal1"},
        {"14 without a task", Command(14), "ACSetCaptureTask failed: NULL TaskStruct"},
        {"8 without a status", Command(8, {}, {}, {s.transfer}), "ACXfer failed: pvVal1 or pvVal2 NULL"},
        {"11 without a transfer", Command(11, {}, {}, {nullptr, s.status}),
         "ACXferEx failed: NULL XferStruct or XferStatusStruct"},
        {"12 without a status", Command(12, {}, {}, {s.transfer}), "ACXferEx2 failed: NULL XferStruct or RoutingTable"},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The empty trace is the real point: a false result alone could also come from the driver
        // turning the request down.
        EXPECT_TRUE(Traced([&] { EXPECT_FALSE(card->AutoCirculate(row.command)); }).empty());
        EXPECT_TRUE(HasError("AutoCirculate", row.report)) << row.report;
    }
    // The audio buffer of the transfer structure (each case in it in turn).
    const uint64_t odd = reinterpret_cast<uint64_t>(unaligned) | 2;
    // Each case breaks one rule only: size 6 with address 0, then size 8 with the misaligned
    // address. The second must pass the size test to reach the address test.
    const struct {
        uint64_t address;
        uint32_t count;
        std::string report;
    } audio[] = {
        {0, 6, "ACXfer failed: audio buffer size 6 not mod 4"},
        {odd, 8, "ACXfer failed: audio buffer addr 0x" + HXR5Hex(odd, 16) + " not DWORD-aligned"},
    };
    for (const auto& a : audio) {
        SCOPED_TRACE(a.report);
        HXR5AutoCirculateCommand command = withAudio(a.address, a.count);
        EXPECT_TRUE(Traced([&] { EXPECT_FALSE(card->AutoCirculate(command)); }).empty());
        EXPECT_TRUE(HasError("AutoCirculate", a.report));
    }
    // Whole words at a word address pass; so do none at all.
    for (const auto& [address, count] : {std::pair<uint64_t, uint32_t>{0, 0}, {odd & ~uint64_t(3), 8}}) {
        HXR5AutoCirculateCommand ok = withAudio(address, count);
        EXPECT_TRUE(card->AutoCirculate(ok));
    }
}

TEST_F(AutoCirculateTransportTest, DriverRefusalsAreReportedByCommand) {
    // The fixture is new for each test, so no earlier init reaches this ring. The refusal is
    // EPERM, reported under the prefix the start shares with the extended init.
    HXR5AutoCirculateCommand start = Command(1);
    EXPECT_FALSE(card->AutoCirculate(start)) << "the ring was never initialised";
    EXPECT_TRUE(HasError("AutoCirculate", "ACInitEx failed: " + cards.port->ErrorText(EPERM)));
    // Only two words are set, so the command takes the short record and its failure reads ACInit,
    // not ACInitEx.
    HXR5AutoCirculateCommand init = Command(0, {20, 10});
    EXPECT_FALSE(card->AutoCirculate(init)) << "last frame before the first";
    EXPECT_TRUE(HasError("AutoCirculate", "ACInit failed: " + cards.port->ErrorText(EINVAL)));

    // No open test: a closed object's request fails on its handle and is reported.
    auto counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
    CHXR5Card closed(counting);
    EXPECT_FALSE(closed.AutoCirculate(start));
    EXPECT_EQ(counting->requests, 1u);
    // The whole message is compared here, including the prefix made for this object, and EBADF is
    // the error for the handle that was never opened.
    EXPECT_TRUE(HasReport(ZOK_DebugSeverity_Error, HXR5TransportPrefix(&closed) +
                                                       "CHXR5WinDriverInterface::AutoCirculate: ACInitEx failed: " +
                                                       cards.port->ErrorText(EBADF)));
}

}  // namespace
