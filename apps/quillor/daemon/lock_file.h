// LockFile: the single-instance lock file "quillor.lockfile" in the lock
// folder, holding the owner's process id in decimal. The running instance
// is the one that holds the file's lock, so a stale id, or one reused by
// another program, neither blocks a start nor lets two instances run. The
// object holding the lock must live until shutdown; main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "lock_file_handle.h"

class LockFile {
public:
    static constexpr const char* kName = "quillor.lockfile";

    // The folder is chosen here, once.
    explicit LockFile(const std::string& name = kName);

    // The lock folder: $TMPDIR, else for root /run/quillor, else
    // $XDG_RUNTIME_DIR, else a folder of this user's in /tmp; empty, with
    // the reason on the standard error stream, when the chosen folder is not
    // safe (another user could write to it) or not there. There is no other
    // folder to fall back on: a second one would let two instances run.
    static std::string tempDirectory();
    const std::string& path() const { return filePath; }

    // Something lies at the path; logs "Found existing lockfile".
    bool exists() const;
    // The id in the file, -1 (with an error line) when it cannot be read.
    int64_t readPid() const;
    // Takes the lock and writes `pid` into the file. False, with the
    // lock-file messages, when another instance holds it or it cannot be
    // written. A file left behind is deleted under its lock and made anew.
    bool writePid(uint32_t pid);
    bool isHeld() const { return handle.isOpen(); }
    // The last writePid was refused because another instance holds the lock.
    bool heldByAnother() const { return busy; }
    // Deletes the file when this object holds it; true when nothing is left
    // to do. Another instance's file is never touched.
    bool remove();

private:
    // Opens and locks the file at the path, creating it when missing; false,
    // with the messages, when another instance holds it or it cannot be had.
    bool take();
    // The two lines of a file that cannot be written; false.
    bool writeFailed(const std::string& error) const;

    std::string name;
    std::string filePath;  // folder, separator, name
    LockFileHandle handle;
    bool busy = false;
};

// This process's id.
uint32_t getCurrentPid();

// Takes the single-instance lock for this process: true when it now owns the
// lock file. Prints "Existing quillor process running with lockfile!" when
// another instance runs, "Stale lockfile found!" when a dead one left its file.
bool checkSingleInstance(LockFile& lockFile);
