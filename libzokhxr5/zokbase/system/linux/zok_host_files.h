// ZOKHostFiles: small readers of the Linux system files that describe the
// host (one-line sysfs and procfs values, "key: value" and KEY=VALUE lists).
// A missing file or key reads as empty text. Thread-safe.
#pragma once

#include <string>

class ZOKHostFiles {
public:
    ZOKHostFiles() = delete;

    // The file's text without its trailing line break; empty when unreadable.
    static std::string ReadLine(const std::string& path);
    // The value of the first "key<blanks>: value" line (as in /proc/cpuinfo).
    static std::string ReadColonField(const std::string& path, const std::string& key);
    // The value of a KEY=VALUE line, one level of quotes removed (os-release, uevent).
    static std::string ReadAssignment(const std::string& path, const std::string& key);
    // os-release of the tree under root: /etc/os-release, else /usr/lib/os-release.
    static std::string ReadOsRelease(const std::string& root, const std::string& key);
};
