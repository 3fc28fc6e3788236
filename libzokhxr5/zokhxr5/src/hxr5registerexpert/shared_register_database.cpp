/*
 * Builds the database when a query first needs it and destroys it when the last reference to its
 * holder goes. Acquire and ReleaseHolder change the holder pointer and the counters and rely on
 * the caller having mLock: Run keeps it until its reference is dropped, and Release takes it
 * itself. During a plain query the use count is 2, one for this object and one for the query.
 */
#include "shared_register_database.h"

#include <cinttypes>
#include <cstdio>

#include "zok_atomic.h"
#include "zok_debug.h"

SharedRegisterDatabase::SharedRegisterDatabase(Builder builder, const char* ownerName)
    : mBuilder(builder), mOwnerName(ownerName ? ownerName : "") {
    // The start-up holder: the own reference and no database yet.
    mHolder = new Holder{1, nullptr};
}

SharedRegisterDatabase::~SharedRegisterDatabase() { Release(); }

SharedRegisterDatabase::Holder* SharedRegisterDatabase::Acquire() {
    // The holder has no database before the first build, and the pointer is null once a holder has
    // been freed; both cases lead to a build.
    if (mHolder == nullptr || mHolder->database == nullptr) {
        // Nothing changes until the database is complete: a builder that
        // throws leaves the holder as it was.
        auto fresh = std::make_unique<Holder>(Holder{1, nullptr});
        std::unique_ptr<RegisterDatabase> database = mBuilder();
        ZOKAtomic::Increment(&mTotal);
        ZOKAtomic::Increment(&mExtant);
        fresh->database = database.release();
        // The new holder is installed before the old one is released, so ReleaseHolder does not
        // reset mHolder. The old one has no database and goes without a log line.
        Holder* old = mHolder;
        mHolder = fresh.release();
        if (old != nullptr)
            ReleaseHolder(old);

        const RegisterDatabase* built = mHolder->database;
        ReportLine(built, ZOK_DebugSeverity_Notice, mOwnerName,
                   std::to_string(mExtant) + " extant, " + std::to_string(mTotal) + " total");
        if (ZOKDebug::IsActive(ZOK_DebugUnit_Enumeration)) {
            const RegisterDatabase::Sizes sizes = built->GetSizes();
            ReportLine(built, ZOK_DebugSeverity_Debug, mOwnerName,
                       "RegsToStrsMap=" + std::to_string(sizes.names) + " RegsToDecodersMap=" +
                           std::to_string(sizes.decoders) + " ClassToRegsMMap=" + std::to_string(sizes.classEntries) +
                           " StrToRegsMMap=" + std::to_string(sizes.nameIndex) +
                           " InpXptsToXptRegInfoMap=" + std::to_string(sizes.inputToLane) + " XptRegInfoToInpXptsMap=" +
                           std::to_string(sizes.laneToInput) + " RegClasses=" + std::to_string(sizes.classNames));
        }
    }
    // The caller owes one ReleaseHolder for this reference.
    ZOKAtomic::Increment(&mHolder->useCount);
    return mHolder;
}

void SharedRegisterDatabase::ReleaseHolder(Holder* holder) {
    // A null holder is normal here, for example when the destructor runs after Release has already
    // freed it.
    if (holder == nullptr || holder->useCount == 0)
        return;
    if (ZOKAtomic::Decrement(&holder->useCount) != 0)
        return;
    if (holder->database != nullptr) {
        ZOKAtomic::Decrement(&mExtant);
        // Logged after the decrement and before the delete, so the count excludes this database
        // while its address is still valid.
        ReportLine(holder->database, ZOK_DebugSeverity_Notice, "~" + mOwnerName,
                   std::to_string(mExtant) + " extant, " + std::to_string(mTotal) + " total");
        delete holder->database;
    }
    if (mHolder == holder)
        mHolder = nullptr;
    delete holder;
}

void SharedRegisterDatabase::Release() {
    ZOKAutoLock guard(&mLock);
    ReleaseHolder(mHolder);
}

void SharedRegisterDatabase::ReportLine(const RegisterDatabase* database, int32_t severity, const std::string& method,
                                        const std::string& text) const {
    char address[32];
    // "0x" and 16 digits take 18 characters, which with the terminator fit the buffer.
    std::snprintf(address, sizeof address, "0x%016" PRIxPTR, reinterpret_cast<uintptr_t>(database));
    ZOKDebug::Report(ZOK_DebugUnit_Enumeration, severity, __FILE__, __LINE__,
                     std::string(address) + "::" + mOwnerName + "::" + method + ": " + text);
}
