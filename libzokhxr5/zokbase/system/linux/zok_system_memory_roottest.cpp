// The share group of global blocks; changing a file's group to one the process
// is not a member of needs root.
#include "zok_memory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

namespace {

TEST(ZOKSharedMemoryRoot, GlobalBlockTakesTheShareGroup) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a block another group";
    const struct group* other = getgrnam("nogroup");
    // If both groups were the same, the check below would pass even without the group change.
    if (!other || other->gr_gid == getegid())
        GTEST_SKIP() << "no group 'nogroup' distinct from the process's own";
    // Copied now because a later group lookup may overwrite the entry getgrnam returned.
    const gid_t otherGid = other->gr_gid;
    const std::string name = "zok-shmroot-" + std::to_string(getpid());
    const std::string posix = "/Global\\" + name;

    ASSERT_TRUE(ZOKMemory::SetShareGroup("nogroup"));
    uint64_t size = 4096;
    void* p = ZOKMemory::AllocateShared(&size, name.c_str(), true);
    // The share group is process-wide, so it is reset before an assertion can end the test.
    ZOKMemory::SetShareGroup(nullptr);
    ASSERT_NE(p, nullptr);

    struct stat st = {};
    const int fd = shm_open(posix.c_str(), O_RDONLY, 0);
    // Does not end the test on failure, so the block is still freed and its name removed.
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        fstat(fd, &st);
        close(fd);
    }
    EXPECT_EQ(st.st_gid, otherGid);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_TRUE(ZOKMemory::FreeShared(p));
    shm_unlink(posix.c_str());
}

TEST(ZOKSharedMemoryRoot, OwnerOnlyBlockOfAnotherUserIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a block of another user";
    const std::string name = "zok-shmroot-foreign-" + std::to_string(getpid());
    const std::string posix = "/" + name;
    const int fd = shm_open(posix.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // Root can open the block whoever owns it and mode 0600 passes the mode check, so only the
    // comparison of the owner with the effective user can refuse it.
    const bool prepared = fchown(fd, 65534, 65534) == 0 && ftruncate(fd, 4096) == 0;
    close(fd);
    EXPECT_TRUE(prepared);
    uint64_t size = 4096;
    void* p = ZOKMemory::AllocateShared(&size, name.c_str(), false);
    EXPECT_EQ(p, nullptr);
    if (p)
        ZOKMemory::FreeShared(p);
    // A refused block keeps its name, so the test removes it.
    shm_unlink(posix.c_str());
}

}  // namespace
