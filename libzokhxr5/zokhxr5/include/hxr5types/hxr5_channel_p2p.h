// CHANNEL_P2P_STRUCT: the caller's record of a peer-to-peer transfer between
// two cards. Plain data, 32 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// The driver of the target card describes the target in it, and the
// transferring card hands that description on unchanged. size must be
// sizeof(CHANNEL_P2P_STRUCT).
struct CHANNEL_P2P_STRUCT {
    uint32_t size;
    uint32_t reserved;
    // The target description; its meaning is the driver's.
    uint64_t targetAddress;
    uint64_t targetMessage;
    uint32_t targetSize;
    uint32_t targetTag;
};

static_assert(offsetof(CHANNEL_P2P_STRUCT, targetAddress) == 8);
static_assert(offsetof(CHANNEL_P2P_STRUCT, targetTag) == 28);
static_assert(sizeof(CHANNEL_P2P_STRUCT) == 32);
