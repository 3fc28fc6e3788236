// ZOKString: stateless byte-string helpers shared by the whole library (tests,
// case changes, replacement, splitting and joining, number text, trimming,
// UTF-8 decoding, bounded C-string copy). Text is treated byte by byte and
// never depends on the process's locale; every operation is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class ZOKString {
public:
    ZOKString() = delete;

    // " \t\n\r": the set that callers normally pass to Strip.
    static const std::string& WhiteSpace();
    // "0123456789ABCDEFabcdef".
    static const std::string& HexDigits();

    static bool IsHexDigit(char c);

    static std::string Join(const std::vector<std::string>& parts, const std::string& separator);
    static std::string JoinSet(const std::set<std::string>& parts, const std::string& separator);

    // ASCII case change in place; bytes outside A-Z / a-z are kept.
    static std::string& Lower(std::string& str);
    static std::string& Upper(std::string& str);

    // Replaces every occurrence of search, left to right, without overlap and
    // without searching an inserted replacement again. An empty search is a no-op.
    static std::string& Replace(std::string& str, const std::string& search, const std::string& replacement);

    // Copies at most min(count, destinationSize - 1) bytes as strncpy does and
    // always stores a NUL at the end of the copied count. Does nothing for a null
    // destination or a destinationSize of 0; a null source copies as "".
    static char* SafeCopy(char* destination, const char* source, size_t count, size_t destinationSize);

    // Pieces between occurrences of separator, empty pieces kept; the empty
    // string gives one empty piece. An empty separator gives the whole string.
    static std::vector<std::string> Split(const std::string& str, const std::string& separator);
    // As Split with a one-character separator, except that the empty string
    // gives no piece at all.
    static std::vector<std::string> SplitChar(const std::string& str, char separator);
    static void SplitChar(const std::string& str, char separator, std::vector<std::string>& pieces);

    static bool StartsWith(const std::string& str, const std::string& prefix);
    static bool FirstCharIs(const std::string& str, char c);

    // strtoul of a 32-bit unsigned long: leading blanks skipped, an optional sign,
    // digits of base (0 picks 0x / 0 prefixes); a magnitude beyond 32 bits gives
    // 4294967295. endOffset, when given, receives the number of bytes consumed
    // (0 when no digits were read).
    static int32_t ToInt(const std::string& str, size_t* endOffset = nullptr, int base = 10);
    static uint32_t ToUInt(const std::string& str, size_t* endOffset = nullptr, int base = 10);

    // Decodes UTF-8 into one wide character per code point. Returns false, with
    // wide cleared, on a malformed sequence (bad lead or continuation byte,
    // truncation, overlong form, surrogate) or a code point above U+10FFFF.
    // Where wchar_t has 16 bits, code points above U+FFFF become surrogate pairs.
    static bool ToWString(const std::string& utf8, std::wstring& wide);

    // Encodes wide characters as UTF-8; a surrogate pair where wchar_t has 16
    // bits makes one code point, and anything that is no code point (a lone
    // surrogate, a value above U+10FFFF) becomes U+FFFD.
    static std::string FromWString(const std::wstring& wide);

    // Removes from both ends every byte that occurs in set.
    static std::string& Strip(std::string& str, const std::string& set);

    static std::string ToString(int32_t value);
    static std::string ToString(uint32_t value);
    static std::string ToString(int64_t value);
    static std::string ToString(uint64_t value);
    // Fixed point with exactly six decimals: 1.5 gives "1.500000".
    static std::string ToString(float value);
    static std::string ToString(double value);
};
