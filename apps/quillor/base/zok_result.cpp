/*
 * Turns result codes into text through a table indexed by their value.
 */
#include "zok_result.h"

#include <array>

namespace {

// Order and count must match the enumerators: a missing text would leave a null pointer, from
// which no std::string may be built.
constexpr std::array<const char*, 16> kResultTexts = {
    "Ok",          "Error",         "Null",           "InvalidArgument", "InvalidSize", "OutOfBounds",
    "OutOfMemory", "NotConfigured", "NotImplemented", "NotFound",        "TryAgain",    "TimedOut",
    "IoError",     "NetworkError",  "HardwareError",  "PermissionError",
};

}  // namespace

std::string ZOKResultToString(ZOKResult value) {
    const int result = static_cast<int>(value);
    if (result < 0 || result >= static_cast<int>(kResultTexts.size()))
        return "Undefined";
    return kResultTexts[static_cast<size_t>(result)];
}
