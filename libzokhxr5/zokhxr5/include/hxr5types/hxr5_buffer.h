// HXR5Buffer: the descriptor of a block of host memory that moves between the
// host and a card. It either owns its block (and frees it) or refers to memory
// that the caller owns and keeps alive for as long as any buffer refers to it.
// Driver messages embed it with its fixed 24-byte layout; one thread at a time.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class HXR5Buffer {
public:
    // Flag bits.
    static constexpr uint32_t kFlagOwned = 1u << 0;        // the buffer frees its memory
    static constexpr uint32_t kFlagPageAligned = 1u << 1;  // allocated through ZOKMemory::AllocateAligned
    static constexpr uint32_t kPageSize = 4096;            // bytes, for page-aligned allocation

    HXR5Buffer();
    // Refers to (address, byteCount) without owning it; empty unless both are given.
    HXR5Buffer(const void* address, uint32_t byteCount);
    // Owns byteCount zeroed bytes (empty when the allocation fails or the count is 0).
    explicit HXR5Buffer(uint32_t byteCount);
    // Owns a copy of the other buffer's bytes.
    HXR5Buffer(const HXR5Buffer& other);
    HXR5Buffer& operator=(const HXR5Buffer& other);
    ~HXR5Buffer();

    bool Allocate(uint32_t byteCount, bool pageAligned = false);
    bool Deallocate();
    bool Set(const void* address, uint32_t byteCount);
    bool CopyFrom(const HXR5Buffer& source, uint32_t sourceOffset, uint32_t destOffset, uint32_t byteCount);
    bool Fill(uint32_t value);
    HXR5Buffer& Segment(HXR5Buffer& output, uint32_t offset, uint32_t byteCount) const;
    bool Truncate(uint32_t newByteCount);

    bool GetString(std::string& output, uint32_t offset = 0, uint32_t maxLength = 0) const;
    bool GetU32s(std::vector<uint32_t>& output, uint32_t wordOffset = 0, uint32_t maxCount = 0,
                 bool byteSwap = false) const;
    bool PutU32s(const std::vector<uint32_t>& words, uint32_t wordOffset = 0, bool byteSwap = false);
    bool IsContentEqual(const HXR5Buffer& other, uint32_t offset = 0, uint32_t byteCount = 0xFFFFFFFF) const;

    // Null unless offset < count; fromEnd counts back from one past the last byte.
    void* GetHostAddress(uint32_t offset = 0, bool fromEnd = false) const;
    void* GetHostPointer() const { return fAddress; }
    uint32_t GetByteCount() const { return fByteCount; }
    uint32_t GetFlags() const { return fFlags; }
    bool IsProvided() const { return fAddress != nullptr && fByteCount != 0; }
    bool OwnsMemory() const { return (fFlags & kFlagOwned) != 0; }
    bool IsPageAligned() const { return (fFlags & kFlagPageAligned) != 0; }

    std::string AsString(uint16_t maxBytes = 0) const;
    bool AsHexString(std::string& output, uint32_t bytesPerLine = 0) const;
    bool SetFromHexString(const std::string& text);

private:
    friend struct HXR5BufferLayout;
    void Release();
    void StoreReference(const void* address, uint32_t byteCount);

    // The field order and widths are the driver's descriptor layout.
    void* fAddress;                       // null when empty
    uint32_t fByteCount;                  // 0 when empty
    uint32_t fFlags;                      // kFlagOwned | kFlagPageAligned, other bits 0
    [[maybe_unused]] uint64_t fReserved;  // always 0
};

// "0x" (referring) or "0X" (owning), 16 hex digits of the address, "/", the
// count right-aligned in 10 characters.
std::ostream& operator<<(std::ostream& out, const HXR5Buffer& buffer);
