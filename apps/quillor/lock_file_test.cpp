/*
 * Exercises LockFile on real files: each test points TMPDIR at a folder of its own, takes locks
 * with acquire() and judges them by the file's contents, the console messages and what remove()
 * leaves. The cases go from a fresh start through leftover files and a held lock to links, a
 * directory and a missing folder. TMPDIR and the buffer of std::cout belong to the whole process,
 * so these tests cannot share it with others running at the same time.
 */
#include "lock_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

#include "test_temp_dir.h"

namespace {

// Each test gets its own lock folder through TMPDIR and captures stdout.
class LockFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        const char* old = std::getenv("TMPDIR");
        // An unset TMPDIR is kept apart from an empty one, so TearDown can unset it again.
        savedTmpdir = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", dir.path().c_str(), 1);
        saved = std::cout.rdbuf(out.rdbuf());
    }
    void TearDown() override {
        // Must happen before `out` is destroyed, or std::cout would keep a dangling buffer.
        std::cout.rdbuf(saved);
        if (savedTmpdir)
            ::setenv("TMPDIR", savedTmpdir->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // Empties the capture as well, so each call returns only what was printed since the last one.
    std::string output() {
        std::string text = out.str();
        out.str("");
        return text;
    }

    TestTempDir dir;
    std::ostringstream out;
    std::streambuf* saved = nullptr;
    std::optional<std::string> savedTmpdir;
};

}  // namespace

TEST_F(LockFileTest, FreshStartWritesOwnPid) {
    LockFile lock("quillor.lockfile");
    EXPECT_EQ(lock.path(), dir.file("quillor.lockfile"));
    ASSERT_TRUE(lock.acquire(4242));
    EXPECT_EQ(dir.read("quillor.lockfile"), "4242");
    EXPECT_EQ(output().find("Stale"), std::string::npos);
    EXPECT_EQ(lock.readPid(), 4242);
    EXPECT_TRUE(lock.remove());
    EXPECT_FALSE(std::filesystem::exists(lock.path()));
    EXPECT_TRUE(lock.remove());  // already gone: nothing to do
}

// The number in the file does not decide: even "1" counts as stale, because no one holds the lock.
TEST_F(LockFileTest, StaleFilesDoNotBlock) {
    // A dead id, a live unrelated process (pid 1), our own id, and no number.
    for (const char* content : {"999999999", "1", "   77", "not a pid", ""}) {
        SCOPED_TRACE(content);
        dir.write("quillor.lockfile", content);
        LockFile lock;
        ASSERT_TRUE(lock.acquire(77));
        EXPECT_NE(output().find("Stale lockfile found!\n"), std::string::npos);
        EXPECT_EQ(dir.read("quillor.lockfile"), "77");
        EXPECT_TRUE(lock.remove());
    }
}

TEST_F(LockFileTest, HeldLockRefusesASecondInstance) {
    LockFile first;
    ASSERT_TRUE(first.acquire(1111));
    // Drops the first instance's output, so the check below sees the second's alone.
    output();

    LockFile second;
    EXPECT_FALSE(second.acquire(2222));
    EXPECT_NE(output().find("Existing quillor process running with lockfile!\n"), std::string::npos);
    // The second instance's clean-up leaves the first one's file alone.
    EXPECT_TRUE(second.remove());
    EXPECT_EQ(dir.read("quillor.lockfile"), "1111");

    ASSERT_TRUE(first.remove());
    LockFile third;
    EXPECT_TRUE(third.acquire(3333));
}

TEST_F(LockFileTest, PlantedLinkIsNeverFollowed) {
    const std::string victim = dir.write("victim", "keep me");
    std::filesystem::create_symlink(victim, dir.file("quillor.lockfile"));
    LockFile lock;
    EXPECT_FALSE(lock.acquire(5555));
    EXPECT_EQ(dir.read("victim"), "keep me");

    std::filesystem::remove(dir.file("quillor.lockfile"));
    // A hard link looks like a regular file, so a check for symbolic links alone would let the
    // victim be overwritten.
    std::filesystem::create_hard_link(victim, dir.file("quillor.lockfile"));
    LockFile hardLinked;
    EXPECT_FALSE(hardLinked.acquire(5555));
    EXPECT_EQ(dir.read("victim"), "keep me");

    std::filesystem::remove(dir.file("quillor.lockfile"));
    std::filesystem::create_directory(dir.file("quillor.lockfile"));
    LockFile onDirectory;
    EXPECT_FALSE(onDirectory.acquire(5555));
}

TEST_F(LockFileTest, UnwritableFolderFails) {
    ::setenv("TMPDIR", dir.file("does-not-exist").c_str(), 1);
    LockFile lock;
    EXPECT_FALSE(lock.acquire(1));
    EXPECT_FALSE(lock.isHeld());
}
