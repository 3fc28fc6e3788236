// The kernel-driver transport against the simulated driver: the exact records
// each operation sends (control code, sizes, fields, as the driver's trace
// shows them), masks and shifts, refused shifts, failures and their reports.
#include "chxr5_win_driver_interface.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "chxr5_transport_test_support.h"
#include "hxr5_read_registers_message.h"

namespace {

constexpr uint32_t kBitFileInfoCode = 0x221844;

using Field = HXR5RecordField;
using Request = HXR5ExpectedRequest;

// Code, the two sizes, then pairs of byte offset and expected word. The word at +20 tells a read
// (1) from a write (2); both use the same 40 bytes.
Request RegisterRead(uint32_t number, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) {
    return {kRegisterCode, 40, 40, {{16, 0}, {20, 1}, {24, number}, {28, 0}, {32, mask}, {36, shift}}};
}

// The value is expected unshifted: writing 0xA with mask 0xF0 and shift 4 puts 0xA at +28, not
// 0xA0. Mask and shift travel beside it and are applied on the driver's side.
Request RegisterWrite(uint32_t number, uint32_t value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) {
    return {kRegisterCode, 40, 40, {{16, 0}, {20, 2}, {24, number}, {28, value}, {32, mask}, {36, shift}}};
}

// A driver message: its kind at +4 and its size at +16 as well.
Request Message(uint32_t type, uint32_t size, std::vector<Field> fields) {
    // The size is given once and checked in three places: both request sizes and the word at +16.
    // A row therefore lists only the fields peculiar to its message.
    fields.insert(fields.begin(), {{0, HXR5_HEADER_TAG}, {4, type}, {16, size}});
    return {kMessageCode, size, size, fields};
}

using WinDriverInterfaceTest = CHXR5TransportFixture;

TEST_F(WinDriverInterfaceTest, EachOperationSendsItsRecord) {
    HXR5MailboxMessage mail;
    HXR5StreamChannelMessage stream;
    uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8};
    HXR5BitFileInfo info;
    info.Clear();
    // The information record sits at +24 of the 1136-byte request. Its 1108 bytes end at 1132,
    // where one last word follows. The size is looked for at 24 + 8 and the type at 24 + 148, so
    // the set row expects 1108 and 93 there.
    info.structSize = HXR5BitFileInfo::kSize;
    info.bitFileType = 93;
    // The calls are stored and run later, one by one, so that each has a trace of its own. The
    // requests are a list because one operation may make several, and their order is part of the
    // check.
    struct Row {
        const char* operation;
        std::function<bool(CHXR5Card&)> call;
        std::vector<Request> requests;
    };
    // The LoadBitstream rows are the ones with three requests: register 10643 is read, the
    // bitstream message goes out, and only then is 10643 written. The clear load ends with
    // 0x00010001 and flags of 7, the partial one with 0x00020002 and flags of 5.
    const Row rows[] = {
        {"ReadRegister masked",
         [](CHXR5Card& c) {
             uint32_t v = 0;
             return c.ReadRegister(300, v, 0xFF00, 8);
         },
         {RegisterRead(300, 0xFF00, 8)}},
        {"WriteRegister masked",
         [](CHXR5Card& c) { return c.WriteRegister(300, 0xA, 0xF0, 4); },
         {RegisterWrite(300, 0xA, 0xF0, 4)}},
        {"SetGlobalAudioPlaybackMode",
         [](CHXR5Card& c) { return c.SetGlobalAudioPlaybackMode(3); },
         {RegisterWrite(10003, 3)}},
        {"GetGlobalAudioPlaybackMode",
         [](CHXR5Card& c) {
             uint32_t m = 0;
             return c.GetGlobalAudioPlaybackMode(&m);
         },
         {RegisterRead(10003)}},
        {"RestoreHardwareProcampRegisters",
         [](CHXR5Card& c) { return c.RestoreHardwareProcampRegisters(); },
         {RegisterWrite(10054, 0)}},
        {"DriverGetBitFileInformation",
         [](CHXR5Card& c) {
             // The get expects zeros at the size and type offsets, where the set that follows
             // carries the caller's values.
             HXR5BitFileInfo i;
             return c.DriverGetBitFileInformation(i);
         },
         {{kBitFileInfoCode, 1136, 1136, {{16, 17}, {20, 1}, {24 + 8, 0}, {24 + 148, 0}, {1132, 0}}}}},
        {"DriverSetBitFileInformation",
         [&](CHXR5Card& c) { return c.DriverSetBitFileInformation(info); },
         {{kBitFileInfoCode, 1136, 1136, {{16, 17}, {20, 2}, {24 + 8, 1108}, {24 + 148, 93}, {1132, 0}}}}},
        {"MailTransfer send",
         [&](CHXR5Card& c) { return c.MailTransfer(0, HXR5Buffer(bytes, 16), 8, 1, 0, 5 * 10000, mail); },
         {Message(HXR5_TYPE_MAILBOX, 224, {{32, 0}, {48, 16}, {64, 8}, {68, 1}, {72, 0}, {76, 50000}, {80, 0}})}},
        {"ReadRegisters",
         [](CHXR5Card& c) {
             // The two registers show as the count of 2 at +32; the message has a fixed size of
             // 128 bytes here.
             HXR5RegisterInfoList list = {HXR5RegisterInfo(301), HXR5RegisterInfo(300)};
             return c.ReadRegisters(list);
         },
         {Message(HXR5_TYPE_READ_REGISTERS, 128, {{32, 2}})}},
        {"LoadBitstream clear",
         [&](CHXR5Card& c) { return c.LoadBitstream(HXR5Buffer(bytes, 16), true, true); },
         {RegisterRead(10643), Message(HXR5_TYPE_BITSTREAM, 264, {{40, 16}, {56, 7}}),
          RegisterWrite(10643, 0x00010001)}},
        {"LoadBitstream partial",
         [&](CHXR5Card& c) { return c.LoadBitstream(HXR5Buffer(bytes, 16), false, true); },
         {RegisterRead(10643), Message(HXR5_TYPE_BITSTREAM, 264, {{56, 5}}), RegisterWrite(10643, 0x00020002)}},
        {"SendBitstreamFlagsLow",
         [](CHXR5Card& c) { return c.SendBitstreamFlagsLow(true, true); },
         {Message(HXR5_TYPE_BITSTREAM, 264, {{40, 0}, {56, 0x18}})}},
        {"SendBitstreamFlagsHigh",
         [](CHXR5Card& c) { return c.SendBitstreamFlagsHigh(false, true); },
         {Message(HXR5_TYPE_BITSTREAM, 264, {{56, 0x80}})}},
        {"GetBitstreamStatus",
         [](CHXR5Card& c) {
             // The row passes only if the call also yields exactly six status words, so the reply
             // is checked as well as the request.
             std::vector<uint32_t> status;
             return c.GetBitstreamStatus(status) && status.size() == 6;
         },
         {Message(HXR5_TYPE_BITSTREAM, 264, {{56, 0x20}})}},
        {"SendStreamChannelMessage",
         [&](CHXR5Card& c) { return c.SendStreamChannelMessage(2, 0x10, stream); },
         {Message(HXR5_TYPE_STREAM_CHANNEL, 248, {{32, 2}, {36, 0x10}})}},
        {"SendStreamChannelBufferMessage",
         [&](CHXR5Card& c) {
             // The 64-bit argument has a different digit in each byte to show how it is split: the
             // low word 0x55667788 is expected at +88 and the high word 0x11223344 at +92.
             return c.SendStreamChannelBufferMessage(3, HXR5Buffer(bytes, 16), 0x1122334455667788, 4, stream);
         },
         {Message(HXR5_TYPE_STREAM_CHANNEL, 248, {{32, 3}, {36, 4}, {56, 16}, {88, 0x55667788}, {92, 0x11223344}})}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        // Taken just before the call, so requests of the fixture's set-up and of earlier rows stay
        // out of the comparison.
        const uint64_t mark = TraceMark();
        EXPECT_TRUE(row.call(*card));
        const std::vector<HXR5SimTraceEntry> sent = TraceSince(mark);
        // Must stop the test on a mismatch, since the loop below indexes the row's requests by the
        // trace's length.
        ASSERT_EQ(sent.size(), row.requests.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE("request " + std::to_string(i));
            HXR5ExpectRequest(sent[i], row.requests[i]);
            // A request can have the right bytes and still be refused; this checks that the
            // simulated driver accepted it.
            EXPECT_EQ(sent[i].error, 0u);
        }
    }
}

TEST_F(WinDriverInterfaceTest, ReadsAndWritesHonourMaskAndShift) {
    // The write clears the bits under 0xF0, giving 0x12345608, then puts in 0xA << 4 = 0xA0, which
    // makes 0x123456A8.
    SetSimRegister(300, 0x12345678);
    EXPECT_TRUE(card->WriteRegister(300, 0xA, 0xF0, 4));
    EXPECT_EQ(SimRegister(300), 0x123456A8u) << "only the bits under the mask";
    uint32_t value = 0;
    // Masking comes before shifting: 0x123456A8 & 0xFF00 is 0x5600, and shifted right by 8 that is
    // 0x56.
    EXPECT_TRUE(card->ReadRegister(300, value, 0xFF00, 8));
    EXPECT_EQ(value, 0x56u);
    // 31 is the largest shift accepted. The top bit of 0x123456A8 is clear, so the result is 0 and
    // replaces the 0x56 of the read before.
    EXPECT_TRUE(card->ReadRegister(300, value, 0x80000000, 31));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(card->ReadRegister(300, value));
    EXPECT_EQ(value, 0x123456A8u);
}

TEST_F(WinDriverInterfaceTest, AShiftAbove31IsRefusedWithoutARequest) {
    const uint64_t mark = TraceMark();
    // A value no read has set, so a refused read that still wrote its result would show.
    uint32_t value = 7;
    EXPECT_FALSE(card->ReadRegister(300, value, 0xFFFFFFFF, 32));
    EXPECT_EQ(value, 7u);
    EXPECT_FALSE(card->WriteRegister(300, 1, 0xF, 32));
    // Checked after both calls, so it covers the read and the write: the shift is refused before
    // anything reaches the driver.
    EXPECT_TRUE(TraceSince(mark).empty());
    EXPECT_TRUE(HasReport(ZOK_DebugSeverity_Error,
                          HXR5TransportPrefix(card.get()) +
                              "CHXR5WinDriverInterface::ReadRegister: Shift 32 > 31, reg=300 msk=0xFFFFFFFF"));
    EXPECT_TRUE(HasReport(ZOK_DebugSeverity_Error,
                          HXR5TransportPrefix(card.get()) +
                              "CHXR5WinDriverInterface::WriteRegister: Shift 32 > 31, reg=300 msk=0x0000000F"));
}

TEST_F(WinDriverInterfaceTest, AFailedRequestIsReportedWithTheSystemText) {
    // This one fault has to fail both the read and the write of register 300 below.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, 300, EIO, 0), 0u);
    const std::string eio = cards.port->ErrorText(EIO);
    // The value serves twice: it must survive the failed read, and the report prints it as val=,
    // since nothing was read to replace it.
    uint32_t value = 0x12345678;
    EXPECT_FALSE(card->ReadRegister(300, value, 0xFF, 0));
    EXPECT_EQ(value, 0x12345678u) << "the caller's value is left alone";
    EXPECT_TRUE(HasReport(ZOK_DebugSeverity_Error, HXR5TransportPrefix(card.get()) +
                                                       "CHXR5WinDriverInterface::ReadRegister: reg=300 val=0x12345678 "
                                                       "msk=0x000000FF shf=0 failed: " +
                                                       eio));
    // The report shows the value as passed, 0x000000AB, neither shifted by 4 nor cut to the mask.
    EXPECT_FALSE(card->WriteRegister(300, 0xAB, 0xF0, 4));
    EXPECT_TRUE(HasReport(ZOK_DebugSeverity_Error, HXR5TransportPrefix(card.get()) +
                                                       "CHXR5WinDriverInterface::WriteRegister: reg=300 val=0x000000AB "
                                                       "msk=0x000000F0 shf=4 failed: " +
                                                       eio));

    // The fault is now tied to the control code, because this request names no register.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultControlCode, kBitFileInfoCode, ENXIO, 0), 0u);
    HXR5BitFileInfo info;
    info.Clear();
    // Marks the record, so that a failed call copying a partial reply into it would be noticed.
    info.numBytes = 77;
    EXPECT_FALSE(card->DriverGetBitFileInformation(info));
    EXPECT_EQ(info.numBytes, 77u) << "the caller's record is untouched";
    EXPECT_TRUE(HasReport(ZOK_DebugSeverity_Error, HXR5TransportPrefix(card.get()) +
                                                       "CHXR5WinDriverInterface::DriverGetBitFileInformation: Failed"));
}

TEST_F(WinDriverInterfaceTest, DriverMessagesNeedAMessageAndAnOpenDevice) {
    EXPECT_FALSE(card->HXR5Message(nullptr));
    EXPECT_TRUE(HasReport(ZOK_DebugSeverity_Error, HXR5TransportPrefix(card.get()) +
                                                       "CHXR5WinDriverInterface::HXR5Message: Failed: NULL pointer"));

    // A closed object still hands the message to the driver, which refuses it.
    auto counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
    // Never opened, yet it shares the simulated port through a wrapper that counts requests. That
    // tells a refusal by the driver from one made before any request.
    CHXR5WinDriverInterface closed(counting);
    HXR5MailboxMessage mail;
    EXPECT_FALSE(closed.MailTransfer(0, HXR5Buffer(), 0, 1, 0, 0, mail));
    EXPECT_EQ(counting->requests, 1u);
    EXPECT_TRUE(HasReport(ZOK_DebugSeverity_Error,
                          HXR5TransportPrefix(&closed) +
                              "CHXR5WinDriverInterface::HXR5Message: Failed: " + cards.port->ErrorText(EBADF)));
    // Register requests of a closed object fail quietly without a request.
    uint32_t value = 0;
    // The count stays at the 1 left by the mailbox message, so neither register call reached the
    // port.
    EXPECT_FALSE(closed.ReadRegister(0, value));
    EXPECT_FALSE(closed.WriteRegister(0, 1));
    EXPECT_EQ(counting->requests, 1u);
    EXPECT_FALSE(closed.GetGlobalAudioPlaybackMode(nullptr));
}

TEST_F(WinDriverInterfaceTest, GlobalAudioPlaybackModeRoundTrips) {
    ASSERT_TRUE(card->SetGlobalAudioPlaybackMode(2));
    uint32_t mode = 0;
    ASSERT_TRUE(card->GetGlobalAudioPlaybackMode(&mode));
    EXPECT_EQ(mode, 2u);
    const uint64_t mark = TraceMark();
    // The device is open here, so the null pointer alone causes the refusal, and it does so before
    // the register is read.
    EXPECT_FALSE(card->GetGlobalAudioPlaybackMode(nullptr));
    EXPECT_TRUE(TraceSince(mark).empty());
}

class FlashHeaderDeviceTest : public WinDriverInterfaceTest {
public:
    HXR5SimProfile::Options Options() override { return CHXR5SimCards::Profile("flash-header"); }
};

TEST_F(FlashHeaderDeviceTest, BitfileInformationComesFromTheFlashNotTheDriver) {
    // What the driver itself keeps, for the texts the flash header also holds.
    HXR5DevicePort::Handle handle = HXR5DevicePort::kInvalidHandle;
    // A second handle on the same device asks the driver directly, bypassing the card object, so
    // the expected texts do not come from the code under test.
    ASSERT_EQ(cards.port->Open(HXR5SimDevicePort::DevicePath(cards.bus.name, 0), true, handle), 0u);
    std::vector<uint8_t> driverRecord = HXR5SimTestRecord(17, 1, 1136);
    ASSERT_EQ(HXR5SimTestSend(*cards.port, handle, 17, driverRecord), 0u);
    cards.port->Close(handle);

    // Set after the direct request above, which would otherwise appear in the trace and fail the
    // check that no such request was made.
    const uint64_t mark = TraceMark();
    HXR5BitFileInfo info;
    ASSERT_TRUE(card->DriverGetBitFileInformation(info));
    for (const HXR5SimTraceEntry& e : TraceSince(mark))
        EXPECT_NE(e.controlCode, kBitFileInfoCode);
    EXPECT_EQ(info.structSize, 1108u);
    EXPECT_EQ(info.bitFileType, 39u) << "0x10518400's design kind";
    // The offsets count from the start of the whole record: with the information at +24, the date
    // is its 16 bytes from 16 on (24 + 16 = 40) and the time those from 32 on (24 + 32 = 56).
    EXPECT_EQ(HXR5BitFileInfo::FieldText(info.dateStr, 16), reinterpret_cast<const char*>(driverRecord.data() + 40));
    EXPECT_EQ(HXR5BitFileInfo::FieldText(info.timeStr, 16), reinterpret_cast<const char*>(driverRecord.data() + 56));
    EXPECT_EQ(HXR5BitFileInfo::FieldText(info.designNameStr, 100),
              "hxr5sim_" + HXR5DeviceIDToString(DEVICE_ID_TIBU4, false) + ".bit")
        << "the design name cut at the first character that is not a letter, digit or underscore";
    // The size is only required to be filled in; its exact value is left open.
    EXPECT_NE(info.numBytes, 0u);
}

}  // namespace
