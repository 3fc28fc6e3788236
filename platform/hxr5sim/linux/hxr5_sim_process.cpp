#include "hxr5_sim_process.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<uint32_t> gPid{0};

void Forget() { gPid.store(0, std::memory_order_relaxed); }

}  // namespace

uint32_t HXR5SimProcess::Pid() {
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, Forget); });
    uint32_t pid = gPid.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = static_cast<uint32_t>(::getpid());
        gPid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

void HXR5SimProcess::Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
