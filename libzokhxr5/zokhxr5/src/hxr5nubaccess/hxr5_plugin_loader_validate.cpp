// HXR5PluginLoader::validate: the plug-in file, its signature file, the
// signing certificate and the signature, then the loaded plug-in's
// registration information.
#include <mbedtls/error.h>
#include <mbedtls/md.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "hxr5_buffer.h"
#include "hxr5_hex.h"
#include "hxr5_plugin_loader.h"
#include "hxr5_plugin_settings.h"
#include "hxr5_plugin_support.h"
#include "hxr5_register_list.h"
#include "hxr5_rpc_client_api.h"
#include "plugin_registry.h"
#include "zok_debug.h"
#include "zok_string.h"

namespace {

// Both values are hex text in the signature file. validate requires both keys to be present before
// it decodes either.
constexpr const char* kCertificateKey = "X509Certificate";
constexpr const char* kSignatureKey = "Signature";
// Room for one text from Mbed TLS, an error or a certificate description.
constexpr uint32_t kInfoBufferBytes = 4096;

// An Mbed TLS certificate chain, released on every path.
struct CertificateChain {
    // Init must run before any parse. Free accepts a chain that was only initialised, so a return
    // before parsing is fine. Copying is deleted because two copies would free the same list.
    CertificateChain() { mbedtls_x509_crt_init(&chain); }
    ~CertificateChain() { mbedtls_x509_crt_free(&chain); }
    CertificateChain(const CertificateChain&) = delete;
    CertificateChain& operator=(const CertificateChain&) = delete;
    mbedtls_x509_crt chain;
};

// PEM text is parsed with its terminating NUL, DER as it is. The result of
// the parser: 0, or the count of certificates it could not read, or an error.
int ParseCertificates(CertificateChain& target, const std::string& text) {
    const bool pem = text.find("-----BEGIN") != std::string::npos;
    // Mbed TLS takes input as PEM only when its last counted byte is NUL, hence the extra 1 for
    // the terminator that c_str() supplies: 1200 characters of PEM are passed as 1201, 1200 bytes
    // of DER as 1200.
    return mbedtls_x509_crt_parse(&target.chain, reinterpret_cast<const unsigned char*>(text.c_str()),
                                  text.size() + (pem ? 1 : 0));
}

// The reasons of a failed verification on one line.
std::string VerifyReasons(uint32_t flags) {
    char text[1024] = {};
    // The library ends each reason with a newline. Two reasons A and B come out as "A; B; " after
    // the replacement, and Strip removes the trailing separator.
    mbedtls_x509_crt_verify_info(text, sizeof(text), "", flags);
    std::string reasons = text;
    ZOKString::Replace(reasons, "\n", "; ");
    return ZOKString::Strip(reasons, "; ");
}

// The file whole, unless it is longer than limit bytes (then false).
bool ReadWhole(const std::string& path, uint64_t limit, std::string& bytes, bool& opened) {
    std::ifstream in(path, std::ios::binary);
    // Lets the caller tell a file that could not be opened from one that was too long or could not
    // be read to its end.
    opened = in.good();
    if (!opened)
        return false;
    bytes.clear();
    char chunk[4096];
    // The last, short read fails the stream but still delivers bytes, so gcount() is tested too;
    // the read after it delivers none and ends the loop. With a limit of 10000, the third full
    // chunk makes 12288 bytes and the file is refused, while exactly 10000 bytes pass.
    while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
        if (bytes.size() > limit)
            return false;
    }
    // A read error also ends the loop, but without the end-of-file state, and so gives false. An
    // empty file gives true and no bytes.
    return in.eof();
}

// The keys a plug-in's registration must have. OrgUnit is compared later but is not listed here,
// so its absence is not reported as a missing key.
const std::vector<std::string>& RequiredRegistrationKeys() {
    static const std::vector<std::string> keys = {"Vendor",         "CommonName",  "ShortName",
                                                  "LongName",       "Description", HXR5PluginLoader::kRightsNoticeKey,
                                                  "HXR5SDKVersion", "Version"};
    return keys;
}

}  // namespace

std::string HXR5PluginLoader::mbedtlsErrorText(int32_t code) {
    HXR5Buffer text(kInfoBufferBytes);
    std::string result;
    // Without a buffer the result stays empty; the messages built in validate carry the numeric
    // code beside this text.
    if (text.IsProvided()) {
        mbedtls_strerror(code, static_cast<char*>(text.GetHostPointer()), text.GetByteCount() - 1);
        text.GetString(result);
    }
    return result;
}

// Stores and reports the message, then returns the result of fail(), so a check can end validation
// in one return statement. The prefix is added here; callers pass only the reason.
bool HXR5PluginLoader::failValidation(const std::string& message) {
    mErrorText = "HXR5PluginLoader::validate: " + message;
    HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Error, mErrorText, isUseStdout());
    return fail();
}

// Leaves mErrorText alone, unlike failValidation. The caller decides about the console: validate
// follows isUseStdout(), validateRegistration passes false.
void HXR5PluginLoader::debugLine(const std::string& text, bool toConsole) const {
    HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Debug, "HXR5PluginLoader::validate: " + text, toConsole);
}

// Goes from the file on disk to the code inside it, and the first failed check ends it. The
// certificate must verify against the trusted signers before its fields are read, and the
// signature must match the plug-in's digest before loadPlugin is called, because loading a library
// can already run its code. Keep new checks that need no loaded plug-in ahead of that call. The
// final verdict comes from validateRegistration, which compares the plug-in's own statements with
// the certificate.
bool HXR5PluginLoader::validate() {
    const std::string path = pluginPath();
    const std::string sigPath = pluginSigPath();

    // The plug-in is opened once: this descriptor is read, hashed and loaded.
    HXR5PluginSystem::File file;
    std::string detail;
    // There is no default branch: a new OpenFailure value needs its own case, or control would go
    // on below as if the file had opened.
    switch (HXR5PluginSystem::Open(path, file, detail)) {
    case HXR5PluginSystem::OpenFailure::None: break;
    case HXR5PluginSystem::OpenFailure::CannotOpen: return failValidation("Could not open plugin file '" + path + "'");
    case HXR5PluginSystem::OpenFailure::SymbolicLink:
        return failValidation("Plugin file '" + path + "' is a symbolic link");
    case HXR5PluginSystem::OpenFailure::NotRegular:
        return failValidation("Plugin file '" + path + "' is not a regular file");
    case HXR5PluginSystem::OpenFailure::WritableByOthers:
        return failValidation("Plugin file '" + path + "' is writable by group or others");
    case HXR5PluginSystem::OpenFailure::FolderWritable:
        return failValidation("Folder of plugin file '" + path + "' is writable by group or others");
    }
    int64_t size = 0;
    if (!file.Size(size) || size < 0)
        return failValidation("Could not determine size of plugin file '" + path + "'");
    if (size == 0)
        return failValidation("Plugin file '" + path + "' is empty");
    const std::string tooLarge = "EOF not reached in plugin file '" + path + "' -- over 500MB in size?";
    // This bound also keeps size + 1 within uint32_t for the buffer below, so kMaxPluginBytes has
    // to stay under the 32-bit maximum.
    if (size > kMaxPluginBytes)
        return failValidation(tooLarge);
    // One byte more than the size: a file that grew meanwhile does not read to its end.
    HXR5Buffer plugin(uint32_t(size + 1));
    if (!plugin.IsProvided())
        return failValidation("Out of memory reading plugin file '" + path + "'");
    uint64_t got = 0;
    // For a size of 1000 the buffer takes 1001 bytes. An unchanged file gives 1000, a grown one
    // 1001 and a shortened one fewer, so the comparison refuses both kinds of change.
    if (!file.ReadFromStart(plugin.GetHostPointer(), plugin.GetByteCount(), got) || got != uint64_t(size))
        return failValidation(tooLarge);

    std::string signatureText;
    bool opened = false;
    // The plug-in's own size is the limit, so a signature file longer than its plug-in is refused.
    if (!ReadWhole(sigPath, uint64_t(size), signatureText, opened))
        return failValidation(opened ? "EOF not reached in signature file '" + sigPath + "' -- over 500MB in size?"
                                     : "Signature file '" + sigPath + "' missing");
    HXR5Dictionary signature;
    if (!signature.deserialize(signatureText))
        return failValidation("Unable to decode signature file '" + sigPath + "'");
    std::ostringstream keys;
    PrintStringSet(keys, signature.keys());
    debugLine(std::to_string(signature.size()) + " keys found in signature file '" + sigPath + "': " + keys.str(),
              isUseStdout());
    // Checked before decoding, so that an absent key gets its own message instead of a hex
    // decoding failure.
    for (const char* key : {kCertificateKey, kSignatureKey})
        if (!signature.hasKey(key))
            return failValidation("Signature file '" + sigPath + "' missing '" + key + "' key");
    HXR5Buffer certificateBytes, signatureBytes;
    if (!certificateBytes.SetFromHexString(signature.valueForKey(kCertificateKey)))
        return failValidation("'SetFromHexString' failed to decode X509 certificate extracted from '" + sigPath +
                              "' key '" + kCertificateKey + "'");
    if (!signatureBytes.SetFromHexString(signature.valueForKey(kSignatureKey)))
        return failValidation("'SetFromHexString' failed to decode signature extracted from '" + sigPath + "' key '" +
                              kSignatureKey + "'");

    CertificateChain certificate;
    const int parsed =
        mbedtls_x509_crt_parse(&certificate.chain, static_cast<const unsigned char*>(certificateBytes.GetHostPointer()),
                               certificateBytes.GetByteCount());
    // Stricter than for the trusted certificates below: a positive result, meaning some
    // certificates could not be read, is refused here as well.
    if (parsed != 0)
        return failValidation("'mbedtls_x509_crt_parse' returned " + std::to_string(parsed) + " (" +
                              mbedtlsErrorText(parsed) + ") for X509 cert found in '" + sigPath + "'");

    // The certificate must chain to a signer certificate the process trusts.
    const std::string trustedText = HXR5PluginSettings::TrustedSignerCertificates();
    CertificateChain trusted;
    // A positive count passes here, so one unreadable certificate does not disable the readable
    // ones beside it. The raw.p test makes sure that the chain holds at least a first certificate.
    if (trustedText.empty() || ParseCertificates(trusted, trustedText) < 0 || trusted.chain.raw.p == nullptr)
        return failValidation("No trusted signer certificate to verify the X509 cert found in '" + sigPath +
                              "' against");
    // Receives one bit for each reason the verification failed; the message shows them as hex and
    // as text. The null arguments of the call leave out a revocation list, an expected name and a
    // callback with its context. Names are compared in validateRegistration instead.
    uint32_t flags = 0;
    const int verified =
        mbedtls_x509_crt_verify(&certificate.chain, &trusted.chain, nullptr, nullptr, &flags, nullptr, nullptr);
    if (verified != 0)
        return failValidation("'mbedtls_x509_crt_verify' returned " + std::to_string(verified) + " (" +
                              mbedtlsErrorText(verified) + "), flags " + HXR5Hex8(flags) + " (" + VerifyReasons(flags) +
                              ") for X509 cert found in '" + sigPath + "'");

    HXR5Buffer infoBuffer(kInfoBufferBytes);
    std::string info;
    // The description is not only for display: ExtractCertInfo takes the issuer, subject and
    // serial number from this text. A result of 0 or below leaves info empty, which is refused
    // next.
    if (infoBuffer.IsProvided() && mbedtls_x509_crt_info(static_cast<char*>(infoBuffer.GetHostPointer()),
                                                         infoBuffer.GetByteCount() - 1, "", &certificate.chain) > 0)
        infoBuffer.GetString(info);
    if (info.empty())
        return failValidation("'mbedtls_x509_crt_info' returned no info for X509 cert found in '" + sigPath + "'");
    if (isShowCert()) {
        std::cout << "## DEBUG: Raw X509 certificate info extracted from signature file '" << sigPath
                  << "':" << std::endl;
        std::cout << "          " << info << std::endl;
    }
    HXR5Dictionary certificateInfo;
    if (!ExtractCertInfo(certificateInfo, info))
        return false;
    if (isVerbose()) {
        std::cout << "## NOTE: X509 certificate info extracted from signature file '" << sigPath << "':" << std::endl;
        certificateInfo.print(std::cout, false) << std::endl;
    }
    HXR5Dictionary issuer, subject;
    // An absent name is no error at this point. Its dictionary stays empty, and the checks for CN,
    // O and OU below then refuse the certificate with a specific message.
    if (certificateInfo.hasKey("issuer name") &&
        !ExtractIssuerInfo(issuer, certificateInfo.valueForKey("issuer name"), "issuer name"))
        return false;
    if (certificateInfo.hasKey("subject name") &&
        !ExtractIssuerInfo(subject, certificateInfo.valueForKey("subject name"), "subject name"))
        return false;
    if (!certificateInfo.hasKey("serial number"))
        return failValidation("Missing key 'serial number' in X509 certificate from '" + sigPath + "'");
    if (isVerbose()) {
        for (const auto& [label, names] : {std::pair{"issuer name", &issuer}, std::pair{"subject name", &subject}}) {
            if (names->empty())
                continue;
            std::cout << "## NOTE: '" << label << "' info:" << std::endl;
            names->print(std::cout, false) << std::endl;
        }
    }
    if (!issuer.hasKey("CN"))
        return failValidation("Missing 'Issuer' key 'CN' in X509 certificate from '" + sigPath + "'");
    if (!issuer.hasKey("O"))
        return failValidation("Missing 'Issuer' key 'O' in X509 certificate from '" + sigPath + "'");
    if (!subject.hasKey("OU"))
        return failValidation("Missing 'Subject' key 'OU' in X509 certificate from '" + sigPath + "'");
    // The certificate's entries go in before the registration's, which validateRegistration
    // merges. They are already there if a later check refuses the plug-in.
    mParams.merge(certificateInfo);

    // The digest of the very bytes read through the descriptor that is loaded.
    unsigned char digest[32] = {};
    // Hashes size bytes, not the buffer's byte count, which is one larger; including the spare
    // byte would change the digest and no signature would match. SHA-256 fills the 32 bytes
    // exactly.
    const int hashed = mbedtls_md(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256),
                                  static_cast<const unsigned char*>(plugin.GetHostPointer()), size_t(size), digest);
    if (hashed != 0)
        return failValidation("'mbedtls_md' returned " + std::to_string(hashed) + " (" + mbedtlsErrorText(hashed) +
                              ") for '" + path + "'");
    if (isVerbose()) {
        std::string hex;
        HXR5Buffer(digest, sizeof(digest)).AsHexString(hex, 0);
        std::cout << "## DEBUG: Digest: " << hex << std::endl;
    }
    // The key is that of the first certificate in the signature file, the one verified above. A
    // hash length of 0 makes Mbed TLS use the length that belongs to SHA-256.
    const int checked = mbedtls_pk_verify(&certificate.chain.pk, MBEDTLS_MD_SHA256, digest, 0,
                                          static_cast<const unsigned char*>(signatureBytes.GetHostPointer()),
                                          signatureBytes.GetByteCount());
    if (checked != 0)
        return failValidation("'mbedtls_pk_verify' returned " + std::to_string(checked) + " (" +
                              mbedtlsErrorText(checked) + ") for '" + sigPath + "'");
    debugLine("'mbedtls_pk_verify' succeeded for '" + path + "' -- signature valid", isUseStdout());

    // A plug-in object already held is not loaded again. Otherwise the open file goes along with
    // the path, and loadPlugin is given mErrorText, so this failure ends with fail() and adds no
    // message of its own.
    if (!mPlugin.holdsObject() &&
        !PluginRegistry::instance()->loadPlugin(path, pluginsPath(), file, mPlugin, mErrorText, isUseStdout()))
        return fail();
    return validateRegistration(issuer, subject, certificateInfo.valueForKey("serial number"));
}

// Asks the loaded plug-in who made it and compares the answer with the certificate: Vendor with
// the issuer's O, CommonName with the issuer's CN, OrgUnit with the subject's OU. The SDK version
// and the signer's serial number follow. The serial is taken by value because it is lowered here.
bool HXR5PluginLoader::validateRegistration(const HXR5Dictionary& issuer, const HXR5Dictionary& subject,
                                            std::string serial) {
    const std::string path = pluginPath();
    const std::string dq = "\"";
    debugLine("'" + path + "' opened", false);
    std::string lookupError;
    // The symbol is looked up by name, so the cast must agree with the signature the plug-in was
    // built with; nothing checks that at run time.
    auto getInfo = reinterpret_cast<HXR5GetRegistrationInfoFunction>(getSymbol("GetRegistrationInfo", lookupError));
    if (!getInfo)
        return failValidation("'" + path + "': 'GetRegistrationInfo' failed: " + lookupError);
    HXR5Dictionary registration;
    bool answered = false;
    try {
        answered = getInfo(kHXR5ClientSDKVersion, registration);
    } catch (...) {
        answered = false;  // a plug-in's exception never passes into the library
    }
    if (!answered)
        return failValidation("'" + path + "': 'GetRegistrationInfo' failed");
    const std::set<std::string> given = registration.keys();
    debugLine("'" + path + "': 'GetRegistrationInfo': returned " + ZOKString::JoinSet(given, ", "), false);
    if (registration.empty())
        return failValidation("'" + path + "': no registration info (empty)");
    std::vector<std::string> missing;
    // Collects the missing keys before failing, so that one message names them together.
    for (const std::string& key : RequiredRegistrationKeys())
        if (!registration.hasKey(key))
            missing.push_back(key);
    if (!missing.empty())
        return failValidation("'" + path + "': missing key(s) in registration info: '" +
                              ZOKString::Join(missing, "','") + "'");
    mParams.merge(registration);

    const std::string sigPath = pluginSigPath();
    const std::string from = " from plugin " + dq + path + dq;
    const std::string vendor = registration.valueForKey("Vendor");
    if (vendor != issuer.valueForKey("O"))
        return failValidation("Vendor name (key='Vendor') " + dq + vendor + dq + from +
                              " doesn't match organization name (key='O') " + dq + issuer.valueForKey("O") + dq +
                              " from X509 certificate 'Issuer' in '" + sigPath + "'");
    const std::string commonName = registration.valueForKey("CommonName");
    if (commonName != issuer.valueForKey("CN"))
        return failValidation("Common name (key='CommonName') " + dq + commonName + dq + from +
                              " doesn't match common name (key='CN') " + dq + issuer.valueForKey("CN") + dq +
                              " from X509 certificate 'Issuer' in '" + sigPath + "'");
    const std::string orgUnit = registration.valueForKey("OrgUnit");
    if (orgUnit != subject.valueForKey("OU"))
        return failValidation("Org unit (key='OrgUnit') " + dq + orgUnit + dq + from +
                              " doesn't match org unit (key='OU') " + dq + subject.valueForKey("OU") + dq +
                              " from X509 certificate 'Subject' in '" + sigPath + "'");
    // The match is exact text, with the client version cut to three parts: "v18.0.0" does not
    // equal "18.0.0".
    const std::string sdkVersion = registration.valueForKey("HXR5SDKVersion");
    if (clientSDKVersionString() != sdkVersion)
        return failValidation("SDK version '" + sdkVersion + "'" + from + " doesn't match client SDK version '" +
                              clientSDKVersionString() + "'");
    // Hex digits may come in upper case: "3C:8E" becomes "3c:8e". Only this side is lowered here,
    // so the expected serial has to arrive in lower case to match.
    ZOKString::Lower(serial);
    const std::string expected = expectedSignerSerial(true, false);
    if (serial != expected)
        return failValidation("'" + path + "':|Plugin not authorized/signed by ZOK:|Issuer serial: " + serial +
                              "|ZOK serial: " + expected);
    // Reached only after the comparisons above have passed; the early returns leave the flag as it
    // was.
    mIsValidated = true;
    return true;
}
