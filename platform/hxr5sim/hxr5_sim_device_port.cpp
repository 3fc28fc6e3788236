#include "hxr5_sim_device_port.h"

#include <cerrno>
#include <cstdlib>

#include "hxr5_sim_bus.h"
#include "hxr5_sim_driver.h"
#include "hxr5_sim_process.h"

HXR5SimDevicePort::HXR5SimDevicePort(const std::string& busName)
    : bus(busName.empty() ? HXR5SimBus::DefaultName() : busName) {}

HXR5SimDevicePort::~HXR5SimDevicePort() {
    std::unordered_map<Handle, std::shared_ptr<HXR5SimHandle>> open;
    {
        std::lock_guard<std::mutex> guard(lock);
        open.swap(handles);
    }
    for (auto& [id, handle] : open) {
        HXR5SimDriver::Release(*handle);
        HXR5SimCard::Guard guard(*handle->card);
        handle->card->RemoveOpenerLocked(handle->pid, handle->sharedOpen);
    }
    std::lock_guard<std::mutex> guard(watchersLock);
    watchers.clear();
}

std::string HXR5SimDevicePort::DevicePath(const std::string& busName, uint32_t slot) {
    return "/hxr5sim/" + busName + "/" + std::to_string(slot);
}

uint32_t HXR5SimDevicePort::GetInterfaceMember(const HXR5Guid& interfaceGuid, uint32_t index,
                                               HXR5DeviceInterfaceMember& member) {
    if (!(interfaceGuid == HXR5_DRIVER_INTERFACE_GUID))
        return ENOENT;
    std::unique_ptr<HXR5SimBus> onBus;
    const int error = HXR5SimBus::Open(bus, false, onBus);
    if (error != 0)
        return error == ENOENT ? ENOENT : static_cast<uint32_t>(error);
    const std::vector<HXR5SimBus::Member> members = onBus->Members();
    if (index >= members.size())
        return ENOENT;
    member.devicePath = DevicePath(bus, members[index].slot);
    member.instanceID = members[index].instanceID;
    return 0;
}

uint32_t HXR5SimDevicePort::Open(const std::string& devicePath, bool shared, Handle& handle) {
    handle = kInvalidHandle;
    const std::string prefix = DevicePath(bus, 0).substr(0, DevicePath(bus, 0).size() - 1);
    if (devicePath.rfind(prefix, 0) != 0)
        return ENOENT;
    const std::string slotText = devicePath.substr(prefix.size());
    char* end = nullptr;
    const unsigned long slot = std::strtoul(slotText.c_str(), &end, 10);
    if (slotText.empty() || *end != '\0' || slot >= kHXR5SimMaxCards)
        return ENOENT;
    std::unique_ptr<HXR5SimBus> onBus;
    if (const int error = HXR5SimBus::Open(bus, false, onBus))
        return static_cast<uint32_t>(error);
    std::shared_ptr<HXR5SimCard> card;
    for (const HXR5SimBus::Member& m : onBus->Members())
        if (m.slot == slot)
            if (const int error = HXR5SimCard::Open(m.objectName, card))
                return static_cast<uint32_t>(error);
    if (!card || card->IsRemoved())
        return ENOENT;
    const uint32_t pid = HXR5SimProcess::Pid();
    {
        HXR5SimCard::Guard guard(*card);
        if (const uint32_t error = card->AddOpenerLocked(pid, shared))
            return error;
    }
    std::lock_guard<std::mutex> guard(lock);
    handle = next++;
    HXR5SimEventSink& sink = *this;
    handles.emplace(handle, std::make_shared<HXR5SimHandle>(card, bus, shared, pid, sink));
    return 0;
}

std::shared_ptr<HXR5SimHandle> HXR5SimDevicePort::Find(Handle handle) {
    std::lock_guard<std::mutex> guard(lock);
    const auto it = handles.find(handle);
    return it == handles.end() ? nullptr : it->second;
}

uint32_t HXR5SimDevicePort::Close(Handle handle) {
    std::shared_ptr<HXR5SimHandle> closing;
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto it = handles.find(handle);
        if (it == handles.end())
            return EBADF;
        closing = it->second;
        handles.erase(it);
    }
    {
        std::lock_guard<std::mutex> guard(watchersLock);
        const auto it = watchers.find(closing->card->Uid());
        if (it != watchers.end()) {
            it->second->RemoveOwner(closing.get());
            if (it->second->IsEmpty())
                watchers.erase(it);
        }
    }
    HXR5SimDriver::Release(*closing);
    HXR5SimCard::Guard guard(*closing->card);
    closing->card->RemoveOpenerLocked(closing->pid, closing->sharedOpen);
    return 0;
}

uint32_t HXR5SimDevicePort::IoControl(Handle handle, uint32_t controlCode, const void* in, uint32_t inSize, void* out,
                                      uint32_t outSize, uint32_t& bytesReturned) {
    bytesReturned = 0;
    const std::shared_ptr<HXR5SimHandle> open = Find(handle);
    if (!open)
        return EBADF;
    return HXR5SimDriver::IoControl(*open, controlCode, in, inSize, out, outSize, bytesReturned);
}

std::shared_ptr<HXR5SimCard> HXR5SimDevicePort::CardOf(Handle handle) {
    const std::shared_ptr<HXR5SimHandle> open = Find(handle);
    return open ? open->card : nullptr;
}

uint32_t HXR5SimDevicePort::Subscribe(HXR5SimHandle& handle, uint32_t kind, uint64_t event) {
    if (GetEventDescriptor(event) < 0)
        return EBADF;
    std::lock_guard<std::mutex> guard(watchersLock);
    std::unique_ptr<HXR5SimInterruptWatcher>& watcher = watchers[handle.card->Uid()];
    if (!watcher)
        watcher = std::make_unique<HXR5SimInterruptWatcher>(handle.card, *this);
    const uint32_t error = watcher->Add(&handle, kind, event);
    if (error != 0 && watcher->IsEmpty())
        watchers.erase(handle.card->Uid());
    return error;
}

uint32_t HXR5SimDevicePort::Unsubscribe(HXR5SimHandle& handle, uint32_t kind, uint64_t event) {
    std::lock_guard<std::mutex> guard(watchersLock);
    const auto it = watchers.find(handle.card->Uid());
    if (it == watchers.end())
        return EINVAL;
    const uint32_t error = it->second->Remove(&handle, kind, event);
    if (it->second->IsEmpty())
        watchers.erase(it);
    return error;
}
