// Console log captures for tests. logOf: the lines written while a piece of
// work runs, at the daemon's default threshold (info to fatal) and without
// colour codes. LogCapture: the lines written while it lives, at a chosen
// threshold and with the repeat filter off. Both put the logger's settings and
// standard output back afterwards. Tests only, from one thread, one at a time.
// occurrencesOf counts a text in what was captured.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

#include "logger.h"

// How often `what` appears in `text` from `from` on.
inline size_t occurrencesOf(const std::string& text, const std::string& what, size_t from = 0) {
    size_t n = 0;
    for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

template <typename Work>
std::string logOf(Work work) {
    std::ostringstream captured;
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    const LogLevel level = Logger::getLevel();
    const bool colour = Logger::getColour();
    Logger::setLevel(LogLevel::Fatal);
    Logger::setColour(false);
    work();
    Logger::setLevel(level);
    Logger::setColour(colour);
    std::cout.rdbuf(saved);
    return captured.str();
}

class LogCapture {
public:
    explicit LogCapture(LogLevel level = LogLevel::Trace)
        : savedLevel(Logger::getLevel()), savedFilter(Logger::getRepeatFilter()) {
        Logger::init(Logger::kConsole);
        Logger::setLevel(level);
        Logger::setRepeatFilter(false);
        saved = std::cout.rdbuf(captured.rdbuf());
    }
    ~LogCapture() {
        std::cout.rdbuf(saved);
        Logger::setLevel(savedLevel);
        Logger::setRepeatFilter(savedFilter);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // What was written so far; cleared.
    std::string take() {
        std::string text = captured.str();
        captured.str("");
        return text;
    }

private:
    std::ostringstream captured;
    std::streambuf* saved = nullptr;
    LogLevel savedLevel;
    bool savedFilter;
};
