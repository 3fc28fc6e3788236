// The fake adapter library: every entry point of zoktun.h, over one
// in-memory wire. Built twice: complete, and (ZOKTUN_FAKE_WITHOUT_SEND)
// without WintunSendPacket, to show a caller's handling of a missing entry.
#define ZOKTUN_BUILDING 1
#include "zoktun_fake.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include "zoktun.h"

// C linkage keeps the names unmangled, and default visibility exports them even from a build that
// hides its other symbols.
#define ZOKTUN_FAKE_API extern "C" __attribute__((visibility("default")))

struct WintunAdapter {
    uint64_t luid;
    int sessions = 0;
    bool gone = false;  // its interface deleted (ZokTunFakeDeleteAdapter)
};

// Does not own the adapter, which must stay open until the session has ended: receiving,
// allocating and ending all go through this pointer.
struct WintunSession {
    WintunAdapter* adapter;
};

namespace {

// First LUID handed out; far from real interface indices.
constexpr uint64_t kFirstLuid = 9000;

// Guards the variables below and the adapters' changing fields. It is not recursive, so the
// helpers here rely on their caller to hold it.
std::mutex lock;
// Adapters whose handles are open.
std::set<WintunAdapter*> adapters;
// One queue for all sessions: whichever receives first gets the oldest packet.
std::deque<std::vector<uint8_t>> toReceive;
std::deque<std::vector<uint8_t>> sent;
// Packets handed out (received or allocated) and not yet given back.
std::set<std::vector<uint8_t>*> received;
// Unlike received packets, these are not counted in state.heldPackets.
std::set<std::vector<uint8_t>*> allocated;
// The errno each step is to fail with, 0 for none. A value stays in force until it is replaced or
// reset.
int failures[ZOKTUN_FAKE_STEP_COUNT] = {};
ZokTunFakeState state{};
uint64_t nextLuid = kFirstLuid;
WintunLoggerCallback logger = nullptr;

// Callers hand back only the data pointer, so the packet is found by comparing it. Null means it
// is not in this set, and the entry points then do nothing.
std::vector<uint8_t>* owner(std::set<std::vector<uint8_t>*>& packets, const uint8_t* data) {
    for (std::vector<uint8_t>* packet : packets) {
        if (packet->data() == data) {
            return packet;
        }
    }
    return nullptr;
}

// Needs room for 128 characters. wcsncpy writes no terminator when it cuts a text at 127, hence
// the explicit one.
void copyText(wchar_t* out, const wchar_t* text) {
    std::wcsncpy(out, text != nullptr ? text : L"", 127);
    out[127] = L'\0';
}

}  // namespace

ZOKTUN_FAKE_API WintunAdapterHandle WintunCreateAdapter(const wchar_t* name, const wchar_t* tunnelType,
                                                        const WintunGuid* requestedGuid) {
    std::lock_guard<std::mutex> hold(lock);
    copyText(state.lastName, name);
    copyText(state.lastType, tunnelType);
    // Cleared first, so that a call without a GUID does not show the previous call's.
    std::memset(state.lastGuid, 0, sizeof(state.lastGuid));
    if (requestedGuid != nullptr) {
        std::memcpy(state.lastGuid, requestedGuid, sizeof(state.lastGuid));
    }
    // The arguments are already recorded at this point, so a test can read them after a failure
    // too. A null name wins over a failure that was set.
    if (name == nullptr || failures[ZOKTUN_FAKE_CREATE_ADAPTER] != 0) {
        errno = name == nullptr ? EINVAL : failures[ZOKTUN_FAKE_CREATE_ADAPTER];
        return nullptr;
    }
    ++state.openAdapters;
    // LUIDs count up from 9000 and are not reused after a close or a reset.
    state.lastLuid = nextLuid++;
    auto* adapter = new WintunAdapter{state.lastLuid};
    adapters.insert(adapter);
    return adapter;
}

// Finds no adapter, not even one created under that name.
ZOKTUN_FAKE_API WintunAdapterHandle WintunOpenAdapter(const wchar_t*) {
    errno = ENOENT;
    return nullptr;
}

ZOKTUN_FAKE_API void WintunCloseAdapter(WintunAdapterHandle adapter) {
    std::lock_guard<std::mutex> hold(lock);
    if (adapter != nullptr) {
        --state.openAdapters;
        // Must leave the set before the delete, or ZokTunFakeDeleteAdapter would walk over a
        // dangling pointer.
        adapters.erase(adapter);
        delete adapter;
    }
}

// Nonzero, for success, only while no adapter is open.
ZOKTUN_FAKE_API int WintunDeleteDriver(void) {
    std::lock_guard<std::mutex> hold(lock);
    return state.openAdapters == 0;
}

// Takes no lock: the LUID does not change once the adapter is created.
ZOKTUN_FAKE_API void WintunGetAdapterLUID(WintunAdapterHandle adapter, WintunLuid* luid) {
    if (adapter != nullptr && luid != nullptr) {
        luid->Value = adapter->luid;
    }
}

ZOKTUN_FAKE_API uint32_t WintunGetRunningDriverVersion(void) { return (0x0Eu << 16) | 0x01u; }

ZOKTUN_FAKE_API void WintunSetLogger(WintunLoggerCallback callback) {
    std::lock_guard<std::mutex> hold(lock);
    logger = callback;
    state.loggerSet = callback != nullptr;
}

ZOKTUN_FAKE_API WintunSessionHandle WintunStartSession(WintunAdapterHandle adapter, uint32_t capacity) {
    std::lock_guard<std::mutex> hold(lock);
    state.lastCapacity = capacity;
    if (adapter == nullptr || adapter->gone || failures[ZOKTUN_FAKE_START_SESSION] != 0) {
        // Same order as the test above: a null adapter, then a deleted interface, then the failure
        // that was set.
        errno = adapter == nullptr ? EINVAL : adapter->gone ? ENODEV : failures[ZOKTUN_FAKE_START_SESSION];
        return nullptr;
    }
    ++adapter->sessions;
    ++state.openSessions;
    return new WintunSession{adapter};
}

ZOKTUN_FAKE_API void WintunEndSession(WintunSessionHandle session) {
    std::lock_guard<std::mutex> hold(lock);
    if (session != nullptr) {
        --session->adapter->sessions;
        --state.openSessions;
        delete session;
    }
}

// There is no event to wait on; new packets show only by calling WintunReceivePacket again.
ZOKTUN_FAKE_API int WintunGetReadWaitEvent(WintunSessionHandle) {
    errno = ENOSYS;
    return -1;
}

ZOKTUN_FAKE_API uint8_t* WintunReceivePacket(WintunSessionHandle session, uint32_t* packetSize) {
    std::lock_guard<std::mutex> hold(lock);
    if (session == nullptr || packetSize == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    // Checked before the queue, so packets still waiting are not handed out once the interface is
    // gone.
    if (session->adapter->gone) {
        errno = ENODEV;
        return nullptr;
    }
    if (toReceive.empty()) {
        errno = EAGAIN;
        return nullptr;
    }
    // One spare byte keeps data() distinct and non-null for empty packets.
    auto* packet = new std::vector<uint8_t>(std::move(toReceive.front()));
    toReceive.pop_front();
    *packetSize = static_cast<uint32_t>(packet->size());
    // May move the bytes, so data() is read only after it; that pointer is what the release is
    // matched by.
    packet->reserve(packet->size() + 1);
    received.insert(packet);
    ++state.heldPackets;
    return packet->data();
}

ZOKTUN_FAKE_API void WintunReleaseReceivePacket(WintunSessionHandle, const uint8_t* data) {
    std::lock_guard<std::mutex> hold(lock);
    if (std::vector<uint8_t>* packet = owner(received, data)) {
        received.erase(packet);
        delete packet;
        --state.heldPackets;
    }
}

ZOKTUN_FAKE_API uint8_t* WintunAllocateSendPacket(WintunSessionHandle session, uint32_t packetSize) {
    std::lock_guard<std::mutex> hold(lock);
    if (session == nullptr || packetSize == 0 || packetSize > WINTUN_MAX_IP_PACKET_SIZE) {
        errno = EINVAL;
        return nullptr;
    }
    if (session->adapter->gone || failures[ZOKTUN_FAKE_ALLOCATE_SEND] != 0) {
        errno = session->adapter->gone ? ENODEV : failures[ZOKTUN_FAKE_ALLOCATE_SEND];
        return nullptr;
    }
    // Starts zeroed: bytes the caller leaves unwritten are sent as 0.
    auto* packet = new std::vector<uint8_t>(packetSize);
    allocated.insert(packet);
    return packet->data();
}

#ifndef ZOKTUN_FAKE_WITHOUT_SEND
// Packets queue in the order they are sent, not allocated. The session is not looked at, so a
// packet allocated before the interface went can still be sent.
ZOKTUN_FAKE_API void WintunSendPacket(WintunSessionHandle, const uint8_t* data) {
    std::lock_guard<std::mutex> hold(lock);
    if (std::vector<uint8_t>* packet = owner(allocated, data)) {
        allocated.erase(packet);
        sent.push_back(std::move(*packet));
        delete packet;
        ++state.sentPackets;
    }
}
#endif

// Open handles, held packets, the logger and the last recorded arguments survive, so a test should
// compare their counts with those it started from.
ZOKTUN_FAKE_API void ZokTunFakeReset(void) {
    std::lock_guard<std::mutex> hold(lock);
    toReceive.clear();
    sent.clear();
    std::memset(failures, 0, sizeof(failures));
    state.sentPackets = 0;
}

// Error 0 lifts the failure; a step out of range is ignored.
ZOKTUN_FAKE_API void ZokTunFakeFail(ZokTunFakeStep step, int error) {
    std::lock_guard<std::mutex> hold(lock);
    if (step >= 0 && step < ZOKTUN_FAKE_STEP_COUNT) {
        failures[step] = error;
    }
}

ZOKTUN_FAKE_API void ZokTunFakeQueueReceive(const uint8_t* data, uint32_t size) {
    std::lock_guard<std::mutex> hold(lock);
    toReceive.emplace_back(data, data + (data != nullptr ? size : 0));
}

// -1 means nothing was sent or the buffer is too small; in the second case the packet stays in
// front for another try.
ZOKTUN_FAKE_API int32_t ZokTunFakeTakeSent(uint8_t* buffer, uint32_t capacity) {
    std::lock_guard<std::mutex> hold(lock);
    if (sent.empty() || sent.front().size() > capacity) {
        return -1;
    }
    auto size = static_cast<int32_t>(sent.front().size());
    std::memcpy(buffer, sent.front().data(), sent.front().size());
    sent.pop_front();
    return size;
}

ZOKTUN_FAKE_API void ZokTunFakeGetState(ZokTunFakeState* out) {
    std::lock_guard<std::mutex> hold(lock);
    if (out != nullptr) {
        *out = state;
    }
}

// The handle stays valid and still has to be closed; starting a session, receiving and allocating
// then fail with ENODEV.
ZOKTUN_FAKE_API void ZokTunFakeDeleteAdapter(uint64_t luid) {
    std::lock_guard<std::mutex> hold(lock);
    for (WintunAdapter* adapter : adapters) {
        if (adapter->luid == luid) {
            adapter->gone = true;
        }
    }
}

ZOKTUN_FAKE_API void ZokTunFakeLog(int level, uint64_t timestamp, const wchar_t* message) {
    WintunLoggerCallback callback;
    {
        std::lock_guard<std::mutex> hold(lock);
        // Copied under the lock but called after it is released, so that a callback may call into
        // this library without deadlock.
        callback = logger;
    }
    if (callback != nullptr) {
        callback(static_cast<WintunLoggerLevel>(level), timestamp, message);
    }
}
