#include "tun_session.h"

#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

}  // namespace

TunSession::TunSession(std::shared_ptr<TunDevice> device, uint32_t capacity)
    : device(std::move(device)), capacity(capacity) {}

TunSession::~TunSession() {
    if (writer.joinable()) {
        {
            std::lock_guard<std::mutex> hold(lock);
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
    int error = device->setUp(false);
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

TunSession::Packet TunSession::take(uint32_t size) {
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
    bytesHeld += size;
    return packet;
}

void TunSession::recycle(Packet& packet) {
    bytesHeld -= packet.size;
    auto& spare = packet.large ? spareLarge : spareSmall;
    if (spare.size() < (packet.large ? kSpareLarge : kSpareSmall)) {
        spare.push_back(std::move(packet.storage));
    }
    packet.storage.reset();
}

bool TunSession::forget(const uint8_t* packet, Packet& taken) {
    auto found = outstanding.find(packet);
    if (found == outstanding.end()) {
        return false;
    }
    taken = std::move(found->second);
    outstanding.erase(found);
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
    // The packet's size is not known before the read: a large buffer.
    Packet buffer = take(WINTUN_MAX_IP_PACKET_SIZE);
    ssize_t count;
    do {
        count = ::read(device->descriptor(), buffer.storage.get(), kLargeBuffer);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        // A read of nothing hands out nothing.
        error = count < 0 ? errno : EAGAIN;
        recycle(buffer);
        return false;
    }
    // Held from here on: what it turns into.
    bytesHeld -= buffer.size;
    buffer.size = 0;
    VnetHeader header{};
    if (static_cast<size_t>(count) <= kHeaderSize) {
        recycle(buffer);
        return true;  // nothing behind the header: read again
    }
    std::memcpy(&header, buffer.storage.get(), kHeaderSize);
    uint8_t* packet = buffer.storage.get() + kHeaderSize;
    const size_t length = static_cast<size_t>(count) - kHeaderSize;

    TcpSegmenter::Result result;
    if (!TcpSegmenter::needsSegmentation(header)) {
        result = TcpSegmenter::finishChecksum(header, packet, length);
        if (result == TcpSegmenter::Result::Ok) {
            buffer.bytes = packet;
            buffer.size = static_cast<uint32_t>(length);
            bytesHeld += buffer.size;
            ready.push_back(std::move(buffer));
            return true;
        }
    } else {
        TcpSegmenter::Plan plan;
        result = TcpSegmenter::plan(header, packet, length, plan);
        if (result == TcpSegmenter::Result::Ok && bytesHeld + plan.totalBytes > capacity) {
            // As a full ring would: the packet is lost, TCP sends it again.
            recycle(buffer);
            error = ENOBUFS;
            return false;
        }
        if (result == TcpSegmenter::Result::Ok) {
            for (size_t i = 0; i < plan.count; ++i) {
                Packet segment = take(static_cast<uint32_t>(TcpSegmenter::segmentSize(plan, i)));
                TcpSegmenter::writeSegment(plan, packet, i, segment.bytes);
                ready.push_back(std::move(segment));
            }
            recycle(buffer);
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
    recycle(buffer);
    return true;
}

uint8_t* TunSession::receive(uint32_t* size, int& error) {
    std::lock_guard<std::mutex> hold(lock);
    for (int reads = 0; ready.empty(); ++reads) {
        if (reads == kReadsPerReceive) {
            error = EAGAIN;
            return nullptr;
        }
        if (bytesHeld + WINTUN_MAX_IP_PACKET_SIZE > capacity) {
            error = ENOBUFS;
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
    outstanding.emplace(bytes, std::move(packet));
    return bytes;
}

void TunSession::releaseReceived(const uint8_t* packet) {
    std::lock_guard<std::mutex> hold(lock);
    Packet taken;
    if (forget(packet, taken)) {
        recycle(taken);
    }
}

uint8_t* TunSession::allocateSend(uint32_t size, int& error) {
    std::lock_guard<std::mutex> hold(lock);
    if (size == 0 || size > WINTUN_MAX_IP_PACKET_SIZE) {
        error = EINVAL;
        return nullptr;
    }
    if (bytesHeld + size > capacity) {
        error = ENOBUFS;
        return nullptr;
    }
    Packet packet = take(size);
    uint8_t* bytes = packet.bytes;
    outstanding.emplace(bytes, std::move(packet));
    return bytes;
}

void TunSession::send(const uint8_t* packet) {
    std::unique_lock<std::mutex> hold(lock);
    Packet taken;
    if (!forget(packet, taken)) {
        return;
    }
    if (!writing && pending.empty() && !TcpCoalescer::isCandidate(taken.bytes, taken.size)) {
        // Nothing to join it with and nothing ahead of it: no detour through
        // the writer (a ping's round trip pays no thread hand-over).
        writing = true;
        hold.unlock();
        VnetHeader header{};
        iovec iov[2] = {{&header, sizeof header}, {taken.bytes, taken.size}};
        writeVector(iov, 2);
        hold.lock();
        writing = false;
        recycle(taken);
        if (!pending.empty()) {
            wake.notify_one();
        }
        return;
    }
    pending.push_back(std::move(taken));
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
    std::vector<std::unique_ptr<uint8_t[]>> freedSmall, freedLarge;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [this] { return (!pending.empty() && !writing) || (stopping && !writing); });
        if (pending.empty()) {
            return;  // stopping, and everything is written
        }
        run.swap(pending);
        writing = true;
        hold.unlock();
        writeRun(run);
        // The buffers are sorted out before the lock is taken again: the
        // sender waits for it only while they are handed back in bulk.
        freedSmall.clear();
        freedLarge.clear();
        uint64_t freedBytes = 0;
        for (Packet& packet : run) {
            freedBytes += packet.size;
            (packet.large ? freedLarge : freedSmall).push_back(std::move(packet.storage));
        }
        run.clear();
        hold.lock();
        bytesHeld -= freedBytes;
        for (auto [freed, spare, keep] :
             {std::tuple{&freedSmall, &spareSmall, kSpareSmall}, std::tuple{&freedLarge, &spareLarge, kSpareLarge}}) {
            const size_t room = keep > spare->size() ? keep - spare->size() : 0;
            const size_t moved = std::min(room, freed->size());
            spare->insert(spare->end(), std::make_move_iterator(freed->end() - static_cast<long>(moved)),
                          std::make_move_iterator(freed->end()));
            freed->resize(freed->size() - moved);
        }
        writing = false;
    }
}

void TunSession::writeRun(std::vector<Packet>& run) {
    coalescer.clear();
    for (Packet& packet : run) {
        coalescer.add(packet.bytes, packet.size);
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
        if (writeFailures++ == 0) {
            TunLog::writeError(L"Writing a packet to " + TunLog::widen(device->interfaceName()) + L" failed", error);
        }
    } else {
        writeFailures = 0;
    }
}
