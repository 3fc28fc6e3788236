/*
 * Decides for each log call whether its line is written, formats it and hands it to the chosen
 * backend. A call passes the threshold test, is formatted once, may be copied to the kept errors,
 * and then meets the repeat filter, which lets it through, swaps it for a summary or drops it. The
 * settings are atomics, while the filter's memory, the kept errors and the console output each
 * have their own mutex. Call init before logging to the debug log, since it opens it, and
 * setColour after init, which overwrites the colour choice.
 */
#include "logger.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <vector>

#include "daemon_system.h"
#include "steady_clock.h"
#include "zok_debug.h"

namespace {

// The table order must match LogLevel, since levelInfo uses the level's number as the index. Off
// is 8, past the end, and gets a null pointer.
struct LevelInfo {
    const char* colouredTag;
    const char* plainTag;
    int32_t debugSeverity;
};

// Indexed by level 0 to 7.
const std::array<LevelInfo, 8> kLevels = {{
    {"\x1b[35;1m[INFO]\x1b[0m", "[INFO]", ZOK_DebugSeverity_Info},
    {"\x1b[33;1m[WARN]\x1b[0m", "[WARN]", ZOK_DebugSeverity_Warning},
    {"\x1b[31;1m[ERROR]\x1b[0m", "[ERROR]", ZOK_DebugSeverity_Error},
    {"\x1b[41m[FATAL]\x1b[0m", "[FATAL]", ZOK_DebugSeverity_Emergency},
    {"\x1b[36m[DEBUG]\x1b[0m", "[DEBUG]", ZOK_DebugSeverity_Debug},
    {"\x1b[32;1m[PASS]\x1b[0m", "[PASS]", ZOK_DebugSeverity_Info},
    {"\x1b[31;1m[FAIL]\x1b[0m", "[FAIL]", ZOK_DebugSeverity_Error},
    {"\x1b[90m[TRACE]\x1b[0m", "[TRACE]", ZOK_DebugSeverity_Info},
}};

const LevelInfo* levelInfo(LogLevel level) {
    const int32_t index = static_cast<int32_t>(level);
    if (index < 0 || index >= static_cast<int32_t>(kLevels.size()))
        return nullptr;
    return &kLevels[static_cast<size_t>(index)];
}

std::atomic<int32_t> gThreshold{0};
std::atomic<int32_t> gBackend{Logger::kConsole};
std::atomic<bool> gRepeatFilter{false};
// 1 coloured console tags, 0 plain, -1 not decided yet (decided on first use).
std::atomic<int> gColour{-1};

// The error lines kept for start-up while gKeepErrors is on.
std::atomic<bool> gKeepErrors{false};
struct KeptErrors {
    std::mutex mutex;
    std::vector<std::string> messages;
};
// Built on the first call, which C++ makes thread-safe, so logging does not depend on the order in
// which globals are set up.
KeptErrors& keptErrorState() {
    static KeptErrors kept;
    return kept;
}

// One warning or error format of the cycle filter.
struct CycleEntry {
    const char* format = nullptr;  // null: unused
    int32_t sum = 0;
    uint32_t written = 0;     // lines of it written since the cycle began
    bool summarised = false;  // its summary line is out; later repeats are hidden
    int64_t lastSeenNs = 0;
};

// The repeat filter's memory, shared by every thread that logs.
struct RepeatState {
    std::mutex mutex;
    const char* lastFormat = nullptr;
    int32_t lastSum = 0;
    // Counts repeats only, so it is 0 at the run's first line.
    uint32_t count = 0;
    bool summaryWritten = false;
    bool runHidden = false;  // the run's first line was a hidden cycle repeat
    std::array<CycleEntry, Logger::kCycleFormats> cycle{};
};

RepeatState& repeatState() {
    static RepeatState state;
    return state;
}

// Two sums this far apart mark a different format at a reused address.
constexpr int32_t kSumTolerance = 765;

// Compares addresses, not text, so equal texts at two addresses are two formats. At one address,
// sums of 1000 and 1764 still match, while 1000 and 1765 do not.
bool sameFormat(const char* format, int32_t sum, const char* other, int32_t otherSum) {
    const int32_t distance = sum > otherSum ? sum - otherSum : otherSum - sum;
    return format == other && distance < kSumTolerance;
}

bool colourTags() {
    int colour = gColour.load();
    if (colour < 0) {
        colour = DaemonSystem::stdoutIsTerminal() ? 1 : 0;
        gColour.store(colour);
    }
    return colour == 1;
}

}  // namespace

void Logger::log(LogLevel level, const char* format, ...) {
    const int32_t threshold = gThreshold.load();
    const int32_t value = static_cast<int32_t>(level);
    const bool keep = (level == LogLevel::Error || level == LogLevel::Fatal) && gKeepErrors.load();
    // The threshold compares numbers, not gravity: Fatal (3) lets through levels 0 to 3, and Pass
    // (5) needs a threshold of 5 or more. Off is 8, so without its own test it would let every
    // level below it through.
    const bool shown = threshold != static_cast<int32_t>(LogLevel::Off) && level != LogLevel::Debug &&
                       level != LogLevel::Off && value <= threshold;
    if (!shown && !keep)
        return;

    va_list args;
    va_start(args, format);
    // Formatted once, ahead of the filter, because the kept errors and the cycle summary both need
    // the finished text.
    const std::string message = formatMessage(format, args);
    va_end(args);
    if (keep) {
        KeptErrors& kept = keptErrorState();
        std::lock_guard<std::mutex> hold(kept.mutex);
        if (kept.messages.size() < kKeptErrors)
            kept.messages.push_back(message);
    }
    if (!shown)
        return;

    std::string output;
    // On a repeat, output holds the summary in the one call that writes it and stays empty in the
    // others, which the last test then drops.
    if (!isRepeat(output, format, level, message)) {
        const int32_t backend = gBackend.load();
        const LevelInfo* info = levelInfo(level);
        const bool plain = backend == kDebugLog || backend == kSystemLog || !colourTags();
        const char* tag = info == nullptr ? "" : (plain ? info->plainTag : info->colouredTag);
        output = formatTimestamp() + " " + tag + " " + message;
    }
    if (!output.empty())
        write(level, output);
}

// Summary lines come here too, at the level of the call that set them off. A level outside the
// table is reported as an alert, and an unknown backend number writes nothing.
void Logger::write(LogLevel level, const std::string& text) {
    const LevelInfo* info = levelInfo(level);
    const int32_t severity = info == nullptr ? ZOK_DebugSeverity_Alert : info->debugSeverity;
    switch (gBackend.load()) {
    case kConsole: {
        // Whole lines: threads never interleave within one.
        static std::mutex consoleMutex;
        std::lock_guard<std::mutex> hold(consoleMutex);
        std::cout << text << '\n' << std::flush;
        break;
    }
    // Debug-log readers know the daemon's reports by this fixed position.
    case kDebugLog: ZOKDebug::Report(ZOK_DebugUnit_ServiceGeneric, severity, __FILE__, kReportLine, text); break;
    case kSystemLog: DaemonSystem::systemLog(severity, text); break;
    default: break;
    }
}

// Works in two stages. A call with the same format as the one before extends a run; a call with
// another format starts a new run and, for a warning or error, is looked up in the cycle table.
// Lines inside a run therefore do not add to the cycle counts. With the filter off the state is
// left untouched.
bool Logger::isRepeat(std::string& output, const char* format, LogLevel level, const std::string& message) {
    if (!gRepeatFilter.load() || format == nullptr)
        return false;
    int32_t sum = 0;
    // The cast gives the same sum whether plain char is signed or unsigned.
    for (const char* c = format; *c != '\0'; ++c)
        sum += static_cast<int8_t>(*c);

    RepeatState& state = repeatState();
    std::lock_guard<std::mutex> hold(state.mutex);
    if (!sameFormat(format, sum, state.lastFormat, state.lastSum)) {
        state.lastFormat = format;
        state.lastSum = sum;
        state.count = 0;
        state.summaryWritten = false;
        state.runHidden = false;
        // Other levels end a run but leave the cycle table alone, so a statistics line between
        // failures does not reset their counts.
        if (level != LogLevel::Warn && level != LogLevel::Error)
            return false;

        // A warning or error that is not a repeat of the line before: a
        // format of the current cycle counts on; any other is written, and
        // the lines hidden so far are shown afresh after it.
        const int64_t now = SteadyClock::nowNs();
        const int64_t gap = kCycleGapSeconds * 1000000000LL;
        CycleEntry* entry = nullptr;
        // A gap of exactly 30 s still counts; after a longer one the format is treated as new and
        // takes a slot again.
        for (CycleEntry& e : state.cycle)
            if (e.format != nullptr && now - e.lastSeenNs <= gap && sameFormat(format, sum, e.format, e.sum))
                entry = &e;
        if (entry == nullptr) {
            CycleEntry* oldest = &state.cycle[0];
            // Resets just the slots whose summary is out, so each may show 20 lines again; the
            // others keep their counts. The last-seen time is carried over because this same pass
            // compares it to find the slot to replace.
            for (CycleEntry& e : state.cycle) {
                if (e.summarised)
                    e = CycleEntry{e.format, e.sum, 0, false, e.lastSeenNs};
                if (e.lastSeenNs < oldest->lastSeenNs)
                    oldest = &e;
            }
            *oldest = CycleEntry{format, sum, 1, false, now};
            return false;
        }
        // Refreshed for hidden lines too, so a format that keeps returning within 30 s stays
        // hidden until a new warning or error arrives.
        entry->lastSeenNs = now;
        if (entry->written < kRepeatLimit) {
            ++entry->written;
            return false;
        }
        if (!entry->summarised) {
            output = formatTimestamp() + " [QUILLOR] Repeating line shown " + std::to_string(kRepeatLimit) +
                     " times, its repeats hidden: " + message;
            entry->summarised = true;
        }
        state.runHidden = true;
        return true;
    }
    // Direct repeats of a hidden line are hidden as well, without a second summary.
    if (state.runHidden)
        return true;
    ++state.count;
    if (state.count < kRepeatLimit)
        return false;
    if (!state.summaryWritten) {
        output = formatTimestamp() + " [QUILLOR] Last log entry repeated for " + std::to_string(state.count) + " lines";
        state.summaryWritten = true;
    }
    return true;
}

// The backend is stored before the debug log is opened, so it stays selected even when opening
// fails.
bool Logger::init(int32_t backend) {
    gBackend.exchange(backend);
    gColour.store(backend == kConsole && DaemonSystem::stdoutIsTerminal() ? 1 : 0);
    if (backend == kDebugLog)
        return ZOK_SUCCESS(ZOKDebug::Open(false));
    return true;
}

bool Logger::close() {
    if (gBackend.load() == kDebugLog)
        return ZOK_SUCCESS(ZOKDebug::Close(false));
    return true;
}

// Turning it off leaves the messages in place, so keptErrors can still return them afterwards.
void Logger::keepErrors(bool on) {
    KeptErrors& kept = keptErrorState();
    std::lock_guard<std::mutex> hold(kept.mutex);
    if (on)
        kept.messages.clear();
    gKeepErrors.store(on);
}

bool Logger::keepingErrors() { return gKeepErrors.load(); }

std::vector<std::string> Logger::keptErrors() {
    KeptErrors& kept = keptErrorState();
    std::lock_guard<std::mutex> hold(kept.mutex);
    // The copy is made under the lock, so the caller can read it while other threads log.
    return kept.messages;
}

void Logger::setLevel(LogLevel threshold) { gThreshold.exchange(static_cast<int32_t>(threshold)); }

LogLevel Logger::getLevel() { return static_cast<LogLevel>(gThreshold.load()); }

void Logger::setRepeatFilter(bool on) { gRepeatFilter.exchange(on); }

bool Logger::getRepeatFilter() { return gRepeatFilter.load(); }

void Logger::setColour(bool on) { gColour.store(on ? 1 : 0); }

bool Logger::getColour() { return colourTags(); }

std::string Logger::formatTimestamp() {
    const DaemonSystem::LocalTime t = DaemonSystem::localNow();
    char text[48];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%06u", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, static_cast<unsigned>(t.microsecond));
    return text;
}

// Runs vsnprintf twice: first without a buffer to learn the length, then into one with room for
// the closing zero byte, so "x-0007" has length 6 and a buffer of 7. The first pass works on a
// copy because it uses up the argument list it is given.
std::string Logger::formatMessage(const char* format, va_list args) {
    if (format == nullptr)
        return "";
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return "";
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    if (std::vsnprintf(buffer.data(), buffer.size(), format, args) < 0)
        return "";
    return std::string(buffer.data(), static_cast<size_t>(length));
}
