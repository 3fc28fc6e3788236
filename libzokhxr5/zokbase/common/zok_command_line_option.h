// ZOKCommandLineOption: one option of a ZOKCommandLineParser: its names (a
// one-character name is written -x, a longer one --name), its description for
// the help text, its default value and what the command line gave for it.
// A plain value type, copied into the parser when registered.
#pragma once

#include <string>
#include <vector>

class ZOKCommandLineOption {
public:
    // How the parse finds the option's value when the argument holds none
    // (no "=" and, for a short name, nothing after it).
    enum class ValueKind {
        kOptional,  // the next argument when it does not begin with a dash
        kRequired,  // the next argument also when it begins with a dash but
                    // names no option (-n -1), and that argument is used up
        kNone,      // never the next argument: the option is a flag
    };

    // Repeated names are kept once, in the order first given.
    ZOKCommandLineOption(const std::vector<std::string>& names, const std::string& description,
                         const std::string& defaultValue);
    virtual ~ZOKCommandLineOption() = default;
    ZOKCommandLineOption(const ZOKCommandLineOption&) = default;
    ZOKCommandLineOption& operator=(const ZOKCommandLineOption&) = default;
    ZOKCommandLineOption(ZOKCommandLineOption&&) = default;
    ZOKCommandLineOption& operator=(ZOKCommandLineOption&&) = default;

    // Appends name unless the option has it already; true when appended.
    bool AddName(const std::string& name);
    bool HasName(const std::string& name) const;
    // Records one value given on the command line; empty values are dropped.
    void AddValue(const std::string& value);
    void SetIsSet(bool isSet) { m_isSet = isSet; }
    // kOptional unless set.
    void SetValueKind(ValueKind kind) { m_valueKind = kind; }
    ValueKind GetValueKind() const { return m_valueKind; }

    const std::vector<std::string>& GetNames() const { return m_names; }
    const std::string& GetDescription() const { return m_description; }
    const std::string& GetDefaultValue() const { return m_defaultValue; }
    // Every non-empty value given, in command-line order.
    const std::vector<std::string>& GetValues() const { return m_values; }
    bool IsSet() const { return m_isSet; }

private:
    std::vector<std::string> m_names;
    std::string m_description;
    std::string m_defaultValue;
    std::vector<std::string> m_values;
    bool m_isSet = false;
    ValueKind m_valueKind = ValueKind::kOptional;
};
