/*
 * Checks the string helpers of TunDevice, static functions that open no device: the interface name
 * derived from an adapter name, its successor when taken, and the UTF-8 alias.
 */
#include "tun_device.h"

#include <gtest/gtest.h>

TEST(TunDeviceTest, InterfaceNameFromAdapterName) {
    const struct {
        const wchar_t* adapter;
        // Empty means no name can be derived; create then lets the kernel number the interface.
        const char* expected;
    } cases[] = {
        {L"ZOK Tunnel Server 1", "zoktun-s1"},
        {L"ZOK Tunnel Client 12", "zoktun-c12"},
        {L"tunnel 7  ", "zoktun-t7"},
        {L"ZOK Tunnel Server 12345678", ""},  // 16 characters: too long
        {L"ZOK Tunnel Server 1234567", "zoktun-s1234567"},
        {L"ZOK Tunnel", ""},
        {L"7", ""},
        {L"ZOK Tunnel \u00dcber 1", ""},
        {L"ZOK Tunnel Server 1a", ""},
        {L"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TunDevice::interfaceNameFor(c.adapter), c.expected) << TunDevice::toUtf8(c.adapter);
    }
}

TEST(TunDeviceTest, TakenNameGivesWayToTheNextNumberOfItsKind) {
    EXPECT_EQ(TunDevice::nextInterfaceName("zoktun-c1"), "zoktun-c2");
    // The number is raised as a value, so a carry lengthens the name.
    EXPECT_EQ(TunDevice::nextInterfaceName("zoktun-s9"), "zoktun-s10");
    EXPECT_EQ(TunDevice::nextInterfaceName("zoktun-s999999999"), "");  // 16 characters: too long
    EXPECT_EQ(TunDevice::nextInterfaceName("zoktun-c"), "");
}

TEST(TunDeviceTest, AliasIsUtf8) {
    EXPECT_EQ(TunDevice::toUtf8(L"ZOK Tunnel Server 1"), "ZOK Tunnel Server 1");
    // Two, three and four bytes: one character for each multi-byte branch.
    EXPECT_EQ(TunDevice::toUtf8(L"\u00dc\u20ac\U0001F600"), "\xC3\x9C\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A lone surrogate has no UTF-8 form, so U+FFFD replaces it.
    EXPECT_EQ(TunDevice::toUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}
