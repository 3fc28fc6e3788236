// HXR5SimMapping: maps shared objects of the simulator (a bus, a card, the
// parts of a card that the driver's memory-map requests hand out) into the
// process. Shared views are watched: when a view's object is cut short under
// it, an access beyond the object's end does not end the process with
// SIGBUS. The view's pages from the fault on become private zero pages, so
// the access completes, and the view and every other view of that object in
// this process are marked damaged; their users check IsDamaged and fail from
// then on. Unmapped, a damaged view gives its zero pages back. A SIGBUS
// anywhere else goes on to the handler before this one, or ends the process
// as the system would. Linux code in linux/. Thread-safe.
#pragma once

#include <cstdint>

class HXR5SimMapping {
public:
    // A shared, writable, watched view of `length` bytes at `offset` (page
    // aligned) of the descriptor's object; 0 or an error number (EMFILE when
    // the process watches as many views as it can).
    static int MapShared(int descriptor, uint64_t offset, uint64_t length, uint64_t& address);
    // Private anonymous memory of `length` bytes, zero-filled.
    static int MapPrivate(uint64_t length, uint64_t& address);
    // Lets go of a view, its zero pages too, except those KeepIfLost kept.
    static int Unmap(uint64_t address, uint64_t length);
    // Whether any of `length` bytes at `address` lies on a lost page: a zero
    // page of a damaged view. One atomic load while no view is damaged.
    static bool IsLost(uint64_t address, uint64_t length);
    // For a robust lock of `length` bytes at `address` that the calling
    // thread took while its page was there and has just let go: when the
    // page was lost meanwhile, the lock is still on the thread's list of
    // held locks, which the C library and the system write through at the
    // thread's next lock and at its end. That page then stays mapped, as a
    // zero page, after the view is unmapped, until the process ends. One
    // atomic load while no view is damaged.
    static void KeepIfLost(uint64_t address, uint64_t length);
    // True once the object of the shared view that starts at `address` was
    // found cut short through any view of it in this process. One atomic load
    // while no view is damaged.
    static bool IsDamaged(uint64_t address);
};
