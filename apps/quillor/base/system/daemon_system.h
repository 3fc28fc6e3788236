// DaemonSystem: the daemon's few calls into the operating system that the
// base library does not offer (process priority, local time, system log,
// networking start, console control events, the lock file's folder, files
// no other user can have written). Linux code in linux/.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class DaemonSystem {
public:
    struct LocalTime {
        int year = 0;   // e.g. 2026
        int month = 0;  // 1 to 12
        int day = 0;    // 1 to 31
        int hour = 0;
        int minute = 0;
        int second = 0;
        uint32_t microsecond = 0;  // 0 to 999999, within the second
    };

    static LocalTime localNow();
    // One line into the system log with a severity 0 (emergency) to 7 (debug).
    static void systemLog(int32_t severity, const std::string& text);
    // Whether standard output is a terminal (not a file, pipe or journal).
    static bool stdoutIsTerminal();
    // Normal scheduling priority for this process; false with the system's
    // error number when refused.
    static bool setNormalPriority(int& error);

    // Socket services; on platforms without a start-up call these only answer.
    static bool startNetworking();
    static void stopNetworking();

    // On any console control event (interrupt, terminate, hang-up, quit)
    // writes "\nCtrl-C handled...\n" to standard output, clears *running and
    // makes consoleStopDescriptor readable. Also unblocks those signals and
    // ignores a closed output (SIGPIPE) for the whole process. Start-up calls
    // it first; the flag must outlive the process's use of it.
    static bool installConsoleHandler(std::atomic<bool>* running);
    // Readable once a console control event arrived, -1 when there is none.
    static int consoleStopDescriptor();
    // The stop signals for the calling thread: blocked, a pending one waits;
    // unblocked, it is delivered (to whatever handler is in place then).
    static void blockStopSignals();
    static void unblockStopSignals();

    // The folder of the single-instance lock file, without a trailing
    // separator: $TMPDIR, else for root /run/quillor, else $XDG_RUNTIME_DIR,
    // else a folder of this user's in /tmp. It must be a directory of this
    // user that nobody else can write to; empty (with the reason in `error`)
    // when the chosen one is not.
    static std::string lockDirectory(std::string& error);

    // The whole of a regular file of at most maxBytes, opened without
    // waiting (a fifo or device never holds up the caller), that another
    // user cannot have written: the file (a link followed) belongs to this
    // process's user or to root, and neither its group nor others may write
    // it. False with the reason in `error` (a sentence to follow the file's
    // name, such as "is not a regular file") for anything else.
    static bool readTrustedFile(const std::string& path, size_t maxBytes, std::string& content, std::string& error);

    // Whether `path` cannot be resolved because its symbolic links form a
    // loop (or nest too deep to follow); the system's text in `error` then.
    static bool isLinkLoop(const std::string& path, std::string& error);
};
