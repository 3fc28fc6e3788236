// Test support: builds a record in memory that was filled with a marker byte
// first, so that a test can read every field at its byte offset and see which
// bytes a constructor left unwritten. Tests only.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

constexpr uint8_t kHXR5TestMarker = 0xAB;

template <typename Record>
class HXR5TestBytes {
public:
    template <typename... Args>
    explicit HXR5TestBytes(Args&&... args) {
        std::memset(fStorage, kHXR5TestMarker, sizeof(fStorage));
        fRecord = new (fStorage) Record(std::forward<Args>(args)...);
    }
    ~HXR5TestBytes() { fRecord->~Record(); }
    HXR5TestBytes(const HXR5TestBytes&) = delete;
    HXR5TestBytes& operator=(const HXR5TestBytes&) = delete;

    Record& operator*() { return *fRecord; }
    Record* operator->() { return fRecord; }
    const uint8_t* Bytes() const { return fStorage; }

    uint32_t U32(size_t offset) const { return Read<uint32_t>(offset); }
    uint64_t U64(size_t offset) const { return Read<uint64_t>(offset); }
    // True when every byte of [offset, offset + count) still holds the marker.
    bool Untouched(size_t offset, size_t count) const {
        for (size_t i = offset; i < offset + count; ++i)
            if (fStorage[i] != kHXR5TestMarker)
                return false;
        return true;
    }
    bool AllBytes(size_t offset, size_t count, uint8_t value) const {
        for (size_t i = offset; i < offset + count; ++i)
            if (fStorage[i] != value)
                return false;
        return true;
    }

private:
    template <typename T>
    T Read(size_t offset) const {
        T value;
        std::memcpy(&value, fStorage + offset, sizeof(T));
        return value;
    }

    alignas(Record) uint8_t fStorage[sizeof(Record)];
    Record* fRecord;
};
