/*
 * Reads single values out of small text files by scanning line by line. Each reader opens the file
 * anew and returns at the first match, with surrounding blanks stripped by ZOKString. An unopened
 * file makes getline fail at once, so it ends in the same empty result as a missing key.
 */
#include "zok_host_files.h"

#include <fstream>

#include "zok_string.h"

namespace {

// Sysfs and procfs files are small; a longer file is not one of them.
constexpr std::streamsize kMaxLine = 4096;

}  // namespace

std::string ZOKHostFiles::ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return "";
    if (static_cast<std::streamsize>(line.size()) > kMaxLine)
        line.resize(static_cast<size_t>(kMaxLine));
    return ZOKString::Strip(line, " \t\r\n");
}

std::string ZOKHostFiles::ReadColonField(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first colon separates, so a value may contain colons itself.
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        if (ZOKString::Strip(name, " \t") != key)
            continue;
        std::string value = line.substr(colon + 1);
        return ZOKString::Strip(value, " \t\r");
    }
    return "";
}

std::string ZOKHostFiles::ReadAssignment(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    // Including the '=' keeps key "ID" from matching a line such as "ID_LIKE=x".
    const std::string prefix = key + "=";
    while (std::getline(in, line)) {
        if (!ZOKString::StartsWith(line, prefix))
            continue;
        std::string value = line.substr(prefix.size());
        ZOKString::Strip(value, " \t\r");
        // The size check keeps a lone quote from serving as both opening and closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return "";
}

std::string ZOKHostFiles::ReadOsRelease(const std::string& root, const std::string& key) {
    const std::string etc = root + "/etc/os-release";
    // Whether the first file opens decides alone: a key missing there is not looked up in the
    // second.
    if (std::ifstream(etc))
        return ReadAssignment(etc, key);
    return ReadAssignment(root + "/usr/lib/os-release", key);
}
