// The records of the kernel driver's DMA and mapping requests: a plain
// transfer (kind 5, also the engine-0 page locks and host-memory maps), a
// segmented transfer (kind 13), a peer-to-peer transfer between two cards
// (kind 19) with the caller's CHANNEL_P2P_STRUCT, and the mapping of a card
// area into the process (kind 2). Plain data that lives on the caller's stack
// for one request; unnamed bytes are zero.
#pragma once

#include "hxr5_channel_p2p.h"
#include "hxr5_ioctl_header.h"

// 80 bytes; flags get = card to host (read), set = host to card (write).
struct HXR5DmaIoctl {
    HXR5DmaIoctl(uint32_t getOrSet, uint32_t engine_, uint64_t host, uint32_t frame_, uint32_t count, uint32_t offset,
                 bool sync)
        : header(kHXR5IoctlDma, getOrSet),
          engine(engine_),
          hostAddress(host),
          frame(frame_),
          byteCount(count),
          cardOffset(offset),
          synchronous(sync ? 1 : 0) {}

    HXR5IoctlHeader header;
    uint32_t engine;
    uint32_t reserved28 = 0;
    uint64_t hostAddress;
    uint32_t frame;
    uint32_t byteCount;
    uint32_t cardOffset;  // bytes into the frame; a host-memory map's result word in its reply
    uint8_t reserved52[20] = {};
    uint8_t synchronous;  // 1: the request returns when the transfer is done
    uint8_t reserved73[7] = {};
};

static_assert(offsetof(HXR5DmaIoctl, engine) == 24);
static_assert(offsetof(HXR5DmaIoctl, hostAddress) == 32);
static_assert(offsetof(HXR5DmaIoctl, frame) == 40);
static_assert(offsetof(HXR5DmaIoctl, byteCount) == 44);
static_assert(offsetof(HXR5DmaIoctl, cardOffset) == 48);
static_assert(offsetof(HXR5DmaIoctl, synchronous) == 72);
static_assert(sizeof(HXR5DmaIoctl) == 80);

// 88 bytes: segmentCount blocks of byteCount bytes, hostPitch apart in host
// memory and cardPitch apart on the card.
struct HXR5DmaSegmentIoctl {
    HXR5DmaSegmentIoctl(uint32_t getOrSet, uint32_t engine_, uint64_t host, uint32_t frame_, uint32_t count,
                        uint32_t offset, uint32_t segments, uint32_t hostPitch_, uint32_t cardPitch_, bool sync)
        : header(kHXR5IoctlDmaSegment, getOrSet),
          engine(engine_),
          hostAddress(host),
          frame(frame_),
          byteCount(count),
          cardOffset(offset),
          segmentCount(segments),
          hostPitch(hostPitch_),
          cardPitch(cardPitch_),
          synchronous(sync ? 1 : 0) {}

    HXR5IoctlHeader header;
    uint32_t engine;
    uint32_t reserved28 = 0;
    uint64_t hostAddress;
    uint32_t frame;
    uint32_t byteCount;  // of each segment
    uint32_t cardOffset;
    uint8_t reserved52[20] = {};
    uint32_t segmentCount;
    uint32_t hostPitch;  // bytes
    uint32_t cardPitch;  // bytes
    uint8_t synchronous;
    uint8_t reserved85[3] = {};
};

static_assert(offsetof(HXR5DmaSegmentIoctl, cardOffset) == 48);
static_assert(offsetof(HXR5DmaSegmentIoctl, segmentCount) == 72);
static_assert(offsetof(HXR5DmaSegmentIoctl, hostPitch) == 76);
static_assert(offsetof(HXR5DmaSegmentIoctl, cardPitch) == 80);
static_assert(offsetof(HXR5DmaSegmentIoctl, synchronous) == 84);
static_assert(sizeof(HXR5DmaSegmentIoctl) == 88);

// 80 bytes; flags get = prepare this card as the target, set = transfer to
// the target described at +56 (bytes 8 to 31 of the CHANNEL_P2P_STRUCT).
struct HXR5DmaP2PIoctl {
    HXR5DmaP2PIoctl(uint32_t getOrSet, uint32_t engine_, uint32_t channel_, uint32_t frame_, uint32_t offset,
                    uint32_t size, uint32_t segments, uint32_t hostPitch_, uint32_t cardPitch_)
        : header(kHXR5IoctlDmaP2P, getOrSet),
          engine(engine_),
          channel(channel_),
          frame(frame_),
          frameOffset(offset),
          videoSize(size),
          segmentCount(segments),
          hostPitch(hostPitch_),
          cardPitch(cardPitch_) {}

    HXR5IoctlHeader header;
    uint32_t engine;
    uint32_t channel;
    uint32_t frame;
    uint32_t frameOffset;
    uint32_t videoSize;  // bytes
    uint32_t segmentCount;
    uint32_t hostPitch;
    uint32_t cardPitch;
    uint8_t target[24] = {};  // bytes 8 to 31 of the CHANNEL_P2P_STRUCT
};

static_assert(offsetof(HXR5DmaP2PIoctl, engine) == 24);
static_assert(offsetof(HXR5DmaP2PIoctl, channel) == 28);
static_assert(offsetof(HXR5DmaP2PIoctl, cardPitch) == 52);
static_assert(offsetof(HXR5DmaP2PIoctl, target) == 56);
static_assert(sizeof(HXR5DmaP2PIoctl) == 80);

// 48 bytes; flags get = map (address and length come back), set = unmap the address.
struct HXR5MapMemoryIoctl {
    static constexpr uint8_t kFrameBuffers = 0;
    static constexpr uint8_t kRegisters = 1;
    static constexpr uint8_t kFlash = 2;

    HXR5MapMemoryIoctl(uint32_t getOrSet, uint8_t area_, uint64_t address_ = 0)
        : header(kHXR5IoctlMapMemory, getOrSet), address(address_), area(area_) {}

    HXR5IoctlHeader header;
    uint64_t address;     // of the mapping in this process
    uint32_t length = 0;  // bytes, in the reply of a map
    uint32_t reserved36 = 0;
    uint8_t area;
    uint8_t reserved41[7] = {};
};

static_assert(offsetof(HXR5MapMemoryIoctl, address) == 24);
static_assert(offsetof(HXR5MapMemoryIoctl, length) == 32);
static_assert(offsetof(HXR5MapMemoryIoctl, area) == 40);
static_assert(sizeof(HXR5MapMemoryIoctl) == 48);
