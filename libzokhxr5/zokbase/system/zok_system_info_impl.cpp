/*
 * Composes the texts for model, firmware and memory from raw facts, by static rules that use only
 * their arguments and none of the object's tables.
 */
#include "zok_system_info_impl.h"

#include <array>

namespace {

struct MemoryUnit {
    const char* name;
    uint64_t divisor;
};

// Indexed by the memory unit number, 0 to 3, so the order is fixed.
const std::array<MemoryUnit, 4> kMemoryUnits = {{
    {"B", 1},
    {"KB", 1024},
    {"MB", 1024 * 1024},
    {"GB", 1024 * 1024 * 1024},
}};

// Appends separator, then next, each step only when the text so far is not empty.
void Continue(std::string& text, const char* separator, const std::string& next) {
    // Looks at the text so far, not at next: "Vendor" with an empty version and date becomes
    // "Vendor , ".
    if (!text.empty())
        text += separator;
    text += next;
}

}  // namespace

std::string ZOKSystemInfoImpl::JoinSystemModel(const std::string& manufacturer, const std::string& product,
                                               const std::string& family) {
    std::string text = manufacturer;
    Continue(text, " ", product);
    Continue(text, " (", family);
    // An empty family still leaves its brackets, as in "Maker Box ()".
    if (!text.empty())
        text += ")";
    return text;
}

std::string ZOKSystemInfoImpl::JoinBios(const std::string& vendor, const std::string& version,
                                        const std::string& date) {
    std::string text = vendor;
    Continue(text, " ", version);
    Continue(text, ", ", date);
    return text;
}

std::string ZOKSystemInfoImpl::MemoryText(uint64_t bytes, int32_t memoryUnit) {
    // The range check also guards the index; numbers outside 1 to 3 count bytes.
    const MemoryUnit& unit =
        (memoryUnit >= 1 && memoryUnit <= 3) ? kMemoryUnits[static_cast<size_t>(memoryUnit)] : kMemoryUnits[0];
    const double amount = static_cast<double>(bytes) / static_cast<double>(unit.divisor);
    // The cast truncates: 2047 bytes in KB are 1.999 and read "1 KB".
    return std::to_string(static_cast<uint64_t>(amount)) + " " + unit.name;
}
