// ZOKFileSystem: the operating-system calls behind ZOKFile. One source file
// per platform implements it (Linux: system/linux/zok_file_system.cpp); the
// portable logic of ZOKFile never calls the system itself. Thread-safe; no
// call changes process-wide state such as the current directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zok_status.h"

class ZOKFileSystem {
public:
    ZOKFileSystem() = delete;

    // A file handle of the platform; kInvalidHandle marks none.
    using Handle = intptr_t;
    static constexpr Handle kInvalidHandle = -1;

    // The separator that splits a path into directory and file name.
    static const char kPathSeparator;

    static void CloseHandle(Handle handle);

    // Whether the path's own attributes can be read (a dangling link counts).
    static bool AttributesReadable(const std::string& path);
    // Whether the C runtime can stat the path, links followed.
    static bool StatSucceeds(const std::string& path);

    // Full path of the running executable, never cut short. On failure
    // ZOK_STATUS_NOT_FOUND and path unchanged.
    static ZOKStatus ExecutablePath(std::string& path);

    // Target of the symbolic link at linkPath, whatever its length. On failure
    // ZOK_STATUS_NOT_FOUND and target unchanged.
    static ZOKStatus ReadLink(const std::string& linkPath, std::string& target);

    // Size in bytes of the file at path, links followed; false when it cannot
    // be read.
    static bool FileSize(const std::string& path, int64_t& size);
    // When the file at path came into being, in seconds since 1970-01-01 UTC.
    // Linux records a birth time only on some file systems: where the system
    // reports one it is taken (isBirthTime true), else the time of the last
    // change of the contents (isBirthTime false). False when neither can be read.
    static bool CreationTime(const std::string& path, int64_t& seconds, bool& isBirthTime);

    // Appends to names the entries of directory (by path, "." and ".." included) that
    // match the shell wildcard pattern, in the order the system reports them.
    // ZOK_STATUS_FAIL when the directory cannot be opened.
    static ZOKStatus ListDirectory(const std::string& directory, const std::string& pattern,
                                   std::vector<std::string>& names);
};
