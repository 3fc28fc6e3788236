// Preloaded into a program (LD_PRELOAD), acts from its initialiser: after the
// program's own code has begun, before main and before the program's own
// initialisers. It sends the program SIGTERM; with STOP_AT_START_HOLD set in
// the environment it stops the program there instead (SIGSTOP), so that a
// test can look at it and signal it from outside in that moment before it
// lets it go on (SIGCONT). Tests only.
#include <csignal>
#include <cstdlib>

namespace {

__attribute__((constructor)) void stopAtStart() { std::raise(std::getenv("STOP_AT_START_HOLD") ? SIGSTOP : SIGTERM); }

}  // namespace
