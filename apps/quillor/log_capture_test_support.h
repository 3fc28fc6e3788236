// logOf: the console log lines written while a piece of work runs, at the
// daemon's default threshold (info to fatal) and without colour codes; the
// logger's settings and standard output are put back afterwards. Tests only,
// from one thread.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

#include "logger.h"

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
