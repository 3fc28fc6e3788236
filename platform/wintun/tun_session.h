// TunSession: moves packets between the caller and one TunDevice while the
// interface is up. Packets handed out stay valid until released or sent;
// together with those waiting to be written they hold at most the session's
// capacity in bytes.
// Receiving: one read may bring a large TCP segment, which is cut into the
// packets it stands for and handed out one by one; the read-wait descriptor
// is readable while the device or those packets wait. Sending: a writer
// thread of the session writes what was sent, joining consecutive segments
// of a TCP flow into one write that the kernel takes as a whole (it waits a
// moment while a burst's packets keep coming, to join more); a packet
// that joins nothing goes down at once from the sending thread while the
// writer is idle, and so does one that comes after a quiet spell (a lone
// packet waits for no burst). Receiving and sending each have a lock of their own, so
// one thread may receive while another sends. Thread-safe; the session must
// not be used after WintunEndSession.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "tcp_coalescer.h"
#include "tun_device.h"

class TunSession {
public:
    // The device must have been claimed for this session.
    TunSession(std::shared_ptr<TunDevice> device, uint32_t capacity);
    // Writes what is still waiting, takes the interface down and gives the
    // device's session claim back.
    ~TunSession();
    TunSession(const TunSession&) = delete;
    TunSession& operator=(const TunSession&) = delete;

    // Valid capacity: a power of two between the ring limits of zoktun.h.
    static bool isValidCapacity(uint32_t capacity);

    // Read-wait descriptor and writer, IPv6 address generation off, link up;
    // 0 or an errno.
    int start();

    int readDescriptor() const { return waitFd; }
    // Failures with ENODEV once the interface is gone (TunDevice::checkGone):
    // receive when a read found it, allocateSend once a read or write has,
    // start when it is gone already.
    uint8_t* receive(uint32_t* size, int& error);
    void releaseReceived(const uint8_t* packet);
    uint8_t* allocateSend(uint32_t size, int& error);
    void send(const uint8_t* packet);

private:
    struct Packet {
        std::unique_ptr<uint8_t[]> storage;
        uint8_t* bytes = nullptr;  // the packet within storage
        uint32_t size = 0;
        bool large = false;  // storage of kLargeBuffer bytes, else kSmallBuffer
        // A packet sent that could join others: whether its TCP checksum
        // holds, summed by the sending thread while its bytes are fresh.
        TcpCoalescer::Checksum checksum = TcpCoalescer::Checksum::Unknown;
    };
    // The packets of one direction that the caller holds, and the buffers
    // freed for reuse; each direction has its own, under its own lock, so
    // that receiving and sending never wait for each other.
    struct Side {
        // The map's nodes come from a pool of the side's own, so a packet
        // handed out and given back allocates nothing once the pool holds
        // enough of them (declared first, the pool outlives the map).
        std::pmr::unsynchronized_pool_resource nodes;
        std::pmr::unordered_map<const uint8_t*, Packet> outstanding{&nodes};
        std::vector<std::unique_ptr<uint8_t[]>> spareSmall;
        std::vector<std::unique_ptr<uint8_t[]>> spareLarge;

        // A packet of size bytes (at most WINTUN_MAX_IP_PACKET_SIZE) in a
        // buffer of the fitting class, reusing a freed one.
        Packet take(uint32_t size);
        // Keeps a packet's buffer for reuse (up to the spare limits).
        void recycle(Packet& packet);
        void recycle(std::unique_ptr<uint8_t[]> storage, bool large);
        // Removes a handed-out packet; false when the pointer is not one.
        bool forget(const uint8_t* packet, Packet& taken);
    };

    // Counts bytes as held when they fit the capacity; false otherwise.
    bool hold(uint64_t bytes);
    void letGo(uint64_t bytes) { bytesHeld.fetch_sub(bytes); }
    // One read from the device into ready; false when nothing came (error
    // set). receiveLock held.
    bool readDevice(int& error);
    // Keeps the wait descriptor readable exactly while ready holds packets.
    // receiveLock held.
    void signalReady(bool on);

    void writerLoop();
    // Waits, sendLock given up meanwhile, while more packets of a burst keep
    // coming (at most a moment); sendLock held on entry and on return.
    void gatherBurst(std::unique_lock<std::mutex>& hold);
    void writeRun(std::vector<Packet>& run);
    void writeVector(const iovec* iov, size_t count);

    std::shared_ptr<TunDevice> device;
    const uint32_t capacity;
    // Bytes of the packets handed out, ready or waiting to be written.
    std::atomic<uint64_t> bytesHeld{0};

    // Receiving.
    alignas(64) std::mutex receiveLock;
    Side received;
    // Packets cut from a large segment, not yet handed out (its blocks,
    // too, from a pool of their own).
    std::pmr::unsynchronized_pool_resource readyBlocks;
    std::pmr::deque<Packet> ready{&readyBlocks};
    // Readable while the device or ready has packets: an epoll set of the
    // device and readyEvent (an eventfd set while ready is not empty).
    int waitFd = -1;
    int readyEvent = -1;
    bool readySignalled = false;
    // Received packets dropped as malformed or unsupported (the first is logged).
    uint64_t receiveDrops = 0;

    // Sending.
    alignas(64) std::mutex sendLock;
    Side sent;
    std::thread writer;
    std::condition_variable wake;
    std::vector<Packet> pending;  // sent, not yet written
    // pending's size, for the writer's look while it gathers a burst (without the lock).
    std::atomic<size_t> pendingCount{0};
    bool writing = false;  // the writer (or a sender) is writing now
    // Steady clock of the last packet sent (of the end of its write when the
    // sender wrote it): a packet after a quiet spell goes down at once.
    int64_t lastSendNs = INT64_MIN / 2;
    bool stopping = false;
    TcpCoalescer coalescer;  // the writer's
    // Failed writes since the last one that worked (only the first is logged).
    uint64_t writeFailures = 0;
};
