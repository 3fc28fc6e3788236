/*
 * Keeps an option's names free of repeats by sending the constructor's names through the same
 * AddName check as later ones. An empty name is not refused here; ZOKCommandLineParser::AddOption
 * does that when the option is registered.
 */
#include "zok_command_line_option.h"

#include <algorithm>

ZOKCommandLineOption::ZOKCommandLineOption(const std::vector<std::string>& names, const std::string& description,
                                           const std::string& defaultValue)
    : m_description(description), m_defaultValue(defaultValue) {
    for (const std::string& name : names)
        AddName(name);
}

bool ZOKCommandLineOption::AddName(const std::string& name) {
    if (HasName(name))
        return false;
    m_names.push_back(name);
    return true;
}

bool ZOKCommandLineOption::HasName(const std::string& name) const {
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

void ZOKCommandLineOption::AddValue(const std::string& value) {
    if (!value.empty())
        m_values.push_back(value);
}
