#include "zok_process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ZOKProcess, OwnProcessIsValid) {
    EXPECT_EQ(ZOKProcess::GetPid(), static_cast<uint32_t>(getpid()));
    EXPECT_TRUE(ZOKProcess::IsValid(ZOKProcess::GetPid()));
}

TEST(ZOKProcess, IdsThatNameNoRunningProcessAreNotValid) {
    // 0 and ids above the largest process id would address process groups or
    // every process if passed on unchecked.
    for (uint32_t pid : {0u, 0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFEu})
        EXPECT_FALSE(ZOKProcess::IsValid(pid)) << pid;
}

TEST(ZOKProcess, EndedProcessIsNotValid) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c;
        close(ready[1]);
        (void)!read(ready[0], &c, 1);  // ends when the parent closes its end
        _exit(0);
    }
    close(ready[0]);
    EXPECT_TRUE(ZOKProcess::IsValid(static_cast<uint32_t>(child)));
    close(ready[1]);

    // Ended but not yet reaped: it has ended all the same.
    for (int i = 0; i < 2000 && ZOKProcess::IsValid(static_cast<uint32_t>(child)); ++i)
        usleep(5000);
    EXPECT_FALSE(ZOKProcess::IsValid(static_cast<uint32_t>(child)));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(ZOKProcess::IsValid(static_cast<uint32_t>(child)));
}

}  // namespace
