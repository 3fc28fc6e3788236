/*
 * Turns a service state into readable text for messages.
 */
#include "service_manager_if.h"

const char* serviceStateName(ServiceState state) {
    static const char* const kNames[] = {"Stopped",          "Start pending", "Stop pending", "Running",
                                         "Continue pending", "Pause pending", "Paused"};
    const uint32_t index = static_cast<uint32_t>(state);
    if (index < 1 || index > 7)
        return "Unknown";
    // States count from 1: Running, 4, reads kNames[3].
    return kNames[index - 1];
}
