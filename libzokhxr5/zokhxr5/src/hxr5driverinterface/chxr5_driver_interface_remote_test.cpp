/*
 * Drives cards through remote opens, I/O, queries and closes against a test plug-in whose device
 * lives in memory. The query of each zokrpc URL sets up the client: the board ID, the answers it
 * states, or the step that is to fail. What reached the client is read back from registers in
 * which it records calls, so one path through the card checks another. The plug-in's utilization
 * shows whether a close or a refused open let go of it. Reports are matched by the address of the
 * object that made them, and only when the catcher is ready.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chxr5_card.h"
#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_device_spec_parser.h"
#include "hxr5_hex.h"
#include "hxr5_mailbox_message.h"
#include "hxr5_plugin_test_support.h"
#include "hxr5_test_plugin.h"
#include "plugin_registry.h"
#include "zok_report_catcher_test_support.h"

namespace {

// A card whose remote open and close the test calls directly.
class RemoteCard : public CHXR5Card {
public:
    using CHXR5Card::CloseRemote;
    using CHXR5Card::OpenRemote;
};

// Remote devices served by the signed test plug-in, named by the scheme zokrpc.
class RemoteDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        catcher.Enable(ZOK_DebugUnit_DriverInterface);
        // Without the test PKI the plug-in cannot be used, so the tests are skipped, not failed.
        if (!folder.Ready())
            GTEST_SKIP() << "the test PKI is missing";
        ASSERT_TRUE(folder.Install("zoktestplugin", "zokrpc"));
    }

    // The client's own register, read through the card.
    uint32_t ClientRegister(CHXR5Card& card, uint32_t number) {
        uint32_t value = 0;
        // This is itself a read that goes to the client, so it adds to the count in
        // kRegisterReads.
        EXPECT_TRUE(card.ReadRegister(number, value));
        return value;
    }

    // The prefix of an object's reports: its address in 16 hex digits, then the class. It keeps
    // one card's reports apart from those of another card alive at the same time.
    std::string Self(const CHXR5DriverInterface& object) {
        return HXR5Hex(reinterpret_cast<uintptr_t>(&object), 16) + "::CHXR5DriverInterface::";
    }

    uint32_t Utilization() { return PluginRegistry::instance()->utilization(folder.PluginPath("zokrpc")); }

    ZOKReportCatcher catcher;
    HXR5PluginTestFolder folder;
};

}  // namespace

TEST_F(RemoteDeviceTest, RegistersMessagesAndCapabilitiesGoThroughTheClient) {
    CHXR5Card card;
    // The query states answers that are checked below: num2038=7 comes back as 7 SDI inputs, and
    // items14=20_21 as the widget set 20 and 21.
    ASSERT_TRUE(card.Open("zokrpc://studio:9000?bool92=1&num2038=7&items14=20_21"));
    EXPECT_TRUE(card.IsRemote());
    EXPECT_TRUE(card.IsRemoteConnected());
    EXPECT_EQ(card.GetDeviceID(), HXR5DeviceID(HXR5TestPlugin::kDefaultBoardID));
    EXPECT_EQ(card.GetRemoteText(), "test device at 'studio'");
    EXPECT_EQ(Utilization(), 1u);

    // 0x5 shifted left by 4 is 0x50, which lies within the mask 0x70, so the whole register then
    // reads 0x50.
    EXPECT_TRUE(card.WriteRegister(1, 0x5, 0x70, 4));
    EXPECT_EQ(ClientRegister(card, 1), 0x50u);
    const uint32_t reads = ClientRegister(card, HXR5TestPlugin::kRegisterReads);
    // At least two reads came before: the board ID during the open and register 1 just above. It
    // is a lower bound because the open may read more.
    EXPECT_GE(reads, 2u);

    HXR5MailboxMessage mail;
    EXPECT_TRUE(card.HXR5Message(&mail.fHeader));
    EXPECT_EQ(ClientRegister(card, HXR5TestPlugin::kRegisterMessages), 1u);
    EXPECT_EQ(ClientRegister(card, HXR5TestPlugin::kRegisterLastMessageType), HXR5_TYPE_MAILBOX);

    // The plug-in's answers come first; the tables answer what it leaves open.
    EXPECT_TRUE(card.IsSupported(kFeatureIPVideo));
    EXPECT_EQ(card.GetNumSupported(kCountSDIInputs), 7u);
    EXPECT_EQ(card.GetSupportedItems(kHXR5ItemWidgets), (std::set<uint32_t>{20, 21}));
    uint32_t value = 0;
    bool table = false;
    // The URL says nothing of this feature, so the card has to agree with the table, whichever
    // answer the table gives.
    ASSERT_TRUE(HXR5DeviceGetBoolParam(DEVICE_ID_TIBUIP_25G, kFeatureLUT, false, table));
    EXPECT_EQ(card.GetBoolParam(kFeatureLUT, value) && value != 0, table);

    // DMA, waits and the AutoCirculate commands a remote device has.
    std::vector<uint8_t> frame(64, 0);
    EXPECT_TRUE(card.DmaTransfer(1, true, 0, uint64_t(uintptr_t(frame.data())), 0, uint32_t(frame.size()), true));
    // The buffer began as zeros, so 0xA5 in its last byte shows that the client wrote through the
    // host address up to the end of the 64 bytes.
    EXPECT_EQ(frame[63], 0xA5);
    EXPECT_TRUE(card.WaitForInterrupt(eOutput1, 10));
    EXPECT_EQ(ClientRegister(card, HXR5TestPlugin::kRegisterLastInterrupt), uint32_t(eOutput1));
    HXR5AutoCirculateCommand start(HXR5_AC_CMD_START, HXR5Crosspoint(0));
    EXPECT_TRUE(card.AutoCirculate(start));
    HXR5AutoCirculateCommand transfer(HXR5_AC_CMD_TRANSFER, HXR5Crosspoint(0));
    EXPECT_FALSE(card.AutoCirculate(transfer));
    // The refused transfer came last, yet the register still holds START: the refusal happened
    // before the client was called.
    EXPECT_EQ(ClientRegister(card, HXR5TestPlugin::kRegisterLastAutoCirculate), uint32_t(HXR5_AC_CMD_START));

    // Description from the connect parameters: the long name and the description.
    EXPECT_EQ(card.GetDescription(), "\"ZOK Test Remote Device\", Registers and messages of a device kept in memory");
    EXPECT_EQ(card.GetDisplayName(), "TibuIP25G - 0");

    EXPECT_TRUE(card.Close());
    EXPECT_FALSE(card.IsOpen() || card.IsRemote());
    // Closing the only card has to bring the count from 1 back to 0, or the plug-in would still be
    // held.
    EXPECT_EQ(Utilization(), 0u);
    if (catcher.Ready()) {
        EXPECT_EQ(catcher.Count(Self(card) + "CloseRemote: Closing remote: test client 'studio'"), 1);
        EXPECT_EQ(catcher.Count(Self(card) + "CloseRemote: Remote closed: test client 'studio'"), 1);
    }
}

TEST_F(RemoteDeviceTest, AVirtualDeviceShowsTheNameAndIndexOfItsFile) {
    CHXR5Card card;
    ASSERT_TRUE(card.Open("zokrpc://localhost?boardid=0x534F4654&vdevname=Studio&vdevindex=3&description=A%20camera"));
    EXPECT_EQ(card.GetDisplayName(), "Studio - 3");
    EXPECT_EQ(card.GetDescription(), "A camera");
    // The second open reuses the card, and Open closes the first device before it starts. Without
    // vdevname and vdevindex the name falls back to the plug-in's short name and index 0, so
    // nothing of Studio - 3 may remain.
    ASSERT_TRUE(card.Open("zokrpc://localhost?boardid=0x534F4654"));
    EXPECT_EQ(card.GetDisplayName(), std::string(HXR5TestPlugin::kShortName) + " - 0");
}

TEST_F(RemoteDeviceTest, RefusedOpensLeaveTheObjectClosedWithoutAClient) {
    struct Case {
        const char* specification;
        // Null where no report is checked, as for a null client, on which OpenRemote returns
        // without one.
        const char* report;  // after the object's prefix
    };
    // The rows fail at different stages: in the parser, at client creation, at connecting and at
    // the board ID. Position 15 in the nub row counts from 0 and is the dot of file.txt. Secret
    // values appear as asterisks, one for each character, so abc becomes three.
    const Case cases[] = {
        {"zokrpc://h?boardid=0", "OpenRemote: Failed to open 'zokrpc://h?boardid=0'"},
        {"zokrpc://h?boardid=0xFFFFFFFF", "OpenRemote: Failed to open 'zokrpc://h?boardid=0xFFFFFFFF'"},
        {"zokrpc://h?connectfail", "OpenRemote: Failed to connect/open 'zokrpc://h?connectfail'"},
        {"zokrpc://h?connectfail&password=hunter2",
         "OpenRemote: Failed to connect/open 'zokrpc://h?connectfail&password=*******'"},
        {"zokrpc://h?boardid=0&token=abc", "OpenRemote: Failed to open 'zokrpc://h?boardid=0&token=***'"},
        {"nub://host/file.txt",
         "Open: Bad device specification 'nub://host/file.txt': Parser failed at character position 15"},
        {"zokrpc://h?nullclient&password=hunter2", nullptr},
    };
    for (const Case& c : cases) {
        CHXR5Card card;
        EXPECT_FALSE(card.Open(c.specification)) << c.specification;
        EXPECT_FALSE(card.IsOpen() || card.IsRemote()) << c.specification;
        if (c.report && catcher.Ready()) {
            // A later card may sit at the same address as an earlier one; a count of 1 still holds
            // because no two rows expect the same text.
            EXPECT_EQ(catcher.Count(Self(card) + c.report), 1) << c.specification;
        }
    }
    EXPECT_EQ(Utilization(), 0u);

    RemoteCard remote;
    // Called directly because Open sends a local specification down another path and would not
    // reach this check. No client is made, so CloseRemote then returns false.
    EXPECT_FALSE(remote.OpenRemote(HXR5DeviceSpecParser("12345678")));
    EXPECT_FALSE(remote.CloseRemote());
    if (catcher.Ready()) {
        EXPECT_EQ(
            catcher.Count(Self(remote) + "OpenRemote: Parser infers local device: local device serial '12345678'"), 1);
    }
}

TEST_F(RemoteDeviceTest, AFailedDisconnectStillClosesAndIsReported) {
    RemoteCard card;
    // With connected in the query the client starts out connected, so this also covers the open
    // that skips HXR5Connect.
    ASSERT_TRUE(card.Open("zokrpc://h?disconnectfail&connected"));
    EXPECT_TRUE(card.CloseRemote());
    EXPECT_FALSE(card.IsOpen() || card.IsRemote());
    EXPECT_EQ(Utilization(), 0u);
    if (catcher.Ready()) {
        bool seen = false;
        // Count takes only a text, so the reports are searched by hand to check the severity as
        // well.
        for (const auto& r : catcher.Reports())
            seen |= r.severity == ZOK_DebugSeverity_Error &&
                    r.text == Self(card) + "CloseRemote: Remote close (HXR5Disconnect) failed: test client 'h'";
        EXPECT_TRUE(seen);
    }
}

// Questions that follow from counts ask the counts of the device, so a remote
// device that states its counts (and not the questions) answers them; each
// question is asked with counts that give true and counts that give false.
TEST_F(RemoteDeviceTest, QuestionsMadeOfCountsAskTheRemoteCounts) {
    struct Row {
        const char* query;
        HXR5FeatureID feature;
        bool expected;
    };
    // Where a question depends on several counts, the row states the others as 0 so that one count
    // alone decides. Pairs mark the limits: 6 channels satisfy the 6-channel question but not the
    // 8-channel one, and a flash count of 6 gives bank select while 7 does not. kFeature116 needs
    // a nonzero count and bool85=0.
    const Row rows[] = {
        {"num2013=2", kFeatureAESAudioIn, true},
        {"num2013=0", kFeatureAESAudioIn, false},
        {"num2005=8", kFeatureAudio8Channels, true},
        {"num2005=6", kFeatureAudio8Channels, false},
        {"num2005=6", kFeatureAudio6Channels, true},
        {"num2005=1", kFeatureAudio2Channels, false},
        {"num2038=0&num2029=0&num2017=1", kFeatureVideoInput, true},
        {"num2038=0&num2029=0&num2017=0", kFeatureVideoInput, false},
        {"num2039=0&num2030=3&num2018=0", kFeatureVideoOutput, true},
        {"num2039=0&num2030=0&num2018=0", kFeatureVideoOutput, false},
        {"num2032=2", kFeatureLUT, true},
        {"num2032=0", kFeatureLUT, false},
        {"num2021=1", kFeatureCSC, true},
        {"num2021=0", kFeatureCSC, false},
        {"num2049=2", kFeatureSPIFlash2, true},
        {"num2049=3", kFeatureSPIFlash3, true},
        {"num2049=3", kFeatureSPIFlash4, false},
        {"num2049=6", kFeatureFlashBankSelect, true},
        {"num2049=7", kFeatureFlashBankSelect, false},
        {"num2050=2", kFeature99, true},
        {"num2050=2", kFeature100, false},
        {"num2038=0&num2027=0&num2015=0&num2013=1", kFeatureAudioInput, true},
        {"num2038=0&num2027=0&num2015=0&num2013=0", kFeatureAudioInput, false},
        {"num2039=0&num2028=1&num2016=0&num2014=0", kFeatureAudioOutput, true},
        {"num2039=0&num2028=0&num2016=0&num2014=0", kFeatureAudioOutput, false},
        {"num2014=2", kFeatureAESAudioOut, true},
        {"num2014=0", kFeatureAESAudioOut, false},
        {"num2029=1&num2030=0&bool85=0", kFeature116, true},
        {"num2029=1&num2030=0&bool85=1", kFeature116, false},
        {"num2029=0&num2030=0&bool85=0", kFeature116, false},
    };
    for (const Row& row : rows) {
        const std::string url = std::string("zokrpc://studio?") + row.query;
        CHXR5Card card;
        // An assertion, so a refused open ends the test here; a wrong answer below is only
        // recorded and the remaining rows still run.
        ASSERT_TRUE(card.Open(url)) << url;
        EXPECT_EQ(card.IsSupported(row.feature), row.expected) << url << ", feature " << row.feature;
    }

    // The 425 multiplexers counted among the widgets the device lists.
    CHXR5Card card;
    ASSERT_TRUE(card.Open("zokrpc://studio?items14=20_94_96_97"));
    // Of the four listed widgets 94, 96 and 97 count and 20 does not, which gives 3. The next open
    // replaces the list with 20 and 21, and the count drops to 0.
    EXPECT_EQ(card.GetNumSupported(kCount425Mux), 3u);
    ASSERT_TRUE(card.Open("zokrpc://studio?items14=20_21"));
    EXPECT_EQ(card.GetNumSupported(kCount425Mux), 0u);
}
