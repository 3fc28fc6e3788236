// HXR5SimDevicePort: the device port of the simulated driver: its interface
// members are the present cards of one bus (in slot order), a device path
// opens the card of its slot, and control requests go to HXR5SimDriver.
// Several handles, in any processes, may have one card open; a card removed
// from the bus fails every call on its handles. Events are the port's own;
// the driver signals subscribed ones at the card's interrupts. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "hxr5_device_port.h"
#include "hxr5_sim_bus.h"
#include "hxr5_sim_handle.h"
#include "hxr5_sim_interrupt_watcher.h"

class HXR5SimDevicePort : public HXR5DevicePort, private HXR5SimEventSink {
public:
    // An empty bus name selects HXR5SimBus::DefaultName(). The bus need not
    // exist yet: until it does, the interface has no members.
    explicit HXR5SimDevicePort(const std::string& bus = "");
    ~HXR5SimDevicePort() override;

    const std::string& Bus() const { return bus; }
    // "sim:<bus>", as the device port's selection names it.
    std::string GetName() const override { return "sim:" + bus; }
    // The simulator's own texts where an error means something of its own: a
    // card's object that is damaged (EBADMSG: "the card's shared object is
    // damaged ..."), a lock not free in time (EDEADLK), and, when the bus's
    // object is the cause, a bus object cut short (EBADMSG) or one that is not
    // safely this user's (EACCES, naming its owner). The system's otherwise.
    std::string ErrorText(uint32_t error) const override;
    // The device path of a slot: "/hxr5sim/<bus>/<slot>".
    static std::string DevicePath(const std::string& bus, uint32_t slot);

    uint32_t GetInterfaceMember(const HXR5Guid& interfaceGuid, uint32_t index,
                                HXR5DeviceInterfaceMember& member) override;
    uint32_t Open(const std::string& devicePath, bool shared, Handle& handle) override;
    uint32_t Close(Handle handle) override;
    uint32_t IoControl(Handle handle, uint32_t controlCode, const void* in, uint32_t inSize, void* out,
                       uint32_t outSize, uint32_t& bytesReturned) override;

    // The card behind an open handle (for tests and tools); null for an unknown handle.
    std::shared_ptr<HXR5SimCard> CardOf(Handle handle);

private:
    uint32_t Subscribe(HXR5SimHandle& handle, uint32_t kind, uint64_t event) override;
    uint32_t Unsubscribe(HXR5SimHandle& handle, uint32_t kind, uint64_t event) override;
    std::shared_ptr<HXR5SimHandle> Find(Handle handle);
    // The bus's present cards, through the mapping kept below; 0, or ENOENT
    // while there is no bus.
    uint32_t Members(std::vector<HXR5SimBus::Member>& members);
    // The card of a member, mapped once and kept while it is on the bus.
    uint32_t MapCard(const HXR5SimBus::Member& member, std::shared_ptr<HXR5SimCard>& card);

    const std::string bus;
    std::mutex lock;
    std::unordered_map<Handle, std::shared_ptr<HXR5SimHandle>> handles;
    Handle next = 1;
    // Mappings kept between calls: mapping the bus and a card's object anew
    // for every open and member query cost more than the open itself. A bus
    // taken down is mapped anew; a card that left the bus is let go.
    std::mutex mapLock;
    std::unique_ptr<HXR5SimBus> mappedBus;
    uint32_t mappedGeneration = 0;
    std::map<uint64_t, std::shared_ptr<HXR5SimCard>> mappedCards;  // by card uid
    std::mutex watchersLock;
    std::map<uint64_t, std::unique_ptr<HXR5SimInterruptWatcher>> watchers;  // by card uid
};
