/*
 * Holds a named POSIX shared memory object: its descriptor and one mapping of its whole length,
 * made through HXR5SimMapping so that lost pages are noticed. Create and Open both close what was
 * held before, end in Map, and leave the holder empty when they fail. Closing lets go of the
 * descriptor and the mapping but keeps the name, which lasts until Remove. The static queries work
 * on names alone, through the files that Linux shows under /dev/shm, and map nothing.
 */
#include "hxr5_sim_shared_object.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "hxr5_sim_mapping.h"

namespace {

constexpr mode_t kOwnerOnly = 0600;

std::string PosixName(const std::string& name) { return "/" + name; }

// Owned by the effective user, a regular file, and with no permission bit for group or others:
// 0600 passes, 0640 does not, as 0640 & 0077 leaves 0040.
bool SafelyMine(const struct stat& st) {
    return st.st_uid == geteuid() && (st.st_mode & 0077) == 0 && S_ISREG(st.st_mode);
}

// Asks the descriptor, not the name: the object checked is then the one that gets mapped, even if
// the name has passed to another meanwhile.
bool SafelyMine(int fd) {
    struct stat st = {};
    return fstat(fd, &st) == 0 && SafelyMine(st);
}

// The status of a named block itself (a link is not followed); false when
// there is none.
bool StatOf(const std::string& name, struct stat& st) {
    return HXR5SimSharedObject::IsValidName(name) && lstat(("/dev/shm/" + name).c_str(), &st) == 0;
}

}  // namespace

HXR5SimSharedObject::~HXR5SimSharedObject() { Close(); }

// The source is left as a closed holder, or its destructor would unmap and close what now belongs
// here.
HXR5SimSharedObject::HXR5SimSharedObject(HXR5SimSharedObject&& other) noexcept
    : fd(other.fd), address(other.address), size(other.size) {
    other.fd = -1;
    other.address = nullptr;
    other.size = 0;
}

HXR5SimSharedObject& HXR5SimSharedObject::operator=(HXR5SimSharedObject&& other) noexcept {
    if (this != &other) {
        // Close leaves the empty values in this holder, and the swaps hand them to the source.
        Close();
        std::swap(fd, other.fd);
        std::swap(address, other.address);
        std::swap(size, other.size);
    }
    return *this;
}

// A slash is refused, so the one that PosixName puts in front is the only one in the name given to
// shm_open.
bool HXR5SimSharedObject::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 200)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

int HXR5SimSharedObject::Create(const std::string& name, uint64_t bytes) {
    Close();
    if (!IsValidName(name) || bytes == 0)
        return EINVAL;
    const std::string posix = PosixName(name);
    // O_EXCL makes a name in use fail with EEXIST and return early; the clean-up below, which
    // unlinks the name, is reached only once this call has created the object.
    fd = shm_open(posix.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (fd < 0) {
        const int error = errno;
        fd = -1;
        return error;
    }
    // The umask may have taken bits away, never added them; set exactly.
    int error = fchmod(fd, kOwnerOnly) == 0 ? 0 : errno;
    // Every page is had now: a file system that is full refuses the object
    // here (ENOSPC), instead of a page touched later that cannot be had,
    // which would look like an object cut short under its users.
    if (error == 0)
        error = posix_fallocate(fd, 0, static_cast<off_t>(bytes));
    // Map takes the length from the file itself, so it has to follow the allocation: before it the
    // size is still 0, which Map refuses.
    if (error == 0)
        error = Map();
    if (error != 0) {
        shm_unlink(posix.c_str());
        Close();
    }
    return error;
}

int HXR5SimSharedObject::Open(const std::string& name) {
    Close();
    if (!IsValidName(name))
        return EINVAL;
    fd = shm_open(PosixName(name).c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        const int error = errno;
        fd = -1;
        return error;
    }
    // Checked before Map, so an object that others own or may access is never mapped here.
    if (!SafelyMine(fd)) {
        Close();
        return EACCES;
    }
    const int error = Map();
    if (error != 0)
        Close();
    return error;
}

// Maps the object at the size it has now. The fields are set only on success; after a failure
// address is still null, and Close has nothing to unmap.
int HXR5SimSharedObject::Map() {
    struct stat st = {};
    if (fstat(fd, &st) != 0)
        return errno;
    if (st.st_size <= 0)
        return EINVAL;
    uint64_t mapped = 0;
    if (const int error = HXR5SimMapping::MapShared(fd, 0, static_cast<uint64_t>(st.st_size), mapped))
        return error;
    address = reinterpret_cast<void*>(mapped);
    size = static_cast<uint64_t>(st.st_size);
    return 0;
}

bool HXR5SimSharedObject::IsDamaged() const {
    return address && HXR5SimMapping::IsDamaged(reinterpret_cast<uint64_t>(address));
}

// Whether the name still leads to the object held here. A name removed and created again has
// another inode, since the open descriptor keeps the old one from being reused.
bool HXR5SimSharedObject::IsNamed(const std::string& name) const {
    struct stat mine = {};
    struct stat named = {};
    if (fd < 0 || fstat(fd, &mine) != 0 || !StatOf(name, named))
        return false;
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

// May be called repeatedly: the reset fields make a second call do nothing. They are reset last
// because the unmapping needs address and size.
void HXR5SimSharedObject::Close() {
    if (address)
        HXR5SimMapping::Unmap(reinterpret_cast<uint64_t>(address), size);
    if (fd >= 0)
        close(fd);
    address = nullptr;
    size = 0;
    fd = -1;
}

int HXR5SimSharedObject::Remove(const std::string& name) {
    if (!IsValidName(name))
        return EINVAL;
    return shm_unlink(PosixName(name).c_str()) == 0 ? 0 : errno;
}

std::vector<std::string> HXR5SimSharedObject::List(const std::string& prefix) {
    std::vector<std::string> names;
    DIR* folder = opendir("/dev/shm");
    if (!folder)
        return names;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        // rfind from position 0 can match only at the start, so this tests for the prefix; an
        // empty prefix lets each valid name through.
        if (name.rfind(prefix, 0) != 0 || !IsValidName(name))
            continue;
        // A link is judged as itself, not by its target, and so fails the test for a regular file.
        struct stat st = {};
        if (fstatat(dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid())
            names.push_back(name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits: mode 0600 comes
// back as 384 in decimal. -1 when the name is invalid or cannot be looked up.
int HXR5SimSharedObject::Mode(const std::string& name) {
    if (!IsValidName(name))
        return -1;
    struct stat st = {};
    if (stat(("/dev/shm/" + name).c_str(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

int64_t HXR5SimSharedObject::SizeOf(const std::string& name) {
    struct stat st = {};
    return StatOf(name, st) ? static_cast<int64_t>(st.st_size) : -1;
}

bool HXR5SimSharedObject::IsSafelyMine(const std::string& name) {
    struct stat st = {};
    return StatOf(name, st) && SafelyMine(st);
}

// Gives "uid 1000" when the system knows no account for the number, otherwise the account's name
// with that text in brackets; empty when the name is invalid or absent.
std::string HXR5SimSharedObject::OwnerOf(const std::string& name) {
    struct stat st = {};
    if (!StatOf(name, st))
        return "";
    std::string owner = "uid " + std::to_string(st.st_uid);
    passwd entry = {};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(st.st_uid, &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_name)
        owner = "user " + std::string(found->pw_name) + " (" + owner + ")";
    return owner;
}
