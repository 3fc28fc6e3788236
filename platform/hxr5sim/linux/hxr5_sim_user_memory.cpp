// process_vm_readv and process_vm_writev on the calling process check every
// page as the kernel does for a driver. Where they are not allowed (some
// sandboxes refuse them) the copy falls back to plain memory access.
#include "hxr5_sim_user_memory.h"

#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

std::atomic<bool> gChecked{true};
// This process's id, asked once (a forked child asks again): the tunnel
// copies many blocks a second.
std::atomic<pid_t> gSelf{0};

pid_t Self() {
    pid_t self = gSelf.load(std::memory_order_relaxed);
    if (self == 0) {
        static const int registered = ::pthread_atfork(nullptr, nullptr, [] { gSelf.store(0); });
        (void)registered;
        self = ::getpid();
        gSelf.store(self, std::memory_order_relaxed);
    }
    return self;
}

// Bytes moved, or -1 with errno.
ssize_t Move(bool in, void* local, uint64_t remote, size_t count) {
    iovec mine = {local, count};
    iovec theirs = {reinterpret_cast<void*>(remote), count};
    return in ? ::process_vm_readv(Self(), &mine, 1, &theirs, 1, 0)
              : ::process_vm_writev(Self(), &mine, 1, &theirs, 1, 0);
}

int Copy(bool in, void* local, uint64_t remote, size_t count) {
    if (count == 0)
        return 0;
    if (remote == 0 || remote + count < remote)
        return EFAULT;
    if (gChecked.load(std::memory_order_relaxed)) {
        size_t done = 0;
        while (done < count) {
            const ssize_t n = Move(in, static_cast<uint8_t*>(local) + done, remote + done, count - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
                gChecked.store(false, std::memory_order_relaxed);
                break;
            }
            return EFAULT;
        }
        if (done == count)
            return 0;
    }
    if (in)
        std::memcpy(local, reinterpret_cast<const void*>(remote), count);
    else
        std::memcpy(reinterpret_cast<void*>(remote), local, count);
    return 0;
}

}  // namespace

int HXR5SimUserMemory::CopyIn(void* to, uint64_t fromAddress, size_t count) {
    return Copy(true, to, fromAddress, count);
}

int HXR5SimUserMemory::CopyOut(uint64_t toAddress, const void* from, size_t count) {
    return Copy(false, const_cast<void*>(from), toAddress, count);
}
