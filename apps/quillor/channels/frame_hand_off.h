// FrameHandOff: what a channel's receiving thread hands to the run loop: the
// frames it took, as messages, in order, and last the failure that ended its
// receiving. Bounded: the thread waits for room (its transport waits
// meanwhile). The descriptor is readable while something waits, set once
// per run of frames, so the run loop's pacing wait wakes for it. deliver
// comes from the receiving thread; take, hasPending and descriptor from the
// run loop; reset and close from the owner.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "message.h"
#include "stop_event.h"
#include "zok_result.h"

class FrameHandOff {
public:
    struct Item {
        ZOKResult result = ZOKResult::Ok;
        MessagePtr message;
    };

    explicit FrameHandOff(size_t capacity);
    FrameHandOff(const FrameHandOff&) = delete;
    FrameHandOff& operator=(const FrameHandOff&) = delete;

    // Empty and open, for a new start (no thread delivers meanwhile).
    void reset();
    // Ends a wait for room: deliver then gives up (false) until the next
    // reset or open; what waits stays for take.
    void close();
    void open();

    // Hands the items on in order, waiting for room; false once closed.
    // `items` is emptied.
    bool deliver(std::vector<Item>& items);
    // The oldest item's message (or failure); TryAgain while nothing waits.
    ZOKResult take(MessagePtr& out);
    bool hasPending() const;
    // Readable while something waits; -1 when the system could not make it.
    int descriptor() const { return ready.descriptor(); }

private:
    std::vector<Item> queue;  // a ring: `count` filled ones from `head` on
    mutable std::mutex lock;
    std::condition_variable room;
    size_t head = 0;
    size_t count = 0;
    bool closed = false;
    StopEvent ready;  // set while an item waits
};
