// Named blocks are POSIX shared-memory objects. Windows drops a mapping with
// its last handle; a POSIX object outlives its users, so the last user unlinks:
//
//  - Every process that maps a block holds a read lock (an open-file-description
//    lock, released by the system also when the process dies) on its descriptor
//    for as long as the view exists.
//  - On unmap, a process that gets the write lock without waiting is the last
//    user anywhere: it unlinks the name while it still holds that lock.
//  - On map, a process that gets the write lock after its read lock is the only
//    user: the object is new, or was left behind by a process that died, and is
//    cut to zero and regrown, so it starts zero-filled as a new block does.
//  - A child made by fork inherits its parent's descriptor, and with it the
//    parent's lock: it would always win the write lock. It only closes its copy.
//  - A process that opened a name just before the last user unlinked it finds,
//    once it has its read lock, that the name no longer leads to its object, and
//    starts over.
#include "zok_system_memory.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kOpenAttempts = 8;
constexpr mode_t kOwnerOnly = 0600;
constexpr mode_t kGroupAccess = 0660;

// -1: the creating process's own group.
std::atomic<int64_t> gShareGroup{-1};

std::string PosixName(const std::string& fullName) { return "/" + fullName; }

bool SetLock(int fd, short type, bool wait) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Whether the name still leads to the object open on fd.
bool NameLeadsTo(const std::string& posixName, int fd) {
    struct stat mine = {}, named = {};
    if (fstat(fd, &mine) != 0)
        return false;
    const int other = shm_open(posixName.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (other < 0)
        return false;
    const bool same = fstat(other, &named) == 0 && named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
    close(other);
    return same;
}

bool ApplyAccess(int fd, bool global) {
    if (!global)
        return fchmod(fd, kOwnerOnly) == 0;
    const int64_t group = gShareGroup.load();
    if (group >= 0 && fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group)) != 0)
        return false;
    return fchmod(fd, kGroupAccess) == 0;
}

bool Resize(int fd, uint64_t size) {
    for (;;) {
        if (ftruncate(fd, static_cast<off_t>(size)) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Whether a block that another process made may be used: a block without the
// global prefix must be this user's own and closed to everybody else, a global
// one closed to users outside its owner and group. Anyone may create a name in
// the shared-memory folder first, so a name alone proves nothing.
bool SafeToShare(int fd, bool global) {
    struct stat st = {};
    if (fstat(fd, &st) != 0)
        return false;
    if (global)
        return (st.st_mode & 0007) == 0;
    return st.st_uid == geteuid() && (st.st_mode & 0077) == 0;
}

// Gives up the descriptor; unlinks the name when no other process holds the block.
void Release(const std::string& posixName, int fd) {
    if (SetLock(fd, F_WRLCK, false) && NameLeadsTo(posixName, fd))
        shm_unlink(posixName.c_str());
    close(fd);
}

}  // namespace

void* ZOKSystemMemory::AllocateAligned(uint64_t size, uint64_t alignment) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    // posix_memalign wants at least pointer alignment; a larger power of two is still a multiple.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* address = nullptr;
    if (posix_memalign(&address, static_cast<size_t>(alignment), static_cast<size_t>(size)) != 0)
        return nullptr;
    return address;
}

void ZOKSystemMemory::FreeAligned(void* address) { free(address); }

ZOKSystemMemory::SharedResult ZOKSystemMemory::MapShared(const std::string& fullName, uint64_t size, bool global,
                                                         SharedView* view, int* error) {
    *error = 0;
    // A name is one object, never a path.
    if (fullName.find('/') != std::string::npos) {
        *error = EINVAL;
        return SharedResult::CreateFailed;
    }
    const std::string name = PosixName(fullName);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        bool created = true;
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
            if (fd < 0 && errno == ENOENT)
                continue;  // the last user just unlinked it
        }
        if (fd < 0) {
            *error = errno;
            return SharedResult::CreateFailed;
        }
        if (!created && !SafeToShare(fd, global)) {
            *error = EACCES;
            close(fd);
            return SharedResult::Unsafe;
        }
        if (created && !ApplyAccess(fd, global)) {
            *error = errno;
            shm_unlink(name.c_str());
            close(fd);
            return SharedResult::AccessFailed;
        }
        if (!SetLock(fd, F_RDLCK, true)) {
            *error = errno;
            Release(name, fd);
            return SharedResult::CreateFailed;
        }
        if (!NameLeadsTo(name, fd)) {
            close(fd);
            continue;
        }
        bool sized;
        if (SetLock(fd, F_WRLCK, false)) {
            // Only user: start zero-filled, then let others in (the conversion is atomic).
            sized = Resize(fd, 0) && Resize(fd, size) && SetLock(fd, F_RDLCK, false);
        } else {
            struct stat st = {};
            sized = fstat(fd, &st) == 0 && (static_cast<uint64_t>(st.st_size) >= size || Resize(fd, size));
        }
        if (!sized) {
            *error = errno;
            Release(name, fd);
            return SharedResult::CreateFailed;
        }
        void* address = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (address == MAP_FAILED) {
            *error = errno;
            Release(name, fd);
            return SharedResult::MapFailed;
        }
        view->address = address;
        view->size = size;
        view->handle = fd;
        view->process = getpid();
        return SharedResult::Ok;
    }
    *error = EAGAIN;
    return SharedResult::CreateFailed;
}

void ZOKSystemMemory::UnmapShared(const std::string& fullName, const SharedView& view) {
    munmap(view.address, static_cast<size_t>(view.size));
    if (view.process != getpid()) {
        close(static_cast<int>(view.handle));  // the parent's lock stays with the parent
        return;
    }
    Release(PosixName(fullName), static_cast<int>(view.handle));
}

bool ZOKSystemMemory::SetShareGroup(const char* groupName) {
    if (!groupName || !*groupName) {
        gShareGroup = -1;
        return true;
    }
    struct group entry = {};
    struct group* found = nullptr;
    std::vector<char> buffer(4096);
    while (getgrnam_r(groupName, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found)
        return false;
    gShareGroup = static_cast<int64_t>(found->gr_gid);
    return true;
}
