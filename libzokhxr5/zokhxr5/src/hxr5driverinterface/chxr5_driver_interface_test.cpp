// The driver interface on simulated cards: opening by index and what it
// reports, refusals, closing, the device ID check, batched register reads,
// the time-code read, readiness, the register-write record and the event
// bookkeeping.
#include "chxr5_driver_interface.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card_test_support.h"
#include "chxr5_transport_test_support.h"
#include "chxr5_win_driver_interface.h"
#include "hxr5_hex.h"
#include "hxr5_register_ioctl.h"
#include "zok_report_catcher_test_support.h"

namespace {

// Board ID expected of the card that the "mailbox" profile builds. The tests compare it both with
// GetDeviceID and with a plain read of kRegBoardID, so it must change together with that profile.
constexpr uint32_t kMailboxCard = 0x11001400;

// Start of the reports written by CHXR5DriverInterface itself: the address as HXR5Hex gives it,
// without "0x". Reports of CHXR5WinDriverInterface carry "0x" and lower-case digits instead, so
// the tests match those with HXR5TransportPrefix. Choosing the wrong one makes HasReport fail
// although the report was made.
std::string Upper(const void* object) { return HXR5Hex(reinterpret_cast<uintptr_t>(object), 16) + "::"; }

// The reports of the driver interface's unit since the catcher was built.
std::vector<ZOKReportCatcher::Report> Reports(const ZOKReportCatcher& catcher) {
    // Other units may report into the same catcher. Filtering by unit keeps them out of the tests
    // that compare the number of reports before and after a call.
    std::vector<ZOKReportCatcher::Report> reports;
    for (const ZOKReportCatcher::Report& r : catcher.Reports())
        if (r.unit == ZOK_DebugUnit_DriverInterface)
            reports.push_back(r);
    return reports;
}

// Severity and text must both match in full, so any change to the wording, the number format or
// the address prefix of a report fails the test that expects it.
bool HasReport(const ZOKReportCatcher& catcher, uint32_t severity, const std::string& text) {
    for (const ZOKReportCatcher::Report& r : Reports(catcher))
        if (r.severity == severity && r.text == text)
            return true;
    return false;
}

// Each test gets a fresh catcher, bus and counting port. The counting port wraps the bus's port
// and is handed to the device under test, so a test can tell whether a call reached the driver or
// was answered inside the object. A test that needs a card calls AddCard first; until then sim is
// null.
class DriverInterfaceTest : public ::testing::Test {
public:
    void SetUp() override {
        catcher.Enable(ZOK_DebugUnit_DriverInterface);
        ASSERT_TRUE(catcher.Ready());
    }
    // A card on the bus and a counting port over the bus's port.
    void AddCard(const HXR5SimProfile::Options& options) {
        ASSERT_EQ(cards.Add(options), 0) << cards.bus.error;
        sim = cards.Sim(0);
    }
    // Reads on the simulated card itself, past the counting port, so looking at a register here
    // does not change port->requests.
    uint32_t SimValue(uint32_t number) {
        uint32_t value = 0;
        EXPECT_EQ(sim->ReadRegister(number, value), 0u);
        return value;
    }
    ZOKReportCatcher catcher;
    CHXR5SimCards cards;
    // Must stay declared after cards: members are initialized in declaration order, and this
    // initializer reads cards.port.
    std::shared_ptr<HXR5CountingDevicePort> port = std::make_shared<HXR5CountingDevicePort>(cards.port);
    std::shared_ptr<HXR5SimCard> sim;
};

TEST_F(DriverInterfaceTest, OpensTheCardAtAnIndexAndReportsOpenVersionAndClose) {
    AddCard(CHXR5SimCards::Profile("mailbox"));
    HXR5DeviceInterfaceMember member;
    // Asked through the bus's own port, not the counting one, so the counts belong to the device
    // alone. The instance ID found here is the one the open report must name.
    ASSERT_EQ(cards.port->GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, 0, member), 0u);
    CHXR5WinDriverInterface device(port);
    ASSERT_TRUE(device.Open(uint16_t(0)));
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.GetIndexNumber(), 0);
    EXPECT_EQ(uint32_t(device.GetDeviceID()), kMailboxCard);
    EXPECT_TRUE(HasReport(catcher, ZOK_DebugSeverity_Info,
                          HXR5TransportPrefix(&device) + "CHXR5WinDriverInterface::OpenLocalPhysical: Opened '" +
                              member.instanceID + "' deviceID=0x11001400 deviceIndex=0"));
    EXPECT_TRUE(HasReport(catcher, ZOK_DebugSeverity_Debug,
                          Upper(&device) + "CHXR5DriverInterface::Open: Driver v18.0.0.29 == client SDK v18.0.0.1053"));

    // Opening again at the same index must neither open a second handle nor close and reopen the
    // first, so both counts stay where they are.
    const uint32_t opens = port->opens;
    EXPECT_TRUE(device.Open(uint16_t(0))) << "already open at that index";
    EXPECT_EQ(port->opens, opens);
    EXPECT_EQ(port->closes, 0u);

    EXPECT_TRUE(device.Close());
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(port->closes, 1u);
    EXPECT_TRUE(HasReport(catcher, ZOK_DebugSeverity_Info,
                          HXR5TransportPrefix(&device) +
                              "CHXR5WinDriverInterface::CloseLocalPhysical: Closed deviceID=0x11001400 deviceIndex=0"));

    // Both counts are taken after the first close. The second Close must succeed without a second
    // "Closed" report, and GetDeviceID must answer DEVICE_ID_NOTFOUND without trying a register
    // read.
    const size_t reports = Reports(catcher).size();
    const uint32_t calls = port->Calls();
    EXPECT_TRUE(device.Close()) << "closing a closed object";
    EXPECT_EQ(device.GetDeviceID(), DEVICE_ID_NOTFOUND);
    EXPECT_EQ(port->Calls(), calls) << "a closed object asks the driver nothing";
    EXPECT_EQ(Reports(catcher).size(), reports);
}

// A different major version does not refuse the open; it only turns the debug report of equal
// versions into a warning. A version that cannot be read at all does refuse it, as
// RefusedOpensLeaveTheObjectClosed shows.
TEST_F(DriverInterfaceTest, DriverOfAnotherMajorVersionOpensWithAWarning) {
    HXR5SimProfile::Options options = CHXR5SimCards::Profile("mailbox");
    // 17 << 22 is 0x04400000, 1 << 16 is 0x00010000 and 42 is 0x2A, which together make the raw
    // 0x0441002A expected in the report.
    options.driverVersion = 17u << 22 | 1u << 16 | 42;  // 17.1.0.42
    AddCard(options);
    CHXR5WinDriverInterface device(port);
    ASSERT_TRUE(device.Open(uint16_t(0)));
    EXPECT_TRUE(HasReport(catcher, ZOK_DebugSeverity_Warning,
                          Upper(&device) + "CHXR5DriverInterface::Open: Driver v17.1.0.42 != client SDK "
                                           "v18.0.0.1053, driverVersionRaw=0x0441002A"));
}

// The cases fail at different depths: the index limit before the driver is asked, the other two
// after the kernel open has succeeded. Whatever was opened by then must be closed again, and the
// object must look as if it had never been opened.
TEST_F(DriverInterfaceTest, RefusedOpensLeaveTheObjectClosed) {
    struct Case {
        const char* what;
        const char* preset;
        uint16_t index;
        bool failVersionRead;
        std::string text;  // after the address
    };
    const Case cases[] = {
        {"unsupported device", "0x12345678", 0, false,
         "CHXR5DriverInterface::Open: Device ID 0x12345678 (at device index 0) is not in list of supported devices"},
        {"index at the limit", "mailbox", 32, false,
         "CHXR5DriverInterface::Open: Requested device index '32' at/past limit of '32'"},
        {"driver version unreadable", "mailbox", 0, true,
         "CHXR5DriverInterface::Open: ReadRegister(kVRegDriverVersion) failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case has a bus, a card and a counting port of its own, so neither a fault nor a
        // count carries over to the next case. The fixture's own bus stays empty in this test.
        CHXR5SimCards bus;
        ASSERT_EQ(bus.Add(CHXR5SimCards::Profile(c.preset)), 0) << bus.bus.error;
        if (c.failVersionRead) {
            // Register 10000 holds the driver version. Only that register fails, so the board ID
            // can still be read and the open gets as far as the version check.
            ASSERT_EQ(bus.Sim(0)->AddFault(kHXR5SimFaultRegister, 10000, EIO, 0), 0u);
        }
        auto counting = std::make_shared<HXR5CountingDevicePort>(bus.port);
        CHXR5WinDriverInterface device(counting);
        EXPECT_FALSE(device.Open(c.index));
        EXPECT_FALSE(device.IsOpen());
        EXPECT_EQ(device.GetDeviceID(), DEVICE_ID_NOTFOUND);
        EXPECT_TRUE(HasReport(catcher, ZOK_DebugSeverity_Error, Upper(&device) + c.text));
        // An index of 32 is turned down before any port call, so even the count of all calls is 0.
        // In the other cases equal opens and closes prove that no handle is left behind.
        if (c.index >= 32) {
            EXPECT_EQ(counting->Calls(), 0u) << "the driver is never asked";
        } else {
            EXPECT_EQ(counting->closes, counting->opens) << "the kernel open is closed again";
        }
    }
}

// Here the card is found on the bus but its handle cannot be opened. The board ID is not known yet
// at that point, so the report can name the card only by the instance ID of its interface member.
TEST_F(DriverInterfaceTest, ADeviceThatWillNotOpenIsReportedByItsInstanceID) {
    AddCard(CHXR5SimCards::Profile("mailbox"));
    HXR5DeviceInterfaceMember member;
    ASSERT_EQ(cards.port->GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, 0, member), 0u);
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultOpen, 0, EBUSY, 0), 0u);
    CHXR5WinDriverInterface device(port);
    EXPECT_FALSE(device.Open(uint16_t(0)));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(HasReport(catcher, ZOK_DebugSeverity_Error,
                          HXR5TransportPrefix(&device) +
                              "CHXR5WinDriverInterface::OpenLocalPhysical: CreateFile failed for '" +
                              member.instanceID + "'"));
    // The open returns before the board ID read, so not one request is sent.
    EXPECT_EQ(port->requests, 0u);
}

// Failure to find a member marks the end of the list, so code that counts the index up until Open
// fails leaves no error in the log. Moving to another index closes the current card first, and a
// failed move does not bring it back.
TEST_F(DriverInterfaceTest, AnIndexPastTheLastCardFailsWithoutAReport) {
    AddCard(CHXR5SimCards::Profile("mailbox"));
    CHXR5WinDriverInterface device(port);
    ASSERT_TRUE(device.Open(uint16_t(0)));
    const size_t reports = Reports(catcher).size();
    EXPECT_FALSE(device.Open(uint16_t(1))) << "the end of the list of cards";
    EXPECT_FALSE(device.IsOpen()) << "the card open at 0 was closed first";
    const std::vector<ZOKReportCatcher::Report> after = Reports(catcher);
    ASSERT_EQ(after.size(), reports + 1) << "only the close of index 0";
    EXPECT_NE(after.back().text.find("Closed deviceID=0x11001400 deviceIndex=0"), std::string::npos);
}

// The ID cached at open is 0x11001400. The register is then changed underneath the open device,
// which shows that GetDeviceID reads it afresh, returns the new value and reports the difference
// from the cached one.
TEST_F(DriverInterfaceTest, DeviceIDIsReadAgainAndAMismatchIsReported) {
    AddCard(CHXR5SimCards::Profile("mailbox"));
    CHXR5WinDriverInterface device(port);
    ASSERT_TRUE(device.Open(uint16_t(0)));
    ASSERT_TRUE(HXR5SimSetRegister(*sim, kRegBoardID, 0x10518400));
    EXPECT_EQ(uint32_t(device.GetDeviceID()), 0x10518400u) << "the value read wins";
    EXPECT_TRUE(HasReport(catcher, ZOK_DebugSeverity_Warning,
                          Upper(&device) + "CHXR5DriverInterface::GetDeviceID: 0x" +
                              HXR5Hex(reinterpret_cast<uintptr_t>(&device), 16) + ":  HXR5DeviceID 0x10518400 (" +
                              HXR5DeviceIDToString(DEVICE_ID_TIBU4, false) +
                              ") read from register 50 doesn't match _boardID 0x11001400 (" +
                              HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false) + ")"));
}

TEST_F(DriverInterfaceTest, ReadRegistersTakesOneMessageOrFallsBackToSingleReads) {
    AddCard(CHXR5SimCards::Profile("mailbox"));
    CHXR5WinDriverInterface device(port);
    // The same empty list is refused on a closed object and accepted on an open one, so the open
    // test comes before the test for an empty list.
    HXR5RegisterInfoList none;
    EXPECT_FALSE(device.ReadRegisters(none)) << "closed";
    ASSERT_TRUE(device.Open(uint16_t(0)));
    uint32_t requests = port->requests;
    EXPECT_TRUE(device.ReadRegisters(none));
    EXPECT_EQ(port->requests, requests) << "an empty list sends nothing";

    ASSERT_EQ(sim->WriteRegister(300, 0x1234), 0u);
    ASSERT_EQ(sim->WriteRegister(301, 0x5678), 0u);
    // The three registers hold different values, so an answer stored in the wrong entry would
    // show.
    HXR5RegisterInfoList list = {HXR5RegisterInfo(kRegBoardID), HXR5RegisterInfo(300), HXR5RegisterInfo(301)};
    requests = port->requests;
    ASSERT_TRUE(device.ReadRegisters(list));
    EXPECT_EQ(port->requests, requests + 1) << "one 'regR' message";
    EXPECT_EQ(list[0].fRegValue, kMailboxCard);
    EXPECT_EQ(list[1].fRegValue, 0x1234u);
    EXPECT_EQ(list[2].fRegValue, 0x5678u);

    // The driver refuses the message: one read per register, never of the flash data register.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultMessage, HXR5_TYPE_READ_REGISTERS, EOPNOTSUPP, 0), 0u);
    // 0xAB is a marker in the entry of the flash data register. The fallback has to step over that
    // entry, so the marker must survive while the entries on both sides of it are filled.
    HXR5RegisterInfoList single = {HXR5RegisterInfo(300), HXR5RegisterInfo(kRegVexoxFlashDOUT, 0xAB),
                                   HXR5RegisterInfo(301)};
    requests = port->requests;
    ASSERT_TRUE(device.ReadRegisters(single));
    // Three requests: the refused message, then one read each for 300 and 301. A fourth would mean
    // that register 61 had been read.
    EXPECT_EQ(port->requests, requests + 3) << "the refused message and two reads";
    EXPECT_EQ(single[0].fRegValue, 0x1234u);
    EXPECT_EQ(single[1].fRegValue, 0xABu) << "register 61 keeps its value";
    EXPECT_EQ(single[2].fRegValue, 0x5678u);

    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, 301, EIO, 0), 0u);
    EXPECT_FALSE(device.ReadRegisters(single)) << "a failed read fails the whole";
}

// The array form fills the caller's entries and names the register that
// could not be read.
TEST_F(DriverInterfaceTest, ReadRegisterArrayFillsTheArrayAndNamesTheFailedRegister) {
    AddCard(CHXR5SimCards::Profile("mailbox"));
    CHXR5WinDriverInterface device(port);
    ASSERT_TRUE(device.Open(uint16_t(0)));
    ASSERT_EQ(sim->WriteRegister(300, 0x1234), 0u);
    ASSERT_EQ(sim->WriteRegister(301, 0x5678), 0u);
    HXR5RegisterInfo array[3] = {HXR5RegisterInfo(kRegBoardID), HXR5RegisterInfo(300), HXR5RegisterInfo(301)};
    // Starts at 0 so that the 0xFFFFFFFF expected below can only have been written by the call.
    // That value means no register failed.
    uint32_t failed = 0;
    ASSERT_TRUE(device.ReadRegisterArray(3, &failed, array));
    EXPECT_EQ(failed, 0xFFFFFFFFu);
    EXPECT_EQ(array[0].fRegValue, kMailboxCard);
    EXPECT_EQ(array[1].fRegValue, 0x1234u);
    EXPECT_EQ(array[2].fRegValue, 0x5678u);

    // A count of zero, no place for the failed register and no array are each refused, even on an
    // open device whose registers can be read.
    EXPECT_FALSE(device.ReadRegisterArray(0, &failed, array));
    EXPECT_FALSE(device.ReadRegisterArray(3, nullptr, array));
    EXPECT_FALSE(device.ReadRegisterArray(3, &failed, nullptr));

    // With the message refused and register 301 unreadable, the read fails
    // there; the entries before it are filled.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultMessage, HXR5_TYPE_READ_REGISTERS, EOPNOTSUPP, 0), 0u);
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, 301, EIO, 0), 0u);
    // Register 300 is read first and filled; 301 then fails and is named in failed. The value of
    // the failed entry is not checked, so callers should not rely on it.
    HXR5RegisterInfo second[2] = {HXR5RegisterInfo(300), HXR5RegisterInfo(301, 7)};
    EXPECT_FALSE(device.ReadRegisterArray(2, &failed, second));
    EXPECT_EQ(failed, 301u);
    EXPECT_EQ(second[0].fRegValue, 0x1234u);
}

TEST_F(DriverInterfaceTest, TimeCodeComesFromTheRegistersTheSourceAndDBBSelect) {
    AddCard(CHXR5SimCards::Profile("mailbox"));
    CHXR5WinDriverInterface device(port);
    ASSERT_TRUE(device.Open(uint16_t(0)));
    // Distinct values in every time-code register.
    for (uint32_t reg : {30u, 31u, 65u, 66u, 110u, 111u, 112u, 113u, 252u, 253u})
        ASSERT_EQ(sim->WriteRegister(reg, 0xC0DE0000 | reg), 0u);
    // Writes to the simulated card directly, so each case sets up its registers without going
    // through the device under test.
    auto set = [&](uint32_t reg, uint32_t value) { ASSERT_EQ(sim->WriteRegister(reg, value), 0u); };
    // The source and input registers choose the group of registers, and the DBB register with the
    // caller's DBB chooses between RP188 and embedded LTC inside it. The first input has its DBB
    // in register 29, the second in 64. The low and high words are neighbours, so only the low one
    // is named.
    struct Case {
        const char* what;
        uint32_t source;  // 10165
        uint32_t input;   // 10020
        uint32_t dbb;     // the DBB register's value
        uint32_t callerDBB;
        bool ok;
        uint32_t low;  // register expected as the low word
    };
    // Bit 16 of the DBB must be set for any time code to be taken, and bit 18 says that embedded
    // LTC is there. The low bits set to 3 make a DBB with frames received; left at 0, none were.
    const uint32_t kValid = 1u << 16;
    const uint32_t kLTC = 1u << 18;
    // In the case of embedded LTC on the first input, the DBB is 0x10000 + 0x40000 + 3 = 0x50003
    // and the caller asks with 0xFFFFFFFF. Registers 110 and 111 are read, so the expected words
    // are 0xC0DE006E and 0xC0DE006F. Without bit 18 the same request fails instead of falling back
    // to RP188.
    const Case cases[] = {
        {"no frames received, caller asks 0: RP188", 0, 0, kValid, 0, true, 30},
        {"no frames received, caller asks else", 0, 0, kValid, 5, false, 0},
        {"DBB not valid", 0, 0, 3, 1, false, 0},
        {"frames received, caller asks RP188", 0, 0, kValid | 3, 2, true, 30},
        {"frames received, embedded LTC", 0, 0, kValid | kLTC | 3, 0xFFFFFFFF, true, 110},
        {"frames received, no embedded LTC", 0, 0, kValid | 3, 0xFFFFFFFF, false, 0},
        {"second input: RP188", 0, 1, kValid | 3, 1, true, 65},
        {"second input: embedded LTC", 0, 1, kValid | kLTC | 3, 0, true, 252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(10165, c.source);
        set(10020, c.input);
        set(c.input == 1 ? 64 : 29, c.dbb);
        // fDBB works in both directions: it goes in as the caller's choice and comes back as the
        // value of the DBB register. It therefore has to be set anew for each case.
        HXR5RP188 timecode(c.callerDBB, 0, 0);
        ASSERT_EQ(device.ReadRP188Registers(0, &timecode), c.ok);
        // After a refusal the contents of timecode are not checked; only the result counts.
        if (!c.ok)
            continue;
        EXPECT_EQ(timecode.fDBB, c.dbb);
        EXPECT_EQ(timecode.fLow, 0xC0DE0000 | c.low);
        EXPECT_EQ(timecode.fHigh, 0xC0DE0000 | (c.low + 1));
    }

    // Analog LTC: the DBB says whether bit 17 of the status register is set.
    set(10165, 254);
    // With source 254 the DBB is built and not read: 254 is 0xFE, which lands in the top byte as
    // 0xFE000000. The lower bits are 0 here, and the time code comes from registers 112 and 113.
    HXR5RP188 analog;
    ASSERT_TRUE(device.ReadRP188Registers(0, &analog));
    EXPECT_EQ(analog, HXR5RP188(0xFE000000, 0xC0DE0000 | 112, 0xC0DE0000 | 113));
    EXPECT_FALSE(device.ReadRP188Registers(0, nullptr));
}

TEST_F(DriverInterfaceTest, TimeCodeThatKeepsChangingGivesUpAfterAFewTries) {
    AddCard(CHXR5SimCards::Profile("mailbox"));
    CHXR5WinDriverInterface device(port);
    ASSERT_TRUE(device.Open(uint16_t(0)));
    // Valid, with no frames received. Together with a caller's DBB of 0 this selects RP188 from
    // registers 30 and 31, the first case of the table in the test above.
    ASSERT_EQ(sim->WriteRegister(29, (1u << 16)), 0u);
    // Every read of the low word answers a new value, as a running time code between two reads.
    uint32_t lowReads = 0;
    // Only reads of register 30 are altered, so the DBB and the high word stay steady and the low
    // word alone keeps the read from settling. The hook runs on the reply, after the card has
    // answered.
    port->onReply = [&](uint32_t code, void* reply) {
        auto* record = static_cast<HXR5RegisterIoctl*>(reply);
        if (code == HXR5IoctlControlCode(kHXR5IoctlRegister) && record->registerNumber == 30 &&
            record->header.flags == HXR5IoctlHeader::kFlagGet)
            record->value = ++lowReads;
    };
    HXR5RP188 timecode(0, 0, 0);
    EXPECT_FALSE(device.ReadRP188Registers(0, &timecode));
    // One first read, then one more for each try. None equals the read before it, so the call
    // fails once the tries are used up instead of looping for as long as the time code runs.
    EXPECT_EQ(lowReads, 1 + CHXR5DriverInterface::kRP188ReadTries) << "bounded";
    // The hook must be removed before the test ends: it holds lowReads by reference, while port
    // and device both outlive that variable. Without the hook, register 30 answers the same value
    // each time.
    port->onReply = nullptr;
    // The DBB is set back to 0 because it selects the time code on the way in, and the failed call
    // may have changed it.
    timecode = HXR5RP188(0, 0, 0);
    EXPECT_TRUE(device.ReadRP188Registers(0, &timecode)) << "a steady value is taken";
}

// Three kinds of device decide readiness in different ways. Each part has its own bus, and
// registers are changed while the device stays open, so a new answer proves that the state is read
// on each call and not remembered from the open.
TEST_F(DriverInterfaceTest, ReadinessFollowsTheDevicesReadyRegisters) {
    {  // IP video device: ready registers, and the valid register when asked.
        CHXR5SimCards bus;
        ASSERT_EQ(bus.Add(CHXR5SimCards::Profile("ip-video")), 0) << bus.bus.error;
        CHXR5WinDriverInterface device(bus.port);
        ASSERT_TRUE(device.Open(uint16_t(0)));
        EXPECT_TRUE(device.IsDeviceReady(true));
        // A value of 3 here spoils only validity: the answer turns false when validity is asked
        // for and stays true when it is not.
        ASSERT_TRUE(HXR5SimSetRegister(*bus.Sim(0), 0x4000C, 3));
        EXPECT_FALSE(device.IsDeviceReady(true));
        EXPECT_TRUE(device.IsDeviceReady(false));
        // Now the state itself is too low. That fails even without asking for validity, since
        // readiness comes first.
        ASSERT_TRUE(HXR5SimSetRegister(*bus.Sim(0), 0x40004, 1));
        EXPECT_FALSE(device.IsDeviceReady(false)) << "state must be above 1";
    }
    {  // A device with the ready register.
        CHXR5SimCards bus;
        ASSERT_EQ(bus.Add(CHXR5SimCards::Profile("mailbox")), 0) << bus.bus.error;
        CHXR5WinDriverInterface device(bus.port);
        ASSERT_TRUE(device.Open(uint16_t(0)));
        EXPECT_TRUE(device.IsDeviceReady());
        // On this device a zero in the ready register is enough to make it not ready.
        ASSERT_TRUE(HXR5SimSetRegister(*bus.Sim(0), kRegReserved83, 0));
        EXPECT_FALSE(device.IsDeviceReady());
        EXPECT_FALSE(device.IsIPDeviceReady());
    }
    {  // Any other device is ready.
        CHXR5SimCards bus;
        ASSERT_EQ(bus.Add(CHXR5SimCards::Profile("legacy")), 0) << bus.bus.error;
        CHXR5WinDriverInterface device(bus.port);
        ASSERT_TRUE(device.Open(uint16_t(0)));
        // This device has neither kind of ready register. Asking for validity must not make it
        // fail, so IsIPDeviceValid also answers true for a device that has no IP video.
        EXPECT_TRUE(device.IsDeviceReady(true));
        EXPECT_TRUE(device.IsIPDeviceValid());
    }
}

// StartRecordRegisterWrites(true) keeps writes from the driver, and with false they are both
// recorded and sent. Starting again while a recording runs is refused, so the first mode stays in
// force until StopRecordRegisterWrites.
TEST_F(DriverInterfaceTest, RecordedWritesWithSkipWritesNeverReachTheDriver) {
    AddCard(CHXR5SimCards::Profile("mailbox"));
    CHXR5WinDriverInterface device(port);
    ASSERT_TRUE(device.Open(uint16_t(0)));
    ASSERT_TRUE(device.StartRecordRegisterWrites(true));
    EXPECT_FALSE(device.StartRecordRegisterWrites(false)) << "already recording";
    const uint32_t requests = port->requests;
    // The record keeps the four arguments as given. The value stays 0x5 and is not turned into the
    // 0x50 that a shift of 4 under mask 0xF0 would produce, so replaying the entry needs its mask
    // and shift too.
    EXPECT_TRUE(device.WriteRegister(300, 0x5, 0xF0, 4));
    EXPECT_EQ(port->requests, requests) << "recorded only";
    EXPECT_EQ(SimValue(300), 0u);
    // The largest shift is 31. The shift is checked before the write is recorded, so a bad write
    // fails in this mode as well, and the list below holds just one entry.
    EXPECT_FALSE(device.WriteRegister(300, 1, 0xFFFFFFFF, 32)) << "a bad shift is not recorded";
    EXPECT_TRUE(device.StopRecordRegisterWrites());
    HXR5RegisterInfoList writes;
    ASSERT_TRUE(device.GetRecordedRegisterWrites(writes));
    EXPECT_EQ(writes, HXR5RegisterInfoList({HXR5RegisterInfo(300, 0x5, 0xF0, 4)})) << "the record stays after stop";

    // Recording without skip-writes records and sends; a paused record takes nothing.
    ASSERT_TRUE(device.StartRecordRegisterWrites(false));
    EXPECT_EQ(device.GetNumRecordedRegisterWrites(), 0u) << "a start clears the record";
    EXPECT_TRUE(device.WriteRegister(301, 7));
    // A pause suspends the record, not the writes: register 302 still gets its 8 but leaves no
    // entry. Pausing twice or resuming twice returns false.
    EXPECT_TRUE(device.PauseRecordRegisterWrites());
    EXPECT_FALSE(device.PauseRecordRegisterWrites());
    EXPECT_TRUE(device.WriteRegister(302, 8));
    EXPECT_TRUE(device.ResumeRecordRegisterWrites());
    EXPECT_FALSE(device.ResumeRecordRegisterWrites());
    EXPECT_TRUE(device.IsRecordingRegisterWrites());
    // The record can be read while the recording is still on; no stop is needed first.
    ASSERT_TRUE(device.GetRecordedRegisterWrites(writes));
    EXPECT_EQ(writes, HXR5RegisterInfoList({HXR5RegisterInfo(301, 7)}));
    EXPECT_EQ(SimValue(301), 7u);
    EXPECT_EQ(SimValue(302), 8u);
}

// Uses the plain base class without a port or a card. Subscriptions and event counts are kept in
// the object itself, so they work although nothing was ever opened.
TEST_F(DriverInterfaceTest, EventBookkeepingPerInterruptKind) {
    CHXR5DriverInterface device;
    const auto kInput2 = HXR5InterruptKind(3);
    const auto kPastLast = HXR5InterruptKind(41);
    // 99 is a marker: it shows that ConfigureSubscription writes the handle even when
    // unsubscribing.
    CHXR5DriverInterface::EventHandle event = 99;
    ASSERT_TRUE(device.SetInterruptEventCount(kInput2, 5));
    ASSERT_TRUE(device.ConfigureSubscription(false, kInput2, event));
    EXPECT_EQ(event, 0u) << "the kind's handle";
    uint32_t count = 0;
    ASSERT_TRUE(device.GetInterruptEventCount(kInput2, count));
    EXPECT_EQ(count, 5u) << "unsubscribing keeps the count";
    ASSERT_TRUE(device.ConfigureSubscription(true, kInput2, event));
    ASSERT_TRUE(device.GetInterruptEventCount(kInput2, count));
    EXPECT_EQ(count, 0u) << "subscribing resets it";
    EXPECT_TRUE(HasReport(catcher, ZOK_DebugSeverity_Debug,
                          Upper(&device) +
                              "CHXR5DriverInterface::ConfigureSubscription: Subscribing 'eInput2' (3), event "
                              "counter reset"));

    // Kind 41 lies past the last one. Each call has to refuse it before using it as an index, and
    // GetInterruptEvent, which has no bool to return, answers 0.
    EXPECT_FALSE(device.ConfigureSubscription(true, kPastLast, event));
    EXPECT_FALSE(device.SetInterruptEventCount(kPastLast, 1));
    EXPECT_FALSE(device.GetInterruptEventCount(kPastLast, count));
    EXPECT_EQ(device.GetInterruptEvent(kPastLast), 0u);
    EXPECT_FALSE(device.GetInterruptCount(kInput2, static_cast<uint32_t*>(nullptr)));
    // GetInterruptCount is not GetInterruptEventCount: for the same valid kind it fails here,
    // where there is no device. It also clears the caller's value, so the 7 must not survive.
    count = 7;
    EXPECT_FALSE(device.GetInterruptCount(kInput2, &count));
    EXPECT_EQ(count, 0u);
}

}  // namespace
