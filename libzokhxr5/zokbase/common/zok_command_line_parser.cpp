/*
 * Parses a command line against registered options and hands the same arguments to sub-parsers,
 * which are chosen by the first argument after the program name. Options and sub-parsers must be
 * added before Parse, which copies argv and leaves the work to ParseArgs. That records set marks,
 * values and leftover arguments in the parser, and prints help or usage on request. The public
 * queries then go through Answering, so once a command is selected its parser replies in place of
 * this one. IndexOf, FindOption and HasOption look only at this parser's own options.
 */
#include "zok_command_line_parser.h"

#include <algorithm>
#include <iostream>

#include "zok_file.h"
#include "zok_log_text.h"
#include "zok_string.h"

namespace {

// "-x" for a one-character name, "--name" for a longer one.
std::string Dashed(const std::string& name) { return (name.size() == 1 ? "-" : "--") + name; }

// Columns taken by an option's names written as "-a, --bee".
size_t NamesWidth(const ZOKCommandLineOption& option) {
    const std::vector<std::string>& names = option.GetNames();
    size_t width = 0;
    for (const std::string& name : names)
        width += name.size() + (name.size() == 1 ? 1 : 2);
    return width + 2 * (names.empty() ? 0 : names.size() - 1);
}

bool IsHelpOption(const ZOKCommandLineOption& option) { return option.HasName("?"); }
bool IsUsageOption(const ZOKCommandLineOption& option) { return option.HasName("usage"); }

}  // namespace

// The built-in options are registered without "h" and "u", which stay free for the caller. As they
// come first, a later option that reuses one of their names is refused.
ZOKCommandLineParser::ZOKCommandLineParser(int flags) : m_flags(flags) {
    if (!(m_flags & kNoHelpOption))
        AddHelpOption(false);
    if (!(m_flags & kNoUsageOption))
        AddUsageOption(false);
}

bool ZOKCommandLineParser::AddOption(const ZOKCommandLineOption& option) {
    const std::vector<std::string>& names = option.GetNames();
    if (names.empty())
        return false;
    // All names are checked before the option is stored, so a refused option leaves the parser
    // unchanged. The rule that a name belongs to one option lets IndexOf stop at its first match.
    for (const std::string& name : names)
        if (name.empty() || HasOption(name))
            return false;
    m_options.push_back(option);
    return true;
}

// Fails when any of its names is taken, so calling it again to gain "h" has no effect once "?" is
// registered.
bool ZOKCommandLineParser::AddHelpOption(bool withShortName) {
    std::vector<std::string> names = {"?"};
    if (withShortName)
        names.push_back("h");
    names.push_back("help");
    return AddOption(ZOKCommandLineOption(names, "Print the help text", ""));
}

bool ZOKCommandLineParser::AddUsageOption(bool withShortName) {
    std::vector<std::string> names = {"usage"};
    if (withShortName)
        names.push_back("u");
    return AddOption(ZOKCommandLineOption(names, "Print the usage text", ""));
}

bool ZOKCommandLineParser::AddSubParser(const std::string& command, ZOKCommandLineParser* parser) {
    // Refuses a command already present and any link that would close a loop, since ParseArgs and
    // Reaches recurse through sub-parsers and would not end. A null parser is accepted: the
    // command can be selected, but the queries then find no options.
    if (m_subParsers.count(command) || parser == this || (parser && parser->Reaches(this)))
        return false;
    m_subParsers[command] = parser;
    return true;
}

// Searches depth first. It ends because AddSubParser keeps the links free of loops.
bool ZOKCommandLineParser::Reaches(const ZOKCommandLineParser* target) const {
    for (const auto& entry : m_subParsers)
        if (entry.second && (entry.second == target || entry.second->Reaches(target)))
            return true;
    return false;
}

bool ZOKCommandLineParser::Parse(int argc, const char* const argv[]) {
    if (argc <= 0 || argv == nullptr)
        return false;
    std::vector<std::string> args;
    args.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        // A std::string must not be built from a null pointer, so a bad vector is refused before
        // any parsing.
        if (argv[i] == nullptr) {
            std::cerr << "Bad argument vector: argument " << i << " is null" << std::endl;
            return false;
        }
        args.emplace_back(argv[i]);
    }
    return ParseArgs(args);
}

// Expects the program name in args[0] and a possible command in args[1]. Nothing from an earlier
// call is cleared, so results add up. False can mean an error, but also that help or usage was
// printed and the caller should go no further.
bool ZOKCommandLineParser::ParseArgs(const std::vector<std::string>& args) {
    const bool strict = (m_flags & kStrict) != 0;

    for (const auto& entry : m_subParsers) {
        if (args.size() > 1 && args[1] == entry.first)
            m_selectedCommand = entry.first;
        // Each sub-parser gets the full argument list, selected or not. One whose name differs
        // from args[1] returns true below without reading the options, so the name it carries
        // should match the command it was added under.
        if (entry.second && !entry.second->ParseArgs(args)) {
            std::cerr << "Error parsing args with sub-parser: " << entry.second->GetName() << std::endl;
            return false;
        }
    }
    if (!m_name.empty() && (args.size() < 2 || args[1] != m_name))
        return true;

    bool positional = false;
    size_t claimed = 0;  // the argument the last look-ahead took as a value
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (positional) {
            // After "--" everything is kept as it stands, even arguments that begin with a dash.
            m_positionalArgs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            positional = true;
            continue;
        }
        if (!ZOKString::FirstCharIs(arg, '-')) {
            // An argument already taken as the value of the option before it is not reported as
            // unclaimed.
            if (claimed != i)
                m_unclaimedArgs.push_back(arg);
            continue;
        }

        const bool isLong = ZOKString::StartsWith(arg, "--");
        const std::string text = arg.substr(isLong ? 2 : 1);
        std::string name;
        std::string value;
        bool lookAhead = false;
        const size_t equals = text.find('=');
        // Only the first "=" splits, so "--a=b=c" gives the name "a" and the value "b=c". An
        // explicit but empty value, as in "--a=", does not look at the next argument.
        if (equals != std::string::npos) {
            name = text.substr(0, equals);
            value = text.substr(equals + 1);
        } else if (isLong) {
            name = text;
            lookAhead = true;
        } else if (!(m_flags & kCombinedShortFlags)) {
            // The longest prefix that names an option wins; the rest is its value.
            for (size_t length = text.size(); length >= 1; --length) {
                // With an option "n" and no option "n5", "-n5" fails at length 2 and matches at
                // length 1, leaving "5" as the value. In strict mode the first miss is an error,
                // so there the whole text must be a name.
                const std::string candidate = text.substr(0, length);
                if (HasOption(candidate)) {
                    name = candidate;
                    value = text.substr(length);
                    break;
                }
                if (strict) {
                    std::cerr << "Unknown arg: " << ZOKLogText::Escape(text) << std::endl;
                    return false;
                }
            }
            lookAhead = value.empty();
        } else {
            // Here "-ab" sets a and b and neither takes a value. A short option gets one in this
            // mode only through "=", which is handled further up.
            for (char c : text)
                MarkSet(std::string(1, c), true);
            continue;
        }

        // The value may be the next argument; the walk still meets it and skips
        // it. An option that must have a value also takes a next argument
        // that begins with a dash but names no option (a negative number),
        // which the walk then passes over.
        if (lookAhead && i + 1 < args.size()) {
            // A name that is not registered is treated as kOptional, so a next argument without a
            // dash is still taken as its value.
            const ZOKCommandLineOption* option = name.empty() ? nullptr : FindOption(name);
            const ZOKCommandLineOption::ValueKind kind =
                option ? option->GetValueKind() : ZOKCommandLineOption::ValueKind::kOptional;
            const std::string& next = args[i + 1];
            if (kind == ZOKCommandLineOption::ValueKind::kNone) {
                // a flag: the next argument is not its value
            } else if (!ZOKString::FirstCharIs(next, '-')) {
                value = next;
                claimed = i + 1;
            } else if (kind == ZOKCommandLineOption::ValueKind::kRequired && !NamesAnOption(next)) {
                value = next;
                // Unlike a plain value, this one begins with a dash and would be parsed as an
                // option on the next round, so the walk has to step over it. In "-n -1" with n
                // kRequired and no option "1", n gets "-1".
                ++i;
            }
        }

        if (HasOption(name)) {
            // An empty value is not stored, but the option is still marked as set, which is how a
            // flag is recorded.
            AddOptionValue(name, value);
            MarkSet(name, true);
        } else if (strict) {
            std::cerr << "Unknown arg: " << ZOKLogText::Escape(name) << std::endl;
            return false;
        }
    }

    // Checked after the whole walk, so a strict-mode error earlier on the line wins over a help
    // request, and help wins over usage.
    const ZOKCommandLineOption* help = FindOption("help");
    if (!(m_flags & kNoHelpOption) && help && help->IsSet()) {
        std::cout << GetHelpText() << std::flush;
        return false;
    }
    const ZOKCommandLineOption* usage = FindOption("usage");
    if (!(m_flags & kNoUsageOption) && usage && usage->IsSet()) {
        std::cout << GetUsageText() << std::flush;
        return false;
    }
    return true;
}

// Follows the selected commands down to the last parser. When a command has no parser behind it,
// isNull becomes true and the parser that selected it is returned.
const ZOKCommandLineParser& ZOKCommandLineParser::Answering(bool& isNull) const {
    isNull = false;
    const ZOKCommandLineParser* parser = this;
    while (!parser->m_selectedCommand.empty()) {
        const auto entry = parser->m_subParsers.find(parser->m_selectedCommand);
        if (entry == parser->m_subParsers.end() || entry->second == nullptr) {
            isNull = true;
            break;
        }
        parser = entry->second;
    }
    return *parser;
}

bool ZOKCommandLineParser::IsSet(const std::string& name) const {
    bool isNull;
    const ZOKCommandLineParser& parser = Answering(isNull);
    if (isNull)
        return false;
    const ZOKCommandLineOption* option = parser.FindOption(name);
    return option && option->IsSet();
}

// An index past the given values yields the option's default, while an unknown option yields an
// empty string.
ZOKVariant ZOKCommandLineParser::GetValue(const std::string& name, unsigned index) const {
    bool isNull;
    const ZOKCommandLineParser& parser = Answering(isNull);
    const ZOKCommandLineOption* option = isNull ? nullptr : parser.FindOption(name);
    if (option == nullptr)
        return ZOKVariant(std::string());
    const std::vector<std::string>& values = option->GetValues();
    return ZOKVariant(index < values.size() ? values[index] : option->GetDefaultValue());
}

// Defaults are not counted: an option can report 0 here while GetValue still returns its default.
size_t ZOKCommandLineParser::GetValueCount(const std::string& name) const {
    bool isNull;
    const ZOKCommandLineParser& parser = Answering(isNull);
    const ZOKCommandLineOption* option = isNull ? nullptr : parser.FindOption(name);
    return option ? option->GetValues().size() : 0;
}

std::string ZOKCommandLineParser::GetName() const {
    bool isNull;
    return Answering(isNull).m_name;
}

std::string ZOKCommandLineParser::GetHelpText() const {
    bool isNull;
    const ZOKCommandLineParser& parser = Answering(isNull);
    return parser.m_customHelpText.empty() ? parser.GenerateHelpText() : parser.m_customHelpText;
}

std::string ZOKCommandLineParser::GetUsageText() const {
    bool isNull;
    const ZOKCommandLineParser& parser = Answering(isNull);
    return parser.m_customUsageText.empty() ? parser.GenerateUsageText() : parser.m_customUsageText;
}

bool ZOKCommandLineParser::HasOption(const std::string& name) const { return FindOption(name) != nullptr; }

// Reads an argument the way ParseArgs would, and the two must stay in step, or a kRequired option
// could swallow a real option. "--" counts as an option so that it keeps its effect. A lone "-"
// names nothing and can therefore be taken as a value.
bool ZOKCommandLineParser::NamesAnOption(const std::string& arg) const {
    if (arg == "--")
        return true;
    if (!ZOKString::FirstCharIs(arg, '-'))
        return false;
    const bool isLong = ZOKString::StartsWith(arg, "--");
    const std::string text = arg.substr(isLong ? 2 : 1);
    const size_t equals = text.find('=');
    // When there is no "=", equals is npos and substr returns the whole text.
    if (isLong || equals != std::string::npos)
        return HasOption(text.substr(0, equals));
    if (m_flags & kCombinedShortFlags) {
        for (char c : text)
            if (HasOption(std::string(1, c)))
                return true;
        return false;
    }
    for (size_t length = text.size(); length >= 1; --length)
        if (HasOption(text.substr(0, length)))
            return true;
    return false;
}

// Returns the number of options when the name is unknown; callers compare against that before
// indexing.
size_t ZOKCommandLineParser::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < m_options.size(); ++i)
        if (m_options[i].HasName(name))
            return i;
    return m_options.size();
}

// The pointer refers into m_options, so adding an option can invalidate it.
const ZOKCommandLineOption* ZOKCommandLineParser::FindOption(const std::string& name) const {
    const size_t i = IndexOf(name);
    return i < m_options.size() ? &m_options[i] : nullptr;
}

bool ZOKCommandLineParser::MarkSet(const std::string& name, bool isSet) {
    const size_t i = IndexOf(name);
    if (i == m_options.size())
        return false;
    m_options[i].SetIsSet(isSet);
    return true;
}

bool ZOKCommandLineParser::AddOptionValue(const std::string& name, const std::string& value) {
    const size_t i = IndexOf(name);
    if (i == m_options.size() || value.empty())
        return false;
    m_options[i].AddValue(value);
    return true;
}

std::string ZOKCommandLineParser::UsageLead() const {
    std::string path;
    ZOKFile::GetExecutablePath(path);
    std::string lead = "Usage: " + path;
    if (!m_name.empty())
        lead += " " + m_name;
    return lead;
}

std::string ZOKCommandLineParser::GenerateHelpText() const {
    std::string text = UsageLead() + " [OPTION...]\n";
    // The widest list is measured first, over the same options as the loop below, so the
    // subtraction in the padding cannot go below zero. With a widest list of 10 columns, "--usage"
    // (7) is followed by 3 + 8 = 11 spaces.
    size_t widest = 0;
    for (const ZOKCommandLineOption& option : m_options)
        widest = std::max(widest, NamesWidth(option));
    for (const ZOKCommandLineOption& option : m_options) {
        const std::vector<std::string>& names = option.GetNames();
        // names.front() needs at least one name, which AddOption guarantees.
        std::string line = names.front().size() == 1 ? " " : "";
        for (size_t i = 0; i < names.size(); ++i)
            line += (i ? ", " : "") + Dashed(names[i]);
        // Descriptions start eight columns after the widest name list.
        line += std::string(widest - NamesWidth(option) + 8, ' ');
        text += line + option.GetDescription() + "\n";
    }
    return text;
}

std::string ZOKCommandLineParser::GenerateUsageText() const {
    std::string text = UsageLead();
    std::string shortNames;
    bool hasHelp = false;
    bool hasUsage = false;
    for (const ZOKCommandLineOption& option : m_options) {
        hasHelp = hasHelp || IsHelpOption(option);
        hasUsage = hasUsage || IsUsageOption(option);
        // Help and usage are left out of both loops and added at the end in fixed wording, so they
        // come last whatever the order of registration.
        if (IsHelpOption(option) || IsUsageOption(option))
            continue;
        for (const std::string& name : option.GetNames())
            if (name.size() == 1)
                shortNames += name;
    }
    // Options "v" and "n" together with the help option give " [-vn?]".
    if (!shortNames.empty())
        text += " [-" + shortNames + (hasHelp ? "?" : "") + "]\n";
    for (const ZOKCommandLineOption& option : m_options) {
        if (IsHelpOption(option) || IsUsageOption(option))
            continue;
        std::vector<std::string> dashed;
        for (const std::string& name : option.GetNames())
            dashed.push_back(Dashed(name));
        text += "\t[" + ZOKString::Join(dashed, "|") + "]\n";
    }
    if (hasHelp)
        text += "\t[-?|--help]\n";
    if (hasUsage)
        text += "\t[--usage]\n";
    text += "\n";
    if (!m_subParsers.empty()) {
        // Commands are listed by the name their parser gives, and those registered with a null
        // parser are left out.
        text += "\ncommands: \n";
        for (const auto& entry : m_subParsers)
            if (entry.second)
                text += "\t  " + entry.second->GetName() + "\n";
    }
    return text;
}
