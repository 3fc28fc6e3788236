#include "mailbox_receiver.h"

MailboxReceiver::MailboxReceiver(Mailbox& mailbox, size_t capacity) : mailbox(mailbox), capacity(capacity) {}

MailboxReceiver::~MailboxReceiver() { stop(); }

void MailboxReceiver::start() {
    stop();
    {
        std::lock_guard<std::mutex> guard(lock);
        queue.clear();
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
        {
            std::unique_lock<std::mutex> guard(lock);
            room.wait(guard, [this] { return stopping || queue.size() < capacity; });
            if (stopping)
                return;
        }
        MessagePtr message;
        const ZOKResult r = mailbox.waitMsg(message, kWaitSliceMs);
        if (r == ZOKResult::TryAgain)
            continue;
        std::lock_guard<std::mutex> guard(lock);
        if (queue.empty())
            ready.set();
        queue.emplace_back(r, std::move(message));
        // After a failure the mailbox is out of step or gone: nothing more
        // is taken until the owner starts afresh.
        if (r != ZOKResult::Ok)
            return;
    }
}

ZOKResult MailboxReceiver::take(MessagePtr& out) {
    bool freed = false;
    ZOKResult r = ZOKResult::TryAgain;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (queue.empty())
            return r;
        freed = queue.size() == capacity;
        r = queue.front().first;
        out = std::move(queue.front().second);
        queue.pop_front();
        if (queue.empty())
            ready.wait(0, true);
    }
    if (freed)
        room.notify_one();
    return r;
}

bool MailboxReceiver::hasPending() const {
    std::lock_guard<std::mutex> guard(lock);
    return !queue.empty();
}
