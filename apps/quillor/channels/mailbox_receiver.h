// MailboxReceiver: takes the frames of a mailbox on a thread of its own,
// waiting in the driver's transfer, so an idle tunnel costs no polling and a
// frame is taken the moment it arrives. The receive FIFO is read as the
// stream of words it is: a transfer may take the rest of one frame and as
// much of the next ones as already waits (a look that moves nothing when
// less is there), so a busy link costs about one transfer per run of frames
// instead of two per frame. Frames wait, as messages, in a ring for the run
// loop; its pacing wait watches the receiver's descriptor (readable while
// frames wait), set once per run of frames. An IP frame whose packet gives
// itself another length than the frame's header is counted, logged (the
// first of a second, then a count, through a LogLimiter) and dropped; where
// an IP frame begins inside it, reading goes on there (a lying length word
// does not swallow the frames after it).
// A failure (the card refused a transfer, a frame broke off) is queued after
// the frames before it and ends receiving until the next start. While the
// tunnel's adapter writer is lent to it, the receiver writes "IP" frames into
// the adapter itself (AdapterWriter says when and why), and only the others
// wait for the run loop. start, stop and setAdapter come from one owner
// thread; take, hasPending and descriptor from the run loop. The mailbox must have its transfer hooks (else frames are
// taken one at a time) and outlive the receiver; no one else may receive from it while it runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "adapter_writer.h"
#include "frame_hand_off.h"
#include "log_limiter.h"
#include "mailbox.h"

class MailboxReceiver {
public:
    explicit MailboxReceiver(Mailbox& mailbox, size_t capacity = kDefaultCapacity);
    ~MailboxReceiver();
    MailboxReceiver(const MailboxReceiver&) = delete;
    MailboxReceiver& operator=(const MailboxReceiver&) = delete;

    // Drops what is still queued and starts receiving; false when the
    // system cannot make the thread now (a task limit): the receiver is
    // then stopped, and startFailure says why.
    bool start();
    // The system's text for the last start that failed.
    const std::string& startFailure() const { return failure; }
    // Ends receiving at once: a transfer that waits for the card is woken
    // (ThreadWake), one that moves words ends first.
    void stop();
    bool isRunning() const { return thread.joinable(); }
    // Set from the moment a stop begins until the next start: a transfer
    // that fails meanwhile was woken by the stop, not refused by the card.
    bool isStopping() const { return stopRequested.load(); }

    // The oldest received frame, or the failure that ended receiving; TryAgain
    // while nothing waits.
    ZOKResult take(MessagePtr& out);
    bool hasPending() const;
    // Readable while something waits to be taken; -1 when the system could
    // not make it.
    int descriptor() const { return handOff.descriptor(); }
    // Frames dropped because their bytes were not what their key says.
    uint64_t badFrames() const { return bad.load(); }

    // "IP" frames from now on go into the adapter through this writer, from
    // the receiver's thread (the adapter's sendsFromAnyThread must be true);
    // null takes it back, returning once no frame is being written.
    void setAdapter(AdapterWriter* writer);

    // Frames held before the receiver waits for room.
    static constexpr size_t kDefaultCapacity = 256;
    // Longest wait of one transfer for a frame to begin, milliseconds. A stop
    // ends it at once; an idle receiver wakes only this often.
    static constexpr uint32_t kWaitSliceMs = 60000;
    // The same without the transfer hooks, where the receiver polls Status.
    static constexpr uint32_t kPollSliceMs = 100;
    // FIFO words held at most: two of the largest frames.
    static constexpr size_t kStreamWords = 2 * (Message::kHeaderSize + Message::kMaxPayload + 3) / 4;

private:
    using Item = FrameHandOff::Item;
    // Why a frame was dropped, for the log.
    struct BadFrame {
        uint16_t length = 0;
        size_t packetLength = 0;
        bool found = false;  // the next frame was found inside it
    };

    void run();
    void runFrames();
    // The whole frames from word `begin` on into `batch` (or, the "IP" ones,
    // into the adapter when a run is given); `begin` moves past them. A
    // header no frame can have: its failure, else Ok. adapterLock held.
    ZOKResult takeWhole(size_t& begin, size_t end, std::vector<Item>& batch, AdapterWriter::Run* toAdapter);
    // Hands the items to the run loop, waiting for room; false once stopping.
    bool deliver(std::vector<Item>& items);
    void noteBad(const BadFrame& frame);

    Mailbox& mailbox;
    FrameHandOff handOff;
    std::mutex lock;
    bool finished = false;  // the thread has done its last transfer
    std::condition_variable done;
    std::atomic<bool> stopRequested{false};
    std::vector<uint8_t> stream;  // words of the FIFO taken and not yet handed on
    std::atomic<uint64_t> bad{0};
    std::mutex adapterLock;  // held by the receiver while it takes frames
    AdapterWriter* writer = nullptr;
    LogLimiter badLog{"Mailbox: ", 1};  // the receiving thread's
    std::string failure;                // why the last start failed
    std::thread thread;
};
