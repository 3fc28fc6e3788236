/*
 * Keeps timestamped byte counts in a deque, with a running sum that add() raises and prune()
 * lowers. average() and reading() prune first, so they see only the window ending at the given
 * time; peak() works on the entries as the last prune left them. Times must not go backwards,
 * since pruning stops at the first entry young enough to stay.
 */
#include "rate_meter.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "steady_clock.h"

RateMeter::RateMeter(double windowSeconds) : window(windowSeconds) {}

void RateMeter::add(uint64_t bytes) { add(bytes, SteadyClock::nowNs()); }

void RateMeter::add(uint64_t bytes, int64_t nowNs) {
    // Frames recorded at one instant share an entry: every reading is the
    // same, and a burst taken in one pass costs one entry.
    if (!entries.empty() && entries.back().timeNs == nowNs)
        entries.back().bytes += bytes;
    else
        entries.push_back({nowNs, bytes});
    sum += bytes;
    prune(nowNs);
    // Compares the single frame, not the merged entry, so a burst at one instant does not count as
    // one large frame.
    if (bytes > largest)
        largest = bytes;
    if (bytes < smallest)
        smallest = bytes;
}

void RateMeter::prune(int64_t nowNs) {
    const int64_t cutoff = nowNs - static_cast<int64_t>(window * 1e9);
    while (!entries.empty() && entries.front().timeNs < cutoff) {
        sum -= entries.front().bytes;
        entries.pop_front();
    }
    // Extremes are not recomputed as frames age out; they start over only here. UINT64_MAX lets
    // the next frame become the smallest.
    if (entries.empty()) {
        sum = 0;
        largest = 0;
        smallest = UINT64_MAX;
    }
}

double RateMeter::average() { return average(SteadyClock::nowNs()); }

double RateMeter::average(int64_t nowNs) {
    prune(nowNs);
    if (entries.empty())
        return 0.0;
    const double span = static_cast<double>(nowNs - entries.front().timeNs) / 1e9;
    // 21 frames of 1000 bytes whose oldest is 2 s back give 21000 / 2 = 10500.
    return span > 0.0 ? static_cast<double>(sum) / span : 0.0;
}

double RateMeter::peak(double seconds) const {
    const double limit = seconds * 1e9;
    double best = 0.0;
    size_t first = 0;  // oldest entry of the sub-window
    uint64_t subSum = 0;
    for (size_t last = 0; last < entries.size(); ++last) {
        subSum += entries[last].bytes;
        // Both ends only move forward, so the whole scan is linear. For a limit of 0 or more,
        // first stops at last at the latest, where the difference is 0.
        while (static_cast<double>(entries[last].timeNs - entries[first].timeNs) > limit) {
            subSum -= entries[first].bytes;
            ++first;
        }
        const double span = static_cast<double>(entries[last].timeNs - entries[first].timeNs) / 1e9;
        if (span > 0.0) {
            // Bytes per second of a sub-window of `seconds`: a short burst is
            // not stretched into a whole second's rate.
            const double rate = static_cast<double>(subSum) / std::max(span, seconds);
            if (rate > best)
                best = rate;
        }
    }
    return best;
}

RateMeter::Reading RateMeter::reading(double slotSeconds, int64_t nowNs) {
    prune(nowNs);
    const int64_t slot = static_cast<int64_t>(slotSeconds * 1e9);
    if (entries.empty() || slot <= 0)
        return {};
    const int64_t windowNs = static_cast<int64_t>(window * 1e9);
    // Rounded up, so a 5 s window read in 2 s slots has 3.
    const int64_t most = std::max<int64_t>(1, (windowNs + slot - 1) / slot);
    const int64_t covered = std::max<int64_t>(0, nowNs - entries.front().timeNs);
    // A frame 320 ms old gives one slot of 1 s, one 1950 ms old gives two. The lower bound keeps a
    // frame recorded right now from giving none.
    const int64_t count = std::clamp<int64_t>((covered + slot - 1) / slot, 1, most);
    std::vector<uint64_t> slots(static_cast<size_t>(count), 0);
    for (const Entry& e : entries) {
        // Slot 0 ends now; a frame on the oldest slot's edge belongs to it.
        const int64_t age = std::max<int64_t>(0, nowNs - e.timeNs);
        // With two 1 s slots, a frame exactly 2 s old would index slot 2; the cap puts it in slot
        // 1.
        slots[static_cast<size_t>(std::min(age / slot, count - 1))] += e.bytes;
    }
    const double slotLength = static_cast<double>(slot) / 1e9;
    Reading r;
    r.average = static_cast<double>(sum) / (slotLength * static_cast<double>(count));
    r.peak = static_cast<double>(*std::max_element(slots.begin(), slots.end())) / slotLength;
    return r;
}

uint64_t RateMeter::max() const { return entries.empty() ? 0 : largest; }

uint64_t RateMeter::min() const { return entries.empty() ? 0 : smallest; }
