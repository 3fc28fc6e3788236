// Linux poll(2) behind IoWaiter.
#include "io_waiter.h"

#include <poll.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Polls the items; marks each of them when marked is the same array, writable.
int pollItems(const IoWaiter::Item* items, size_t count, uint32_t timeoutMs, IoWaiter::Item* marked) {
    if (marked != nullptr)
        for (size_t i = 0; i < count; ++i)
            marked[i].readable = marked[i].writable = false;
    // A few descriptors per tunnel: on the stack for the usual counts.
    constexpr size_t kOnStack = 32;
    pollfd local[kOnStack];
    std::vector<pollfd> many;
    pollfd* fds = local;
    if (count > kOnStack) {
        many.resize(count);
        fds = many.data();
    }
    nfds_t n = 0;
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
    if (marked != nullptr && rc > 0) {
        nfds_t at = 0;
        for (size_t i = 0; i < count; ++i) {
            if (items[i].descriptor < 0 || (!items[i].read && !items[i].write))
                continue;
            const short revents = fds[at++].revents;
            marked[i].readable = (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
            marked[i].writable = (revents & (POLLOUT | POLLERR)) != 0;
        }
    }
    return rc < 0 ? 0 : rc;
}

}  // namespace

int IoWaiter::wait(const Item* items, size_t count, uint32_t timeoutMs) {
    return pollItems(items, count, timeoutMs, nullptr);
}

int IoWaiter::waitAndMark(Item* items, size_t count, uint32_t timeoutMs) {
    return pollItems(items, count, timeoutMs, items);
}
