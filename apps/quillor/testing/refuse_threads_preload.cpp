// Preloaded into a program (LD_PRELOAD): its thread starts fail as under a
// task limit (EAGAIN) while the file named by QUILLOR_REFUSE_THREADS exists,
// so that a test turns the limit on and off under a running program without
// root. Tests only.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    static const char* const limit = std::getenv("QUILLOR_REFUSE_THREADS");
    if (next == nullptr || (limit != nullptr && ::access(limit, F_OK) == 0))
        return EAGAIN;
    return next(thread, attributes, start, argument);
}
