/*
 * Checks the rules that keep a dictionary and its text form interchangeable, along with key order,
 * merging and the two print layouts. Expected dictionaries are built by the same insert that is
 * under test, and whole dictionaries are compared, so stray entries show up as well as missing
 * ones.
 */
#include "hxr5_dictionary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Each insertion is checked here, because an expected dictionary that silently lost an entry could
// hide a real failure.
HXR5Dictionary Make(std::initializer_list<std::pair<const char*, const char*>> entries) {
    HXR5Dictionary d;
    for (const auto& [k, v] : entries)
        EXPECT_TRUE(d.insert(k, v)) << k;
    return d;
}

std::string Print(const HXR5Dictionary& d, bool compact) {
    std::ostringstream out;
    d.print(out, compact);
    return out.str();
}

}  // namespace

TEST(HXR5Dictionary, InsertRefusesWhatTheTextFormCannotHold) {
    HXR5Dictionary d = Make({{"a", "1"}});
    const std::pair<std::string, std::string> refused[] = {
        {"", "x"}, {"k\tey", "x"}, {"k\ney", "x"}, {"b", "li\nne"}, {"b", "t\tab"}};
    for (const auto& [key, value] : refused) {
        EXPECT_FALSE(d.insert(key, value)) << key << "=" << value;
        // Compares everything, so a refusal that still stored the new key "b" would be noticed.
        EXPECT_EQ(d, Make({{"a", "1"}}));
    }
    EXPECT_TRUE(d.insert("empty", ""));
    EXPECT_TRUE(d.insert("a", "2"));
    EXPECT_EQ(d.valueForKey("a"), "2");
    // Two, not three: the second insertion of "a" replaced its value.
    EXPECT_EQ(d.size(), 2u);
    // An absent key and an empty value read alike; hasKey tells them apart.
    EXPECT_EQ(d.valueForKey("absent"), "");
    EXPECT_TRUE(d.hasKey("empty"));
    EXPECT_FALSE(d.hasKey("absent"));
}

TEST(HXR5Dictionary, KeysSortAsUnsignedBytes) {
    // The byte 0xC3 is negative as a signed char and would then sort before "B" (0x42). Compared
    // as unsigned it comes last.
    const HXR5Dictionary d = Make({{"b", ""}, {"\xC3\xA9", ""}, {"ab", ""}, {"a", ""}, {"B", ""}});
    const std::set<std::string> keys = d.keys();
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()),
              (std::vector<std::string>{"B", "a", "ab", "b", "\xC3\xA9"}));
}

TEST(HXR5Dictionary, Deserialize) {
    struct Case {
        std::string text;
        bool result;
        HXR5Dictionary kept;
    };
    // The rows separate the result from what is kept: a final line feed or a line without a tab
    // gives false, yet the good entries stay. A repeated key is no error and its last value wins,
    // and a carriage return remains part of the value.
    const Case cases[] = {
        {"k1\tv1\nk2\tv2", true, Make({{"k1", "v1"}, {"k2", "v2"}})},
        {"k1\tv1\nk2\tv2\n", false, Make({{"k1", "v1"}, {"k2", "v2"}})},
        {"", false, {}},
        {"a\tb\tc", false, {}},
        {"\tvalue", false, {}},
        {"k\tfirst\nk\tsecond", true, Make({{"k", "second"}})},
        {"k\tv\r\nz\t1", true, Make({{"k", "v\r"}, {"z", "1"}})},
        {"k\tv\nno tab here", false, Make({{"k", "v"}})},
    };
    for (const Case& c : cases) {
        // Starts with an entry that no row expects, to show that old contents go even when the
        // text is refused.
        HXR5Dictionary d = Make({{"old", "entry"}});
        EXPECT_EQ(d.deserialize(c.text), c.result) << c.text;
        EXPECT_EQ(d, c.kept) << c.text;
    }
}

TEST(HXR5Dictionary, MergeKeepsPresentKeys) {
    HXR5Dictionary d = Make({{"a", "1"}});
    // Only "b" counts as added; "a" is present and keeps its value 1.
    EXPECT_EQ(d.merge(Make({{"a", "2"}, {"b", "3"}})), 1u);
    EXPECT_EQ(d, Make({{"a", "1"}, {"b", "3"}}));
}

TEST(HXR5Dictionary, Print) {
    EXPECT_EQ(Print(Make({{"a", "x y"}, {"b", "z"}}), true), "a='x y' b=z");
    EXPECT_EQ(Print({}, true), "");
    // Keys are right-aligned to the longest, "name", so "id" gets two leading spaces.
    EXPECT_EQ(Print(Make({{"id", "7"}, {"name", "card"}}), false), "----   ----\n  id : 7\nname : card");
    EXPECT_EQ(Print({}, false), "0 entries");
}
