// Linux poll(2) behind IoWaiter.
#include "io_waiter.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <thread>

int IoWaiter::wait(const Item* items, size_t count, uint32_t timeoutMs)
{
    constexpr size_t kMaxItems = 16;
    pollfd fds[kMaxItems];
    nfds_t n = 0;
    for (size_t i = 0; i < count && n < kMaxItems; ++i) {
        if (items[i].descriptor < 0 || (!items[i].read && !items[i].write)) continue;
        short events = static_cast<short>((items[i].read ? POLLIN : 0) | (items[i].write ? POLLOUT : 0));
        fds[n++] = pollfd{items[i].descriptor, events, 0};
    }
    if (n == 0) {
        if (timeoutMs) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return 0;
    }
    int rc;
    do {
        rc = ::poll(fds, n, static_cast<int>(timeoutMs));
    } while (rc < 0 && errno == EINTR);
    return rc < 0 ? 0 : rc;
}
