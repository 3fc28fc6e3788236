// HXR5NumberSet: a fixed-size bit set of small numbers (device rows, enumeration
// values) that the capability tables build at compile time from their list texts
// ("0-7, 9, 12", "D2-D4, D9", "all but D12", "none"). Lookups are one shift.
// Parse is consteval: a malformed text stops the build instead of giving a wrong answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

template <size_t N>
class HXR5NumberSet {
public:
    constexpr HXR5NumberSet() = default;

    // Parses a comma-separated list of numbers and ranges "a-b"; each number may
    // carry a 'D' prefix (device rows). "none" is the empty set; "all" is
    // [allFirst, allLast] and "all but <list>" that range without the list.
    static constexpr HXR5NumberSet Parse(std::string_view text, uint32_t allFirst = 0, uint32_t allLast = N - 1) {
        HXR5NumberSet set;
        text = Trim(text);
        if (text == "none")
            return set;
        if (text.substr(0, 3) == "all") {
            HXR5NumberSet all;
            all.InsertRange(allFirst, allLast);
            text = Trim(text.substr(3));
            if (text.empty())
                return all;
            if (text.substr(0, 3) != "but")
                throw "number set: expected 'all but'";
            return all.Minus(Parse(text.substr(3)));
        }
        while (!text.empty()) {
            const size_t comma = text.find(',');
            const std::string_view item = Trim(text.substr(0, comma));
            text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
            const size_t dash = item.find('-');
            if (dash == std::string_view::npos) {
                const uint32_t v = ParseNumber(item);
                set.InsertRange(v, v);
            } else {
                const uint32_t first = ParseNumber(item.substr(0, dash));
                const uint32_t last = ParseNumber(item.substr(dash + 1));
                if (last < first)
                    throw "number set: descending range";
                set.InsertRange(first, last);
            }
        }
        return set;
    }

    // False for every value at or above N.
    constexpr bool Contains(uint64_t value) const {
        return value < N && ((words_[value / 64] >> (value % 64)) & 1) != 0;
    }

    constexpr void Insert(uint32_t value) {
        if (value >= N)
            throw "number set: value out of range";
        words_[value / 64] |= uint64_t{1} << (value % 64);
    }

    constexpr void InsertRange(uint32_t first, uint32_t last) {
        for (uint32_t v = first; v <= last; ++v)
            Insert(v);
    }

    constexpr HXR5NumberSet Minus(const HXR5NumberSet& other) const {
        HXR5NumberSet result = *this;
        for (size_t i = 0; i < kWords; ++i)
            result.words_[i] &= ~other.words_[i];
        return result;
    }

    constexpr HXR5NumberSet Union(const HXR5NumberSet& other) const {
        HXR5NumberSet result = *this;
        for (size_t i = 0; i < kWords; ++i)
            result.words_[i] |= other.words_[i];
        return result;
    }

    constexpr bool Intersects(const HXR5NumberSet& other) const {
        for (size_t i = 0; i < kWords; ++i) {
            if ((words_[i] & other.words_[i]) != 0)
                return true;
        }
        return false;
    }

    constexpr bool operator==(const HXR5NumberSet&) const = default;

private:
    static constexpr size_t kWords = (N + 63) / 64;

    static constexpr std::string_view Trim(std::string_view s) {
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        return s;
    }

    static constexpr uint32_t ParseNumber(std::string_view s) {
        s = Trim(s);
        if (!s.empty() && s.front() == 'D')
            s.remove_prefix(1);
        if (s.empty())
            throw "number set: empty number";
        uint32_t v = 0;
        for (char c : s) {
            if (c < '0' || c > '9')
                throw "number set: not a number";
            v = v * 10 + static_cast<uint32_t>(c - '0');
        }
        return v;
    }

    uint64_t words_[kWords] = {};
};
