// Logger: the daemon's own log. Every line at or below the threshold gets a
// local timestamp and a level tag and goes to one backend: the console, the
// shared-memory debug log, or the system log. Safe to call from any thread.
// A run of more than twenty lines of one format collapses into one summary,
// and so does a warning or error line that keeps coming back in a cycle of a
// few formats (a tunnel that fails the same way again and again); a warning
// or error of a kind not seen lately is always written, and so is every
// other line that is not a repeat of the one before.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

enum class LogLevel : int32_t {
    Info = 0,
    Warn = 1,
    Error = 2,
    Fatal = 3,
    Debug = 4,  // never written
    Pass = 5,
    Fail = 6,
    Trace = 7,
    Off = 8,  // as a threshold: nothing is written
};

class Logger {
public:
    // Backend numbers as the command line names them.
    static constexpr int32_t kConsole = 0;
    static constexpr int32_t kDebugLog = 1;
    static constexpr int32_t kSystemLog = 2;
    // Summary line after this many repeats of one format.
    static constexpr uint32_t kRepeatLimit = 20;
    // Formats of warning and error lines remembered for the cycle filter.
    static constexpr size_t kCycleFormats = 8;
    // A remembered format not seen for this long counts as new again, seconds.
    static constexpr int64_t kCycleGapSeconds = 30;
    // Source line of every report in the debug log (with this file's name).
    static constexpr int32_t kReportLine = 363;

    static void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Stores the backend; opening the debug log may fail (false).
    static bool init(int32_t backend);
    static bool close();
    static void setLevel(LogLevel threshold);
    static LogLevel getLevel();
    static void setRepeatFilter(bool on);
    static bool getRepeatFilter();
    // Whether the console's level tags carry colour codes. Init of the
    // console decides it from standard output (a terminal only); tests may
    // set it.
    static void setColour(bool on);
    static bool getColour();

    // While on, the messages of error and fatal lines are kept (at most
    // kKeptErrors, the first ones), whatever the threshold, the backend and
    // the repeat filter: start-up keeps them until the application runs, so
    // that a start that fails can give its reasons on standard error too.
    // Turning it on forgets what was kept before.
    static constexpr size_t kKeptErrors = 16;
    static void keepErrors(bool on);
    static bool keepingErrors();
    static std::vector<std::string> keptErrors();

    // Local time as "YYYY/MM/DD HH:MM:SS.uuuuuu".
    static std::string formatTimestamp();
    // printf formatting into a string; a format error gives "".
    static std::string formatMessage(const char* format, va_list args);

private:
    // True when this call, with `format`, repeats the previous format or a
    // warning or error format of the current cycle; may fill `output` with
    // the one summary line to write instead.
    static bool isRepeat(std::string& output, const char* format, LogLevel level, const std::string& message);
    static void write(LogLevel level, const std::string& text);
};
