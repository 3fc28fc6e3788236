// ZOKWaitUntil: polls a condition until it holds or a generous bound has
// passed, so a test waits on what it means, not for a fixed window, and still
// ends on a machine that is slow or loaded. Tests only.
#pragma once

#include <chrono>
#include <thread>

// Milliseconds from start until now.
inline long ZOKMillisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Bound of a test's wait on a condition, milliseconds.
constexpr int kZOKWaitBoundMs = 30000;

// How much slower a sanitizer build runs: a test that bounds how long
// something takes (a promise of the program, such as a stop within a second)
// gives it this many times as long there.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kZOKSanitizerSlowdown = 4;
#else
constexpr int kZOKSanitizerSlowdown = 1;
#endif

// True as soon as `condition()` is true; false when the bound ran out first
// (the condition is asked once more at the bound).
template <typename Condition>
bool ZOKWaitUntil(Condition condition, int boundMs = kZOKWaitBoundMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
