/*
 * Wraps the Linux calls for closing handles, querying file attributes, reading symbolic links and
 * listing directories. Failures come back as false or a ZOKStatus, and the scalar and link outputs
 * are written only on success.
 */
#include "zok_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

const char ZOKFileSystem::kPathSeparator = '/';

void ZOKFileSystem::CloseHandle(Handle handle) {
    if (handle != kInvalidHandle)
        ::close(static_cast<int>(handle));
}

bool ZOKFileSystem::AttributesReadable(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a dangling link counts as readable here but fails in
    // StatSucceeds, which follows it.
    return ::lstat(path.c_str(), &st) == 0;
}

bool ZOKFileSystem::StatSucceeds(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool ZOKFileSystem::FileSize(const std::string& path, int64_t& size) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    size = static_cast<int64_t>(st.st_size);
    return true;
}

bool ZOKFileSystem::CreationTime(const std::string& path, int64_t& seconds, bool& isBirthTime) {
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0)
        return false;
    // The kernel sets in stx_mask the fields it really filled in. A file system without birth
    // times leaves that bit clear, and the modification time is used with isBirthTime false.
    if (sx.stx_mask & STATX_BTIME) {
        seconds = static_cast<int64_t>(sx.stx_btime.tv_sec);
        isBirthTime = true;
        return true;
    }
    if (!(sx.stx_mask & STATX_MTIME))
        return false;
    seconds = static_cast<int64_t>(sx.stx_mtime.tv_sec);
    isBirthTime = false;
    return true;
}

ZOKStatus ZOKFileSystem::ExecutablePath(std::string& path) { return ReadLink("/proc/self/exe", path); }

ZOKStatus ZOKFileSystem::ReadLink(const std::string& linkPath, std::string& target) {
    // readlink cuts silently at the buffer's end: grow until the text fits
    // with room to spare, which proves it was not cut.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(linkPath.c_str(), buffer.data(), buffer.size());
        if (n <= 0)
            return ZOK_STATUS_NOT_FOUND;
        // A full buffer is ambiguous: a 256-byte target fills the first buffer exactly and is read
        // again with 512 bytes.
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            target = buffer;
            return ZOK_STATUS_SUCCESS;
        }
        // Doubling from 256 stops at 2^24 bytes, which bounds the loop.
        if (buffer.size() >= (size_t(1) << 24))
            return ZOK_STATUS_NOT_FOUND;
        buffer.resize(buffer.size() * 2);
    }
}

ZOKStatus ZOKFileSystem::ListDirectory(const std::string& directory, const std::string& pattern,
                                       std::vector<std::string>& names) {
    // Matches are appended; entries already in names stay.
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return ZOK_STATUS_FAIL;
    while (const dirent* entry = ::readdir(dir)) {
        // With flags 0 a leading dot is not special, so "*" also matches "." and "..". Names come
        // in readdir order, unsorted.
        if (::fnmatch(pattern.c_str(), entry->d_name, 0) == 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return ZOK_STATUS_SUCCESS;
}
