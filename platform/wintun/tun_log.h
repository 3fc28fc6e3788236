// TunLog: the library's messages, handed to the logger callback the caller
// set (none: dropped). Safe to use from any thread.
#pragma once

#include <string>

#include "zoktun.h"

class TunLog {
public:
    static void setCallback(WintunLoggerCallback callback);
    static void write(WintunLoggerLevel level, const std::wstring& message);
    // message followed by ": " and the text of errno value error.
    static void writeError(const std::wstring& message, int error);

    // The current time in 100-ns units since 1601-01-01 UTC.
    static uint64_t fileTimeNow();
    static std::wstring widen(const std::string& text);
};
