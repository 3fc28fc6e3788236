// Linux side of LockFileHandle: flock(2) on the lock folder and on a file
// opened with O_NOFOLLOW.
#include "lock_file_handle.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string reason(const std::string& what) { return what + ": " + std::strerror(errno); }

bool readAll(int fd, std::string& content, std::string& error) {
    content.clear();
    char buffer[256];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = reason("read");
            return false;
        }
        if (n == 0)
            return true;
        content.append(buffer, static_cast<size_t>(n));
        offset += n;
        if (content.size() > 4096) {
            error = "lock file is too large";
            return false;
        }
    }
}

// Opens a regular file without following a link at its last component.
int openRegular(const std::string& path, int flags, std::string& error) {
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = errno == ELOOP ? "it is a symbolic link" : reason("open");
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "it is no regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

// The folder part of a lock file's path.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

LockFileHandle::~LockFileHandle() { close(); }

LockFileHandle::OpenResult LockFileHandle::lockFolder(const std::string& path, std::string& error) {
    if (folderFd >= 0)
        return OpenResult::Locked;
    const int candidate = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (candidate < 0) {
        error = reason("open the lock folder");
        return OpenResult::Failed;
    }
    if (::flock(candidate, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        error = reason("lock the lock folder");
        ::close(candidate);
        return busy ? OpenResult::Busy : OpenResult::Failed;
    }
    folderFd = candidate;
    return OpenResult::Locked;
}

LockFileHandle::OpenResult LockFileHandle::open(const std::string& path, std::string& error) {
    closeFile();
    // The folder's lock first: it stays with the holder whatever becomes of
    // the file, which anyone of its user can remove or replace by hand.
    if (const OpenResult folder = lockFolder(path, error); folder != OpenResult::Locked)
        return folder;
    // A holder deletes the file before it lets go, so a lock taken on a file
    // that has since left the path is worthless: try again on the new one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int candidate = openRegular(path, O_RDWR | O_CREAT, error);
        if (candidate < 0) {
            close();
            return OpenResult::Failed;
        }
        // Never write through a file someone else put there, nor through a
        // hard link to another file.
        struct stat own {};
        if (::fstat(candidate, &own) != 0 || own.st_uid != ::geteuid() || own.st_nlink != 1) {
            error = "it belongs to another user or is linked elsewhere";
            ::close(candidate);
            close();
            return OpenResult::Failed;
        }
        if (::flock(candidate, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            error = reason("lock");
            ::close(candidate);
            close();
            return busy ? OpenResult::Busy : OpenResult::Failed;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(candidate, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            fd = candidate;
            return OpenResult::Locked;
        }
        ::close(candidate);
    }
    error = "the lock file keeps being replaced";
    close();
    return OpenResult::Failed;
}

bool LockFileHandle::read(std::string& content, std::string& error) const {
    if (fd < 0) {
        error = "not open";
        return false;
    }
    return readAll(fd, content, error);
}

bool LockFileHandle::replace(const std::string& text, std::string& error) {
    if (fd < 0) {
        error = "not open";
        return false;
    }
    if (::ftruncate(fd, 0) != 0) {
        error = reason("truncate");
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = reason("write");
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool LockFileHandle::holds(const std::string& path) const {
    struct stat held {};
    struct stat named {};
    return fd >= 0 && ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool LockFileHandle::removeAndClose(const std::string& path, std::string& error) {
    if (fd < 0) {
        error = "not open";
        return false;
    }
    bool ok = true;
    // Only the file this handle holds is deleted, never one put in its place.
    if (holds(path)) {
        if (::unlink(path.c_str()) != 0) {
            error = reason("unlink");
            ok = false;
        }
    }
    close();
    return ok;
}

void LockFileHandle::closeFile() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

void LockFileHandle::close() {
    closeFile();
    if (folderFd >= 0) {
        ::close(folderFd);
        folderFd = -1;
    }
}

bool LockFileHandle::exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool LockFileHandle::readFile(const std::string& path, std::string& content, std::string& error) {
    const int fd = openRegular(path, O_RDONLY, error);
    if (fd < 0)
        return false;
    const bool ok = readAll(fd, content, error);
    ::close(fd);
    return ok;
}
