// Writer side of the shared debug log. Reports take no lock: the header's
// atomic sequence number gives each report of any thread of any process its
// own slot, and the slot's sequence field, written last, publishes it.
#include "zok_debug.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "zok_atomic.h"
#include "zok_auto_lock.h"
#include "zok_debug_share.h"
#include "zok_lock.h"
#include "zok_memory.h"
#include "zok_process.h"
#include "zok_string.h"
#include "zok_thread.h"
#include "zok_time.h"

namespace {

const char* const kDefaultShareName = "zok-shm-debug";
// The whole layout must be mapped: the statistics lie past the ring.
constexpr uint64_t kMinimumShareSize = ZOKDebugShare::kLayoutSize;
// Version field while one process clears and stamps a fresh block.
constexpr uint32_t kStamping = 0xFFFFFFFF;
// How long Open waits for another process to finish stamping.
constexpr int kStampWaitMs = 2000;

const std::array<const char*, 8> kSeverityNames = {
    "emergency", "alert", "assert", "error", "warning", "notice", "info", "debug",
};

const std::array<const char*, 61> kUnitNames = {
    "Unknown",
    "Critical",
    "DriverGeneric",
    "ServiceGeneric",
    "UserGeneric",
    "VideoGeneric",
    "AudioGeneric",
    "TimecodeGeneric",
    "AncGeneric",
    "RoutingGeneric",
    "StatsGeneric",
    "Enumeration",
    "Application",
    "QuickTime",
    "ControlPanel",
    "Watcher",
    "Plugins",
    "CCLine21Decode",
    "CCLine21Encode",
    "CC608DataQueue",
    "CC608MsgQueue",
    "CC608Decode",
    "CC608DecodeChannel",
    "CC608DecodeScreen",
    "CC608Encode",
    "CC708Decode",
    "CC708Service",
    "CC708ServiceBlockQueue",
    "CC708Window",
    "CC708Encode",
    "CCFont",
    "SMPTEAnc",
    "ZOKAncData",
    "ZOKAncList",
    "Testing",
    "PnP",
    "Persistence",
    "Quev",
    "DriverInterface",
    "AutoCirculate",
    "NMOS",
    "App_DiskRead",
    "App_DiskWrite",
    "App_Decode",
    "App_Encode",
    "App_DMA",
    "App_Screen",
    "App_User1",
    "App_User2",
    "Anc2110Xmit",
    "Anc2110Rcv",
    "DemoPlayout",
    "DemoCapture",
    "CSC",
    "LUT",
    "Cables",
    "RPCServer",
    "RPCClient",
    "Firmware",
    "App_Alloc",
    "Stream",
};

// Process-local state. The lock is built by a static initialiser and never
// destroyed, so reports and Close stay safe during static destruction; until
// it is built the pointer is null and Open answers ZOK_STATUS_INITIALIZE.
ZOKLock* gDebugLock = new ZOKLock();
std::atomic<ZOKDebugShare*> gShare{nullptr};
// Reports and queries that are using the block now; Close waits for them to
// leave before it unmaps.
std::atomic<int32_t> gUsers{0};

// Holds the block mapped for one report or query.
class ShareUse {
public:
    ShareUse() {
        gUsers.fetch_add(1);
        share = gShare.load();
    }
    ~ShareUse() { gUsers.fetch_sub(1); }
    ShareUse(const ShareUse&) = delete;
    ShareUse& operator=(const ShareUse&) = delete;

    ZOKDebugShare* share;
};

template <typename T>
T LoadShared(T& field) {
    return std::atomic_ref<T>(field).load(std::memory_order_acquire);
}

void Stamp(ZOKDebugShare* share) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(share);
    // Everything but the version field, which marks the stamping in progress.
    std::memset(bytes, 0, offsetof(ZOKDebugShare, version));
    std::memset(bytes + offsetof(ZOKDebugShare, sequence), 0,
                ZOKDebugShare::kLayoutSize - offsetof(ZOKDebugShare, sequence));
    share->tag = ZOKDebugShare::kTag;
    share->slotCount = ZOKDebugShare::kSlotCount;
    share->fileNameSize = ZOKDebugMessage::kFileNameSize;
    share->textSize = ZOKDebugMessage::kTextSize;
    share->unitCount = ZOKDebugShare::kUnitCount;
    share->statCount = ZOKDebugShare::kStatCount;
    share->unitEnable[ZOK_DebugUnit_Critical] = ZOKDebugShare::kCriticalUnitEnable;
    std::atomic_ref<uint32_t>(share->version).store(ZOKDebugShare::kVersion, std::memory_order_release);
}

// Stamps a block that was never stamped. Two processes may find it so at the
// same moment: the one that swaps the version from 0 stamps, the other waits.
uint32_t StampIfFresh(ZOKDebugShare* share) {
    std::atomic_ref<uint32_t> version(share->version);
    uint32_t expected = 0;
    if (version.compare_exchange_strong(expected, kStamping)) {
        Stamp(share);
        return ZOKDebugShare::kVersion;
    }
    for (int waited = 0; expected == kStamping && waited < kStampWaitMs; ++waited) {
        ZOKTime::Sleep(1);
        expected = version.load(std::memory_order_acquire);
    }
    return expected;
}

void Release(ZOKDebugShare* share) {
    if (share)
        ZOKMemory::FreeShared(share);
}

// Statistic n when the block is attached, in range and enabled.
ZOKStatus CheckStatistic(ZOKDebugShare* share, uint32_t statistic) {
    if (share == nullptr)
        return ZOK_STATUS_INITIALIZE;
    const uint32_t count = LoadShared(share->statCount);
    if (statistic >= count || statistic >= ZOKDebugShare::kStatCount)
        return ZOK_STATUS_RANGE;
    const uint64_t word = LoadShared(share->statEnable[statistic / 64]);
    if (((word >> (statistic % 64)) & 1) == 0)
        return ZOK_STATUS_FAIL;
    return ZOK_STATUS_SUCCESS;
}

}  // namespace

void ZOKDebugStat::AddValue(uint32_t value) {
    const uint32_t n = std::atomic_ref<uint32_t>(count).load();
    history[n % kHistorySize] = value;
    if (value < minimum)
        minimum = value;
    if (value > maximum)
        maximum = value;
    ZOKAtomic::Increment(reinterpret_cast<int32_t*>(&count));
    time = ZOKTime::GetSystemMicroseconds();
}

std::string ZOKDebug::GetShareName() {
    const char* name = std::getenv("ZOK_DEBUG_SHM_NAME");
    return (name && *name) ? name : kDefaultShareName;
}

ZOKStatus ZOKDebug::Open(bool takeReference) {
    ZOKLock* lock = gDebugLock;
    if (lock == nullptr || !lock->IsInitialized())
        return ZOK_STATUS_INITIALIZE;
    ZOKAutoLock guard(lock);
    if (gShare.load() != nullptr)
        return ZOK_STATUS_SUCCESS;

    ZOKDebugShare* share = nullptr;
    try {
        uint64_t size = ZOKDebugShare::kLayoutSize;
        share = static_cast<ZOKDebugShare*>(ZOKMemory::AllocateShared(&size, GetShareName().c_str(), false));
        if (share == nullptr)
            return ZOK_STATUS_FAIL;
        if (size < kMinimumShareSize || StampIfFresh(share) != ZOKDebugShare::kVersion) {
            Release(share);
            return ZOK_STATUS_FAIL;
        }
        if (takeReference)
            ZOKAtomic::Increment(&share->referenceCount);
        gShare.store(share);
        return ZOK_STATUS_SUCCESS;
    } catch (...) {
        Release(share);
        return ZOK_STATUS_FAIL;
    }
}

ZOKStatus ZOKDebug::Close(bool dropReference) {
    ZOKLock* lock = gDebugLock;
    if (lock == nullptr)
        return ZOK_STATUS_SUCCESS;
    ZOKAutoLock guard(lock);
    ZOKDebugShare* share = gShare.exchange(nullptr);
    if (share == nullptr)
        return ZOK_STATUS_SUCCESS;
    // Reports that already hold the block finish before it goes away.
    for (int spins = 0; gUsers.load() != 0; ++spins) {
        if (spins < 10000)
            std::this_thread::yield();
        else
            ZOKTime::Sleep(1);
    }
    if (dropReference) {
        // Never below 0, and never losing another process's change in between.
        std::atomic_ref<int32_t> references(share->referenceCount);
        int32_t current = references.load();
        while (!references.compare_exchange_weak(current, current > 1 ? current - 1 : 0)) {
        }
    }
    Release(share);
    return ZOK_STATUS_SUCCESS;
}

bool ZOKDebug::IsActive(uint32_t unit) {
    ShareUse use;
    return use.share && unit < ZOKDebugShare::kUnitCount && LoadShared(use.share->unitEnable[unit]) != 0;
}

bool ZOKDebug::ReserveMessage(ZOKDebugShare* share, int32_t unit, int32_t severity, const char* file, int32_t line,
                              uint64_t& sequence, uint32_t& slot) {
    if (share == nullptr || LoadShared(share->referenceCount) <= 0)
        return false;
    uint32_t u = static_cast<uint32_t>(unit);
    if (u >= ZOKDebugShare::kUnitCount)
        u = ZOK_DebugUnit_Unknown;
    const uint32_t enable = LoadShared(share->unitEnable[u]);
    if (enable == 0) {
        ZOKAtomic::Increment(reinterpret_cast<int64_t*>(&share->dropped));
        return false;
    }
    uint32_t s = static_cast<uint32_t>(severity);
    if (s > ZOK_DebugSeverity_Debug)
        s = ZOK_DebugSeverity_Warning;
    if (file == nullptr)
        file = "unknown";

    sequence = static_cast<uint64_t>(ZOKAtomic::Increment(reinterpret_cast<int64_t*>(&share->sequence)));
    slot = static_cast<uint32_t>(sequence & (ZOKDebugShare::kSlotCount - 1));
    ZOKDebugMessage& m = share->messages[slot];
    m.unit = u;
    m.unitEnable = enable;
    m.timeStamp = GetTimeStamp();
    m.wallClock =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    ZOKString::SafeCopy(m.fileName, file, std::strlen(file) + 1, sizeof m.fileName);
    m.line = line;
    m.severity = s;
    m.processId = ZOKProcess::GetPid();
    m.threadId = ZOKThread::GetThreadId();
    return true;
}

namespace {

// Publishes a filled slot: its sequence last, then the completed count.
void Publish(ZOKDebugShare* share, ZOKDebugMessage& m, uint64_t sequence) {
    ZOKAtomic::Exchange(reinterpret_cast<int64_t*>(&m.sequence), static_cast<int64_t>(sequence));
    ZOKAtomic::Increment(reinterpret_cast<int64_t*>(&share->completed));
}

}  // namespace

void ZOKDebug::Report(int32_t unit, int32_t severity, const char* file, int32_t line, const std::string& text) {
    try {
        ShareUse use;
        uint64_t sequence = 0;
        uint32_t slot = 0;
        if (!ReserveMessage(use.share, unit, severity, file, line, sequence, slot))
            return;
        ZOKDebugMessage& m = use.share->messages[slot];
        ZOKString::SafeCopy(m.text, text.c_str(), text.size() + 1, sizeof m.text);
        Publish(use.share, m, sequence);
    } catch (...) {
        // A report never fails towards its caller.
    }
}

void ZOKDebug::ReportFormat(int32_t unit, int32_t severity, const char* file, int32_t line, const char* format, ...) {
    try {
        ShareUse use;
        uint64_t sequence = 0;
        uint32_t slot = 0;
        if (!ReserveMessage(use.share, unit, severity, file, line, sequence, slot))
            return;
        ZOKDebugMessage& m = use.share->messages[slot];
        if (format == nullptr) {
            ZOKString::SafeCopy(m.text, "no message", sizeof "no message", sizeof m.text);
        } else {
            va_list args;
            va_start(args, format);
            std::vsnprintf(m.text, sizeof m.text, format, args);
            va_end(args);
        }
        Publish(use.share, m, sequence);
    } catch (...) {
    }
}

ZOKStatus ZOKDebug::StatTimerStart(uint32_t statistic) {
    ShareUse use;
    const ZOKStatus status = CheckStatistic(use.share, statistic);
    if (status == ZOK_STATUS_SUCCESS)
        use.share->stats[statistic].time = ZOKTime::GetSystemMicroseconds();
    return status;
}

ZOKStatus ZOKDebug::StatTimerStop(uint32_t statistic) {
    ShareUse use;
    const ZOKStatus status = CheckStatistic(use.share, statistic);
    if (status != ZOK_STATUS_SUCCESS)
        return status;
    ZOKDebugStat& stat = use.share->stats[statistic];
    const uint64_t started = stat.time;
    if (started == 0)
        return ZOK_STATUS_SUCCESS;
    const uint64_t now = ZOKTime::GetSystemMicroseconds();
    if (now > started)
        stat.AddValue(static_cast<uint32_t>(now - started));
    return ZOK_STATUS_SUCCESS;
}

uint64_t ZOKDebug::GetTimeStamp() {
    const int64_t counter = ZOKTime::GetSystemCounter();
    const int64_t frequency = ZOKTime::GetSystemFrequency();
    if (counter <= 0 || frequency <= 0)
        return 0;
    const uint64_t c = static_cast<uint64_t>(counter);
    const uint64_t f = static_cast<uint64_t>(frequency);
    return (c / f) * 1000000 + (c % f) * 1000000 / f;
}

std::string ZOKDebug::GetUnitName(uint32_t unit) {
    if (unit < kUnitNames.size())
        return std::string("ZOK_DebugUnit_") + kUnitNames[unit];
    if (unit < ZOK_DebugUnit_NamedCount)
        return "ZOK_DebugUnit_Unused_" + std::to_string(unit);
    return "";
}

std::string ZOKDebug::GetSeverityName(uint32_t severity) {
    return severity < kSeverityNames.size() ? kSeverityNames[severity] : "";
}
