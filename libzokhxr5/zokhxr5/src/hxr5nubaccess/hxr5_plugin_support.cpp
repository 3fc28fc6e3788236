/*
 * Small helpers shared by the plug-in code: version and address text, system error text and
 * reporting.
 */
#include "hxr5_plugin_support.h"

#include <iostream>
#include <vector>

#include "hxr5_device_port_system.h"
#include "hxr5_hex.h"
#include "zok_debug.h"
#include "zok_string.h"
#include "zok_system_info.h"

std::string clientSDKVersionString() {
    const std::string version = HXR5GetSDKVersionString(false);
    std::vector<std::string> parts = ZOKString::Split(version.substr(0, version.find(' ')), ".");
    while (parts.size() > 3)
        parts.pop_back();
    return ZOKString::Join(parts, ".");
}

std::string systemErrorText(uint32_t error) {
    const std::string text = HXR5DevicePortSystem::ErrorText(error);
    return text.empty() ? "error " + std::to_string(error) : text;
}

// The debug log gets the text without a prefix; the console copy is optional.
void HXR5PluginReport(const char* file, int32_t line, int32_t severity, const std::string& text, bool toConsole) {
    ZOKDebug::Report(ZOK_DebugUnit_Plugins, severity, file, line, text);
    if (!toConsole)
        return;
    static constexpr const char* kPrefixes[] = {
        "## ERROR: ", "## ERROR: ", "## ERROR: ", "## ERROR: ", "## WARNING: ", "## NOTE: ", "## INFO: ", "## DEBUG: "};
    // The table covers severities 0 to 7, so 4 gives a warning; numbers outside it print as debug.
    const char* prefix = severity >= 0 && severity <= 7 ? kPrefixes[severity] : "## DEBUG: ";
    std::cout << prefix << text << std::endl;
}

std::string HXR5AddressText(const void* address) { return "0x" + HXR5Hex(reinterpret_cast<uintptr_t>(address), 16); }
