#include "daemon_system.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "temp_dir_test_support.h"

namespace {

// A user that is neither the one running the tests nor root.
constexpr uid_t kOtherUser = 65534;

}  // namespace

// A file that steers the daemon is read only when no other user can have
// written it: it (a link followed) belongs to this user or root, and only
// its owner may write it.
TEST(DaemonSystemTest, TrustedFileIsOneNoOtherUserCanHaveWritten) {
    TestTempDir dir;
    ASSERT_FALSE(dir.path().empty());
    struct Case {
        const char* name;
        mode_t mode;
        bool otherOwner;    // given to kOtherUser
        const char* link;   // read through a link of this name, when not null
        const char* error;  // empty: read
    };
    const Case cases[] = {
        {"own.json", 0644, false, nullptr, ""},
        {"private.json", 0600, false, nullptr, ""},
        {"group.json", 0664, false, nullptr, "can be written by its group (mode 0664)"},
        {"world.json", 0646, false, nullptr, "can be written by every user (mode 0646)"},
        {"other.json", 0644, true, nullptr, "belongs to user 65534"},
        {"linked.json", 0644, true, "link.json", "belongs to user 65534"},
        {"linked-own.json", 0600, false, "own-link.json", ""},
    };
    const bool root = ::geteuid() == 0;
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, "{}");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (c.otherOwner && !root) {
            skipped = true;
            continue;
        }
        if (c.otherOwner) {
            ASSERT_EQ(::chown(path.c_str(), kOtherUser, static_cast<gid_t>(-1)), 0);
        }
        std::string read = path;
        if (c.link != nullptr) {
            read = dir.file(c.link);
            std::filesystem::create_symlink(path, read);
        }
        std::string content, error;
        const bool ok = DaemonSystem::readTrustedFile(read, 1024, content, error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << error;
        if (ok) {
            EXPECT_EQ(content, "{}");
        } else {
            EXPECT_EQ(error.find(c.error), 0u) << error;
            EXPECT_NE(error.find("another user could"), std::string::npos) << error;
            EXPECT_EQ(content, "");
        }
    }
    // Any user reads a file of root's that only root may write.
    std::string content, error;
    EXPECT_TRUE(DaemonSystem::readTrustedFile("/etc/passwd", 1 << 20, content, error)) << error;
    if (skipped)
        GTEST_SKIP() << "the cases of another user's file need root (to give a file away)";
}
