// ZOKCommandLineParser: registers options, parses an argument vector once and
// answers which options were given and with what values; builds help and usage
// texts from the options. Named sub-parsers (commands) may be attached; they
// are not owned and must outlive this parser. Not thread-safe.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "zok_command_line_option.h"
#include "zok_variant.h"

class ZOKCommandLineParser {
public:
    // Bits of the flags given at construction.
    enum Flag : int {
        kCombinedShortFlags = 1,  // -abc sets a, b and c and takes no value
        kNoHelpOption = 2,        // no built-in help option, no help printing
        kNoUsageOption = 4,       // no built-in usage option, no usage printing
        kStrict = 8,              // an unknown option fails the parse
    };

    explicit ZOKCommandLineParser(int flags = 0);

    // False, registering nothing, when the option has no name, an empty name or
    // a name that a registered option already bears.
    bool AddOption(const ZOKCommandLineOption& option);
    // "?", "h" when withShortName, "help": "Print the help text".
    bool AddHelpOption(bool withShortName);
    // "usage", "u" when withShortName: "Print the usage text".
    bool AddUsageOption(bool withShortName);

    // Attaches parser as the command selected by a first argument equal to
    // command. False when the command is taken, or when parser is this parser
    // or would reach it (a loop of sub-parsers). A null parser is allowed.
    bool AddSubParser(const std::string& command, ZOKCommandLineParser* parser);
    // The command name under which this parser serves as a sub-parser.
    void SetName(const std::string& name) { m_name = name; }
    // Non-empty texts replace the generated ones.
    void SetCustomHelpText(const std::string& text) { m_customHelpText = text; }
    void SetCustomUsageText(const std::string& text) { m_customUsageText = text; }

    // False for argc <= 0, a null argv or a null argument; else ParseArgs of a
    // copy of all argc arguments.
    bool Parse(int argc, const char* const argv[]);
    // Element 0 is the program name and never interpreted. Writes "Unknown arg: "
    // lines to standard error and the help or usage text to standard output;
    // false after either, so that the caller stops.
    bool ParseArgs(const std::vector<std::string>& args);

    // These follow the selected command down to the sub-parser that answers.
    bool IsSet(const std::string& name) const;
    // Always a string: the index-th value given, else the default value, else "".
    ZOKVariant GetValue(const std::string& name, unsigned index = 0) const;
    // How many non-empty values were given: 0 for an option that was given
    // without one (IsSet tells it from one not given) or that no option bears.
    size_t GetValueCount(const std::string& name) const;
    std::string GetName() const;
    std::string GetHelpText() const;
    std::string GetUsageText() const;

    // Every argument after a lone "--".
    const std::vector<std::string>& GetPositionalArgs() const { return m_positionalArgs; }
    // The arguments before a lone "--" that begin with no dash and served no
    // option as its value (the parse passes over them), in order.
    const std::vector<std::string>& GetUnclaimedArgs() const { return m_unclaimedArgs; }
    // Key of the sub-parser the first argument selected; empty when none.
    const std::string& GetSelectedCommand() const { return m_selectedCommand; }

private:
    // The parser that answers queries: the end of the chain of selected
    // commands. isNull is set when the chain ends in a null sub-parser.
    const ZOKCommandLineParser& Answering(bool& isNull) const;
    bool Reaches(const ZOKCommandLineParser* target) const;

    // Index of the first option bearing name; the option count when none does.
    size_t IndexOf(const std::string& name) const;
    bool HasOption(const std::string& name) const;
    const ZOKCommandLineOption* FindOption(const std::string& name) const;
    bool MarkSet(const std::string& name, bool isSet);
    // The argument, which begins with a dash, is one the walk reads as an
    // option it knows (or the lone "--").
    bool NamesAnOption(const std::string& arg) const;
    bool AddOptionValue(const std::string& name, const std::string& value);

    std::string GenerateHelpText() const;
    std::string GenerateUsageText() const;
    // "Usage: ", the executable's path and, when set, " " and the name.
    std::string UsageLead() const;

    int m_flags;
    std::string m_name;
    std::string m_selectedCommand;
    std::string m_customUsageText;
    std::string m_customHelpText;
    std::vector<ZOKCommandLineOption> m_options;  // registration order
    std::vector<std::string> m_positionalArgs;
    std::vector<std::string> m_unclaimedArgs;
    std::map<std::string, ZOKCommandLineParser*> m_subParsers;  // not owned
};
