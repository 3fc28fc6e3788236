// MailboxReceiver: takes the frames of a mailbox on a thread of its own, each
// waited for in the driver's transfer (Mailbox::waitFrame), so an idle tunnel
// costs no polling and a frame is taken the moment it arrives. Frames wait in
// a ring of frame slots, allocated once, for the run loop, which builds its
// messages from them; its pacing wait watches the receiver's descriptor
// (readable while frames wait). A failure (the card refused a transfer, a
// frame broke off) is queued after the frames before it and ends receiving
// until the next start. start and stop come from one owner thread; take,
// hasPending and descriptor from the run loop. The mailbox must outlive the
// receiver, and no one else may receive from it while it runs.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mailbox.h"
#include "stop_event.h"

class MailboxReceiver {
public:
    explicit MailboxReceiver(Mailbox& mailbox, size_t slots = kDefaultSlots);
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

    // Frames held before the receiver waits for room (each slot holds the
    // largest frame).
    static constexpr size_t kDefaultSlots = 32;
    // Longest wait of one transfer for a frame to begin, milliseconds: a stop
    // is seen within it.
    static constexpr uint32_t kWaitSliceMs = 100;

private:
    struct Slot {
        ZOKResult result = ZOKResult::Ok;
        size_t size = 0;                   // bytes of the frame
        std::unique_ptr<uint8_t[]> frame;  // room for the largest frame, made at the first start
    };

    void run();

    Mailbox& mailbox;
    std::vector<Slot> slots;  // a ring: `count` filled ones from `head` on
    mutable std::mutex lock;
    std::condition_variable room;
    size_t head = 0;
    size_t count = 0;
    bool stopping = false;
    StopEvent ready;  // set while a slot is filled
    std::thread thread;
};
