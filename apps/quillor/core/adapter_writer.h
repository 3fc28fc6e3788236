// AdapterWriter: the one way a received "IP" frame goes into a tunnel's
// adapter, with the record of what went, for the tunnel's meter.
//
// Which thread writes, and why, is decided in one place, the tunnel manager's
// lendTun. The run loop writes the IP frames it takes from its channel through
// the manager's writer. A channel that takes its frames on a thread of its own
// (the mailbox's receiver, which waits in the card's transfer; the TCP
// channel's receiving thread, which it starts while lent once frames come in
// runs, and ends after a quiet spell or at a control frame) is lent the
// writer while the tunnel runs and the adapter takes packets from any thread
// (TunIF::sendsFromAnyThread): that thread then writes, so a run of frames
// goes from the card or the connection into the adapter without a hand-over
// to the run loop, and the run loop's time goes to the other direction. A
// lone frame is better off with the run loop: the adapter's answer to it
// (a ping's reply) is there at once, and the same pass sends it back. The
// manager takes the writer back before the adapter's session closes, and the
// channel returns it only once its thread no longer writes. Frames the
// channel handed out before it was lent its writer may still be written by
// the run loop meanwhile: any thread may write, and takeWrites comes from the
// run loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "tun_if.h"
#include "zok_result.h"

// One frame written to an adapter, for the meter: when (steady clock) and
// the bytes of its frame.
struct AdapterWrite {
    int64_t timeNs = 0;
    uint32_t bytes = 0;
};

class AdapterWriter {
public:
    explicit AdapterWriter(TunIF& tun);
    AdapterWriter(const AdapterWriter&) = delete;
    AdapterWriter& operator=(const AdapterWriter&) = delete;

    // The frames of one take, written in order and counted at one time (the
    // meter keeps them as one entry). Used by one thread.
    class Run {
    public:
        explicit Run(AdapterWriter& writer) : writer(writer) {}
        // The run's writes go to the record.
        ~Run() { flush(); }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        // Writes one frame's packet; an empty one carries nothing. Ok when
        // the adapter took it.
        ZOKResult write(const uint8_t* packet, uint16_t length);

    private:
        // The writes held so far into the writer's record, under its lock
        // (once per run or per kHeld writes, not once per frame).
        void flush();

        static constexpr size_t kHeld = 64;
        AdapterWriter& writer;
        int64_t timeNs = 0;    // steady clock of the run's first write
        uint32_t held[kHeld];  // the bytes of the frames not yet recorded
        size_t heldCount = 0;
    };

    // The frames written since the last call, appended.
    void takeWrites(std::vector<AdapterWrite>& out);

    TunIF& getTun() const { return tun; }

    // Writes kept between two looks of the meter; beyond, they count into the last one.
    static constexpr size_t kMostWritesKept = 65536;

private:
    TunIF& tun;
    std::mutex lock;
    std::vector<AdapterWrite> writes;  // for takeWrites
};
