// ZOKResult: the result of every channel, mailbox, adapter and message
// handler operation of the daemon. Zero is success; the texts are the
// enumerators' names.
#pragma once

#include <string>

enum class ZOKResult : int {
    Ok = 0,
    Error = 1,
    Null = 2,
    InvalidArgument = 3,
    InvalidSize = 4,
    OutOfBounds = 5,
    OutOfMemory = 6,
    NotConfigured = 7,
    NotImplemented = 8,
    NotFound = 9,
    TryAgain = 10,
    TimedOut = 11,
    IoError = 12,
    NetworkError = 13,
    HardwareError = 14,
    PermissionError = 15,
};

// The result's name, "Undefined" for a value that is no result.
std::string ZOKResultToString(ZOKResult result);
