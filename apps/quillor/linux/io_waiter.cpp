// Linux poll(2) behind IoWaiter.
#include "io_waiter.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {
std::atomic<int> gWakeDescriptor{-1};
}

void IoWaiter::setWakeDescriptor(int descriptor) { gWakeDescriptor.store(descriptor); }

int IoWaiter::getWakeDescriptor() { return gWakeDescriptor.load(); }

int IoWaiter::wait(const Item* items, size_t count, uint32_t timeoutMs) {
    // A few descriptors per tunnel: on the stack for the usual counts; one
    // more for the wake descriptor.
    constexpr size_t kOnStack = 32;
    pollfd local[kOnStack + 1];
    std::vector<pollfd> many;
    pollfd* fds = local;
    if (count > kOnStack) {
        many.resize(count + 1);
        fds = many.data();
    }
    nfds_t n = 0;
    // A look (no time) only asks about the caller's descriptors: there is no
    // wait for the wake descriptor to end, and a set stop event must not make
    // an idle descriptor look ready.
    const int wake = timeoutMs > 0 ? gWakeDescriptor.load() : -1;
    if (wake >= 0)
        fds[n++] = pollfd{wake, POLLIN, 0};
    for (size_t i = 0; i < count; ++i) {
        if (items[i].descriptor < 0 || (!items[i].read && !items[i].write))
            continue;
        short events = static_cast<short>((items[i].read ? POLLIN : 0) | (items[i].write ? POLLOUT : 0));
        fds[n++] = pollfd{items[i].descriptor, events, 0};
    }
    if (n == 0) {
        if (timeoutMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return 0;
    }
    // A signal ends the wait (poll is never restarted), so the run loop sees
    // at once a flag its handler cleared.
    int rc = ::poll(fds, n, static_cast<int>(timeoutMs));
    return rc < 0 ? 0 : rc;
}
