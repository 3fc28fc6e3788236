// WatchSet over an epoll instance, level-triggered.
#include "watch_set.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

WatchSet::WatchSet() : fd(::epoll_create1(EPOLL_CLOEXEC)) {}

WatchSet::~WatchSet() {
    if (fd >= 0)
        ::close(fd);
}

bool WatchSet::add(int descriptor, uint64_t token) {
    if (fd < 0 || descriptor < 0)
        return false;
    epoll_event e{};
    // epoll reports errors and hang-ups without being asked; a peer that only shuts down its
    // sending side needs EPOLLRDHUP.
    e.events = EPOLLIN | EPOLLRDHUP;
    e.data.u64 = token;
    // Adding a descriptor that is already a member fails with EEXIST and leaves its first token in
    // place.
    return ::epoll_ctl(fd, EPOLL_CTL_ADD, descriptor, &e) == 0;
}

void WatchSet::remove(int descriptor) {
    if (fd >= 0 && descriptor >= 0)
        ::epoll_ctl(fd, EPOLL_CTL_DEL, descriptor, nullptr);
}

size_t WatchSet::ready(uint64_t* tokens, size_t most) {
    if (fd < 0 || most == 0)
        return 0;
    // The sets of this daemon hold a few hundred members at most.
    constexpr size_t kBatch = 512;
    epoll_event events[kBatch];
    // Asked for 1000, one call gives at most 512; members left out stay ready, so a later call can
    // return them.
    const int max = static_cast<int>(most < kBatch ? most : kBatch);
    int n;
    do {
        n = ::epoll_wait(fd, events, max, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return 0;
    for (int i = 0; i < n; ++i)
        tokens[i] = events[i].data.u64;
    return static_cast<size_t>(n);
}
