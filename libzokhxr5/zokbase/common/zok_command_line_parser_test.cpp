/*
 * Runs argument vectors through the command line parser and compares return values, query results
 * and written texts with expected ones. The table tests build a fresh parser for each row, put a
 * program name in front of the row's arguments, capture standard error around the parse and query
 * the options only where the parse should succeed. A capture redirects the whole stream and only
 * one per stream can be open, so each one is fetched, which also ends it, before the next starts.
 * Expected help and usage texts hold the path of the running test program and are therefore put
 * together at run time.
 */
#include "zok_command_line_parser.h"

#include <gtest/gtest.h>

#include "zok_file.h"

namespace {

using Args = std::vector<std::string>;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// The status is dropped here: if the lookup fails, path stays empty, and the text comparisons that
// use it show the mismatch.
std::string ExecutablePath() {
    std::string path;
    ZOKFile::GetExecutablePath(path);
    return path;
}

// The options every parse case sees, besides the built-in help and usage.
void AddCaseOptions(ZOKCommandLineParser& parser) {
    // The name p is a prefix of pq, so -pqx shows that the longer name wins: pq gets x rather than
    // p getting qx. Only p and name have a default, which makes a fallback visible as "9" or "nd".
    const ZOKCommandLineOption options[] = {
        {{"p"}, "Port", "9"},     {{"pq"}, "Queue", ""}, {{"v", "verbose"}, "Chatty", ""},
        {{"name"}, "Name", "nd"}, {{"a"}, "A", ""},      {{"b"}, "B", ""},
        {{"c"}, "C", ""},
    };
    // A failing ASSERT_TRUE returns from this helper only; the calling test runs on with the
    // options registered so far.
    for (const ZOKCommandLineOption& option : options)
        ASSERT_TRUE(parser.AddOption(option));
}

// These are bits, so a row may join them with |: kCombined | kStrict is 1 + 8 = 9.
constexpr int kStrict = ZOKCommandLineParser::kStrict;
constexpr int kCombined = ZOKCommandLineParser::kCombinedShortFlags;

// One table covers every way to attach a value, each under the flags that change its meaning. A
// failed row is checked for its result, its error text and its positional arguments, not for its
// options.
TEST(ZOKCommandLineParser, AcceptsAndRejectsArguments) {
    // set: option name -> its first value as text; every option not named is unset.
    struct Case {
        int flags;
        Args args;
        bool ok;
        // The exact text on standard error. In a row that succeeds the empty string demands that
        // nothing was written.
        std::string error;
        // Keys must be names listed in all below, or the row's entry is never looked at: a -v in
        // the arguments is therefore expected under "verbose".
        std::map<std::string, std::string> set;
        Args positional;
    };
    // Without kStrict, -p15000 splits into p and 15000; with it the whole text p15000 is taken as
    // a name and refused. In "-p", "-a" the second argument is a known option, so p gets no value
    // and answers with its default "9". Combined flags take no following value either, so "-p",
    // "7" also gives "9", and the unknown letters in -azx raise no error even in strict mode. The
    // "\x9b" literal is split because a hex escape would otherwise take in the digit 1 that
    // follows.
    const Case cases[] = {
        {0, {"--name="}, true, "", {{"name", "nd"}}, {}},
        {0, {"--verbose", "file"}, true, "", {{"verbose", "file"}}, {}},
        {0, {"-p15000"}, true, "", {{"p", "15000"}}, {}},
        {kStrict, {"-p15000"}, false, "Unknown arg: p15000\n", {}, {}},
        {0, {"-p", "15000"}, true, "", {{"p", "15000"}}, {}},
        {kStrict, {"-p", "15000"}, true, "", {{"p", "15000"}}, {}},
        {0, {"-p=15000"}, true, "", {{"p", "15000"}}, {}},
        {kStrict, {"-p=15000"}, true, "", {{"p", "15000"}}, {}},
        {0, {"-pqx"}, true, "", {{"pq", "x"}}, {}},
        {0, {"-p", "-a"}, true, "", {{"p", "9"}, {"a", ""}}, {}},
        {0, {"-p="}, true, "", {{"p", "9"}}, {}},
        {0, {"-v", "word"}, true, "", {{"verbose", "word"}}, {}},
        {kCombined, {"-abc"}, true, "", {{"a", ""}, {"b", ""}, {"c", ""}}, {}},
        {kCombined, {"-a=5"}, true, "", {{"a", "5"}}, {}},
        {kCombined | kStrict, {"-azx"}, true, "", {{"a", ""}}, {}},
        {kCombined, {"-p", "7"}, true, "", {{"p", "9"}}, {}},
        {0, {"-"}, true, "", {}, {}},
        {kStrict, {"-"}, false, "Unknown arg: \n", {}, {}},
        {0, {"--", "-x", "y"}, true, "", {}, {"-x", "y"}},
        {kStrict, {"word", "--", "-x", "--", "y"}, true, "", {}, {"-x", "--", "y"}},
        {0, {"--nope", "x", "-zz"}, true, "", {}, {}},
        {kStrict, {"--nope"}, false, "Unknown arg: nope\n", {}, {}},
        {kStrict, {"--nope=3"}, false, "Unknown arg: nope\n", {}, {}},
        {kStrict, {"-z=3"}, false, "Unknown arg: z\n", {}, {}},
        // A name that is no option shows escaped: it begins no line of its own.
        {kStrict, {"--no\x1b[31m\n[ERROR] x"}, false, "Unknown arg: no\\u001b[31m\\n[ERROR] x\n", {}, {}},
        {kStrict,
         {"-\x9b"
          "1m"},
         false,
         "Unknown arg: \xEF\xBF\xBD"
         "1m\n",
         {},
         {}},
        {0, {"-a", "--name", ""}, true, "", {{"a", ""}, {"name", "nd"}}, {}},
    };
    // One name for each case option and all names of the built-in ones, so an option set by
    // mistake fails the row too.
    const char* const all[] = {"p", "pq", "verbose", "name", "a", "b", "c", "?", "help", "usage"};
    for (const Case& c : cases) {
        // A new parser for each row keeps the values of one row out of the next.
        ZOKCommandLineParser parser(c.flags);
        AddCaseOptions(parser);
        // The parser never interprets element 0, so without this filler the first argument of the
        // row would be skipped.
        Args args = {"prog"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // All rows share the same assertions; this text tells which row failed.
        const std::string where = ::testing::PrintToString(c.args) + " flags " + std::to_string(c.flags);

        CaptureStderr();
        EXPECT_EQ(parser.ParseArgs(args), c.ok) << where;
        EXPECT_EQ(GetCapturedStderr(), c.error) << where;
        EXPECT_EQ(parser.GetPositionalArgs(), c.positional) << where;
        if (!c.ok)
            continue;
        for (const char* name : all) {
            // A name missing from the map must be unset, a name present must be set and give the
            // mapped text, which may be the option's default.
            const auto expected = c.set.find(name);
            EXPECT_EQ(parser.IsSet(name), expected != c.set.end()) << where << " option " << name;
            if (expected != c.set.end()) {
                EXPECT_EQ(parser.GetValue(name).AsString(), expected->second) << where << " option " << name;
            }
        }
    }
}

// Values of a repeated option pile up in the order given, and an index past the last one gives the
// default.
TEST(ZOKCommandLineParser, KeepsEveryValueAndFallsBackToTheDefault) {
    ZOKCommandLineParser parser(kStrict);
    AddCaseOptions(parser);
    // The last --name= carries an empty value, which is not stored. That leaves x and y at 0 and
    // 1, so index 2 falls back to "nd".
    ASSERT_TRUE(parser.ParseArgs({"prog", "--name=x", "--name", "y", "--name="}));
    EXPECT_EQ(parser.GetValue("name", 0).AsString(), "x");
    EXPECT_EQ(parser.GetValue("name", 1).AsString(), "y");
    EXPECT_EQ(parser.GetValue("name", 2).AsString(), "nd");
    EXPECT_EQ(parser.GetValue("name", 2).GetType(), uint32_t(ZOKVariant::kString));
    EXPECT_EQ(parser.GetValue("missing").AsString(), "");
    EXPECT_FALSE(parser.IsSet("missing"));

    // The value is kept as text; the number is made by the variant on request, which reads the 0x
    // prefix: 2 * 16 = 32.
    const char* argv[] = {"prog", "-p", "0x20"};
    ASSERT_TRUE(parser.Parse(3, argv));
    EXPECT_EQ(parser.GetValue("p").AsUInt32(), 32u);
    EXPECT_FALSE(parser.Parse(0, argv));
    EXPECT_FALSE(parser.Parse(1, nullptr));
    // The null lies within the stated count of 2, so Parse meets it while copying. The wording of
    // the message is left open; it must only not be empty.
    const char* withNull[] = {"prog", nullptr};
    CaptureStderr();
    EXPECT_FALSE(parser.Parse(2, withNull));
    EXPECT_NE(GetCapturedStderr(), "");
}

// A caller that must tell "given without a value" from "not given", take a
// negative number as a value and find the words that belong to no option,
// marks its options; unmarked ones parse as above.
TEST(ZOKCommandLineParser, ValueKindsTellAMissingValueAndLeaveStrayWords) {
    using Kind = ZOKCommandLineOption::ValueKind;
    // A row names the options expected to be set, with their value counts; a count of 0 means
    // given without a value.
    struct Case {
        Args args;
        bool ok;
        std::map<std::string, size_t> counts;  // option -> values given; unnamed ones unset
        std::string firstN;                    // the first value of n, or its default
        Args unclaimed;
        Args positional;
        std::string error;  // what a failed parse writes
    };
    // The marked option n takes the next argument even when it begins with a dash, unless that
    // argument names a known option or is the lone "--": -1 becomes its value, --flag does not. An
    // option of kind kNone leaves the next word unclaimed, yet keeps a value attached with =, so
    // --flag=on counts 1. In the long row y and z belong to no option and are unclaimed, while w
    // comes after "--" and is positional.
    const Case cases[] = {
        {{"-n", "-1"}, true, {{"n", 1}}, "-1", {}, {}, ""},
        {{"--count", "-5", "word"}, true, {{"n", 1}}, "-5", {"word"}, {}, ""},
        {{"-n"}, true, {{"n", 0}}, "7", {}, {}, ""},
        {{"-n", "--flag"}, true, {{"n", 0}, {"flag", 0}}, "7", {}, {}, ""},
        {{"-n", "-q"}, true, {{"n", 0}, {"quiet", 0}}, "7", {}, {}, ""},
        {{"-n", "--"}, true, {{"n", 0}}, "7", {}, {}, ""},
        {{"-n", "-"}, true, {{"n", 1}}, "-", {}, {}, ""},
        {{"--count="}, true, {{"n", 0}}, "7", {}, {}, ""},
        {{"--flag", "word"}, true, {{"flag", 0}}, "7", {"word"}, {}, ""},
        {{"--flag=on"}, true, {{"flag", 1}}, "7", {}, {}, ""},
        {{"--name", "x", "y", "-n", "3", "z", "--", "w"}, true, {{"name", 1}, {"n", 1}}, "3", {"y", "z"}, {"w"}, ""},
        {{"tcp", "server", "3"}, true, {}, "7", {"tcp", "server", "3"}, {}, ""},
        // Unmarked options keep their ways: -1 is no value of --name. A short
        // name with its value attached is still refused in strict mode.
        {{"--name", "-1"}, false, {}, "", {}, {}, "Unknown arg: 1\n"},
        {{"-n-1"}, false, {}, "", {}, {}, "Unknown arg: n-1\n"},
    };
    for (const Case& c : cases) {
        ZOKCommandLineParser parser(kStrict);
        // The default "7" is what firstN shows in each successful row where n got no value or was
        // not given.
        ZOKCommandLineOption n({"n", "count"}, "Count", "7");
        n.SetValueKind(Kind::kRequired);
        ZOKCommandLineOption flag({"flag"}, "Flag", "");
        flag.SetValueKind(Kind::kNone);
        ZOKCommandLineOption quiet({"q", "quiet"}, "Quiet", "");
        quiet.SetValueKind(Kind::kNone);
        // The option name is registered without a value kind, as the unmarked one to compare with.
        ASSERT_TRUE(parser.AddOption(n) && parser.AddOption(flag) && parser.AddOption(quiet) &&
                    parser.AddOption({{"name"}, "Name", ""}));
        Args args = {"prog"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string where = ::testing::PrintToString(c.args);
        CaptureStderr();
        EXPECT_EQ(parser.ParseArgs(args), c.ok) << where;
        // Fetched before the branch, because leaving by continue with the capture still open would
        // break the next row's capture.
        const std::string error = GetCapturedStderr();
        if (!c.ok) {
            EXPECT_EQ(error, c.error) << where;
            continue;
        }
        EXPECT_EQ(error, "") << where;
        // Asking for n after --count, or for quiet after -q, also shows that all names of an
        // option share one state.
        for (const char* name : {"n", "flag", "quiet", "name"}) {
            const auto expected = c.counts.find(name);
            EXPECT_EQ(parser.IsSet(name), expected != c.counts.end()) << where << " " << name;
            // Only IsSet and the count together tell the cases apart: a bare -n is set with count
            // 0, a missing -n is unset with count 0.
            EXPECT_EQ(parser.GetValueCount(name), expected != c.counts.end() ? expected->second : 0u)
                << where << " " << name;
        }
        EXPECT_EQ(parser.GetValue("n").AsString(), c.firstN) << where;
        EXPECT_EQ(parser.GetUnclaimedArgs(), c.unclaimed) << where;
        EXPECT_EQ(parser.GetPositionalArgs(), c.positional) << where;
    }
    ZOKCommandLineParser parser(0);
    EXPECT_EQ(parser.GetValueCount("missing"), 0u);
}

// An option is registered whole or not at all, so one bad name among several keeps the good ones
// out too.
TEST(ZOKCommandLineParser, RefusesClashingAndNamelessOptions) {
    ZOKCommandLineParser parser(0);
    // The second x repeats a name of the same option, which is dropped and not taken as a clash.
    EXPECT_TRUE(parser.AddOption({{"x", "extra", "x"}, "Extra", ""}));
    EXPECT_FALSE(parser.AddOption({{"new", "extra"}, "Clash", "d"}));
    // The constructor has already registered the built-in help option, since the flags are 0; the
    // same reason makes AddHelpOption fail below.
    EXPECT_FALSE(parser.AddOption({{"help"}, "Clash with built-in", ""}));
    EXPECT_FALSE(parser.AddOption({{}, "Nameless", ""}));
    EXPECT_FALSE(parser.AddOption({{"ok", ""}, "Empty name", ""}));
    EXPECT_FALSE(parser.AddHelpOption(true));
    // Without kStrict unknown options are passed over, so the parse succeeds although neither name
    // was registered.
    ASSERT_TRUE(parser.ParseArgs({"prog", "--new", "--ok"}));
    EXPECT_FALSE(parser.IsSet("new"));
    EXPECT_EQ(parser.GetValue("new").AsString(), "");

    // The repeated a is dropped and the first occurrence keeps its place.
    ZOKCommandLineOption option({"a", "b", "a"}, "d", "v");
    EXPECT_EQ(option.GetNames(), (Args{"a", "b"}));
    EXPECT_FALSE(option.AddName("b"));
}

// Covers both ways of handling help and usage: printed by the parser itself, or left to the caller
// as ordinary flags.
TEST(ZOKCommandLineParser, BuiltInOptionsGiveTheTextsOfTheExamples) {
    const std::string path = ExecutablePath();
    ZOKCommandLineParser parser(0);
    // Descriptions start 8 columns after the longest list of names: "-?, --help" has 10
    // characters, so names are padded to 18. A line that begins with a short name has one more
    // space in front.
    EXPECT_EQ(parser.GetHelpText(), "Usage: " + path +
                                        " [OPTION...]\n"
                                        " -?, --help        Print the help text\n"
                                        "--usage           Print the usage text\n");
    EXPECT_EQ(parser.GetUsageText(), "Usage: " + path + "\t[-?|--help]\n\t[--usage]\n\n");

    // Both names must print the same text, and the parse returns false although nothing was wrong
    // with the arguments.
    for (const char* arg : {"--help", "-?"}) {
        ZOKCommandLineParser p(0);
        CaptureStdout();
        EXPECT_FALSE(p.ParseArgs({"prog", arg}));
        EXPECT_EQ(GetCapturedStdout(), parser.GetHelpText()) << arg;
    }
    ZOKCommandLineParser usage(0);
    CaptureStdout();
    EXPECT_FALSE(usage.ParseArgs({"prog", "--usage"}));
    EXPECT_EQ(GetCapturedStdout(), parser.GetUsageText());

    // Without the automatic handling the options are ordinary flags.
    ZOKCommandLineParser manual(ZOKCommandLineParser::kNoHelpOption | ZOKCommandLineParser::kNoUsageOption | kStrict);
    // These calls succeed only because the two flags kept the constructor from taking the names.
    ASSERT_TRUE(manual.AddHelpOption(false));
    ASSERT_TRUE(manual.AddUsageOption(false));
    CaptureStdout();
    EXPECT_TRUE(manual.ParseArgs({"prog", "--help", "--usage"}));
    EXPECT_EQ(GetCapturedStdout(), "");
    // The option was given as --help; "?" is another name of the same option.
    EXPECT_TRUE(manual.IsSet("?"));
    EXPECT_TRUE(manual.IsSet("usage"));
}

TEST(ZOKCommandLineParser, HelpAndUsageTextsAlignAndListEveryOption) {
    const std::string path = ExecutablePath();
    ZOKCommandLineParser parser(0);
    parser.AddOption({{"p", "port"}, "Port", "15000"});
    parser.AddOption({{"verbose"}, "Chatty", ""});
    parser.AddOption({{"x"}, "X", ""});
    // The help text follows registration order, and the constructor registers the built-in options
    // first.
    EXPECT_EQ(parser.GetHelpText(), "Usage: " + path +
                                        " [OPTION...]\n"
                                        " -?, --help        Print the help text\n"
                                        "--usage           Print the usage text\n"
                                        " -p, --port        Port\n"
                                        "--verbose         Chatty\n"
                                        " -x                X\n");
    // The usage text moves the built-in options to the end, both in the group of short names and
    // in the list.
    EXPECT_EQ(parser.GetUsageText(), "Usage: " + path +
                                         " [-px?]\n"
                                         "\t[-p|--port]\n\t[--verbose]\n\t[-x]\n\t[-?|--help]\n\t[--usage]\n\n");

    ZOKCommandLineParser longOnly(ZOKCommandLineParser::kNoHelpOption);
    longOnly.AddOption({{"mode"}, "Mode", ""});
    // Registered by hand after mode, the help option now comes last in the help text, while the
    // built-in usage option stays first.
    longOnly.AddHelpOption(true);
    // No group of short names appears, as only the help option has any, and its h is left out of
    // the list. The help text does show -h, which widens the names to 14 + 8 = 22 columns.
    EXPECT_EQ(longOnly.GetUsageText(), "Usage: " + path + "\t[--mode]\n\t[-?|--help]\n\t[--usage]\n\n");
    EXPECT_EQ(longOnly.GetHelpText(), "Usage: " + path +
                                          " [OPTION...]\n"
                                          "--usage               Print the usage text\n"
                                          "--mode                Mode\n"
                                          " -?, -h, --help        Print the help text\n");

    parser.SetCustomHelpText("custom help\n");
    parser.SetCustomUsageText("custom usage\n");
    EXPECT_EQ(parser.GetHelpText(), "custom help\n");
    EXPECT_EQ(parser.GetUsageText(), "custom usage\n");
}

// Once a command is selected, queries on the top parser are answered by the sub-parser; before
// that, or with a null sub-parser, by the top parser's own state.
TEST(ZOKCommandLineParser, FirstArgumentSelectsASubParser) {
    const std::string path = ExecutablePath();
    // The sub-parsers are declared before top and so destroyed after it, as top keeps plain
    // pointers to them.
    ZOKCommandLineParser run(ZOKCommandLineParser::kNoHelpOption | ZOKCommandLineParser::kNoUsageOption | kStrict);
    run.SetName("run");
    run.AddOption({{"fast"}, "Fast", "no"});
    ZOKCommandLineParser stop(ZOKCommandLineParser::kNoHelpOption | ZOKCommandLineParser::kNoUsageOption | kStrict);
    stop.SetName("stop");

    ZOKCommandLineParser top(0);
    ASSERT_TRUE(top.AddSubParser("run", &run));
    ASSERT_TRUE(top.AddSubParser("stop", &stop));
    ASSERT_TRUE(top.AddSubParser("idle", nullptr));
    // The first refusal is a command already taken; the other two would close a loop, directly or
    // by way of run.
    EXPECT_FALSE(top.AddSubParser("run", &stop));
    EXPECT_FALSE(top.AddSubParser("self", &top));
    EXPECT_FALSE(run.AddSubParser("loop", &top));

    EXPECT_EQ(top.GetName(), "");
    // The command idle is missing from the list because its sub-parser is null.
    EXPECT_EQ(top.GetUsageText(), "Usage: " + path + "\t[-?|--help]\n\t[--usage]\n\n\ncommands: \n\t  run\n\t  stop\n");

    ASSERT_TRUE(top.ParseArgs({"prog", "run", "--fast=yes"}));
    EXPECT_EQ(top.GetSelectedCommand(), "run");
    EXPECT_EQ(top.GetName(), "run");
    EXPECT_TRUE(top.IsSet("fast"));
    EXPECT_EQ(top.GetValue("fast").AsString(), "yes");
    // The text comes from run: its own name follows the path, and only its own option is listed.
    EXPECT_EQ(top.GetHelpText(), "Usage: " + path + " run [OPTION...]\n--fast        Fast\n");

    CaptureStderr();
    // The sub-parser reports the unknown argument first, then the top parser adds a line that
    // names the command.
    EXPECT_FALSE(top.ParseArgs({"prog", "stop", "--fast"}));
    EXPECT_EQ(GetCapturedStderr(), "Unknown arg: fast\nError parsing args with sub-parser: stop\n");

    ZOKCommandLineParser withNull(0);
    withNull.SetName("top");
    ASSERT_TRUE(withNull.AddSubParser("idle", nullptr));
    // The arguments after a null command are not interpreted: a handled --help would print the
    // text and return false.
    ASSERT_TRUE(withNull.ParseArgs({"prog", "idle", "--help"}));
    EXPECT_EQ(withNull.GetSelectedCommand(), "idle");
    EXPECT_FALSE(withNull.IsSet("help"));
    EXPECT_EQ(withNull.GetValue("help").AsString(), "");
    EXPECT_EQ(withNull.GetName(), "top");
}

}  // namespace
