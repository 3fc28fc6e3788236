// Preloaded into a program (LD_PRELOAD), sends it SIGTERM from its
// initialiser: after the program's own code has begun, before main and
// before the program's own initialisers. Tests only.
#include <csignal>

namespace {

__attribute__((constructor)) void stopAtStart() { std::raise(SIGTERM); }

}  // namespace
