// CardRegistry: the mailbox server's registry of the HXR5 cards its card-scan
// thread has found, one CardEntry per card id, in byte-wise id order, each
// card opened through the device port the registry is handed. The server
// reads it to keep one tunnel per supported card and hands each mailbox
// channel its card's entry. Every operation takes the registry's mutex for
// its own duration only (opening a new entry's card happens outside it), so a
// scan that waits for a serial number never holds up the run loop. Entries are
// handed out shared, so an entry that leaves stays valid for its holders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "card_entry.h"

class HXR5DevicePort;

class CardRegistry {
public:
    // The entries' cards are opened through the port (null: the process default).
    explicit CardRegistry(std::shared_ptr<HXR5DevicePort> port = nullptr);
    CardRegistry(const CardRegistry&) = delete;
    CardRegistry& operator=(const CardRegistry&) = delete;

    // The entry of that id; null when there is none.
    CardEntryPtr find(const std::string& id);
    // The entry at a position in id order; null past the end.
    CardEntryPtr getAt(size_t position);
    size_t count();
    std::vector<std::string> ids();
    // True when an entry left.
    bool remove(const std::string& id);
    // Adds an entry for the id, or replaces the one of that id standing at
    // another index, or at that index when its card no longer answers (a
    // card removed and put back at its slot); the replaced card object goes
    // with its last holder. False, and nothing changes, when an entry of
    // that id and index stands whose card answers.
    bool insert(const std::string& id, int32_t index);
    // Whether the card of every entry answers (CardEntry::answers); asked
    // outside the registry's mutex.
    bool allAnswer();
    // Removes every entry whose id is not among `present`; their ids.
    std::vector<std::string> keepOnly(const std::set<std::string>& present);
    // Raised at every change of the entries.
    uint64_t generation();
    // Removes every entry (tests).
    void clear();

private:
    const std::shared_ptr<HXR5DevicePort> port;
    std::mutex mutex;
    std::map<std::string, CardEntryPtr> entries;
    uint64_t changes = 0;
};
