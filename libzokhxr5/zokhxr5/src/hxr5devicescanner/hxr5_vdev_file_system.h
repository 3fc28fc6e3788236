// HXR5VDevFileSystem: the operating-system calls of the virtual-device file
// readers: whether the process runs as root, and the checks on a folder and
// on a file before its text is trusted (virtual-device files choose which
// plug-ins load and which hosts are contacted). Linux code in linux/. Safe
// from any thread.
#pragma once

#include <cstdint>
#include <string>

class HXR5VDevFileSystem {
public:
    enum class Refusal {
        None,
        CannotRead,        // missing or unreadable
        NotRegular,        // a file that is a folder, device, pipe or socket; a folder that is none
        WritableByOthers,  // group or others may write it
        NotOwnedByRoot,    // asked for root's files only, and another user owns it
        TooLarge,          // a file longer than the reader's limit
    };

    // The effective user is root.
    static bool RunsAsRoot();

    // The folder exists and is a folder; with rootOnly it also belongs to root
    // and neither group nor others may write it.
    static Refusal CheckFolder(const std::string& folder, bool rootOnly, std::string& detail);

    // Reads the whole file into text, checking the opened file itself: a
    // regular file of at most maxBytes that neither group nor others may
    // write, and with rootOnly one that belongs to root. detail receives the
    // system's reason when there is one.
    static Refusal ReadFile(const std::string& path, bool rootOnly, uint64_t maxBytes, std::string& text,
                            std::string& detail);

    // A short text for a refusal ("writable by group or others", ...).
    static std::string RefusalText(Refusal refusal, uint64_t maxBytes);
};
