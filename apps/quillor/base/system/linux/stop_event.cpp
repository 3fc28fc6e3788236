// StopEvent over an eventfd.
#include "stop_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

StopEvent::StopEvent() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopEvent::~StopEvent() {
    if (fd >= 0)
        ::close(fd);
}

void StopEvent::set() {
    const uint64_t one = 1;
    // The write can fail on a full counter only when the event is already set, so its result is
    // dropped.
    if (fd >= 0)
        (void)!::write(fd, &one, sizeof one);
}

bool StopEvent::wait(uint32_t timeoutMs, bool reset) {
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, static_cast<int>(timeoutMs));
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0)
        return false;
    if (!reset)
        return true;
    uint64_t count = 0;
    // One read takes the whole counter to zero, so three set() calls release one wait. If another
    // waiter read first, the nonblocking read fails and this returns false.
    return ::read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}
