#include "hxr5_sim_cancel.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

thread_local const HXR5SimCancel* tWatched = nullptr;

}  // namespace

HXR5SimCancel::HXR5SimCancel() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HXR5SimCancel::~HXR5SimCancel() {
    if (fd >= 0)
        ::close(fd);
}

void HXR5SimCancel::Raise() {
    // Only system calls a signal handler may make: the futex's waiters (a
    // private word, this process's threads only) and the descriptor.
    if (word.exchange(1) != 0)
        return;
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    if (fd >= 0) {
        const uint64_t one = 1;
        const ssize_t written = ::write(fd, &one, sizeof one);
        (void)written;  // a full count is readable already
    }
}

void HXR5SimCancel::WaitForEither(const HXR5SimCancel& a, const HXR5SimCancel* b) {
    while (!a.IsRaised() && !(b && b->IsRaised())) {
        pollfd p[2] = {{a.fd, POLLIN, 0}, {b ? b->fd : -1, POLLIN, 0}};
        // Without descriptors, a look ten times a second.
        const bool descriptors = a.fd >= 0 && (!b || b->fd >= 0);
        if (::poll(p, 2, descriptors ? -1 : 100) < 0 && errno != EINTR)
            return;
    }
}

HXR5SimCancel::Watch::Watch(const HXR5SimCancel& cancel) : outer(tWatched) { tWatched = &cancel; }

HXR5SimCancel::Watch::~Watch() { tWatched = outer; }

const HXR5SimCancel* HXR5SimCancel::Watched() { return tWatched; }
