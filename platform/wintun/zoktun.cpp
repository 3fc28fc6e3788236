// The exported entry points: handle bookkeeping around TunDevice and
// TunSession, with every failure reported through errno.
#include "zoktun.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tun_device.h"
#include "tun_log.h"
#include "tun_session.h"

// Hands callers opaque handles and turns each call into one on the device or session behind them.
// Adapter handles and sessions share ownership of a device, while a list of weak references lets a
// name find a live one without keeping it alive. Creating, opening and closing adapters and the
// driver check take one lock around that list. A session needs a device it has claimed, and
// destroying the session gives the claim back.
struct WintunAdapter {
    std::shared_ptr<TunDevice> device;
};

struct WintunSession {
    std::unique_ptr<TunSession> session;
};

namespace {

// Version reported for the TUN support: 1.0.
constexpr uint32_t kDriverVersion = (1u << 16) | 0u;

// Devices of this process that still have a handle, for WintunOpenAdapter
// and WintunDeleteDriver.
std::mutex registryLock;
// Weak, so that an entry never delays the end of a device; guarded by registryLock.
std::vector<std::weak_ptr<TunDevice>> registry;

// The caller holds registryLock. Two entries can carry the same name when one's interface was
// deleted while a handle stayed open, so the search passes over a gone device and goes on.
std::shared_ptr<TunDevice> findDevice(const std::wstring& name) {
    for (const auto& entry : registry) {
        std::shared_ptr<TunDevice> device = entry.lock();
        // One whose interface was deleted holds the name no longer.
        if (device && device->adapterName() == name && !device->checkGone()) {
            return device;
        }
    }
    return nullptr;
}

void pruneRegistry() {
    std::erase_if(registry, [](const std::weak_ptr<TunDevice>& entry) { return entry.expired(); });
}

template <typename T>
T* failWith(int error) {
    errno = error;
    return nullptr;
}

}  // namespace

extern "C" {

WintunAdapterHandle WintunCreateAdapter(const wchar_t* name, const wchar_t* tunnelType,
                                        const WintunGuid* requestedGuid) {
    if (name == nullptr || name[0] == L'\0') {
        return failWith<WintunAdapter>(EINVAL);
    }
    std::wstring adapterName(name);
    // Held from the name check to the registration, so two threads cannot both find a name free
    // and create it twice.
    std::lock_guard<std::mutex> hold(registryLock);
    pruneRegistry();
    if (findDevice(adapterName)) {
        TunLog::write(WINTUN_LOG_ERR, L"Adapter \"" + adapterName + L"\" already exists");
        return failWith<WintunAdapter>(EEXIST);
    }
    int error = 0;
    std::shared_ptr<TunDevice> device =
        TunDevice::create(adapterName, tunnelType != nullptr ? tunnelType : L"", requestedGuid, error);
    if (!device) {
        TunLog::writeError(L"Creating adapter \"" + adapterName + L"\" failed", error);
        // errno is set after the logging, whose own calls could otherwise overwrite it.
        return failWith<WintunAdapter>(error);
    }
    registry.push_back(device);
    TunLog::write(WINTUN_LOG_INFO,
                  L"Created adapter \"" + adapterName + L"\" as interface " + TunLog::widen(device->interfaceName()));
    return new WintunAdapter{std::move(device)};
}

WintunAdapterHandle WintunOpenAdapter(const wchar_t* name) {
    if (name == nullptr) {
        return failWith<WintunAdapter>(EINVAL);
    }
    std::lock_guard<std::mutex> hold(registryLock);
    std::shared_ptr<TunDevice> device = findDevice(name);
    if (!device) {
        return failWith<WintunAdapter>(ENOENT);
    }
    return new WintunAdapter{std::move(device)};
}

void WintunCloseAdapter(WintunAdapterHandle adapter) {
    if (adapter == nullptr) {
        return;
    }
    // Copied now, because the name is needed for the log after the handle, and perhaps the device,
    // is destroyed.
    std::string ifname = adapter->device->interfaceName();
    std::lock_guard<std::mutex> hold(registryLock);
    // Read before the delete, while this handle still counts. With two handles open the first
    // close sees 2 and logs nothing; the second sees 1. A running session holds a reference too.
    // The lock keeps findDevice's temporary references out of the count.
    bool last = adapter->device.use_count() == 1;
    // Deleted by someone else, it was removed already (the device said so).
    bool gone = adapter->device->isGone();
    delete adapter;
    pruneRegistry();
    if (last && !gone) {
        TunLog::write(WINTUN_LOG_INFO, L"Removed interface " + TunLog::widen(ifname));
    }
}

// Unloads nothing: 1 means no device of this process is alive. A device whose interface is gone
// still counts while a handle or session holds it.
int WintunDeleteDriver(void) {
    std::lock_guard<std::mutex> hold(registryLock);
    pruneRegistry();
    if (!registry.empty()) {
        errno = EBUSY;
        return 0;
    }
    return 1;
}

void WintunGetAdapterLUID(WintunAdapterHandle adapter, WintunLuid* luid) {
    if (luid == nullptr) {
        return;
    }
    // The value is the interface index, or 0 for a null adapter.
    luid->Value = adapter != nullptr ? static_cast<uint64_t>(adapter->device->interfaceIndex()) : 0;
}

uint32_t WintunGetRunningDriverVersion(void) {
    struct stat info {};
    // Only looks at the node without opening it; whatever the reason for failing, the caller gets
    // ENOENT.
    if (::stat("/dev/net/tun", &info) != 0 || !S_ISCHR(info.st_mode)) {
        errno = ENOENT;
        return 0;
    }
    return kDriverVersion;
}

void WintunSetLogger(WintunLoggerCallback callback) { TunLog::setCallback(callback); }

WintunSessionHandle WintunStartSession(WintunAdapterHandle adapter, uint32_t capacity) {
    // A capacity such as 0x30000 has two bits set, so it is no power of two and is refused before
    // the device is claimed.
    if (adapter == nullptr || !TunSession::isValidCapacity(capacity)) {
        return failWith<WintunSession>(EINVAL);
    }
    if (!adapter->device->claimSession()) {
        TunLog::write(WINTUN_LOG_ERR,
                      L"Interface " + TunLog::widen(adapter->device->interfaceName()) + L" already has a session");
        return failWith<WintunSession>(EBUSY);
    }
    auto session = std::make_unique<TunSession>(adapter->device, capacity);
    int error = session->start();
    if (error != 0) {
        TunLog::writeError(L"Bringing " + TunLog::widen(adapter->device->interfaceName()) + L" up failed", error);
        // Destroying the session gives the claim back, so a later start is not refused with EBUSY;
        // it comes before errno is set, which the teardown could change.
        session.reset();
        return failWith<WintunSession>(error);
    }
    return new WintunSession{std::move(session)};
}

void WintunEndSession(WintunSessionHandle session) { delete session; }

int WintunGetReadWaitEvent(WintunSessionHandle session) {
    if (session == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return session->session->readDescriptor();
}

uint8_t* WintunReceivePacket(WintunSessionHandle session, uint32_t* packetSize) {
    if (session == nullptr || packetSize == nullptr) {
        return failWith<uint8_t>(EINVAL);
    }
    int error = 0;
    uint8_t* packet = session->session->receive(packetSize, error);
    // errno is written only on failure, so it means something only after a null return: EAGAIN
    // when nothing waits, ENODEV when the interface is gone.
    if (packet == nullptr) {
        errno = error;
    }
    return packet;
}

void WintunReleaseReceivePacket(WintunSessionHandle session, const uint8_t* packet) {
    if (session != nullptr && packet != nullptr) {
        session->session->releaseReceived(packet);
    }
}

uint8_t* WintunAllocateSendPacket(WintunSessionHandle session, uint32_t packetSize) {
    if (session == nullptr) {
        return failWith<uint8_t>(EINVAL);
    }
    int error = 0;
    uint8_t* packet = session->session->allocateSend(packetSize, error);
    if (packet == nullptr) {
        errno = error;
    }
    return packet;
}

void WintunSendPacket(WintunSessionHandle session, const uint8_t* packet) {
    if (session != nullptr && packet != nullptr) {
        session->session->send(packet);
    }
}

}  // extern "C"
