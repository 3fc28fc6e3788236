/*
 * Limits how often events of one named kind reach the log and sums up the rest in one line. The
 * caller opens an event with begin, asks shows before each line, which also counts the held ones,
 * and closes it with end; allows does all three for a single line. Held counts are reported when
 * the kind's next period begins, or by flush if the kind goes quiet.
 */
#include "log_limiter.h"

#include "steady_clock.h"

namespace {

// Whether the logger writes a line of that level at its threshold now.
bool written(LogLevel level) {
    // Follows the threshold test in Logger::log and must change with it, or the held counts would
    // include lines the logger drops anyway.
    const LogLevel threshold = Logger::getLevel();
    if (threshold == LogLevel::Off || level == LogLevel::Debug || level == LogLevel::Off)
        return false;
    return static_cast<int32_t>(level) <= static_cast<int32_t>(threshold);
}

// The graver of two levels: fatal, error, warn, info, then the others.
LogLevel graver(LogLevel a, LogLevel b) {
    auto rank = [](LogLevel l) {
        const int32_t v = static_cast<int32_t>(l);
        return v <= static_cast<int32_t>(LogLevel::Fatal) ? 10 + v : 0;
    };
    return rank(b) > rank(a) ? b : a;
}

}  // namespace

LogLimiter::LogLimiter(std::string prefix, uint32_t shown, uint32_t periodMs)
    : prefix(std::move(prefix)), shownPerPeriod(shown), periodNs(static_cast<int64_t>(periodMs) * 1000000) {}

LogLimiter::Kind& LogLimiter::kindOf(const std::string& name) {
    for (Kind& k : kinds)
        if (k.name == name)
            return k;
    kinds.push_back(Kind{name});
    return kinds.back();
}

bool LogLimiter::begin(const std::string& name) {
    end();
    inEvent = true;
    Kind& kind = kindOf(name);
    const int64_t now = SteadyClock::nowNs();
    if (kind.shown == 0 || now - kind.periodStartNs >= periodNs) {
        // Must come before the new start time is stored, since the summary measures from the old
        // one. With 2 shown per 1000 ms, events at 0, 300, 600 and 1200 ms give two shown, one
        // held, then "1 more in the last 1.2 s".
        summarise(kind, now);
        kind.periodStartNs = now;
        kind.shown = 0;
    }
    if (kind.shown < shownPerPeriod) {
        ++kind.shown;
        return true;
    }
    ++kind.heldEvents;
    ++totalHeld;
    current = &kind;
    return false;
}

void LogLimiter::end() {
    inEvent = false;
    current = nullptr;
}

bool LogLimiter::shows(LogLevel level) {
    if (!inEvent || current == nullptr)
        return true;
    if (written(level)) {
        // The first held line replaces the level left over from an earlier summary.
        current->heldLevel = current->heldLines == 0 ? level : graver(current->heldLevel, level);
        ++current->heldLines;
    }
    return false;
}

bool LogLimiter::allows(const std::string& kind, LogLevel level) {
    begin(kind);
    const bool shown = shows(level);
    end();
    return shown;
}

void LogLimiter::flush() {
    if (totalHeld == 0)
        return;
    const int64_t now = SteadyClock::nowNs();
    for (Kind& kind : kinds)
        if (kind.heldEvents > 0 && now - kind.periodStartNs >= periodNs)
            summarise(kind, now);
}

void LogLimiter::summarise(Kind& kind, int64_t nowNs) {
    // Held events without a countable line are cleared with no summary.
    if (kind.heldEvents > 0 && kind.heldLines > 0)
        Logger::log(kind.heldLevel, "%s%s: %llu more in the last %.1f s, their %llu log lines held back",
                    prefix.c_str(), kind.name.c_str(), static_cast<unsigned long long>(kind.heldEvents),
                    static_cast<double>(nowNs - kind.periodStartNs) / 1e9,
                    static_cast<unsigned long long>(kind.heldLines));
    kind.heldEvents = 0;
    kind.heldLines = 0;
}
