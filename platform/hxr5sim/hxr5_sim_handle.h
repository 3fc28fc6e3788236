// HXR5SimHandle: what the simulated driver keeps for one open handle in the
// process that opened it: its card, how it was opened, the events it
// subscribed, the areas it mapped, the host buffers it page-locked and its
// lock mode. The port owns handles; the lock guards the lists and the mode.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hxr5_sim_card.h"

class HXR5SimHandle;

// Where subscriptions go: the port that signals events at interrupts.
class HXR5SimEventSink {
public:
    virtual ~HXR5SimEventSink() = default;
    // 0 or an error number; the event must be one of the port's.
    virtual uint32_t Subscribe(HXR5SimHandle& handle, uint32_t kind, uint64_t event) = 0;
    virtual uint32_t Unsubscribe(HXR5SimHandle& handle, uint32_t kind, uint64_t event) = 0;
};

class HXR5SimHandle {
public:
    HXR5SimHandle(std::shared_ptr<HXR5SimCard> card, std::string bus, bool sharedOpen, uint32_t pid,
                  HXR5SimEventSink& sink)
        : card(std::move(card)), bus(std::move(bus)), sharedOpen(sharedOpen), pid(pid), sink(sink) {}

    struct Mapping {
        uint64_t address;
        uint64_t length;
        uint32_t area;  // 0 frame buffers, 1 register window, 2 flash
    };
    struct LockedBuffer {
        uint64_t address;
        uint32_t byteCount;
    };
    // The 'bflk' lock mode: on or off, its option bit and the caller's value.
    struct LockMode {
        bool on = false;
        bool option = false;
        uint64_t value = 0;
    };

    const std::shared_ptr<HXR5SimCard> card;
    const std::string bus;  // the bus the card sits on
    const bool sharedOpen;
    const uint32_t pid;
    HXR5SimEventSink& sink;

    std::mutex lock;
    std::vector<Mapping> mappings;
    std::vector<LockedBuffer> lockedBuffers;
    LockMode lockMode;
};
