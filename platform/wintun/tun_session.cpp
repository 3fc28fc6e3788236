#include "tun_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tun_log.h"

namespace {

// Freed buffers kept for reuse.
constexpr size_t kSpareBuffers = 8;

}  // namespace

TunSession::TunSession(std::shared_ptr<TunDevice> device, uint32_t capacity)
    : device(std::move(device)), capacity(capacity) {}

TunSession::~TunSession() {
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
    int error = device->disableIpv6();
    if (error == 0) {
        error = device->setUp(true);
    }
    return error;
}

std::unique_ptr<uint8_t[]> TunSession::takeBuffer() {
    if (spare.empty()) {
        return std::make_unique<uint8_t[]>(WINTUN_MAX_IP_PACKET_SIZE);
    }
    std::unique_ptr<uint8_t[]> buffer = std::move(spare.back());
    spare.pop_back();
    return buffer;
}

bool TunSession::forget(const uint8_t* packet, Packet& taken) {
    auto found = outstanding.find(packet);
    if (found == outstanding.end()) {
        return false;
    }
    taken = std::move(found->second);
    outstanding.erase(found);
    bytesHeld -= taken.size;
    return true;
}

uint8_t* TunSession::receive(uint32_t* size, int& error) {
    std::lock_guard<std::mutex> hold(lock);
    if (bytesHeld + WINTUN_MAX_IP_PACKET_SIZE > capacity) {
        error = ENOBUFS;
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> buffer = takeBuffer();
    ssize_t count;
    do {
        count = ::read(device->descriptor(), buffer.get(), WINTUN_MAX_IP_PACKET_SIZE);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        // A read of nothing hands out nothing.
        error = count < 0 ? errno : EAGAIN;
        spare.push_back(std::move(buffer));
        return nullptr;
    }
    uint8_t* packet = buffer.get();
    *size = static_cast<uint32_t>(count);
    bytesHeld += *size;
    outstanding.emplace(packet, Packet{std::move(buffer), *size});
    return packet;
}

void TunSession::releaseReceived(const uint8_t* packet) {
    std::lock_guard<std::mutex> hold(lock);
    Packet taken;
    if (forget(packet, taken) && spare.size() < kSpareBuffers) {
        spare.push_back(std::move(taken.bytes));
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
    std::unique_ptr<uint8_t[]> buffer = takeBuffer();
    uint8_t* packet = buffer.get();
    bytesHeld += size;
    outstanding.emplace(packet, Packet{std::move(buffer), size});
    return packet;
}

void TunSession::send(const uint8_t* packet) {
    std::lock_guard<std::mutex> hold(lock);
    Packet taken;
    if (!forget(packet, taken)) {
        return;
    }
    ssize_t count;
    do {
        count = ::write(device->descriptor(), taken.bytes.get(), taken.size);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        int error = errno;
        if (writeFailures++ == 0) {
            TunLog::writeError(L"Writing a packet to " + TunLog::widen(device->interfaceName()) + L" failed", error);
        }
    } else {
        writeFailures = 0;
    }
    if (spare.size() < kSpareBuffers) {
        spare.push_back(std::move(taken.bytes));
    }
}
