// Named blocks across processes, their access modes and who removes the name.
#include "zok_system_memory.h"
#include "zok_memory.h"
#include "zok_report_catcher_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <string>

namespace {

std::string ShmTestName(const char* tag) {
    static int counter = 0;
    return "zok-shmtest-" + std::to_string(getpid()) + "-" + tag + "-" + std::to_string(++counter);
}

// Whether the system still knows the name; fills *st when it does.
bool NameExists(const std::string& fullName, struct stat* st = nullptr) {
    const int fd = shm_open(("/" + fullName).c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    struct stat local = {};
    fstat(fd, st ? st : &local);
    close(fd);
    return true;
}

// Removes a name that a failed test may leave behind.
struct NameCleanup {
    std::string fullName;
    ~NameCleanup() { shm_unlink(("/" + fullName).c_str()); }
};

// A pipe pair for lock-step between parent and child; every read is bounded by
// the child's exit, since a dead writer ends the read.
struct Channel {
    int toChild[2];
    int toParent[2];
    Channel() {
        EXPECT_EQ(pipe(toChild), 0);
        EXPECT_EQ(pipe(toParent), 0);
    }
    ~Channel() {
        for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
            close(fd);
    }
    static bool Send(int fd, char c) { return write(fd, &c, 1) == 1; }
    static char Receive(int fd) {
        char c = 0;
        return read(fd, &c, 1) == 1 ? c : 0;
    }
};

int WaitForChild(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

constexpr uint64_t kBlockSize = 8192;

TEST(ZOKSharedMemoryProcesses, SecondProcessSeesTheSameContents) {
    const std::string name = ShmTestName("cross");
    NameCleanup cleanup{name};
    Channel ch;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Child: map the parent's block, check it, answer, and release last.
        close(ch.toChild[1]);
        close(ch.toParent[0]);
        if (Channel::Receive(ch.toChild[0]) != 'g')
            _exit(10);
        uint64_t size = 1;
        auto* p = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&size, name.c_str()));
        if (!p || size != 4096)  // the first mapping in this process asks for one page
            _exit(11);
        for (int i = 0; i < 4096; ++i)
            if (p[i] != static_cast<unsigned char>(i * 7))
                _exit(12);
        p[100] = 0xEE;
        Channel::Send(ch.toParent[1], 'r');
        if (Channel::Receive(ch.toChild[0]) != 'd')
            _exit(13);
        if (!ZOKMemory::FreeShared(p))
            _exit(14);
        _exit(0);
    }
    close(ch.toChild[0]);
    close(ch.toParent[1]);
    ch.toChild[0] = ch.toParent[1] = -1;

    uint64_t size = kBlockSize;
    auto* p = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&size, name.c_str()));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 8192; ++i)
        p[i] = static_cast<unsigned char>(i * 7);
    Channel::Send(ch.toChild[1], 'g');
    EXPECT_EQ(Channel::Receive(ch.toParent[0]), 'r');
    EXPECT_EQ(p[100], 0xEE);  // the child's write is seen here

    // The parent lets go first: the child still holds the block, so the name stays.
    EXPECT_TRUE(ZOKMemory::FreeShared(p));
    EXPECT_TRUE(NameExists(name));
    Channel::Send(ch.toChild[1], 'd');
    EXPECT_EQ(WaitForChild(child), 0);
    // The child was the last user anywhere: it removed the name.
    EXPECT_FALSE(NameExists(name));
}

TEST(ZOKSharedMemoryProcesses, BlockLeftByADeadProcessStartsZeroFilled) {
    const std::string name = ShmTestName("stale");
    NameCleanup cleanup{name};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint64_t size = kBlockSize;
        auto* p = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&size, name.c_str()));
        if (!p)
            _exit(1);
        memset(p, 0x77, size);
        _exit(0);  // dies holding the block, as a crash would
    }
    ASSERT_EQ(WaitForChild(child), 0);
    ASSERT_TRUE(NameExists(name));

    uint64_t size = kBlockSize;
    auto* p = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&size, name.c_str()));
    ASSERT_NE(p, nullptr);
    for (uint64_t i = 0; i < size; ++i)
        ASSERT_EQ(p[i], 0) << "byte " << i << " of a dead process's block";
    EXPECT_TRUE(ZOKMemory::FreeShared(p));
    EXPECT_FALSE(NameExists(name));
}

TEST(ZOKSharedMemoryProcesses, ForkedChildThatLetsGoLeavesTheParentsBlock) {
    const std::string name = ShmTestName("fork");
    NameCleanup cleanup{name};
    uint64_t size = kBlockSize;
    auto* p = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&size, name.c_str()));
    ASSERT_NE(p, nullptr);
    p[0] = 0x42;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(p[0] == 0x42 && ZOKMemory::FreeShared(p) ? 0 : 1);
    ASSERT_EQ(WaitForChild(child), 0);
    // The parent still holds the block: its name stays, and a new user gets
    // the parent's contents without waiting.
    EXPECT_TRUE(NameExists(name));
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        alarm(10);  // bounded, should the name be locked against readers
        ZOKMemory::FreeShared(p);
        uint64_t otherSize = kBlockSize;
        auto* q = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&otherSize, name.c_str()));
        _exit(q && q[0] == 0x42 ? 0 : 1);
    }
    EXPECT_EQ(WaitForChild(other), 0);
    EXPECT_TRUE(ZOKMemory::FreeShared(p));
    EXPECT_FALSE(NameExists(name));
}

TEST(ZOKSharedMemoryAccess, GlobalBlocksAreGroupAccessOthersOwnerOnly) {
    const std::string name = ShmTestName("mode");
    NameCleanup local{name};
    NameCleanup global{"Global\\" + name};
    const mode_t oldMask = umask(0);  // the modes must not depend on the umask
    uint64_t size = 4096;
    void* g = ZOKMemory::AllocateShared(&size, name.c_str(), true);
    void* l = ZOKMemory::AllocateShared(&size, name.c_str(), false);
    umask(oldMask);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(l, nullptr);

    struct stat st = {};
    ASSERT_TRUE(NameExists("Global\\" + name, &st));
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_EQ(st.st_gid, getegid());
    ASSERT_TRUE(NameExists(name, &st));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(ZOKMemory::FreeShared(g));
    EXPECT_TRUE(ZOKMemory::FreeShared(l));
}

// Anyone may create a name in the shared-memory folder before us: a block that
// others may open is refused and left as it is, never used.
TEST(ZOKSharedMemoryAccess, NameTakenByABlockOpenToOthersIsRefused) {
    struct Case {
        bool global;
        mode_t mode;
        bool accepted;
    };
    const Case cases[] = {
        {false, 0600, true}, {false, 0640, false}, {false, 0606, false}, {true, 0660, true},
        {true, 0600, true},  {true, 0664, false},  {true, 0666, false},
    };
    for (const Case& c : cases) {
        const std::string name = ShmTestName("taken");
        const std::string fullName = (c.global ? "Global\\" : "") + name;
        NameCleanup cleanup{fullName};
        const int fd = shm_open(("/" + fullName).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fchmod(fd, c.mode), 0);
        ASSERT_EQ(ftruncate(fd, 4096), 0);
        close(fd);

        ZOKReportCatcher reports;
        ASSERT_TRUE(reports.Ready());
        uint64_t size = 4096;
        void* p = ZOKMemory::AllocateShared(&size, name.c_str(), c.global);
        const std::string where = fullName + " mode " + std::to_string(c.mode);
        EXPECT_EQ(p != nullptr, c.accepted) << where;
        if (p) {
            EXPECT_TRUE(ZOKMemory::FreeShared(p));
            continue;
        }
        const std::string report = "ZOKMemory::AllocateShared  " + fullName +
                                   " belongs to another user or is open to others (err=" + std::to_string(EACCES) + ")";
        EXPECT_EQ(reports.Count(report), 1) << where;
        struct stat st = {};
        ASSERT_TRUE(NameExists(fullName, &st)) << where;
        EXPECT_EQ(st.st_mode & 0777, c.mode) << where;  // left alone
    }
}

TEST(ZOKSharedMemoryAccess, ShareGroupMustExist) {
    EXPECT_FALSE(ZOKMemory::SetShareGroup("zok-no-such-group-for-tests"));
    const struct group* own = getgrgid(getegid());
    if (own) {
        EXPECT_TRUE(ZOKMemory::SetShareGroup(own->gr_name));
    }
    EXPECT_TRUE(ZOKMemory::SetShareGroup(nullptr));
}

}  // namespace
