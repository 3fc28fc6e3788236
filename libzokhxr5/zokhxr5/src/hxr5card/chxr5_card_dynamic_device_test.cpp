// Dynamic reconfiguration on a simulated card whose design (design ID 3,
// version 1, bitfile ID 3: TIBU5_2X4K) takes partial bitstreams: the
// loadable devices of a catalogue, the switch by a clear and a partial
// bitstream and its counts, the newest partial version, the design values
// from the status words, and the refusals that leave the card as it was.
#include <gtest/gtest.h>

#include "chxr5_bitfile.h"
#include "chxr5_bitfile_manager.h"
#include "chxr5_card_test_support.h"
#include "hxr5_bitfile_test_support.h"
#include "hxr5_hex.h"
#include "zok_report_catcher_test_support.h"

namespace {

constexpr uint32_t kBaseDevice = 0x10798403;  // DEVICE_ID_TIBU5_2X4K
constexpr uint32_t kOE1 = 0x10798405;         // DEVICE_ID_TIBU5_OE1: bitfile ID 5
constexpr uint32_t kOE2 = 0x10798406;         // DEVICE_ID_TIBU5_OE2: bitfile ID 6
constexpr uint32_t kOE3 = 0x10798407;         // DEVICE_ID_TIBU5_OE3: bitfile ID 7
const std::string kLoadPrefix = "CHXR5Card::LoadDynamicDevice: ";

class CHXR5CardDynamicDeviceTest : public CHXR5CardFixture {
public:
    // Takes the base device's profile and gives it a design UserID, which is what makes the card
    // reconfigurable. The plain card in the last test has the same device ID without one.
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options = CHXR5SimCards::Profile("0x10798403");
        options.designUserID = 0x03010300;
        return options;
    }
    void SetUp() override {
        CHXR5CardFixture::SetUp();
        // The catalogue belongs to the process and outlives a test, so it is emptied here and
        // again in TearDown; entries left over would change the loadable devices of the next test.
        CHXR5BitfileManager::Instance().Clear();
        ASSERT_TRUE(reports.Ready());
        reports.Enable(ZOK_DebugUnit_Firmware);
    }
    void TearDown() override {
        CHXR5BitfileManager::Instance().Clear();
        CHXR5CardFixture::TearDown();
    }

    // Catalogues a bitstream of the role for the UserID; a partial one's
    // configuration data carries the UserID, as the card checks.
    void Add(const std::string& role, uint32_t userID, uint32_t programLength = 640, bool userAccess = true) {
        HXR5BitTestImage image;
        // The device comes from the top byte and the bitfile byte: 0x03010501 gives design 3 and
        // bitfile 5, which is kOE1.
        const HXR5DeviceID device = CHXR5Bitfile::DeviceIDForBitfileIDs(userID >> 24, (userID >> 8) & 0xFF);
        image.design = CHXR5Bitfile::DesignNameForDeviceID(device) + ";UserID=0x" + HXR5Hex(userID, 8) + ";" + role;
        image.programLength = programLength;
        // Zero leaves the configuration data without its UserID, which the card refuses when the
        // bitstream is written, though the file can still be catalogued.
        image.userAccess = userAccess ? userID : 0;
        // The counter gives each file its own name, so a second bitstream in one test does not
        // overwrite the first.
        const std::string name = "b" + std::to_string(files++) + ".bit";
        ASSERT_TRUE(card->AddBitfile(dir.WriteBitfile(name, image))) << image.design;
    }
    bool Logged(const std::string& text) const { return reports.Count(kLoadPrefix + text) > 0; }
    // Byte counts of the bitstream loads the driver took since the mark, with their flags.
    std::vector<std::pair<uint32_t, uint32_t>> Loads(uint64_t mark) {
        std::vector<std::pair<uint32_t, uint32_t>> loads;
        // Status queries use the same message type as loads, so bit 0 of the flags word picks out
        // the loads; failed ones are dropped. Each pair holds the flags first and the byte count
        // second.
        for (const HXR5SimTraceEntry& e : TraceSince(mark))
            if (e.detail == HXR5_TYPE_BITSTREAM && (HXR5SimTraceWord(e, 56) & 1) && e.error == 0)
                loads.push_back({HXR5SimTraceWord(e, 56), HXR5SimTraceWord(e, 40)});
        return loads;
    }
    // The card exactly as it started.
    void ExpectUntouched() {
        EXPECT_EQ(SimRegister(kRegBoardID), kBaseDevice);
        EXPECT_EQ(SimRegister(kVRegDynFirmwareUpdateCounts), 0u);
        EXPECT_FALSE(card->HasLoadedDynamicFirmware());
    }

    HXR5ScratchFolder dir;
    ZOKReportCatcher reports;
    int files = 0;
};

TEST_F(CHXR5CardDynamicDeviceTest, SwitchesToALoadableDeviceWithAClearAndAPartialBitstream) {
    EXPECT_TRUE(card->IsReconfigurable());
    EXPECT_FALSE(card->HasLoadedDynamicFirmware());
    EXPECT_EQ(card->GetBaseFirmwareDeviceID(), HXR5DeviceID(kBaseDevice));
    // The lengths 700 and 800 differ from the default 640 so that the trace below shows which
    // bitstream was written.
    Add("CLEAR=TRUE", 0x03010300, 700);
    Add("PARTIAL=TRUE", 0x03010501, 800);
    Add("PARTIAL=TRUE", 0x03010701);
    Add("PARTIAL=TRUE", 0x03020601);  // another design version: not offered
    // The list follows the order of the set, by device ID, and not the order of adding. The
    // running device is missing because it has just a clear bitstream.
    EXPECT_EQ(card->GetLoadableDeviceList(), (std::vector<HXR5DeviceID>{HXR5DeviceID(kOE1), HXR5DeviceID(kOE3)}));
    EXPECT_FALSE(card->IsLoadableDevice(HXR5DeviceID(kOE2)));

    const std::string name = card->GetDisplayName();
    const uint64_t mark = TraceMark();
    ASSERT_TRUE(card->LoadDynamicDevice(HXR5DeviceID(kOE1)));
    // Flags 7 belong to the clear load and 5 to the partial one, and their order is part of the
    // check.
    EXPECT_EQ(Loads(mark), (std::vector<std::pair<uint32_t, uint32_t>>{{7, 700}, {5, 800}}));
    EXPECT_EQ(card->GetDeviceID(), HXR5DeviceID(kOE1));
    EXPECT_EQ(SimRegister(kVRegDynFirmwareUpdateCounts), 0x00020002u) << "two attempts, two successes";
    EXPECT_TRUE(card->HasLoadedDynamicFirmware());
    // The base device ID stays that of the starting design, while GetDeviceID already names the
    // new one.
    EXPECT_EQ(card->GetBaseFirmwareDeviceID(), HXR5DeviceID(kBaseDevice));
    EXPECT_TRUE(Logged(name + " dynamically changed to '" + HXR5DeviceIDToString(HXR5DeviceID(kOE1), false) +
                       "' (0x10798405)"));
}

TEST_F(CHXR5CardDynamicDeviceTest, RefusedTargetsLeaveTheCardAsItWas) {
    Add("PARTIAL=TRUE", 0x03010501);
    EXPECT_TRUE(card->GetLoadableDeviceList().empty()) << "no clear bitstream of the running design";
    // Taken before the first attempt, so that the check for no loads at the end covers all four
    // refused targets.
    const uint64_t mark = TraceMark();
    const std::string name = card->GetDisplayName();
    EXPECT_FALSE(card->LoadDynamicDevice(HXR5DeviceID(kOE1)));
    EXPECT_TRUE(Logged("Device 0x10798405 is not loadable on " + name));
    Add("CLEAR=TRUE", 0x03010300);
    // An uncatalogued device, the not-found ID and the running device itself, which has no partial
    // bitstream to load.
    for (const uint32_t target : {kOE2, 0xFFFFFFFFu, kBaseDevice}) {
        EXPECT_FALSE(card->LoadDynamicDevice(HXR5DeviceID(target))) << std::hex << target;
        EXPECT_TRUE(Logged("Device " + HXR5Hex8(target) + " is not loadable on " + name));
    }
    EXPECT_TRUE(Loads(mark).empty());
    ExpectUntouched();
}

TEST_F(CHXR5CardDynamicDeviceTest, TheNewestPartialVersionIsWritten) {
    Add("CLEAR=TRUE", 0x03010300);
    Add("PARTIAL=TRUE", 0x03010701, 900);
    Add("PARTIAL=TRUE", 0x03010704, 1000);
    const uint64_t mark = TraceMark();
    ASSERT_TRUE(card->LoadDynamicDevice(HXR5DeviceID(kOE3)));
    // Versions 1 and 4 share bitfile ID 7 and so are one loadable device; the 1000 bytes show that
    // version 4 was written.
    EXPECT_EQ(Loads(mark).back(), (std::pair<uint32_t, uint32_t>{5, 1000}));
    EXPECT_EQ(SimRegister(kRegFirmwareUserID), 0x03010704u);
}

TEST_F(CHXR5CardDynamicDeviceTest, WithoutAUserIDTheStatusWordNamesTheDesignAndTheNewestClearIsTaken) {
    // Makes CurrentDesignValues fall back to the status word, with any bitfile version. Version 2
    // of the clear bitstream, 760 bytes, is then taken, where the UserID would have asked for
    // version 0 with its 700.
    SetSimRegister(kRegFirmwareUserID, 0);
    Add("CLEAR=TRUE", 0x03010300, 700);
    Add("CLEAR=TRUE", 0x03010302, 760);
    Add("PARTIAL=TRUE", 0x03010501, 800);
    const uint64_t mark = TraceMark();
    ASSERT_TRUE(card->LoadDynamicDevice(HXR5DeviceID(kOE1)));
    EXPECT_EQ(Loads(mark).front(), (std::pair<uint32_t, uint32_t>{7, 760}));
}

TEST_F(CHXR5CardDynamicDeviceTest, FailuresOfTheDesignAndOfTheWritesAreReported) {
    const std::string name = card->GetDisplayName();
    Add("CLEAR=TRUE", 0x03010300);
    // The file passes the catalogue and both lookups, so the failure comes only at the second
    // write, after the clear bitstream has gone in.
    Add("PARTIAL=TRUE", 0x03010501, 640, false);  // the card refuses data without its UserID
    EXPECT_FALSE(card->LoadDynamicDevice(HXR5DeviceID(kOE1)));
    EXPECT_TRUE(Logged("BitstreamWrite failed writing 'partial' bitstream for " + name));
    EXPECT_EQ(SimRegister(kVRegDynFirmwareUpdateCounts), 0x00020001u) << "the clear one stays written";
    EXPECT_EQ(SimRegister(kRegBoardID), kBaseDevice);

    // Makes all bitstream messages fail, the status query among them, so the attempt ends before
    // the catalogue is asked.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultMessage, HXR5_TYPE_BITSTREAM, EIO, 0), 0u);
    EXPECT_FALSE(card->LoadDynamicDevice(HXR5DeviceID(kOE1)));
    EXPECT_TRUE(Logged("Unable to read current bitstream status for " + name));
    EXPECT_FALSE(card->IsReconfigurable());
    sim->ClearFaults();

    SetSimRegister(kRegFirmwareUserID, 0);
    {
        // The shared state of the simulated card is changed directly here, so its guard is held,
        // and only for this block.
        HXR5SimCard::Guard guard(*sim);
        // The word is not 0 and so passes the check for a zero bitstream version, but its top byte
        // is, which leads to the design ID check. The UserID register was zeroed above to make the
        // status word count.
        sim->Shared().design.userID = 0x00010000;  // version 1 of design 0
    }
    EXPECT_FALSE(card->LoadDynamicDevice(HXR5DeviceID(kOE1)));
    EXPECT_TRUE(Logged("Current design ID is zero for " + name));
    EXPECT_TRUE(card->GetLoadableDeviceList().empty());
}

TEST(CHXR5CardDynamicDevice, ACardWithoutSuchADesignIsNotReconfigurable) {
    CHXR5SimulatedCard plain("0x10798403");
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    reports.Enable(ZOK_DebugUnit_Firmware);
    EXPECT_FALSE(plain.card->IsReconfigurable());
    EXPECT_EQ(plain.card->GetBaseFirmwareDeviceID(), DEVICE_ID_NOTFOUND);
    EXPECT_FALSE(plain.card->LoadDynamicDevice(HXR5DeviceID(kOE1)));
    // Exactly one report, since IsReconfigurable and GetBaseFirmwareDeviceID, called before,
    // report nothing themselves.
    EXPECT_EQ(reports.Count(kLoadPrefix + "Bitstream version is zero for " + plain.card->GetDisplayName()), 1);
    // Never opened, so it fails at the first check, before a device ID or name is asked for.
    CHXR5Card closed;
    EXPECT_FALSE(closed.LoadDynamicDevice(HXR5DeviceID(kOE1)));
    EXPECT_EQ(reports.Count(kLoadPrefix + "Device not open"), 1);
    EXPECT_TRUE(closed.GetLoadableDeviceSet().empty());
}

}  // namespace
