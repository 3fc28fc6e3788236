// TunFake: an in-memory TunIF for tests: packets the system would route into
// the adapter are queued in `routed`, packets written to it land in `written`.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "tun_if.h"

class TunFake : public TunIF {
public:
    bool open() override { return true; }
    bool isOpen() override { return session; }
    bool openSession() override {
        ++sessionAttempts;
        return session = sessionOpens;
    }
    bool closeSession() override {
        if (onCloseSession)
            onCloseSession();
        session = false;
        return true;
    }
    ZOKResult recvMsg(MessagePtr& out) override {
        if (!session)
            return ZOKResult::Null;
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
        written.emplace_back(m->getPayload(), m->getPayload() + m->getPayloadLength());
        return ZOKResult::Ok;
    }
    bool isRecvReady() override { return session && (!routed.empty() || emptyReads > 0); }
    bool isSendReady() override { return session; }
    int getDescriptor() override { return session ? waitDescriptor : -1; }
    bool sendsFromAnyThread() const override { return anyThread; }

    bool session = false;
    bool sessionOpens = true;
    int emptyReads = 0;
    int sessionAttempts = 0;
    int waitDescriptor = -1;  // what the run loop waits on while in session
    bool anyThread = false;   // what sendsFromAnyThread says
    std::function<void()> onCloseSession;
    std::deque<std::vector<uint8_t>> routed;
    std::vector<std::vector<uint8_t>> written;
};
