#include "hxr5_sim_buffer_lock.h"

#include <algorithm>
#include <cerrno>

#include "hxr5_buffer_lock_message.h"
#include "hxr5_sim_user_memory.h"

namespace {

constexpr uint64_t kPage = 4096;

using Bflk = HXR5BufferLockMessage;

// Whether every page of [address, address + count) can be read.
bool Readable(uint64_t address, uint64_t count) {
    if (address + count < address)
        return false;
    uint8_t byte = 0;
    for (uint64_t at = address; at < address + count; at = (at / kPage + 1) * kPage)
        if (HXR5SimUserMemory::CopyIn(&byte, at, 1) != 0)
            return false;
    return true;
}

uint32_t HeldLocks(HXR5SimHandle& handle) {
    std::lock_guard<std::mutex> lock(handle.lock);
    return static_cast<uint32_t>(handle.lockedBuffers.size());
}

// A lock-mode request: exactly one of on and off, with only the first option
// beside on; the mode, its option and value are kept for the handle.
uint32_t LockMode(HXR5SimRequest& r, uint32_t flags) {
    const uint32_t rest = flags & ~Bflk::kFlagModeRequest;
    if (rest != Bflk::kFlagModeOff && rest != Bflk::kFlagModeOn && rest != (Bflk::kFlagModeOn | Bflk::kFlagOption1))
        return EINVAL;
    const bool on = rest != Bflk::kFlagModeOff;
    std::lock_guard<std::mutex> lock(r.handle.lock);
    r.handle.lockMode = {on, (rest & Bflk::kFlagOption1) != 0, on ? r.U64(64) : 0};
    r.SetU64(64, r.handle.lockMode.value);
    return 0;
}

}  // namespace

uint32_t HXR5SimBufferLock::Lock(HXR5SimHandle& handle, uint64_t address, uint32_t byteCount, uint32_t& pages) {
    pages = 0;
    if (address == 0 || byteCount == 0)
        return EINVAL;
    if (!Readable(address, byteCount))
        return EFAULT;
    std::lock_guard<std::mutex> lock(handle.lock);
    handle.lockedBuffers.push_back({address, byteCount});
    pages = static_cast<uint32_t>((uint64_t(byteCount) + kPage - 1) / kPage);
    return 0;
}

uint32_t HXR5SimBufferLock::Unlock(HXR5SimHandle& handle, uint64_t address) {
    std::lock_guard<std::mutex> lock(handle.lock);
    std::vector<HXR5SimHandle::LockedBuffer>& locked = handle.lockedBuffers;
    const auto it = std::find_if(locked.begin(), locked.end(),
                                 [&](const HXR5SimHandle::LockedBuffer& b) { return b.address == address; });
    if (it == locked.end())
        return EINVAL;
    locked.erase(it);
    return 0;
}

void HXR5SimBufferLock::UnlockAll(HXR5SimHandle& handle, uint32_t& released) {
    std::lock_guard<std::mutex> lock(handle.lock);
    released = static_cast<uint32_t>(handle.lockedBuffers.size());
    handle.lockedBuffers.clear();
}

// Lock (with either option), unlock and unlock-all are requests of their own;
// a request that mixes them, or carries bits nobody defines, is refused. A
// lock answers its pages in +64, unlock-all the locks it released.
uint32_t HXR5SimBufferLock::Message(HXR5SimRequest& r) {
    const uint32_t flags = r.U32(56);
    const HXR5SimBufferField buffer = HXR5SimBufferField::At(r, 32);
    uint32_t error = 0;
    if (flags & Bflk::kFlagModeRequest) {
        error = LockMode(r, flags);
    } else if ((flags & ~(Bflk::kFlagOption1 | Bflk::kFlagOption2)) == Bflk::kFlagLock) {
        uint32_t pages = 0;
        error = Lock(r.handle, buffer.address, buffer.byteCount, pages);
        r.SetU64(64, pages);
    } else if (flags == Bflk::kFlagUnlock) {
        error = buffer.address == 0 || buffer.byteCount == 0 ? EINVAL : Unlock(r.handle, buffer.address);
        r.SetU64(64, 0);
    } else if (flags == Bflk::kFlagUnlockAll) {
        uint32_t released = 0;
        UnlockAll(r.handle, released);
        r.SetU64(64, released);
    } else {
        error = EINVAL;
    }
    if (error == 0)
        r.SetU32(60, HeldLocks(r.handle));
    return error;
}
