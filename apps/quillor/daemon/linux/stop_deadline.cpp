// Linux side of StopDeadline: poll(2) for the request, a condition variable
// for the orderly end, _exit(2) past the limit.
#include "stop_deadline.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Should the last words themselves block (a console nobody reads), the
// process still ends this many seconds later, by SIGALRM.
constexpr unsigned kLastWordsLimitSeconds = 2;

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    int wake[2] = {-1, -1};  // arm() and finish() write to it
    int stopDescriptor = -1;
    uint32_t limitMs = StopDeadline::kLimitMs;
    std::function<void()> lastWords;
    bool requested = false;
    bool finished = false;
    bool ending = false;  // past the limit: the process is ending
};

// Never destroyed: the thread may outlive every static destructor's turn.
State& state() {
    static State* s = new State;
    return *s;
}

void wakeThread(State& s) {
    const char byte = 1;
    if (s.wake[1] >= 0)
        (void)!::write(s.wake[1], &byte, 1);
}

void run(State& s) {
    // Until a stop is requested (or the deadline is no longer needed).
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(s.mutex);
            if (s.finished)
                return;
            if (s.requested)
                break;
        }
        pollfd fds[2] = {{s.wake[0], POLLIN, 0}, {s.stopDescriptor, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        char drain[16];
        while (::read(s.wake[0], drain, sizeof drain) > 0) {
        }
        // The stop descriptor stays readable: others watch it too.
        if (fds[1].revents != 0) {
            std::lock_guard<std::mutex> guard(s.mutex);
            s.requested = true;
        }
    }
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.changed.wait_for(lock, std::chrono::milliseconds(s.limitMs), [&s] { return s.finished; }))
        return;
    s.ending = true;
    lock.unlock();
    ::alarm(kLastWordsLimitSeconds);
    if (s.lastWords)
        s.lastWords();
    ::_exit(1);
}

}  // namespace

bool StopDeadline::start(int stopDescriptor, std::function<void()> lastWords, uint32_t limitMs) {
    State& s = state();
    finish();
    if (::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        s.wake[0] = s.wake[1] = -1;
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.stopDescriptor = stopDescriptor;
        s.limitMs = limitMs;
        s.lastWords = std::move(lastWords);
        s.requested = s.finished = s.ending = false;
    }
    try {
        s.thread = std::thread([&s] { run(s); });
    } catch (...) {
        ::close(s.wake[0]);
        ::close(s.wake[1]);
        s.wake[0] = s.wake[1] = -1;
        return false;
    }
    return true;
}

void StopDeadline::arm() {
    State& s = state();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.requested = true;
    }
    wakeThread(s);
}

void StopDeadline::finish() {
    State& s = state();
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        // Too late: the deadline's thread is ending the process.
        if (s.ending) {
            lock.unlock();
            for (;;)
                ::pause();
        }
        s.finished = true;
    }
    s.changed.notify_all();
    wakeThread(s);
    if (s.thread.joinable())
        s.thread.join();
    for (int& fd : s.wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
