#include "frame_hand_off.h"

#include <algorithm>

using enum ZOKResult;

FrameHandOff::FrameHandOff(size_t capacity) : queue(std::max<size_t>(capacity, 1)) {}

void FrameHandOff::reset() {
    std::lock_guard<std::mutex> guard(lock);
    for (size_t i = 0; i < count; ++i)
        queue[(head + i) % queue.size()] = {};
    head = count = 0;
    ready.wait(0, true);
    closed = false;
}

void FrameHandOff::close() {
    {
        std::lock_guard<std::mutex> guard(lock);
        closed = true;
    }
    room.notify_all();
}

void FrameHandOff::open() {
    std::lock_guard<std::mutex> guard(lock);
    closed = false;
}

bool FrameHandOff::deliver(std::vector<Item>& items) {
    std::unique_lock<std::mutex> guard(lock);
    for (Item& item : items) {
        room.wait(guard, [this] { return closed || count < queue.size(); });
        if (closed)
            return false;
        queue[(head + count) % queue.size()] = std::move(item);
        // One wake of the run loop for the whole run, once the lock is free
        // (woken with it held, the run loop would only wait for it). A take
        // that emptied the ring before the wake comes clears it again.
        if (count++ == 0) {
            guard.unlock();
            ready.set();
            guard.lock();
        }
    }
    guard.unlock();
    items.clear();
    return true;
}

ZOKResult FrameHandOff::take(MessagePtr& out) {
    out.reset();
    ZOKResult r;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (count == 0) {
            ready.wait(0, true);  // a wake that came after its run was taken
            return TryAgain;
        }
        Item& item = queue[head];
        r = item.result;
        out = std::move(item.message);
        item = {};
        head = (head + 1) % queue.size();
        if (--count == 0)
            ready.wait(0, true);
        // A thread that waits for room is woken once half the ring is free,
        // not at every frame taken.
        if (count != queue.size() / 2)
            return r;
    }
    room.notify_one();
    return r;
}

bool FrameHandOff::hasPending() const {
    std::lock_guard<std::mutex> guard(lock);
    return count != 0;
}
