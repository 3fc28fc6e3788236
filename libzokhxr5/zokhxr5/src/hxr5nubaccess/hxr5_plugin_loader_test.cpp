/*
 * Builds plug-in folders with signed test libraries and checks which of them the loader accepts,
 * what it hands out and how it words a refusal. The loader does its work in the constructor and
 * writes its findings back into the caller's parameters, so the tests prepare files, settings and
 * captures first, construct a loader, then read both the loader and the parameters. Refusals are
 * compared as complete messages, and for files left as installed the verdict is also held against
 * openssl's. The remaining tests cover a file swapped during loading, the choice of the plug-in
 * path, query options and the loader counts.
 */
#include "hxr5_plugin_loader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <mbedtls/ecp.h>
#include <mbedtls/error.h>
#include <mbedtls/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "hxr5_plugin_settings.h"
#include "hxr5_plugin_test_support.h"
#include "hxr5_test_plugin.h"
#include "plugin_registry.h"
#include "zok_report_catcher_test_support.h"

namespace {

// Starts the messages of refused plug-ins; errors from choosing a base name or looking up an
// export carry their own method's name instead.
const std::string kValidate = "HXR5PluginLoader::validate: ";

// A result code as the messages show it: signed decimal and Mbed TLS's text.
std::string Mbed(int code) {
    // A code that sums a high-level and a low-level error gives both texts in one string, which
    // the case with undecodable certificate bytes relies on.
    char text[512] = {};
    mbedtls_strerror(code, text, sizeof(text));
    return std::to_string(code) + " (" + text + ")";
}

// GoogleTest makes a new fixture object for each test, so no test sees the files another one
// installed in its folder.
class HXR5PluginLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests below may take the
        // certificates for granted.
        if (!folder.Ready())
            GTEST_SKIP() << "openssl could not make the test certificates";
    }

    // Parameters of a device URL whose scheme names the plug-in.
    static HXR5Dictionary Params(const std::string& scheme, const std::string& query = "") {
        HXR5Dictionary params;
        params.insert("scheme", scheme);
        params.insert("host", "localhost");
        if (!query.empty())
            params.insert("query", query);
        return params;
    }

    // As a member it is constructed before SetUp runs, which is why Ready() can be asked there.
    HXR5PluginTestFolder folder;
};

}  // namespace

TEST_F(HXR5PluginLoaderTest, ASignedPluginValidatesAndHandsOutItsExports) {
    ASSERT_TRUE(folder.Install("zoktestplugin", "good"));
    HXR5Dictionary params = Params("good");
    // Two keys the loader also has values for, with opposite outcomes below: the certificate's
    // serial replaces the caller's, while the caller's "Version" survives the one from the
    // plug-in's registration.
    params.insert("serial number", "from the caller");
    params.insert("Version", "the caller's");
    HXR5PluginLoader loader(params);
    ASSERT_TRUE(loader.isValidated()) << loader.errorText();
    EXPECT_EQ(loader.errorText(), "");
    EXPECT_FALSE(params.hasKey("errors"));

    EXPECT_EQ(params.valueForKey("PluginBaseName"), "good");
    EXPECT_EQ(params.valueForKey("PluginsPath"), folder.Folder());
    EXPECT_EQ(params.valueForKey("PluginPath"), folder.PluginPath("good"));
    EXPECT_EQ(params.valueForKey("PluginSigPath"), folder.SigPath("good"));
    // The certificate's entries, its serial instead of the caller's, and the
    // registration entries; keys the caller gave keep the caller's values.
    EXPECT_EQ(params.valueForKey("serial number"), "3C:8E:21:7A:5D:90:4B:C2:16:F3:07:A8:E9:52:6D:1B:84:C0:3F:A5");
    EXPECT_EQ(params.valueForKey("issuer name"), "C=US, O=ZOK Test Vendor, CN=ZOK Test Signing CA");
    EXPECT_EQ(params.valueForKey("Vendor"), HXR5TestPlugin::kVendor);
    EXPECT_EQ(params.valueForKey("ShortName"), HXR5TestPlugin::kShortName);
    EXPECT_EQ(params.valueForKey("Version"), "the caller's");

    EXPECT_NE(loader.getFunctionAddress("CreateClient"), nullptr);
    EXPECT_EQ(loader.getFunctionAddress("NoSuchExport"), nullptr);
    // Only the start of the message is compared, since rfind with position 0 matches nowhere else.
    // What follows is the dynamic loader's own wording, which differs between systems.
    EXPECT_EQ(loader.errorText().rfind("HXR5PluginLoader::getFunctionAddress: 'NoSuchExport': '" +
                                           folder.PluginPath("good") + "': 'dlsym' failed for 'NoSuchExport': ",
                                       0),
              0u)
        << loader.errorText();
    uint32_t* counter = loader.getUtilizationCounter();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(*counter, 0u);

    // A second loader of the same path shares the plug-in: one library.
    HXR5Dictionary again = Params("good");
    // Made while the first loader is still alive. Equal plug-in pointers and equal counter
    // addresses show that the library was not loaded a second time.
    HXR5PluginLoader second(again);
    EXPECT_TRUE(second.isValidated());
    EXPECT_EQ(second.plugin().get(), loader.plugin().get());
    EXPECT_EQ(second.getUtilizationCounter(), counter);
}

// Each case is refused with its text, the text is kept in the parameters, and
// where openssl can judge the same files it agrees with the verdict.
TEST_F(HXR5PluginLoaderTest, RefusedPlugins) {
    struct Case {
        const char* name;
        // Name of the test library to install; the variants other than "zoktestplugin" differ in
        // what they register.
        const char* variant;
        HXR5PluginTestFolder::Signing signing;
        // Alters the installed files after signing. Null leaves them as installed, and only then
        // is openssl asked about them.
        std::function<void(const HXR5PluginTestFolder&, const std::string& base)> change;
        // A function rather than a string because the paths in the message depend on a folder that
        // is created for each case. It gives the text without the common prefix.
        std::function<std::string(const HXR5PluginTestFolder&, const std::string& base)> expected;
        bool loaded;  // the library was loaded before the refusal
    };
    // These helpers are captured by reference in the table's lambdas, so they have to live as long
    // as the table does.
    auto plugin = [](const HXR5PluginTestFolder& f, const std::string& b) { return f.PluginPath(b); };
    auto sig = [](const HXR5PluginTestFolder& f, const std::string& b) { return f.SigPath(b); };
    const std::string dq = "\"";
    const Case cases[] = {
        {"flipped plug-in byte", "zoktestplugin", HXR5PluginSigning::Flipped(), nullptr,
         [&](auto& f, auto& b) {
             // The certificate itself is still accepted here; it is the signature over the
             // plug-in's bytes that fails, and openssl has to say the same of both.
             return "'mbedtls_pk_verify' returned " + Mbed(MBEDTLS_ERR_ECP_VERIFY_FAILED) + " for '" + sig(f, b) + "'";
         },
         false},
        {"another CA", "zoktestplugin", HXR5PluginSigning::By("other-ca-signer"), nullptr,
         [&](auto& f, auto& b) {
             // The signature does match its certificate, but the certificate comes from a CA that
             // isn't trusted. The message carries both the result code and the verification flags
             // with their text.
             return "'mbedtls_x509_crt_verify' returned " + Mbed(MBEDTLS_ERR_X509_CERT_VERIFY_FAILED) +
                    ", flags 0x00000008 (The certificate is not correctly signed by the trusted CA) for X509 cert "
                    "found in '" +
                    sig(f, b) + "'";
         },
         false},
        {"another serial", "zoktestplugin", HXR5PluginSigning::By("serial-signer"), nullptr,
         [&](auto& f, auto& b) {
             // Chain and signature both hold, as openssl confirms, and only the serial number
             // differs. This comparison comes after loading, hence the true below.
             return "'" + plugin(f, b) +
                    "':|Plugin not authorized/signed by ZOK:|Issuer serial: "
                    "4d:1b:6e:0a:3f:9c:22:78:b5:1e:0c:93:a6:f4:d2:e8:7b:1c:5a:09|ZOK serial: "
                    "3c:8e:21:7a:5d:90:4b:c2:16:f3:07:a8:e9:52:6d:1b:84:c0:3f:a5";
         },
         true},
        {"signature file ending with a line end", "zoktestplugin", HXR5PluginSigning::EndingWith("\n"), nullptr,
         [&](auto& f, auto& b) { return "Unable to decode signature file '" + sig(f, b) + "'"; }, false},
        {"signature file ending with CR", "zoktestplugin", HXR5PluginSigning::EndingWith("\r"), nullptr,
         [&](auto& f, auto& b) {
             // Unlike the line feed in the case above, the carriage return does not stop the file
             // from being taken apart. It ends up in the signature's hex text, so the failure
             // shows one step later.
             return "'SetFromHexString' failed to decode signature extracted from '" + sig(f, b) + "' key 'Signature'";
         },
         false},
        {"wrong vendor",
         "zoktestplugin_vendor",
         {},
         nullptr,
         [&](auto& f, auto& b) {
             // The plug-in's vendor is known only from its registration, so the library has to be
             // loaded before it can be compared with the issuer's organization.
             return "Vendor name (key='Vendor') " + dq + "Another Vendor" + dq + " from plugin " + dq + plugin(f, b) +
                    dq + " doesn't match organization name (key='O') " + dq + "ZOK Test Vendor" + dq +
                    " from X509 certificate 'Issuer' in '" + sig(f, b) + "'";
         },
         true},
        {"wrong SDK version",
         "zoktestplugin_sdk",
         {},
         nullptr,
         [&](auto& f, auto& b) {
             return "SDK version 'v17.0.0' from plugin " + dq + plugin(f, b) + dq +
                    " doesn't match client SDK version 'v18.0.0'";
         },
         true},
        {"missing registration keys",
         "zoktestplugin_names",
         {},
         nullptr,
         [&](auto& f, auto& b) {
             // The missing keys are gathered into one message instead of stopping at the first.
             return "'" + plugin(f, b) + "': missing key(s) in registration info: 'ShortName','Version'";
         },
         true},
        {"missing signature file",
         "zoktestplugin",
         {},
         [](auto& f, auto& b) { ::unlink(f.SigPath(b).c_str()); },
         [&](auto& f, auto& b) { return "Signature file '" + sig(f, b) + "' missing"; },
         false},
        {"signature file without certificate",
         "zoktestplugin",
         {},
         [](auto& f, auto& b) { HXR5WriteFileBytes(f.SigPath(b), "Signature\t00"); },
         [&](auto& f, auto& b) { return "Signature file '" + sig(f, b) + "' missing 'X509Certificate' key"; },
         false},
        {"odd certificate digits",
         "zoktestplugin",
         {},
         [](auto& f, auto& b) { HXR5WriteFileBytes(f.SigPath(b), "X509Certificate\t123\nSignature\t00"); },
         [&](auto& f, auto& b) {
             // Three hex digits cannot form whole bytes, so decoding fails before the certificate
             // parser is reached.
             return "'SetFromHexString' failed to decode X509 certificate extracted from '" + sig(f, b) +
                    "' key 'X509Certificate'";
         },
         false},
        {"no certificate in the hex",
         "zoktestplugin",
         {},
         [](auto& f, auto& b) { HXR5WriteFileBytes(f.SigPath(b), "X509Certificate\t3003020100\nSignature\t00"); },
         [&](auto& f, auto& b) {
             // These digits do decode to bytes, so this time the parser refuses them. Mbed TLS
             // adds the low-level ASN.1 code to its X.509 code, and the expected number is the
             // same sum.
             return "'mbedtls_x509_crt_parse' returned " +
                    Mbed(MBEDTLS_ERR_X509_INVALID_FORMAT + MBEDTLS_ERR_ASN1_UNEXPECTED_TAG) +
                    " for X509 cert found in '" + sig(f, b) + "'";
         },
         false},
        {"empty plug-in",
         "zoktestplugin",
         {},
         [](auto& f, auto& b) { HXR5WriteFileBytes(f.PluginPath(b), "", 0755); },
         [&](auto& f, auto& b) { return "Plugin file '" + plugin(f, b) + "' is empty"; },
         false},
        {"missing plug-in",
         "zoktestplugin",
         {},
         [](auto& f, auto& b) { ::unlink(f.PluginPath(b).c_str()); },
         [&](auto& f, auto& b) { return "Could not open plugin file '" + plugin(f, b) + "'"; },
         false},
        {"plug-in behind a symbolic link",
         "zoktestplugin",
         {},
         [](auto& f, auto& b) {
             ::rename(f.PluginPath(b).c_str(), (f.Folder() + "real.so").c_str());
             ::symlink((f.Folder() + "real.so").c_str(), f.PluginPath(b).c_str());
         },
         [&](auto& f, auto& b) { return "Plugin file '" + plugin(f, b) + "' is a symbolic link"; },
         false},
        {"group-writable plug-in",
         "zoktestplugin",
         {},
         [](auto& f, auto& b) { ::chmod(f.PluginPath(b).c_str(), 0775); },
         [&](auto& f, auto& b) { return "Plugin file '" + plugin(f, b) + "' is writable by group or others"; },
         false},
        {"world-writable folder",
         "zoktestplugin",
         {},
         [](auto& f, auto&) { ::chmod(f.Folder().c_str(), 0777); },
         [&](auto& f, auto& b) {
             // The plug-in's own permissions are left alone here. A folder open to others is
             // enough for a refusal, because whoever can write to it can replace the file.
             return "Folder of plugin file '" + plugin(f, b) + "' is writable by group or others";
         },
         false},
        {"folder in the plug-in's place",
         "zoktestplugin",
         {},
         [](auto& f, auto& b) {
             ::unlink(f.PluginPath(b).c_str());
             ::mkdir(f.PluginPath(b).c_str(), 0755);
         },
         [&](auto& f, auto& b) { return "Plugin file '" + plugin(f, b) + "' is not a regular file"; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each case, so that an unlinked file or a changed mode cannot
        // affect the next one.
        HXR5PluginTestFolder each;
        const std::string base = "refused";
        ASSERT_TRUE(each.Install(c.variant, base, c.signing));
        // Has to follow Install: the signature was made over the untouched library, and the change
        // then works on finished files.
        if (c.change)
            c.change(each, base);
        HXR5Dictionary params = Params(base);
        HXR5PluginLoader loader(params);
        const std::string expected = kValidate + c.expected(each, base);
        EXPECT_FALSE(loader.isValidated());
        EXPECT_EQ(loader.errorText(), expected);
        EXPECT_EQ(params.valueForKey("errors"), expected);
        // A refusal after loading still leaves the loader holding the library, so holding one does
        // not mean that it was accepted.
        EXPECT_EQ(loader.plugin().holdsObject(), c.loaded);
        // Even a library that was loaded gives no address once it is refused. Asked only after the
        // error text was compared, because a failed lookup sets a text of its own.
        EXPECT_EQ(loader.getFunctionAddress("CreateClient"), nullptr);
        if (c.change == nullptr) {
            // openssl's verdicts on the very same files.
            const bool trustRefused = expected.find("'mbedtls_x509_crt_verify'") != std::string::npos;
            // The expected message tells which check should fail. For "another CA" openssl must
            // distrust the certificate yet accept the signature; for the flipped byte it is the
            // other way round; in the other unchanged cases it must accept both.
            const bool signatureRefused = expected.find("'mbedtls_pk_verify'") != std::string::npos;
            EXPECT_EQ(each.OpensslTrusts(c.signing.signer), !trustRefused);
            EXPECT_EQ(each.OpensslSignatureHolds(base, c.signing.signer), !signatureRefused);
        }
        // Back to a folder the next case can remove.
        ::chmod(each.Folder().c_str(), 0700);
    }
}

TEST_F(HXR5PluginLoaderTest, WithoutTrustedCertificatesNothingValidates) {
    ASSERT_TRUE(folder.Install("zoktestplugin", "untrusted"));
    // Set before the loader is constructed, since the constructor already validates. Library and
    // signing are the same as for the plug-in that validates above, so this setting alone causes
    // the refusal.
    HXR5PluginSettings::SetTrustedSignerCertificates("");
    HXR5Dictionary params = Params("untrusted");
    HXR5PluginLoader loader(params);
    EXPECT_FALSE(loader.isValidated());
    EXPECT_EQ(loader.errorText(), kValidate + "No trusted signer certificate to verify the X509 cert found in '" +
                                      folder.SigPath("untrusted") + "' against");
}

TEST_F(HXR5PluginLoaderTest, TheExpectedSignerSerialIsASettingComparedWithoutLetterCase) {
    ASSERT_TRUE(folder.Install("zoktestplugin", "serial"));
    HXR5PluginSettings::SetExpectedSignerSerial("3C:8E:21:7A:5D:90:4B:C2:16:F3:07:A8:E9:52:6D:1B:84:C0:3F:A5");
    HXR5Dictionary upper = Params("serial");
    // The temporary loader is gone after this statement, but the parameters outlive it and still
    // hold its error text for the failure message.
    EXPECT_TRUE(HXR5PluginLoader(upper).isValidated()) << upper.valueForKey("errors");
    // With both flags set the serial comes back in lower case and without colons: "3C:8E:21" at
    // its start becomes "3c8e21".
    EXPECT_EQ(HXR5PluginLoader::expectedSignerSerial(true, true), "3c8e217a5d904bc216f307a8e9526d1b84c03fa5");

    // Without colons the text no longer matches.
    HXR5PluginSettings::SetExpectedSignerSerial("3c8e217a5d904bc216f307a8e9526d1b84c03fa5");
    HXR5Dictionary colonless = Params("serial");
    EXPECT_FALSE(HXR5PluginLoader(colonless).isValidated());
}

// The plug-in file is read and hashed through one descriptor, and that same
// descriptor is what loads: a library swapped in after the check never runs.
TEST_F(HXR5PluginLoaderTest, AFileSwappedBetweenCheckAndLoadNeverRuns) {
    // Only the library is copied, with no signature file beside it, because mkfifo below fails
    // when its path already exists.
    ASSERT_TRUE(folder.Copy("zoktestplugin", "swap"));
    // Made for the original library, so the one swapped in later would not match it.
    const std::string signature = folder.SignatureText("zoktestplugin", HXR5PluginSigning());
    ASSERT_TRUE(folder.Copy("zoktestplugin_swapped", "other"));
    // The signature file is a FIFO: the loader has opened and read the plug-in
    // when it reads it, and has not yet loaded it when it sees its end.
    ASSERT_EQ(::mkfifo(folder.SigPath("swap").c_str(), 0644), 0);
    ::unsetenv(HXR5TestPlugin::kSwappedRanVariable);
    // Needs a thread of its own because opening a FIFO for writing blocks until a reader opens it,
    // and the reader is the loader constructed below. The flush hands over the signature, then the
    // rename replaces the plug-in's path, and only the stream's destructor closes the FIFO. The
    // loader thus sees the end of the signature after the swap has happened, while its descriptor
    // still refers to the original file.
    std::thread swapper([&] {
        std::ofstream fifo(folder.SigPath("swap"), std::ios::binary);
        fifo << signature << std::flush;
        ::rename(folder.PluginPath("other").c_str(), folder.PluginPath("swap").c_str());
    });
    HXR5Dictionary params = Params("swap");
    HXR5PluginLoader loader(params);
    // Joined before the checks, so that a failing one cannot leave a running thread behind;
    // destroying a thread that is still joinable ends the program.
    swapper.join();
    EXPECT_TRUE(loader.isValidated()) << loader.errorText();
    EXPECT_EQ(params.valueForKey("Vendor"), HXR5TestPlugin::kVendor);
    // The variable was unset before the loader ran, so its absence shows that nothing set it while
    // the plug-in was loading.
    EXPECT_EQ(std::getenv(HXR5TestPlugin::kSwappedRanVariable), nullptr);
}

TEST_F(HXR5PluginLoaderTest, BaseNamesAndTheFolder) {
    struct Case {
        HXR5Dictionary::Map params;
        std::string pluginPath;  // empty: no path is made
        // Compared only when no path is made; otherwise the loader is expected to report that it
        // could not open the file, as none of these plug-ins is installed.
        std::string error;
    };
    // An empty base name falls back to the scheme, but one with path separators is refused even
    // though a usable scheme is there. An empty scheme ends without a path and without an error,
    // whereas a missing one is reported together with the parameters, the password masked.
    const Case cases[] = {
        {{{"PluginBaseName", "abc"}, {"scheme", "xyz"}}, folder.Folder() + "abc.so", ""},
        {{{"PluginBaseName", ""}, {"scheme", "xyz"}}, folder.Folder() + "xyz.so", ""},
        // The folder comes from the settings, whatever the caller says.
        {{{"scheme", "xyz"}, {"PluginsPath", "/tmp/elsewhere/"}}, folder.Folder() + "xyz.so", ""},
        {{{"PluginBaseName", "../../usr/lib/evil"}, {"scheme", "xyz"}},
         "",
         "HXR5PluginLoader::getBaseNameFromScheme: Plugin base name '../../usr/lib/evil' is not a plain file name"},
        {{{"scheme", ""}}, "", ""},
        {{{"host", "h"}, {"password", "hunter2"}},
         "",
         "HXR5PluginLoader::getBaseNameFromScheme: Missing scheme -- params: host=h password=*****"},
    };
    for (const Case& c : cases) {
        HXR5Dictionary params;
        for (const auto& [k, v] : c.params)
            params.insert(k, v);
        HXR5PluginLoader loader(params);
        EXPECT_EQ(params.valueForKey("PluginPath"), c.pluginPath);
        if (!c.pluginPath.empty()) {
            EXPECT_EQ(params.valueForKey("PluginsPath"), folder.Folder());
            // The base names in the rows that yield a path have three letters, so three characters
            // after the folder give "abc" or "xyz".
            EXPECT_EQ(params.valueForKey("PluginBaseName"), c.pluginPath.substr(folder.Folder().size(), 3));
            EXPECT_EQ(loader.errorText(), kValidate + "Could not open plugin file '" + c.pluginPath + "'");
        } else {
            EXPECT_EQ(loader.errorText(), c.error);
        }
        EXPECT_EQ(loader.getFunctionAddress("CreateClient"), nullptr);
        // The lookup replaces the earlier error text. Where no path was made the quotes stay
        // empty: "'CreateClient': '' not loaded".
        EXPECT_EQ(loader.errorText(),
                  "HXR5PluginLoader::getFunctionAddress: 'CreateClient': '" + c.pluginPath + "' not loaded");
    }
}

TEST_F(HXR5PluginLoaderTest, AnEarlierErrorIsKept) {
    HXR5Dictionary params = Params("absent");
    params.insert("errors", "an earlier failure");
    HXR5PluginLoader loader(params);
    // The new error is appended after " | ", so a caller that collects errors over several steps
    // loses none.
    EXPECT_EQ(params.valueForKey("errors"),
              "an earlier failure | " + kValidate + "Could not open plugin file '" + folder.PluginPath("absent") + "'");
}

TEST_F(HXR5PluginLoaderTest, OptionsFromTheQuery) {
    // The variant with the wrong vendor is refused on each run, which gives the console option an
    // error to print.
    ASSERT_TRUE(folder.Install("zoktestplugin_vendor", "options"));
    // With "stdout" a refusal prints exactly one error line; without it nothing.
    for (const bool toConsole : {true, false}) {
        HXR5Dictionary params = Params("options", toConsole ? "?stdout&k=v" : "?k=v");
        // Has to start before the loader exists, because the constructor does the printing.
        testing::internal::CaptureStdout();
        HXR5PluginLoader loader(params);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(loader.isValidated());
        EXPECT_EQ(params.valueForKey("k"), "v");
        size_t errors = 0;
        // Searching on from one past the last hit counts each occurrence once: a single error line
        // gives 1, and silence gives 0.
        for (size_t at = printed.find("## ERROR: "); at != std::string::npos; at = printed.find("## ERROR: ", at + 1))
            ++errors;
        EXPECT_EQ(errors, toConsole ? 1u : 0u) << printed;
        if (!toConsole) {
            EXPECT_EQ(printed, "");
        }
    }
    // "stdout" is not among these options, yet notes and debug lines are expected on the console.
    HXR5Dictionary shown = Params("options", "?showparams&verbose&showcert&password=hunter2");
    testing::internal::CaptureStdout();
    // Creates and destroys the loader within one statement, so the output of both falls inside the
    // capture.
    std::make_unique<HXR5PluginLoader>(shown).reset();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("## NOTE: Original params for '" + folder.PluginPath("options") + "':"), std::string::npos);
    EXPECT_NE(printed.find("## NOTE: Final params for '"), std::string::npos);
    EXPECT_NE(printed.find("## DEBUG: Raw X509 certificate info extracted from signature file '"), std::string::npos);
    EXPECT_NE(printed.find("## NOTE: 'issuer name' info:"), std::string::npos);
    EXPECT_NE(printed.find("## DEBUG: Digest: "), std::string::npos);
    // Covers the whole output, including the listings of the original and the final parameters,
    // which must not show the password in clear.
    EXPECT_EQ(printed.find("hunter2"), std::string::npos) << printed;
}

TEST_F(HXR5PluginLoaderTest, LoaderCountsInItsReports) {
    ZOKReportCatcher catcher;
    catcher.Enable(ZOK_DebugUnit_Plugins);
    // The counts run on through the whole process, so the values before this loader serve as the
    // baseline.
    const uint32_t created = HXR5PluginLoader::createdCount();
    const uint32_t destroyed = HXR5PluginLoader::destroyedCount();
    {
        // The inner scope ends the loader's life before the reports are counted. No such plug-in
        // is installed, so a refused loader is counted as well.
        HXR5Dictionary params = Params("counted");
        HXR5PluginLoader loader(params);
    }
    if (!catcher.Ready())
        GTEST_SKIP() << "no debug log to read the reports from";
    // With 5 created and 5 destroyed beforehand, the first report reads "6 created, 5 destroyed"
    // and the second "6 created, 6 destroyed". The created part is therefore shared by both texts.
    const std::string counts = std::to_string(created + 1) + " created, ";
    EXPECT_EQ(catcher.Count("HXR5PluginLoader::HXR5PluginLoader: Loader created for 'counted', " + counts +
                            std::to_string(destroyed) + " destroyed"),
              1);
    EXPECT_EQ(catcher.Count("HXR5PluginLoader::~HXR5PluginLoader: Loader destroyed for 'counted', " + counts +
                            std::to_string(destroyed + 1) + " destroyed"),
              1);
}
