/*
 * Turns a service record into the strings systemd reads and keeps nothing between calls. unitText
 * does the main work: it sends the program path through quoteExecPath and the description through
 * escapeSpecifiers, then sets both into a fixed template. unitName and notifyMessage stand alone.
 * The functions that can fail return false with a reason in error and write their result only on
 * success.
 */
#include "systemd_unit.h"

namespace {

bool hasControlCharacter(const std::string& text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and count as below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// Specifiers expand '%' in most unit settings.
std::string escapeSpecifiers(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += '%';
        out += c;
    }
    return out;
}

}  // namespace

bool SystemdUnit::unitName(const std::string& serviceName, std::string& unit, std::string& error) {
    std::string base;
    bool pendingDash = false;
    for (unsigned char c : serviceName) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            // The dash is only owed here and written once another letter or digit follows, so runs
            // at either end vanish: "  a//b  " gives "a", then "a-b", and the last owed dash is
            // dropped.
            pendingDash = !base.empty();
            continue;
        }
        if (pendingDash)
            base += '-';
        pendingDash = false;
        base += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // systemd refuses unit names above 255 characters.
    if (base.empty() || base.size() > 255 - 8) {
        // The 8 is the length of ".service", which leaves 247 characters for the base.
        error = "no valid systemd unit name can be made from the service name \"" + serviceName + "\"";
        return false;
    }
    unit = base + ".service";
    return true;
}

bool SystemdUnit::quoteExecPath(const std::string& path, std::string& quoted, std::string& error) {
    if (path.empty() || path[0] != '/') {
        error = "the program path \"" + path + "\" is not absolute";
        return false;
    }
    if (hasControlCharacter(path)) {
        error = "the program path holds control characters";
        return false;
    }
    std::string out = "\"";
    for (char c : path) {
        // The path /opt/100%/a"b comes out as "/opt/100%%/a\"b" with the outer quotes included.
        if (c == '\\' || c == '"')
            out += '\\';
        else if (c == '%')
            out += c;  // specifiers; the program path itself sees no $ expansion
        out += c;
    }
    out += '"';
    quoted = out;
    return true;
}

bool SystemdUnit::unitText(const ServiceConfig& config, std::string& text, std::string& error) {
    std::string exec;
    if (!quoteExecPath(config.binaryPath, exec, error))
        return false;
    // A line break in the name would end the Description line and let the rest be read as a
    // setting of its own.
    if (hasControlCharacter(config.displayName)) {
        error = "the display name holds control characters";
        return false;
    }
    const std::string description = escapeSpecifiers(config.displayName.empty() ? config.name : config.displayName);
    text =
        "# Installed by the program below with \"--service install\"; remove it with \"--service uninstall\".\n"
        "[Unit]\n"
        "Description=" +
        description +
        "\n"
        "After=network.target\n"
        "\n"
        "[Service]\n"
        "Type=notify\n"
        "NotifyAccess=main\n"
        "ExecStart=" +
        exec +
        "\n"
        "KillSignal=SIGTERM\n"
        "TimeoutStopSec=30\n"
        "\n"
        "[Install]\n"
        "WantedBy=multi-user.target\n";
    return true;
}

std::string SystemdUnit::notifyMessage(const ServiceStatus& status) {
    // Under Type=notify systemd counts the unit as started only after READY=1, so that line goes
    // out with Running alone; a pending start sends just its STATUS line.
    std::string message;
    if (status.currentState == ServiceState::Running)
        message = "READY=1\n";
    else if (status.currentState == ServiceState::StopPending)
        message = "STOPPING=1\n";
    return message + "STATUS=" + serviceStateName(status.currentState);
}
