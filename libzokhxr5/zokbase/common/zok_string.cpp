/*
 * Implements the base library's string helpers without state beyond two constant character sets.
 * Text becomes a number through one 32-bit parser, which the signed and unsigned conversions
 * share, and numbers become text through std::to_chars, so the locale plays no part. Lower, Upper,
 * Replace and Strip edit the caller's string and return it for chaining, while joining and
 * splitting build new values. The wide conversions differ on bad input: decoding UTF-8 fails as a
 * whole, encoding substitutes U+FFFD.
 */
#include "zok_string.h"

#include <array>
#include <charconv>
#include <cstring>
#include <istream>
#include <sstream>

namespace {

// 256-entry membership table of the bytes of a set.
std::array<bool, 256> MakeByteSet(const std::string& set) {
    std::array<bool, 256> table{};
    // A plain char may be negative for bytes from 0x80 up, so it is cast before it serves as an
    // index.
    for (char c : set)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}

// Includes \v and \f, which WhiteSpace() leaves out, so the number parser skips more than a Strip
// with that set removes.
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Value of c as a digit of any base up to 36, or 99 when c is no digit.
int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above the largest base, 36, so the parser's one test against the base also stops at a byte
    // that is no digit.
    return 99;
}

// strtoul as the C library does it where unsigned long has 32 bits.
uint32_t ParseUnsigned32(const std::string& str, size_t* endOffset, int base) {
    // Set first, so that a return without a number leaves 0 there, which tells "no digits" from a
    // parsed zero.
    if (endOffset)
        *endOffset = 0;
    if (base < 0 || base == 1 || base > 36)
        return 0;
    const size_t n = str.size();
    size_t i = 0;
    while (i < n && IsCSpace(str[i]))
        ++i;
    bool negative = false;
    if (i < n && (str[i] == '+' || str[i] == '-')) {
        negative = str[i] == '-';
        ++i;
    }
    // The prefix counts only with a hex digit after it. "0x1F" in base 0 is read as 31, but "0xg"
    // is read in base 8 as the lone "0", with end offset 1.
    const bool hexPrefix =
        i + 2 < n && str[i] == '0' && (str[i + 1] == 'x' || str[i + 1] == 'X') && DigitValue(str[i + 2]) < 16;
    if (base == 0)
        base = hexPrefix ? 16 : (i < n && str[i] == '0') ? 8 : 10;
    if (base == 16 && hexPrefix)
        i += 2;
    uint64_t magnitude = 0;
    bool overflow = false;
    const size_t firstDigit = i;
    while (i < n && DigitValue(str[i]) < base) {
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(str[i]));
        // Clamping keeps the next multiplication far within 64 bits. The scan goes on, so the end
        // offset still lands after the last digit of an overlong number.
        if (magnitude > UINT32_MAX) {
            overflow = true;
            magnitude = UINT32_MAX;
        }
        ++i;
    }
    if (i == firstDigit)
        return 0;
    if (endOffset)
        *endOffset = i;
    // Overflow wins over the sign: "-4294967296" gives 4294967295, not a negated value.
    if (overflow)
        return UINT32_MAX;
    const uint32_t value = static_cast<uint32_t>(magnitude);
    // Negation wraps modulo 2^32: "-1" gives 4294967295, which ToInt turns back into -1.
    return negative ? 0u - value : value;
}

template <typename T>
std::string IntegerText(T value) {
    char buffer[24];
    // The longest 64-bit value takes 20 characters, sign included, so the conversion cannot run
    // out of room and its error code needs no check.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <typename T>
std::string FixedText(T value) {
    // Enough for the widest double in fixed notation with six decimals.
    char buffer[512];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

}  // namespace

const std::string& ZOKString::WhiteSpace() {
    // Built on the first call, so other static initializers can use it whatever the order of the
    // source files.
    static const std::string whiteSpace(" \t\n\r");
    return whiteSpace;
}

const std::string& ZOKString::HexDigits() {
    static const std::string hexDigits("0123456789ABCDEFabcdef");
    return hexDigits;
}

bool ZOKString::IsHexDigit(char c) { return c != '\0' && HexDigits().find(c) != std::string::npos; }

std::string ZOKString::Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            joined += separator;
        joined += parts[i];
    }
    return joined;
}

std::string ZOKString::JoinSet(const std::set<std::string>& parts, const std::string& separator) {
    // The pieces come out in the set's sorted order, without duplicates.
    return Join(std::vector<std::string>(parts.begin(), parts.end()), separator);
}

std::string& ZOKString::Lower(std::string& str) {
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters stay intact.
    for (char& c : str)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return str;
}

std::string& ZOKString::Upper(std::string& str) {
    for (char& c : str)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return str;
}

std::string& ZOKString::Replace(std::string& str, const std::string& search, const std::string& replacement) {
    // An empty search text would match at every position and the loop would not end.
    if (search.empty())
        return str;
    size_t pos = str.find(search);
    while (pos != std::string::npos) {
        str.replace(pos, search.size(), replacement);
        // The search resumes after the inserted text, so replacing "a" with "aa" ends and does not
        // replace its own output.
        pos = str.find(search, pos + replacement.size());
    }
    return str;
}

char* ZOKString::SafeCopy(char* destination, const char* source, size_t count, size_t destinationSize) {
    if (destination == nullptr || destinationSize == 0)
        return destination;
    // Keeps one byte for the terminator: count 5 into a buffer of 4 copies at most 3 characters.
    if (count >= destinationSize)
        count = destinationSize - 1;
    size_t i = 0;
    if (source)
        for (; i < count && source[i] != '\0'; ++i)
            destination[i] = source[i];
    // Zeroes the rest up to and including index count, which is at most destinationSize - 1. A
    // null source therefore gives an empty string.
    std::memset(destination + i, 0, count - i + 1);
    return destination;
}

std::vector<std::string> ZOKString::Split(const std::string& str, const std::string& separator) {
    if (separator.empty())
        return {str};
    std::vector<std::string> pieces;
    size_t start = 0;
    size_t pos = str.find(separator);
    while (pos != std::string::npos) {
        pieces.push_back(str.substr(start, pos - start));
        start = pos + separator.size();
        pos = str.find(separator, start);
    }
    // The rest after the last separator is a piece even when empty: "a,,b," gives "a", "", "b",
    // "", and an empty text gives one empty piece.
    pieces.push_back(str.substr(start));
    return pieces;
}

std::vector<std::string> ZOKString::SplitChar(const std::string& str, char separator) {
    std::vector<std::string> pieces;
    SplitChar(str, separator, pieces);
    return pieces;
}

void ZOKString::SplitChar(const std::string& str, char separator, std::vector<std::string>& pieces) {
    pieces.clear();
    std::istringstream stream(str);
    std::string piece;
    while (std::getline(stream, piece, separator))
        pieces.push_back(piece);
    // getline reports no empty field after a final separator, so "a," would lose its second piece.
    // Unlike Split, an empty text gives no pieces.
    if (!str.empty() && str.back() == separator)
        pieces.emplace_back();
}

bool ZOKString::StartsWith(const std::string& str, const std::string& prefix) {
    return str.size() >= prefix.size() && str.compare(0, prefix.size(), prefix) == 0;
}

bool ZOKString::FirstCharIs(const std::string& str, char c) { return !str.empty() && str[0] == c; }

int32_t ZOKString::ToInt(const std::string& str, size_t* endOffset, int base) {
    return static_cast<int32_t>(ParseUnsigned32(str, endOffset, base));
}

uint32_t ZOKString::ToUInt(const std::string& str, size_t* endOffset, int base) {
    return ParseUnsigned32(str, endOffset, base);
}

bool ZOKString::ToWString(const std::string& utf8, std::wstring& wide) {
    // Cleared at once and filled only at the end, so a failure leaves an empty result, never a
    // partial one.
    wide.clear();
    std::wstring out;
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        uint32_t codePoint;
        size_t more;
        if (lead < 0x80) {
            codePoint = lead;
            more = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            codePoint = lead & 0x1F;
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            codePoint = lead & 0x0F;
            more = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            codePoint = lead & 0x07;
            more = 3;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read; i < n holds here, so the subtraction
        // cannot wrap.
        if (n - i - 1 < more)
            return false;
        for (size_t k = 1; k <= more; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        static const uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects what the lead byte alone lets through: E0 80 80 decodes to 0, below the 0x800
        // that three bytes must reach, and ED A0 80 to the surrogate U+D800.
        if (codePoint < kSmallest[more] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        // With a 16-bit wchar_t such a code point becomes a surrogate pair: U+1F600 less 0x10000
        // is 0xF600, giving D83D and DE00.
        if (sizeof(wchar_t) == 2 && codePoint > 0xFFFF) {
            codePoint -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
            out += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            out += static_cast<wchar_t>(codePoint);
        }
        i += more + 1;
    }
    wide.swap(out);
    return true;
}

std::string ZOKString::FromWString(const std::wstring& wide) {
    std::string out;
    const size_t n = wide.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = static_cast<uint32_t>(wide[i]);
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            const uint32_t low = static_cast<uint32_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Pairs are already combined, so a surrogate left here stands alone and has no UTF-8 form.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        static const uint8_t kLead[4] = {0, 0xC0, 0xE0, 0xF0};
        // The lead byte takes the top bits and the loop six more per byte: U+20AC has two extra
        // bytes and becomes E2 82 AC.
        out += static_cast<char>(kLead[extra] | (c >> (6 * extra)));
        for (int shift = 6 * (extra - 1); shift >= 0; shift -= 6)
            out += static_cast<char>(0x80 | ((c >> shift) & 0x3F));
    }
    return out;
}

std::string& ZOKString::Strip(std::string& str, const std::string& set) {
    const std::array<bool, 256> inSet = MakeByteSet(set);
    size_t first = 0;
    while (first < str.size() && inSet[static_cast<unsigned char>(str[first])])
        ++first;
    str.erase(0, first);
    // Measured after the front is erased; a text made up wholly of set characters is empty by now,
    // and the loop does not run.
    size_t last = str.size();
    while (last > 0 && inSet[static_cast<unsigned char>(str[last - 1])])
        --last;
    str.erase(last);
    return str;
}

std::string ZOKString::ToString(int32_t value) { return IntegerText(value); }
std::string ZOKString::ToString(uint32_t value) { return IntegerText(value); }
std::string ZOKString::ToString(int64_t value) { return IntegerText(value); }
std::string ZOKString::ToString(uint64_t value) { return IntegerText(value); }
std::string ZOKString::ToString(float value) { return FixedText(value); }
std::string ZOKString::ToString(double value) { return FixedText(value); }
