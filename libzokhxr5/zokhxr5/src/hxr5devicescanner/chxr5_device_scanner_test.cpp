// The device scanner on simulated cards reached through the default device
// port or one handed to it: the list it builds (gaps, devices that read as
// not found or do not open), the records' identity and audio parts, and the
// lookups that open a card.
#include "chxr5_device_scanner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_ioctl_header.h"
#include "hxr5_register_ioctl.h"
#include "hxr5_register_numbers.h"

namespace {

// Cards on a bus of the test's own, which the default port reaches.
class ScannerTest : public ::testing::Test {
public:
    // Scans without a port of their own go through the default port, so each test first puts its
    // simulated bus there.
    void SetUp() override { HXR5DevicePort::SetDefault(cards.port); }
    // The cards go away with the fixture, so the default must not stay on their port.
    void TearDown() override { HXR5DevicePort::SetDefault(nullptr); }

    // Slots are numbered from 0 in the order of these calls, which is the index the tests expect.
    // A failed ASSERT returns only from this helper: the test is marked as failed, but its next
    // line still runs.
    void Add(const std::string& preset, const std::string& serial = "") {
        ASSERT_GE(cards.Add(CHXR5SimCards::Profile(preset, serial)), 0) << cards.bus.error;
    }
    // The slot must have been filled by Add before, since the simulated card is dereferenced. A
    // value set here shows in the list only after another scan.
    void Set(uint32_t slot, uint32_t number, uint32_t value) {
        ASSERT_TRUE(HXR5SimSetRegister(*cards.Sim(slot), number, value));
    }
    // Scans once through the default port, then collects the records with rescanning switched off,
    // so that all of them come from the same scan.
    std::vector<HXR5DeviceInfo> List() {
        CHXR5DeviceScanner::ScanHardware();
        std::vector<HXR5DeviceInfo> list;
        // The bound lies well above the largest list built here (12 cards), so a record stored
        // past the reported count would be collected too and fail the size check.
        for (uint32_t i = 0; i < 40; ++i) {
            HXR5DeviceInfo info;
            if (CHXR5DeviceScanner::GetDeviceInfoAtIndex(i, info, false))
                list.push_back(info);
        }
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns a list.
        EXPECT_EQ(list.size(), CHXR5DeviceScanner::GetNumDevices());
        return list;
    }

    CHXR5SimCards cards;
};

// The scanner's display name is this text followed by " - " and the device index, which is how the
// tests build the names they expect.
std::string Model(HXR5DeviceID id) { return HXR5DeviceIDToString(id, false); }

// The first known device for which the predicate holds.
template <typename Predicate>
HXR5DeviceID FirstDevice(Predicate predicate) {
    // The software ID is passed over because it marks virtual devices, which have no card to
    // simulate.
    for (size_t i = 0; i < kHXR5NumKnownDeviceIDs; ++i)
        if (kHXR5KnownDeviceIDs[i] != DEVICE_ID_SOFTWARE && predicate(kHXR5KnownDeviceIDs[i]))
            return kHXR5KnownDeviceIDs[i];
    // Callers must check for this value before they build a card from the result.
    return DEVICE_ID_NOTFOUND;
}

// A question the library does not answer counts as "no", so a predicate can ask about any device.
bool Feature(HXR5DeviceID id, HXR5FeatureID feature) {
    bool value = false;
    return HXR5DeviceGetBoolParam(id, feature, false, value) && value;
}

// Gives 0 both for a count of zero and for a quantity that is not answered for the device.
uint32_t Quantity(HXR5DeviceID id, HXR5QuantityID quantity) {
    uint32_t value = 0;
    return HXR5DeviceGetNumericParam(id, quantity, false, value) ? value : 0;
}

// Turns a device ID into a preset name such as "0x10710800". That takes ten characters and the
// terminator, so 16 bytes are enough.
std::string Hex(HXR5DeviceID id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", uint32_t(id));
    return text;
}

// The device index of an unfilled record is 0, which is also the index of a real first card. Only
// the ID of 0xFFFFFFFF tells the two apart.
TEST(DeviceInfo, DefaultRecordAndCopies) {
    HXR5DeviceInfo info;
    EXPECT_EQ(uint32_t(info.deviceID), 0xFFFFFFFFu);
    EXPECT_EQ(info.deviceIndex, 0u);
    EXPECT_TRUE(info.serialNumber.empty() && info.displayName.empty() && info.url.empty() && info.virtualName.empty());
    EXPECT_TRUE(info.audioSampleRates.empty() && info.audioSources.empty() && info.audioOutputs.empty());
    EXPECT_FALSE(info.hasLUT || info.hasCSC || info.isVirtual || info.has3GSDIOutput || info.hasLTCInputs);
    info.serialNumber = "ABC";
    info.audioSampleRates = {48000};
    HXR5DeviceInfo copy(info);
    copy.serialNumber += "D";
    EXPECT_EQ(info.serialNumber, "ABC");
    // Written as info = info, the self-assignment can draw a compiler warning; through a reference
    // it tests the same operator.
    HXR5DeviceInfo& self = info;
    info = self;
    EXPECT_EQ(info.serialNumber, "ABC");
    EXPECT_EQ(info.audioSampleRates, std::vector<uint32_t>({48000}));
}

TEST_F(ScannerTest, ListsCardsInIndexOrderWithTheirIdentity) {
    Add("mailbox", "QX0001ZOK0000042");
    Add("legacy", "AB123456");
    const std::vector<HXR5DeviceInfo> list = List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(uint32_t(list[0].deviceID), 0x11001400u);
    EXPECT_EQ(list[0].deviceIndex, 0u);
    EXPECT_EQ(list[0].serialNumber, "QX0001ZOK0000042");
    EXPECT_EQ(list[0].displayName, Model(DEVICE_ID_TIBUIP_25G) + " - 0");
    EXPECT_EQ(uint32_t(list[1].deviceID), 0x10266400u);
    EXPECT_EQ(list[1].deviceIndex, 1u);
    EXPECT_EQ(list[1].displayName, Model(DEVICE_ID_TIBUWQI) + " - 1");
    EXPECT_FALSE(list[0].isVirtual);
    // The video part comes from the card's answers.
    EXPECT_EQ(list[0].countSDIInputs, Quantity(DEVICE_ID_TIBUIP_25G, kCountSDIInputs));
    EXPECT_EQ(list[0].hasCSC, Feature(DEVICE_ID_TIBUIP_25G, kFeatureCSC));
    EXPECT_EQ(list[1].countSDIOutputs, Quantity(DEVICE_ID_TIBUWQI, kCountSDIOutputs));
    // The record keeps only whether there are LTC outputs, so the count is reduced to zero or not
    // zero before comparing.
    EXPECT_EQ(list[1].hasLTCOutputs, Quantity(DEVICE_ID_TIBUWQI, kCountLTCOutputs) != 0);
}

// Reduces a list to its device indexes, so that a card left out shows as a jump: {0, 1, 3} means
// that index 2 is missing.
std::vector<uint32_t> Indexes(const std::vector<HXR5DeviceInfo>& list) {
    std::vector<uint32_t> indexes;
    for (const HXR5DeviceInfo& info : list)
        indexes.push_back(info.deviceIndex);
    return indexes;
}

// A port whose driver lists no device at one index (a gap in its list),
// those behind it listed still.
class GapPort : public HXR5CountingDevicePort {
public:
    GapPort(std::shared_ptr<HXR5DevicePort> inner, uint32_t gap) : HXR5CountingDevicePort(std::move(inner)), gap(gap) {}
    uint32_t GetInterfaceMember(const HXR5Guid& guid, uint32_t index, HXR5DeviceInterfaceMember& member) override {
        // ENOENT stands for "no device at this index". The inner port is not asked and the member
        // stays as it was. With a gap of 2, index 3 would still be answered, which lets the test
        // see whether the scan goes on to it.
        return index == gap ? ENOENT : HXR5CountingDevicePort::GetInterfaceMember(guid, index, member);
    }
    const uint32_t gap;
};

// A device that the driver lists but that does not open (its opens fail, its
// object is cut short) is its own trouble: it is left out, named with the
// port's error, and the cards behind it are listed all the same. The list
// ends at the first index the driver lists no device at.
TEST_F(ScannerTest, ADeviceThatDoesNotOpenIsLeftOutAndTheListEndsAtAGap) {
    Add("mailbox");
    Add("legacy");
    Add("flash-header");
    Add("legacy");
    // Asks the cards' port directly, so the expected instance ID does not depend on which port is
    // the default at that moment.
    const auto member = [&](uint32_t index) {
        HXR5DeviceInterfaceMember m;
        EXPECT_EQ(cards.port->GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, index, m), 0u);
        return m.instanceID;
    };
    // The driver still lists the third card and only its open fails, with the error that must turn
    // up in the unreadable record below.
    ASSERT_EQ(cards.Sim(2)->AddFault(kHXR5SimFaultOpen, 0, ENXIO, 0), 0u);
    EXPECT_EQ(Indexes(List()), std::vector<uint32_t>({0, 1, 3})) << "the card behind index 2 is listed";
    EXPECT_EQ(CHXR5DeviceScanner::GetUnreadableDevices(),
              std::vector<HXR5UnreadableDevice>({{2, member(2), uint32_t(ENXIO)}}));
    // With the fault gone, the next scan must list the card again and drop its entry, so the
    // unreadable devices are those of the latest scan only.
    cards.Sim(2)->ClearFaults();
    EXPECT_EQ(List().size(), 4u);
    EXPECT_TRUE(CHXR5DeviceScanner::GetUnreadableDevices().empty());

    // A gap in the driver's list ends it.
    HXR5DevicePort::SetDefault(std::make_shared<GapPort>(cards.port, 2));
    // Card 3 exists and would open, but is not reached. Unlike a failed open, the gap leaves no
    // unreadable entry.
    EXPECT_EQ(Indexes(List()), std::vector<uint32_t>({0, 1}));
    EXPECT_TRUE(CHXR5DeviceScanner::GetUnreadableDevices().empty());
    HXR5DevicePort::SetDefault(cards.port);

    // The first card's object cut short: the three behind it are listed.
    ASSERT_EQ(cards.bus.CutShort(0, 4096), 0);
    // The remaining cards keep the driver's indexes 1 to 3 and are not renumbered from 0, because
    // the index is what a later open needs.
    EXPECT_EQ(Indexes(List()), std::vector<uint32_t>({1, 2, 3}));
    EXPECT_EQ(CHXR5DeviceScanner::GetUnreadableDevices(),
              std::vector<HXR5UnreadableDevice>({{0, member(0), uint32_t(EBADMSG)}}));

    // A machine without cards lists none, and the list is replaced whole.
    CHXR5SimCards empty;
    // The scans before left three records, so an empty result shows that nothing of them is
    // carried over.
    HXR5DevicePort::SetDefault(empty.port);
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(CHXR5DeviceScanner::GetUnreadableDevices().empty());
    HXR5DeviceInfo info;
    EXPECT_FALSE(CHXR5DeviceScanner::GetDeviceInfoAtIndex(0, info, false));
    // The record still holds its default ID, so a failed query writes nothing into the caller's
    // record.
    EXPECT_EQ(uint32_t(info.deviceID), 0xFFFFFFFFu) << "untouched";
}

// A port whose card in one slot answers its board ID only at the open; every
// later read of register 50 on that handle gives 0xFFFFFFFF.
class LostIDPort : public HXR5CountingDevicePort {
public:
    // Picks its card by device path, since a path is all that an open is given.
    LostIDPort(std::shared_ptr<HXR5DevicePort> inner, std::string path)
        : HXR5CountingDevicePort(std::move(inner)), path(std::move(path)) {}
    uint32_t Open(const std::string& devicePath, bool shared, Handle& handle) override {
        // The inner port is called before the lock is taken, so the lock covers only the map and
        // is not held during an open.
        const uint32_t error = HXR5CountingDevicePort::Open(devicePath, shared, handle);
        std::lock_guard<std::mutex> guard(lock);
        // Counting starts at 0 with each open, also when a handle value comes back after a close.
        if (error == 0 && devicePath == path)
            reads[handle] = 0;
        return error;
    }
    uint32_t IoControl(Handle handle, uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t& bytesReturned) override {
        const uint32_t error = HXR5CountingDevicePort::IoControl(handle, code, in, inSize, out, outSize, bytesReturned);
        std::lock_guard<std::mutex> guard(lock);
        // Only handles of the chosen path are in the map; the answers for other cards pass through
        // unchanged.
        auto found = reads.find(handle);
        if (error == 0 && found != reads.end() && code == HXR5IoctlControlCode(kHXR5IoctlRegister)) {
            auto* record = static_cast<HXR5RegisterIoctl*>(out);
            // The count is compared before it goes up: the first read sees 0 and keeps the true
            // ID, the second sees 1 and is overwritten. That lets the open succeed and makes the
            // card read as not found afterwards.
            if (record->registerNumber == kRegBoardID && found->second++ > 0)
                record->value = 0xFFFFFFFF;
        }
        return error;
    }
    std::string path;
    std::mutex lock;
    // Board ID reads so far for each handle of the chosen path, guarded by the lock.
    std::map<Handle, int> reads;
};

TEST_F(ScannerTest, ADeviceThatReadsAsNotFoundIsLeftOutAndTheNextIsTried) {
    Add("mailbox");
    Add("legacy");
    Add("flash-header");
    HXR5DeviceInterfaceMember member;
    // The middle card is chosen, so the test shows both that it is left out and that the scan goes
    // on behind it.
    ASSERT_EQ(cards.port->GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, 1, member), 0u);
    HXR5DevicePort::SetDefault(std::make_shared<LostIDPort>(cards.port, member.devicePath));
    const std::vector<HXR5DeviceInfo> list = List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].deviceIndex, 0u);
    // Position 1 in the list now holds device index 2, so a list position must not be used as a
    // device index.
    EXPECT_EQ(list[1].deviceIndex, 2u);
    EXPECT_EQ(uint32_t(list[1].deviceID), 0x10518400u);
}

TEST_F(ScannerTest, AudioPartInTheOrderOfTheQuestions) {
    // The device needs audio systems, 96 kHz and analog input together, or some of the rates and
    // sources expected below could not appear.
    const HXR5DeviceID rich = FirstDevice([](HXR5DeviceID id) {
        return Quantity(id, kCountAudioSystems) != 0 && Feature(id, kFeatureAudio96k) &&
               Feature(id, kFeatureAnalogAudioIn);
    });
    ASSERT_NE(rich, DEVICE_ID_NOTFOUND);
    Add(Hex(rich));
    // 0x200000 is bit 21. It is set on the first card only, so two cards with the same ID differ
    // in the AES source alone.
    Set(0, kRegAud1Control, 0x200000);
    Add(Hex(rich));
    const std::vector<HXR5DeviceInfo> list = List();
    ASSERT_EQ(list.size(), 2u);

    const HXR5DeviceInfo& aes = list[0];
    EXPECT_EQ(aes.audioSampleRates, std::vector<uint32_t>({48000, 96000}));
    EXPECT_EQ(aes.audioSources, std::vector<uint32_t>({0x69736469, 0x69616573, 0x69616C67}));  // isdi iaes ialg
    EXPECT_EQ(aes.audioOutputs, std::vector<uint32_t>({0x6F757420}));
    EXPECT_EQ(aes.audioBitDepths, std::vector<uint32_t>({32}));
    EXPECT_EQ(aes.countAudioSystems, Quantity(rich, kCountAudioSystems));
    std::vector<uint32_t> channels;
    // The expected counts follow the order 2, 6, 8 and leave out what the device lacks, for
    // example {2, 8} without the 6 channel feature. The element type is deduced from the first
    // entry, so only that one names std::pair.
    for (auto [feature, count] :
         {std::pair{kFeatureAudio2Channels, 2u}, {kFeatureAudio6Channels, 6u}, {kFeatureAudio8Channels, 8u}})
        if (Feature(rich, feature))
            channels.push_back(count);
    EXPECT_EQ(aes.audioChannelCounts, channels);
    EXPECT_EQ(list[1].audioSources, std::vector<uint32_t>({0x69736469, 0x69616C67})) << "bit 21 clear: no 'iaes'";

    // The audio quantities (every known device has audio systems).
    EXPECT_EQ(aes.countAESAudioInputs, Quantity(rich, kCountAESAudioInputs));
    EXPECT_EQ(aes.quantity2028, Quantity(rich, kQuantity2028));
}

TEST_F(ScannerTest, LookupsOpenTheCardOnTheFirstMatch) {
    Add("mailbox", "QX0001ZOK0000042");
    Add("legacy", "AB123456");
    Add("legacy", "CD654321");
    CHXR5Card card;
    ASSERT_TRUE(CHXR5DeviceScanner::GetDeviceAtIndex(1, card));
    EXPECT_EQ(card.GetIndexNumber(), 1);
    // Three cards have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(CHXR5DeviceScanner::GetDeviceAtIndex(3, card));
    EXPECT_FALSE(card.IsOpen()) << "a lookup closes the card first";

    struct Case {
        const char* what;
        std::function<bool(CHXR5Card&)> lookup;
        int index;  // -1: nothing found
    };
    // Cards 1 and 2 share a device ID and a model name and differ in serial number and index, so
    // the cases show which match wins.
    const Case cases[] = {
        {"serial", [](CHXR5Card& c) { return CHXR5DeviceScanner::FindDeviceBySerial("CD654321", c); }, 2},
        {"serial, exact only", [](CHXR5Card& c) { return CHXR5DeviceScanner::FindDeviceBySerial("CD65432", c); }, -1},
        {"device ID, first of two",
         [](CHXR5Card& c) { return CHXR5DeviceScanner::FindDeviceByID(DEVICE_ID_TIBUWQI, c); }, 1},
        {"device ID none", [](CHXR5Card& c) { return CHXR5DeviceScanner::FindDeviceByID(DEVICE_ID_TIBU4, c); }, -1},
        {"name, any case",
         [](CHXR5Card& c) {
             std::string upper = Model(DEVICE_ID_TIBUWQI);
             // The cast matters because toupper is undefined for negative values, which a plain
             // char can hold.
             for (char& ch : upper)
                 ch = char(std::toupper(static_cast<unsigned char>(ch)));
             return CHXR5DeviceScanner::FindDeviceByName(upper, c);
         },
         1},
        {"name with the index", [](CHXR5Card& c) { return CHXR5DeviceScanner::FindDeviceByName(" - 2", c); }, 2},
        {"empty name: the first", [](CHXR5Card& c) { return CHXR5DeviceScanner::FindDeviceByName("", c); }, 0},
        {"name none", [](CHXR5Card& c) { return CHXR5DeviceScanner::FindDeviceByName("nosuchmodel", c); }, -1},
    };
    // The empty name finds card 0 because an empty text is contained in any display name and the
    // first record wins.
    for (const Case& c : cases) {
        CHXR5Card found;
        // The card starts out open on index 0. A lookup that finds nothing must therefore close
        // it, or IsOpen would still be true below.
        EXPECT_TRUE(found.Open(uint16_t(0))) << c.what;
        EXPECT_EQ(c.lookup(found), c.index >= 0) << c.what;
        EXPECT_EQ(found.IsOpen(), c.index >= 0) << c.what;
        if (c.index >= 0) {
            EXPECT_EQ(found.GetIndexNumber(), c.index) << c.what;
        }
    }
}

// A scan handed a port lists that port's cards, and a lookup rescans through
// its card's own port; the default port is not asked for either.
TEST_F(ScannerTest, AScanThroughAHandedPortSeesThatPortsCards) {
    Add("legacy", "AB123456");
    auto counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
    // The default port is wrapped in a counter, so one stray call to it would show at the end of
    // the first part.
    HXR5DevicePort::SetDefault(counting);
    CHXR5SimCards other;
    ASSERT_EQ(other.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042")), 0) << other.bus.error;
    ASSERT_EQ(other.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000077")), 1) << other.bus.error;

    CHXR5DeviceScanner::ScanHardware(other.port);
    EXPECT_EQ(CHXR5DeviceScanner::GetNumDevices(), 2u);
    HXR5DeviceInfo info;
    ASSERT_TRUE(CHXR5DeviceScanner::GetDeviceInfoAtIndex(1, info, false));
    EXPECT_EQ(info.serialNumber, "QX0001ZOK0000077");
    // Asks for a fresh scan first, which must go through the port handed in and not through the
    // default.
    ASSERT_TRUE(CHXR5DeviceScanner::GetDeviceInfoAtIndex(0, info, true, other.port));
    EXPECT_EQ(info.serialNumber, "QX0001ZOK0000042");
    EXPECT_FALSE(CHXR5DeviceScanner::GetDeviceInfoAtIndex(2, info, true, other.port));

    CHXR5Card card(other.port);
    ASSERT_TRUE(CHXR5DeviceScanner::FindDeviceBySerial("QX0001ZOK0000077", card));
    EXPECT_EQ(card.GetIndexNumber(), 1);
    EXPECT_EQ(card.GetDevicePort(), other.port);
    // The same card object, open on index 1 until now, is moved to index 0 and must keep its own
    // port.
    ASSERT_TRUE(CHXR5DeviceScanner::GetDeviceAtIndex(0, card));
    std::string serial;
    card.GetSerialNumberString(serial);
    EXPECT_EQ(serial, "QX0001ZOK0000042");
    // This serial exists on the default port's bus, so a miss shows that the lookup does not fall
    // back to it.
    EXPECT_FALSE(CHXR5DeviceScanner::FindDeviceBySerial("AB123456", card)) << "a card of the default port only";
    // Closed before the count is read, so the check covers the close as well.
    card.Close();
    EXPECT_EQ(counting->Calls(), 0u) << "the default port was asked";

    // Without a port: the default's cards.
    CHXR5DeviceScanner::ScanHardware();
    // The record list is shared by all scans: this one replaces the two records of the other port
    // with a single one.
    ASSERT_EQ(CHXR5DeviceScanner::GetNumDevices(), 1u);
    ASSERT_TRUE(CHXR5DeviceScanner::GetDeviceInfoAtIndex(0, info, false));
    EXPECT_EQ(info.serialNumber, "AB123456");
    CHXR5Card plain;
    EXPECT_TRUE(CHXR5DeviceScanner::FindDeviceBySerial("AB123456", plain));
    // Also shows that the counter does count, without which the zero above would prove nothing.
    EXPECT_NE(counting->Calls(), 0u);
}

TEST_F(ScannerTest, NameLookupFindsTheBryIVFormOfTheUx4KPlus) {
    Add("legacy");
    Add("0x10710800");
    // Set before the scan, because the display name is made from the card's registers at that
    // time.
    Set(1, kRegGlobalControl2, 0x80000);  // a BryIV product: the display form of its name
    ASSERT_EQ(List()[1].displayName, "Quev BryIV - 1");
    CHXR5Card card;
    // "Quev BryIV - 1" does not contain this text, so a plain substring search of the display name
    // would miss the card. The longer "UX4KPLUSX" must still find nothing.
    ASSERT_TRUE(CHXR5DeviceScanner::FindDeviceByName("UX4KPLUS", card));
    EXPECT_EQ(card.GetIndexNumber(), 1);
    EXPECT_FALSE(CHXR5DeviceScanner::FindDeviceByName("UX4KPLUSX", card));
}

// " - 1" matches the first record whose index begins with 1, in list order.
TEST_F(ScannerTest, NameMatchIsAPlainSubstringOfTheDisplayName) {
    // Twelve cards reach index 11, so " - 1" is contained in three names, those ending in 1, 10
    // and 11. Index 1 comes first in the list, while " - 11" fits one name only.
    for (int i = 0; i < 12; ++i)
        Add("legacy");
    ASSERT_EQ(List().size(), 12u);
    CHXR5Card card;
    ASSERT_TRUE(CHXR5DeviceScanner::FindDeviceByName(" - 1", card));
    EXPECT_EQ(card.GetIndexNumber(), 1);
    ASSERT_TRUE(CHXR5DeviceScanner::FindDeviceByName(" - 11", card));
    EXPECT_EQ(card.GetIndexNumber(), 11);
}

}  // namespace
