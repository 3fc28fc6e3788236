// Cost of one report: recorded while a reader holds the log, and dropped for
// a disabled unit.
#include "zok_debug.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "zok_atomic.h"
#include "zok_debug_share.h"
#include "zok_memory.h"

namespace {

// Attaches to a private block and holds a reader's reference for the whole run.
class HeldLog {
public:
    HeldLog() {
        const std::string name = "zok-shm-debug-bench-" + std::to_string(::getpid());
        ::setenv("ZOK_DEBUG_SHM_NAME", name.c_str(), 1);
        // The name must be set before this, as Open reads it. Open(false) takes no reference, so
        // the count is raised by hand below; at 0 every report would be refused.
        ZOKDebug::Open(false);
        uint64_t size = ZOKDebugShare::kLayoutSize;
        share_ = static_cast<ZOKDebugShare*>(ZOKMemory::AllocateShared(&size, name.c_str(), false));
        if (share_)
            ZOKAtomic::Increment(&share_->referenceCount);
    }
    ~HeldLog() {
        if (share_) {
            ZOKAtomic::Decrement(&share_->referenceCount);
            ZOKMemory::FreeShared(share_);
        }
        ZOKDebug::Close(false);
        ::unsetenv("ZOK_DEBUG_SHM_NAME");
    }
    bool ok() const { return share_ != nullptr; }

private:
    ZOKDebugShare* share_ = nullptr;
};

// Built once on first use, also when four benchmark threads arrive together, and destroyed at
// exit.
const HeldLog& Log() {
    static HeldLog log;
    return log;
}

void BM_ReportRecorded(benchmark::State& state) {
    const HeldLog& log = Log();
    // After SkipWithError the loop below runs no iterations, so no return is needed.
    if (!log.ok())
        state.SkipWithError("no debug block");
    // Built outside the loop to keep its allocation out of the timing.
    const std::string text = "CHXR5Card::ReadRegister: register 50 value 0x11001400";
    for (auto _ : state)
        ZOKDebug::Report(ZOK_DebugUnit_Critical, ZOK_DebugSeverity_Info, __FILE__, __LINE__, text);
}
// Four threads contend for the shared sequence and completed counters.
BENCHMARK(BM_ReportRecorded)->Threads(1)->Threads(4);

void BM_ReportFormatRecorded(benchmark::State& state) {
    const HeldLog& log = Log();
    if (!log.ok())
        state.SkipWithError("no debug block");
    for (auto _ : state)
        ZOKDebug::ReportFormat(ZOK_DebugUnit_Critical, ZOK_DebugSeverity_Info, __FILE__, __LINE__,
                               "register %u value 0x%08X", 50u, 0x11001400u);
}
BENCHMARK(BM_ReportFormatRecorded);

// Stamping leaves this unit's word at 0, so ReserveMessage counts the report as dropped and claims
// no slot. The held reference still matters: without it the report would return before the unit is
// looked at. The time includes building a std::string from the literal on each pass.
void BM_ReportDisabledUnit(benchmark::State& state) {
    const HeldLog& log = Log();
    if (!log.ok())
        state.SkipWithError("no debug block");
    for (auto _ : state)
        ZOKDebug::Report(ZOK_DebugUnit_VideoGeneric, ZOK_DebugSeverity_Info, __FILE__, __LINE__, "off");
}
BENCHMARK(BM_ReportDisabledUnit);

}  // namespace
