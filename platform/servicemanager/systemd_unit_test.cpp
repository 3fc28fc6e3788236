/*
 * Checks each text-building function of SystemdUnit against literal expected strings, mostly
 * through tables in which a null expectation means the input must be refused. The unit file is
 * checked by a few of its lines instead of as a whole, so its other settings can change without
 * touching these tests.
 */
#include "systemd_unit.h"

#include <gtest/gtest.h>

TEST(SystemdUnitTest, UnitNames) {
    struct Case {
        const char* service;
        const char* unit;  // nullptr: refused
    };
    const Case cases[] = {
        {"ZOK Tunnel Service", "zok-tunnel-service.service"},
        {"  a//b  ", "a-b.service"},
        {"Quillor2", "quillor2.service"},
        {"", nullptr},
        {"-- ../ --", nullptr},
    };
    for (const Case& c : cases) {
        std::string unit = "unchanged", error;
        const bool ok = SystemdUnit::unitName(c.service, unit, error);
        EXPECT_EQ(ok, c.unit != nullptr) << c.service;
        if (c.unit != nullptr) {
            EXPECT_EQ(unit, c.unit);
        } else {
            // A refusal must also give a reason, not just return false.
            EXPECT_FALSE(error.empty());
        }
    }
    // 300 letters are all valid, so this refusal comes from the length limit of 247 alone.
    std::string unit, error;
    EXPECT_FALSE(SystemdUnit::unitName(std::string(300, 'a'), unit, error));
}

TEST(SystemdUnitTest, ExecPathQuoting) {
    struct Case {
        const char* path;
        const char* quoted;  // nullptr: refused
    };
    // Covers plain and spaced paths, each escaped character, and '$' left as it is. The last path
    // would add a second setting to the unit file if its line break got through.
    const Case cases[] = {
        {"/usr/sbin/quillor", "\"/usr/sbin/quillor\""},
        {"/opt/my tools/quillor", "\"/opt/my tools/quillor\""},
        {"/opt/a\"b\\c/q", "\"/opt/a\\\"b\\\\c/q\""},
        {"/opt/100%/$HOME/q", "\"/opt/100%%/$HOME/q\""},
        {"quillor", nullptr},
        {"", nullptr},
        {"/opt/q\nExecStartPre=/bin/rm", nullptr},
    };
    for (const Case& c : cases) {
        std::string quoted, error;
        EXPECT_EQ(SystemdUnit::quoteExecPath(c.path, quoted, error), c.quoted != nullptr) << c.path;
        if (c.quoted != nullptr) {
            EXPECT_EQ(quoted, c.quoted);
        }
    }
}

TEST(SystemdUnitTest, UnitTextRunsTheProgramWithoutArguments) {
    ServiceConfig config;
    config.name = "ZOK Tunnel Service";
    config.displayName = "ZOK Tunnel Service";
    config.binaryPath = "/opt/zok/quillor";
    std::string text, error;
    ASSERT_TRUE(SystemdUnit::unitText(config, text, error)) << error;
    // The line breaks around each entry make it match a whole line, so a longer value or a prefix
    // before the key would fail.
    for (const char* line : {"\nDescription=ZOK Tunnel Service\n", "\nType=notify\n",
                             "\nExecStart=\"/opt/zok/quillor\"\n", "\n[Install]\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    // Only the display name changes from the accepted record, so the refusal can come from nothing
    // else.
    config.displayName = "bad\nExecStartPre=/bin/false";
    EXPECT_FALSE(SystemdUnit::unitText(config, text, error));
}

TEST(SystemdUnitTest, NotifyMessages) {
    struct Case {
        ServiceState state;
        const char* message;
    };
    const Case cases[] = {
        {ServiceState::StartPending, "STATUS=Start pending"},
        {ServiceState::Running, "READY=1\nSTATUS=Running"},
        {ServiceState::StopPending, "STOPPING=1\nSTATUS=Stop pending"},
        {ServiceState::Stopped, "STATUS=Stopped"},
    };
    // Compares the whole message, which also pins the order of the lines and the absence of a
    // final line break.
    for (const Case& c : cases) {
        ServiceStatus status;
        status.currentState = c.state;
        EXPECT_EQ(SystemdUnit::notifyMessage(status), c.message);
    }
}
