/*
 * Runs two readers, one for certificate text and one for distinguished names, over tables of
 * inputs. Each row gives the input, the expected return value and the complete expected contents,
 * compared as a list of pairs. The dictionary holds a stale entry before each call, so a reader
 * that did not clear it first would fail the comparison. Each test ends with one malformed input
 * whose error report is counted through a report catcher.
 */
#include <gtest/gtest.h>

#include "hxr5_plugin_loader.h"
#include "zok_report_catcher_test_support.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The pairs come in the dictionary's iteration order, so the rows list their keys sorted: "key
// usage" stands before "subject alt name: dNSName" although it comes later in the text.
Entries Of(const HXR5Dictionary& d) { return Entries(d.begin(), d.end()); }

}  // namespace

TEST(HXR5PluginLoaderCertInfo, ExtractCertInfo) {
    struct Case {
        std::string text;
        bool result;
        Entries entries;
    };
    // In the last row the line with three columns stops the reading, so "first" stays and "last"
    // is never reached.
    const Case cases[] = {
        {"", false, {}},
        {"only a group line", true, {}},
        // A label with two inner blanks keeps them; times keep their colons.
        {"issued  on        : 2024-01-02 12:00:00\nserial number     : 01:02",
         true,
         {{"issued  on", "2024-01-02 12:00:00"}, {"serial number", "01:02"}}},
        // Two sub-fields of one group make one key; a plain field ends the group.
        {"subject alt name  :\n    dNSName : a.example\n    dNSName : b.example\nkey usage : Digital Signature\n",
         true,
         {{"key usage", "Digital Signature"}, {"subject alt name: dNSName", "a.example, b.example"}}},
        {"group:\nafter : x\n continued : y", true, {{"after", "x"}, {"continued", "y"}}},
        {"first : 1\na : b : c\nlast : 2", false, {{"first", "1"}}},
    };
    for (const Case& c : cases) {
        HXR5Dictionary out;
        out.insert("stale", "entry");
        EXPECT_EQ(HXR5PluginLoader::ExtractCertInfo(out, c.text), c.result) << c.text;
        EXPECT_EQ(Of(out), c.entries) << c.text;
    }

    ZOKReportCatcher catcher;
    catcher.Enable(ZOK_DebugUnit_Plugins);
    HXR5Dictionary out;
    EXPECT_FALSE(HXR5PluginLoader::ExtractCertInfo(out, "one : two : three"));
    // The report is counted only when the catcher can read the log; the false result above is
    // checked either way.
    if (catcher.Ready()) {
        EXPECT_EQ(catcher.Count("HXR5PluginLoader::ExtractCertInfo: cert info line 1 'one : two : three' has 3 "
                                "column(s) -- expected 2"),
                  1);
    }
}

TEST(HXR5PluginLoaderCertInfo, ExtractIssuerInfo) {
    struct Case {
        std::string name;
        bool result;
        Entries entries;
    };
    // The piece "=x" leaves no entry and neither does the "tail" after it, while a repeated
    // attribute keeps its last value.
    const Case cases[] = {
        {"", false, {}},
        {"C=US, O=ZOK Test Vendor, CN=ZOK Test Signing CA",
         true,
         {{"C", "US"}, {"CN", "ZOK Test Signing CA"}, {"O", "ZOK Test Vendor"}}},
        // An escaped comma stays inside its value.
        {"C=US, O=Acme\\, Inc., CN=x", true, {{"C", "US"}, {"CN", "x"}, {"O", "Acme, Inc."}}},
        // A value holding '=' is skipped; the later attributes still count.
        {"O=a\\=b, CN=x", true, {{"CN", "x"}}},
        // A leading piece without '=' is dropped; a later one continues its attribute.
        {"loose, O=a, b", true, {{"O", "a, b"}}},
        {"=x, tail, CN=y", true, {{"CN", "y"}}},
        {"CN=first, CN=last", true, {{"CN", "last"}}},
    };
    for (const Case& c : cases) {
        HXR5Dictionary out;
        out.insert("stale", "entry");
        EXPECT_EQ(HXR5PluginLoader::ExtractIssuerInfo(out, c.name, "issuer name"), c.result) << c.name;
        EXPECT_EQ(Of(out), c.entries) << c.name;
    }

    ZOKReportCatcher catcher;
    catcher.Enable(ZOK_DebugUnit_Plugins);
    HXR5Dictionary out;
    HXR5PluginLoader::ExtractIssuerInfo(out, "O=a=b", "subject name");
    if (catcher.Ready()) {
        EXPECT_EQ(catcher.Count("HXR5PluginLoader::ExtractIssuerInfo: 'subject name' assignment 'O=a=b' has 3 "
                                "component(s) -- expected 2"),
                  1);
    }
}
