// SystemdUnit: the text forms systemd needs for a service record: the unit
// name derived from a service's name, the unit file, the quoting of the
// program path in ExecStart=, and the notification datagram for a status
// report. Pure functions of their arguments.
#pragma once

#include <string>

#include "service_manager_if.h"

class SystemdUnit {
public:
    // "ZOK Tunnel Service" -> "zok-tunnel-service.service": lower case, every
    // run of other characters than letters and digits one '-', none at the
    // ends. False when nothing is left.
    static bool unitName(const std::string& serviceName, std::string& unit, std::string& error);

    // The program path as one quoted ExecStart= word: backslash and double
    // quote escaped, '%' doubled ('$' is taken literally in the program path). False for a path that is not
    // absolute or holds control characters.
    static bool quoteExecPath(const std::string& path, std::string& quoted, std::string& error);

    // The unit file of a notify-type service that runs the program without
    // arguments and stops on SIGTERM. A unit is installed, never enabled here.
    static bool unitText(const ServiceConfig& config, std::string& text, std::string& error);

    // The notification for a status report: READY=1 on running, STOPPING=1
    // on stop pending, and STATUS= with the state's name.
    static std::string notifyMessage(const ServiceStatus& status);
};
