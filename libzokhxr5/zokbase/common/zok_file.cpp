/*
 * Gives the file-system calls of ZOKFileSystem a status-code interface and splits paths as plain
 * text, without asking the system. The state of an object is one handle, which Close gives back
 * and the destructor closes if it is still open.
 */
#include "zok_file.h"

ZOKFile::~ZOKFile() { Close(); }

void ZOKFile::Close() {
    if (m_handle == ZOKFileSystem::kInvalidHandle)
        return;
    ZOKFileSystem::CloseHandle(m_handle);
    // Marks the handle as given back, so a second Close or the destructor does not close it again.
    m_handle = ZOKFileSystem::kInvalidHandle;
}

ZOKStatus ZOKFile::FileExists(const std::string& path) {
    return ZOKFileSystem::AttributesReadable(path) ? ZOK_STATUS_SUCCESS : ZOK_STATUS_FAIL;
}

bool ZOKFile::PathExists(const std::string& path) { return ZOKFileSystem::StatSucceeds(path); }

ZOKStatus ZOKFile::GetFileSize(const std::string& path, int64_t& size) {
    return ZOKFileSystem::FileSize(path, size) ? ZOK_STATUS_SUCCESS : ZOK_STATUS_FAIL;
}

ZOKStatus ZOKFile::GetCreationTime(const std::string& path, int64_t& seconds, bool* isBirthTime) {
    // A local flag lets isBirthTime be null and leaves it untouched on failure.
    bool birth = false;
    if (!ZOKFileSystem::CreationTime(path, seconds, birth))
        return ZOK_STATUS_FAIL;
    if (isBirthTime)
        *isBirthTime = birth;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKFile::GetDirectoryName(const std::string& path, std::string& directory) {
    const size_t pos = path.rfind(ZOKFileSystem::kPathSeparator);
    if (pos == std::string::npos) {
        directory.clear();
        return ZOK_STATUS_NOT_FOUND;
    }
    // For "/name" pos is 0, which gives an empty directory with success; only the status tells
    // this from a path without a separator.
    directory = path.substr(0, pos);
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKFile::GetFileName(const std::string& path, std::string& fileName) {
    const size_t pos = path.rfind(ZOKFileSystem::kPathSeparator);
    if (pos == std::string::npos) {
        fileName.clear();
        return ZOK_STATUS_NOT_FOUND;
    }
    // After a trailing separator pos + 1 equals the length, for which substr returns an empty
    // text.
    fileName = path.substr(pos + 1);
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKFile::GetExecutablePath(std::string& path) { return ZOKFileSystem::ExecutablePath(path); }

ZOKStatus ZOKFile::ReadDirectory(const std::string& directory, const std::string& pattern,
                                 std::vector<std::string>& entries) {
    // Cleared before the checks, so no failure leaves old entries behind.
    entries.clear();
    if (directory.empty() || pattern.empty())
        return ZOK_STATUS_FAIL;
    std::vector<std::string> names;
    if (ZOKFileSystem::ListDirectory(directory, pattern, names) != ZOK_STATUS_SUCCESS)
        return ZOK_STATUS_FAIL;
    for (const std::string& name : names)
        entries.push_back(directory + "/" + name);
    return entries.empty() ? ZOK_STATUS_FAIL : ZOK_STATUS_SUCCESS;
}
