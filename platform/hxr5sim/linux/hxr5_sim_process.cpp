/*
 * Caches the calling process's number and start time, and reads the start time of any process
 * number from /proc. In both cached values 0 stands for "not read yet". The two cached getters
 * register a fork handler before they touch the cache, so that a child forgets the values copied
 * from its parent and reads its own.
 */
#include "hxr5_sim_process.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::atomic<uint32_t> gPid{0};
std::atomic<uint64_t> gStartTime{0};

void Forget() {
    gPid.store(0, std::memory_order_relaxed);
    gStartTime.store(0, std::memory_order_relaxed);
}

// The child inherits this registration as well as the flag, so its own children start with an
// empty cache too.
void RegisterFork() {
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, Forget); });
}

}  // namespace

uint32_t HXR5SimProcess::Pid() {
    RegisterFork();
    uint32_t pid = gPid.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = static_cast<uint32_t>(::getpid());
        gPid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

// 0 means no start time: a number out of range, no stat file, a zombie (Z) or dead (X) process, or
// a line that ends too early.
uint64_t HXR5SimProcess::StartTime(uint32_t pid) {
    if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX))
        return 0;
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return 0;
    char buffer[1024] = {};
    const size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    // "pid (command) state ppid ...": the command may hold blanks and
    // parentheses; the start time is the 22nd field, the 20th after it.
    const char* at = std::strrchr(buffer, ')');
    if (!at || at[1] != ' ' || at[2] == 'Z' || at[2] == 'X')
        return 0;
    // Now at field 3, the state. Each pass steps over one blank, so the 19 passes (field 3 to 21)
    // end at field 22.
    at += 2;
    for (int field = 3; field < 22; ++field) {
        at = std::strchr(at, ' ');
        if (!at)
            return 0;
        ++at;
    }
    char* end = nullptr;
    const unsigned long long ticks = std::strtoull(at, &end, 10);
    return end != at ? static_cast<uint64_t>(ticks) : 0;
}

uint64_t HXR5SimProcess::StartTime() {
    RegisterFork();
    uint64_t start = gStartTime.load(std::memory_order_relaxed);
    // A failed read leaves 0 in the cache, so the next call tries again.
    if (start == 0) {
        start = StartTime(static_cast<uint32_t>(::getpid()));
        gStartTime.store(start, std::memory_order_relaxed);
    }
    return start;
}

void HXR5SimProcess::Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
