/*
 * Keeps string entries in key order and converts them to and from a text with one entry per line
 * and a tab between key and value. Entries from callers and from text both pass through insert,
 * which refuses what that text could not hold, so stored entries can be written out and read back.
 * merge needs no such check, since it copies from another dictionary that already obeys the rule.
 */
#include "hxr5_dictionary.h"

#include <algorithm>
#include <new>

#include "zok_string.h"

namespace {

bool HoldsTabOrLineFeed(const std::string& text) { return text.find_first_of("\t\n") != std::string::npos; }

}  // namespace

std::string HXR5Dictionary::valueForKey(const std::string& key) const {
    const auto it = mEntries.find(key);
    return it == mEntries.end() ? std::string() : it->second;
}

// An existing key gets the new value. A refused pair leaves the entries as they were, and running
// out of memory is returned as false instead of thrown.
bool HXR5Dictionary::insert(const std::string& key, const std::string& value) {
    if (key.empty() || HoldsTabOrLineFeed(key) || HoldsTabOrLineFeed(value))
        return false;
    try {
        mEntries.insert_or_assign(key, value);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::set<std::string> HXR5Dictionary::keys() const {
    std::set<std::string> result;
    // The end hint makes each insertion cheap when the keys arrive in ascending order.
    for (const auto& entry : mEntries)
        result.insert(result.end(), entry.first);
    return result;
}

// emplace does nothing for a key already present, so existing values win and only new keys are
// counted.
size_t HXR5Dictionary::merge(const HXR5Dictionary& other) {
    size_t added = 0;
    for (const auto& [key, value] : other.mEntries)
        added += mEntries.emplace(key, value).second ? 1 : 0;
    return added;
}

// Old entries go first, even if the text turns out bad. Bad lines are skipped while good ones
// stay, so false can come with a partly filled dictionary. An empty text also gives false.
bool HXR5Dictionary::deserialize(const std::string& text) {
    mEntries.clear();
    bool allGood = true;
    // A line feed at the very end produces one more, empty line, which lacks two fields and makes
    // the result false.
    for (const std::string& line : ZOKString::Split(text, "\n")) {
        const std::vector<std::string> fields = ZOKString::Split(line, "\t");
        if (fields.size() != 2 || !insert(fields[0], fields[1]))
            allGood = false;
    }
    return allGood && !mEntries.empty();
}

std::ostream& HXR5Dictionary::print(std::ostream& out, bool compact) const {
    if (compact) {
        bool first = true;
        for (const auto& [key, value] : mEntries) {
            if (!first)
                out << ' ';
            first = false;
            out << key << '=';
            if (value.find(' ') != std::string::npos)
                out << '\'' << value << '\'';
            else
                out << value;
        }
        return out;
    }
    if (mEntries.empty())
        return out << "0 entries";
    // The widths must be known before the first row is written, hence the separate pass.
    size_t keyWidth = 0, valueWidth = 0;
    for (const auto& [key, value] : mEntries) {
        keyWidth = std::max(keyWidth, key.size());
        valueWidth = std::max(valueWidth, value.size());
    }
    out << std::string(keyWidth, '-') << "   " << std::string(valueWidth, '-') << '\n';
    bool first = true;
    for (const auto& [key, value] : mEntries) {
        if (!first)
            out << '\n';
        first = false;
        out << std::string(keyWidth - key.size(), ' ') << key << " : " << value;
    }
    return out;
}
