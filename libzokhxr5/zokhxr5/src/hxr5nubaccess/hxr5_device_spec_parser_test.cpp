/*
 * Parses specification strings and compares what the parser exposes: the result dictionary, the
 * error report, the query options and the typed values. Most cases sit in one table, so a new
 * grammar rule is usually covered by adding a row that gives the text, the expected entries and
 * the exact report. The last test calls the static ParseQueryParams directly and also reads back
 * the debug reports it sends, which works only where the debug log is available.
 */
#include "hxr5_device_spec_parser.h"

#include <gtest/gtest.h>

#include <sstream>

#include "zok_report_catcher_test_support.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Builds the expected dictionary through insert and ignores its result, so a pair with an empty
// key, a tab or a line feed would silently be left out. An empty list gives an empty dictionary,
// which is what a specification refused outright must produce.
HXR5Dictionary Dict(const Entries& entries) {
    HXR5Dictionary d;
    for (const auto& [k, v] : entries)
        d.insert(k, v);
    return d;
}

// The report always opens with the error count, so a successful parse gives "0 errors" and not an
// empty text.
std::string Errors(const HXR5DeviceSpecParser& p) {
    std::ostringstream out;
    p.PrintErrors(out);
    return out.str();
}

struct SpecCase {
    std::string spec;
    Entries results;
    std::string errors;  // the whole error report, caret line included
    // Rows without a query leave this empty, and the table test then checks that no options came
    // out.
    Entries query = {};
};

// The specifications and outcomes the grammar's description gives, each with
// its full error report.
const SpecCase kSpecCases[] = {
    {"", {}, "0 errors"},
    {"0", {{"scheme", "hxr5local"}, {"deviceindex", "0"}}, "0 errors"},
    {"00", {{"scheme", "hxr5local"}, {"deviceindex", "0"}}, "0 errors"},
    {"007", {{"scheme", "hxr5local"}, {"deviceindex", "07"}}, "0 errors"},
    {"65535", {{"scheme", "hxr5local"}, {"deviceindex", "65535"}}, "0 errors"},
    // An 8- or 9-digit number is a serial number, not an index.
    {"12345678", {{"scheme", "hxr5local"}, {"deviceserial", "12345678"}}, "0 errors"},
    // An index past 16 bits is refused instead of wrapping onto another card.
    {"1234567",
     {{"scheme", "hxr5local"}, {"deviceindex", "1234567"}},
     "2 errors:\n1234567\n^\nIndex number above 65535\nParser failed at character position 0"},
    {"65536",
     {{"scheme", "hxr5local"}, {"deviceindex", "65536"}},
     "2 errors:\n65536\n^\nIndex number above 65535\nParser failed at character position 0"},
    {"hxr5tibu1",
     {},
     "2 errors:\nhxr5tibu1\n^\nInvalid local device specification\nParser failed at character position 0"},
    {"0X3132333435363738", {{"scheme", "hxr5local"}, {"deviceserial", "12345678"}}, "0 errors"},
    {"0x0000000000000041",
     {{"scheme", "hxr5local"}, {"deviceserial", std::string(7, '\0') + "A"}},
     "2 errors:\n0x0000000000000041\n   ^\nIllegal serial number character '?' (0x00)\n"
     "Parser failed at character position 3"},
    {"ab_cdefg",
     {{"scheme", "hxr5local"}, {"deviceserial", "ab_cdefg"}},
     "2 errors:\nab_cdefg\n  ^\nIllegal serial number character '_' (0x5F)\nParser failed at character position 2"},
    {"HXR5LOCAL://3?Verbose&x=1",
     {{"scheme", "hxr5local"}, {"deviceindex", "3"}, {"query", "?Verbose&x=1"}},
     "0 errors",
     {{"Verbose", ""}, {"x", "1"}}},
    {"hxr5local://", {}, "1 error:\nhxr5local://\n            ^\nInvalid local device specification"},
    {"hxr5local://xyz",
     {},
     "2 errors:\nhxr5local://xyz\n            ^\nInvalid local device specification\n"
     "Parser failed at character position 12"},
    {"hxr5local://70000",
     {{"scheme", "hxr5local"}, {"deviceindex", "70000"}},
     "2 errors:\nhxr5local://70000\n            ^\nIndex number above 65535\nParser failed at character position 12"},
    {"10.0.0.5:7000", {{"scheme", "hxr5nubrpclib"}, {"host", "10.0.0.5"}, {"port", "7000"}}, "0 errors"},
    {"10.0.0.5?x=1",
     {{"scheme", "hxr5nubrpclib"}, {"host", "10.0.0.5"}},
     "1 error:\n10.0.0.5?x=1\n        ^\nParser failed at character position 8"},
    {"remote://Alpha.Beta:0080/dev/a b?k=v",
     {{"scheme", "remote"}, {"host", "Alpha.Beta"}, {"port", "080"}, {"resourcePath", "/dev/a b"}, {"query", "?k=v"}},
     "0 errors",
     {{"k", "v"}}},
    {"myplugin://host",
     {{"scheme", "hxr5local"}, {"deviceserial", "myplugin"}},
     "1 error:\nmyplugin://host\n        ^\nParser failed at character position 8"},
    {"nub://host:", {}, "1 error:\nnub://host:\n           ^\nBad host address or port number"},
    {"nub://:80",
     {},
     "2 errors:\nnub://:80\n      ^\nBad host address or port number\nParser failed at character position 6"},
    {"nub://host/file.txt",
     {{"scheme", "nub"}, {"host", "host"}, {"resourcePath", "/file"}},
     "1 error:\nnub://host/file.txt\n               ^\nParser failed at character position 15"},
    {"myhost:80",
     {},
     "2 errors:\nmyhost:80\n^\nInvalid local device specification\nParser failed at character position 0"},
    // A device ID also reads as the number 0 and more text; the ID wins.
    {"0x10266400", {{"scheme", "hxr5local"}, {"deviceid", "0X10266400"}}, "0 errors"},
    {"Tibu4", {{"scheme", "hxr5local"}, {"devicemodel", "tibu4"}}, "0 errors"},
    // A model name that also reads as a serial number is the model name.
    {"Ux4KPlus", {{"scheme", "hxr5local"}, {"devicemodel", "ux4kplus"}}, "0 errors"},
    {"host.", {}, "2 errors:\nhost.\n^\nInvalid local device specification\nParser failed at character position 0"},
    {"nub://host.:80", {{"scheme", "nub"}, {"host", "host"}, {"port", "80"}}, "0 errors"},
    {"nub://1.2.3.4.5",
     {},
     "2 errors:\nnub://1.2.3.4.5\n      ^\nBad host address or port number\n"
     "Parser failed at character position 6"},
};

}  // namespace

// Each check carries the specification as its message, since all the rows share the same three
// lines and a failure would not otherwise show which row it came from.
TEST(HXR5DeviceSpecParser, SpecificationTable) {
    for (const SpecCase& c : kSpecCases) {
        const HXR5DeviceSpecParser parser(c.spec);
        EXPECT_EQ(parser.ResultDictionary(), Dict(c.results)) << c.spec;
        EXPECT_EQ(Errors(parser), c.errors) << c.spec;
        // QueryParams keeps the case of keys, so "Verbose" stays as written, while the static
        // ParseQueryParams tested further down lowers them.
        EXPECT_EQ(parser.QueryParams(), Dict(c.query)) << c.spec;
    }
}

// Checks the typed accessors, including what they return when the specification holds no such
// value.
TEST(HXR5DeviceSpecParser, Values) {
    // The dictionary holds this ID as the text "0X10266400" with a capital X, so the conversion
    // has to accept that prefix as hexadecimal.
    EXPECT_EQ(HXR5DeviceSpecParser("0x10266400").DeviceIDValue(), 0x10266400u);
    EXPECT_EQ(HXR5DeviceSpecParser("3").DeviceIDValue(), 0u);
    EXPECT_EQ(HXR5DeviceSpecParser("3").DeviceIndexValue(), 3u);
    EXPECT_EQ(HXR5DeviceSpecParser("65535").DeviceIndexValue(), 65535u);
    // Never 0 (card 0) or 54919: too large stays too large.
    EXPECT_EQ(HXR5DeviceSpecParser("65536").DeviceIndexValue(), 65535u);
    // 1234567 is 18 * 65536 + 54919, so cutting it to 16 bits would select card 54919. The value
    // is held at 65535 instead.
    EXPECT_EQ(HXR5DeviceSpecParser("1234567").DeviceIndexValue(), 65535u);
    // These 23 digits do not fit in 64 bits either, so the conversion itself must cope with
    // overflow before the limit is applied.
    EXPECT_EQ(HXR5DeviceSpecParser("99999999999999999999999").DeviceIndexValue(), 65535u);
    // A specification without an index also gives 0, the same value as for card 0. IsLocalDevice
    // or the dictionary has to tell the two apart.
    EXPECT_EQ(HXR5DeviceSpecParser("nub://h").DeviceIndexValue(), 0u);
    EXPECT_EQ(HXR5DeviceSpecParser("Tibu4").DeviceModelValue(), "tibu4");

    EXPECT_TRUE(HXR5DeviceSpecParser("3").IsLocalDevice());
    EXPECT_FALSE(HXR5DeviceSpecParser("10.0.0.5").IsLocalDevice());
    // The text names no scheme; the parser adds "hxr5nubrpclib" for a bare host address, and that
    // counts as an entry.
    EXPECT_TRUE(HXR5DeviceSpecParser("10.0.0.5").HasSchemeEntry());
    // A refused specification leaves the dictionary without a scheme, although "myhost:80" looks
    // like a host and port.
    EXPECT_FALSE(HXR5DeviceSpecParser("myhost:80").HasSchemeEntry());
}

TEST(HXR5DeviceSpecParser, InfoString) {
    // Indexes and ports print as their stored text, so port "0080" shows as 080, but a device ID
    // prints in decimal: 0x10266400 is 268435456 + 2515968 = 270951424. A refused specification
    // leaves only the word "device".
    const std::pair<std::string, std::string> cases[] = {
        {"12345678", "local device serial '12345678'"},
        {"Tibu4", "local device model 'tibu4'"},
        {"0x10266400", "local device ID '270951424'"},
        {"HXR5LOCAL://3?Verbose&x=1", "local device 3 query '?Verbose&x=1'"},
        {"10.0.0.5:7000", "device 'hxr5nubrpclib' host '10.0.0.5' port 7000"},
        {"remote://Alpha.Beta:0080/dev/a b?k=v",
         "device 'remote' host 'Alpha.Beta' port 080 resource '/dev/a b' query '?k=v'"},
        {"myhost:80", "device"},
    };
    for (const auto& [spec, info] : cases)
        EXPECT_EQ(HXR5DeviceSpecParser(spec).InfoString(), info) << spec;

    std::ostringstream detailed;
    // The detailed form adds the dictionary's table below the summary line. The dashes are as wide
    // as the longest key, "deviceindex" (11), and the longest value, "hxr5local" (9).
    HXR5DeviceSpecParser("3").Print(detailed, true);
    EXPECT_EQ(detailed.str(), "local device 3\n-----------   ---------\ndeviceindex : 3\n     scheme : hxr5local");
}

TEST(HXR5DeviceSpecParser, ParseQueryParams) {
    // The catcher has to be enabled before the parse, because the reports are sent while the query
    // is being read.
    ZOKReportCatcher catcher;
    catcher.Enable(ZOK_DebugUnit_Plugins);
    HXR5Dictionary params;
    // One query covers the odd forms. %41 decodes to 'A', keys are lowered so "A" and "a" collide
    // and the later value wins, and the empty piece between the two ampersands is skipped without
    // a report. "=x" has no key and is dropped with one, "Flag" gets an empty value, and "v=b=c"
    // keeps only "b".
    params.insert("query", "?A=%41b&a=c&&=x&Flag&v=b=c");
    HXR5Dictionary out;
    // Shows that options are added to the output dictionary and that it is not cleared first.
    out.insert("kept", "1");
    // The result is true although one piece had an empty key: a bad piece is reported and passed
    // over, and the rest still counts.
    EXPECT_TRUE(HXR5DeviceSpecParser::ParseQueryParams(params, out));
    EXPECT_EQ(out, Dict({{"a", "c"}, {"flag", ""}, {"kept", "1"}, {"v", "b"}}));

    // The dictionary checks above have already run at this point, so a host without the debug log
    // skips only the comparison of reports and the empty-input check below.
    if (!catcher.Ready())
        GTEST_SKIP() << "no debug log to read the reports from";
    const std::string prefix = "HXR5DeviceSpecParser::ParseQueryParams: ";
    std::vector<std::string> texts;
    for (const auto& r : catcher.Reports())
        texts.push_back(std::to_string(r.severity) + " " + r.text);
    // Each text starts with its severity number, and the order follows the query from left to
    // right. The replacement of 'a' is reported before its new value.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "7 " + prefix + "Query: 'A=%41b&a=c&&=x&Flag&v=b=c'",
                         "7 " + prefix + "'a' = 'Ab'",
                         "7 " + prefix + "Param 'a' value 'Ab' to be replaced with 'c'",
                         "7 " + prefix + "'a' = 'c'",
                         "4 " + prefix + "Empty key ''",
                         "7 " + prefix + "'flag' = ''",
                         "7 " + prefix + "'v' = 'b'",
                     }));

    HXR5Dictionary none;
    // Parameters without a "query" entry are no failure: the result is true and nothing is added.
    // A caller that needs to know whether options were found must look at the output dictionary.
    EXPECT_TRUE(HXR5DeviceSpecParser::ParseQueryParams(HXR5Dictionary(), none));
    EXPECT_TRUE(none.empty());
}
