// Linux sources of the system information. Each value comes from the file or
// call that holds the same fact on Linux; a missing source leaves it empty.
#include "zok_system_info_impl.h"

#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

#include "zok_file_system.h"
#include "zok_host_files.h"
#include "zok_registry.h"
#include "zok_string.h"
#include "zok_system_info.h"

namespace {

const char* const kBios = "HARDWARE\\DESCRIPTION\\System\\BIOS";
const char* const kCpu0 = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

bool IsDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host name, however long (the system allows up to HOST_NAME_MAX bytes).
std::string HostName() {
    char name[HOST_NAME_MAX + 2] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "";
    return name;
}

// Local time now minus the time since boot, "YYYY-MM-DD hh:mm:ss".
std::string BootTime(const std::string& root) {
    std::ifstream in(root + "/proc/uptime");
    double uptime = -1;
    if (!(in >> uptime) || uptime < 0)
        return "";
    const time_t boot = ::time(nullptr) - static_cast<time_t>(uptime);
    struct tm local = {};
    if (::localtime_r(&boot, &local) == nullptr)
        return "";
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// Logical processors this process may run on, as nproc counts them.
uint32_t LogicalProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<uint32_t>(CPU_COUNT(&set));
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<uint32_t>(online) : 0;
}

// A /proc/meminfo value in bytes; false when missing.
bool MemInfoBytes(const std::string& root, const std::string& key, uint64_t& bytes) {
    std::string text = ZOKHostFiles::ReadColonField(root + "/proc/meminfo", key);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    errno = 0;
    const unsigned long long kib = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || kib > UINT64_MAX / 1024)
        return false;
    bytes = kib * 1024;
    return true;
}

// A display adapter's description: its driver and PCI vendor:device.
std::string AdapterDescription(const std::string& card) {
    const std::string uevent = card + "/device/uevent";
    const std::string driver = ZOKHostFiles::ReadAssignment(uevent, "DRIVER");
    const std::string pciId = ZOKHostFiles::ReadAssignment(uevent, "PCI_ID");
    if (driver.empty())
        return pciId;
    return pciId.empty() ? driver : driver + " [" + pciId + "]";
}

// Graphics cards are the drm entries card0, card1, ... (not their connectors).
std::vector<std::string> DisplayAdapters(const std::string& root) {
    const std::string drm = root + "/sys/class/drm";
    std::vector<std::string> names;
    ZOKFileSystem::ListDirectory(drm, "card*", names);
    std::vector<int> numbers;
    for (const std::string& name : names) {
        const std::string digits = name.substr(4);
        if (!digits.empty() && digits.size() < 6 && digits.find_first_not_of("0123456789") == std::string::npos)
            numbers.push_back(std::stoi(digits));
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> descriptions;
    for (int n : numbers) {
        const std::string d = AdapterDescription(drm + "/card" + std::to_string(n));
        if (!d.empty() && std::find(descriptions.begin(), descriptions.end(), d) == descriptions.end())
            descriptions.push_back(d);
    }
    return descriptions;
}

// The home folder of this process's own user ($HOME, else the user database);
// empty when it has none. Another user's folder is never taken.
std::string OwnHomeFolder() {
    const char* home = ::getenv("HOME");
    std::string folder = home ? home : "";
    if (folder.empty()) {
        struct passwd entry;
        struct passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
            folder = found->pw_dir ? found->pw_dir : "";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return IsDirectory(folder) ? folder : "";
}

}  // namespace

ZOKSystemInfoImpl::ZOKSystemInfoImpl(int32_t unit, const std::string& sourceRoot)
    : memoryUnit(unit), root_(sourceRoot) {}

ZOKStatus ZOKSystemInfoImpl::Rescan(int32_t sections) {
    const ZOKRegistry registry(root_);
    auto reg = [&](const char* key, const char* name) {
        return registry.ReadString(ZOK_Registry_LocalMachine, key, name);
    };

    if (sections & ZOK_SystemInfo_System) {
        values[ZOK_SystemInfo_SystemModel] = JoinSystemModel(
            reg(kBios, "SystemManufacturer"), reg(kBios, "SystemProductName"), reg(kBios, "SystemFamily"));
        values[ZOK_SystemInfo_SystemBios] =
            JoinBios(reg(kBios, "BIOSVendor"), reg(kBios, "BIOSVersion"), reg(kBios, "BIOSReleaseDate"));
        values[ZOK_SystemInfo_SystemName] = HostName();
        values[ZOK_SystemInfo_SystemBootTime] = BootTime(root_);
    }

    if (sections & ZOK_SystemInfo_OS) {
        // os-release's PRETTY_NAME stands for the product caption; Linux has no
        // service-pack text, so the caption is followed by a blank and nothing.
        std::string caption = ZOKHostFiles::ReadOsRelease(root_, "PRETTY_NAME");
        if (caption.empty())
            caption = ZOKHostFiles::ReadOsRelease(root_, "NAME");
        if (caption.empty())
            caption = "Linux";
        values[ZOK_SystemInfo_OSProductName] = caption + " ";
        std::string version = reg(kCurrentVersion, "DisplayVersion");
        if (version.empty())
            version = reg(kCurrentVersion, "ReleaseId");
        values[ZOK_SystemInfo_OSVersion] = version;
        // "<build>.<update revision>": the kernel's release and its build number.
        // Key 7 (a kernel version text) is left without a value.
        values[ZOK_SystemInfo_OSBuild] =
            reg(kCurrentVersion, "CurrentBuild") + "." +
            std::to_string(registry.ReadDword(ZOK_Registry_LocalMachine, kCurrentVersion, "UBR"));
    }

    if (sections & ZOK_SystemInfo_Processor) {
        values[ZOK_SystemInfo_CPUType] = reg(kCpu0, "ProcessorNameString");
        values[ZOK_SystemInfo_CPUNumCores] = std::to_string(LogicalProcessors());
    }

    if (sections & ZOK_SystemInfo_Memory) {
        uint64_t total = 0, available = 0;
        const bool known = MemInfoBytes(root_, "MemTotal", total) && MemInfoBytes(root_, "MemAvailable", available);
        values[ZOK_SystemInfo_MemoryTotal] = known ? MemoryText(total, memoryUnit) : "";
        values[ZOK_SystemInfo_MemoryUsed] = known ? MemoryText(total - std::min(available, total), memoryUnit) : "";
        values[ZOK_SystemInfo_MemoryFree] = known ? MemoryText(available, memoryUnit) : "";
    }

    if (sections & ZOK_SystemInfo_Graphics)
        values[ZOK_SystemInfo_GPUType] = ZOKString::Join(DisplayAdapters(root_), ", ");

    if (sections & ZOK_SystemInfo_Folders) {
        // Per user: $HOME/.local/share/ZOK/ replaces %USERPROFILE%\AppData\Local\ZOK\.
        // A process without a home folder (a service account) has no user
        // store: both keys are empty, never the system's store or another
        // user's. System-wide: /var/lib/ZOK/ replaces %ProgramData%\ZOK\ and
        // /opt/ZOK/linux/Applications/ replaces C:\Program Files\ZOK\windows\Applications\.
        const std::string system = "/var/lib/ZOK/";
        const std::string home = OwnHomeFolder();
        const std::string user = home.empty() ? "" : home + (home == "/" ? "" : "/") + ".local/share/ZOK/";
        values[ZOK_SystemInfo_UserHomePath] = home;
        values[ZOK_SystemInfo_UserPersistencePath] = user;
        values[ZOK_SystemInfo_VirtualDevicesPath] = user;
        values[ZOK_SystemInfo_SystemPersistencePath] = system;
        values[ZOK_SystemInfo_PluginsPath] = system + "hxr5/";
        values[ZOK_SystemInfo_FirmwarePath] = system + "hxr5/Firmware/";
        values[ZOK_SystemInfo_ApplicationsPath] = "/opt/ZOK/linux/Applications/";
        values[ZOK_SystemInfo_UtilitiesPath] = "/opt/ZOK/linux/Applications/";
    }

    return (sections & ZOK_SystemInfo_All) ? ZOK_STATUS_SUCCESS : ZOK_STATUS_FAIL;
}
