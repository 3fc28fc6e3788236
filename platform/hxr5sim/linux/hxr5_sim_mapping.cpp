// The watch over shared views is a fixed table that the SIGBUS handler reads
// from any thread at any moment: no allocation, no lock of the C++ library in
// the handler, only atomics, a per-view spin flag and system calls that are
// safe in a signal handler (mmap, sigaction, raise, sched_yield).
#include "hxr5_sim_mapping.h"

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace {

// Views watched at once in one process: the bus, each card and the areas its
// handles map, with room to spare.
constexpr uint32_t kViews = 1024;

struct View {
    // Held while the view is entered, taken out or has pages replaced.
    std::atomic<uint32_t> busy{0};
    std::atomic<uint32_t> live{0};
    std::atomic<uint64_t> start{0};
    std::atomic<uint64_t> length{0};
    // The object's file, to find its other views.
    std::atomic<uint64_t> device{0};
    std::atomic<uint64_t> inode{0};
    // Offset in the view from which its pages are private zero pages; length when none are.
    std::atomic<uint64_t> zeroFrom{0};
    // Zero pages that stay mapped when the view is unmapped (see KeepIfLost):
    // from keepFrom to keepTo; none while keepFrom >= keepTo.
    std::atomic<uint64_t> keepFrom{0};
    std::atomic<uint64_t> keepTo{0};
    std::atomic<uint32_t> damaged{0};
};

static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
              "the handler reads the table without locks");

View gViews[kViews];
// One past the highest entry ever used: scans stop there.
std::atomic<uint32_t> gUsed{0};
// Views marked damaged; while 0, IsDamaged needs no scan.
std::atomic<uint32_t> gDamaged{0};
// Serialises entering and taking out views (never taken by the handler).
std::mutex gTableLock;
uint64_t gPageBytes = 4096;
struct sigaction gPrevious;
std::once_flag gInstalled;

void Take(View& v) {
    uint32_t expected = 0;
    while (!v.busy.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
        expected = 0;
        ::sched_yield();
    }
}

void Release(View& v) { v.busy.store(0, std::memory_order_release); }

bool Contains(const View& v, uint64_t address) {
    const uint64_t start = v.start.load(std::memory_order_relaxed);
    return address >= start && address - start < v.length.load(std::memory_order_relaxed);
}

// Private zero pages in place of `length` bytes at `address`; false when the
// system refused. The system call itself, not a sanitizer's wrapper, which
// would count the pages' replacement as this thread writing all of them,
// against every other thread that goes on using them.
bool ZeroPages(uint64_t address, uint64_t length) {
    return ::syscall(SYS_mmap, address, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                     0) != -1;
}

void MarkDamaged(View& v) {
    if (v.damaged.exchange(1) == 0)
        gDamaged.fetch_add(1);
}

void ClearDamaged(View& v) {
    if (v.damaged.exchange(0) != 0)
        gDamaged.fetch_sub(1);
}

// Runs f on the live view that holds address, the view taken meanwhile; false
// when no view holds it.
template <typename F>
bool AtViewOf(uint64_t address, F f) {
    const uint32_t used = gUsed.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < used; ++i) {
        View& v = gViews[i];
        if (!v.live.load(std::memory_order_acquire) || !Contains(v, address))
            continue;
        Take(v);
        const bool holds = v.live.load() && Contains(v, address);
        if (holds)
            f(v);
        Release(v);
        if (holds)
            return true;
    }
    return false;
}

// For a fault at `address` in a watched view: its pages from the fault's page
// on become private zero pages and the views of its object are marked
// damaged. False when the address is in no view, or the pages could not be
// replaced (the access would only fault again).
bool TakeOver(uint64_t address) {
    const View* faulted = nullptr;
    bool replaced = true;
    uint64_t device = 0;
    uint64_t inode = 0;
    if (!AtViewOf(address, [&](View& v) {
            faulted = &v;
            const uint64_t start = v.start.load();
            const uint64_t at = (address - start) / gPageBytes * gPageBytes;
            const uint64_t zeroFrom = v.zeroFrom.load();
            // Pages another thread's fault replaced already stay as they are.
            if (at < zeroFrom) {
                replaced = ZeroPages(start + at, zeroFrom - at);
                if (replaced)
                    v.zeroFrom.store(at);
            }
            device = v.device.load();
            inode = v.inode.load();
            if (replaced)
                MarkDamaged(v);
        }))
        return false;
    if (!replaced)
        return false;
    // One view at a time: two faults in views of one object never wait on each other.
    const uint32_t used = gUsed.load(std::memory_order_acquire);
    for (uint32_t j = 0; j < used && inode != 0; ++j) {
        View& other = gViews[j];
        if (&other == faulted || !other.live.load(std::memory_order_acquire))
            continue;
        Take(other);
        if (other.live.load() && other.device.load() == device && other.inode.load() == inode)
            MarkDamaged(other);
        Release(other);
    }
    return true;
}

// What would have happened without this handler: the handler before it, or
// the system's action, which ends the process.
void PassOn(int signal, siginfo_t* info, void* context) {
    if ((gPrevious.sa_flags & SA_SIGINFO) != 0 && gPrevious.sa_sigaction) {
        gPrevious.sa_sigaction(signal, info, context);
        return;
    }
    if ((gPrevious.sa_flags & SA_SIGINFO) == 0 && gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
        gPrevious.sa_handler(signal);
        return;
    }
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    // Pending until the handler returns (the signal is blocked in it).
    ::raise(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    const int saved = errno;
    // Only the system's report of a page that cannot be had (a file cut short
    // under its mapping, or no memory left for it) is taken; a SIGBUS sent by
    // a process, or one of another kind, is passed on.
    const bool taken = info && info->si_code == BUS_ADRERR && TakeOver(reinterpret_cast<uint64_t>(info->si_addr));
    errno = saved;
    if (!taken)
        PassOn(signal, info, context);
}

void Install() {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0)
        gPageBytes = static_cast<uint64_t>(page);
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &gPrevious);
}

}  // namespace

int HXR5SimMapping::MapShared(int descriptor, uint64_t offset, uint64_t length, uint64_t& address) {
    std::call_once(gInstalled, Install);
    struct stat st = {};
    if (::fstat(descriptor, &st) != 0)
        return errno;
    void* at = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor,
                      static_cast<off_t>(offset));
    if (at == MAP_FAILED)
        return errno;
    std::lock_guard<std::mutex> guard(gTableLock);
    for (uint32_t i = 0; i < kViews; ++i) {
        View& v = gViews[i];
        if (v.live.load())
            continue;
        Take(v);
        v.start.store(reinterpret_cast<uint64_t>(at));
        v.length.store(length);
        v.device.store(static_cast<uint64_t>(st.st_dev));
        v.inode.store(static_cast<uint64_t>(st.st_ino));
        v.zeroFrom.store(length);
        v.keepFrom.store(length);
        v.keepTo.store(0);
        ClearDamaged(v);
        v.live.store(1, std::memory_order_release);
        Release(v);
        if (i >= gUsed.load())
            gUsed.store(i + 1, std::memory_order_release);
        address = reinterpret_cast<uint64_t>(at);
        return 0;
    }
    ::munmap(at, static_cast<size_t>(length));
    return EMFILE;
}

int HXR5SimMapping::MapPrivate(uint64_t length, uint64_t& address) {
    void* at = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return errno;
    address = reinterpret_cast<uint64_t>(at);
    return 0;
}

int HXR5SimMapping::Unmap(uint64_t address, uint64_t length) {
    {
        std::lock_guard<std::mutex> guard(gTableLock);
        const uint32_t used = gUsed.load();
        for (uint32_t i = 0; i < used; ++i) {
            View& v = gViews[i];
            if (!v.live.load() || v.start.load() != address)
                continue;
            Take(v);
            const uint64_t viewLength = v.length.load();
            const uint64_t keepFrom = v.keepFrom.load();
            const uint64_t keepTo = v.keepTo.load();
            v.live.store(0);
            ClearDamaged(v);
            int error = 0;
            const auto unmap = [&](uint64_t from, uint64_t to) {
                if (from < to && ::munmap(reinterpret_cast<void*>(address + from), static_cast<size_t>(to - from)) != 0)
                    error = errno;
            };
            if (keepFrom < keepTo) {
                unmap(0, keepFrom);
                unmap(keepTo, viewLength);
            } else {
                unmap(0, viewLength);
            }
            Release(v);
            return error;
        }
    }
    return ::munmap(reinterpret_cast<void*>(address), static_cast<size_t>(length)) == 0 ? 0 : errno;
}

namespace {

// The page-aligned stretch [from, to) of a view that `length` bytes at
// `address` (inside it) take.
void PagesOf(const View& v, uint64_t address, uint64_t length, uint64_t& from, uint64_t& to) {
    const uint64_t offset = address - v.start.load();
    from = offset / gPageBytes * gPageBytes;
    const uint64_t end = std::min(v.length.load(), offset + (length == 0 ? 1 : length));
    to = (end + gPageBytes - 1) / gPageBytes * gPageBytes;
}

}  // namespace

bool HXR5SimMapping::IsLost(uint64_t address, uint64_t length) {
    if (gDamaged.load(std::memory_order_acquire) == 0)
        return false;
    bool lost = false;
    AtViewOf(address, [&](View& v) {
        uint64_t from = 0;
        uint64_t to = 0;
        PagesOf(v, address, length, from, to);
        lost = v.zeroFrom.load() < to;
    });
    return lost;
}

void HXR5SimMapping::KeepIfLost(uint64_t address, uint64_t length) {
    if (gDamaged.load(std::memory_order_acquire) == 0)
        return;
    AtViewOf(address, [&](View& v) {
        uint64_t from = 0;
        uint64_t to = 0;
        PagesOf(v, address, length, from, to);
        // Only zero pages are kept: the object's own pages go with the view.
        const uint64_t zeroFrom = v.zeroFrom.load();
        if (zeroFrom >= to)
            return;
        const uint64_t lost = std::max(from, zeroFrom);
        const bool none = v.keepFrom.load() >= v.keepTo.load();
        v.keepFrom.store(none ? lost : std::min(v.keepFrom.load(), lost));
        v.keepTo.store(none ? to : std::max(v.keepTo.load(), to));
    });
}

bool HXR5SimMapping::IsDamaged(uint64_t address) {
    if (gDamaged.load(std::memory_order_acquire) == 0)
        return false;
    const uint32_t used = gUsed.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < used; ++i) {
        const View& v = gViews[i];
        if (v.live.load(std::memory_order_acquire) && v.start.load(std::memory_order_relaxed) == address)
            return v.damaged.load() != 0;
    }
    return false;
}
