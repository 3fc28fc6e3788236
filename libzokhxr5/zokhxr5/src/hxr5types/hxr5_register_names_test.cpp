/*
 * Checks the name lookups for registers, interrupt kinds and device IDs against expected texts
 * written out by hand. Spot checks catch shifted tables, while full sweeps prove that the names
 * are distinct and well formed. Each lookup is also given values outside its table, which must
 * yield an empty string.
 */
#include "hxr5_register_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(HXR5RegisterNumberToName, NamesFromTheRegisterList) {
    struct Case {
        uint32_t number;
        const char* name;
    };
    // The samples are spread over the whole range, so an entry inserted or lost in the list shifts
    // at least the samples after it.
    const Case cases[] = {
        {0, "kRegGlobalControl"},
        {14, "kRegOutputTimingControl"},
        {17, "kRegFlashProgramReg"},
        {50, "kRegBoardID"},
        {117, "kRegSysmonConfig1_0"},
        {136, "kRegXptSelectGroup1"},
        {174, "kRegXptSelectGroup36"},
        {188, "kRegSDIIn1VPIDA"},
        {232, "kRegSDIInput3GStatus"},
        {334, "kRegHDMIHDRMasteringLuminence"},
        {374, "kRegHDMIV2i2c2Control"},
        {402, "kRegXptSelectGroup30"},
        {478, "kRegOutputTimingControlch2"},
        {509, "kRegXptSelectGroup35"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(HXR5RegisterNumberToName(c.number), c.name) << c.number;
    // Ties the enumerator to its text, so the constant and the name table can't drift apart for
    // this register.
    EXPECT_EQ(HXR5RegisterNumberToName(kRegBoardID), std::string("kRegBoardID"));
}

TEST(HXR5RegisterNumberToName, ReservedNumbersCarryTheirNumber) {
    // Both ends of each range are included; a lone number such as 62 is written as a range from
    // itself to itself.
    const std::pair<uint32_t, uint32_t> ranges[] = {
        {15, 16},   {51, 57},   {62, 62},   {73, 80},   {83, 83},   {109, 109}, {114, 115}, {181, 187},
        {196, 201}, {218, 231}, {314, 315}, {320, 328}, {343, 343}, {353, 353}, {510, 511},
    };
    std::set<uint32_t> reserved;
    for (auto [first, last] : ranges) {
        for (uint32_t n = first; n <= last; ++n) {
            reserved.insert(n);
            EXPECT_EQ(HXR5RegisterNumberToName(n), "kRegReserved" + std::to_string(n));
        }
    }
    // The ranges add up to 64 numbers. An overlap would make the set smaller, so this also guards
    // the table above.
    EXPECT_EQ(reserved.size(), 64u);
    // The reverse check: no number outside the ranges may carry a reserved name. Calling rfind
    // with position 0 tests for a prefix only.
    for (uint32_t n = 0; n < 512; ++n) {
        if (reserved.count(n) != 0)
            continue;
        EXPECT_EQ(std::string(HXR5RegisterNumberToName(n)).rfind("kRegReserved", 0), std::string::npos) << n;
    }
}

TEST(HXR5RegisterNumberToName, ExactlyFiveHundredTwelveDistinctNames) {
    std::set<std::string> names;
    for (uint32_t n = 0; n < 512; ++n) {
        const std::string name = HXR5RegisterNumberToName(n);
        EXPECT_EQ(name.rfind("kReg", 0), 0u) << n;
        EXPECT_EQ(name.find(' '), std::string::npos) << n;
        // insert reports false in its second member when the name is already present, which
        // exposes two registers sharing one name.
        EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
    }
    // 512 is the first number past the table and 0xFFFFFFFF the largest possible one.
    for (uint32_t n : {512u, 513u, 10000u, 0xFFFFFFFFu}) {
        ASSERT_NE(HXR5RegisterNumberToName(n), nullptr);
        EXPECT_STREQ(HXR5RegisterNumberToName(n), "") << n;
    }
}

TEST(HXR5InterruptEnumToName, AllKinds) {
    // The position in this array is the interrupt kind, so the order matters as much as the
    // spelling.
    const char* const expected[] = {
        "eOutput1",
        "eInterruptMask",
        "eInput1",
        "eInput2",
        "eAudio",
        "eAudioInWrap",
        "eAudioOutWrap",
        "eDMA1",
        "eDMA2",
        "eDMA3",
        "eDMA4",
        "eChangeEvent",
        "eGetIntCount",
        "eWrapRate",
        "eUart1Tx",
        "eUart1Rx",
        "eAuxVerticalInterrupt",
        "ePushButtonChange",
        "eLowPower",
        "eDisplayFIFO",
        "eSATAChange",
        "eTemp1High",
        "eTemp2High",
        "ePowerButtonChange",
        "eInput3",
        "eInput4",
        "eUart2Tx",
        "eUart2Rx",
        "eHDMIRxV2HotplugDetect",
        "eInput5",
        "eInput6",
        "eInput7",
        "eInput8",
        "eInterruptMask2",
        "eOutput2",
        "eOutput3",
        "eOutput4",
        "eOutput5",
        "eOutput6",
        "eOutput7",
        "eOutput8",
    };
    // The loop below runs to a fixed 41, so a shorter array must stop the test before it is read
    // out of bounds.
    ASSERT_EQ(std::size(expected), 41u);
    for (uint32_t k = 0; k < 41; ++k)
        EXPECT_STREQ(HXR5InterruptEnumToName(k), expected[k]) << k;
    for (uint32_t k : {41u, 100u, 0xFFFFFFFFu})
        EXPECT_STREQ(HXR5InterruptEnumToName(k), "") << k;
}

TEST(HXR5DeviceIDToEnumName, KnownAndSpecialIDs) {
    struct Case {
        uint32_t id;
        const char* name;
    };
    // The last three IDs have no name. 0x10922498 is one below DEVICE_ID_TAVU_DIAGS, so a search
    // that settled for the nearest row would be caught.
    const Case cases[] = {
        {0x10244800, "DEVICE_ID_MAGLEN1"},
        {0x10266400, "DEVICE_ID_TIBUWQI"},
        {0x10266401, "DEVICE_ID_TIBUWQIDVI"},
        {0x10767400, "DEVICE_ID_TIBUHDMI"},
        {0x1079840A, "DEVICE_ID_TIBU5_OE6"},
        {0x10922499, "DEVICE_ID_TAVU_DIAGS"},
        {0x11001400, "DEVICE_ID_TIBUIP_25G"},
        {0x11059700, "DEVICE_ID_MAGLEN44_GEN3"},
        {0x534F4654, "DEVICE_ID_SOFTWARE"},
        {0xFFFFFFFF, "DEVICE_ID_NOTFOUND"},
        {0x00000000, ""},
        {0x10922498, ""},
        {0x10646704, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(HXR5DeviceIDToEnumName(static_cast<HXR5DeviceID>(c.id)), c.name) << std::hex << c.id;

    std::set<std::string> names;
    // Walks the list of known IDs instead of the name table, so an ID added there without a name
    // row fails the prefix check.
    for (size_t i = 0; i < kHXR5NumKnownDeviceIDs; ++i) {
        const std::string name = HXR5DeviceIDToEnumName(kHXR5KnownDeviceIDs[i]);
        EXPECT_EQ(name.rfind("DEVICE_ID_", 0), 0u) << i;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}

}  // namespace
