// HXR5EnumRow: one row of an enumeration's text table (value, enumerator
// name, display text), and the one lookup every to-text function uses.
// Tables must be sorted by value (checked at compile time by the callers).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

struct HXR5EnumRow {
    int64_t value;        // wide enough for the signed and the unsigned enumerations
    const char* name;     // enumerator name; never null
    const char* display;  // display text; "" where the value has none
};

// Builds a row whose name is the enumerator's own spelling.
#define HXR5_ENUM_ROW(enumerator, display) \
    { enumerator, #enumerator, display }

template <size_t N>
constexpr bool HXR5EnumRowsSorted(const HXR5EnumRow (&rows)[N]) {
    for (size_t i = 1; i < N; ++i) {
        if (rows[i - 1].value >= rows[i].value)
            return false;
    }
    return true;
}

// The row of a value, or null when the table has none.
template <size_t N>
const HXR5EnumRow* HXR5FindEnumRow(const HXR5EnumRow (&rows)[N], int64_t value) {
    const HXR5EnumRow* end = rows + N;
    const HXR5EnumRow* it =
        std::lower_bound(rows, end, value, [](const HXR5EnumRow& r, int64_t v) { return r.value < v; });
    return (it != end && it->value == value) ? it : nullptr;
}

// The display text (forDisplay) or the enumerator name; "" without a row.
template <size_t N>
std::string HXR5EnumRowText(const HXR5EnumRow (&rows)[N], int64_t value, bool forDisplay) {
    const HXR5EnumRow* row = HXR5FindEnumRow(rows, value);
    if (row == nullptr)
        return std::string();
    return forDisplay ? row->display : row->name;
}
