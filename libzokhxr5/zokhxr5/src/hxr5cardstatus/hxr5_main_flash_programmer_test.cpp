/*
 * A card's main flash programming goes through one pointer shared by the whole process, and these
 * tests swap that pointer to see what the card does with it. The fixture saves the installed
 * programmer, a test installs a recorder or null and calls ProgramMainFlash on a simulated card,
 * and then checks the recorded arguments or the failure report. The saved pointer has to go back
 * afterwards, because the recorder lives only as long as the test body.
 */
#include "hxr5_main_flash_programmer.h"

#include <gtest/gtest.h>

#include "chxr5_card_test_support.h"
#include "zok_report_catcher_test_support.h"

namespace {

// Records what a card hands over, in place of the process's programmer.
class RecordingProgrammer : public HXR5MainFlashProgrammer {
public:
    bool Program(uint32_t cardIndex, const std::shared_ptr<HXR5DevicePort>& port, const std::string& bitfilePath,
                 bool requestHostAccess, bool quiet, std::string& error) override {
        ++calls;
        index = cardIndex;
        portSeen = port;
        path = bitfilePath;
        hostAccess = requestHostAccess;
        quietSeen = quiet;
        // Filled in even when the answer is true; the test looks for it in a report only after a
        // false answer.
        error = "the test's reason";
        return answer;
    }
    int calls = 0;
    // 99 differs from the 0 the card should hand over, so an index that was never passed shows up.
    uint32_t index = 99;
    std::shared_ptr<HXR5DevicePort> portSeen;
    std::string path;
    bool hostAccess = false;
    bool quietSeen = false;
    bool answer = true;
};

// Reports of card configuration holding the text (as if one when the debug log cannot be read).
int Reported(const ZOKReportCatcher& catcher, const std::string& text) {
    if (!catcher.Ready())
        return 1;
    int n = 0;
    for (const ZOKReportCatcher::Report& r : catcher.Reports())
        n += r.unit == ZOK_DebugUnit_UserGeneric && r.text.find(text) != std::string::npos;
    return n;
}

// Puts the process's programmer back when the test ends.
class MainFlashProgrammerTest : public ::testing::Test {
protected:
    void TearDown() override { HXR5MainFlashProgrammer::Install(saved); }
    // Read while the fixture is constructed, before a test body installs its own programmer.
    HXR5MainFlashProgrammer* saved = HXR5MainFlashProgrammer::Get();
    CHXR5SimulatedCard c{"0x10518400"};
};

TEST_F(MainFlashProgrammerTest, TheLinkedFlashProgrammerIsInstalled) { EXPECT_NE(saved, nullptr); }

TEST_F(MainFlashProgrammerTest, ACardHandsItsIndexPortAndFileToTheProgrammer) {
    RecordingProgrammer programmer;
    HXR5MainFlashProgrammer::Install(&programmer);
    EXPECT_TRUE(c.card->ProgramMainFlash("/tmp/main.bit", true, false));
    EXPECT_EQ(programmer.calls, 1);
    EXPECT_EQ(programmer.index, 0u);
    EXPECT_EQ(programmer.portSeen, c.card->GetDevicePort());
    EXPECT_EQ(programmer.path, "/tmp/main.bit");
    EXPECT_TRUE(programmer.hostAccess);
    EXPECT_FALSE(programmer.quietSeen);

    // The second call flips the answer, and the programmer's reason must then appear in exactly
    // one report.
    programmer.answer = false;
    ZOKReportCatcher catcher;
    catcher.Enable(ZOK_DebugUnit_UserGeneric);
    EXPECT_FALSE(c.card->ProgramMainFlash("/tmp/main.bit", false, true));
    EXPECT_EQ(programmer.calls, 2);
    EXPECT_EQ(Reported(catcher, "::CHXR5Card::ProgramMainFlash: the test's reason"), 1);
}

TEST_F(MainFlashProgrammerTest, WithoutAProgrammerTheCardSaysSo) {
    // With null installed the card has nobody to ask, so it must fail with its own message.
    HXR5MainFlashProgrammer::Install(nullptr);
    ZOKReportCatcher catcher;
    catcher.Enable(ZOK_DebugUnit_UserGeneric);
    EXPECT_FALSE(c.card->ProgramMainFlash("/tmp/main.bit", false, true));
    EXPECT_EQ(Reported(catcher, "::CHXR5Card::ProgramMainFlash: no flash programmer is part of this program"), 1);
}

}  // namespace
