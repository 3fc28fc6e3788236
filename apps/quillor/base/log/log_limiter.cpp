/*
 * Decides by kind whether an event's lines show, counts what is held back and writes the
 * summaries. begin and allows both go through admit, which rolls the period over when it has run
 * out and judges the event. begin leaves a held-back kind in `current` for shows to count against,
 * while alsoShows goes by the kind's lastShown. Only an event opens a new period: flush and
 * flushAll write out the counts and leave the period as it is.
 */
#include "log_limiter.h"

#include <algorithm>

#include "steady_clock.h"

namespace {

// Whether the logger writes a line of that level at its threshold now.
bool written(LogLevel level) {
    const LogLevel threshold = Logger::getLevel();
    if (threshold == LogLevel::Off || level == LogLevel::Debug || level == LogLevel::Off)
        return false;
    // A higher threshold takes in more levels: at Fatal a warning counts, at Info it does not.
    return static_cast<int32_t>(level) <= static_cast<int32_t>(threshold);
}

// The graver of two levels: fatal, error, warn, info, then the others.
LogLevel graver(LogLevel a, LogLevel b) {
    auto rank = [](LogLevel l) {
        const int32_t v = static_cast<int32_t>(l);
        // Levels numbered past Fatal rank 0, below all the others, so a larger number alone does
        // not win.
        return v <= static_cast<int32_t>(LogLevel::Fatal) ? 10 + v : 0;
    };
    return rank(b) > rank(a) ? b : a;
}

}  // namespace

LogLimiter::LogLimiter(std::string prefix, uint32_t shown, uint32_t periodMs, uint32_t longestMs)
    : prefix(std::move(prefix)),
      shownPerPeriod(shown),
      firstPeriodNs(static_cast<int64_t>(periodMs) * 1000000),
      longestPeriodNs(static_cast<int64_t>(std::max(periodMs, longestMs)) * 1000000) {}

LogLimiter::Kind& LogLimiter::kindOf(const std::string& name) {
    for (Kind& k : kinds)
        if (k.name == name)
            return k;
    // push_back on a deque leaves references to its elements valid, so `current` still points at
    // its kind when allows adds another during an event.
    kinds.push_back(Kind{name});
    return kinds.back();
}

bool LogLimiter::admit(Kind& kind, int64_t nowNs) {
    const int64_t since = nowNs - kind.periodStartNs;
    if (kind.shown == 0 || since >= kind.periodNs) {
        // A period that was full, followed at once by the next event, makes
        // the next period twice as long; a quiet stretch, the first again.
        const bool full = kind.shown >= shownPerPeriod && since < 2 * kind.periodNs;
        // Must come before periodStartNs moves: the summary measures its seconds from the old
        // period's start.
        summarise(kind, nowNs);
        // With periods of 1000 ms growing to 60000 at most, a steady flood gets 1, 2, 4, 8, 16, 32
        // and then 60 s.
        kind.periodNs = full ? std::min(kind.periodNs * 2, longestPeriodNs) : firstPeriodNs;
        kind.periodStartNs = nowNs;
        kind.shown = 0;
    }
    kind.lastShown = kind.shown < shownPerPeriod;
    if (kind.lastShown) {
        ++kind.shown;
        return true;
    }
    ++kind.heldEvents;
    ++totalHeld;
    unsummed.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void LogLimiter::hold(Kind& kind, LogLevel level) {
    if (!written(level))
        return;
    // The first held line sets the level outright, since heldLevel still has its value from before
    // the last summary.
    kind.heldLevel = kind.heldLines == 0 ? level : graver(kind.heldLevel, level);
    ++kind.heldLines;
}

bool LogLimiter::begin(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    inEvent = true;
    Kind& kind = kindOf(name);
    const bool shown = admit(kind, SteadyClock::nowNs());
    current = shown ? nullptr : &kind;
    return shown;
}

void LogLimiter::end() {
    std::lock_guard<std::mutex> guard(lock);
    inEvent = false;
    current = nullptr;
}

bool LogLimiter::shows(LogLevel level) {
    std::lock_guard<std::mutex> guard(lock);
    if (!inEvent || current == nullptr)
        return true;
    hold(*current, level);
    return false;
}

bool LogLimiter::allows(const std::string& name, LogLevel level) {
    std::lock_guard<std::mutex> guard(lock);
    Kind& kind = kindOf(name);
    if (admit(kind, SteadyClock::nowNs()))
        return true;
    hold(kind, level);
    return false;
}

// Judges no event and opens no period, so only the line count grows: 8 held events with one later
// line each give 16 lines. A kind not seen before shows.
bool LogLimiter::alsoShows(const std::string& name, LogLevel level) {
    std::lock_guard<std::mutex> guard(lock);
    Kind& kind = kindOf(name);
    if (kind.lastShown)
        return true;
    hold(kind, level);
    return false;
}

void LogLimiter::flush() {
    if (unsummed.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> guard(lock);
    if (totalHeld == 0)
        return;
    const int64_t now = SteadyClock::nowNs();
    // Once its count is written a kind is skipped here until another of its events is held back.
    for (Kind& kind : kinds)
        if (kind.heldEvents > 0 && now - kind.periodStartNs >= kind.periodNs)
            summarise(kind, now);
}

void LogLimiter::flushAll() {
    std::lock_guard<std::mutex> guard(lock);
    if (totalHeld == 0)
        return;
    const int64_t now = SteadyClock::nowNs();
    for (Kind& kind : kinds)
        summarise(kind, now);
}

int64_t LogLimiter::msUntilDue() const {
    if (unsummed.load(std::memory_order_relaxed) == 0)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    int64_t due = -1;
    const int64_t now = SteadyClock::nowNs();
    for (const Kind& kind : kinds) {
        if (kind.heldEvents == 0)
            continue;
        const int64_t ms = SteadyClock::msUntil(kind.periodStartNs + kind.periodNs, now);
        if (due < 0 || ms < due)
            due = ms;
    }
    return due;
}

uint64_t LogLimiter::heldEvents() const {
    std::lock_guard<std::mutex> guard(lock);
    return totalHeld;
}

void LogLimiter::summarise(Kind& kind, int64_t nowNs) {
    if (kind.heldEvents > 0 && kind.heldLines > 0)
        Logger::log(kind.heldLevel, "%s%s: %llu more in the last %.1f s, their %llu log lines held back",
                    prefix.c_str(), kind.name.c_str(), static_cast<unsigned long long>(kind.heldEvents),
                    static_cast<double>(nowNs - kind.periodStartNs) / 1e9,
                    static_cast<unsigned long long>(kind.heldLines));
    // Must come before heldEvents is cleared, or `unsummed` would never return to zero and flush
    // would take the lock at every call. This also runs for a kind whose held lines the logger
    // would not write, which gets no summary.
    unsummed.fetch_sub(kind.heldEvents, std::memory_order_relaxed);
    kind.heldEvents = 0;
    kind.heldLines = 0;
}
