// HXR5SimBus: one bus of simulated cards: the shared object that lists the
// present cards by slot, and the cards' own objects. A bus name keeps
// parallel users (tests, tools) apart; the driver's interface members are the
// present slots in ascending order. Adding and removing cards (hot add and
// remove) and taking the whole bus down are serialised by the bus's lock.
// One object per user; safe from any thread.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hxr5_sim_card.h"
#include "hxr5_sim_profile.h"
#include "hxr5_sim_shared_object.h"

class HXR5SimBus {
public:
    // The environment variable that names the bus of tools and of the
    // simulated driver when none is given, and the bus without it.
    static constexpr const char* kBusVariable = "HXR5SIM_BUS";
    static constexpr const char* kDefaultBus = "default";
    // Prefix of every shared object the simulator makes.
    static constexpr const char* kObjectPrefix = "zokhxr5sim.";

    // Letters, digits, '_' and '-', 1 to 64 characters.
    static bool IsValidName(const std::string& bus);
    // The variable's bus when it is set, else the default.
    static std::string DefaultName();

    // Maps the bus; with create, makes it when it does not exist. 0, ENOENT
    // (no such bus), EINVAL (bad name), kDamaged (its object is shorter than
    // its record), EACCES (its object is not safely this user's), ENOSPC (no
    // room to make it) or another error number.
    static int Open(const std::string& bus, bool create, std::unique_ptr<HXR5SimBus>& out);

    struct Member {
        uint32_t slot;
        uint64_t uid;
        std::string objectName;
        std::string instanceID;
    };

    const std::string& Name() const { return name; }
    // "zokhxr5sim.<bus>.": the prefix of this bus's objects.
    std::string Prefix() const;
    // A call on a bus whose object was cut short under this process fails
    // with it (see HXR5SimMapping); the bus is not alive any more.
    static constexpr int kDamaged = EBADMSG;

    // The present cards, by slot: 0, or EDEADLK (none given) when the bus's
    // lock is not free within HXR5SimMutex::kWaitMs, or kDamaged.
    int Members(std::vector<Member>& members);
    // The same, empty when the lock is not free.
    std::vector<Member> Members();
    // True while the bus object has not been taken down (nor damaged).
    bool IsAlive();
    // Whether the bus's name still leads to this object: false once the
    // object was removed by name or replaced (this mapping stays valid, but
    // the bus that others open by name is no longer this one).
    bool IsNamed() const;
    // Raised at every add and remove.
    uint32_t Generation() { return Shared().generation.load(); }

    // Makes a card in the options' slot (or the lowest free one when slot is
    // -1) and puts it on the bus. 0 or an error number with the reason in error.
    int AddCard(const HXR5SimProfile::Options& options, int slot, Member& added, std::string& error);
    // Takes the card of a slot off the bus: its handles fail from now on and
    // its object is removed once the last process lets go. ENOENT when empty,
    // EDEADLK when the bus's lock is not free, kDamaged.
    int RemoveCard(uint32_t slot);
    // Removes every card, the bus object and any object left with the bus's
    // prefix (from processes that died); the number of objects removed. It
    // waits at most kDestroyLockWaitMs for the bus's lock: a holder that never
    // lets go (stopped, or its lock left broken by a crash) does not stop the
    // teardown, which then goes ahead without the lock and says so in forced.
    static constexpr uint32_t kDestroyLockWaitMs = 2000;
    int DestroyAll(bool* forced = nullptr);

private:
    HXR5SimBus(std::string bus, HXR5SimSharedObject mapped);
    HXR5SimBusShared& Shared() { return *static_cast<HXR5SimBusShared*>(object.Address()); }

    std::string name;
    HXR5SimSharedObject object;
};
