#include "tun_session.h"

#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <tuple>

#include "tcp_segmenter.h"
#include "tun_log.h"

namespace {

constexpr size_t kHeaderSize = sizeof(VnetHeader);
// Buffer classes: a packet of an ordinary link, and the largest packet with
// the virtio header in front.
constexpr uint32_t kSmallBuffer = 2048;
constexpr uint32_t kLargeBuffer = kHeaderSize + WINTUN_MAX_IP_PACKET_SIZE;
// Freed buffers kept for reuse: enough for the packets cut from a few large
// segments, and for a few large packets.
constexpr size_t kSpareSmall = 1024;
constexpr size_t kSpareLarge = 16;
// Reads of malformed packets in a row before a receive gives up for now.
constexpr int kReadsPerReceive = 8;
// A burst comes through the send call one packet at a time (a run the
// caller took from a socket or a card). While its packets keep coming, each
// within kGatherGapNs of the one before, the writer waits for them, at most
// kGatherMostNs in all, so that they go down joined in fewer, larger writes;
// fewer writes also mean fewer acknowledgements from the stack that takes
// them. A packet that comes after a quiet spell of at least kQuietNs since
// the last one sent starts no gathering: it is written at once by the thread
// that sends it, and the packets that follow it closely form the next run.
// So a lone packet never waits for a burst that does not come.
constexpr auto kGatherGapNs = std::chrono::nanoseconds(5000);
constexpr auto kGatherMostNs = std::chrono::nanoseconds(80000);
constexpr int64_t kQuietNs = 200000;

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A pause of the spinning thread (it gives the sibling hardware thread room).
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

TunSession::TunSession(std::shared_ptr<TunDevice> device, uint32_t capacity)
    : device(std::move(device)), capacity(capacity) {}

TunSession::~TunSession() {
    if (writer.joinable()) {
        {
            std::lock_guard<std::mutex> hold(sendLock);
            stopping = true;
        }
        wake.notify_all();
        writer.join();
    }
    for (int fd : {waitFd, readyEvent}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // An interface deleted meanwhile has nothing left to take down.
    int error = device->checkGone() ? 0 : device->setUp(false);
    if (error != 0) {
        TunLog::writeError(L"Taking " + TunLog::widen(device->interfaceName()) + L" down failed", error);
    }
    device->releaseSession();
}

bool TunSession::isValidCapacity(uint32_t capacity) {
    return capacity >= WINTUN_MIN_RING_CAPACITY && capacity <= WINTUN_MAX_RING_CAPACITY &&
           (capacity & (capacity - 1)) == 0;
}

int TunSession::start() {
    if (device->checkGone()) {
        return ENODEV;
    }
    readyEvent = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    waitFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (readyEvent < 0 || waitFd < 0) {
        return errno;
    }
    for (int fd : {device->descriptor(), readyEvent}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (::epoll_ctl(waitFd, EPOLL_CTL_ADD, fd, &event) != 0) {
            return errno;
        }
    }
    try {
        writer = std::thread(&TunSession::writerLoop, this);
    } catch (const std::system_error& e) {
        return e.code().value();
    }
    int error = device->disableIpv6();
    if (error == 0) {
        error = device->setUp(true);
    }
    return error;
}

TunSession::Packet TunSession::Side::take(uint32_t size) {
    Packet packet;
    packet.large = size > kSmallBuffer;
    auto& spare = packet.large ? spareLarge : spareSmall;
    if (spare.empty()) {
        packet.storage = std::make_unique_for_overwrite<uint8_t[]>(packet.large ? kLargeBuffer : kSmallBuffer);
    } else {
        packet.storage = std::move(spare.back());
        spare.pop_back();
    }
    packet.bytes = packet.storage.get();
    packet.size = size;
    return packet;
}

void TunSession::Side::recycle(std::unique_ptr<uint8_t[]> storage, bool large) {
    auto& spare = large ? spareLarge : spareSmall;
    if (spare.size() < (large ? kSpareLarge : kSpareSmall)) {
        spare.push_back(std::move(storage));
    }
}

void TunSession::Side::recycle(Packet& packet) { recycle(std::move(packet.storage), packet.large); }

bool TunSession::Side::forget(const uint8_t* packet, Packet& taken) {
    auto found = outstanding.find(packet);
    if (found == outstanding.end()) {
        return false;
    }
    taken = std::move(found->second);
    outstanding.erase(found);
    return true;
}

bool TunSession::hold(uint64_t bytes) {
    uint64_t held = bytesHeld.load();
    do {
        if (held + bytes > capacity) {
            return false;
        }
    } while (!bytesHeld.compare_exchange_weak(held, held + bytes));
    return true;
}

void TunSession::signalReady(bool on) {
    if (on == readySignalled) {
        return;
    }
    uint64_t value = 1;
    ssize_t done = on ? ::write(readyEvent, &value, sizeof value) : ::read(readyEvent, &value, sizeof value);
    readySignalled = on && done == sizeof value;
}

bool TunSession::readDevice(int& error) {
    // The packet's size is not known before the read: a large buffer, its
    // largest packet counted as held until the read tells.
    if (!hold(WINTUN_MAX_IP_PACKET_SIZE)) {
        error = ENOBUFS;
        return false;
    }
    Packet buffer = received.take(WINTUN_MAX_IP_PACKET_SIZE);
    ssize_t count;
    do {
        count = ::read(device->descriptor(), buffer.storage.get(), kLargeBuffer);
    } while (count < 0 && errno == EINTR);
    letGo(WINTUN_MAX_IP_PACKET_SIZE);
    if (count <= 0) {
        // A read of nothing hands out nothing.
        error = count < 0 ? errno : EAGAIN;
        received.recycle(buffer);
        // The interface deleted: its descriptor stays readable (as an
        // error) and every read fails, now and for ever.
        if (error != EAGAIN && device->checkGone()) {
            error = ENODEV;
        }
        return false;
    }
    buffer.size = 0;
    VnetHeader header{};
    if (static_cast<size_t>(count) <= kHeaderSize) {
        received.recycle(buffer);
        return true;  // nothing behind the header: read again
    }
    std::memcpy(&header, buffer.storage.get(), kHeaderSize);
    uint8_t* packet = buffer.storage.get() + kHeaderSize;
    const size_t length = static_cast<size_t>(count) - kHeaderSize;

    // Whole where it lies.
    auto keepWhole = [&](size_t size) {
        if (!hold(size)) {
            // As a full ring would: the packet is lost (TCP sends it again).
            received.recycle(buffer);
            error = ENOBUFS;
            return false;
        }
        buffer.bytes = packet;
        buffer.size = static_cast<uint32_t>(size);
        ready.push_back(std::move(buffer));
        return true;
    };
    TcpSegmenter::Result result;
    if (!TcpSegmenter::needsSegmentation(header)) {
        result = TcpSegmenter::finishChecksum(header, packet, length);
        if (result == TcpSegmenter::Result::Ok) {
            return keepWhole(length);
        }
    } else {
        TcpSegmenter::Plan plan;
        result = TcpSegmenter::plan(header, packet, length, plan);
        if (result == TcpSegmenter::Result::Ok) {
            if (!hold(plan.totalBytes)) {
                received.recycle(buffer);
                error = ENOBUFS;
                return false;
            }
            for (size_t i = 0; i < plan.count; ++i) {
                Packet segment = received.take(static_cast<uint32_t>(TcpSegmenter::segmentSize(plan, i)));
                TcpSegmenter::writeSegment(plan, packet, i, segment.bytes);
                ready.push_back(std::move(segment));
            }
            received.recycle(buffer);
            return true;
        }
    }
    if (receiveDrops++ == 0) {
        TunLog::write(WINTUN_LOG_WARN,
                      L"Dropped a " + std::to_wstring(length) + L"-byte packet from " +
                          TunLog::widen(device->interfaceName()) +
                          (result == TcpSegmenter::Result::Unsupported ? L": unsupported segmentation"
                                                                       : L": malformed offload header"));
    }
    received.recycle(buffer);
    return true;
}

uint8_t* TunSession::receive(uint32_t* size, int& error) {
    // Only the receiving side waits here, also while a read runs.
    std::lock_guard<std::mutex> hold(receiveLock);
    for (int reads = 0; ready.empty(); ++reads) {
        if (reads == kReadsPerReceive) {
            error = EAGAIN;
            return nullptr;
        }
        if (!readDevice(error)) {
            return nullptr;
        }
    }
    Packet packet = std::move(ready.front());
    ready.pop_front();
    signalReady(!ready.empty());
    uint8_t* bytes = packet.bytes;
    *size = packet.size;
    received.outstanding.emplace(bytes, std::move(packet));
    return bytes;
}

void TunSession::releaseReceived(const uint8_t* packet) {
    std::lock_guard<std::mutex> hold(receiveLock);
    Packet taken;
    if (received.forget(packet, taken)) {
        letGo(taken.size);
        received.recycle(taken);
    }
}

uint8_t* TunSession::allocateSend(uint32_t size, int& error) {
    if (size == 0 || size > WINTUN_MAX_IP_PACKET_SIZE) {
        error = EINVAL;
        return nullptr;
    }
    if (device->isGone()) {
        error = ENODEV;
        return nullptr;
    }
    if (!hold(size)) {
        error = ENOBUFS;
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(sendLock);
    Packet packet = sent.take(size);
    uint8_t* bytes = packet.bytes;
    sent.outstanding.emplace(bytes, std::move(packet));
    return bytes;
}

void TunSession::send(const uint8_t* packet) {
    std::unique_lock<std::mutex> hold(sendLock);
    Packet taken;
    if (!sent.forget(packet, taken)) {
        return;
    }
    const bool candidate = TcpCoalescer::isCandidate(taken.bytes, taken.size);
    const int64_t now = steadyNowNs();
    const bool quiet = now - lastSendNs >= kQuietNs;
    lastSendNs = now;
    if (!writing && pending.empty() && (!candidate || quiet)) {
        // Nothing to join it with (or no burst under way) and nothing ahead
        // of it: no detour through the writer (a ping's round trip, or a
        // lone segment's, pays no thread hand-over and no wait).
        writing = true;
        hold.unlock();
        VnetHeader header{};
        iovec iov[2] = {{&header, sizeof header}, {taken.bytes, taken.size}};
        writeVector(iov, 2);
        letGo(taken.size);
        const int64_t done = steadyNowNs();
        hold.lock();
        writing = false;
        // The quiet spell counts from the end of the write: packets that
        // queued up behind it are the burst's.
        lastSendNs = std::max(lastSendNs, done);
        sent.recycle(taken);
        if (!pending.empty()) {
            wake.notify_one();
        }
        return;
    }
    if (candidate) {
        taken.checksum = TcpCoalescer::verify(taken.bytes, taken.size);
    }
    pending.push_back(std::move(taken));
    pendingCount.store(pending.size(), std::memory_order_release);
    if (!writing && pending.size() == 1) {
        wake.notify_one();
    }
}

void TunSession::writerLoop() {
    // Signals are the caller's threads' business (a handler there ends their
    // waits); the writer never takes one.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::vector<Packet> run;
    std::unique_lock<std::mutex> hold(sendLock);
    for (;;) {
        wake.wait(hold, [this] { return (!pending.empty() && !writing) || (stopping && !writing); });
        if (pending.empty()) {
            return;  // stopping, and everything is written
        }
        gatherBurst(hold);
        run.swap(pending);
        pendingCount.store(0, std::memory_order_relaxed);
        writing = true;
        hold.unlock();
        writeRun(run);
        uint64_t freedBytes = 0;
        for (Packet& packet : run) {
            freedBytes += packet.size;
        }
        letGo(freedBytes);
        hold.lock();
        // The buffers go back in bulk, for the next packets to be sent.
        for (Packet& packet : run) {
            sent.recycle(packet);
        }
        run.clear();
        writing = false;
    }
}

void TunSession::gatherBurst(std::unique_lock<std::mutex>& hold) {
    // The senders are not held up meanwhile: the writer watches the count of
    // packets pending without the lock, and takes it again once the burst ends.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + kGatherMostNs;
    size_t seen = pending.size();
    hold.unlock();
    for (;;) {
        const Clock::time_point gapEnd = std::min(Clock::now() + kGatherGapNs, end);
        do {
            for (int i = 0; i < 16; ++i) {
                relax();
            }
            // A sender that shares this processor runs meanwhile.
            std::this_thread::yield();
        } while (Clock::now() < gapEnd);
        const size_t now = pendingCount.load(std::memory_order_acquire);
        if (now == seen || Clock::now() >= end) {
            break;
        }
        seen = now;
    }
    hold.lock();
}

void TunSession::writeRun(std::vector<Packet>& run) {
    coalescer.clear();
    for (Packet& packet : run) {
        coalescer.add(packet.bytes, packet.size, packet.checksum);
    }
    VnetHeader header;
    iovec iov[TcpCoalescer::kMaxIovecs];
    for (size_t g = 0; g < coalescer.groupCount(); ++g) {
        size_t count = coalescer.prepare(g, header, iov);
        writeVector(iov, count);
    }
}

void TunSession::writeVector(const iovec* iov, size_t count) {
    ssize_t written;
    do {
        written = ::writev(device->descriptor(), iov, static_cast<int>(count));
    } while (written < 0 && errno == EINTR);
    // Counted under no lock: only one thread writes at a time.
    if (written < 0) {
        int error = errno;
        // A write to an interface deleted meanwhile: the device says so once.
        if (writeFailures++ == 0 && !device->checkGone()) {
            TunLog::writeError(L"Writing a packet to " + TunLog::widen(device->interfaceName()) + L" failed", error);
        }
    } else {
        writeFailures = 0;
    }
}
