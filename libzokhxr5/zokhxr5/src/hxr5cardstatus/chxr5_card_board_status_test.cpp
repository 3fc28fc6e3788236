// Board status on simulated cards: firmware date and time in BCD, die
// temperature and core voltage on both sensor kinds, driver-kept flash state,
// the force-reload bit, and main-flash programming's refusal report.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "zok_report_catcher_test_support.h"

namespace {

TEST(CardBoardStatusTest, BitfileDateAndTimeInBCD) {
    CHXR5SimulatedCard c("0x10518400");
    c.Set(kRegBitfileDate, 0x20240315);
    c.Set(kRegBitfileTime, 0x00095901);
    uint16_t year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    ASSERT_TRUE(c.card->GetBitfileDate(year, month, day));
    // Packing the three fields into one decimal number lets a single comparison check them all.
    EXPECT_EQ(year * 10000 + month * 100 + day, 20240315);
    std::string date, time;
    ASSERT_TRUE(c.card->GetBitfileDateTime(date, time));
    EXPECT_EQ(date, "2024/03/15");
    EXPECT_EQ(time, "09:59:01");

    // 2010 lies just below the earliest accepted year, 2011. The strings still hold the good date
    // and time from above, so finding them empty shows that they are cleared on failure.
    c.Set(kRegBitfileDate, 0x20100315);
    EXPECT_FALSE(c.card->GetBitfileDate(year, month, day));
    EXPECT_EQ(year, 2010) << "the decoded values stay";
    EXPECT_FALSE(c.card->GetBitfileDateTime(date, time));
    EXPECT_TRUE(date.empty() && time.empty());
    // Month 13, day 0 and day 32, each with the other fields valid, so each range limit is tried
    // alone.
    for (uint32_t bad : {0x20241315u, 0x20240300u, 0x20240332u}) {
        c.Set(kRegBitfileDate, bad);
        EXPECT_FALSE(c.card->GetBitfileDate(year, month, day)) << std::hex << bad;
    }

    // Hour 24 is one too many, yet it is decoded and kept, hence 245901. The next value does the
    // same with minute 60.
    c.Set(kRegBitfileTime, 0x00245901);
    EXPECT_FALSE(c.card->GetBitfileTime(hours, minutes, seconds));
    EXPECT_EQ(hours * 10000 + minutes * 100 + seconds, 245901);
    c.Set(kRegBitfileTime, 0x00236000);
    EXPECT_FALSE(c.card->GetBitfileTime(hours, minutes, seconds));

    // Without the feature nothing is read.
    CHXR5SimulatedCard old("0x10266400");
    old.Set(kRegBitfileDate, 0x20240315);
    // The planted 7 must become 0: the arguments are cleared before the feature is checked.
    year = 7;
    EXPECT_FALSE(old.card->GetBitfileDate(year, month, day));
    EXPECT_EQ(year, 0);
}

TEST(CardBoardStatusTest, DieTemperatureAndCoreVoltage) {
    struct Case {
        const char* device;
        uint32_t word;
        double celsius, volts;
    };
    // Older sensor: bits 6-15 x 503.975 / 1024 - 273.15; newer (IP address
    // registers): bits 0-15 x 0.0078125. Volts: bits 22-31 x 3 / 1024.
    const Case cases[] = {
        {"0x10518400", 640u << 6 | 341u << 22, 640 * 503.975 / 1024 - 273.15, 341 * 3.0 / 1024},
        {"mailbox", 5120u | 300u << 22, 40.0, 300 * 3.0 / 1024},
    };
    // Both words carry a temperature and a voltage at once, so a wrong mask or shift would mix
    // them. The first gives about 41.83 degrees and 0.999 volts, the second exactly 40 degrees and
    // about 0.879 volts.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.device);
        CHXR5SimulatedCard c(k.device);
        c.Set(kRegSysmonVccIntDieTemp, k.word);
        double value = 0;
        ASSERT_TRUE(c.card->GetDieTemperature(value, HXR5_TEMPERATURE_CELSIUS));
        EXPECT_NEAR(value, k.celsius, 1e-9);
        ASSERT_TRUE(c.card->GetDieTemperature(value, HXR5_TEMPERATURE_FAHRENHEIT));
        EXPECT_NEAR(value, k.celsius * 9 / 5 + 32, 1e-9);
        ASSERT_TRUE(c.card->GetDieTemperature(value, HXR5_TEMPERATURE_KELVIN));
        EXPECT_NEAR(value, k.celsius + 273.15, 1e-9);
        ASSERT_TRUE(c.card->GetDieTemperature(value, HXR5_TEMPERATURE_RANKINE));
        EXPECT_NEAR(value, (k.celsius + 273.15) * 9 / 5, 1e-9);
        // 4 is none of the four scales. The value still holds the Rankine result, so 0 shows that
        // it was reset.
        EXPECT_FALSE(c.card->GetDieTemperature(value, HXR5TemperatureScale(4)));
        EXPECT_EQ(value, 0.0);
        ASSERT_TRUE(c.card->GetCoreVoltage(value));
        EXPECT_NEAR(value, k.volts, 1e-12);
        // With the register read made to fail, the voltage from the call before must not survive.
        ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, kRegSysmonVccIntDieTemp, EIO, 1), 0u);
        EXPECT_FALSE(c.card->GetCoreVoltage(value));
        EXPECT_EQ(value, 0.0);
    }
}

TEST(CardBoardStatusTest, IdentityAndDriverKeptState) {
    CHXR5SimulatedCard ip("ip-video");
    // The revision sits in bits 8 to 15, so 0x4A is expected below.
    ip.Set(kRegDMAControl, 0x4A00);
    ip.Set(kRegFirmwareUserID, 0xC0FFEE);
    ip.Set(kVRegPCIDeviceID, 60172);
    ip.Set(0x4000B, 0x77);
    ip.Set(kRegFlashProgramReg, 1u << 9);
    uint16_t revision = 0;
    uint32_t value = 0;
    ASSERT_TRUE(ip.card->GetFirmwareRevision(revision));
    EXPECT_EQ(revision, 0x4A);
    ASSERT_TRUE(ip.card->GetFirmwareUserID(value));
    EXPECT_EQ(value, 0xC0FFEEu);
    ASSERT_TRUE(ip.card->GetPCIDeviceID(value));
    EXPECT_EQ(value, 60172u);
    ASSERT_TRUE(ip.card->ReadRegister4000B(value));
    EXPECT_EQ(value, 0x77u);
    EXPECT_TRUE(ip.card->IsFlashProgramBit9Set());

    ip.Set(kVRegFlashSize, 0x2000000);
    ip.Set(kVRegFlashStatus, 3);
    ip.Set(kVRegFlashState, 1);
    // Only the read of the state fails. The size and status must still arrive, and the state must
    // show its default 5, not the 1 just stored.
    ASSERT_EQ(ip.sim->AddFault(kHXR5SimFaultRegister, kVRegFlashState, EIO, 1), 0u);
    HXR5FlashStatus status;
    EXPECT_TRUE(ip.card->GetFlashStatus(status)) << "always true";
    EXPECT_EQ(status.size, 0x2000000u);
    EXPECT_EQ(status.status, 3u);
    EXPECT_EQ(status.state, 5u) << "a failed read keeps the initial value";

    CHXR5SimulatedCard notIP("0x10518400");
    notIP.Set(0x4000B, 0x77);
    // The planted 9 must turn into 0 even though this device has no IP video and the register,
    // which does hold 0x77, is not read.
    value = 9;
    EXPECT_FALSE(notIP.card->ReadRegister4000B(value));
    EXPECT_EQ(value, 0u);
    // Every bit except bit 9 is set, so a check of a wrong bit would answer true.
    notIP.Set(kRegFlashProgramReg, ~(1u << 9));
    EXPECT_FALSE(notIP.card->IsFlashProgramBit9Set());

    // This card was never opened, and both methods below check for that before reading.
    CHXR5Card closed;
    EXPECT_FALSE(closed.GetFirmwareRevision(revision));
    EXPECT_FALSE(closed.GetFirmwareUserID(value));
}

TEST(CardBoardStatusTest, ForceReloadOnlyWhereTheCPLDCan) {
    CHXR5SimulatedCard c("0x10518400");
    bool can = false;
    ASSERT_TRUE(c.card->CanForceReload(can));
    ASSERT_TRUE(can);
    ASSERT_TRUE(c.card->SetForceReload(true));
    // Comparing the whole register shows that bit 8 was set and no other.
    EXPECT_EQ(c.Get(kRegCPLDVersion), 1u << 8);
    c.Set(kRegCPLDVersion, 3);  // a CPLD that cannot
    const uint64_t mark = c.Mark();
    EXPECT_FALSE(c.card->SetForceReload(false));
    EXPECT_EQ(c.Get(kRegCPLDVersion), 3u);
    // The register value alone proves nothing here, since clearing bit 8 of 3 would give 3 again.
    // Only the trace can show that no write was made.
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*c.sim, mark))
        EXPECT_NE(HXR5SimTraceWord(e, 20), 2u) << "no write";
}

TEST(CardBoardStatusTest, MainFlashProgrammingReportsWhyItFailed) {
    CHXR5SimulatedCard c("0x10518400");
    ZOKReportCatcher catcher;
    catcher.Enable(ZOK_DebugUnit_UserGeneric);
    // The path does not exist, so the programmer itself has to fail. The reported text must name
    // the path, which the message for a missing programmer does not.
    EXPECT_FALSE(c.card->ProgramMainFlash("/nonexistent/main.bit", true, true));
    int reports = 0;
    for (const ZOKReportCatcher::Report& r : catcher.Reports()) {
        // Reports from other units do not count towards the single one expected.
        if (r.unit != ZOK_DebugUnit_UserGeneric)
            continue;
        ++reports;
        EXPECT_EQ(r.severity, uint32_t(ZOK_DebugSeverity_Error));
        EXPECT_NE(r.text.find("::CHXR5Card::ProgramMainFlash: "), std::string::npos) << r.text;
        EXPECT_NE(r.text.find("/nonexistent/main.bit"), std::string::npos) << r.text;
    }
    EXPECT_EQ(reports, 1);
}

}  // namespace
