// QuillorSettings: the daemon's settings record, filled at start-up in four
// layers (defaults, configuration file, positional arguments, named options)
// and then copied by value into the application, every channel and every
// tunnel manager. A plain value; the layers run once, on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ipv4_address.h"

class ZOKCommandLineParser;

enum class ChannelProtocol : int32_t {
    TCP = 0,
    MAILBOX = 1,
    INVALID = 2,
};

enum class AppMode : int32_t {
    SERVER = 0,
    CLIENT = 1,
};

// "TCP", "MAILBOX", "INVALID" for any other value.
std::string protocolName(ChannelProtocol protocol);

// The protocol or the mode a word of the command line names, from the one
// table of their spellings: "tcp"; "hxr5", "mb" and "mailbox"; "server" and
// "client". A named option takes them exactly as written; the positional
// form in any case, and for the mode also "srv" and "0" (server) and "1"
// (client). Empty when the word names none.
std::optional<ChannelProtocol> protocolNamed(const std::string& word, bool positional);
std::optional<AppMode> modeNamed(const std::string& word, bool positional);

class QuillorSettings {
public:
    static constexpr const char* kConfigFileName = "quillor-config.json";
    // A larger configuration file is refused.
    static constexpr size_t kMaxConfigFileBytes = 1024 * 1024;
    // The longest mailbox time-out taken, milliseconds: a frame that breaks
    // off holds its tunnel up for this long before the tunnel restarts.
    static constexpr uint32_t kMaxMailboxTimeoutMs = 10000;
    // Prefix lengths a subnet mask may have: a longer one leaves no room for
    // a tunnel's two addresses, a shorter one routes a large part of the
    // whole address space into each tunnel.
    static constexpr uint32_t kMinMaskPrefix = 8;
    static constexpr uint32_t kMaxMaskPrefix = 30;
    // Byte offset of the mailbox registers on a card.
    static constexpr uint32_t kMailboxOffset = 0x400000;

    QuillorSettings();

    // Reads the JSON configuration file at `path`, or "quillor-config.json"
    // when it is empty; a path that does not exist is looked for by its file
    // name beside the executable. True when a file was found and read. Only
    // the default file may be missing: a named one that is not found (or
    // whose last part is no file name to look for: empty, "." or "..", or
    // the executable's own name), a file that is not valid JSON or not an
    // object, or a key with a value of the wrong type (the message names the
    // key, what it takes and the value given) or out of range (a
    // "baseTunnelIp" in a range no tunnel network can lie in among them),
    // gives false with the file and the problem in `error`; the keys before
    // the bad one have then been applied. So does a file that another user
    // could have written (see DaemonSystem::readTrustedFile). An unknown key
    // is ignored with a warning that names it, a key given more than once
    // is taken at its last place with one, and a "tcpBasePort" that is no
    // whole number is taken as its whole part, true as 1, each with a
    // warning. Keys and values reach the log and `error` as
    // ZOKLogText::Quote shows them (escaped, in double quotes, cut after
    // 256 bytes with their length said).
    bool loadConfigFile(const std::string& path, std::string& error);

    // Empty when the merged values can be used; else what is wrong with them
    // (ports outside 1..65535, server ports counted past 65535), naming the
    // options and keys that give them.
    std::string validate() const;

    // The settings of one tunnel's channel, made from these merged ones: the
    // protocol and the role; for TCP the channel's port and, for a client,
    // the server's address; for the mailbox the card of `cardId`, its
    // registers at kMailboxOffset, and the merged time-out and subnet mask.
    // The rest keeps its defaults (a TCP tunnel is always a /30).
    QuillorSettings channelSettings(int32_t port, const std::string& cardId = {}) const;

    IPv4Address getServerAddress() const { return serverAddress; }
    IPv4Address getBaseTunnelIp() const { return baseTunnelIp; }

    ChannelProtocol protocol;
    std::string cardId;  // card id of a mailbox channel; empty elsewhere
    AppMode mode;
    uint32_t connections;       // number of TCP server channels
    uint32_t mailboxOffset;     // byte offset of the mailbox registers on the card
    uint32_t mailboxTimeoutMs;  // mailbox FIFO send and receive timeout
    uint32_t mailboxDelayUs;    // mailbox FIFO delay
    int32_t tcpBasePort;        // first server port
    int32_t channelPort;        // TCP port of one channel
    bool runAsService;
    bool showStats;                 // statistics line once a second
    std::string serviceUnitFolder;  // where service records are kept; empty: the system's folder
    IPv4Address baseTunnelIp;       // first tunnel network
    IPv4Address serverAddress;      // server a client connects to
    IPv4Address subnetMask;         // mask of every tunnel network
};

// The old-style form: protocol, mode and connections for a server; protocol,
// mode, server address and (optionally) port for a client. Acts only with at
// least three arguments after the program name and none beginning with "-";
// true when it was applied. An unknown protocol or mode, a number or an
// address that does not read as one, or a word past the form gives false
// with the reason in `error`.
bool applyPositionalArgs(QuillorSettings& settings, int argc, const char* const* argv, std::string& error);

// The named options that were given. False, with the option, the value and
// the reason in `error`, for a value it cannot honour: a mode or protocol
// outside their spellings, client mode without a usable server address, an
// address or number that does not read as one, a tunnel base in 0.0.0.0/8,
// 127.0.0.0/8, 224.0.0.0/4 or 240.0.0.0/4, a subnet mask whose one bits
// do not all come first or whose prefix is outside kMinMaskPrefix to
// kMaxMaskPrefix, a port outside 1..65535, a mailbox time-out outside
// 1..kMaxMailboxTimeoutMs, a number past 32 bits.
bool applyOptions(QuillorSettings& settings, const ZOKCommandLineParser& parser, std::string& error);

// The leading decimal integer of `text`; 0, with a line on the standard
// error stream, when there is none or it is outside 32 bits.
int stringToInt(const std::string& text);
