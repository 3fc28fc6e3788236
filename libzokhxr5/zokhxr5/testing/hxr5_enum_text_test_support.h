// Test helper: checks a to-text function (value, forDisplay) against a table
// of expected display texts and enumerator names. For unit tests only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

struct HXR5TextCase {
    uint32_t value;
    const char* display;
    const char* name;
};

using HXR5ToText = std::function<std::string(uint32_t, bool)>;

// Wraps a to-text function of any enumeration so it takes a plain number.
template <typename E>
HXR5ToText HXR5WrapToText(std::string (*fn)(E, bool)) {
    return [fn](uint32_t v, bool forDisplay) { return fn(static_cast<E>(v), forDisplay); };
}

inline void HXR5ExpectTexts(const char* what, const HXR5ToText& fn, std::initializer_list<HXR5TextCase> cases) {
    for (const HXR5TextCase& c : cases) {
        EXPECT_EQ(fn(c.value, true), c.display) << what << " " << c.value;
        EXPECT_EQ(fn(c.value, false), c.name) << what << " " << c.value;
    }
}
