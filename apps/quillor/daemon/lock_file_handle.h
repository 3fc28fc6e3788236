// LockFileHandle: an open lock file that this process holds an exclusive
// advisory lock on, and a lock on the folder it lies in. The locks, not the
// file's contents, tell which instance runs: they end with the holder,
// however the holder ends, and the folder's stays while the file is removed
// or replaced by hand. Linux code in linux/.
#pragma once

#include <string>

class LockFileHandle {
public:
    enum class OpenResult {
        Locked,  // this process now holds the lock
        Busy,    // another process holds it, or the folder's
        Failed,  // the file cannot be opened or is no regular file
    };

    LockFileHandle() = default;
    ~LockFileHandle();
    LockFileHandle(const LockFileHandle&) = delete;
    LockFileHandle& operator=(const LockFileHandle&) = delete;

    // Locks the folder of `path` (kept while this handle holds it), then
    // opens or creates `path` (never through a symbolic link) and takes its
    // lock, neither waiting. On Failed the reason is in `error`; on Busy and
    // Failed nothing stays held.
    OpenResult open(const std::string& path, std::string& error);
    bool isOpen() const { return fd >= 0; }
    // Whether the file at `path` is the one held (not one put in its place).
    bool holds(const std::string& path) const;
    // The held file's contents.
    bool read(std::string& content, std::string& error) const;
    // Replaces the held file's contents with `text`.
    bool replace(const std::string& text, std::string& error);
    // Deletes the held file (while still holding it, so no other instance
    // can be left locking a deleted file), then releases it and the folder.
    bool removeAndClose(const std::string& path, std::string& error);
    void close();

    // Whether something exists at `path` (a link itself counts).
    static bool exists(const std::string& path);
    // The contents of the file at `path`, not following a link.
    static bool readFile(const std::string& path, std::string& content, std::string& error);

private:
    OpenResult lockFolder(const std::string& path, std::string& error);
    // Releases the file, keeping the folder's lock.
    void closeFile();

    int fd = -1;
    int folderFd = -1;
};
