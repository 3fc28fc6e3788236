// Test support for the plug-in tests. HXR5TestPKI: the test PKI that the
// build makes with openssl (testplugin/make_test_pki.sh: a CA the tests
// trust, another CA nobody trusts, the signers "signer", "other-ca-signer"
// and "serial-signer", and each built test plug-in signed by each signer).
// HXR5PluginTestFolder: a private plug-ins folder (mode 0700) that the
// plug-in settings point at while it lives, trusting the test CA; it installs
// copies of the built test plug-ins with signature files made as asked. One
// folder per test; tests run on one thread.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "hxr5_buffer.h"
#include "hxr5_plugin_settings.h"
#include "hxr5_plugin_support.h"
#include "zok_wait_test_support.h"

#if !defined(HXR5_TEST_PLUGIN_DIR) || !defined(HXR5_TEST_PKI_DIR)
#error "the build names the folders of the test plug-ins and of the test PKI"
#endif

inline std::string HXR5ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline bool HXR5WriteFileBytes(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.good())
            return false;
    }
    return ::chmod(path.c_str(), mode) == 0;
}

inline std::string HXR5HexOf(const std::string& bytes) {
    std::string hex;
    HXR5Buffer(bytes.data(), uint32_t(bytes.size())).AsHexString(hex, 0);
    return hex;
}

// Runs a shell command quietly; true when it exits with 0.
inline bool HXR5RunQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class HXR5TestPKI {
public:
    static const HXR5TestPKI& Get() {
        static const HXR5TestPKI pki;
        return pki;
    }

    bool Ready() const { return mReady; }
    std::string Path(const std::string& name) const { return std::string(HXR5_TEST_PKI_DIR) + "/" + name; }
    std::string CertificatePem(const std::string& who) const { return Path(who + ".pem"); }
    std::string CertificateDer(const std::string& who) const { return Path(who + ".der"); }
    std::string PublicKey(const std::string& who) const { return Path(who + ".pub"); }
    // The raw signature of the built variant by the signer.
    std::string Signature(const std::string& variant, const std::string& who) const {
        return Path(variant + "." + who + ".sigbin");
    }
    // The trusted CA's certificate as PEM text.
    std::string TrustedCertificates() const { return HXR5ReadFileBytes(CertificatePem("ca")); }

private:
    HXR5TestPKI() {
        struct stat facts;
        mReady = ::stat(Path("stamp").c_str(), &facts) == 0;
    }

    bool mReady = false;
};

// How a test plug-in's signature file is made.
struct HXR5PluginSigning {
    std::string signer = "signer";
    std::string ending;     // appended to the signature file ("\n", "\r")
    bool flipByte = false;  // a byte of the plug-in changed after signing

    static HXR5PluginSigning By(const std::string& signer) {
        HXR5PluginSigning s;
        s.signer = signer;
        return s;
    }
    static HXR5PluginSigning EndingWith(const std::string& ending) {
        HXR5PluginSigning s;
        s.ending = ending;
        return s;
    }
    static HXR5PluginSigning Flipped() {
        HXR5PluginSigning s;
        s.flipByte = true;
        return s;
    }
};

class HXR5PluginTestFolder {
public:
    using Signing = HXR5PluginSigning;

    HXR5PluginTestFolder() {
        char name[] = "/tmp/hxr5-test-plugins-XXXXXX";
        if (!::mkdtemp(name))
            return;
        mFolder = std::string(name) + "/";
        HXR5PluginSettings::SetPluginsFolder(mFolder);
        HXR5PluginSettings::SetTrustedSignerCertificates(HXR5TestPKI::Get().TrustedCertificates());
    }
    ~HXR5PluginTestFolder() {
        HXR5PluginSettings::Reset();
        std::error_code ignored;
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder, ignored);
    }
    HXR5PluginTestFolder(const HXR5PluginTestFolder&) = delete;
    HXR5PluginTestFolder& operator=(const HXR5PluginTestFolder&) = delete;

    bool Ready() const { return !mFolder.empty() && HXR5TestPKI::Get().Ready(); }
    // Ends with '/'.
    const std::string& Folder() const { return mFolder; }
    std::string PluginPath(const std::string& base) const { return mFolder + base + ".so"; }
    std::string SigPath(const std::string& base) const { return mFolder + base + ".sig"; }
    // The raw signature of the installed base.
    std::string SignatureBinPath(const std::string& base) const { return mFolder + base + ".sigbin"; }

    static std::string BuiltPlugin(const std::string& variant) {
        return std::string(HXR5_TEST_PLUGIN_DIR) + "/" + variant + ".so";
    }

    // Copies the built variant in as <base>.so (mode 0755) without signing it.
    bool Copy(const std::string& variant, const std::string& base) const {
        return HXR5WriteFileBytes(PluginPath(base), HXR5ReadFileBytes(BuiltPlugin(variant)), 0755);
    }

    // The signature file's text for the built variant.
    static std::string SignatureText(const std::string& variant, const Signing& signing) {
        const HXR5TestPKI& pki = HXR5TestPKI::Get();
        return "X509Certificate\t" + HXR5HexOf(HXR5ReadFileBytes(pki.CertificateDer(signing.signer))) +
               "\nSignature\t" + HXR5HexOf(HXR5ReadFileBytes(pki.Signature(variant, signing.signer))) + signing.ending;
    }

    // Copies the variant in as <base>.so and writes <base>.sig (and the raw
    // signature as <base>.sigbin).
    bool Install(const std::string& variant, const std::string& base, const Signing& signing = Signing()) const {
        if (!Copy(variant, base) ||
            !HXR5WriteFileBytes(SignatureBinPath(base),
                                HXR5ReadFileBytes(HXR5TestPKI::Get().Signature(variant, signing.signer))) ||
            !HXR5WriteFileBytes(SigPath(base), SignatureText(variant, signing)))
            return false;
        if (signing.flipByte) {
            std::string bytes = HXR5ReadFileBytes(PluginPath(base));
            bytes[bytes.size() / 2] ^= 0x01;
            return HXR5WriteFileBytes(PluginPath(base), bytes, 0755);
        }
        return true;
    }

    // What openssl says of the same files: the certificate chains to the trusted CA ...
    bool OpensslTrusts(const std::string& signer) const {
        const HXR5TestPKI& pki = HXR5TestPKI::Get();
        return HXR5RunQuietly("openssl verify -CAfile " + pki.CertificatePem("ca") + " " + pki.CertificatePem(signer));
    }
    // ... and the signature matches the plug-in file.
    bool OpensslSignatureHolds(const std::string& base, const std::string& signer) const {
        return HXR5RunQuietly("openssl dgst -sha256 -verify " + HXR5TestPKI::Get().PublicKey(signer) + " -signature " +
                              SignatureBinPath(base) + " " + PluginPath(base));
    }

private:
    std::string mFolder;
};
