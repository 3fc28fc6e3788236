/*
 * Turns error numbers into sentences, testing for the simulator's own codes first and leaving the
 * rest to strerror. Text words a failure as the card's and BusText words it as the bus's. PortText
 * chooses between the two by examining the bus's shared object during the call, so its answer
 * follows the object's state at that moment, not when the error arose.
 */
#include "hxr5_sim_errors.h"

#include <cerrno>
#include <cstring>

#include "hxr5_sim_bus.h"
#include "hxr5_sim_mutex.h"
#include "hxr5_sim_shared_object.h"

namespace {

std::string BusObjectName(const std::string& bus) { return std::string(HXR5SimBus::kObjectPrefix) + bus + ".bus"; }

std::string SystemText(uint32_t error) { return std::strerror(static_cast<int>(error)); }

// Whether the bus's object is there and not one an open takes.
bool BusObjectIsNotMine(const std::string& bus) {
    // A negative size stands for an absent object, which gives false here, so PortText then uses
    // the plain Text.
    const std::string object = BusObjectName(bus);
    return HXR5SimSharedObject::SizeOf(object) >= 0 && !HXR5SimSharedObject::IsSafelyMine(object);
}

// Whether the bus's object is there and shorter than its record.
bool BusObjectIsCutShort(const std::string& bus) {
    // An object of size 0 counts as cut short, while an absent one does not.
    const int64_t size = HXR5SimSharedObject::SizeOf(BusObjectName(bus));
    return size >= 0 && uint64_t(size) < sizeof(HXR5SimBusShared);
}

}  // namespace

std::string HXR5SimErrors::Text(uint32_t error) {
    if (error == 0)
        return "";
    if (error == HXR5SimMutexGuard::kNotTaken)
        return "the card's lock was not free within " + std::to_string(HXR5SimMutex::kWaitMs) +
               " ms (its holder stopped, or the lock is broken)";
    if (error == HXR5SimCard::kDamaged)
        return "the card's shared object is damaged (shorter than its record, its record garbled, or a size or offset "
               "in it out of bounds)";
    return SystemText(error);
}

std::string HXR5SimErrors::BusText(const std::string& bus, uint32_t error) {
    const std::string object = BusObjectName(bus);
    // The damage and lock numbers have to be caught before the call to Text below, which would
    // blame the card for them.
    if (error == uint32_t(HXR5SimBus::kDamaged))
        return "the bus's shared object is damaged (shorter than its record)";
    if (error == HXR5SimMutexGuard::kNotTaken)
        return "the bus's lock was not free within " + std::to_string(HXR5SimMutex::kWaitMs) +
               " ms (its holder stopped, or the lock is broken)";
    if (error == ENOSPC)
        return "no room for the bus's shared object " + object + " in /dev/shm (" + SystemText(error) + ")";
    std::string text = Text(error);
    // Only EACCES gets the owner added, and an empty owner leaves the system's text as it is.
    if (const std::string owner = HXR5SimSharedObject::OwnerOf(object); error == EACCES && !owner.empty())
        text += " (its object " + object + " belongs to " + owner + ", or others may write it)";
    return text;
}

std::string HXR5SimErrors::PortText(const std::string& bus, uint32_t error) {
    // The number alone cannot tell whose failure it was, so the bus is named only if its object
    // shows the matching fault. EACCES with a bus object that passes the check gives just the
    // system's text.
    if ((error == EACCES && BusObjectIsNotMine(bus)) ||
        (error == uint32_t(HXR5SimBus::kDamaged) && BusObjectIsCutShort(bus)))
        return BusText(bus, error);
    return Text(error);
}
