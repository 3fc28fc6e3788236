#include "thread_wake.h"

#include <pthread.h>
#include <signal.h>

#include <mutex>

#include "zok_native_thread.h"

namespace {

// A signal nothing else in the process uses; its default is to ignore it,
// so one that comes from elsewhere harms nobody.
constexpr int kWakeSignal = SIGURG;

void nothing(int) {}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = nothing;
        sigemptyset(&action.sa_mask);
        // No SA_RESTART: the interrupted call returns instead of going on.
        ::sigaction(kWakeSignal, &action, nullptr);
    });
}

}  // namespace

void ThreadWake::enable() {
    installHandler();
    ZOKNativeThread::PrepareForSignals();
    // Held back: every signal that comes from elsewhere (a stop signal would
    // end the card's transfer as a failure). Not the wake, and not those a
    // fault of the thread itself raises (held back, they would end the
    // process; the card's mapping layer takes a SIGBUS of a card cut short).
    sigset_t held;
    sigfillset(&held);
    for (int own : {kWakeSignal, SIGBUS, SIGSEGV, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
        sigdelset(&held, own);
    ::pthread_sigmask(SIG_SETMASK, &held, nullptr);
}

void ThreadWake::wake(std::thread& thread) {
    if (thread.joinable())
        ::pthread_kill(thread.native_handle(), kWakeSignal);
}
