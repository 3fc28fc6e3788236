// HXR5SimBridge: joins a card's far side to one TCP connection that speaks
// the tunnel's frame format (u16 key, u16 payload length, payload,
// little-endian), so that a peer over TCP acts as the card's other
// endpoint: every frame the host sends through the mailbox goes out on the
// connection whole, every frame that comes in goes to the host's receive
// FIFO whole. A frame announcing more than the largest payload ends the
// connection. Carry runs on the caller's thread plus one of its own; each
// waits for its side (words from the host, bytes from the peer, room) and
// wakes for that, for the other side's end or for a stop, and for nothing
// else.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "hxr5_sim_cancel.h"
#include "hxr5_sim_card.h"
#include "hxr5_sim_socket.h"

class HXR5SimBridge {
public:
    explicit HXR5SimBridge(std::shared_ptr<HXR5SimCard> card) : card(std::move(card)) {}

    // Carries frames both ways until the peer closes (0), a bad frame comes
    // (EPROTO), the card is removed (ENODEV), Stop is called (EINTR) or the
    // connection fails (its error number).
    int Carry(HXR5SimSocket& connection);
    // Ends Carry at once; from any thread.
    void Stop() {
        stopping.store(true);
        ended.Raise();
    }
    bool IsStopping() const { return stopping.load(); }
    // Raised once Carry ends (or is stopped): for a caller that waits for it.
    const HXR5SimCancel& Ended() const { return ended; }

    uint64_t FramesToHost() const { return toHost.load(); }
    uint64_t FramesFromHost() const { return fromHost.load(); }

private:
    int FromPeer(HXR5SimSocket& connection);

    std::shared_ptr<HXR5SimCard> card;
    std::atomic<bool> stopping{false};
    // Raised when either side of the carry ends, or by Stop: ends the waits of both.
    HXR5SimCancel ended;
    std::atomic<uint64_t> toHost{0};
    std::atomic<uint64_t> fromHost{0};
};
