#include "quillor_settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "daemon_system.h"
#include "logger.h"
#include "zok_command_line_parser.h"
#include "zok_file.h"
#include "zok_log_text.h"

namespace {

const std::string kSeparator(1, ZOKFileSystem::kPathSeparator);

// Where the configuration file is: the path itself, else its file name
// beside the executable; empty when neither exists (`beside` then says where
// it was looked for last), or when the search stops (`stop` then says why):
// a path's links form a loop (which, with the system's text), or the path's
// last part names no file to look for beside the executable (empty, "." or
// "..", or the executable's own name).
std::string findConfigFile(const std::string& path, std::string& beside, std::string& stop) {
    beside = path;
    stop.clear();
    std::string why;
    if (ZOKFile::PathExists(path))
        return path;
    if (DaemonSystem::isLinkLoop(path, why)) {
        stop = ZOKLogText::Escape(path) + " is a loop of symbolic links: " + why;
        return "";
    }
    std::string fileName;
    if (ZOKFile::GetFileName(path, fileName) != ZOK_STATUS_SUCCESS)
        fileName = path;
    std::string executable;
    std::string directory;
    std::string executableName;
    ZOKFile::GetExecutablePath(executable);
    ZOKFile::GetDirectoryName(executable, directory);
    ZOKFile::GetFileName(executable, executableName);
    if (fileName.empty() || fileName == "." || fileName == "..") {
        stop = ZOKLogText::Escape(path) + " not found, and its last part " + ZOKLogText::Quote(fileName) +
               " names no file to look for beside the executable";
        return "";
    }
    if (fileName == executableName) {
        stop = ZOKLogText::Escape(path) + " not found, and its last part " + ZOKLogText::Quote(fileName) +
               " names the executable itself, not a file to look for beside it";
        return "";
    }
    beside = directory + kSeparator + fileName;
    if (ZOKFile::PathExists(beside))
        return beside;
    if (DaemonSystem::isLinkLoop(beside, why)) {
        stop = ZOKLogText::Escape(beside) + " is a loop of symbolic links: " + why;
        return "";
    }
    Logger::log(LogLevel::Warn, "Config file %s not found!", ZOKLogText::Escape(beside).c_str());
    return "";
}

// A value of the configuration file as a message shows it: a text as
// ZOKLogText::Quote shows it, any other value as JSON writes it with every
// character past ASCII and DEL as \u escapes (so its texts are escaped as
// there), cut as ZOKLogText::Quote cuts, with what kind of value it is ("the
// string "17004"", "the number 5", "null").
std::string givenValue(const nlohmann::json& value) {
    if (value.is_string())
        return "the string " + ZOKLogText::Quote(value.get<std::string>());
    if (value.is_null())
        return "null";
    std::string text;
    for (char c : value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)) {
        if (c == '\x7f')
            text += "\\u007f";
        else
            text += c;
    }
    const char* kind = value.is_boolean()  ? "the boolean "
                       : value.is_number() ? "the number "
                       : value.is_array()  ? "the array "
                                           : "the object ";
    if (text.size() <= ZOKLogText::kMaxShownBytes)
        return kind + text;
    return kind + text.substr(0, ZOKLogText::kMaxShownBytes) + "... (" + std::to_string(text.size()) + " bytes)";
}

// An address value of the file or the command line, in the strict dotted
// form; anything else is refused with the option or key and the value.
bool readAddress(const std::string& text, const std::string& what, IPv4Address& out, std::string& error) {
    IPv4Address parsed;
    switch (IPv4Address::parseStrict(text, parsed)) {
    case IPv4Address::ParseResult::Ok: out = parsed; return true;
    case IPv4Address::ParseResult::OutOfRange:
        error = what + ": " + ZOKLogText::Quote(text) + " is no IPv4 address (a number is above 255)";
        return false;
    case IPv4Address::ParseResult::Malformed: break;
    }
    error = what + ": " + ZOKLogText::Quote(text) + " is no IPv4 address (four numbers 0 to 255 joined by dots)";
    return false;
}

// The ranges no tunnel network can lie in, and why.
struct UnusableRange {
    uint32_t first;   // first address, first octet in the top byte
    uint32_t prefix;  // length of the range's prefix
    const char* what;
};
constexpr UnusableRange kUnusableRanges[] = {
    {0x00000000u, 8, "0.0.0.0/8, \"this network\", which stands for a host that has no address yet"},
    {0x7F000000u, 8, "127.0.0.0/8, the loopback range, which never leaves this machine"},
    {0xE0000000u, 4, "224.0.0.0/4, the multicast range, whose addresses name groups, not hosts"},
    {0xF0000000u, 4, "240.0.0.0/4, the reserved range (255.255.255.255 is the broadcast address)"},
};

// The first tunnel network: an address, and one outside the ranges above.
bool readTunnelBase(const std::string& text, const std::string& what, IPv4Address& out, std::string& error) {
    IPv4Address parsed;
    if (!readAddress(text, what, parsed, error))
        return false;
    for (const UnusableRange& range : kUnusableRanges) {
        if ((parsed.toHostOrder() ^ range.first) >> (32 - range.prefix) == 0) {
            error =
                what + ": " + ZOKLogText::Quote(text) + " lies in " + range.what + ": no tunnel network can lie there";
            return false;
        }
    }
    out = parsed;
    return true;
}

// A whole decimal number of the positional form ("15000", not "15x").
bool isDecimal(const std::string& text) {
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// A decimal number of the positional form that stringToInt reads whole: one
// past its range would be read as 0.
bool fitsInt(const std::string& text) { return isDecimal(text) && std::stoll(text) <= std::numeric_limits<int>::max(); }

std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every spelling of a protocol and of a mode; `positional`: of the
// positional form only.
struct ProtocolWord {
    const char* word;
    ChannelProtocol protocol;
};
constexpr ProtocolWord kProtocolWords[] = {
    {"tcp", ChannelProtocol::TCP},
    {"hxr5", ChannelProtocol::MAILBOX},
    {"mb", ChannelProtocol::MAILBOX},
    {"mailbox", ChannelProtocol::MAILBOX},
};
struct ModeWord {
    const char* word;
    AppMode mode;
    bool positional;
};
constexpr ModeWord kModeWords[] = {
    {"server", AppMode::SERVER, false}, {"srv", AppMode::SERVER, true}, {"0", AppMode::SERVER, true},
    {"client", AppMode::CLIENT, false}, {"1", AppMode::CLIENT, true},
};

bool isPort(int64_t port) { return port >= 1 && port <= 65535; }

// A subnet mask: an address whose one bits all come before its zero bits.
bool readMask(const std::string& text, const std::string& what, IPv4Address& out, std::string& error) {
    IPv4Address parsed;
    if (!readAddress(text, what, parsed, error))
        return false;
    const uint32_t zeros = ~parsed.toHostOrder();
    if ((zeros & (zeros + 1)) != 0) {
        error = what + ": " + ZOKLogText::Quote(text) +
                " is no subnet mask (its one bits must come first, as in 255.255.255.252 for a /30)";
        return false;
    }
    uint32_t prefix = 0;
    for (uint32_t bits = parsed.toHostOrder(); bits != 0; bits <<= 1)
        ++prefix;
    const std::string range = "give one of /" + std::to_string(QuillorSettings::kMinMaskPrefix) + " (255.0.0.0) to /" +
                              std::to_string(QuillorSettings::kMaxMaskPrefix) + " (255.255.255.252)";
    if (prefix > QuillorSettings::kMaxMaskPrefix) {
        error = what + ": " + ZOKLogText::Quote(text) + " (/" + std::to_string(prefix) +
                ") leaves no room for a tunnel's two addresses beside its network and broadcast address: " + range;
        return false;
    }
    if (prefix < QuillorSettings::kMinMaskPrefix) {
        error = what + ": " + ZOKLogText::Quote(text) + " (/" + std::to_string(prefix) + ") takes over " +
                (prefix == 0 ? std::string("the whole address space")
                             : "1/" + std::to_string(1u << prefix) + " of the whole address space") +
                " for each tunnel: " + range;
        return false;
    }
    out = parsed;
    return true;
}

}  // namespace

std::string protocolName(ChannelProtocol protocol) {
    switch (protocol) {
    case ChannelProtocol::TCP: return "TCP";
    case ChannelProtocol::MAILBOX: return "MAILBOX";
    default: return "INVALID";
    }
}

std::optional<ChannelProtocol> protocolNamed(const std::string& word, bool positional) {
    const std::string w = positional ? lowered(word) : word;
    for (const ProtocolWord& p : kProtocolWords)
        if (w == p.word)
            return p.protocol;
    return std::nullopt;
}

std::optional<AppMode> modeNamed(const std::string& word, bool positional) {
    const std::string w = positional ? lowered(word) : word;
    for (const ModeWord& m : kModeWords)
        if (w == m.word && (positional || !m.positional))
            return m.mode;
    return std::nullopt;
}

QuillorSettings::QuillorSettings()
    : protocol(ChannelProtocol::MAILBOX),
      mode(AppMode::SERVER),
      connections(1),
      mailboxOffset(kMailboxOffset),
      mailboxTimeoutMs(250),
      mailboxDelayUs(0),
      tcpBasePort(15000),
      channelPort(15000),
      runAsService(false),
      showStats(false),
      baseTunnelIp("100.127.254.0"),
      serverAddress(),
      subnetMask("255.255.255.252") {}

bool QuillorSettings::loadConfigFile(const std::string& requested, std::string& error) {
    error.clear();
    std::string path = requested;
    if (path.empty()) {
        Logger::log(LogLevel::Info, "No config file path specified. Trying %s...", kConfigFileName);
        path = kConfigFileName;
    }
    std::string lookedFor;
    std::string stop;
    path = findConfigFile(path, lookedFor, stop);
    if (!stop.empty()) {
        // A name that is there but leads nowhere is no missing file, and a
        // path that names no file cannot be looked for by its file name.
        error = "Config file " + stop;
        return false;
    }
    if (path.empty()) {
        // Only the default file is optional: a file named with -c must be
        // there, or beside the executable by its file name.
        if (!requested.empty())
            error = "Config file " + ZOKLogText::Escape(requested) + " not found (nor " +
                    ZOKLogText::Escape(lookedFor) + ")";
        return false;
    }
    // A named file that is not there is read by its name beside the
    // executable: whoever named it must know which file steers this run.
    if (!requested.empty() && path != requested)
        Logger::log(LogLevel::Warn, "Config file %s not found: reading %s beside the executable instead",
                    ZOKLogText::Escape(requested).c_str(), ZOKLogText::Escape(path).c_str());
    // From here on `path` is the file's path as the log and the messages
    // show it (it may hold anything the command line gave); `file` is read.
    const std::string file = path;
    path = ZOKLogText::Escape(file);

    // Only a regular file of a sane size is read: a fifo would hold up the
    // start (with the lock held) for ever, a huge file cost its size in
    // memory. And only one that no other user can have written: the file
    // steers what a root quillor does (service mode, addresses, the folder it
    // writes its unit to), and the working folder may be anybody's.
    std::string text;
    std::string reason;
    if (!DaemonSystem::readTrustedFile(file, kMaxConfigFileBytes, text, reason)) {
        error = "Config file " + path + " " + reason;
        return false;
    }
    // The reader takes a NUL for the end of its input, and would run with
    // a file that goes on past it.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        error = "Config file " + path + " is not valid JSON: a NUL byte at offset " + std::to_string(nul);
        return false;
    }
    // The reader keeps the last of a key given twice; that the others are
    // not taken is said (each key once, in the order they first come twice).
    std::set<std::string> keys;
    std::set<std::string> repeated;
    std::vector<std::string> twice;
    const auto noteKey = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1) {
            std::string key = parsed.get<std::string>();
            if (!keys.insert(key).second && repeated.insert(key).second)
                twice.push_back(std::move(key));
        }
        return true;
    };
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text, noteKey, true, false);
    } catch (const std::exception& e) {
        // The reader's text quotes the token it read last, which may be a
        // value of any length and holds the file's bytes as they are (those
        // that are no UTF-8 among them).
        error =
            "Config file " + path + " is not valid JSON: " + ZOKLogText::Escape(e.what(), ZOKLogText::kMaxShownBytes);
        return false;
    }
    Logger::log(LogLevel::Info, "Loaded quillor config file: %s", path.c_str());
    if (!document.is_object()) {
        error = "Config file " + path + ": the top level must be a JSON object, not " + givenValue(document);
        return false;
    }
    for (const std::string& key : twice)
        Logger::log(LogLevel::Warn, "Config file %s: key %s given more than once: only its last value is taken",
                    path.c_str(), ZOKLogText::Quote(key).c_str());
    static const char* const kKeys[] = {"baseTunnelIp", "subnetMask", "runAsService", "serviceUnitFolder",
                                        "tcpBasePort"};
    for (const auto& item : document.items())
        if (std::find(std::begin(kKeys), std::end(kKeys), item.key()) == std::end(kKeys))
            Logger::log(LogLevel::Warn, "Config file %s: unknown key %s ignored", path.c_str(),
                        ZOKLogText::Quote(item.key()).c_str());

    // The key, what it takes and what it was given.
    auto wrongType = [&](const char* key, const char* expected) {
        error = "Config file " + path + ": \"" + key + "\" must be " + expected + ", not " + givenValue(document[key]);
        return false;
    };
    for (const char* key : {"baseTunnelIp", "subnetMask"}) {
        if (!document.contains(key))
            continue;
        const nlohmann::json& value = document[key];
        if (!value.is_string())
            return wrongType(key, "a string");
        const bool isMask = std::string(key) == "subnetMask";
        IPv4Address& field = isMask ? subnetMask : baseTunnelIp;
        const std::string what = "Config file " + path + ": \"" + key + "\"";
        if (!(isMask ? readMask : readTunnelBase)(value.get<std::string>(), what, field, error))
            return false;
        Logger::log(LogLevel::Info, "QuillorSettings::loadConfigFile: %s=%s", key, field.toString().c_str());
    }
    if (document.contains("runAsService")) {
        const nlohmann::json& value = document["runAsService"];
        if (!value.is_boolean())
            return wrongType("runAsService", "true or false");
        runAsService = value.get<bool>();
        Logger::log(LogLevel::Info, "QuillorSettings::loadConfigFile: %s=%c", "runAsService", runAsService ? 'Y' : 'N');
    }
    if (document.contains("serviceUnitFolder")) {
        const nlohmann::json& value = document["serviceUnitFolder"];
        if (!value.is_string())
            return wrongType("serviceUnitFolder", "a string");
        serviceUnitFolder = value.get<std::string>();
        Logger::log(LogLevel::Info, "QuillorSettings::loadConfigFile: %s=%s", "serviceUnitFolder",
                    ZOKLogText::Quote(serviceUnitFolder).c_str());
    }
    if (document.contains("tcpBasePort")) {
        const nlohmann::json& value = document["tcpBasePort"];
        if (value.is_boolean()) {
            tcpBasePort = value.get<bool>() ? 1 : 0;
        } else if (value.is_number()) {
            const double number = std::trunc(value.get<double>());
            if (!isPort(static_cast<int64_t>(std::clamp(number, -1.0, 65536.0)))) {
                error = "Config file " + path + ": \"tcpBasePort\" " + value.dump() + " is outside 1..65535";
                return false;
            }
            tcpBasePort = static_cast<int32_t>(number);
        } else {
            return wrongType("tcpBasePort", "a number");
        }
        if (!isPort(tcpBasePort)) {
            error = "Config file " + path + ": \"tcpBasePort\" " + value.dump() + " is outside 1..65535";
            return false;
        }
        // The file's form takes these, as it always has; that they are not
        // the port written is said.
        if (value.is_boolean() || !value.is_number_integer())
            Logger::log(LogLevel::Warn, "Config file %s: \"tcpBasePort\" %s is no whole port number: taken as %d",
                        path.c_str(), value.dump().c_str(), static_cast<int>(tcpBasePort));
        Logger::log(LogLevel::Info, "QuillorSettings::loadConfigFile: %s=%s", "tcpBasePort",
                    std::to_string(tcpBasePort).c_str());
    }
    return true;
}

QuillorSettings QuillorSettings::channelSettings(int32_t port, const std::string& card) const {
    QuillorSettings channel;
    channel.protocol = protocol;
    channel.mode = mode;
    if (protocol == ChannelProtocol::MAILBOX) {
        channel.cardId = card;
        channel.mailboxOffset = kMailboxOffset;
        channel.subnetMask = subnetMask;
        // The time-out the user gave reaches the card's channel.
        channel.mailboxTimeoutMs = mailboxTimeoutMs;
    } else {
        channel.channelPort = port;
        if (mode == AppMode::CLIENT)
            channel.serverAddress = serverAddress;
    }
    return channel;
}

std::string QuillorSettings::validate() const {
    const std::string port = "Base port " + std::to_string(tcpBasePort) + " (-p, --port or \"tcpBasePort\")";
    if (!isPort(tcpBasePort))
        return port + " is outside 1..65535";
    if (mode == AppMode::SERVER && protocol == ChannelProtocol::TCP && connections > 0 &&
        !isPort(static_cast<int64_t>(tcpBasePort) + connections - 1))
        return port + " with " + std::to_string(connections) +
               " connections (-n, --connections) counts past port 65535";
    return "";
}

bool applyPositionalArgs(QuillorSettings& settings, int argc, const char* const* argv, std::string& error) {
    error.clear();
    if (argc < 4 || argv == nullptr)
        return false;
    for (int i = 0; i < argc; ++i)
        if (argv[i] == nullptr || argv[i][0] == '-')
            return false;

    const std::optional<AppMode> mode = modeNamed(argv[2], true);
    if (!mode) {
        error = "Mode " + ZOKLogText::Quote(argv[2]) + " is unknown (server, srv or 0; client or 1)";
        return false;
    }
    const AppMode appMode = *mode;
    // The server form is three words, the client form three or four.
    const int words = appMode == AppMode::SERVER ? 4 : 5;
    if (argc > words) {
        error = "Unexpected argument " + ZOKLogText::Quote(argv[words]) + " after the positional form";
        return false;
    }
    settings.mode = appMode;
    const std::optional<ChannelProtocol> protocol = protocolNamed(argv[1], true);
    if (!protocol) {
        settings.protocol = ChannelProtocol::INVALID;
        error = "Protocol " + ZOKLogText::Quote(argv[1]) + " is unknown (tcp, hxr5, mb or mailbox)";
        return false;
    }
    settings.protocol = *protocol;
    if (appMode == AppMode::SERVER) {
        if (!isDecimal(argv[3])) {
            error = "Number of connections " + ZOKLogText::Quote(argv[3]) + " is not a number";
            return false;
        }
        if (!fitsInt(argv[3])) {
            error = "Number of connections " + ZOKLogText::Quote(argv[3]) + " is out of range";
            return false;
        }
        settings.connections = static_cast<uint32_t>(stringToInt(argv[3]));
    } else {
        if (!readAddress(argv[3], "Server address", settings.serverAddress, error))
            return false;
        // The port is optional: without it the base port stays as it was.
        if (argc > 4) {
            if (!isDecimal(argv[4])) {
                error = "Base port " + ZOKLogText::Quote(argv[4]) + " is not a number";
                return false;
            }
            const int port = fitsInt(argv[4]) ? stringToInt(argv[4]) : 0;
            if (!isPort(port)) {
                error = "Base port " + ZOKLogText::Quote(argv[4]) + " is outside 1..65535";
                return false;
            }
            settings.tcpBasePort = port;
        }
    }
    Logger::log(LogLevel::Info, "Using old style (positional) args");
    return true;
}

int stringToInt(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::invalid_argument&) {
        std::cerr << "Invalid argument: "
                  << "invalid stoi argument" << std::endl;
    } catch (const std::out_of_range&) {
        std::cerr << "Out of range: "
                  << "stoi argument out of range" << std::endl;
    }
    return 0;
}

namespace {

// A number option: base 0 (decimal, 0x hexadecimal, leading-zero octal).
// Text that is not wholly such a number, and a value past 32 bits, are
// refused rather than read as 0 or cut to their low bits.
bool readNumber(const ZOKCommandLineParser& parser, const char* name, uint32_t& out, std::string& error) {
    const std::string text = parser.GetValue(name).AsString();
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || end == nullptr || *end != '\0') {
        error = std::string("--") + name + ": " + ZOKLogText::Quote(text) + " is not a number";
        return false;
    }
    if (errno == ERANGE || value > std::numeric_limits<uint32_t>::max()) {
        error = std::string("--") + name + ": " + ZOKLogText::Quote(text) + " is out of range";
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// A number option that must lie within low..high.
bool readBounded(const ZOKCommandLineParser& parser, const char* name, uint32_t low, uint32_t high, uint32_t& out,
                 std::string& error, const char* unit = "") {
    uint32_t value = 0;
    if (!readNumber(parser, name, value, error))
        return false;
    if (value < low || value > high) {
        error = std::string("--") + name + ": " + ZOKLogText::Quote(parser.GetValue(name).AsString()) + " is outside " +
                std::to_string(low) + ".." + std::to_string(high) + unit;
        return false;
    }
    out = value;
    return true;
}

}  // namespace

bool applyOptions(QuillorSettings& settings, const ZOKCommandLineParser& parser, std::string& error) {
    error.clear();
    bool given = false;
    auto isSet = [&](const char* name) {
        const bool set = parser.IsSet(name);
        given = given || set;
        return set;
    };
    auto text = [&](const char* name) { return parser.GetValue(name).AsString(); };

    if (isSet("mode")) {
        const std::string word = text("mode");
        const std::optional<AppMode> mode = modeNamed(word, false);
        if (!mode) {
            error = "--mode: " + ZOKLogText::Quote(word) + " is neither server nor client";
            return false;
        }
        settings.mode = *mode;
        if (settings.mode == AppMode::CLIENT) {
            const std::string address = text("address");
            if (address.empty() || address == "0.0.0.0") {
                error = "Client mode needs the address of the quillor server (-a, --address)";
                if (!address.empty())
                    error += ", not " + ZOKLogText::Quote(address);
                return false;
            }
            if (!readAddress(address, "--address", settings.serverAddress, error))
                return false;
        }
    }
    if (isSet("protocol")) {
        // The named option takes the spellings of the positional form too
        // ("mb", "mailbox"); anything else is refused, not taken for TCP.
        const std::string word = text("protocol");
        const std::optional<ChannelProtocol> protocol = protocolNamed(word, false);
        if (!protocol) {
            error = "--protocol: " + ZOKLogText::Quote(word) + " is neither tcp nor hxr5";
            return false;
        }
        settings.protocol = *protocol;
    }
    if (isSet("port")) {
        uint32_t port = 0;
        if (!readBounded(parser, "port", 1, 65535, port, error))
            return false;
        settings.tcpBasePort = static_cast<int32_t>(port);
    }
    if (isSet("connections") && !readNumber(parser, "connections", settings.connections, error))
        return false;
    if (isSet("service")) {
        const std::string value = text("service");
        if (value == "0" || value == "off" || value == "false" || value == "no") {
            Logger::log(LogLevel::Info, "Disable run-as-service");
            settings.runAsService = false;
        } else {
            settings.runAsService = true;
        }
    }
    if (isSet("tunnel-ip") && !readTunnelBase(text("tunnel-ip"), "--tunnel-ip", settings.baseTunnelIp, error))
        return false;
    if (isSet("subnet-mask") && !readMask(text("subnet-mask"), "--subnet-mask", settings.subnetMask, error))
        return false;
    if (isSet("mailbox-timeout") && !readBounded(parser, "mailbox-timeout", 1, QuillorSettings::kMaxMailboxTimeoutMs,
                                                 settings.mailboxTimeoutMs, error, " (milliseconds)"))
        return false;
    if (isSet("stats"))
        settings.showStats = true;
    if (given)
        Logger::log(LogLevel::Info, "Using new style args parser");
    return true;
}
