#include "mailbox_receiver.h"

MailboxReceiver::MailboxReceiver(Mailbox& mailbox, size_t slotCount) : mailbox(mailbox), slots(slotCount) {}

MailboxReceiver::~MailboxReceiver() { stop(); }

void MailboxReceiver::start() {
    stop();
    for (Slot& slot : slots)
        if (!slot.frame)
            slot.frame.reset(new uint8_t[Message::kHeaderSize + Message::kMaxPayload]);
    {
        std::lock_guard<std::mutex> guard(lock);
        head = count = 0;
        ready.wait(0, true);
        stopping = false;
    }
    thread = std::thread([this] { run(); });
}

void MailboxReceiver::stop() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    room.notify_all();
    if (thread.joinable())
        thread.join();
}

void MailboxReceiver::run() {
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock<std::mutex> guard(lock);
            room.wait(guard, [this] { return stopping || count < slots.size(); });
            if (stopping)
                return;
            // The slot after the filled ones is the receiver's until it is counted.
            slot = &slots[(head + count) % slots.size()];
        }
        slot->result = mailbox.waitFrame(slot->frame.get(), slot->size, kWaitSliceMs);
        if (slot->result == ZOKResult::TryAgain)
            continue;
        std::lock_guard<std::mutex> guard(lock);
        if (count++ == 0)
            ready.set();
        // After a failure the mailbox is out of step or gone: nothing more
        // is taken until the owner starts afresh.
        if (slot->result != ZOKResult::Ok)
            return;
    }
}

ZOKResult MailboxReceiver::take(MessagePtr& out) {
    out.reset();
    const Slot* slot = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (count == 0)
            return ZOKResult::TryAgain;
        slot = &slots[head];
    }
    // The first filled slot stays the run loop's until it is given back.
    ZOKResult r = slot->result;
    size_t taken = 0;
    if (r == ZOKResult::Ok)
        r = FrameCodec::take(slot->frame.get(), slot->size, out, taken, "Mailbox::recvMsg");
    {
        std::lock_guard<std::mutex> guard(lock);
        head = (head + 1) % slots.size();
        if (--count == 0)
            ready.wait(0, true);
    }
    room.notify_one();
    return r;
}

bool MailboxReceiver::hasPending() const {
    std::lock_guard<std::mutex> guard(lock);
    return count != 0;
}
