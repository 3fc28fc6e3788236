/*
 * Keeps the list of a bus's simulated cards in a shared object that several processes map. Open
 * finds or makes that object and hands it out once its magic says that it is set up; the other
 * calls work on the mapped record. Listing, adding and removing take the lock inside the record,
 * then check for damage before they trust a slot, while the teardown goes on even without the
 * lock. A card's own object is made before its slot is filled, and on the way out the card is
 * marked removed before its name goes and its slot is cleared.
 */
#include "hxr5_sim_bus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "hxr5_sim_errors.h"
#include "hxr5_sim_mutex.h"

namespace {

// How long an opener waits for a bus that another process is still setting up.
constexpr auto kSetUpWait = std::chrono::seconds(5);

// For the bus "default" this gives "zokhxr5sim.default.bus". It begins with the bus's Prefix(),
// which is how the final sweep of DestroyAll finds the bus object too.
std::string BusObjectName(const std::string& bus) { return std::string(HXR5SimBus::kObjectPrefix) + bus + ".bus"; }

// 16 hexadecimal digits from the system's random source.
std::string RandomPart() {
    // Two 32-bit draws make one 64-bit value; the format pads with zeros, so the text has 16
    // digits even for a small value.
    std::random_device source;
    const uint64_t value = uint64_t(source()) << 32 | source();
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// strnlen stops at the field's end, so a field without a terminating zero is not read past its
// size.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Clears the whole field first and copies at most size - 1 bytes, so the text ends in a zero and
// nothing of an earlier, longer text stays behind. A text that does not fit is cut.
void SetText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

HXR5SimBus::HXR5SimBus(std::string bus, HXR5SimSharedObject mapped) : name(std::move(bus)), object(std::move(mapped)) {}

bool HXR5SimBus::IsValidName(const std::string& bus) {
    if (bus.empty() || bus.size() > 64)
        return false;
    // A dot must stay out of the names: the prefix of a bus "a" would also match the objects of a
    // bus "a.b", and taking down the first would remove the second's cards.
    return std::all_of(bus.begin(), bus.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

std::string HXR5SimBus::DefaultName() {
    const char* value = std::getenv(kBusVariable);
    // A variable that is set but empty counts as not set.
    return value && *value ? value : kDefaultBus;
}

std::string HXR5SimBus::Prefix() const { return std::string(kObjectPrefix) + name + "."; }

int HXR5SimBus::Open(const std::string& bus, bool create, std::unique_ptr<HXR5SimBus>& out) {
    if (!IsValidName(bus))
        return EINVAL;
    const std::string objectName = BusObjectName(bus);
    // Another round follows when a different process won the creation or when the object found is
    // being taken down. The bound turns a name that stays in that state into EAGAIN instead of an
    // endless loop.
    for (int attempt = 0; attempt < 100; ++attempt) {
        HXR5SimSharedObject object;
        int error = object.Open(objectName);
        if (error == ENOENT && create) {
            error = object.Create(objectName, sizeof(HXR5SimBusShared));
            if (error == EEXIST)
                continue;  // another process made it first
            if (error != 0)
                return error;
            auto* s = new (object.Address()) HXR5SimBusShared();
            error = HXR5SimMutex::Initialise(s->lock);
            if (error != 0) {
                // Without this the name would lead to a record that never gets its magic, and each
                // opener would wait out kSetUpWait.
                HXR5SimSharedObject::Remove(objectName);
                return error;
            }
            s->layoutVersion = kHXR5SimLayoutVersion;
            s->nextUid = 1;
            // Stored after the lock, the layout version and the first uid, because openers in
            // other processes take the magic as the sign that these can be used.
            s->magic.store(kHXR5SimBusMagic);
            out.reset(new HXR5SimBus(bus, std::move(object)));
            return 0;
        }
        // A bus object with no bytes at all, or fewer than its record: one cut short.
        if (error == EINVAL)
            return kDamaged;
        if (error != 0)
            return error;
        if (object.Size() < sizeof(HXR5SimBusShared))
            return kDamaged;
        auto* s = static_cast<HXR5SimBusShared*>(object.Address());
        // A creator that dies before it stores the magic leaves the object unfinished for good;
        // the deadline ends the wait, and the check below answers ENODEV.
        const auto deadline = std::chrono::steady_clock::now() + kSetUpWait;
        while (s->magic.load() != kHXR5SimBusMagic && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (s->magic.load() != kHXR5SimBusMagic || s->layoutVersion != kHXR5SimLayoutVersion)
            return ENODEV;
        // A process may still find the name between the moment the bus is marked destroyed and the
        // removal of its object.
        if (s->destroyed.load() != 0) {
            if (!create)
                return ENOENT;
            // Taken down a moment ago; its name goes next, then a new bus can be made.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        out.reset(new HXR5SimBus(bus, std::move(object)));
        return 0;
    }
    return EAGAIN;
}

bool HXR5SimBus::IsAlive() { return !object.IsDamaged() && Shared().destroyed.load() == 0; }

bool HXR5SimBus::IsNamed() const { return object.IsNamed(BusObjectName(name)); }

std::vector<HXR5SimBus::Member> HXR5SimBus::Members() {
    std::vector<Member> members;
    Members(members);
    return members;
}

// The lock may have been granted on an object that was cut short, so damage is checked after
// taking it and once more after the slots are read. A bus that was taken down gives an empty list
// and 0, not an error.
int HXR5SimBus::Members(std::vector<Member>& members) {
    members.clear();
    HXR5SimMutexGuard guard(Shared().lock);
    if (!guard.Held())
        return static_cast<int>(guard.Error());
    if (object.IsDamaged())
        return kDamaged;
    if (Shared().destroyed.load() != 0)
        return 0;
    for (uint32_t slot = 0; slot < kHXR5SimMaxCards; ++slot) {
        const HXR5SimBusSlot& s = Shared().slots[slot];
        if (s.present)
            members.push_back(
                {slot, s.cardUid, Text(s.objectName, sizeof(s.objectName)), Text(s.instanceID, sizeof(s.instanceID))});
    }
    // Reading the slots may be what found the object cut short.
    if (object.IsDamaged()) {
        // Slots copied before the damage showed are dropped too, so that a caller does not get
        // half a list along with the error.
        members.clear();
        return kDamaged;
    }
    return 0;
}

// Holds the bus's lock from the choice of the slot until the slot is filled, including the making
// of the card's object, so two processes cannot pick the same free slot.
int HXR5SimBus::AddCard(const HXR5SimProfile::Options& options, int slot, Member& added, std::string& error) {
    HXR5SimBusShared& bus = Shared();
    HXR5SimMutexGuard guard(bus.lock);
    if (!guard.Held()) {
        error = HXR5SimErrors::BusText(name, guard.Error());
        return static_cast<int>(guard.Error());
    }
    if (object.IsDamaged()) {
        error = HXR5SimErrors::BusText(name, kDamaged);
        return kDamaged;
    }
    if (bus.destroyed.load() != 0) {
        error = "the bus was taken down";
        return ENOENT;
    }
    if (slot < 0) {
        // Stops at the first free slot because the loop also tests slot: with cards in 0 and 2 the
        // new card gets 1.
        for (uint32_t s = 0; s < kHXR5SimMaxCards && slot < 0; ++s)
            if (!bus.slots[s].present)
                slot = static_cast<int>(s);
        if (slot < 0) {
            error = "every slot of the bus holds a card";
            return ENOSPC;
        }
    } else if (slot >= static_cast<int>(kHXR5SimMaxCards)) {
        error = "slots are 0 to " + std::to_string(kHXR5SimMaxCards - 1);
        return EINVAL;
    } else if (bus.slots[slot].present) {
        error = "slot " + std::to_string(slot) + " holds a card";
        return EBUSY;
    }
    // The profile is built from a copy of the options that carries the slot really chosen, not the
    // -1 a caller may have passed.
    HXR5SimProfile::Options withSlot = options;
    withSlot.slot = static_cast<uint32_t>(slot);
    HXR5SimCardSpec spec;
    if (!HXR5SimProfile::Build(withSlot, spec, error))
        return EINVAL;
    // Taken once the profile has built. A uid is used up even when the card's object then cannot
    // be made, so a later card does not repeat it.
    const uint64_t uid = bus.nextUid++;
    // The name has a random part, recorded in the slot, so that nobody can
    // take a card's name before it is made; a name that is taken all the same
    // gets another random part.
    const std::string base = Prefix() + "card-" + std::to_string(uid) + "-";
    // The inner minimum keeps the unsigned subtraction from wrapping: a base as long as the field
    // or longer leaves a room of 0, which the next check refuses.
    const size_t room =
        sizeof(bus.slots[slot].objectName) - 1 - std::min(base.size(), sizeof(bus.slots[slot].objectName) - 1);
    if (room < 8) {
        error = "the bus's name is too long to name card " + std::to_string(uid) + " safely";
        return ENAMETOOLONG;
    }
    std::string objectName;
    std::shared_ptr<HXR5SimCard> card;
    int result = EEXIST;
    // A taken name alone leads to another try, with at most four names in all; any other error
    // ends the loop at once.
    for (int attempt = 0; attempt < 4 && result == EEXIST; ++attempt) {
        objectName = base + RandomPart().substr(0, std::min<size_t>(room, 16));
        result = HXR5SimCard::Create(objectName, uid, spec, card);
    }
    if (result != 0) {
        error = "cannot make the card's shared object " + objectName + ": ";
        // The size is rounded up to whole MiB: one byte more than 3 MiB is reported as 4.
        if (result == ENOSPC)
            error += "/dev/shm has no room for its " +
                     std::to_string((HXR5SimCard::ObjectBytes(spec) + (1 << 20) - 1) >> 20) + " MiB (" +
                     std::strerror(result) + ")";
        else if (result == EOVERFLOW)
            error += "the profile's registers do not fit its register table";
        else
            error += std::strerror(result);
        if (const std::string owner = HXR5SimSharedObject::OwnerOf(objectName); result == EEXIST && !owner.empty())
            error += " (the name is taken by " + owner + ")";
        return result;
    }
    HXR5SimBusSlot& entry = bus.slots[slot];
    entry.present = 1;
    entry.cardUid = uid;
    SetText(entry.objectName, sizeof(entry.objectName), objectName);
    char instance[96];
    std::snprintf(instance, sizeof(instance), "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%08X\\HXR5SIM_%s_%d",
                  spec.profile.pciVendor, spec.profile.pciDevice, spec.profile.pciSubsystem, name.c_str(), slot);
    SetText(entry.instanceID, sizeof(entry.instanceID), instance);
    // A slot written on lost pages holds nobody's card: it goes again.
    if (object.IsDamaged()) {
        HXR5SimSharedObject::Remove(objectName);
        error = HXR5SimErrors::BusText(name, kDamaged);
        return kDamaged;
    }
    // Raised once the slot is complete, so a user who sees the new number and then lists the
    // members finds the card.
    bus.generation.fetch_add(1);
    added = {static_cast<uint32_t>(slot), uid, objectName, instance};
    return 0;
}

// The order matters: the card is opened by its name, so it must be marked removed before that name
// goes. If it cannot be opened, its name and its slot are still cleared.
int HXR5SimBus::RemoveCard(uint32_t slot) {
    HXR5SimBusShared& bus = Shared();
    HXR5SimMutexGuard guard(bus.lock);
    if (!guard.Held())
        return static_cast<int>(guard.Error());
    if (object.IsDamaged())
        return kDamaged;
    // The range test comes first, so that a slot number beyond the table is not used as an index.
    if (slot >= kHXR5SimMaxCards || !bus.slots[slot].present)
        return ENOENT;
    HXR5SimBusSlot& entry = bus.slots[slot];
    const std::string objectName = Text(entry.objectName, sizeof(entry.objectName));
    std::shared_ptr<HXR5SimCard> card;
    if (HXR5SimCard::Open(objectName, card) == 0)
        card->MarkRemoved();
    HXR5SimSharedObject::Remove(objectName);
    entry = HXR5SimBusSlot();
    bus.generation.fetch_add(1);
    return 0;
}

int HXR5SimBus::DestroyAll(bool* forced) {
    // Counts each object whose removal succeeded, the bus object included: a bus with two cards
    // and nothing left over gives 3.
    int removed = 0;
    {
        HXR5SimBusShared& bus = Shared();
        // The result is kept instead of using a guard, because the teardown goes on either way and
        // must unlock just when it really got the lock.
        const bool locked = HXR5SimMutexGuard::IsTaken(HXR5SimMutex::LockWithin(bus.lock, kDestroyLockWaitMs));
        if (forced)
            *forced = !locked;
        for (HXR5SimBusSlot& entry : bus.slots) {
            if (!entry.present)
                continue;
            const std::string objectName = Text(entry.objectName, sizeof(entry.objectName));
            std::shared_ptr<HXR5SimCard> card;
            if (HXR5SimCard::Open(objectName, card) == 0)
                card->MarkRemoved();
            if (HXR5SimSharedObject::Remove(objectName) == 0)
                ++removed;
            entry = HXR5SimBusSlot();
        }
        // Set before the bus object's name goes: users who have it mapped see that it is gone, and
        // an opener that still finds the name retries or gets ENOENT.
        bus.destroyed.store(1);
        bus.generation.fetch_add(1);
        if (locked)
            HXR5SimMutex::Unlock(bus.lock);
    }
    // The bus object itself and whatever a process that died left behind.
    for (const std::string& leftover : HXR5SimSharedObject::List(Prefix()))
        if (HXR5SimSharedObject::Remove(leftover) == 0)
            ++removed;
    return removed;
}
