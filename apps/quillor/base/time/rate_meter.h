// RateMeter: the traffic of one tunnel direction over a sliding window:
// average and peak rate, largest and smallest frame. Keeps the window's byte
// sum as it goes, so a reading costs no walk over the window. One thread.
#pragma once

#include <cstdint>
#include <deque>

class RateMeter {
public:
    explicit RateMeter(double windowSeconds);

    // Records one frame of `bytes` now (or at `nowNs` on the steady clock).
    void add(uint64_t bytes);
    void add(uint64_t bytes, int64_t nowNs);
    // Drops entries older than the window; an entry exactly at its start stays.
    void prune(int64_t nowNs);
    // Bytes per second over the window; 0 while the window spans no time.
    double average();
    double average(int64_t nowNs);
    // Highest rate over any sub-window of `seconds` among the entries: the
    // bytes of the frames within it over that length (or the frames' span
    // when longer); 0 while no two frames lie apart.
    double peak(double seconds) const;
    // What the statistics line shows, both over one stretch of time: the
    // window read as consecutive slots of `slotSeconds` ending now, as many
    // as reach back to the oldest frame (at least one, at most the window's).
    // The average is the bytes of them all over their whole length, the peak
    // the bytes of the busiest slot over a slot's length; so the peak is
    // never below the average, and a frame or two are not stretched over a
    // moment's span.
    struct Reading {
        double average = 0.0;
        double peak = 0.0;
    };
    Reading reading(double slotSeconds, int64_t nowNs);
    // Largest and smallest frame since the meter was last empty; 0 when empty.
    uint64_t max() const;
    uint64_t min() const;

private:
    struct Entry {
        int64_t timeNs;
        uint64_t bytes;
    };

    std::deque<Entry> entries;  // oldest first
    double window;              // seconds
    uint64_t sum = 0;           // bytes of all entries
    uint64_t largest = 0;
    uint64_t smallest = UINT64_MAX;
};
