#include "zok_log_text.h"

#include <cstdint>

namespace {

// The replacement character U+FFFD in UTF-8.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The character that begins at `at`: its length in bytes and, when it is
// UTF-8, its code point; when it is not, `valid` is false and the length is
// that of the maximal part of a sequence there (at least 1).
struct Character {
    size_t length;
    uint32_t codePoint;
    bool valid;
};

Character characterAt(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {1, lead, true};
    size_t length = 0;
    uint32_t codePoint = 0;
    // The range of the second byte, narrower than 0x80..0xBF where that rules
    // out overlong forms, surrogates and code points above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {1, 0, false};
    }
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= text.size())
            return {i, 0, false};
        const unsigned char next = byte(at + i);
        const bool fits = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        if (!fits)
            return {i, 0, false};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {length, codePoint, true};
}

// Appends the escaped form of `text` to `out`, up to maxBytes of it; true
// when the whole text went in.
bool appendEscaped(const std::string& text, size_t maxBytes, bool quoting, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    size_t at = 0;
    while (at < text.size()) {
        const Character c = characterAt(text, at);
        if (c.length > maxBytes || at > maxBytes - c.length)
            return false;
        if (!c.valid) {
            out += kReplacement;
        } else if (c.codePoint == '\\') {
            out += "\\\\";
        } else if (quoting && c.codePoint == '"') {
            out += "\\\"";
        } else if (c.codePoint < 0x20 || (c.codePoint >= 0x7F && c.codePoint <= 0x9F)) {
            switch (c.codePoint) {
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += kHex[c.codePoint >> 4];
                out += kHex[c.codePoint & 0x0F];
            }
        } else {
            out.append(text, at, c.length);
        }
        at += c.length;
    }
    return true;
}

std::string lengthSaid(const std::string& text) { return "... (" + std::to_string(text.size()) + " bytes)"; }

}  // namespace

std::string ZOKLogText::Escape(const std::string& text, size_t maxBytes) {
    std::string out;
    out.reserve(text.size());
    if (!appendEscaped(text, maxBytes, false, out))
        out += lengthSaid(text);
    return out;
}

std::string ZOKLogText::Quote(const std::string& text, size_t maxBytes) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    const bool whole = appendEscaped(text, maxBytes, true, out);
    out += '"';
    if (!whole)
        out += lengthSaid(text);
    return out;
}
