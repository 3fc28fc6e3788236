// The card object on simulated cards: construction and the open it makes,
// model, display name, description, driver version, serial number forms, web
// addresses, breakout boards, firmware identity and the index checks.
#include "chxr5_card.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card_test_support.h"
#include "zok_system_info.h"

namespace {

// Sixteen characters, which is exactly four bytes for each of the four serial registers 54 to 57.
// A longer text would not fit in them.
const std::string kSerial = "QX0001ZOK0000042";

// The fixture base supplies the port, the simulated card and the opened card object. This class
// only chooses the profile, so each TEST_F below starts from the same device and serial number.
class CardTest : public CHXR5CardFixture {
public:
    HXR5SimProfile::Options Options() override { return CHXR5SimCards::Profile("mailbox", kSerial); }
};

// The result of GetValue is ignored on purpose of the comparison below: if no name is found the
// text stays empty, and the description is then expected without its system part.
std::string SystemName() {
    std::string name;
    ZOKSystemInfo(ZOK_SystemInfo_MB, ZOK_SystemInfo_System).GetValue(ZOK_SystemInfo_SystemName, name);
    return name;
}

TEST_F(CardTest, TheDaemonsCardOpensAtIndexZeroWithItsIdentity) {
    // The expected name comes from the same device ID table as the card's own, so a renamed
    // product does not break this test. What it fixes is that both name forms agree for this
    // device and that the display name adds the index.
    const std::string model = HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false);
    EXPECT_EQ(uint32_t(card->GetDeviceID()), 0x11001400u);
    EXPECT_EQ(card->GetModelName(), model);
    EXPECT_EQ(card->GetDeviceIDText(), model);
    EXPECT_EQ(card->GetDisplayName(), model + " - 0");
    std::string serial;
    EXPECT_TRUE(card->GetSerialNumberString(serial));
    EXPECT_EQ(serial, kSerial);
    EXPECT_EQ(card->GetDriverVersionString(), "18.0.0.29");
    uint16_t major = 0, minor = 0, point = 0, build = 0;
    ASSERT_TRUE(card->GetDriverVersionComponents(major, minor, point, build));
    EXPECT_EQ(std::vector<uint16_t>({major, minor, point, build}), std::vector<uint16_t>({18, 0, 0, 29}));
    const std::string system = SystemName();
    // The system part drops out together with its " on " and quotes when the host has no name, so
    // the test passes on such hosts too.
    EXPECT_EQ(card->GetDescription(),
              model + " '" + kSerial + "'" + (system.empty() ? "" : " on '" + system + "'") + " at index 0");
    // The frame figures of channel 1's geometry and format, cached at open.
    EXPECT_EQ(card->GetFrameBufferSize(), card->GetFrameBufferSizeFor(HXR5_FG_1920x1080, HXR5_FBF_10BIT_YCBCR));
    EXPECT_EQ(card->GetNumFrameBuffers(), card->GetFrameCountForFormat(HXR5_FG_1920x1080, HXR5_FBF_10BIT_YCBCR));
    EXPECT_EQ(card->GetLastFrameBufferIndex(), card->GetNumFrameBuffers() - 1);
    // The capabilities are the card object itself, seen through a reference, and not a separate
    // copy. The addresses must therefore be equal.
    EXPECT_EQ(&card->GetCapabilities(), card.get());
}

TEST_F(CardTest, ConstructionOpensByIndexOrSpecificationOrStaysClosed) {
    CHXR5Card blank(0, " \t\r\n", cards.port);
    EXPECT_TRUE(blank.IsOpen()) << "a blank specification opens by index";
    CHXR5Card byText(0, " 0\n", cards.port);
    EXPECT_TRUE(byText.IsOpen());
    EXPECT_EQ(byText.GetIndexNumber(), 0);
    CHXR5Card missing(1, "", cards.port);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetDescription(), "");
    // 0x10000 cut to 16 bits is 0, the index of the card that exists. The range therefore has to
    // be checked before the index is narrowed, or the wrong card would open.
    CHXR5Card wide(0x10000, "", cards.port);
    EXPECT_FALSE(wide.IsOpen()) << "an index beyond 16 bits does not wrap onto card 0";
    CHXR5Card unknown(0, "mymodel", cards.port);
    EXPECT_FALSE(unknown.IsOpen());
    // The constructor that takes just a port opens nothing, and Open can be called afterwards on
    // the same object.
    CHXR5Card later(cards.port);
    EXPECT_FALSE(later.IsOpen());
    EXPECT_TRUE(later.Open(uint16_t(0)));
}

TEST_F(CardTest, DriverVersionTextCarriesTheBuildType) {
    const uint32_t version = 17u << 22 | 1u << 16 | 0u << 10 | 42;
    const struct {
        uint32_t raw;
        const char* text;
    } cases[] = {
        {version, "17.1.0.42"},
        {version | 1u << 30, "17.1.0b42"},
        {version | 2u << 30, "17.1.0a42"},
        {version | 3u << 30, "17.1.0d42"},
        {0, ""},
    };
    for (const auto& c : cases) {
        // The card is already open here, so the changing text shows that the version is read again
        // on each call and not kept from the open.
        SetSimRegister(10000, c.raw);
        EXPECT_EQ(card->GetDriverVersionString(), c.text) << std::hex << c.raw;
    }
    // Starting from 9 proves that the failing call clears all four parts and does not just leave
    // them alone.
    uint16_t major = 9, minor = 9, point = 9, build = 9;
    EXPECT_FALSE(card->GetDriverVersionComponents(major, minor, point, build)) << "a zero version";
    EXPECT_EQ(major + minor + point + build, 0);
}

TEST_F(CardTest, SerialTextFromFourRegisterWords) {
    // Bytes from the least significant on; 0, 128-255 and '.' are skipped, a word 0xFFFFFFFF entirely.
    SetSimRegister(54, uint32_t('A') | uint32_t('B') << 8 | uint32_t('.') << 16 | 0x80u << 24);
    SetSimRegister(55, 0xFFFFFFFF);
    // The zero byte between C and D is skipped and does not end the text, so the words give AB,
    // nothing, CDE and nothing, joined to ABCDE. The legacy form tested below stops at such a
    // byte.
    SetSimRegister(56, uint32_t('C') | 0u << 8 | uint32_t('D') << 16 | uint32_t('E') << 24);
    SetSimRegister(57, 0);
    std::string serial = "old";
    EXPECT_TRUE(card->GetSerialNumberString(serial));
    EXPECT_EQ(serial, "ABCDE");
    // Register 57 is already 0, so this leaves all four words empty.
    for (uint32_t reg : {54u, 55u, 56u})
        SetSimRegister(reg, 0);
    EXPECT_TRUE(card->GetSerialNumberString(serial)) << "an empty text is still an answer";
    EXPECT_EQ(serial, "");
}

TEST(CardSerialTest, OtherSerialFormsAndTheirPrefixes) {
    {  // A newer flash keeps the words in the order 56, 57, 54, 55.
        CHXR5SimulatedCard x("0x10958501");
        x.Set(54, uint32_t('3'));
        x.Set(56, uint32_t('1'));
        x.Set(57, uint32_t('2'));
        std::string serial;
        EXPECT_TRUE(x.card->GetSerialNumberString(serial));
        EXPECT_EQ(serial, "123");
    }
    {  // The 64-bit value of registers 54 (low) and 55 (high).
        // Eight characters fill the 64-bit value exactly, with the first character in the lowest
        // byte.
        CHXR5SimulatedCard legacy("legacy", "QX-12 4b");
        std::string serial;
        EXPECT_TRUE(legacy.card->GetSerialNumberString(serial));
        EXPECT_EQ(serial, "QX-12 4b");
        EXPECT_EQ(legacy.card->GetSerialNumber() & 0xFF, uint64_t('Q'));
        // The text stops at the third byte, so neither the C above it nor the characters in
        // register 55 appear.
        legacy.Set(54, uint32_t('A') | uint32_t('B') << 8 | 0u << 16 | uint32_t('C') << 24);
        EXPECT_TRUE(legacy.card->GetSerialNumberString(serial));
        EXPECT_EQ(serial, "AB") << "a NUL after the first byte ends the text";
        // The control byte 0x01 makes the whole serial number invalid. The call returns false but
        // still replaces the text, so a caller has to look at the result and not at whether the
        // text is empty.
        legacy.Set(54, uint32_t('A') | 0x01u << 8);
        EXPECT_FALSE(legacy.card->GetSerialNumberString(serial));
        EXPECT_EQ(serial, "INVALID?");
        legacy.Set(54, 0);
        // Register 55 holds four good letters, yet the zero byte in front of them is enough to
        // fail the call.
        legacy.Set(55, 0x41414141);
        EXPECT_FALSE(legacy.card->GetSerialNumberString(serial)) << "a NUL first byte";
    }
    const struct {
        const char* preset;
        const char* expected;
    } prefixes[] = {{"0x10710800", "5ABCD1234"},
                    {"0x10710851", "6ABCD1234"},
                    {"0x10920600", "7ABCD1234"},
                    {"0x10518400", "ABCD1234"}};
    // The stored characters are the same for each preset, so a leading digit can come only from
    // the device ID. The last preset shows a device that adds none.
    for (const auto& p : prefixes) {
        CHXR5SimulatedCard device(p.preset, "ABCD1234");
        std::string serial;
        EXPECT_TRUE(device.card->GetSerialNumberString(serial)) << p.preset;
        EXPECT_EQ(serial, p.expected) << p.preset;
    }
}

TEST_F(CardTest, WebAddressesOfAnIPDevice) {
    // The highest byte comes first in the address: 0xC0 is 192, 0xA8 is 168, 0x0A is 10 and 0x05
    // is 5.
    SetSimRegister(14080, 0xC0A80A05);  // 192.168.10.5
    std::string address = "unchanged";
    ASSERT_TRUE(card->GetWebAddress(address));
    EXPECT_EQ(address, "http://192.168.10.5");
    SetSimRegister(14081, 0);
    // A failed call must leave the caller's text untouched, which the placeholder makes visible.
    address = "unchanged";
    EXPECT_FALSE(card->GetSecondWebAddress(address));
    EXPECT_EQ(address, "unchanged");
    SetSimRegister(14081, 0x0A000001);
    ASSERT_TRUE(card->GetSecondWebAddress(address));
    EXPECT_EQ(address, "http://10.0.0.1");

    // Further addresses from 14082 on: the count appended, also when a zero register ends the list early.
    std::list<std::string> more = {"kept"};
    SetSimRegister(14082, 0x0A000002);
    SetSimRegister(14083, 0);
    EXPECT_EQ(card->GetMoreWebAddresses(more), 1u);
    EXPECT_EQ(more, std::list<std::string>({"kept", "http://10.0.0.2"}));
    SetSimRegister(14083, 0x0A000003);
    EXPECT_EQ(card->GetMoreWebAddresses(more), 2u);
    EXPECT_EQ(more.size(), 4u);

    CHXR5SimulatedCard plain("legacy");
    EXPECT_FALSE(plain.card->GetWebAddress(address));
    EXPECT_EQ(plain.card->GetMoreWebAddresses(more), 0u);
}

TEST(CardBreakoutTest, KindByDeviceAndAttachedBit) {
    const struct {
        const char* preset;
        uint32_t featureRegister13952;
        uint32_t attached;
        uint32_t detached;
    } cases[] = {
        {"0x10266400", 0, 6, 1}, {"0x10352300", 0, 4, 1}, {"0x10294700", 0, 8, 2},
        {"0x10798405", 0, 8, 2}, {"0x10798420", 0, 8, 2}, {"0x10958501", 0, 9, 9},
        {"0x10958511", 0, 9, 9}, {"0x10958501", 1, 0, 0}, {"0x11001400", 0, 0, 0},
    };
    // Bit 27 of the audio control register tells attached from detached. Where both expected kinds
    // are equal the bit has no effect, and a 1 in register 13952 turns kind 9 of 0x10958501 into
    // 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        CHXR5SimulatedCard device(c.preset);
        device.Set(13952, c.featureRegister13952);
        device.Set(kRegAud1Control, 1u << 27);
        EXPECT_EQ(device.card->GetBreakoutBoardKind(), c.attached);
        device.Set(kRegAud1Control, 0);
        EXPECT_EQ(device.card->GetBreakoutBoardKind(), c.detached);
    }
}

TEST(CardModelTest, TheBryIVProductShowsItsDisplayName) {
    CHXR5SimulatedCard device("0x10710800");
    EXPECT_EQ(device.card->GetDisplayName(), "Ux4KPlus - 0");
    // Bit 19 turns the same device ID into the other product. The model name follows the bit on
    // the next call, while the device ID text does not.
    device.Set(kRegGlobalControl2, 1u << 19);
    EXPECT_EQ(device.card->GetModelName(), "Quev BryIV");
    EXPECT_EQ(device.card->GetDeviceIDText(), "Ux4KPlus") << "the short form always";
    HXR5BitFileInfo info;
    // The two copies below bring no terminating zero, so the structure has to be cleared before
    // them.
    info.Clear();
    std::memcpy(info.dateStr, "2024/01/02", 10);
    std::memcpy(info.timeStr, "03:04:05", 8);
    info.bitFileType = 50;
    EXPECT_EQ(device.card->GetBitfileInfoString(info), "2024/01/02 03:04:05 BryIV");
}

TEST_F(CardTest, FirmwareRevisionAndInstalledBitstream) {
    // The revision is the byte at bits 8 to 15. The 0xAB above it must not leak into the result,
    // and the text is hexadecimal without a leading zero, hence "c".
    SetSimRegister(kRegDMAControl, 0x00AB0C00);
    EXPECT_EQ(card->GetFirmwareRevision(), 0x0Cu);
    EXPECT_EQ(card->GetFirmwareRevisionString(), "c");
    SetSimRegister(kRegStatus, 0x12345);
    EXPECT_EQ(card->GetStatusLowBits(), 5);

    uint32_t length = 0;
    std::string date, time;
    ASSERT_TRUE(card->GetInstalledBitfileInfo(length, date, time));
    EXPECT_FALSE(date.empty());
    EXPECT_FALSE(time.empty());
    EXPECT_NE(length, 0u);
    EXPECT_EQ(card->GetBitfileDateTimeString(0), date + " at " + time);
    EXPECT_EQ(card->GetBitfileDateTimeString(1), "Unavailable");
    HXR5BitFileInfo info;
    ASSERT_TRUE(card->DriverGetBitFileInformation(info));
    EXPECT_EQ(card->GetBitfileInfoString(info),
              date + " " + time + " " + HXR5BitfileTypeToString(HXR5BitfileType(93), true));

    // Set to true first, so that the false afterwards shows the failing call writes its output.
    bool flag = true;
    EXPECT_FALSE(card->CanForceReload(flag)) << "not a device with feature 94";
    EXPECT_FALSE(flag);
    SetSimRegister(kRegCPLDVersion, 0x10);
    ASSERT_TRUE(card->IsFailsafeBitfileLoaded(flag));
    EXPECT_TRUE(flag);

    // From here on each read of this register fails. The revision then becomes 0xFFFF, which
    // cannot be mistaken for a real one-byte value, so the numeric form reports failure without a
    // separate flag.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, kRegDMAControl, EIO, 0), 0u);
    EXPECT_EQ(card->GetFirmwareRevision(), 0xFFFF);
    EXPECT_EQ(card->GetFirmwareRevisionString(), "ffff");
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultControlCode, 0x221844, EIO, 0), 0u);
    EXPECT_EQ(card->GetBitfileDateTimeString(0), "Unavailable");

    CHXR5SimulatedCard tibu4("0x10518400");
    // The return value says whether the question applies to the device, and the flag carries the
    // answer. Version 3 gives no and version 1 gives yes, with the call succeeding both times.
    tibu4.Set(kRegCPLDVersion, 3);
    ASSERT_TRUE(tibu4.card->CanForceReload(flag));
    EXPECT_FALSE(flag);
    tibu4.Set(kRegCPLDVersion, 1);
    ASSERT_TRUE(tibu4.card->CanForceReload(flag));
    EXPECT_TRUE(flag);
}

TEST_F(CardTest, IndexChecksFollowTheDevicesCounts) {
    // The device has eight channels, so 7 is the last valid index and 8 the first invalid one. The
    // two channel checks must stay exact opposites.
    EXPECT_FALSE(card->IsInvalidChannel(7));
    EXPECT_TRUE(card->IsInvalidChannel(8));
    EXPECT_TRUE(card->IsValidChannel(0));
    EXPECT_FALSE(card->IsValidChannel(8));
    EXPECT_FALSE(card->IsInvalidSDIInputIndex(3)) << "four SDI inputs";
    EXPECT_TRUE(card->IsInvalidSDIInputIndex(4));
    EXPECT_TRUE(card->IsInvalidHDMIInputIndex(0)) << "no HDMI input";
    EXPECT_FALSE(card->IsInvalidSDIOutputIndex(3));
    EXPECT_TRUE(card->IsInvalidSDIOutputIndex(4)) << "no monitor output";

    // With three outputs the valid indexes are 0, 1, 2 and 4. The monitor keeps its fixed place
    // and leaves a gap at 3, so a plain comparison with the number of outputs would give wrong
    // answers for index 4.
    CHXR5SimulatedCard monitor("0x10478350");  // three SDI outputs and the SDI monitor output
    EXPECT_FALSE(monitor.card->IsInvalidSDIOutputIndex(2));
    EXPECT_TRUE(monitor.card->IsInvalidSDIOutputIndex(3));
    EXPECT_FALSE(monitor.card->IsInvalidSDIOutputIndex(4)) << "the monitor output counts as index 4";
    EXPECT_TRUE(monitor.card->IsInvalidSDIOutputIndex(5));
}

}  // namespace
