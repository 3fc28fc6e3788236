/*
 * Turns a device specification, such as an index, serial number, model name, device ID, network
 * address or URL, into a dictionary of named parts and a list of errors. The constructor runs
 * Parse, which tries the readers on the text, picks one reading by a fixed priority and hands it
 * to the matching take or URL step. The readers keep no position of their own: each gets a start
 * and returns the text it accepted and where it stopped. mPosition records how far the text was
 * accepted, and anything left over becomes an error. The accessors and printers work from the
 * stored parts, while ParseQueryParams is a separate step that splits and decodes the query held
 * in a dictionary.
 */
#include "hxr5_device_spec_parser.h"

#include <set>
#include <sstream>

#include "hxr5_device_id.h"
#include "hxr5_hex.h"
#include "hxr5_secret_keys.h"
#include "hxr5_supported_values.h"
#include "hxr5_text_helpers.h"
#include "zok_debug.h"
#include "zok_string.h"

namespace {

// Character classes of the grammar; the underscore counts as a capital.
bool IsCapital(char c) { return c == '_' || (c >= 'A' && c <= 'Z'); }
bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return IsCapital(c) || IsSmall(c); }
bool IsWord(char c) { return IsLetter(c) || IsDigit(c); }

// A reader's outcome: on success the text read and the position after it.
struct Read {
    bool ok = false;
    std::string text;
    size_t end = 0;
};

Read Success(std::string text, size_t end) { return Read{true, std::move(text), end}; }

std::string Lowered(std::string text) { return ZOKString::Lower(text); }

// "0X" and 8 upper-case digits of every known device ID.
const std::set<std::string>& DeviceIDTexts() {
    // Built once, on first use. The capital X matters because HexDigits upper-cases its whole
    // text, prefix included: "0x10798403" is looked up as "0X10798403".
    static const std::set<std::string> texts = [] {
        std::set<std::string> result;
        for (HXR5DeviceID id : HXR5GetSupportedDeviceIDs(kHXR5DeviceKindAll))
            result.insert("0X" + HXR5Hex(id, 8));
        return result;
    }();
    return texts;
}

// The lower-cased short model names of every known device ID.
const std::set<std::string>& ModelNames() {
    // Lower-cased to match ModelName, which lowers its text before the lookup, so the case of the
    // input does not matter.
    static const std::set<std::string> names = [] {
        std::set<std::string> result;
        for (HXR5DeviceID id : HXR5GetSupportedDeviceIDs(kHXR5DeviceKindAll))
            result.insert(Lowered(HXR5DeviceIDToString(id, false)));
        return result;
    }();
    return names;
}

class Readers {
public:
    explicit Readers(const std::string& s) : s_(s) {}

    // The bounds check lets callers ask about positions at or past the end, which simply do not
    // match.
    bool At(size_t p, char c) const { return p < s_.size() && s_[p] == c; }
    size_t Size() const { return s_.size(); }

    // Digits; a leading run of zeros is kept as one zero.
    Read DecimalDigits(size_t pos) const {
        // The text drops repeated leading zeros while the end position counts them: "000" gives
        // "0" and "007" gives "07", both ending at 3.
        std::string digits;
        size_t p = pos;
        for (; p < s_.size() && IsDigit(s_[p]); ++p)
            if (!(digits == "0" && s_[p] == '0'))
                digits += s_[p];
        return p == pos ? Read{} : Success(digits, p);
    }

    // "0x" or "0X" and at least one hex digit; the text upper-cased.
    Read HexDigits(size_t pos) const {
        if (!At(pos, '0') || !(At(pos + 1, 'x') || At(pos + 1, 'X')))
            return {};
        size_t p = pos + 2;
        while (p < s_.size() && ZOKString::IsHexDigit(s_[p]))
            ++p;
        if (p == pos + 2)
            return {};
        std::string text = s_.substr(pos, p - pos);
        return Success(ZOKString::Upper(text), p);
    }

    // Takes the longest run of word characters, hyphens and blanks, then decides by its length.
    // Eight or nine characters are accepted as they stand, even when they are all digits, so
    // "12345678" reads as a serial number. Otherwise only the hexadecimal form is left: "0x" and
    // 16 digits, 18 characters.
    Read SerialNumber(size_t pos) const {
        size_t p = pos;
        while (p < s_.size() && (IsWord(s_[p]) || s_[p] == '-' || s_[p] == ' '))
            ++p;
        const std::string token = s_.substr(pos, p - pos);
        // "hxr5tibu1" has nine characters and would pass the length test below, so it has to be
        // excluded by name.
        if (token.size() < 2 || token == "hxr5tibu1")
            return {};
        if (token.size() == 8 || token.size() == 9)
            return Success(token, p);
        Read hex = HexDigits(pos);
        return hex.ok && hex.text.size() == 18 ? hex : Read{};
    }

    // A word that starts with a letter and is followed by "://"; lower-cased.
    Read Scheme(size_t pos) const {
        if (pos >= s_.size() || !IsLetter(s_[pos]))
            return {};
        size_t p = pos + 1;
        while (p < s_.size() && IsWord(s_[p]))
            ++p;
        // compare clips at the end of the text, so a word with fewer than three characters behind
        // it just fails to match. On success the end lies behind the "://", where the host or
        // local element begins.
        if (s_.compare(p, 3, "://") != 0)
            return {};
        return Success(Lowered(s_.substr(pos, p - pos)), p + 3);
    }

    Read DeviceID(size_t pos) const {
        Read hex = HexDigits(pos);
        // Ten characters are "0X" and 8 digits. HexDigits takes every hex digit it finds, so a
        // ninth digit makes the reading fail and is not left behind as extra text.
        return hex.ok && hex.text.size() == 10 && DeviceIDTexts().count(hex.text) ? hex : Read{};
    }

    Read ModelName(size_t pos) const {
        if (pos >= s_.size() || !IsLetter(s_[pos]))
            return {};
        size_t p = pos + 1;
        while (p < s_.size() && (IsWord(s_[p]) || s_[p] == ' '))
            ++p;
        // Blanks belong to the name, and the whole run must equal a known one. A known name
        // followed by a blank and another word is therefore no match, not a match with a
        // remainder.
        const std::string name = Lowered(s_.substr(pos, p - pos));
        return ModelNames().count(name) ? Success(name, p) : Read{};
    }

    // Labels joined by "."; a trailing "." is consumed but not kept.
    Read HostName(size_t pos) const {
        std::string name;
        size_t p = pos;
        // Every label must start with a letter. "host.1" yields "host" with end 5: the dot is
        // consumed, the digit stops the loop, and the caller finds the "1" left over.
        while (p < s_.size() && IsLetter(s_[p])) {
            size_t q = p + 1;
            while (q < s_.size() && (IsWord(s_[q]) || s_[q] == '-'))
                ++q;
            if (!name.empty())
                name += '.';
            name += s_.substr(p, q - p);
            p = q;
            if (!At(p, '.'))
                break;
            ++p;
        }
        return name.empty() ? Read{} : Success(name, p);
    }

    // Exactly four decimal numbers separated by "." (no range check).
    Read IPv4Address(size_t pos) const {
        std::vector<std::string> numbers;
        size_t p = pos;
        for (Read number = DecimalDigits(p); number.ok; number = DecimalDigits(p)) {
            numbers.push_back(number.text);
            p = number.end;
            if (!At(p, '.'))
                break;
            ++p;
        }
        // The count is checked after the loop, so "1.2.3" and "1.2.3.4.5" both fail, while a dot
        // after the fourth number is consumed and accepted.
        return numbers.size() == 4 ? Success(ZOKString::Join(numbers, "."), p) : Read{};
    }

    struct HostAndPort {
        bool ok = false;
        std::string host;
        std::string port;
        size_t end = 0;
    };

    // `end` is meaningful on failure too, unlike in the other readers: it is where reading
    // stopped, and ParseURL uses it to place the error. For "host:" that is 5, behind the colon,
    // with the host filled in but ok still false.
    HostAndPort HostAndPortAt(size_t pos) const {
        HostAndPort result;
        result.end = pos;
        const Read address = IPv4Address(pos);
        const Read name = HostName(pos);
        // At most one of the two can succeed, since an address starts with a digit and a name with
        // a letter or underscore.
        const Read& host = address.ok ? address : name;
        if (!host.ok)
            return result;
        result.host = host.text;
        result.end = host.end;
        if (At(result.end, ':')) {
            ++result.end;
            const Read port = DecimalDigits(result.end);
            if (!port.ok)
                return result;
            result.port = port.text;
            result.end = port.end;
        }
        result.ok = true;
        return result;
    }

    // "/" and segments of word characters and blanks joined by "/".
    Read ResourcePath(size_t pos) const {
        if (!At(pos, '/'))
            return {};
        std::string path = "/";
        size_t p = pos + 1;
        for (;;) {
            size_t q = p;
            while (q < s_.size() && (IsWord(s_[q]) || s_[q] == ' '))
                ++q;
            // An empty segment ends the path, so "/" alone is a valid path and "/a//b" yields
            // "/a/" with end 3, the rest being left to the caller.
            if (q == p)
                break;
            path += s_.substr(p, q - p);
            p = q;
            if (!At(p, '/'))
                break;
            path += '/';
            ++p;
        }
        return Success(path, p);
    }

    struct Param {
        bool ok = false;
        std::string key;
        std::string value;
        size_t end = 0;
    };

    Param QueryParam(size_t pos) const {
        Param param;
        // Query passes the position of the separating "&" itself, so it is skipped here.
        size_t p = pos + (At(pos, '&') ? 1 : 0);
        const size_t keyStart = p;
        while (p < s_.size() && IsWord(s_[p]))
            ++p;
        if (p == keyStart)
            return param;
        param.key = s_.substr(keyStart, p - keyStart);
        // Without "=" the parameter is still valid and its value stays empty. The value runs to
        // the next "&" or a NUL character, so further "=" signs are part of it.
        if (At(p, '=')) {
            const size_t valueStart = ++p;
            while (p < s_.size() && s_[p] != '&' && s_[p] != '\0')
                ++p;
            param.value = s_.substr(valueStart, p - valueStart);
        }
        param.ok = true;
        param.end = p;
        return param;
    }

    // "?" and parameters joined by "&"; success when one was stored. The text
    // is the query from its "?".
    Read Query(size_t pos, HXR5Dictionary& params) const {
        // The caller's dictionary is cleared only once a "?" was found.
        if (!At(pos, '?'))
            return {};
        params.clear();
        size_t p = pos + 1;
        for (Param param = QueryParam(p); param.ok;) {
            params.insert(param.key, param.value);
            p = param.end;
            if (!At(p, '&'))
                break;
            // When no key follows the "&", p still points at that "&". "?a=1&" thus gives the text
            // "?a=1" with end 4, and the trailing "&" counts as unread.
            param = QueryParam(p);
        }
        return params.empty() ? Read{} : Success(s_.substr(pos, p - pos), p);
    }

private:
    // Held by reference: the text must outlive the reader object.
    const std::string& s_;
};

// The digits as a number, saturating far above 65535.
uint64_t DecimalValue(const std::string& digits) {
    uint64_t value = 0;
    for (char c : digits) {
        value = value * 10 + uint64_t(c - '0');
        // Stopping at the first value above 32 bits keeps the next multiplication from
        // overflowing, however many digits there are. Callers only compare the result with 65535,
        // so the exact size no longer matters. The input must be digits only.
        if (value > 0xFFFFFFFFull)
            return value;
    }
    return value;
}

// Narrower than the set SerialNumber reads: an underscore passes there as a word character and is
// reported as illegal in TakeSerialNumber.
bool IsSerialCharacter(char c) { return c == ' ' || c == '-' || IsDigit(c) || (c >= 'A' && c <= 'Z') || IsSmall(c); }

constexpr uint64_t kMaxIndex = 0xFFFF;

}  // namespace

// An empty specification is not parsed, so it yields neither parts nor errors.
HXR5DeviceSpecParser::HXR5DeviceSpecParser(const std::string& specification) : mSpecification(specification) {
    if (!mSpecification.empty())
        Parse();
}

void HXR5DeviceSpecParser::Parse() {
    const Readers read(mSpecification);
    const size_t length = read.Size();

    // Several readings can succeed on the same text, so they are all taken first and the choice is
    // made further down.
    Read serial = read.SerialNumber(0);
    const Read scheme = read.Scheme(0);
    Read decimal = read.DecimalDigits(0);
    Read deviceID = read.DeviceID(0);
    Read model = read.ModelName(0);
    const Readers::HostAndPort hostAndPort = read.HostAndPortAt(0);

    // Where the local element starts: after "hxr5local://", else at 0.
    size_t localStart = 0;
    bool isURL = false;
    if (scheme.ok && scheme.text == kLocalScheme) {
        localStart = scheme.end;
        // The readings at 0 are useless here, because the scheme word itself has nine characters
        // and would pass as a serial number. The host reading is not repeated, so a network
        // address behind the local scheme is not accepted.
        serial = read.SerialNumber(localStart);
        decimal = read.DecimalDigits(localStart);
        deviceID = read.DeviceID(localStart);
        model = read.ModelName(localStart);
        // Points at the chosen reading so that its end can be moved behind a following query.
        Read* element = deviceID.ok  ? &deviceID
                        : serial.ok  ? &serial
                        : model.ok   ? &model
                        : decimal.ok ? &decimal
                                     : nullptr;
        if (!element) {
            // With nothing recognizable behind the local scheme, ParseURL is left to report the
            // error.
            isURL = true;
        } else {
            HXR5Dictionary params;
            const Read query = read.Query(element->end, params);
            if (query.ok) {
                mResults.insert(kQuery, query.text);
                mQueryParams = params;
                element->end = query.end;
            }
        }
    }

    if (!isURL) {
        // The model comes before the serial number because a known name of eight or nine
        // characters reads as both.
        if (model.ok) {
            mPosition = model.end;
            mResults.insert(kScheme, kLocalScheme);
            mResults.insert(kDeviceModel, model.text);
        } else if (serial.ok) {
            TakeSerialNumber(serial.text, localStart, serial.end);
        } else if (deviceID.ok) {
            mPosition = deviceID.end;
            mResults.insert(kDeviceID, deviceID.text);
            mResults.insert(kScheme, kLocalScheme);
        } else if (decimal.ok && decimal.end == length) {
            // An index must fill the whole text; otherwise the digits may be the start of an IPv4
            // address.
            TakeIndex(decimal.text, localStart, decimal.end);
        } else if (decimal.ok && hostAndPort.ok && !hostAndPort.host.empty()) {
            mPosition = hostAndPort.end;
            mResults.insert(kScheme, kAddressScheme);
            mResults.insert(kHost, hostAndPort.host);
            if (!hostAndPort.port.empty())
                mResults.insert(kPort, hostAndPort.port);
        } else if (decimal.ok) {
            AddError("Extra characters past index number");
        } else if (scheme.ok) {
            isURL = true;
        } else {
            AddError("Invalid local device specification");
        }
    }
    if (isURL)
        ParseURL(scheme.text, scheme.end);

    // Catches text that no step consumed. It can add a second error to one already reported, since
    // a step that fails may leave or set mPosition before the end.
    if (mPosition < length)
        AddError("Parser failed at character position " + std::to_string(mPosition));
}

void HXR5DeviceSpecParser::TakeSerialNumber(const std::string& token, size_t start, size_t end) {
    mPosition = end;
    // The hexadecimal form holds the eight characters, most significant byte first.
    const bool hexForm = token.size() == 18;
    std::string serial = token;
    if (hexForm) {
        // 16 hex digits always fit in 64 bits, so stoull cannot go out of range.
        // 0x3132333435363738 becomes "12345678": the shift by 56 yields 0x31, the character "1",
        // and the last shift yields 0x38.
        const uint64_t value = std::stoull(token.substr(2), nullptr, 16);
        serial.clear();
        for (int shift = 56; shift >= 0; shift -= 8)
            serial += char((value >> shift) & 0xFF);
    }
    for (size_t k = 0; k < serial.size(); ++k) {
        const char c = serial[k];
        if (IsSerialCharacter(c))
            continue;
        // Only the first bad character is reported. A NUL is shown as "?" to keep it out of the
        // message text, with its code still given in hex.
        AddError(std::string("Illegal serial number character '") + (c == '\0' ? '?' : c) + "' (0x" +
                 HXR5Hex(uint8_t(c), 2) + ")");
        // In the hex form each character takes two digits behind the "0x", and the position is
        // that of the second digit: start + 3 for k = 0 and start + 7 for k = 2.
        mPosition = hexForm ? start + 3 + 2 * k : start + k;
        break;
    }
    // The serial number is stored even after an error, so having the entry does not mean that the
    // parse succeeded.
    mResults.insert(kDeviceSerial, serial);
    mResults.insert(kScheme, kLocalScheme);
}

void HXR5DeviceSpecParser::TakeIndex(const std::string& digits, size_t start, size_t end) {
    mPosition = end;
    mResults.insert(kDeviceIndex, digits);
    mResults.insert(kScheme, kLocalScheme);
    if (DecimalValue(digits) > kMaxIndex) {
        // A card number taken modulo 65536 would open another card.
        AddError("Index number above 65535");
        // Going back to the start makes Parse add its position error as well: "70000" yields both
        // messages, the second for position 0. The index entry stays in the results.
        mPosition = start;
    }
}

void HXR5DeviceSpecParser::ParseURL(const std::string& scheme, size_t schemeEnd) {
    mPosition = schemeEnd;
    if (scheme == kLocalScheme) {
        AddError("Invalid local device specification");
        return;
    }
    const Readers read(mSpecification);
    // Parse read the host at the start of the text, where the scheme stands, so it has to be read
    // again from behind the "://".
    const Readers::HostAndPort hostAndPort = read.HostAndPortAt(schemeEnd);
    // Set before the check, so that a failure points at the place where the host or port stopped
    // making sense.
    mPosition = hostAndPort.end;
    if (!hostAndPort.ok) {
        AddError("Bad host address or port number");
        return;
    }
    mResults.insert(kScheme, scheme);
    mResults.insert(kHost, hostAndPort.host);
    if (!hostAndPort.port.empty())
        mResults.insert(kPort, hostAndPort.port);
    // Path and query are both optional, and a query may follow the host directly. Text that fits
    // neither is left unread for Parse to report.
    const Read path = read.ResourcePath(mPosition);
    if (path.ok) {
        mResults.insert(kResourcePath, path.text);
        mPosition = path.end;
    }
    HXR5Dictionary params;
    const Read query = read.Query(mPosition, params);
    if (query.ok) {
        mResults.insert(kQuery, query.text);
        mQueryParams = params;
        mPosition = query.end;
    }
}

bool HXR5DeviceSpecParser::IsLocalDevice() const {
    const std::string scheme = mResults.valueForKey(kScheme);
    // The scheme "hxr5" counts as local too, although Parse sends it through ParseURL, where a
    // host is required.
    return scheme == kLocalScheme || scheme == "hxr5";
}

uint32_t HXR5DeviceSpecParser::DeviceIDValue() const {
    if (!mResults.hasKey(kDeviceID))
        return 0;
    const std::string text = mResults.valueForKey(kDeviceID);
    // Drops the "0X" before the conversion. A result of 0 means that the specification held no
    // device ID.
    return ZOKString::ToUInt(text.size() > 2 ? text.substr(2) : "", nullptr, 16);
}

uint16_t HXR5DeviceSpecParser::DeviceIndexValue() const {
    if (!mResults.hasKey(kDeviceIndex))
        return 0;
    const uint64_t value = DecimalValue(mResults.valueForKey(kDeviceIndex));
    // Clamps instead of truncating: "65536" gives 65535, where a plain cast would give 0, a valid
    // card number. Since 0 is also returned when no index is stored, callers that must tell these
    // apart have to check for the entry.
    return uint16_t(value > kMaxIndex ? kMaxIndex : value);
}

std::ostream& HXR5DeviceSpecParser::Print(std::ostream& out, bool detailed) const {
    if (IsLocalDevice())
        out << "local device";
    else if (HasSchemeEntry())
        out << "device '" << mResults.valueForKey(kScheme) << "'";
    else
        out << "device";
    // At most one identity is printed, the first found in this order; the URL parts below are
    // independent of each other.
    if (mResults.hasKey(kDeviceSerial))
        out << " serial '" << mResults.valueForKey(kDeviceSerial) << "'";
    else if (mResults.hasKey(kDeviceModel))
        out << " model '" << mResults.valueForKey(kDeviceModel) << "'";
    else if (mResults.hasKey(kDeviceID))
        out << " ID '" << DeviceIDValue() << "'";
    else if (mResults.hasKey(kDeviceIndex))
        out << " " << DeviceIndexValue();
    if (mResults.hasKey(kHost))
        out << " host '" << mResults.valueForKey(kHost) << "'";
    if (mResults.hasKey(kPort))
        out << " port " << mResults.valueForKey(kPort);
    if (mResults.hasKey(kResourcePath))
        out << " resource '" << mResults.valueForKey(kResourcePath) << "'";
    if (mResults.hasKey(kQuery))
        out << " query '" << HXR5HideSecretsInQuery(mResults.valueForKey(kQuery)) << "'";
    if (detailed)
        mResults.print(out << '\n', false);
    return out;
}

std::string HXR5DeviceSpecParser::InfoString() const {
    std::ostringstream out;
    Print(out, false);
    return out.str();
}

std::ostream& HXR5DeviceSpecParser::PrintErrors(std::ostream& out) const {
    // Without errors the output is just "0 errors"; the specification and the caret line follow
    // only when there is something to point at.
    out << mErrors.size() << (mErrors.size() == 1 ? " error" : " errors");
    if (mErrors.empty())
        return out;
    out << ":\n" << HXR5HideSecretsInQuery(mSpecification) << '\n' << std::string(mPosition, ' ') << "^\n";
    return out << ZOKString::Join(mErrors, "\n");
}

// Adds to `out` without clearing it, so entries already there stay unless the query names the same
// key. The result is true on every path, also when there is no query.
bool HXR5DeviceSpecParser::ParseQueryParams(const HXR5Dictionary& params, HXR5Dictionary& out) {
    if (!params.hasKey(kQuery))
        return true;
    static const std::string kPrefix = "HXR5DeviceSpecParser::ParseQueryParams: ";
    auto report = [](int32_t severity, const std::string& text) {
        ZOK_DEBUG_REPORT(ZOK_DebugUnit_Plugins, severity, kPrefix + text);
    };
    std::string text = params.valueForKey(kQuery);
    if (ZOKString::FirstCharIs(text, '?'))
        text.erase(0, 1);
    report(ZOK_DebugSeverity_Debug, "Query: '" + HXR5HideSecretsInQuery(text) + "'");
    for (const std::string& piece : ZOKString::Split(text, "&")) {
        if (piece.find('=') == std::string::npos) {
            // A piece without "=" is a bare flag, stored with an empty value. Keys are lower-cased
            // here and below, while values keep their case.
            const std::string key = Lowered(piece);
            if (out.insert(key, ""))
                report(ZOK_DebugSeverity_Debug, "'" + key + "' = ''");
            continue;
        }
        const std::vector<std::string> parts = ZOKString::Split(piece, "=");
        const std::string key = Lowered(parts[0]);
        const std::string& value = parts[1];
        // A piece such as "=x" has a value but nothing to store it under, so it is skipped with a
        // warning and the remaining pieces are still read.
        if (key.empty()) {
            report(ZOK_DebugSeverity_Warning, "Empty key '" + key + "'");
            continue;
        }
        // Secret values never reach the log.
        const bool secret = HXR5IsSecretKey(key);
        // Masks by key, so the old value, the new one and the decoded one are all hidden for a
        // secret key.
        auto shown = [secret](const std::string& v) { return secret ? std::string("*****") : v; };
        if (out.hasKey(key))
            report(ZOK_DebugSeverity_Debug, "Param '" + key + "' value '" + shown(out.valueForKey(key)) +
                                                "' to be replaced with '" + shown(value) + "'");
        // Decoding comes after the splitting, so an encoded "&" or "=" (%26, %3D) becomes part of
        // the value and does not separate anything.
        const std::string decoded = UrlDecode(value);
        if (out.insert(key, decoded))
            report(ZOK_DebugSeverity_Debug, "'" + key + "' = '" + shown(decoded) + "'");
    }
    return true;
}
