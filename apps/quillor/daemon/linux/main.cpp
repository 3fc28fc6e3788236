// Linux side of the program's entry: the stop signals wait from the first
// moment the program's own code runs, before any initialiser of its own or of
// the libraries it loads, until main has put its handler in place (and
// unblocks them); a SIGTERM sent right after the start then ends the run in
// order instead of killing it. Part of the executable alone: a test program
// linking the daemon's libraries keeps its signals as they are.
#include "daemon_system.h"

namespace {

void blockStopSignalsFirst(int, char**, char**) { DaemonSystem::blockStopSignals(); }

// Run by the dynamic loader after relocation, before every initialiser.
__attribute__((section(".preinit_array"), used)) void (*const kFirst)(int, char**, char**) = blockStopSignalsFirst;

}  // namespace
