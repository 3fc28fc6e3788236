#include "zok_process.h"

#include <signal.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// An ended process that nobody has reaped yet still answers signals; its state
// in /proc tells ("Z" zombie, "X" dead).
bool HasEnded(uint32_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = fopen(path.c_str(), "re");
    if (!f)
        return false;  // no /proc: the signal test alone decides
    char buffer[512] = {};
    const size_t n = fread(buffer, 1, sizeof(buffer) - 1, f);
    fclose(f);
    buffer[n] = '\0';
    // "pid (command) S ...": the command may hold blanks and parentheses.
    const char* close = strrchr(buffer, ')');
    if (!close || close[1] != ' ')
        return false;
    return close[2] == 'Z' || close[2] == 'X';
}

}  // namespace

uint32_t ZOKProcess::GetPid() { return static_cast<uint32_t>(getpid()); }

bool ZOKProcess::IsValid(uint32_t pid) {
    // kill() reads 0 as "my process group" and negative ids as groups or "all":
    // only a real process id may reach it.
    if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX))
        return false;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    return !HasEnded(pid);
}
