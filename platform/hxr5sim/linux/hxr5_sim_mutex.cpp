#include "hxr5_sim_mutex.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

static_assert(sizeof(pthread_mutex_t) <= sizeof(HXR5SimMutexStorage::bytes));
static_assert(alignof(pthread_mutex_t) <= alignof(HXR5SimMutexStorage));

namespace {

pthread_mutex_t* Mutex(HXR5SimMutexStorage& storage) { return reinterpret_cast<pthread_mutex_t*>(storage.bytes); }

}  // namespace

int HXR5SimMutex::Initialise(HXR5SimMutexStorage& storage) {
    pthread_mutexattr_t attributes;
    int error = pthread_mutexattr_init(&attributes);
    if (error != 0)
        return error;
    error = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    if (error == 0)
        error = pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    if (error == 0)
        error = pthread_mutex_init(Mutex(storage), &attributes);
    pthread_mutexattr_destroy(&attributes);
    return error;
}

bool HXR5SimMutex::Lock(HXR5SimMutexStorage& storage) {
    const int error = pthread_mutex_lock(Mutex(storage));
    if (error == EOWNERDEAD) {
        pthread_mutex_consistent(Mutex(storage));
        return true;
    }
    return false;
}

bool HXR5SimMutex::LockWithin(HXR5SimMutexStorage& storage, uint32_t milliseconds) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    int error;
    do
        error = pthread_mutex_clocklock(Mutex(storage), CLOCK_MONOTONIC, &deadline);
    while (error == EINTR);
    if (error == EOWNERDEAD) {
        pthread_mutex_consistent(Mutex(storage));
        return true;
    }
    return error == 0;
}

void HXR5SimMutex::Unlock(HXR5SimMutexStorage& storage) { pthread_mutex_unlock(Mutex(storage)); }
