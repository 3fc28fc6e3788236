// HXR5CountedPtr: the device library's reference-counted holder. Every holder
// points to a shared block of a use count and the object (null allowed);
// holders of one object share one block, and the holder whose release brings
// the count to 0 deletes the object and the block. Counts change atomically,
// so holders of one object may be released on different threads; one holder
// object is used by one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

template <typename T>
class HXR5CountedPtr {
public:
    // A new block with use count 1. Without memory for the block the holder
    // has none: it holds nothing, and the object is deleted at once.
    explicit HXR5CountedPtr(T* object = nullptr) : mBlock(new (std::nothrow) Block{1, object}) {
        if (!mBlock)
            delete object;
    }
    HXR5CountedPtr(const HXR5CountedPtr& other) : mBlock(other.mBlock) { Retain(); }
    // Shares the other's block unless both hold the same object (both null included).
    HXR5CountedPtr& operator=(const HXR5CountedPtr& other) {
        if (get() == other.get())
            return *this;
        Release();
        mBlock = other.mBlock;
        Retain();
        return *this;
    }
    ~HXR5CountedPtr() { Release(); }

    T* get() const { return mBlock ? mBlock->object : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    bool holdsObject() const { return get() != nullptr; }
    // 0 for a holder without block.
    uint32_t useCount() const { return mBlock ? std::atomic_ref<uint32_t>(mBlock->useCount).load() : 0; }

private:
    struct Block {
        uint32_t useCount;
        T* object;
    };

    void Retain() {
        if (mBlock)
            std::atomic_ref<uint32_t>(mBlock->useCount).fetch_add(1);
    }
    void Release() {
        Block* block = mBlock;
        mBlock = nullptr;
        if (!block || std::atomic_ref<uint32_t>(block->useCount).load() == 0)
            return;
        if (std::atomic_ref<uint32_t>(block->useCount).fetch_sub(1) != 1)
            return;
        delete block->object;
        block->object = nullptr;
        delete block;
    }

    Block* mBlock;
};
