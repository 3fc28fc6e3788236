#include "lock_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>

#include "logger.h"
#include "temp_dir_test_support.h"

namespace {

// Each test gets its own lock folder through TMPDIR and captures stdout,
// where the log's info to fatal lines go.
class LockFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        const char* old = std::getenv("TMPDIR");
        savedTmpdir = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", dir.path().c_str(), 1);
        saved = std::cout.rdbuf(out.rdbuf());
        savedLevel = Logger::getLevel();
        Logger::setLevel(LogLevel::Fatal);  // info to fatal lines, as the daemon writes them
    }
    void TearDown() override {
        Logger::setLevel(savedLevel);
        std::cout.rdbuf(saved);
        if (savedTmpdir)
            ::setenv("TMPDIR", savedTmpdir->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // A folder in the test's own folder with exactly `mode`.
    std::string folder(const char* name, mode_t mode) {
        const std::string path = dir.file(name);
        std::filesystem::create_directory(path);
        ::chmod(path.c_str(), mode);
        return path;
    }
    std::string output() {
        std::string text = out.str();
        out.str("");
        return text;
    }

    TestTempDir dir;
    std::ostringstream out;
    std::streambuf* saved = nullptr;
    LogLevel savedLevel = LogLevel::Info;
    std::optional<std::string> savedTmpdir;
};

}  // namespace

TEST_F(LockFileTest, FreshStartWritesOwnPid) {
    LockFile lock("quillor.lockfile");
    EXPECT_EQ(lock.path(), dir.file("quillor.lockfile"));
    ASSERT_TRUE(lock.writePid(4242));
    EXPECT_EQ(dir.read("quillor.lockfile"), "4242");
    EXPECT_EQ(output().find("Stale"), std::string::npos);
    EXPECT_EQ(lock.readPid(), 4242);
    output();
    EXPECT_TRUE(lock.remove());
    const std::string removed = output();
    const size_t found = removed.find("Found existing lockfile: " + lock.path() + "\n");
    const size_t deleted = removed.find("Lockfile deleted: " + lock.path() + "\n");
    EXPECT_NE(found, std::string::npos) << removed;
    EXPECT_TRUE(deleted != std::string::npos && deleted > found) << removed;
    EXPECT_FALSE(std::filesystem::exists(lock.path()));
    EXPECT_TRUE(lock.remove());  // already gone: nothing to do
    EXPECT_EQ(output(), "");
}

TEST_F(LockFileTest, StaleFilesDoNotBlock) {
    // A dead id, a live unrelated process (pid 1), our own id, and no number.
    for (const char* content : {"999999999", "1", "   77", "not a pid", ""}) {
        SCOPED_TRACE(content);
        dir.write("quillor.lockfile", content);
        LockFile lock;
        ASSERT_TRUE(lock.writePid(77));
        // Found, stale, found again and deleted, then a fresh file written.
        const std::string out = output();
        size_t at = 0;
        for (const std::string& line :
             {"Found existing lockfile: " + lock.path() + "\n", std::string("Stale lockfile found!\n"),
              "Found existing lockfile: " + lock.path() + "\n", "Lockfile deleted: " + lock.path() + "\n",
              "Lockfile " + lock.path() + " written with PID 77\n"}) {
            at = out.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << " in order in\n" << out;
            at += line.size();
        }
        EXPECT_EQ(dir.read("quillor.lockfile"), "77");
        EXPECT_TRUE(lock.remove());
    }
}

TEST_F(LockFileTest, HeldLockRefusesASecondInstance) {
    LockFile first;
    ASSERT_TRUE(first.writePid(1111));
    output();

    LockFile second;
    EXPECT_FALSE(second.writePid(2222));
    EXPECT_NE(output().find("Existing quillor process running with lockfile!\n"), std::string::npos);
    // The second instance's clean-up leaves the first one's file alone.
    EXPECT_TRUE(second.remove());
    EXPECT_EQ(dir.read("quillor.lockfile"), "1111");

    ASSERT_TRUE(first.remove());
    LockFile third;
    EXPECT_TRUE(third.writePid(3333));
}

// The holder keeps its folder's lock as well: its file removed, or replaced
// by a stale one, by hand lets no second instance in, and the refused one
// touches no file.
TEST_F(LockFileTest, FileRemovedOrReplacedByHandStillRefusesASecondInstance) {
    LockFile first;
    ASSERT_TRUE(first.writePid(1111));
    for (const char* stale : {static_cast<const char*>(nullptr), "999999999", "not a pid"}) {
        SCOPED_TRACE(stale != nullptr ? stale : "removed");
        std::filesystem::remove(dir.file("quillor.lockfile"));
        if (stale != nullptr)
            dir.write("quillor.lockfile", stale);
        output();
        LockFile second;
        EXPECT_FALSE(second.writePid(2222));
        EXPECT_TRUE(second.heldByAnother());
        const std::string refused = output();
        EXPECT_NE(refused.find("Existing quillor process running with lockfile!\n"), std::string::npos) << refused;
        EXPECT_EQ(refused.find("Stale lockfile found!"), std::string::npos) << refused;
        EXPECT_TRUE(second.remove());
        EXPECT_EQ(std::filesystem::exists(dir.file("quillor.lockfile")), stale != nullptr);
        if (stale != nullptr) {
            EXPECT_EQ(dir.read("quillor.lockfile"), stale);
        }
    }
    // The holder deletes no file put in its place, and says so; once it
    // lets go, the file left there is stale.
    output();
    EXPECT_TRUE(first.remove());
    const std::string removed = output();
    EXPECT_NE(removed.find("Lockfile " + first.path() + " is not the one this instance wrote: left as it is\n"),
              std::string::npos)
        << removed;
    EXPECT_EQ(removed.find("Lockfile deleted"), std::string::npos) << removed;
    EXPECT_EQ(dir.read("quillor.lockfile"), "not a pid");
    LockFile third;
    EXPECT_TRUE(third.writePid(3333));
    EXPECT_EQ(dir.read("quillor.lockfile"), "3333");
    EXPECT_TRUE(third.remove());
}

TEST_F(LockFileTest, PlantedLinkIsNeverFollowed) {
    const std::string victim = dir.write("victim", "keep me");
    std::filesystem::create_symlink(victim, dir.file("quillor.lockfile"));
    LockFile lock;
    output();
    EXPECT_FALSE(lock.writePid(5555));
    EXPECT_EQ(dir.read("victim"), "keep me");
    // The failure in the lock file's own words, the reason on a line of its own.
    const std::string refused = output();
    EXPECT_NE(refused.find("Failed to open lockfile for writing: " + lock.path() + "\n"), std::string::npos) << refused;
    EXPECT_NE(refused.find("LockFile::writePid: it is a symbolic link\n"), std::string::npos) << refused;

    std::filesystem::remove(dir.file("quillor.lockfile"));
    std::filesystem::create_hard_link(victim, dir.file("quillor.lockfile"));
    LockFile hardLinked;
    EXPECT_FALSE(hardLinked.writePid(5555));
    EXPECT_EQ(dir.read("victim"), "keep me");

    std::filesystem::remove(dir.file("quillor.lockfile"));
    std::filesystem::create_directory(dir.file("quillor.lockfile"));
    LockFile onDirectory;
    EXPECT_FALSE(onDirectory.writePid(5555));
}

// A lock folder that is missing, no directory, or one others can write to
// (where they could plant the lock first or rename it away) stops the start:
// the lock never goes anywhere else, such as the working folder.
TEST_F(LockFileTest, UnsafeOrMissingFolderFails) {
    struct Case {
        const char* what;
        std::function<std::string()> make;  // the folder TMPDIR names
    };
    const Case cases[] = {
        {"missing", [&] { return dir.file("does-not-exist"); }},
        {"a file", [&] { return dir.write("plain-file", "x"); }},
        {"writable by all", [&] { return folder("open", 0777); }},
        {"writable by all, sticky", [&] { return folder("sticky", 01777); }},
        {"writable by the group", [&] { return folder("group", 0770); }},
        {"a link to a private folder",
         [&] {
             const std::string target = folder("private", 0700);
             std::filesystem::create_directory_symlink(target, dir.file("link"));
             return dir.file("link");
         }},
    };
    const std::string inWorkingFolder = (std::filesystem::current_path() / "quillor.lockfile").string();
    const bool wasThere = std::filesystem::exists(inWorkingFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folderPath = c.make();
        ::setenv("TMPDIR", folderPath.c_str(), 1);
        LockFile lock;
        EXPECT_TRUE(lock.path().empty());
        EXPECT_FALSE(lock.writePid(1));
        EXPECT_FALSE(lock.isHeld());
        EXPECT_FALSE(std::filesystem::exists(folderPath + "/quillor.lockfile"));
        EXPECT_EQ(std::filesystem::exists(inWorkingFolder), wasThere);
    }
    // A folder of this user's that only it can write to is used.
    ::setenv("TMPDIR", folder("fine", 0755).c_str(), 1);
    LockFile lock;
    EXPECT_TRUE(lock.writePid(1));
    EXPECT_EQ(lock.path(), dir.file("fine") + "/quillor.lockfile");
}
