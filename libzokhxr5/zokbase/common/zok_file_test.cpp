/*
 * Checks the file helpers against real files, mostly in a temporary directory that each test
 * creates for itself and that is removed when the test ends. Outputs are filled with a marker such
 * as "stale" or 42 before a call that should fail, which shows whether the call clears them or
 * leaves them alone.
 */
#include "zok_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary folder, removed afterwards.
class ScratchDir {
public:
    // create_directory returns false when the name already exists, so the loop draws new random
    // numbers until the directory is its own; other errors throw.
    ScratchDir() {
        std::random_device rd;
        for (;;) {
            m_path = fs::temp_directory_path() / ("zokfile-" + std::to_string(rd()) + std::to_string(rd()));
            if (fs::create_directory(m_path))
                break;
        }
    }
    // The error_code form does not report file-system errors by throwing, which would end the
    // program if it happened in a destructor.
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string Path() const { return m_path.string(); }
    std::string Touch(const std::string& name) const {
        // The stream is a temporary that closes at the end of this statement, so the one byte is
        // in the file before the path is returned.
        std::ofstream(m_path / name) << "x";
        return (m_path / name).string();
    }

private:
    fs::path m_path;
};

TEST(ZOKFile, SplitsAPathAtItsLastSeparator) {
    struct Case {
        const char* path;
        ZOKStatus status;
        const char *directory, *fileName;
    };
    // A trailing separator gives an empty file name and a leading one an empty directory, both
    // with success. The backslash path counts as having no separator.
    const Case cases[] = {
        {"/etc/quillor/quillor-config.json", ZOK_STATUS_SUCCESS, "/etc/quillor", "quillor-config.json"},
        {"quillor-config.json", ZOK_STATUS_NOT_FOUND, "", ""},
        {"/opt/quillor/", ZOK_STATUS_SUCCESS, "/opt/quillor", ""},
        {"/wintun.so", ZOK_STATUS_SUCCESS, "", "wintun.so"},
        {"C:\\quillor\\wintun.dll", ZOK_STATUS_NOT_FOUND, "", ""},
        {"", ZOK_STATUS_NOT_FOUND, "", ""},
    };
    for (const Case& c : cases) {
        // The marker shows that a path without a separator empties the output and does not keep
        // its old text.
        std::string directory = "stale", fileName = "stale";
        EXPECT_EQ(ZOKFile::GetDirectoryName(c.path, directory), c.status) << c.path;
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(ZOKFile::GetFileName(c.path, fileName), c.status) << c.path;
        EXPECT_EQ(fileName, c.fileName) << c.path;
    }
}

TEST(ZOKFile, ExistenceTestsCountFilesAndDirectories) {
    ScratchDir dir;
    const std::string file = dir.Touch("a.vdev");
    const std::string dangling = dir.Path() + "/dangling";
    // The link target is never created, so the link exists while following it fails.
    fs::create_symlink(dir.Path() + "/missing", dangling);

    EXPECT_EQ(ZOKFile::FileExists(file), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(ZOKFile::FileExists(dir.Path()), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(ZOKFile::FileExists(dir.Path() + "/missing"), ZOK_STATUS_FAIL);
    EXPECT_EQ(ZOKFile::FileExists(""), ZOK_STATUS_FAIL);
    EXPECT_TRUE(ZOKFile::PathExists(file));
    EXPECT_TRUE(ZOKFile::PathExists(dir.Path()));
    EXPECT_FALSE(ZOKFile::PathExists(dir.Path() + "/missing"));
    // The link itself has attributes; what it points to cannot be stat'ed.
    EXPECT_EQ(ZOKFile::FileExists(dangling), ZOK_STATUS_SUCCESS);
    EXPECT_FALSE(ZOKFile::PathExists(dangling));
}

TEST(ZOKFile, ReadDirectoryListsMatchesWithoutMovingTheCurrentDirectory) {
    ScratchDir dir;
    dir.Touch("one.vdev");
    dir.Touch("two.vdev");
    dir.Touch("notes.txt");
    // A directory whose name matches is listed like a file.
    fs::create_directory(dir.Path() + "/sub.vdev");
    const fs::path cwd = fs::current_path();

    std::vector<std::string> entries = {"stale"};
    ASSERT_EQ(ZOKFile::ReadDirectory(dir.Path(), "*.vdev", entries), ZOK_STATUS_SUCCESS);
    // Entries come in the order the system reports them, so they are sorted before the comparison.
    std::sort(entries.begin(), entries.end());
    const std::string d = dir.Path();
    EXPECT_EQ(entries, (std::vector<std::string>{d + "/one.vdev", d + "/sub.vdev", d + "/two.vdev"}));
    EXPECT_EQ(fs::current_path(), cwd);

    ASSERT_EQ(ZOKFile::ReadDirectory(dir.Path(), "*", entries), ZOK_STATUS_SUCCESS);
    // Three files, one directory, "." and "..".
    EXPECT_EQ(entries.size(), 6u);
    EXPECT_NE(std::find(entries.begin(), entries.end(), d + "/."), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), d + "/.."), entries.end());

    struct Case {
        std::string directory, pattern;
    };
    // In turn: nothing matches, empty directory, empty pattern, a missing directory, and a file in
    // place of a directory.
    const Case failures[] = {
        {d, "*.bit"}, {"", "*"}, {d, ""}, {d + "/missing", "*"}, {d + "/notes.txt", "*"},
    };
    for (const Case& c : failures) {
        entries = {"stale"};
        EXPECT_EQ(ZOKFile::ReadDirectory(c.directory, c.pattern, entries), ZOK_STATUS_FAIL)
            << c.directory << " " << c.pattern;
        EXPECT_TRUE(entries.empty());
    }
}

TEST(ZOKFile, FileSizeIsExactAbove4GiB) {
    ScratchDir dir;
    const std::string path = dir.Touch("sparse.bin");
    // 5 * 2^30 + 7 = 5368709127 is above 2^32; cut to 32 bits it would read as 1073741831.
    const uint64_t size = (uint64_t(5) << 30) + 7;  // sparse: no data blocks are written
    fs::resize_file(path, size);
    int64_t read = -1;
    EXPECT_EQ(ZOKFile::GetFileSize(path, read), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(read, int64_t(size));
    int64_t unchanged = 42;
    EXPECT_EQ(ZOKFile::GetFileSize(dir.Path() + "/missing", unchanged), ZOK_STATUS_FAIL);
    EXPECT_EQ(unchanged, 42);
}

TEST(ZOKFile, CreationTimeIsTheBirthTimeElseTheModificationTime) {
    ScratchDir dir;
    // The clock is read on both sides of the creation, so a birth time must fall between the two
    // values.
    const int64_t before = int64_t(std::time(nullptr));
    const std::string path = dir.Touch("born.txt");
    const int64_t after = int64_t(std::time(nullptr));
    // Move the modification time far into the past: a birth time stays, the
    // fallback follows it.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 10);
    fs::last_write_time(path, past);
    // The file clock may count from another epoch than 1970, so the time is converted to the
    // system clock before it is cut to whole seconds.
    const int64_t pastSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(past).time_since_epoch())
            .count();
    int64_t seconds = 0;
    bool birth = false;
    ASSERT_EQ(ZOKFile::GetCreationTime(path, seconds, &birth), ZOK_STATUS_SUCCESS);
    // Which branch runs depends on the file system that holds the temporary directory. The two
    // seconds on either side allow for a file-system clock that differs slightly from time().
    if (birth) {
        EXPECT_GE(seconds, before - 2);
        EXPECT_LE(seconds, after + 2);
    } else {
        EXPECT_EQ(seconds, pastSeconds);
    }
    int64_t unchanged = 42;
    EXPECT_EQ(ZOKFile::GetCreationTime(dir.Path() + "/missing", unchanged), ZOK_STATUS_FAIL);
    EXPECT_EQ(unchanged, 42);
}

TEST(ZOKFile, ExecutablePathNamesThisProgram) {
    std::string path;
    ASSERT_EQ(ZOKFile::GetExecutablePath(path), ZOK_STATUS_SUCCESS);
    // On Linux /proc/self/exe is a link to the running program, and canonical resolves it to the
    // full path.
    EXPECT_EQ(path, fs::canonical("/proc/self/exe").string());
    EXPECT_TRUE(ZOKFile::PathExists(path));
}

// Close on an invalid handle returns at once; the destructor makes a third such call at the end.
TEST(ZOKFile, CloseOfAnUnopenedFileIsHarmless) {
    ZOKFile file;
    EXPECT_FALSE(file.IsOpen());
    file.Close();
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace
