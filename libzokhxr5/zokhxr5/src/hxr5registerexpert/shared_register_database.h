// SharedRegisterDatabase: one RegisterDatabase built on first use by a given
// builder and shared by reference-counted holds. Its recursive lock is held
// for the whole of every query, so queries are serialised and a decoder may
// query again on the same thread. The object itself must outlive every
// query; the process-wide register expert keeps its one for good.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "register_database.h"
#include "zok_auto_lock.h"
#include "zok_lock.h"

class SharedRegisterDatabase {
public:
    // Builds a complete database; may throw std::bad_alloc.
    typedef std::unique_ptr<RegisterDatabase> (*Builder)();

    // ownerName is the class name the construction and destruction log lines carry.
    SharedRegisterDatabase(Builder builder, const char* ownerName);
    // Drops the own reference (see Release).
    ~SharedRegisterDatabase();
    SharedRegisterDatabase(const SharedRegisterDatabase&) = delete;
    SharedRegisterDatabase& operator=(const SharedRegisterDatabase&) = delete;

    // Runs query(const RegisterDatabase&) under the lock, building the database
    // first when there is none, and returns its result. A builder that throws
    // leaves no database behind: the next query builds afresh.
    template <typename Query>
    auto Run(Query&& query) {
        ZOKAutoLock guard(&mLock);
        Holder* holder = Acquire();
        HolderReference reference(this, holder);
        return query(static_cast<const RegisterDatabase&>(*holder->database));
    }

    // Gives up the own reference: the database is destroyed (and its line
    // logged) unless a query still holds it; a later query builds a new one.
    void Release();

    // Databases built so far, and of them the ones not yet destroyed.
    int32_t Total() const { return std::atomic_ref<int32_t>(const_cast<int32_t&>(mTotal)).load(); }
    int32_t Extant() const { return std::atomic_ref<int32_t>(const_cast<int32_t&>(mExtant)).load(); }

private:
    struct Holder {
        int32_t useCount;            // changed only atomically
        RegisterDatabase* database;  // owned; null until built
    };
    struct HolderReference {
        HolderReference(SharedRegisterDatabase* owner, Holder* holder) : mOwner(owner), mHolder(holder) {}
        ~HolderReference() { mOwner->ReleaseHolder(mHolder); }
        SharedRegisterDatabase* mOwner;
        Holder* mHolder;
    };

    // The current holder with one more reference, its database built; the lock is held.
    Holder* Acquire();
    void ReleaseHolder(Holder* holder);
    void ReportLine(const RegisterDatabase* database, int32_t severity, const std::string& method,
                    const std::string& text) const;

    ZOKLock mLock;
    Builder mBuilder;
    std::string mOwnerName;
    Holder* mHolder = nullptr;  // the current holder; its own reference counts one
    int32_t mTotal = 0;
    int32_t mExtant = 0;
};
