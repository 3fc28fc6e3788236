/*
 * Holds three process-wide settings for plug-in loading behind one mutex. A setter stores an
 * explicit value; a getter returns it, or works out the default while none is set. The default
 * folder and certificates are looked up anew on each such call and are not stored, so a changed
 * signers file counts at the next call.
 */
#include "hxr5_plugin_settings.h"

#include <mutex>
#include <optional>
#include <vector>

#include "hxr5_folders.h"
#include "hxr5_plugin_system.h"
#include "zok_system_info.h"

namespace {

// An unset optional means "use the default", which differs from an empty value: certificates set
// to an empty string are returned as such, and the signers file is not read.
struct Settings {
    std::mutex lock;
    std::optional<std::string> pluginsFolder;
    std::optional<std::string> certificates;
    std::optional<std::string> signerSerial;
};

Settings& TheSettings() {
    static Settings* settings = new Settings;  // never destroyed: used until the process ends
    return *settings;
}

// An empty folder stays empty; adding the separator would turn "none known" into the root folder.
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string ReadTrustedSignersFile() {
    const ZOKSystemInfo info(ZOK_SystemInfo_MB, ZOK_SystemInfo_Folders);
    const std::string folder =
        WithSeparator(HXR5FolderFromSystemInfo(info, ZOK_SystemInfo_SystemPersistencePath, true));
    if (folder.empty())
        return "";
    HXR5PluginSystem::File file;
    std::string detail;
    int64_t size = 0;
    // Accepts from 1 to 1048576 bytes. Any failure gives the empty string, which validate treats
    // as having no trusted signer.
    if (HXR5PluginSystem::Open(folder + HXR5PluginSettings::kTrustedSignersFileName, file, detail) !=
            HXR5PluginSystem::OpenFailure::None ||
        !file.Size(size) || size <= 0 || size > (1 << 20))
        return "";
    std::vector<char> bytes(static_cast<size_t>(size));
    uint64_t got = 0;
    if (!file.ReadFromStart(bytes.data(), bytes.size(), got))
        return "";
    return std::string(bytes.data(), got);
}

}  // namespace

std::string HXR5PluginSettings::PluginsFolder() {
    Settings& s = TheSettings();
    {
        // The inner block releases the lock before the slower default lookup, so other threads can
        // use the settings meanwhile.
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.pluginsFolder)
            return *s.pluginsFolder;
    }
    return WithSeparator(HXR5GetPluginsFolder(true));
}

void HXR5PluginSettings::SetPluginsFolder(const std::string& folder) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.pluginsFolder = WithSeparator(folder);
}

std::string HXR5PluginSettings::TrustedSignerCertificates() {
    Settings& s = TheSettings();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.certificates)
            return *s.certificates;
    }
    return ReadTrustedSignersFile();
}

void HXR5PluginSettings::SetTrustedSignerCertificates(const std::string& certificates) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.certificates = certificates;
}

std::string HXR5PluginSettings::ExpectedSignerSerial() {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.signerSerial ? *s.signerSerial : std::string(kDefaultSignerSerial);
}

void HXR5PluginSettings::SetExpectedSignerSerial(const std::string& serial) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.signerSerial = serial;
}

void HXR5PluginSettings::Reset() {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.pluginsFolder.reset();
    s.certificates.reset();
    s.signerSerial.reset();
}
