/*
 * A deque filled at the back and emptied at the front; clearing it leaves both high-water marks
 * standing.
 */
#include "message_queue.h"

MessageQueue::MessageQueue(size_t capacity) : capacity(capacity) {}

bool MessageQueue::push(const MessagePtr& message) {
    if (entries.size() >= capacity)
        return false;
    // getLength throws for a message without a frame, so it is read before the append, while the
    // queue is still unchanged.
    if (message && message->getLength() > maxMessageSize)
        maxMessageSize = message->getLength();
    entries.push_back(message);
    if (entries.size() > maxSize)
        maxSize = entries.size();
    return true;
}

MessagePtr MessageQueue::front() const { return entries.empty() ? MessagePtr() : entries.front(); }

MessagePtr MessageQueue::pop() {
    if (entries.empty())
        return MessagePtr();
    MessagePtr first = std::move(entries.front());
    entries.pop_front();
    return first;
}

void MessageQueue::clear() { entries.clear(); }
