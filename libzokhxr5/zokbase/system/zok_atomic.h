// ZOKAtomic: sequentially consistent read-modify-write operations on memory the
// caller owns (also inside shared memory). Each is one locked instruction; the
// target must be naturally aligned.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

class ZOKAtomic {
public:
    // Each returns the new value; counters wrap around at their limits.
    static int32_t Increment(int32_t* value) { return Add(value, 1); }
    static int32_t Decrement(int32_t* value) { return Add(value, -1); }
    static int64_t Increment(int64_t* value) { return Add(value, 1); }

    // Stores the new value and returns the one that was there before.
    static void* Exchange(void** slot, void* value) { return std::atomic_ref<void*>(*slot).exchange(value); }
    // The same on a 64-bit integer slot (a sequence number in shared memory).
    static int64_t Exchange(int64_t* slot, int64_t value) { return std::atomic_ref<int64_t>(*slot).exchange(value); }

private:
    // fetch_add wraps; the new value is formed in unsigned arithmetic so that it wraps too.
    template <typename T>
    static T Add(T* value, std::type_identity_t<T> delta) {
        using U = std::make_unsigned_t<T>;
        const T old = std::atomic_ref<T>(*value).fetch_add(delta);
        return static_cast<T>(static_cast<U>(old) + static_cast<U>(delta));
    }
};
