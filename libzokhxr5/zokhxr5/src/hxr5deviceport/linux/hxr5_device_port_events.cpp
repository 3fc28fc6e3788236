// Events are eventfds in non-blocking mode: a signal adds to the counter, a
// wait polls and then reads the counter back to 0. Two waiters may both see
// the descriptor readable; the one whose read finds nothing polls again.
#include "hxr5_device_port_events.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

// The descriptor closes with the last reference. If Close shut it during a wait, the system could
// give the same descriptor number to another file and the wait would read from that.
struct HXR5DevicePortEvents::Counter {
    explicit Counter(int descriptor) : fd(descriptor) {}
    ~Counter() { ::close(fd); }
    const int fd;
};

HXR5DevicePortEvents::~HXR5DevicePortEvents() = default;

// Hands out a reference taken under the lock, so callers can block in system calls without holding
// up other events.
std::shared_ptr<HXR5DevicePortEvents::Counter> HXR5DevicePortEvents::Find(uint64_t event) {
    std::lock_guard<std::mutex> guard(lock);
    const auto it = table.find(event);
    return it == table.end() ? nullptr : it->second;
}

uint32_t HXR5DevicePortEvents::Create(uint64_t& event) {
    // Wait relies on the non-blocking mode: a read of a zero counter must fail with EAGAIN, not
    // sleep past the time-out.
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return static_cast<uint32_t>(errno);
    std::lock_guard<std::mutex> guard(lock);
    event = next++;
    table.emplace(event, std::make_shared<Counter>(fd));
    return 0;
}

uint32_t HXR5DevicePortEvents::Signal(uint64_t event) {
    const std::shared_ptr<Counter> descriptor = Find(event);
    if (!descriptor)
        return EBADF;
    const uint64_t one = 1;
    for (;;) {
        if (::write(descriptor->fd, &one, sizeof(one)) == static_cast<ssize_t>(sizeof(one)))
            return 0;
        if (errno == EAGAIN)
            return 0;  // the counter is at its limit: signalled already
        if (errno != EINTR)
            return static_cast<uint32_t>(errno);
    }
}

HXR5DevicePortEvents::WaitResult HXR5DevicePortEvents::Wait(uint64_t event, uint32_t timeoutMs) {
    const std::shared_ptr<Counter> descriptor = Find(event);
    if (!descriptor)
        return WaitResult::Failed;
    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs == 0xFFFFFFFF;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        uint64_t count = 0;
        // Reading comes before the deadline check, so a wait with time-out 0 still takes a pending
        // signal.
        if (::read(descriptor->fd, &count, sizeof(count)) == static_cast<ssize_t>(sizeof(count)))
            return WaitResult::Signalled;
        if (errno != EAGAIN && errno != EINTR)
            return WaitResult::Failed;
        int waitMs = -1;
        if (!forever) {
            // Rounded up, so 0.4 ms left polls for 1 ms; rounded down it would be 0 and the wait
            // would time out early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return WaitResult::TimedOut;
            waitMs = static_cast<int>(left);
        }
        pollfd p = {descriptor->fd, POLLIN, 0};
        // The poll result does not decide the outcome: after a wake-up, a time-out or an
        // interruption the loop reads again.
        if (::poll(&p, 1, waitMs) < 0 && errno != EINTR)
            return WaitResult::Failed;
    }
}

// Does not wake a wait already running; later signals no longer find the event, so such a wait
// goes on to its time-out, if it has one.
uint32_t HXR5DevicePortEvents::Close(uint64_t event) {
    std::lock_guard<std::mutex> guard(lock);
    return table.erase(event) == 1 ? 0 : EBADF;
}

// The descriptor is only lent: it is closed along with the event, so the caller must not close it.
int HXR5DevicePortEvents::Descriptor(uint64_t event) {
    const std::shared_ptr<Counter> descriptor = Find(event);
    return descriptor ? descriptor->fd : -1;
}
