// LogLimiter: bounds the log lines that one outside source can cause, such
// as a tunnel's peer or a card's far side, whatever it sends. Lines come in
// events of a kind (one frame from the peer, say, with every line its
// handling writes). Of each kind, the first few events of a period
// (kEventsPerPeriod unless the owner chooses) show their lines; the lines of
// the later ones are held back and counted, and once the period is over one
// summary line says how many events and lines of that kind were held back.
// A kind that fills its period again and again gets longer periods, twice as
// long each time up to kLongestPeriodMs, and the first period again after a
// quiet stretch. So a kind that keeps coming costs a few events' lines and
// one summary a minute, and an ordinary peer, whose events of one kind come
// seconds apart, is logged in full. Lines outside an event are always shown.
// allows, flush, flushAll, msUntilDue and heldEvents may be called from any
// thread; an event (begin to end) belongs to one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "logger.h"

class LogLimiter {
public:
    // prefix: what the summary lines begin with ("[tunnel name] "); shown:
    // the events of a kind shown in a period; period: the first period's
    // length, milliseconds; longest: the longest period's.
    explicit LogLimiter(std::string prefix = "", uint32_t shown = kEventsPerPeriod, uint32_t periodMs = kPeriodMs,
                        uint32_t longestMs = kLongestPeriodMs);

    // Begins an event of the kind (a text that names such events in the
    // summary: "ChannelDetail messages from the peer"), ending the one
    // before; true when its lines are shown. A summary of the kind that is
    // due is written first.
    bool begin(const std::string& kind);
    void end();
    // Whether a line of `level` is to be written now: outside an event, or
    // in one that is shown. A line of an event held back is counted (when
    // the logger would write it at all).
    bool shows(LogLevel level);
    // One line that is an event of its own (whether it is to be written),
    // apart from the event in progress.
    bool allows(const std::string& kind, LogLevel level);
    // One more line of the last event of the kind (an allows some time
    // before, say): whether it is to be written, as that event's were; a
    // line of an event held back is counted with it.
    bool alsoShows(const std::string& kind, LogLevel level);
    // Writes the summaries that are due (a period over, something held back).
    void flush();
    // Writes every summary of what is held back now, period over or not:
    // for an owner that ends, so that its last counts are not lost.
    void flushAll();
    // Milliseconds until the next summary is due (0: one is due now); -1
    // when nothing is held back. An owner that waits for its source can wait
    // until then at most, so that its summary comes on time.
    int64_t msUntilDue() const;

    // Events held back so far, of every kind.
    uint64_t heldEvents() const;

    static constexpr uint32_t kPeriodMs = 1000;
    static constexpr uint32_t kLongestPeriodMs = 60000;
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
        int64_t periodNs = 0;                 // this period's length
        uint32_t shown = 0;                   // events shown in this period
        uint64_t heldEvents = 0;              // held back in this period
        uint64_t heldLines = 0;               // lines of those that the logger would write
        LogLevel heldLevel = LogLevel::Info;  // the gravest of those lines
        bool lastShown = true;                // the last event was shown
    };

    // With `lock` held: the kind of that name; whether an event of it that
    // comes now is shown (else it is counted); a line of a held-back event;
    // the kind's summary when something was held back.
    Kind& kindOf(const std::string& name);
    bool admit(Kind& kind, int64_t nowNs);
    void hold(Kind& kind, LogLevel level);
    void summarise(Kind& kind, int64_t nowNs);

    const std::string prefix;
    const uint32_t shownPerPeriod;
    const int64_t firstPeriodNs;
    const int64_t longestPeriodNs;
    mutable std::mutex lock;
    std::deque<Kind> kinds;   // few, and a kind keeps its place
    Kind* current = nullptr;  // the event's kind while one is held back
    bool inEvent = false;
    uint64_t totalHeld = 0;
    // Events held back and not yet summed up, of every kind: read without
    // the lock, so that a flush or a look with nothing to say costs no lock
    // (the run loop asks at every pass).
    std::atomic<uint64_t> unsummed{0};
};
