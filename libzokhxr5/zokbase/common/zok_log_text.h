// ZOKLogText: text that comes from outside the program (a peer, a file, a
// card, a path, the environment) as a log line, a message or a tool's output
// shows it, so that the text can neither colour a terminal, forge a line of
// its own, nor make the output no text at all. Stateless and thread-safe.
//
// The text is read as UTF-8, one character at a time:
// - a byte sequence that is not UTF-8 (a stray continuation byte, a lead byte
//   without its continuation bytes, an overlong form, a surrogate, a code
//   point above U+10FFFF, the bytes 0xC0, 0xC1 and 0xF5 to 0xFF) is replaced
//   by U+FFFD (the bytes EF BF BD), one for each maximal part of a sequence
//   that could have begun a character ("\xE2\x82" gives one U+FFFD, "\xFF\xFF"
//   two);
// - the control characters are escaped as JSON escapes them: the C0 controls
//   U+0000 to U+001F as \b, \t, \n, \f, \r or \u00XX (lower-case hex digits,
//   ESC as \u001b), and further DEL U+007F and the C1 controls U+0080 to
//   U+009F (as \u007f, \u0080 ... \u009f), which JSON would let pass;
// - a backslash is written as \\, so that an escape in the output always
//   stands for a character of the text (a text's own "\n" shows as "\\n");
// - every other character is kept as it is.
// So the output holds no byte below 0x20, no 0x7F, no C1 control and only
// valid UTF-8. Texts of the same printable ASCII characters stay unchanged
// but for their backslashes, and two texts of UTF-8 that differ show
// differently.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

class ZOKLogText {
public:
    ZOKLogText() = delete;

    // The most bytes of a text that Quote shows by default.
    static constexpr size_t kMaxShownBytes = 256;
    // No cut: the whole text is shown.
    static constexpr size_t kWhole = std::numeric_limits<size_t>::max();

    // The text escaped as above. A text longer than maxBytes is cut before
    // the first character that would end past maxBytes of it (never inside
    // one), and its whole length in bytes is said after the part shown:
    // "aaaa... (900000 bytes)".
    static std::string Escape(const std::string& text, size_t maxBytes = kWhole);

    // The text as a value: in double quotes, escaped as above and with its
    // double quotes escaped too (\"), so that the whole is a JSON string;
    // a text longer than maxBytes cut as Escape cuts it, its length said
    // after the closing quote: "aaaa"... (900000 bytes).
    static std::string Quote(const std::string& text, size_t maxBytes = kMaxShownBytes);
};
