// LockFileHandle: an open lock file that this process holds an exclusive
// advisory lock on. The lock, not the file's contents, tells which instance
// runs: it ends with the holder, however the holder ends. Linux code in linux/.
#pragma once

#include <string>

class LockFileHandle {
public:
    enum class OpenResult {
        Locked,  // this process now holds the lock
        Busy,    // another process holds it
        Failed,  // the file cannot be opened or is no regular file
    };

    LockFileHandle() = default;
    ~LockFileHandle();
    LockFileHandle(const LockFileHandle&) = delete;
    LockFileHandle& operator=(const LockFileHandle&) = delete;

    // Opens or creates `path` (never through a symbolic link) and takes the
    // lock without waiting. On Failed the reason is in `error`.
    OpenResult open(const std::string& path, std::string& error);
    bool isOpen() const { return fd >= 0; }
    // The held file's contents.
    bool read(std::string& content, std::string& error) const;
    // Replaces the held file's contents with `text`.
    bool replace(const std::string& text, std::string& error);
    // Deletes the held file (while still holding it, so no other instance
    // can be left locking a deleted file), then releases it.
    bool removeAndClose(const std::string& path, std::string& error);
    void close();

    // Whether something exists at `path` (a link itself counts).
    static bool exists(const std::string& path);
    // The contents of the file at `path`, not following a link.
    static bool readFile(const std::string& path, std::string& content, std::string& error);

private:
    int fd = -1;
};
