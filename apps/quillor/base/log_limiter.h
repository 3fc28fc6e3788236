// LogLimiter: bounds the log lines that one outside source can cause, such
// as a tunnel's peer or a card's far side, whatever it sends. Lines come in
// events of a kind (one frame from the peer, say, with every line its
// handling writes). Of each kind, the first few events of a period
// (kEventsPerPeriod unless the owner chooses) show their lines; the lines of the later ones are held back and
// counted, and once the period is over one summary line says how many
// events and lines of that kind were held back. So a kind costs at most a
// few events' lines and one summary a period, and an ordinary peer, whose
// events of one kind come seconds apart, is logged in full. Lines outside an
// event are always shown. Use from one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "logger.h"

class LogLimiter {
public:
    // prefix: what the summary lines begin with ("[tunnel name] "); shown:
    // the events of a kind shown in a period; period: its length,
    // milliseconds.
    explicit LogLimiter(std::string prefix = "", uint32_t shown = kEventsPerPeriod, uint32_t periodMs = kPeriodMs);

    // Begins an event of the kind (a text that names such events in the
    // summary: "ChannelDetail frames from the peer"), ending the one before;
    // true when its lines are shown. A summary of the kind that is due is
    // written first.
    bool begin(const std::string& kind);
    void end();
    // Whether a line of `level` is to be written now: outside an event, or
    // in one that is shown. A line of an event held back is counted (when
    // the logger would write it at all).
    bool shows(LogLevel level);
    // One line that is an event of its own: begin, shows and end.
    bool allows(const std::string& kind, LogLevel level);
    // Writes the summaries that are due (a period over, something held back).
    void flush();

    // Events held back so far, of every kind.
    uint64_t heldEvents() const { return totalHeld; }

    static constexpr uint32_t kPeriodMs = 1000;
    static constexpr uint32_t kEventsPerPeriod = 2;

    // Begins an event on construction and ends it on destruction.
    class Event {
    public:
        Event(LogLimiter& limiter, const std::string& kind) : limiter(limiter) { limiter.begin(kind); }
        ~Event() { limiter.end(); }
        Event(const Event&) = delete;
        Event& operator=(const Event&) = delete;

    private:
        LogLimiter& limiter;
    };

private:
    struct Kind {
        std::string name;
        int64_t periodStartNs = 0;
        uint32_t shown = 0;                   // events shown in this period
        uint64_t heldEvents = 0;              // held back in this period
        uint64_t heldLines = 0;               // lines of those that the logger would write
        LogLevel heldLevel = LogLevel::Info;  // the gravest of those lines
    };

    Kind& kindOf(const std::string& name);
    void summarise(Kind& kind, int64_t nowNs);

    const std::string prefix;
    const uint32_t shownPerPeriod;
    const int64_t periodNs;
    std::deque<Kind> kinds;   // few, and a kind keeps its place
    Kind* current = nullptr;  // the event's kind while one is held back
    bool inEvent = false;
    uint64_t totalHeld = 0;
};
