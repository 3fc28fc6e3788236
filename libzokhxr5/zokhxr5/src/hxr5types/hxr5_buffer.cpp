/*
 * Manages a descriptor of host memory, an address and a byte count, that either owns its memory or
 * refers to the caller's. fFlags records ownership and the kind of allocation, and Release uses it
 * to pick the matching way to free. Allocate, Set and Segment therefore release the old memory
 * before storing a new address. Copy construction and assignment copy bytes, while Set and Segment
 * make references that must not outlive the memory they point to. The accessors check offsets
 * against fByteCount before they touch memory.
 */
#include "hxr5_buffer.h"

#include <cstddef>
#include <cstring>
#include <iomanip>
#include <new>

#include "hxr5_hex.h"
#include "zok_memory.h"
#include "zok_string.h"

// The descriptor is embedded in driver messages with this exact layout.
struct HXR5BufferLayout {
    static_assert(std::is_standard_layout_v<HXR5Buffer>);
    static_assert(sizeof(void*) == 8, "the descriptor carries a 64-bit address");
    static_assert(offsetof(HXR5Buffer, fAddress) == 0);
    static_assert(offsetof(HXR5Buffer, fByteCount) == 8);
    static_assert(offsetof(HXR5Buffer, fFlags) == 12);
    static_assert(offsetof(HXR5Buffer, fReserved) == 16);
    // An 8-byte address, 4-byte count, 4-byte flags and 8 reserved bytes. A change in size would
    // shift whatever follows the descriptor in a message.
    static_assert(sizeof(HXR5Buffer) == 24);
};

namespace {

// a + b <= limit, without wrap-around.
bool FitsWithin(uint32_t a, uint32_t b, uint32_t limit) { return uint64_t(a) + uint64_t(b) <= uint64_t(limit); }

// Reverses the byte order: 0x11223344 becomes 0x44332211.
uint32_t ByteSwap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }

}  // namespace

HXR5Buffer::HXR5Buffer() : fAddress(nullptr), fByteCount(0), fFlags(0), fReserved(0) {}

// Delegating first sets the flags to zero, which StoreReference does not touch, so the caller's
// memory is not marked as owned.
HXR5Buffer::HXR5Buffer(const void* address, uint32_t byteCount) : HXR5Buffer() { StoreReference(address, byteCount); }

// A failed allocation leaves the buffer empty, so callers must check IsProvided.
HXR5Buffer::HXR5Buffer(uint32_t byteCount) : HXR5Buffer() {
    if (byteCount)
        Allocate(byteCount);
}

// The copy owns its memory even when other is a reference. Copying an empty buffer gives an empty
// buffer.
HXR5Buffer::HXR5Buffer(const HXR5Buffer& other) : HXR5Buffer() {
    if (Allocate(other.fByteCount) && IsProvided() && other.IsProvided())
        std::memcpy(fAddress, other.fAddress, fByteCount < other.fByteCount ? fByteCount : other.fByteCount);
}

HXR5Buffer::~HXR5Buffer() {
    Release();
    fAddress = nullptr;
    fByteCount = 0;
}

// Frees owned memory and clears the ownership flag, but leaves the address and count as they were.
// The caller must reset or replace them at once, or the descriptor would point to freed memory.
void HXR5Buffer::Release() {
    if ((fFlags & kFlagOwned) && fAddress && fByteCount) {
        if (fFlags & kFlagPageAligned) {
            ZOKMemory::FreeAligned(fAddress);
            fFlags &= ~kFlagPageAligned;
        } else {
            // Must match the uint8_t array new in Allocate; page-aligned memory has its own free
            // function.
            delete[] static_cast<uint8_t*>(fAddress);
        }
    }
    fFlags &= ~kFlagOwned;
}

// Stores both values or neither: a null address with count 16 becomes null and 0. Nothing is freed
// and the flags are not changed, so Release must come first if the buffer may own memory.
void HXR5Buffer::StoreReference(const void* address, uint32_t byteCount) {
    fAddress = byteCount ? const_cast<void*>(address) : nullptr;
    fByteCount = address ? byteCount : 0;
}

bool HXR5Buffer::Allocate(uint32_t byteCount, bool pageAligned) {
    // Owned memory of the same size is zeroed and kept, so its address stays valid. A reference
    // does not take this path, since zeroing would wipe the caller's bytes.
    if ((fFlags & kFlagOwned) && fAddress && byteCount && byteCount == fByteCount) {
        std::memset(fAddress, 0, fByteCount);
        return true;
    }
    // The old memory goes before the new is requested, so a failure leaves the buffer empty and
    // the earlier contents lost.
    Release();
    fAddress = nullptr;
    fByteCount = 0;
    if (!byteCount)
        return true;
    void* memory = nullptr;
    if (pageAligned) {
        memory = ZOKMemory::AllocateAligned(byteCount, kPageSize);
    } else {
        // The nothrow form gives null on failure, which reaches the caller as false instead of an
        // exception.
        memory = new (std::nothrow) uint8_t[byteCount];
    }
    if (!memory)
        return false;
    fAddress = memory;
    fByteCount = byteCount;
    fFlags |= kFlagOwned | (pageAligned ? kFlagPageAligned : 0);
    std::memset(fAddress, 0, fByteCount);
    return true;
}

// Affects owned memory alone: a reference keeps its address and count, and the result is true
// either way.
bool HXR5Buffer::Deallocate() {
    if (fFlags & kFlagOwned) {
        Release();
        fAddress = nullptr;
        fByteCount = 0;
    }
    return true;
}

bool HXR5Buffer::Set(const void* address, uint32_t byteCount) {
    Release();
    StoreReference(address, byteCount);
    // True when address and count are both present or both absent. Half a pair is stored as empty
    // and reported as false.
    return (address == nullptr) == (byteCount == 0);
}

// Copies within existing memory and does not resize. An offset equal to the size is accepted when
// byteCount is 0; with 16 source bytes, offset 9 and count 8 is refused because 17 exceeds 16.
bool HXR5Buffer::CopyFrom(const HXR5Buffer& source, uint32_t sourceOffset, uint32_t destOffset, uint32_t byteCount) {
    if (!IsProvided() || !source.IsProvided())
        return false;
    if (!FitsWithin(sourceOffset, byteCount, source.fByteCount) || !FitsWithin(destOffset, byteCount, fByteCount))
        return false;
    // Source and destination may overlap, as when a buffer copies within itself, which memcpy does
    // not allow.
    std::memmove(static_cast<uint8_t*>(fAddress) + destOffset,
                 static_cast<const uint8_t*>(source.fAddress) + sourceOffset, byteCount);
    return true;
}

HXR5Buffer& HXR5Buffer::operator=(const HXR5Buffer& other) {
    if (&other == this)
        return *this;
    if (!other.IsProvided()) {
        Release();
        fAddress = nullptr;
        fByteCount = 0;
        return *this;
    }
    // With equal sizes the bytes are written in place, even into memory this buffer merely refers
    // to, so the caller's data changes. With different sizes the buffer gets its own new memory
    // instead.
    if (IsProvided() && other.fByteCount == fByteCount) {
        if (fAddress != other.fAddress)
            std::memmove(fAddress, other.fAddress, fByteCount);
        return *this;
    }
    if (Allocate(other.fByteCount) && IsProvided())
        std::memcpy(fAddress, other.fAddress, fByteCount);
    return *this;
}

bool HXR5Buffer::Fill(uint32_t value) {
    if (!fAddress || fByteCount < 4)
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(fAddress);
    // Writes whole words only. With 7 bytes, the word at 0 is written and the last 3 bytes keep
    // their values. The memcpy allows an address that is not aligned to 4.
    for (uint32_t i = 0; i + 4 <= fByteCount; i += 4)
        std::memcpy(bytes + i, &value, 4);
    return true;
}

HXR5Buffer& HXR5Buffer::Segment(HXR5Buffer& output, uint32_t offset, uint32_t byteCount) const {
    const bool inRange = fAddress && offset < fByteCount && FitsWithin(offset, byteCount, fByteCount);
    // Computed before output is reset, because output may be this same buffer.
    uint8_t* start = static_cast<uint8_t*>(fAddress) + (inRange ? offset : 0);
    // A segment of an owning buffer into itself would refer to the memory
    // that releasing the output frees: it stays empty instead.
    const bool intoOwnMemory = &output == this && OwnsMemory();
    output.Release();
    output.fAddress = nullptr;
    output.fByteCount = 0;
    if (inRange && !intoOwnMemory)
        output.StoreReference(start, byteCount);
    return output;
}

// Shrinks the count without moving or reallocating memory; growing is refused.
bool HXR5Buffer::Truncate(uint32_t newByteCount) {
    if (newByteCount == fByteCount)
        return true;
    if (newByteCount > fByteCount)
        return false;
    // Release skips the free when the count is 0, so owned memory must be freed before the count
    // is cleared. A reference cut to 0 keeps its address.
    if (newByteCount == 0 && (fFlags & kFlagOwned)) {
        Release();
        fAddress = nullptr;
        fByteCount = 0;
        return true;
    }
    fByteCount = newByteCount;
    return true;
}

// Reads up to the first NUL, the end of the buffer or maxLength, whichever comes first; maxLength
// 0 means no limit. On failure output is empty.
bool HXR5Buffer::GetString(std::string& output, uint32_t offset, uint32_t maxLength) const {
    output.clear();
    if (!IsProvided() || offset >= fByteCount)
        return false;
    const char* start = static_cast<const char*>(fAddress) + offset;
    uint32_t available = fByteCount - offset;
    if (maxLength && maxLength < available)
        available = maxLength;
    const void* zero = std::memchr(start, 0, available);
    const size_t length = zero ? static_cast<const char*>(zero) - start : available;
    try {
        output.assign(start, length);
    } catch (const std::exception&) {
        output.clear();
        return false;
    }
    return true;
}

bool HXR5Buffer::GetU32s(std::vector<uint32_t>& output, uint32_t wordOffset, uint32_t maxCount, bool byteSwap) const {
    output.clear();
    // Keeps the subtraction below from wrapping. A partial word at the end counts as a valid place
    // to start: with 10 bytes, offset 2 succeeds with no words, while offset 3 fails.
    if (!IsProvided() || wordOffset > fByteCount / 4 || uint64_t(wordOffset) * 4 >= fByteCount)
        return false;
    uint32_t count = fByteCount / 4 - wordOffset;
    if (maxCount && maxCount < count)
        count = maxCount;
    try {
        output.reserve(count);
        const uint8_t* bytes = static_cast<const uint8_t*>(fAddress) + uint64_t(wordOffset) * 4;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t word;
            std::memcpy(&word, bytes + uint64_t(i) * 4, 4);
            output.push_back(byteSwap ? ByteSwap32(word) : word);
        }
    } catch (const std::exception&) {
        output.clear();
        return false;
    }
    return true;
}

// Writes all the words or none. An empty list succeeds at any offset as long as the buffer has
// memory.
bool HXR5Buffer::PutU32s(const std::vector<uint32_t>& words, uint32_t wordOffset, bool byteSwap) {
    if (!IsProvided())
        return false;
    if (words.empty())
        return true;
    if (uint64_t(wordOffset) * 4 >= fByteCount)
        return false;
    // The check above ensures wordOffset is at most fByteCount / 4, so this cannot wrap. With 10
    // bytes and offset 1, there is room for one word.
    const uint64_t room = fByteCount / 4 - wordOffset;
    if (words.size() > room)
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(fAddress) + uint64_t(wordOffset) * 4;
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t word = byteSwap ? ByteSwap32(words[i]) : words[i];
        std::memcpy(bytes + i * 4, &word, 4);
    }
    return true;
}

// The total sizes must match even when a part is compared. byteCount is limited to what follows
// offset, and an offset at or past the end gives false.
bool HXR5Buffer::IsContentEqual(const HXR5Buffer& other, uint32_t offset, uint32_t byteCount) const {
    if (!IsProvided() || !other.IsProvided() || fByteCount != other.fByteCount || offset >= fByteCount)
        return false;
    if (fAddress == other.fAddress)
        return true;
    uint32_t count = fByteCount - offset;
    if (byteCount < count)
        count = byteCount;
    return std::memcmp(static_cast<const uint8_t*>(fAddress) + offset,
                       static_cast<const uint8_t*>(other.fAddress) + offset, count) == 0;
}

void* HXR5Buffer::GetHostAddress(uint32_t offset, bool fromEnd) const {
    if (!IsProvided() || offset >= fByteCount)
        return nullptr;
    // From the end, offset 4 of 16 bytes gives start + 12. Offset 0 gives the address just past
    // the last byte, which must not be read or written.
    return static_cast<uint8_t*>(fAddress) + (fromEnd ? fByteCount - offset : offset);
}

std::string HXR5Buffer::AsString(uint16_t maxBytes) const {
    std::string text =
        "0x" + HXR5Hex(reinterpret_cast<uintptr_t>(fAddress), 16) + ":" + std::to_string(fByteCount) + " bytes";
    if (maxBytes && fAddress) {
        uint32_t count = fByteCount;
        if (maxBytes < count)
            count = maxBytes;
        // Caps the dump at 256 bytes, or 512 hex digits, whatever maxBytes allows.
        if (count > 256)
            count = 256;
        text += ":";
        const uint8_t* bytes = static_cast<const uint8_t*>(fAddress);
        for (uint32_t i = 0; i < count; ++i)
            text += HXR5Hex(bytes[i], 2);
    }
    return text;
}

bool HXR5Buffer::AsHexString(std::string& output, uint32_t bytesPerLine) const {
    output.clear();
    if (!IsProvided())
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(fAddress);
    for (uint32_t i = 0; i < fByteCount; ++i) {
        output += HXR5Hex(bytes[i], 2);
        // Breaks after each full line except at the very end, so the text has no trailing newline.
        if (bytesPerLine && (i + 1) % bytesPerLine == 0 && i + 1 < fByteCount)
            output += '\n';
    }
    return !output.empty();
}

bool HXR5Buffer::SetFromHexString(const std::string& text) {
    std::string digits(text);
    ZOKString::Upper(ZOKString::Replace(ZOKString::Replace(digits, "\n", ""), "\t", ""));
    // Checks come before Allocate, so bad text leaves the current contents alone. Newlines and
    // tabs were removed above, but a space is refused.
    for (const char c : digits)
        if (!ZOKString::IsHexDigit(c))
            return false;
    if (digits.size() % 2 || digits.size() / 2 > 0xFFFFFFFFull)
        return false;
    // Text with no digits asks for 0 bytes, which succeeds and leaves the buffer empty.
    if (!Allocate(static_cast<uint32_t>(digits.size() / 2)))
        return false;
    // The digits are upper case by now, so two ranges are enough: "1B" gives 1 and 11, joined as
    // 0x1B.
    auto nibble = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10); };
    uint8_t* bytes = static_cast<uint8_t*>(fAddress);
    for (size_t i = 0; i < digits.size() / 2; ++i)
        bytes[i] = static_cast<uint8_t>(nibble(digits[2 * i]) << 4 | nibble(digits[2 * i + 1]));
    return true;
}

// An upper-case X in the prefix marks owned memory, a lower-case x a reference.
std::ostream& operator<<(std::ostream& out, const HXR5Buffer& buffer) {
    out << (buffer.OwnsMemory() ? "0X" : "0x") << HXR5Hex(reinterpret_cast<uintptr_t>(buffer.GetHostPointer()), 16)
        << "/" << std::setw(10) << std::right << buffer.GetByteCount();
    return HXR5ResetStream(out);
}
