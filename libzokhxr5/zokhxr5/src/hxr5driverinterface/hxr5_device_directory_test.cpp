#include "hxr5_device_directory.h"

#include <gtest/gtest.h>

#include "chxr5_card_test_support.h"
#include "hxr5_device_spec_parser.h"

namespace {

// Opens every listed form on index 1 and lists a virtual device at index 5,
// in place of the process's directory; counts what it was asked.
class RecordingDirectory : public HXR5DeviceDirectory {
public:
    bool OpenListed(const HXR5DeviceSpecParser& parser, CHXR5DriverInterface& device) override {
        ++listed;
        serial = parser.ResultDictionary().valueForKey(HXR5DeviceSpecParser::kDeviceSerial);
        return device.Open(uint16_t(1));
    }
    bool FindVirtualDevice(uint32_t index, std::string& url, uint32_t& deviceIndex) override {
        ++virtuals;
        if (index != 5)
            return false;
        url = "1";
        deviceIndex = 5;
        return true;
    }
    int listed = 0;
    int virtuals = 0;
    std::string serial;
};

// Two cards on a bus of the test's own; the process's directory put back at the end.
class DeviceDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* serial : {"AB123456", "CD654321"})
            ASSERT_GE(cards.Add(CHXR5SimCards::Profile("legacy", serial)), 0) << cards.bus.error;
    }
    void TearDown() override { HXR5DeviceDirectory::Install(saved); }

    HXR5DeviceDirectory* saved = HXR5DeviceDirectory::Get();
    CHXR5SimCards cards;
};

TEST_F(DeviceDirectoryTest, TheLinkedScannerIsInstalled) { EXPECT_NE(saved, nullptr); }

TEST_F(DeviceDirectoryTest, TheScannerFindsTheCardThroughTheDevicesOwnPort) {
    CHXR5Card card(cards.port);
    ASSERT_TRUE(card.Open(std::string("CD654321")));
    EXPECT_EQ(card.GetIndexNumber(), 1u);
    EXPECT_EQ(card.GetDevicePort(), cards.port);
}

TEST_F(DeviceDirectoryTest, LocalFormsAndVirtualIndexesAreLookedUpInTheDirectory) {
    RecordingDirectory directory;
    HXR5DeviceDirectory::Install(&directory);
    CHXR5Card card(cards.port);
    EXPECT_TRUE(card.Open(std::string("AB123456")));
    EXPECT_EQ(directory.listed, 1);
    EXPECT_EQ(directory.serial, "AB123456");
    EXPECT_EQ(card.GetIndexNumber(), 1u);

    // An index opens directly; an index with no card asks for a virtual device.
    EXPECT_TRUE(card.Open(std::string("0")));
    EXPECT_EQ(card.GetIndexNumber(), 0u);
    EXPECT_EQ(directory.listed, 1);
    EXPECT_TRUE(card.Open(uint16_t(5)));
    EXPECT_EQ(card.GetIndexNumber(), 5u);
    EXPECT_FALSE(card.Open(uint16_t(6)));
    EXPECT_EQ(directory.virtuals, 2);
}

TEST_F(DeviceDirectoryTest, WithoutADirectoryOnlyIndexesOpen) {
    HXR5DeviceDirectory::Install(nullptr);
    CHXR5Card card(cards.port);
    EXPECT_FALSE(card.Open(std::string("AB123456")));
    EXPECT_FALSE(card.IsOpen());
    EXPECT_FALSE(card.Open(uint16_t(7)));
    EXPECT_TRUE(card.Open(std::string("1")));
}

}  // namespace
