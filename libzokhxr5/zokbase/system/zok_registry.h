// ZOKRegistry: the read-only registry of system settings the library asks
// for values by root key, key path and value name. On Linux the known values
// are mapped onto system files (DMI, cpuinfo, os-release); everything else is
// missing. Missing values read as empty text or 0. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

enum ZOKRegistryRoot : int32_t {
    ZOK_Registry_LocalMachine = 0,  // HKEY_LOCAL_MACHINE
    ZOK_Registry_CurrentUser = 1,   // HKEY_CURRENT_USER
};

class ZOKRegistry {
public:
    // sourceRoot is prepended to every file read ("" for this host).
    explicit ZOKRegistry(const std::string& sourceRoot = "");

    // The text up to its first NUL; empty when missing or longer than 128 bytes
    // with its terminator.
    std::string ReadString(ZOKRegistryRoot root, const std::string& keyPath, const std::string& valueName) const;
    // The value as a decimal number; 0 when missing.
    uint32_t ReadDword(ZOKRegistryRoot root, const std::string& keyPath, const std::string& valueName) const;

    static constexpr size_t kValueBufferSize = 128;

private:
    std::string root_;
};

std::string ReadRegistryString(ZOKRegistryRoot root, const std::string& keyPath, const std::string& valueName);
uint32_t ReadRegistryDword(ZOKRegistryRoot root, const std::string& keyPath, const std::string& valueName);
