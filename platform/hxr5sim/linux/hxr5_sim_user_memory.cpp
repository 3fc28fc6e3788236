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

// The local side of a copy: up to two pieces, count bytes in all.
struct Local {
    uint8_t* piece[2];
    size_t bytes[2];
};

// Bytes moved from offset `done` on, or -1 with errno.
ssize_t Move(bool in, const Local& local, uint64_t remote, size_t done, size_t count) {
    iovec mine[2];
    int pieces = 0;
    size_t skip = done;
    for (int i = 0; i < 2; ++i) {
        if (skip >= local.bytes[i]) {
            skip -= local.bytes[i];
            continue;
        }
        mine[pieces++] = iovec{local.piece[i] + skip, local.bytes[i] - skip};
        skip = 0;
    }
    iovec theirs = {reinterpret_cast<void*>(remote + done), count - done};
    return in ? ::process_vm_readv(Self(), mine, pieces, &theirs, 1, 0)
              : ::process_vm_writev(Self(), mine, pieces, &theirs, 1, 0);
}

int Copy(bool in, const Local& local, uint64_t remote, size_t count) {
    if (count == 0)
        return 0;
    if (remote == 0 || remote + count < remote)
        return EFAULT;
    if (gChecked.load(std::memory_order_relaxed)) {
        size_t done = 0;
        while (done < count) {
            const ssize_t n = Move(in, local, remote, done, count);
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
    uint8_t* address = reinterpret_cast<uint8_t*>(remote);
    for (int i = 0; i < 2; ++i) {
        if (in)
            std::memcpy(local.piece[i], address, local.bytes[i]);
        else
            std::memcpy(address, local.piece[i], local.bytes[i]);
        address += local.bytes[i];
    }
    return 0;
}

Local One(void* bytes, size_t count) { return Local{{static_cast<uint8_t*>(bytes), nullptr}, {count, 0}}; }

Local Two(const HXR5SimUserMemory::Pieces& p, size_t count) {
    const size_t first = count < p.firstBytes ? count : p.firstBytes;
    return Local{{static_cast<uint8_t*>(p.first), static_cast<uint8_t*>(p.second)}, {first, count - first}};
}

}  // namespace

int HXR5SimUserMemory::CopyIn(void* to, uint64_t fromAddress, size_t count) {
    return Copy(true, One(to, count), fromAddress, count);
}

int HXR5SimUserMemory::CopyOut(uint64_t toAddress, const void* from, size_t count) {
    return Copy(false, One(const_cast<void*>(from), count), toAddress, count);
}

int HXR5SimUserMemory::CopyIn(const Pieces& to, uint64_t fromAddress, size_t count) {
    return Copy(true, Two(to, count), fromAddress, count);
}

int HXR5SimUserMemory::CopyOut(uint64_t toAddress, const Pieces& from, size_t count) {
    return Copy(false, Two(from, count), toAddress, count);
}
