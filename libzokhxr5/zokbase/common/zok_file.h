// ZOKFile: file-system helpers of the base library: existence tests, splitting
// a path at its last separator, the running executable's path and listing a
// directory with a wildcard pattern. The static operations are thread-safe and
// leave the process's current directory alone. A ZOKFile object owns one handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zok_file_system.h"
#include "zok_status.h"

class ZOKFile {
public:
    ZOKFile() = default;
    ~ZOKFile();
    ZOKFile(const ZOKFile&) = delete;
    ZOKFile& operator=(const ZOKFile&) = delete;

    // Closes the handle once; later calls do nothing.
    void Close();
    bool IsOpen() const { return m_handle != ZOKFileSystem::kInvalidHandle; }

    // ZOK_STATUS_SUCCESS when the path's attributes can be read (a directory
    // counts too), else ZOK_STATUS_FAIL.
    static ZOKStatus FileExists(const std::string& path);
    // Whether stat of the path succeeds (file or directory).
    static bool PathExists(const std::string& path);

    // Size in bytes of the file at path (links followed); ZOK_STATUS_FAIL, size
    // unchanged, when it cannot be read.
    static ZOKStatus GetFileSize(const std::string& path, int64_t& size);
    // Creation time of the file at path in seconds since 1970-01-01 UTC: the
    // birth time where the file system keeps one, else the last modification
    // time; isBirthTime, when given, tells which. ZOK_STATUS_FAIL, seconds
    // unchanged, when neither can be read.
    static ZOKStatus GetCreationTime(const std::string& path, int64_t& seconds, bool* isBirthTime = nullptr);

    // The part before (GetDirectoryName) or after (GetFileName) the last path
    // separator; an empty text and ZOK_STATUS_NOT_FOUND when there is none.
    static ZOKStatus GetDirectoryName(const std::string& path, std::string& directory);
    static ZOKStatus GetFileName(const std::string& path, std::string& fileName);

    // Full path of the running executable; ZOK_STATUS_NOT_FOUND, path unchanged,
    // when the system cannot tell.
    static ZOKStatus GetExecutablePath(std::string& path);

    // Clears entries, then lists every entry of directory whose name matches
    // pattern ("." and ".." included) as directory + "/" + name, in the order
    // the system reports them. ZOK_STATUS_FAIL when directory or pattern is
    // empty, the directory cannot be read, or nothing matched.
    static ZOKStatus ReadDirectory(const std::string& directory, const std::string& pattern,
                                   std::vector<std::string>& entries);

private:
    ZOKFileSystem::Handle m_handle = ZOKFileSystem::kInvalidHandle;
};
