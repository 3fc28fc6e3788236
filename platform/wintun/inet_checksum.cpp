#include "inet_checksum.h"

#include <cstring>

uint64_t InetChecksum::add(uint64_t sum, const uint8_t* data, size_t length) {
    // 32-bit halves of 64-bit words into a 64-bit sum: no carry is lost
    // before 2^32 additions, far beyond any packet.
    while (length >= 32) {
        uint64_t w[4];
        std::memcpy(w, data, sizeof w);
        sum += (w[0] & 0xFFFFFFFFu) + (w[0] >> 32) + (w[1] & 0xFFFFFFFFu) + (w[1] >> 32);
        sum += (w[2] & 0xFFFFFFFFu) + (w[2] >> 32) + (w[3] & 0xFFFFFFFFu) + (w[3] >> 32);
        data += 32;
        length -= 32;
    }
    while (length >= 8) {
        uint64_t w;
        std::memcpy(&w, data, sizeof w);
        sum += (w & 0xFFFFFFFFu) + (w >> 32);
        data += 8;
        length -= 8;
    }
    while (length >= 2) {
        uint16_t w;
        std::memcpy(&w, data, sizeof w);
        sum += w;
        data += 2;
        length -= 2;
    }
    if (length != 0) {
        const uint8_t last[2] = {data[0], 0};
        uint16_t w;
        std::memcpy(&w, last, sizeof w);
        sum += w;
    }
    return sum;
}

uint16_t InetChecksum::fold(uint64_t sum) {
    while ((sum >> 16) != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<uint16_t>(sum);
}

uint64_t InetChecksum::pseudoHeader(const uint8_t* ipHeader, uint8_t protocol, uint16_t length) {
    const uint8_t tail[4] = {0, protocol, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    uint64_t sum = add(0, ipHeader + 12, 8);
    return add(sum, tail, sizeof tail);
}

uint16_t InetChecksum::load(const uint8_t* field) {
    uint16_t value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

void InetChecksum::store(uint8_t* field, uint16_t value) { std::memcpy(field, &value, sizeof value); }

void InetChecksum::setIpv4HeaderChecksum(uint8_t* header) {
    const size_t length = (header[0] & 0x0Fu) * 4u;
    header[10] = header[11] = 0;
    store(header + 10, static_cast<uint16_t>(~fold(add(0, header, length))));
}

bool InetChecksum::ipv4HeaderValid(const uint8_t* header) {
    return fold(add(0, header, (header[0] & 0x0Fu) * 4u)) == 0xFFFF;
}
