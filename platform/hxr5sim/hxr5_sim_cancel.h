// HXR5SimCancel: a stop, raised once from any thread or a signal handler,
// that ends at once the waits that watch it: the socket waits it is handed,
// and the card's FIFO waits of a thread while a Watch of it lives there
// (they fail with EINTR, as a driver's wait that a signal ends). So a thread
// that waits for a card or a peer wakes for its work or its stop, and for
// nothing else. Linux code in linux/.
#pragma once

#include <atomic>
#include <cstdint>

class HXR5SimCancel {
public:
    HXR5SimCancel();
    ~HXR5SimCancel();
    HXR5SimCancel(const HXR5SimCancel&) = delete;
    HXR5SimCancel& operator=(const HXR5SimCancel&) = delete;

    // Raised it stays; safe in a signal handler.
    void Raise();
    bool IsRaised() const { return word.load() != 0; }
    // Readable once raised; -1 when the system could not make it (the
    // socket waits then look at the stop ten times a second).
    int Descriptor() const { return fd; }
    // The word a FIFO wait watches besides the FIFO's: 0 until raised.
    const std::atomic<uint32_t>& Word() const { return word; }

    // Waits until one of the two (b may be null) is raised.
    static void WaitForEither(const HXR5SimCancel& a, const HXR5SimCancel* b);

    // While it lives, the FIFO waits of the thread that made it also end
    // when `cancel` is raised. One per thread at a time (an inner one
    // replaces the outer one until it ends).
    class Watch {
    public:
        explicit Watch(const HXR5SimCancel& cancel);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        const HXR5SimCancel* outer;
    };
    // The stop the calling thread's FIFO waits watch; null when none.
    static const HXR5SimCancel* Watched();

private:
    std::atomic<uint32_t> word{0};
    int fd = -1;
};
