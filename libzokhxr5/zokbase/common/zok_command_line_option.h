// ZOKCommandLineOption: one option of a ZOKCommandLineParser: its names (a
// one-character name is written -x, a longer one --name), its description for
// the help text, its default value and what the command line gave for it.
// A plain value type, copied into the parser when registered.
#pragma once

#include <string>
#include <vector>

class ZOKCommandLineOption {
public:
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
};
