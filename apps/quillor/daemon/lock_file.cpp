/*
 * Claims the single-instance lock at start-up and gives it up at shutdown. The constructor settles
 * the path once; writePid then looks for an existing file, takes the lock through the handle,
 * swaps a leftover file for a fresh one and writes the id. Holding the lock decides who runs,
 * while the id read back serves the log alone. remove must be called on the same object that wrote
 * the id, because ownership lives in its open handle.
 */
#include "lock_file.h"

#include <cctype>
#include <iostream>

#include "daemon_system.h"
#include "logger.h"
#include "zok_file_system.h"
#include "zok_log_text.h"
#include "zok_process.h"

// Without a usable folder the path stays empty, which writePid later turns into a refusal.
LockFile::LockFile(const std::string& name) : name(name) {
    const std::string directory = tempDirectory();
    if (!directory.empty())
        filePath = directory + ZOKFileSystem::kPathSeparator + name;
}

std::string LockFile::tempDirectory() {
    std::string error;
    std::string directory = DaemonSystem::lockDirectory(error);
    if (directory.empty())
        std::cerr << "Failed to get temp directory on Linux." << std::endl
                  << "LockFile::tempDirectory: " << error << std::endl;
    return directory;
}

bool LockFile::exists() const {
    const std::string& file = filePath;
    if (!LockFileHandle::exists(file))
        return false;
    Logger::log(LogLevel::Info, "Found existing lockfile: %s", ZOKLogText::Escape(file).c_str());
    return true;
}

int64_t LockFile::readPid() const {
    const std::string& file = filePath;
    std::string content;
    std::string error;
    // While the lock is held, the read goes through the handle and not the path, so it concerns
    // the locked file even if another now lies there.
    const bool read = handle.isOpen() ? handle.read(content, error) : LockFileHandle::readFile(file, content, error);
    if (!read) {
        Logger::log(LogLevel::Error, "Failed to open lockfile for reading: %s", ZOKLogText::Escape(file).c_str());
        Logger::log(LogLevel::Error, "LockFile::readPid: %s", error.c_str());
        return -1;
    }
    size_t at = 0;
    while (at < content.size() && std::isspace(static_cast<unsigned char>(content[at])))
        ++at;
    uint64_t pid = 0;
    const size_t digits = at;
    // Testing the bound before each digit keeps the 64-bit sum from overflowing: "99999999999"
    // stops after ten nines, already above 4294967295, and is rejected below. Text after the
    // digits is ignored, so "77 x" gives 77.
    while (at < content.size() && std::isdigit(static_cast<unsigned char>(content[at])) && pid <= UINT32_MAX)
        pid = pid * 10 + static_cast<uint64_t>(content[at++] - '0');
    if (at == digits || pid > UINT32_MAX) {
        Logger::log(LogLevel::Error, "Failed to read PID from lockfile: %s", ZOKLogText::Escape(file).c_str());
        return -1;
    }
    Logger::log(LogLevel::Info, "PID %d read from lockfile %s", static_cast<int>(pid),
                ZOKLogText::Escape(file).c_str());
    return static_cast<int64_t>(pid);
}

bool LockFile::writePid(uint32_t pid) {
    const std::string& file = filePath;
    if (file.empty()) {
        Logger::log(LogLevel::Error, "No safe folder for the lock file %s: quillor does not start", name.c_str());
        return false;
    }
    // Must be asked before take(), which creates a missing file and would make every start look
    // stale.
    const bool existed = exists();
    if (!take())
        return false;
    if (existed) {
        readPid();
        std::cout << "Stale lockfile found!\n" << std::flush;
        // The stale file goes while it is held and a fresh one takes its
        // place; a rival that creates the fresh one first wins it.
        if (!remove()) {
            Logger::log(LogLevel::Error, "Lockfile already exists: %s", ZOKLogText::Escape(file).c_str());
            return false;
        }
        // remove() has released the lock, so it has to be won again; losing it here sets busy just
        // as the first attempt would.
        if (!take())
            return false;
    }
    std::string error;
    if (!handle.replace(std::to_string(pid), error)) {
        // Logged before the clean-up, which reuses the same error string.
        writeFailed(error);
        handle.removeAndClose(file, error);
        return false;
    }
    Logger::log(LogLevel::Info, "Lockfile %s written with PID %d", ZOKLogText::Escape(file).c_str(),
                static_cast<int>(pid));
    return true;
}

bool LockFile::take() {
    std::string error;
    // Cleared on each attempt, so that an earlier refusal is not reported for a later failure of
    // another kind.
    busy = false;
    switch (handle.open(filePath, error)) {
    case LockFileHandle::OpenResult::Busy:
        busy = true;
        // The holder's file may have been removed by hand: its folder's lock
        // still stands.
        if (LockFileHandle::exists(filePath))
            readPid();
        std::cout << "Existing quillor process running with lockfile!\n" << std::flush;
        return false;
    case LockFileHandle::OpenResult::Failed: return writeFailed(error);
    case LockFileHandle::OpenResult::Locked: break;
    }
    return true;
}

bool LockFile::writeFailed(const std::string& error) const {
    Logger::log(LogLevel::Error, "Failed to open lockfile for writing: %s", ZOKLogText::Escape(filePath).c_str());
    Logger::log(LogLevel::Error, "LockFile::writePid: %s", error.c_str());
    return false;
}

// False means only that the deletion failed. A second call finds the handle closed and does
// nothing.
bool LockFile::remove() {
    if (!handle.isOpen())
        return true;
    // Checked ahead of holds(), so a missing file is not reported as one that was replaced.
    if (!exists()) {  // gone already: nothing left to delete
        handle.close();
        return true;
    }
    const std::string& file = filePath;
    if (!handle.holds(file)) {  // removed or replaced by hand: not ours to delete
        Logger::log(LogLevel::Info, "Lockfile %s is not the one this instance wrote: left as it is",
                    ZOKLogText::Escape(file).c_str());
        handle.close();
        return true;
    }
    std::string error;
    if (!handle.removeAndClose(file, error)) {
        Logger::log(LogLevel::Error, "Failed to delete lockfile %s", ZOKLogText::Escape(file).c_str());
        Logger::log(LogLevel::Error, "LockFile::remove: %s", error.c_str());
        return false;
    }
    Logger::log(LogLevel::Info, "Lockfile deleted: %s", ZOKLogText::Escape(file).c_str());
    return true;
}

uint32_t getCurrentPid() { return ZOKProcess::GetPid(); }

// False also covers an unusable folder or a failed write; heldByAnother() tells a running rival
// apart.
bool checkSingleInstance(LockFile& lockFile) { return lockFile.writePid(getCurrentPid()); }
