// MailboxReceiver: takes the frames of a mailbox on a thread of its own, each
// waited for in the driver's transfer (Mailbox::waitMsg), so an idle tunnel
// costs no polling and a frame is taken the moment it arrives. Frames wait in
// a bounded queue for the run loop, whose pacing wait watches the receiver's
// descriptor (readable while frames wait). A failure (the card refused a
// transfer, a frame broke off) is queued after the frames before it and ends
// receiving until the next start. start and stop come from one owner thread;
// take, hasPending and descriptor from the run loop. The mailbox must outlive
// the receiver, and no one else may receive from it while it runs.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "mailbox.h"
#include "stop_event.h"

class MailboxReceiver {
public:
    explicit MailboxReceiver(Mailbox& mailbox, size_t capacity = kDefaultCapacity);
    ~MailboxReceiver();
    MailboxReceiver(const MailboxReceiver&) = delete;
    MailboxReceiver& operator=(const MailboxReceiver&) = delete;

    // Drops what is still queued and starts receiving.
    void start();
    // Ends receiving within one wait slice (or the transfer in progress).
    void stop();
    bool isRunning() const { return thread.joinable(); }

    // The oldest received frame, or the failure that ended receiving; TryAgain
    // while nothing waits.
    ZOKResult take(MessagePtr& out);
    bool hasPending() const;
    // Readable while something waits to be taken; -1 when the system could
    // not make it.
    int descriptor() const { return ready.descriptor(); }

    // Frames held before the receiver waits for room.
    static constexpr size_t kDefaultCapacity = 256;
    // Longest wait of one transfer for a frame to begin, milliseconds: a stop
    // is seen within it.
    static constexpr uint32_t kWaitSliceMs = 20;

private:
    void run();

    Mailbox& mailbox;
    const size_t capacity;
    mutable std::mutex lock;
    std::condition_variable room;
    std::deque<std::pair<ZOKResult, MessagePtr>> queue;
    bool stopping = false;
    StopEvent ready;  // set while the queue is not empty
    std::thread thread;
};
