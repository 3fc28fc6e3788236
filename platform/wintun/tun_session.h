// TunSession: moves packets between the caller and one TunDevice while the
// interface is up. Packets handed out stay valid until released or sent;
// together they may hold at most the session's capacity in bytes.
// Thread-safe; the session must not be used after WintunEndSession.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "tun_device.h"

class TunSession {
public:
    // The device must have been claimed for this session.
    TunSession(std::shared_ptr<TunDevice> device, uint32_t capacity);
    // Takes the interface down and gives the device's session claim back.
    ~TunSession();
    TunSession(const TunSession&) = delete;
    TunSession& operator=(const TunSession&) = delete;

    // Valid capacity: a power of two between the ring limits of zoktun.h.
    static bool isValidCapacity(uint32_t capacity);

    // IPv6 address generation off, link up; 0 or an errno.
    int start();

    int readDescriptor() const { return device->descriptor(); }
    uint8_t* receive(uint32_t* size, int& error);
    void releaseReceived(const uint8_t* packet);
    uint8_t* allocateSend(uint32_t size, int& error);
    void send(const uint8_t* packet);

private:
    struct Packet {
        std::unique_ptr<uint8_t[]> bytes;
        uint32_t size = 0;
    };

    // Takes a buffer of WINTUN_MAX_IP_PACKET_SIZE bytes, reusing freed ones.
    std::unique_ptr<uint8_t[]> takeBuffer();
    // Removes a handed-out packet; false when the pointer is not one.
    bool forget(const uint8_t* packet, Packet& taken);

    std::shared_ptr<TunDevice> device;
    const uint32_t capacity;
    std::mutex lock;
    // Bytes of the packets in outstanding; at most capacity.
    uint64_t bytesHeld = 0;
    std::unordered_map<const uint8_t*, Packet> outstanding;
    std::vector<std::unique_ptr<uint8_t[]>> spare;
    // Failed writes since the last one that worked (only the first is logged).
    uint64_t writeFailures = 0;
};
