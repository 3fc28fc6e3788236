/*
 * Checks the status texts in both directions: a sample of codes from both numeric ranges must give
 * their short text and name, and numbers outside the codes must give the marker text in either
 * form.
 */
#include "zok_status.h"

#include <gtest/gtest.h>

namespace {

struct StatusCase {
    int32_t value;
    const char* compact;
    const char* name;
};

TEST(ZOKStatusToString, GivesShortTextAndEnumeratorName) {
    const StatusCase cases[] = {
        {1, "True", "ZOK_STATUS_TRUE"},
        {0, "Success", "ZOK_STATUS_SUCCESS"},
        {-17, "Misaligned", "ZOK_STATUS_ALIGN"},
        {-7, "Not Open", "ZOK_STATUS_OPEN"},
        {-21, "Not Found", "ZOK_STATUS_NOT_FOUND"},
        {-100, "No Buffer", "ZOK_STATUS_NOBUFFER"},
        {-107, "Uninitialized", "ZOK_STATUS_NOTINITIALIZED"},
        {-110, "Power Cycle", "ZOK_STATUS_POWER_CYCLE"},
    };
    for (const StatusCase& c : cases) {
        ZOKStatus s = static_cast<ZOKStatus>(c.value);
        EXPECT_EQ(ZOKStatusToString(s, true), c.compact) << c.value;
        EXPECT_EQ(ZOKStatusToString(s, false), c.name) << c.value;
        // Leaving out the flag must give the name, the same as passing false.
        EXPECT_EQ(ZOKStatusToString(s), c.name) << c.value;
    }
}

TEST(ZOKStatusToString, ValuesThatAreNotCodesAreBad) {
    // Mostly the edges of the code ranges: 2 lies just above them, -22 and -99 bound the gap, -111
    // lies just below.
    for (int32_t v : {-22, -99, 2, -111, 1000, INT32_MIN}) {
        ZOKStatus s = static_cast<ZOKStatus>(v);
        EXPECT_EQ(ZOKStatusToString(s, true), "<bad ZOKStatus>") << v;
        EXPECT_EQ(ZOKStatusToString(s, false), "<bad ZOKStatus>") << v;
    }
}

}  // namespace
