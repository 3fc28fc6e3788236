// HXR5PluginSettings: the trusted configuration of plug-in loading: the one
// folder plug-ins load from, the certificates that may sign them and the
// serial number the signing certificate must carry. Callers' parameters never
// change these; the process sets them from its own configuration. Nothing
// here accepts every plug-in: without trusted certificates none validates.
// Safe from any thread.
#pragma once

#include <string>

class HXR5PluginSettings {
public:
    // The serial number of the signing certificate accepted unless the process
    // sets another: twenty bytes, two hex digits each, joined by ':'.
    static constexpr const char* kDefaultSignerSerial = "3c:8e:21:7a:5d:90:4b:c2:16:f3:07:a8:e9:52:6d:1b:84:c0:3f:a5";
    // The file in the system persistence folder that holds the trusted
    // certificates unless the process sets them.
    static constexpr const char* kTrustedSignersFileName = "plugin-signers.pem";

    // The folder, ending with '/'; by default the system information's
    // "ZOK Plugins Path". Empty when none is known.
    static std::string PluginsFolder();
    static void SetPluginsFolder(const std::string& folder);

    // PEM (one or more certificates) or DER text. By default the contents of
    // the trusted signers file when it is a regular file that neither it nor
    // its folder lets group or others write; empty otherwise (trusts nothing).
    static std::string TrustedSignerCertificates();
    static void SetTrustedSignerCertificates(const std::string& certificates);

    static std::string ExpectedSignerSerial();
    static void SetExpectedSignerSerial(const std::string& serial);

    // Forgets every value set, back to the defaults.
    static void Reset();
};
