// MessageQueue: a tunnel manager's bounded send queue of messages, oldest
// first, with high-water marks for the manager's closing log line. Takes no
// lock: one queue belongs to the thread that steps its manager.
#pragma once

#include <cstddef>
#include <deque>

#include "message.h"

class MessageQueue {
public:
    explicit MessageQueue(size_t capacity);

    // False, and nothing changes, when the queue already holds `capacity`
    // entries. An empty pointer is queued like any other.
    bool push(const MessagePtr& message);
    // The oldest entry (left queued); empty when the queue is empty.
    MessagePtr front() const;
    // The oldest entry, removed; empty when the queue is empty.
    MessagePtr pop();
    void clear();
    size_t size() const { return entries.size(); }

    // Most entries ever held; never decreases.
    size_t getMaxSize() const { return maxSize; }
    // Largest header length word of any message ever pushed; never decreases.
    size_t getMaxMessageSize() const { return maxMessageSize; }

private:
    size_t capacity;
    size_t maxSize = 0;
    size_t maxMessageSize = 0;
    std::deque<MessagePtr> entries;
};
