// ZOKReportCatcher: a test helper that plays the debug viewer. It attaches the
// process to a debug log block of its own (a name unique to this process and
// object), holds a reader's reference, enables unit 0 and reads back the
// reports made since it was built. One catcher at a time per process.
#pragma once

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "zok_atomic.h"
#include "zok_debug.h"
#include "zok_debug_share.h"
#include "zok_memory.h"

class ZOKReportCatcher {
public:
    struct Report {
        uint32_t unit;
        uint32_t severity;
        std::string text;
    };

    ZOKReportCatcher() {
        static int counter = 0;
        mName = "zok-report-catcher-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        setenv("ZOK_DEBUG_SHM_NAME", mName.c_str(), 1);
        mOpened = ZOKDebug::Open(false) == ZOK_STATUS_SUCCESS;
        uint64_t size = sizeof(ZOKDebugShare);
        mShare = static_cast<ZOKDebugShare*>(ZOKMemory::AllocateShared(&size, mName.c_str(), false));
        if (!mShare)
            return;
        ZOKAtomic::Increment(&mShare->referenceCount);
        std::atomic_ref<uint32_t>(mShare->unitEnable[ZOK_DebugUnit_Unknown]).store(1);
        mStart = std::atomic_ref<uint64_t>(mShare->sequence).load();
    }
    ~ZOKReportCatcher() {
        if (mShare) {
            ZOKAtomic::Decrement(&mShare->referenceCount);
            ZOKMemory::FreeShared(mShare);
        }
        if (mOpened)
            ZOKDebug::Close(false);
        unsetenv("ZOK_DEBUG_SHM_NAME");
    }
    ZOKReportCatcher(const ZOKReportCatcher&) = delete;
    ZOKReportCatcher& operator=(const ZOKReportCatcher&) = delete;

    bool Ready() const { return mOpened && mShare; }

    // Lets reports of one more unit through (only unit 0 is enabled at first).
    void EnableUnit(uint32_t unit) {
        if (mShare && unit < ZOKDebugShare::kUnitCount)
            std::atomic_ref<uint32_t>(mShare->unitEnable[unit]).store(1);
    }

    // Records the reports of one more unit (unit 0 is recorded from the start).
    void Enable(uint32_t unit) {
        if (mShare && unit < ZOKDebugShare::kUnitCount)
            std::atomic_ref<uint32_t>(mShare->unitEnable[unit]).store(1);
    }

    // The completed reports since construction, oldest first.
    std::vector<Report> Reports() const {
        std::vector<Report> reports;
        if (!mShare)
            return reports;
        const uint64_t last = std::atomic_ref<uint64_t>(mShare->sequence).load();
        for (uint64_t s = mStart + 1; s <= last; ++s) {
            const ZOKDebugMessage& m = mShare->messages[s % ZOKDebugShare::kSlotCount];
            if (std::atomic_ref<uint64_t>(const_cast<uint64_t&>(m.sequence)).load() == s)
                reports.push_back({m.unit, m.severity, m.text});
        }
        return reports;
    }

    // The reports of a unit from the first-th on whose text starts with the
    // prefix: their severity and the text after the prefix, oldest first.
    std::vector<std::pair<uint32_t, std::string>> TextsAfter(uint32_t unit, const std::string& prefix,
                                                             size_t first = 0) const {
        std::vector<std::pair<uint32_t, std::string>> seen;
        const std::vector<Report> all = Reports();
        for (size_t i = first; i < all.size(); ++i)
            if (all[i].unit == unit && all[i].text.rfind(prefix, 0) == 0)
                seen.push_back({all[i].severity, all[i].text.substr(prefix.size())});
        return seen;
    }

    // How many reports carry exactly this text.
    int Count(const std::string& text) const {
        int n = 0;
        for (const Report& r : Reports())
            n += r.text == text;
        return n;
    }

private:
    std::string mName;
    bool mOpened = false;
    ZOKDebugShare* mShare = nullptr;
    uint64_t mStart = 0;
};
