/*
 * Lists the cards of a simulated bus, opens them by path into handles of this port, passes control
 * codes on to HXR5SimDriver and keeps one interrupt watcher for each card with subscriptions. An
 * open goes from the path to a slot, to the bus member in it, to the mapped card, and ends in the
 * handle table. mapLock guards the mapped bus and cards, lock the handle table and watchersLock
 * the watchers. Results are errno values, with 0 for success.
 */
#include "hxr5_sim_device_port.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "hxr5_sim_bus.h"
#include "hxr5_sim_driver.h"
#include "hxr5_sim_errors.h"
#include "hxr5_sim_process.h"

HXR5SimDevicePort::HXR5SimDevicePort(const std::string& busName)
    : bus(busName.empty() ? HXR5SimBus::DefaultName() : busName) {}

HXR5SimDevicePort::~HXR5SimDevicePort() {
    // The table is emptied under its lock, and the handles are then released without it, so the
    // driver and the card locks are not waited for while it is held.
    std::unordered_map<Handle, std::shared_ptr<HXR5SimHandle>> open;
    {
        std::lock_guard<std::mutex> guard(lock);
        open.swap(handles);
    }
    for (auto& [id, handle] : open) {
        HXR5SimDriver::Release(*handle);
        HXR5SimCard::Guard guard(*handle->card);
        if (guard.Held())
            handle->card->RemoveOpenerLocked(handle->pid, handle->sharedOpen);
    }
    // The watchers were given plain pointers to the handles, so they go while the local map still
    // owns those.
    std::lock_guard<std::mutex> guard(watchersLock);
    watchers.clear();
}

std::string HXR5SimDevicePort::ErrorText(uint32_t error) const { return HXR5SimErrors::PortText(bus, error); }

std::string HXR5SimDevicePort::DevicePath(const std::string& busName, uint32_t slot) {
    return "/hxr5sim/" + busName + "/" + std::to_string(slot);
}

uint32_t HXR5SimDevicePort::Members(std::vector<HXR5SimBus::Member>& members) {
    std::lock_guard<std::mutex> guard(mapLock);
    // A bus object removed or replaced by name stays mapped here, and would
    // go on listing cards nobody else can reach: it is the bus no more, and
    // the cards mapped from it are off every bus.
    const bool replaced = mappedBus && mappedBus->IsAlive() && !mappedBus->IsNamed();
    if (replaced)
        for (const auto& [uid, card] : mappedCards)
            card->MarkRemoved();
    if (!mappedBus || !mappedBus->IsAlive() || replaced) {
        mappedBus.reset();
        mappedCards.clear();
        if (const int error = HXR5SimBus::Open(bus, false, mappedBus))
            return static_cast<uint32_t>(error);
        // One less than the current generation, so that the comparison below sees a change on the
        // first listing: at generation 7 this stores 6.
        mappedGeneration = mappedBus->Generation() - 1;
    }
    if (const int error = mappedBus->Members(members))
        return static_cast<uint32_t>(error);
    if (mappedGeneration != mappedBus->Generation()) {
        mappedGeneration = mappedBus->Generation();
        // A card that left the bus was marked removed by its remover, unless
        // its object could not be opened by name any more: then it is here.
        for (auto it = mappedCards.begin(); it != mappedCards.end();) {
            bool present = false;
            for (const HXR5SimBus::Member& m : members)
                present = present || m.uid == it->first;
            if (present) {
                ++it;
                continue;
            }
            it->second->MarkRemoved();
            // This drops only the port's own reference. Open handles share ownership of the card,
            // so it stays mapped for them, now marked as removed. The erase gives the next entry,
            // which is why this path does not advance the iterator.
            it = mappedCards.erase(it);
        }
    }
    // A card whose object was removed or replaced by name under the bus (the
    // bus still lists it) is gone as well: the mapping kept here would hide
    // it, so it counts as removed, for the handles of every process, and a
    // member whose object is not there any more is not listed.
    for (auto it = mappedCards.begin(); it != mappedCards.end();) {
        if (it->second->IsNamed()) {
            ++it;
            continue;
        }
        it->second->MarkRemoved();
        it = mappedCards.erase(it);
    }
    members.erase(
        std::remove_if(members.begin(), members.end(),
                       [](const HXR5SimBus::Member& m) { return HXR5SimSharedObject::SizeOf(m.objectName) < 0; }),
        members.end());
    return 0;
}

uint32_t HXR5SimDevicePort::MapCard(const HXR5SimBus::Member& member, std::shared_ptr<HXR5SimCard>& card) {
    std::lock_guard<std::mutex> guard(mapLock);
    std::shared_ptr<HXR5SimCard>& mapped = mappedCards[member.uid];
    if (!mapped) {
        if (const int error = HXR5SimCard::Open(member.objectName, mapped)) {
            // The lookup above has already made an empty entry. It has to go on failure, because
            // Members calls through every card in the map without a null check.
            mappedCards.erase(member.uid);
            return static_cast<uint32_t>(error);
        }
    }
    card = mapped;
    return 0;
}

uint32_t HXR5SimDevicePort::GetInterfaceMember(const HXR5Guid& interfaceGuid, uint32_t index,
                                               HXR5DeviceInterfaceMember& member) {
    if (!(interfaceGuid == HXR5_DRIVER_INTERFACE_GUID))
        return ENOENT;
    std::vector<HXR5SimBus::Member> members;
    if (const uint32_t error = Members(members))
        return error;
    // The index counts within the listing made by this call. Callers can count up from 0 until
    // ENOENT, but a card that leaves between two calls moves the later ones down.
    if (index >= members.size())
        return ENOENT;
    member.devicePath = DevicePath(bus, members[index].slot);
    member.instanceID = members[index].instanceID;
    return 0;
}

uint32_t HXR5SimDevicePort::Open(const std::string& devicePath, bool shared, Handle& handle) {
    handle = kInvalidHandle;
    // The path of slot 0 without its last digit: for a bus named "a", "/hxr5sim/a/0" becomes
    // "/hxr5sim/a/".
    const std::string prefix = DevicePath(bus, 0).substr(0, DevicePath(bus, 0).size() - 1);
    if (devicePath.rfind(prefix, 0) != 0)
        return ENOENT;
    const std::string slotText = devicePath.substr(prefix.size());
    char* end = nullptr;
    const unsigned long slot = std::strtoul(slotText.c_str(), &end, 10);
    // An empty text would parse as 0 and open slot 0, so it is refused by itself. "3x" fails
    // because the parse stops at the x, and "-1" wraps to a huge number that fails the slot limit.
    if (slotText.empty() || *end != '\0' || slot >= kHXR5SimMaxCards)
        return ENOENT;
    std::vector<HXR5SimBus::Member> members;
    if (const uint32_t error = Members(members))
        return error;
    std::shared_ptr<HXR5SimCard> card;
    for (const HXR5SimBus::Member& m : members)
        if (m.slot == slot)
            if (const uint32_t error = MapCard(m, card))
                return error;
    if (!card || card->IsRemoved())
        return ENOENT;
    const uint32_t pid = HXR5SimProcess::Pid();
    {
        // The opener is counted on the card before a handle exists, so a refusal leaves nothing to
        // undo in the table.
        HXR5SimCard::Guard guard(*card);
        if (!guard.Held())
            return guard.Error();
        if (const uint32_t error = card->AddOpenerLocked(pid, shared))
            return error;
    }
    std::lock_guard<std::mutex> guard(lock);
    handle = next++;
    HXR5SimEventSink& sink = *this;
    handles.emplace(handle, std::make_shared<HXR5SimHandle>(card, bus, shared, pid, sink));
    return 0;
}

// The caller gets shared ownership, so a handle in use outlives a Close on another thread.
std::shared_ptr<HXR5SimHandle> HXR5SimDevicePort::Find(Handle handle) {
    std::lock_guard<std::mutex> guard(lock);
    const auto it = handles.find(handle);
    return it == handles.end() ? nullptr : it->second;
}

// The handle leaves the table first, so a second Close gets EBADF and no new call can find it. The
// local reference keeps it alive through the steps that follow.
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
            // The watcher knows the handle by its address, so it has to forget it before the
            // handle is freed.
            it->second->RemoveOwner(closing.get());
            if (it->second->IsEmpty())
                watchers.erase(it);
        }
    }
    HXR5SimDriver::Release(*closing);
    // The handle is closed either way; when the card's lock is not free, only
    // its count on the card stays behind, until this process has ended.
    HXR5SimCard::Guard guard(*closing->card);
    if (guard.Held())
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
    // Undoes a watcher made just for this failed call; one that still serves other subscriptions
    // stays.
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
    // The last subscription takes the card's watcher with it: with two events, the first removal
    // keeps it and the second erases it.
    if (it->second->IsEmpty())
        watchers.erase(it);
    return error;
}
