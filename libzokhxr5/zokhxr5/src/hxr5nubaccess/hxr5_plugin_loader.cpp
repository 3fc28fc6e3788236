/*
 * Prepares the parameters for one plug-in, has it validated, and then hands out addresses from its
 * library. The constructor does the whole preparation in order: query options are merged in, the
 * base name and folder are settled, the library and signature paths are built from them, and
 * validate() runs last. If the name or folder cannot be settled, it stops before validation.
 * getFunctionAddress later gives an address only when the library is loaded and validated, so
 * construction alone is no sign of success.
 */
#include "hxr5_plugin_loader.h"

#include <atomic>
#include <iostream>
#include <sstream>

#include "hxr5_device_spec_parser.h"
#include "hxr5_plugin_settings.h"
#include "hxr5_plugin_support.h"
#include "hxr5_secret_keys.h"
#include "plugin_registry.h"
#include "zok_auto_lock.h"
#include "zok_debug.h"
#include "zok_string.h"

namespace {

std::atomic<uint32_t> gCreated{0};
std::atomic<uint32_t> gDestroyed{0};

std::string Counts() {
    return std::to_string(gCreated.load()) + " created, " + std::to_string(gDestroyed.load()) + " destroyed";
}

// For reports: secrets are hidden first, because the text ends up in the debug log and possibly on
// the console.
std::string Compact(const HXR5Dictionary& params) {
    std::ostringstream out;
    HXR5HideSecrets(params).print(out, true);
    return out.str();
}

// A base name names a file in the plug-ins folder and nothing else.
bool IsPlainFileName(const std::string& name) {
    // The two dot names contain no separator, so the loop below would let them through, yet they
    // name folders.
    if (name.empty() || name == "." || name == "..")
        return false;
    // Both kinds of separator are refused on every platform. The cast matters for bytes from 0x80
    // up: as signed chars they are negative, would count as control characters, and names with
    // accented letters would be refused.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

}  // namespace

HXR5PluginLoader::HXR5PluginLoader(HXR5Dictionary& params) : mParams(params) {
    if (mParams.hasKey("debugregistry"))
        PluginRegistry::enableConsoleCopies();
    ++gCreated;
    // Taken before anything is merged or erased, for the printout of the original parameters
    // further down.
    const HXR5Dictionary original = mParams;
    // A missing query also returns true, hence the second test. merge keeps entries that are
    // already there, so an option in the query can add a parameter but not replace one given
    // directly.
    if (HXR5DeviceSpecParser::ParseQueryParams(mParams, mQueryParams) && !mQueryParams.empty())
        mParams.merge(mQueryParams);
    // Comes after the merge so that the entry goes whether it was given directly or came from the
    // query.
    mParams.erase("serial number");
    HXR5_PLUGIN_REPORT(
        ZOK_DebugSeverity_Info,
        "HXR5PluginLoader::HXR5PluginLoader: Loader created for '" + mParams.valueForKey("scheme") + "', " + Counts(),
        isUseStdout());

    std::string baseName, folder;
    if (!getBaseNameFromScheme(baseName) || !getPluginsFolder(folder))
        return;
    // No separator is inserted, so the folder has to end with one: "/plugins/" and "nub" give
    // "/plugins/nub", to which the two extensions are then added.
    const std::string base = folder + baseName;
    // insert replaces, so a library or signature path supplied by the caller or the query gives
    // way to the one built here.
    mParams.insert(kPluginPath, base + kLibraryExtension);
    mParams.insert(kPluginSigPath, base + kSignatureExtension);
    if (isShowParams()) {
        std::cout << "## NOTE: Original params for '" << pluginPath() << "':" << std::endl;
        HXR5HideSecrets(original).print(std::cout, false) << std::endl;
    }
    validate();
    if (isShowParams()) {
        std::cout << "## NOTE: Final params for '" << pluginPath() << "':" << std::endl;
        HXR5HideSecrets(mParams).print(std::cout, false) << std::endl;
    }
}

HXR5PluginLoader::~HXR5PluginLoader() {
    ++gDestroyed;
    HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Info,
                       "HXR5PluginLoader::~HXR5PluginLoader: Loader destroyed for '" +
                           mParams.valueForKey(kPluginBaseName) + "', " + Counts(),
                       isUseStdout());
}

// A base name that is given and not empty wins; otherwise the scheme serves and is stored as the
// base name, so "nub" as scheme alone leads to a library called "nub" plus the extension.
bool HXR5PluginLoader::getBaseNameFromScheme(std::string& baseName) {
    const std::string self = "HXR5PluginLoader::getBaseNameFromScheme: ";
    if (!mParams.valueForKey(kPluginBaseName).empty()) {
        baseName = mParams.valueForKey(kPluginBaseName);
    } else if (mParams.hasKey("scheme")) {
        baseName = mParams.valueForKey("scheme");
        mParams.insert(kPluginBaseName, baseName);
        if (baseName.empty())
            return false;
    } else {
        mErrorText = self + "Missing scheme -- params: " + Compact(mParams);
        HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Error, mErrorText, isUseStdout());
        return false;
    }
    // Names from either source pass this check, because both become part of a file path.
    if (IsPlainFileName(baseName))
        return true;
    mErrorText = self + "Plugin base name '" + baseName + "' is not a plain file name";
    HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Error, mErrorText, isUseStdout());
    return false;
}

bool HXR5PluginLoader::getPluginsFolder(std::string& folder) {
    // Only the trusted configuration names the folder plug-ins load from.
    folder = HXR5PluginSettings::PluginsFolder();
    // Without a configured folder the parameters stay untouched and no path is built.
    if (folder.empty())
        return false;
    const std::string self = "HXR5PluginLoader::getPluginsFolder: ";
    // A differing folder in the parameters only causes a warning. The configured one is then
    // written over it, so later readers of the parameters see the folder actually used.
    const std::string given = mParams.valueForKey(kPluginsPath);
    if (!given.empty() && given != folder)
        HXR5_PLUGIN_REPORT(
            ZOK_DebugSeverity_Warning,
            self + "Parameter '" + kPluginsPath + "' '" + given + "' ignored: plug-ins load only from '" + folder + "'",
            isUseStdout());
    HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Debug, self + "ZOK plugin path is '" + folder + "'", false);
    mParams.insert(kPluginsPath, folder);
    return true;
}

void* HXR5PluginLoader::getFunctionAddress(const std::string& name) {
    const std::string self = "HXR5PluginLoader::getFunctionAddress: '" + name + "': '" + pluginPath() + "'";
    const bool loaded = mPlugin.holdsObject() && mPlugin->isLoaded();
    std::string symbolError;
    void* address = nullptr;
    // The tests run from the most basic to the last, and the first that fails sets the error text.
    // The symbol is looked up only in a library that is both loaded and validated; in the other
    // cases address stays null and the shared exit below reports the reason.
    if (!loaded)
        mErrorText = self + " not loaded";
    else if (!mIsValidated)
        mErrorText = self + " not validated";
    else if (!(address = mPlugin->getSymbol(name, symbolError)))
        mErrorText = self + ": " + symbolError;
    if (!address) {
        HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Error, mErrorText, isUseStdout());
        return nullptr;
    }
    HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Debug,
                       "HXR5PluginLoader::getFunctionAddress: Calling '" + name + "' in '" + pluginPath() + "'",
                       isUseStdout());
    return address;
}

// A plain lookup that neither reports nor touches mErrorText. When no plug-in is held, the result
// is null and the error stays empty.
void* HXR5PluginLoader::getSymbol(const std::string& name, std::string& error) const {
    error.clear();
    return mPlugin.holdsObject() ? mPlugin->getSymbol(name, error) : nullptr;
}

uint32_t* HXR5PluginLoader::getUtilizationCounter() const {
    PluginRegistry* registry = PluginRegistry::instance();
    // The lock covers the lookup and is released on return, so it does not protect later use of
    // the counter through the returned pointer.
    ZOKAutoLock guard(&registry->lock());
    return registry->utilizationCounter(pluginPath());
}

// Adds mErrorText to the parameters, where a caller can read it. The constant false lets a failing
// step record its error and return in one statement.
bool HXR5PluginLoader::fail() {
    std::string text = mErrorText;
    // The dictionary refuses values with tabs or line feeds, so without this a multi-line error
    // would be lost altogether.
    for (char& c : text)
        if (c == '\t' || c == '\n')
            c = ' ';
    if (!mParams.hasKey(kErrors)) {
        mParams.insert(kErrors, text);
    } else {
        // Both texts stay: the text form holds no line break inside a value.
        const std::string earlier = mParams.valueForKey(kErrors);
        // Successive failures build up in one value: "A" followed by "B" is stored as "A | B".
        mParams.erase(kErrors);
        mParams.insert(kErrors, earlier + " | " + text);
    }
    return false;
}

// The configured serial can be brought into the form the other side of a comparison uses: "0A:1B"
// with both options on becomes "0a1b". With both off it is returned as configured.
std::string HXR5PluginLoader::expectedSignerSerial(bool lowerCase, bool removeColons) {
    std::string serial = HXR5PluginSettings::ExpectedSignerSerial();
    if (removeColons)
        ZOKString::Replace(serial, ":", "");
    if (lowerCase)
        ZOKString::Lower(serial);
    return serial;
}

uint32_t HXR5PluginLoader::createdCount() { return gCreated.load(); }
uint32_t HXR5PluginLoader::destroyedCount() { return gDestroyed.load(); }
