/*
 * Formats numbers through a stream local to the call, so fill, base and precision settings never
 * carry over to another call, and joins texts into lines with breaks placed between them.
 */
#include "register_text.h"

#include <cctype>
#include <iomanip>
#include <sstream>

std::string HexText(uint64_t value, int minDigits) {
    std::ostringstream out;
    // The width applies to the next insertion alone, so it must come right before the value: 0x1F
    // with minDigits 4 gives "001F".
    out << std::uppercase << std::hex << std::setfill('0') << std::setw(minDigits) << value;
    return out.str();
}

std::string HexText0x(uint64_t value, int minDigits) { return "0x" + HexText(value, minDigits); }

std::string DecimalText(uint64_t value, int minDigits) {
    std::ostringstream out;
    out << std::setfill('0') << std::setw(minDigits) << value;
    return out.str();
}

std::string DefaultDoubleText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string FixedDoubleText(double value, int decimals, int width) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(decimals) << std::setw(width) << value;
    return out.str();
}

std::string LowerCaseCopy(const std::string& text) {
    std::string lower = text;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

RegisterTextLines& RegisterTextLines::Add(std::string_view label, std::string_view value) {
    // The flag, unlike a test for empty text, counts an empty first line: Add("") and then
    // Add("a") give "\na".
    if (!mEmpty)
        mText += '\n';
    mEmpty = false;
    mText.append(label);
    mText.append(value);
    return *this;
}

std::ostream& PrintLabelValueList(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [label, value] = pairs[i];
        if (!label.empty()) {
            const char last = label.back();
            out << label << (last == ':' ? " " : last == ' ' ? "" : ": ") << value;
        }
        if (i + 1 < pairs.size())
            out << '\n' << std::flush;
    }
    return out;
}
