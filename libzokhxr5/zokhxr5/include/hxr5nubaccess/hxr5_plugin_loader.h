// HXR5PluginLoader: turns a remote device's parameters into a loaded and
// validated plug-in and hands out the addresses of its exports. The
// constructor does the whole job: the plug-in's base name (from
// "PluginBaseName" or "scheme", a plain file name), the trusted plug-ins folder
// (HXR5PluginSettings, never the caller's parameters), the paths written back
// into the parameters ("PluginPath" <folder><name>.so, "PluginSigPath"
// <folder><name>.sig), then validation: the signature file's certificate must
// chain to a trusted signer certificate, its signature must match the SHA-256
// of the plug-in file read through the descriptor that is then loaded, and the
// registration the loaded plug-in reports must match the certificate, this
// SDK version and the expected signer serial. Failures are reported and kept
// in errorText and in the parameters' "errors"; nothing throws. The
// parameters must outlive the loader; one thread uses a loader.
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_dictionary.h"
#include "hxr5_plugin.h"
#include "hxr5_plugin_system.h"

class HXR5PluginLoader {
public:
    // Parameter keys the loader reads or writes.
    static constexpr const char* kPluginBaseName = "PluginBaseName";
    static constexpr const char* kPluginsPath = "PluginsPath";
    static constexpr const char* kPluginPath = "PluginPath";
    static constexpr const char* kPluginSigPath = "PluginSigPath";
    static constexpr const char* kErrors = "errors";
    // The file name extensions of a plug-in and of its signature file.
    static constexpr const char* kLibraryExtension = ".so";
    static constexpr const char* kSignatureExtension = ".sig";
    // The registration key of the plug-in's rights notice.
    static constexpr const char* kRightsNoticeKey = "Copyright";
    // Plug-in files above this size are refused.
    static constexpr int64_t kMaxPluginBytes = 0x20000000;

    explicit HXR5PluginLoader(HXR5Dictionary& params);
    ~HXR5PluginLoader();
    HXR5PluginLoader(const HXR5PluginLoader&) = delete;
    HXR5PluginLoader& operator=(const HXR5PluginLoader&) = delete;

    bool getBaseNameFromScheme(std::string& baseName);
    bool getPluginsFolder(std::string& folder);
    // The export of a loaded and validated plug-in, or null (reported).
    void* getFunctionAddress(const std::string& name);
    // The export of the plug-in held, validated or not; null without plug-in.
    void* getSymbol(const std::string& name, std::string& error) const;
    // The counter the registry keeps for PluginPath; null when it has none.
    uint32_t* getUtilizationCounter() const;

    bool isValidated() const { return mIsValidated; }
    const std::string& errorText() const { return mErrorText; }
    // A share of the plug-in held (empty without one).
    HXR5PluginPtr plugin() const { return mPlugin; }

    std::string pluginPath() const { return mParams.valueForKey(kPluginPath); }
    std::string pluginSigPath() const { return mParams.valueForKey(kPluginSigPath); }
    std::string pluginsPath() const { return mParams.valueForKey(kPluginsPath); }
    bool isUseStdout() const { return mQueryParams.hasKey("stdout"); }
    bool isVerbose() const { return mQueryParams.hasKey("verbose"); }
    bool isShowCert() const { return mQueryParams.hasKey("showcert"); }
    bool isShowParams() const { return mQueryParams.hasKey("showparams"); }

    // One entry per labelled line of a certificate's information text (a
    // group's indented sub-fields as "group: label"; repeated keys joined by
    // ", "). False for an empty text or a line of more than two columns.
    static bool ExtractCertInfo(HXR5Dictionary& out, const std::string& text);
    // One entry per attribute of a distinguished name ("C=US, O=A\, Inc.,
    // CN=x"). False only for an empty name; label names it in reports.
    static bool ExtractIssuerInfo(HXR5Dictionary& out, const std::string& name, const std::string& label);
    // The serial number the signing certificate must carry (a setting,
    // HXR5PluginSettings), colons removed and letters lower-cased on request.
    static std::string expectedSignerSerial(bool lowerCase, bool removeColons);
    // Mbed TLS's text of a result code.
    static std::string mbedtlsErrorText(int32_t code);

    // Loaders made and destroyed in this process.
    static uint32_t createdCount();
    static uint32_t destroyedCount();

private:
    bool validate();
    // The registration phase; serial is the signing certificate's.
    bool validateRegistration(const HXR5Dictionary& issuer, const HXR5Dictionary& subject, std::string serial);
    // Reports a failure of validation (message after "HXR5PluginLoader::validate: ")
    // and records it; always false.
    bool failValidation(const std::string& message);
    // Records errorText under "errors" (after an earlier error, on a line of
    // its own with " | " between them); always false.
    bool fail();
    void debugLine(const std::string& text, bool toConsole) const;

    HXR5Dictionary& mParams;
    HXR5Dictionary mQueryParams;
    HXR5PluginPtr mPlugin;
    bool mIsValidated = false;
    std::string mErrorText;
};
