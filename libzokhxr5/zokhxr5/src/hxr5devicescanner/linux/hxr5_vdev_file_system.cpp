/*
 * Answers whether virtual-device folders and files may be used and reads the files' text, using
 * POSIX calls. CheckFolder looks at a folder by its path, while ReadFile opens the file first and
 * then checks and reads through that one descriptor. Both return a Refusal, with the system's
 * error text in detail where a call failed, and RefusalText turns the value into words for a
 * report. No state is kept between calls.
 */
#include "hxr5_vdev_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hxr5_plugin_support.h"

namespace {

bool WritableByOthers(const struct stat& facts) { return (facts.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int value = -1;
    ~Descriptor() {
        if (value >= 0)
            ::close(value);
    }
};

}  // namespace

bool HXR5VDevFileSystem::RunsAsRoot() { return ::geteuid() == 0; }

HXR5VDevFileSystem::Refusal HXR5VDevFileSystem::CheckFolder(const std::string& folder, bool rootOnly,
                                                            std::string& detail) {
    detail.clear();
    struct stat facts;
    // An empty path is caught before stat is called, so errno holds nothing of use then and a
    // fixed text is given.
    if (folder.empty() || ::stat(folder.c_str(), &facts) != 0) {
        detail = folder.empty() ? "no folder" : systemErrorText(uint32_t(errno));
        return Refusal::CannotRead;
    }
    if (!S_ISDIR(facts.st_mode))
        return Refusal::NotRegular;
    if (rootOnly && facts.st_uid != 0)
        return Refusal::NotOwnedByRoot;
    if (rootOnly && WritableByOthers(facts))
        return Refusal::WritableByOthers;
    return Refusal::None;
}

HXR5VDevFileSystem::Refusal HXR5VDevFileSystem::ReadFile(const std::string& path, bool rootOnly, uint64_t maxBytes,
                                                         std::string& text, std::string& detail) {
    text.clear();
    detail.clear();
    // Non-blocking, so that a FIFO in the file's place cannot hold the open.
    Descriptor file;
    // The checks use fstat on the open descriptor, so they hold for the very file that is read
    // even if the path is replaced meanwhile.
    file.value = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat facts;
    if (file.value < 0 || ::fstat(file.value, &facts) != 0) {
        detail = systemErrorText(uint32_t(errno));
        return Refusal::CannotRead;
    }
    if (!S_ISREG(facts.st_mode))
        return Refusal::NotRegular;
    if (WritableByOthers(facts))
        return Refusal::WritableByOthers;
    if (rootOnly && facts.st_uid != 0)
        return Refusal::NotOwnedByRoot;
    // This spares reading a file already known to be too long; the limit itself is allowed.
    if (uint64_t(facts.st_size) > maxBytes)
        return Refusal::TooLarge;
    // Read to the end: a file that grows past the limit while being read is refused as well.
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.value, chunk, sizeof chunk);
        // A signal may interrupt the read before any data arrives; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            detail = systemErrorText(uint32_t(errno));
            text.clear();
            return Refusal::CannotRead;
        }
        if (n == 0)
            break;
        // With a limit of 100000, a first chunk of 65536 bytes leaves room for 34464 more; one
        // byte beyond that is refused, and the partial text is dropped.
        if (text.size() + uint64_t(n) > maxBytes) {
            text.clear();
            return Refusal::TooLarge;
        }
        text.append(chunk, size_t(n));
    }
    return Refusal::None;
}

std::string HXR5VDevFileSystem::RefusalText(Refusal refusal, uint64_t maxBytes) {
    switch (refusal) {
    case Refusal::None: return "accepted";
    case Refusal::CannotRead: return "cannot be read";
    case Refusal::NotRegular: return "not a regular file or folder";
    case Refusal::WritableByOthers: return "writable by group or others";
    case Refusal::NotOwnedByRoot: return "not owned by root";
    case Refusal::TooLarge: return "larger than " + std::to_string(maxBytes) + " bytes";
    }
    return "refused";
}
