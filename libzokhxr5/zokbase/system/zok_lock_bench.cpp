// Costs of the hot-path primitives: an uncontended lock round trip, a
// recursive one, the atomics and the performance counter.
#include "zok_atomic.h"
#include "zok_auto_lock.h"
#include "zok_lock.h"
#include "zok_time.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LockUnlock(benchmark::State& state) {
    // A lock local to the run is never contended, so this times the free path alone.
    ZOKLock lock;
    for (auto _ : state) {
        lock.Lock();
        lock.Unlock();
    }
}
BENCHMARK(BM_LockUnlock);

void BM_AutoLockRecursive(benchmark::State& state) {
    ZOKLock lock;
    // The outer guard holds the lock throughout, so each inner one takes the owner branch, which
    // only raises and lowers the hold count.
    ZOKAutoLock outer(&lock);
    for (auto _ : state) {
        ZOKAutoLock inner(&lock);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AutoLockRecursive);

void BM_ContendedLock(benchmark::State& state) {
    // Static, so that all benchmark threads compete for the same lock; it also guards the plain
    // counter.
    static ZOKLock lock;
    static int64_t counter = 0;
    for (auto _ : state) {
        ZOKAutoLock guard(&lock);
        ++counter;
    }
}
BENCHMARK(BM_ContendedLock)->Threads(2)->Threads(4);

void BM_AtomicIncrement64(benchmark::State& state) {
    // Shared by the threads, so the run with four measures contention on one counter.
    static int64_t counter = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ZOKAtomic::Increment(&counter));
}
BENCHMARK(BM_AtomicIncrement64)->Threads(1)->Threads(4);

void BM_SystemCounter(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ZOKTime::GetSystemCounter());
}
BENCHMARK(BM_SystemCounter);

}  // namespace
