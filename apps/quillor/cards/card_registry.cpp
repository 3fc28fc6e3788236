/*
 * Keeps the map from card id to shared entry under one mutex, with a change count raised under
 * that same mutex. Calls that ask or open a card work on copied pointers with the mutex released,
 * so a slow card does not block lookups. Where entries leave, the local that takes them is
 * declared before the guard: locals are destroyed in reverse order, so the mutex is free before a
 * card object can close.
 */
#include "card_registry.h"

#include <iterator>

CardRegistry::CardRegistry(std::shared_ptr<HXR5DevicePort> port) : port(std::move(port)) {}

CardEntryPtr CardRegistry::find(const std::string& id) {
    std::lock_guard<std::mutex> guard(mutex);
    const auto it = entries.find(id);
    return it == entries.end() ? nullptr : it->second;
}

CardEntryPtr CardRegistry::getAt(size_t position) {
    std::lock_guard<std::mutex> guard(mutex);
    if (position >= entries.size())
        return nullptr;
    // Walks the map from its start, so position 2 is the third id; a position holds only until the
    // entries next change.
    return std::next(entries.begin(), static_cast<std::ptrdiff_t>(position))->second;
}

size_t CardRegistry::count() {
    std::lock_guard<std::mutex> guard(mutex);
    return entries.size();
}

std::vector<std::string> CardRegistry::ids() {
    std::lock_guard<std::mutex> guard(mutex);
    std::vector<std::string> out;
    for (const auto& [id, entry] : entries)
        out.push_back(id);
    return out;
}

bool CardRegistry::remove(const std::string& id) {
    CardEntryPtr leaving;  // its card closes outside the lock
    std::lock_guard<std::mutex> guard(mutex);
    const auto it = entries.find(id);
    if (it == entries.end())
        return false;
    leaving = std::move(it->second);
    entries.erase(it);
    ++changes;
    return true;
}

bool CardRegistry::insert(const std::string& id, int32_t index) {
    CardEntryPtr standing;
    {
        std::lock_guard<std::mutex> guard(mutex);
        const auto it = entries.find(id);
        if (it != entries.end() && it->second->getIndex() == index)
            standing = it->second;
    }
    // Only the card-scan thread inserts, so nothing can come between the
    // look above and the insert below; the card is asked outside the lock.
    if (standing && standing->answers())
        return false;
    // An entry is made even when its card does not open; it then fails answers(), so the next
    // insert for that id and index tries again.
    CardEntryPtr entry = makeCardEntry(index, id, port);
    if (!entry->isValid())
        return false;
    CardEntryPtr replaced;
    std::lock_guard<std::mutex> guard(mutex);
    // A new id gets a null slot here, filled before the mutex is released, so no reader meets a
    // null entry.
    CardEntryPtr& slot = entries[id];
    replaced = std::move(slot);
    slot = std::move(entry);
    ++changes;
    return true;
}

std::vector<std::string> CardRegistry::keepOnly(const std::set<std::string>& present) {
    std::vector<std::string> gone;
    std::vector<CardEntryPtr> leaving;
    std::lock_guard<std::mutex> guard(mutex);
    for (auto it = entries.begin(); it != entries.end();) {
        if (present.count(it->first) != 0) {
            ++it;
            continue;
        }
        gone.push_back(it->first);
        leaving.push_back(std::move(it->second));
        it = entries.erase(it);
    }
    // One raise per call, however many left: three gone cards move the count by 1.
    if (!gone.empty())
        ++changes;
    return gone;
}

bool CardRegistry::allAnswer() {
    // These copies keep each entry alive if it is removed while being asked.
    std::vector<CardEntryPtr> all;
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (const auto& [id, entry] : entries)
            all.push_back(entry);
    }
    for (const CardEntryPtr& entry : all)
        if (!entry->answers())
            return false;
    return true;
}

uint64_t CardRegistry::generation() {
    std::lock_guard<std::mutex> guard(mutex);
    return changes;
}

void CardRegistry::clear() {
    std::map<std::string, CardEntryPtr> leaving;
    std::lock_guard<std::mutex> guard(mutex);
    leaving.swap(entries);
    ++changes;
}
