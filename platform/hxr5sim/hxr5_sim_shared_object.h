// HXR5SimSharedObject: one named block of shared memory that outlives the
// processes using it until it is removed by name. Created owner-only (0600)
// and exclusively (an existing name is never taken over); an existing block
// is opened only when it belongs to this user and is closed to everybody
// else, since anyone may create a name first. The mapping is watched
// (HXR5SimMapping): a block cut short under it marks it damaged instead of
// ending the process. Linux code in linux/. Move-only; the mapping goes with
// the object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class HXR5SimSharedObject {
public:
    HXR5SimSharedObject() = default;
    ~HXR5SimSharedObject();
    HXR5SimSharedObject(HXR5SimSharedObject&& other) noexcept;
    HXR5SimSharedObject& operator=(HXR5SimSharedObject&& other) noexcept;
    HXR5SimSharedObject(const HXR5SimSharedObject&) = delete;
    HXR5SimSharedObject& operator=(const HXR5SimSharedObject&) = delete;

    // Names are letters, digits, '.', '_' and '-', 1 to 200 characters.
    static bool IsValidName(const std::string& name);

    // 0 or the system's error number (EEXIST when the name is taken, EACCES
    // when an existing block is not safely this user's, ENOSPC when the
    // system's shared memory has no room for all of it). The new block is
    // zero-filled, and all of its memory is had at once, so that no access
    // to it can fail later for want of room.
    int Create(const std::string& name, uint64_t size);
    int Open(const std::string& name);
    // Removes the name; processes that have the block mapped keep it.
    static int Remove(const std::string& name);
    // The names of this user's blocks that begin with prefix.
    static std::vector<std::string> List(const std::string& prefix);
    // The access bits of a named block (for checks), or -1.
    static int Mode(const std::string& name);
    // The size of a named block, or -1 when there is none.
    static int64_t SizeOf(const std::string& name);
    // Whether a named block is one that Open takes: this user's and closed
    // to everybody else (false when there is none).
    static bool IsSafelyMine(const std::string& name);
    // Who owns a named block ("user NAME (uid N)", or "uid N" for an id with
    // no name), for messages about a name someone else took; empty when none.
    static std::string OwnerOf(const std::string& name);

    void* Address() const { return address; }
    uint64_t Size() const { return size; }
    // The descriptor of the block, for mapping parts of it elsewhere; -1 when closed.
    int Descriptor() const { return fd; }
    bool IsOpen() const { return address != nullptr; }
    // True once the block was found cut short under this process's mapping
    // of it; what lay beyond its end now reads as zeros here.
    bool IsDamaged() const;
    // Whether the name still leads to this block: false once it was removed
    // by name (the mapping stays valid, but nobody can open the block any
    // more) or another block took the name.
    bool IsNamed(const std::string& name) const;
    void Close();

private:
    int Map();

    int fd = -1;
    void* address = nullptr;
    uint64_t size = 0;
};
