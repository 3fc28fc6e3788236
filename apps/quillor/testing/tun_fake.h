// TunFake: an in-memory TunIF for tests: packets the system would route into
// the adapter are queued in `routed`, packets written to it land in `written`.
// A test deletes it as someone else would by setting `gone`: no session opens
// and nothing passes until remakeAdapter (which fails while !remakeOpens).
// Lines it is made to hold back (heldLog) are flushed as an adapter's.
// ThreadSafeTunFake: an adapter that another thread may write to (a channel's
// receiving thread): what it was given, in order, which thread gave it, and
// in which of its sessions (numbered from 1 as they open; 0: before any,
// when it counts as open).
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "log_limiter.h"
#include "tun_if.h"

class TunFake : public TunIF {
public:
    bool open() override { return true; }
    bool isOpen() override { return session; }
    bool openSession() override {
        ++sessionAttempts;
        return session = sessionOpens && !gone;
    }
    bool closeSession() override {
        if (onCloseSession)
            onCloseSession();
        session = false;
        return true;
    }
    bool isGone() const override { return gone; }
    bool remakeAdapter() override {
        ++remakeAttempts;
        session = false;
        gone = !remakeOpens;
        return !gone;
    }
    std::string getInterfaceName() const override { return "zoktun-fake"; }
    ZOKResult recvMsg(MessagePtr& out) override {
        if (!session)
            return ZOKResult::Null;
        if (gone)
            return ZOKResult::NotFound;
        if (emptyReads > 0) {
            --emptyReads;
            return ZOKResult::Ok;  // a zero-length packet: nothing to carry
        }
        if (routed.empty())
            return ZOKResult::Null;
        out = makeMessage(MessageKey::IP, routed.front().size(), routed.front().data());
        routed.pop_front();
        return ZOKResult::Ok;
    }
    ZOKResult sendMsg(const MessagePtr& m) override {
        if (gone)
            return ZOKResult::NotFound;
        written.emplace_back(m->getPayload(), m->getPayload() + m->getPayloadLength());
        return ZOKResult::Ok;
    }
    // A gone adapter's session is always ready: each receive says it is gone.
    bool isRecvReady() override { return session && (gone || !routed.empty() || emptyReads > 0); }
    bool isSendReady() override { return session; }
    int getDescriptor() override { return session ? waitDescriptor : -1; }
    bool sendsFromAnyThread() const override { return anyThread; }
    void flushLog() override { heldLog.flush(); }
    int64_t logDueMs() const override { return heldLog.msUntilDue(); }

    // Lines a test has the adapter hold back, as a peer's storm would.
    LogLimiter heldLog{"[fake adapter] ", 2, 300};
    bool session = false;
    bool sessionOpens = true;
    int emptyReads = 0;
    int sessionAttempts = 0;
    bool gone = false;
    bool remakeOpens = true;
    int remakeAttempts = 0;
    int waitDescriptor = -1;  // what the run loop waits on while in session
    bool anyThread = false;   // what sendsFromAnyThread says
    std::function<void()> onCloseSession;
    std::deque<std::vector<uint8_t>> routed;
    std::vector<std::vector<uint8_t>> written;
};

class ThreadSafeTunFake : public TunIF {
public:
    bool open() override { return true; }
    bool isOpen() override { return opened; }
    bool openSession() override {
        ++session;
        return opened = true;
    }
    bool closeSession() override {
        opened = false;
        return true;
    }
    ZOKResult recvMsg(MessagePtr&) override { return ZOKResult::Null; }
    ZOKResult sendMsg(const MessagePtr& m) override { return sendPacket(m->getPayload(), m->getPayloadLength()); }
    ZOKResult sendPacket(const uint8_t* packet, size_t length) override {
        std::lock_guard<std::mutex> hold(lock);
        packets.emplace_back(packet, packet + length);
        threads.push_back(std::this_thread::get_id());
        sessions.push_back(session.load());
        return ZOKResult::Ok;
    }
    bool sendsFromAnyThread() const override { return true; }
    bool isRecvReady() override { return false; }
    bool isSendReady() override { return true; }
    size_t count() {
        std::lock_guard<std::mutex> hold(lock);
        return packets.size();
    }

    std::atomic<bool> opened{true};
    std::atomic<int> session{0};
    std::mutex lock;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<std::thread::id> threads;
    std::vector<int> sessions;
};
