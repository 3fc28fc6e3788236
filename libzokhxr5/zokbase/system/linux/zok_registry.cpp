// Linux registry provider: the registry values the library reads, mapped onto
// the files that hold the same facts on Linux.
#include "zok_registry.h"

#include <array>

#include "zok_host_files.h"
#include "zok_string.h"

namespace {

enum class Source { File, CpuInfo, OsRelease, KernelBuildNumber };

struct Mapping {
    ZOKRegistryRoot root;
    const char* keyPath;
    const char* valueName;
    Source source;
    const char* where;  // file below the root, or the field name
};

const char* const kBios = "HARDWARE\\DESCRIPTION\\System\\BIOS";
const char* const kCpu0 = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

const std::array<Mapping, 12> kMappings = {{
    {ZOK_Registry_LocalMachine, kBios, "SystemManufacturer", Source::File, "/sys/class/dmi/id/sys_vendor"},
    {ZOK_Registry_LocalMachine, kBios, "SystemProductName", Source::File, "/sys/class/dmi/id/product_name"},
    {ZOK_Registry_LocalMachine, kBios, "SystemFamily", Source::File, "/sys/class/dmi/id/product_family"},
    {ZOK_Registry_LocalMachine, kBios, "BIOSVendor", Source::File, "/sys/class/dmi/id/bios_vendor"},
    {ZOK_Registry_LocalMachine, kBios, "BIOSVersion", Source::File, "/sys/class/dmi/id/bios_version"},
    {ZOK_Registry_LocalMachine, kBios, "BIOSReleaseDate", Source::File, "/sys/class/dmi/id/bios_date"},
    {ZOK_Registry_LocalMachine, kCpu0, "ProcessorNameString", Source::CpuInfo, "model name"},
    {ZOK_Registry_LocalMachine, kCurrentVersion, "ProductName", Source::OsRelease, "PRETTY_NAME"},
    {ZOK_Registry_LocalMachine, kCurrentVersion, "DisplayVersion", Source::OsRelease, "VERSION"},
    {ZOK_Registry_LocalMachine, kCurrentVersion, "ReleaseId", Source::OsRelease, "VERSION_ID"},
    {ZOK_Registry_LocalMachine, kCurrentVersion, "CurrentBuild", Source::File, "/proc/sys/kernel/osrelease"},
    // The update revision of that build: the kernel's build number, the
    // digits after '#' that begin its version text ("#1 SMP ...").
    {ZOK_Registry_LocalMachine, kCurrentVersion, "UBR", Source::KernelBuildNumber, "/proc/sys/kernel/version"},
}};

// The digits after the '#' that begins a kernel version text; empty when it has none.
std::string KernelBuildNumber(const std::string& version) {
    if (version.size() < 2 || version[0] != '#')
        return "";
    const size_t end = version.find_first_not_of("0123456789", 1);
    return version.substr(1, (end == std::string::npos ? version.size() : end) - 1);
}

// The raw value and whether the key and value exist.
bool ReadRaw(const std::string& root, ZOKRegistryRoot key, const std::string& keyPath, const std::string& valueName,
             std::string& value) {
    for (const Mapping& m : kMappings) {
        if (m.root != key || keyPath != m.keyPath || valueName != m.valueName)
            continue;
        switch (m.source) {
        case Source::File: value = ZOKHostFiles::ReadLine(root + m.where); break;
        case Source::CpuInfo: value = ZOKHostFiles::ReadColonField(root + "/proc/cpuinfo", m.where); break;
        case Source::OsRelease: value = ZOKHostFiles::ReadOsRelease(root, m.where); break;
        case Source::KernelBuildNumber: value = KernelBuildNumber(ZOKHostFiles::ReadLine(root + m.where)); break;
        }
        return !value.empty();
    }
    return false;
}

}  // namespace

ZOKRegistry::ZOKRegistry(const std::string& sourceRoot) : root_(sourceRoot) {}

std::string ZOKRegistry::ReadString(ZOKRegistryRoot root, const std::string& keyPath,
                                    const std::string& valueName) const {
    std::string value;
    if (!ReadRaw(root_, root, keyPath, valueName, value))
        return "";
    value = value.substr(0, value.find('\0'));
    // A string value is stored with its terminator; one that does not fit the buffer reads as missing.
    if (value.size() + 1 > kValueBufferSize)
        return "";
    return value;
}

uint32_t ZOKRegistry::ReadDword(ZOKRegistryRoot root, const std::string& keyPath, const std::string& valueName) const {
    std::string value;
    if (!ReadRaw(root_, root, keyPath, valueName, value))
        return 0;
    return ZOKString::ToUInt(value);
}

std::string ReadRegistryString(ZOKRegistryRoot root, const std::string& keyPath, const std::string& valueName) {
    return ZOKRegistry().ReadString(root, keyPath, valueName);
}

uint32_t ReadRegistryDword(ZOKRegistryRoot root, const std::string& keyPath, const std::string& valueName) {
    return ZOKRegistry().ReadDword(root, keyPath, valueName);
}
