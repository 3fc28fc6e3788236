// HXR5SimBufferLock: the simulated driver's page locks of host buffers, kept
// per open handle (closing the handle releases them) and shared by the two
// requests that reach them: engine-0 DMA records and the 'bflk' driver
// message. A lock needs memory the caller's process can read on every page
// it spans, as a driver pinning user pages needs; the same address may be
// locked more than once and each unlock releases one lock. The handle's lock
// guards its list; any thread.
#pragma once

#include <cstdint>

#include "hxr5_sim_request.h"

class HXR5SimBufferLock {
public:
    // 0; EINVAL for an empty buffer, EFAULT for memory the process cannot
    // read. pages: the buffer's size in whole pages.
    static uint32_t Lock(HXR5SimHandle& handle, uint64_t address, uint32_t byteCount, uint32_t& pages);
    // One lock of the address: 0, or EINVAL when the handle holds none.
    static uint32_t Unlock(HXR5SimHandle& handle, uint64_t address);
    // Every lock of the handle; released: how many there were.
    static void UnlockAll(HXR5SimHandle& handle, uint32_t& released);
    // The 'bflk' message (flags at +56, buffer at +32, value at +64); the
    // reply's +60 holds the locks the handle keeps after the request.
    static uint32_t Message(HXR5SimRequest& request);
};
