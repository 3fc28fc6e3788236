// ChannelIF: the transport of one tunnel, carrying whole Message frames
// between its two endpoints. A TunnelManager owns exactly one and drives it
// from the run-loop thread only; implementations never block that thread
// longer than their own bounded waits (a mailbox frame's wait for room), and
// a client's connect waits not at all: it goes on through later calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "adapter_writer.h"
#include "message.h"
#include "quillor_settings.h"
#include "server_handshake.h"
#include "zok_result.h"

class ChannelIF {
public:
    explicit ChannelIF(const QuillorSettings& settings);
    virtual ~ChannelIF();
    ChannelIF(const ChannelIF&) = delete;
    ChannelIF& operator=(const ChannelIF&) = delete;

    virtual bool connect() = 0;
    virtual bool stop() = 0;
    virtual bool initServer() = 0;
    virtual bool initClient() = 0;
    virtual bool isRecvReady() = 0;
    virtual bool isSendReady() = 0;
    // One whole frame into out; TryAgain while none is complete.
    virtual ZOKResult receive(MessagePtr& out, bool blocking) = 0;
    // A frame received, as receiveFrame gives it: its key and payload, which
    // lie in the channel's memory until the next receive or receiveFrame,
    // and the message it came in when the channel made one (else empty).
    struct Frame {
        uint16_t key = 0;
        uint16_t length = 0;  // payload bytes
        const uint8_t* payload = nullptr;
        MessagePtr message;
    };
    // The next whole frame, not blocking, with the results of receive; a
    // channel that takes frames from a buffer of its own gives them where
    // they lie, without a message. The base takes a message from receive.
    virtual ZOKResult receiveFrame(Frame& out);
    // Ok once the frame is committed to the transport (a transport may still
    // be finishing it); TryAgain when it could not be taken now.
    virtual ZOKResult sendMessage(const MessagePtr& message) = 0;
    // The frame of `key` whose payload is the `length` bytes at `payload`
    // (at most Message::kMaxPayload), with the results of sendMessage; the
    // bytes are not used once the call returns. The base builds the message
    // and sends it; a transport that puts frames together itself copies the
    // payload once, to where the frame leaves from.
    virtual ZOKResult sendFrame(uint16_t key, const uint8_t* payload, size_t length);
    virtual std::string getName() const;
    virtual bool isConnected() = 0;
    // A client's connect that is under way: connect began it and the
    // channel is not connected yet. Each further connect goes on with it
    // without waiting: true while it is under way or once it is made, false
    // once it failed or its time ran out (the channel then says why).
    // Meanwhile its end shows on the send wait descriptor (writable, or
    // readable with its error) within connectDueMs milliseconds.
    virtual bool isConnecting() const { return false; }
    virtual uint32_t connectDueMs() const { return 0; }
    virtual bool isServer() const;
    virtual void onSendTimeout() {}
    virtual void onRecvTimeout() {}

    // Platform descriptor whose readability means work for this channel's
    // connection (incoming data, a closed peer); -1 when none.
    virtual int getWaitDescriptor() const { return -1; }
    // Descriptor whose writability means room to send; the wait descriptor
    // unless the channel receives through a descriptor of another kind.
    virtual int getSendWaitDescriptor() const { return getWaitDescriptor(); }
    // True while a whole received frame waits in memory (no wait needed).
    virtual bool hasPendingReceive() const { return false; }
    // True while part of a frame still waits to be sent; the caller then
    // also waits for the descriptor to become writable and calls flush.
    virtual bool hasPendingSend() const { return false; }
    // Continues a frame that was only partly sent: Ok when nothing is left,
    // TryAgain while some remains, an error when the transport failed.
    virtual ZOKResult flush() { return ZOKResult::Ok; }
    // Between the two, frames sent may wait to leave together; the end sends
    // what the transport takes now (the rest as flush does). Ok, or the
    // transport's error.
    virtual void beginSendBatch() {}
    virtual ZOKResult endSendBatch() { return ZOKResult::Ok; }
    // The channel runs each peer's handshake itself, for every peer that
    // comes, side by side (a server's port): it gives the manager only a
    // connection whose handshake is complete, with that handshake
    // (takeHandshake), and a connect while it has one ends that one and
    // gives the next that has completed it, if any. It hands each peer the
    // configuration it is given (setConfiguration: "UpdateChannelConfig"'s
    // payload). Else the manager runs its peer's handshake.
    virtual bool admitsPeers() const { return false; }
    virtual void setConfiguration(const std::string& /*payload*/) {}
    // The handshake of the connection the last connect gave, taken into
    // `out`; false when there is none to take.
    virtual bool takeHandshake(std::optional<ServerHandshake>& /*out*/) { return false; }
    // A channel that receives on a thread of its own may write "IP" frames to
    // the tunnel's adapter from there, rather than hand them out through
    // receive (one thread hand-over less per run of frames): the manager lends
    // it its adapter writer while the tunnel runs (AdapterWriter says when and
    // why), and takes it back (null) before the adapter's session closes;
    // taking it back returns once the channel's thread no longer writes.
    // False: this channel hands every frame out through receive.
    virtual bool lendAdapter(AdapterWriter*) { return false; }
    // Where the other end is, for log lines ("at 10.0.0.2:40112", "at the
    // far side of card ..."); empty when the channel cannot tell.
    virtual std::string describePeer() const { return {}; }
    // Who the other end is, without what changes from one connection of the
    // same peer to the next (a TCP peer's source port): its address, the
    // card; empty when the channel cannot tell.
    virtual std::string peerAddress() const { return describePeer(); }
    // The channel's own work besides its connection: counts of held-back log
    // lines (a LogLimiter) whose period is over, even when nothing more
    // comes, deadlines of its own, and what its tend descriptor brought (a
    // server's newcomers). The manager calls tend at every step; `woken`
    // says that the descriptor was seen readable (or that the manager waits
    // for a peer), else only what is due is done. dueMs says in how many
    // milliseconds something is due (0: now; -1: nothing), so that the run
    // loop's wait ends in time for it.
    virtual void tend(bool /*woken*/) {}
    virtual int64_t dueMs() const { return -1; }
    // Descriptor whose readability means work for tend (-1: none); the run
    // loop's wait watches it in every state of the tunnel.
    virtual int getTendDescriptor() const { return -1; }

    AppMode getMode() const { return settings.mode; }

protected:
    QuillorSettings settings;
    std::string name;
};
