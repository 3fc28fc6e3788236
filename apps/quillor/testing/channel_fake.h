// ChannelFake: an in-memory ChannelIF for tests. Two of them joined by one
// ChannelFakeWire carry frames both ways and record every frame each side sent;
// lines it is made to hold back (heldLog) are flushed as a channel's.
// Each takes the wire's end of its role, or the one it is given (so that two
// managers of one role can face each other).
#pragma once

#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "channel_if.h"
#include "frame_codec.h"
#include "log_limiter.h"

struct ChannelFakeWire {
    using Frame = std::vector<uint8_t>;
    std::deque<Frame> toServer, toClient;
    std::vector<Frame> sentByServer, sentByClient;
    bool serverConnected = false, clientConnected = false;
};

class ChannelFake : public ChannelIF {
public:
    ChannelFake(const QuillorSettings& s, std::shared_ptr<ChannelFakeWire> wire)
        : ChannelFake(s, std::move(wire), s.mode == AppMode::SERVER) {}
    ChannelFake(const QuillorSettings& s, std::shared_ptr<ChannelFakeWire> wire, bool serverEnd)
        : ChannelIF(s), wire(std::move(wire)), serverEnd(serverEnd) {}

    // Without a peer there, a server's connect finds none (and stays
    // unconnected), a client's fails.
    bool connect() override {
        if (!peerThere)
            return isServer();
        connected() = true;
        return true;
    }
    bool stop() override {
        ++stops;
        connected() = false;
        return true;
    }
    bool initServer() override { return true; }
    bool initClient() override { return connect(); }
    bool isRecvReady() override { return isConnected() && !inbox().empty(); }
    bool isSendReady() override { return true; }
    bool hasPendingReceive() const override { return !const_cast<ChannelFake*>(this)->inbox().empty(); }
    ZOKResult receive(MessagePtr& out, bool) override {
        if (!isConnected())
            return ZOKResult::NotConfigured;
        if (inbox().empty())
            return ZOKResult::TryAgain;
        ChannelFakeWire::Frame f = inbox().front();
        inbox().pop_front();
        uint16_t key = FrameCodec::readHeader(f.data()).key;
        return Message::create(key, f.size() - 4, f.data() + 4, out);
    }
    ZOKResult sendMessage(const MessagePtr& m) override {
        if (!isConnected())
            return ZOKResult::NotConfigured;
        if (sendResult != ZOKResult::Ok && (sendResultKey < 0 || m->getKey() == sendResultKey)) {
            ++refusedSends;
            return sendResult;
        }
        ChannelFakeWire::Frame f(m->getBuffer(), m->getBuffer() + m->getSize());
        (serverEnd ? wire->sentByServer : wire->sentByClient).push_back(f);
        (serverEnd ? wire->toClient : wire->toServer).push_back(f);
        return ZOKResult::Ok;
    }
    bool isConnected() override { return connected(); }
    bool admitsPeers() const override { return admits; }
    // Admitting its peers, it gives the manager the handshake a test hands it.
    bool takeHandshake(std::optional<ServerHandshake>& out) override {
        if (!admits || !handed)
            return false;
        out = std::move(handed);
        handed.reset();
        return true;
    }
    int getWaitDescriptor() const override { return waitDescriptor; }
    int getSendWaitDescriptor() const override { return sendWaitDescriptor >= 0 ? sendWaitDescriptor : waitDescriptor; }
    bool hasPendingSend() const override { return pendingSend; }
    // Lending the adapter writer, when lends is set: the adapter it writes
    // into now (null: none lent), each call's, and a packet written through
    // it as the channel's own thread would.
    bool lendAdapter(AdapterWriter* w) override {
        if (!lends)
            return false;
        writer = w;
        lent = w ? &w->getTun() : nullptr;
        lendCalls.push_back(lent);
        return true;
    }
    ZOKResult writeThroughLent(const std::vector<uint8_t>& packet) {
        if (writer == nullptr)
            return ZOKResult::Null;
        AdapterWriter::Run run(*writer);
        return run.write(packet.data(), static_cast<uint16_t>(packet.size()));
    }
    void tend(bool woken) override {
        heldLog.flush();
        if (woken)
            ++tendsWoken;
    }
    int64_t dueMs() const override { return heldLog.msUntilDue(); }
    int getTendDescriptor() const override { return tendDescriptor; }

    // Lines a test has the channel hold back, as a peer's storm would.
    LogLimiter heldLog{"[fake channel] ", 2, 300};
    bool lends = false;
    AdapterWriter* writer = nullptr;
    TunIF* lent = nullptr;
    std::vector<TunIF*> lendCalls;

    int stops = 0;
    int waitDescriptor = -1;                // what the run loop waits on; -1: none
    int sendWaitDescriptor = -1;            // for room to send, when another than waitDescriptor
    bool pendingSend = false;               // part of a frame waits to be sent
    ZOKResult sendResult = ZOKResult::Ok;   // what sendMessage answers when not Ok
    int sendResultKey = -1;                 // the key of the messages it answers so; -1: every key
    int refusedSends = 0;                   // messages answered so
    bool peerThere = true;                  // a connect finds a peer
    bool admits = false;                    // it runs its peers' handshakes itself
    std::optional<ServerHandshake> handed;  // the handshake of the peer it gives next, when admitting
    int tendDescriptor = -1;                // the channel's own descriptor; -1: none
    int tendsWoken = 0;                     // tend calls with work to look at

private:
    bool& connected() { return serverEnd ? wire->serverConnected : wire->clientConnected; }
    std::deque<ChannelFakeWire::Frame>& inbox() { return serverEnd ? wire->toServer : wire->toClient; }
    std::shared_ptr<ChannelFakeWire> wire;
    bool serverEnd;  // the wire's end this channel takes
};
