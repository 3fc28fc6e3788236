// Preloaded into a program (LD_PRELOAD): every name the program's own code,
// or a library it loads, asks getenv or secure_getenv for is appended, one a
// line, to the file that QUILLOR_GETENV_RECORD names (that variable itself
// is not recorded). Only a program named quillor records, so that a wrapper
// such as env(1) that starts it adds nothing. The answers are those of the
// environment as it stands. Tests only.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace {

constexpr const char* kRecordVariable = "QUILLOR_GETENV_RECORD";

// The value of `name` in the environment; null when it is not there.
char* lookUp(const char* name) {
    if (name == nullptr || environ == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    return nullptr;
}

void record(const char* name) {
    if (name == nullptr || std::strcmp(name, kRecordVariable) == 0 ||
        std::strcmp(program_invocation_short_name, "quillor") != 0)
        return;
    const char* file = lookUp(kRecordVariable);
    if (file == nullptr || file[0] == '\0')
        return;
    const int saved = errno;
    const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // One write per name: lines of several threads do not mix.
        char line[256];
        const size_t length = std::min(std::strlen(name), sizeof line - 1);
        std::memcpy(line, name, length);
        line[length] = '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd, line, length + 1);
        ::close(fd);
    }
    errno = saved;
}

}  // namespace

extern "C" char* getenv(const char* name) {
    record(name);
    return lookUp(name);
}

extern "C" char* secure_getenv(const char* name) {
    record(name);
    return lookUp(name);
}
