// Small services of the plug-in machinery: the client SDK version a plug-in
// is built for (number and text) and the text of a system error number.
// Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

// 18.0.0 build 1053: major version in the top byte, build in the low bits.
// Handed to a plug-in's "GetRegistrationInfo" and "CreateClient".
constexpr uint32_t kHXR5ClientSDKVersion = 0x1200041D;

// "v" and the first three numbers of the SDK version: "v18.0.0".
std::string clientSDKVersionString();

// The system's text of an error number, or "error <n>" when it has none.
std::string systemErrorText(uint32_t error);

// Reports a plug-in text to the debug log (unit ZOK_DebugUnit_Plugins) and,
// with toConsole, the same text on standard output behind the severity's
// prefix ("## ERROR: ", "## WARNING: ", "## NOTE: ", "## INFO: ",
// "## DEBUG: "), flushed.
void HXR5PluginReport(const char* file, int32_t line, int32_t severity, const std::string& text, bool toConsole);
#define HXR5_PLUGIN_REPORT(severity, text, toConsole) \
    HXR5PluginReport(__FILE__, __LINE__, (severity), (text), (toConsole))

// "0x" and the address in 16 upper-case hex digits.
std::string HXR5AddressText(const void* address);
