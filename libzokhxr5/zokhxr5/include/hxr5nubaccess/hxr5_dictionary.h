// HXR5Dictionary: the string-to-string map that carries device parameters
// (specification results, query options, plug-in signature files, certificate
// and registration entries, a remote client's connect parameters). Keys are
// ordered byte-wise as unsigned bytes; entries stored through insert never hold
// a TAB or LF, so every dictionary has a text form of key TAB value lines
// joined by LF. A value type without shared state; one thread at a time.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <string>

class HXR5Dictionary {
public:
    // std::string compares through char_traits<char>, which orders as unsigned bytes.
    using Map = std::map<std::string, std::string>;
    using const_iterator = Map::const_iterator;

    HXR5Dictionary() = default;

    void clear() { mEntries.clear(); }
    bool hasKey(const std::string& key) const { return mEntries.count(key) != 0; }
    // A copy of the value; empty for an absent key (hasKey tells them apart).
    std::string valueForKey(const std::string& key) const;
    // False, and nothing changes, for an empty key or a key or value holding
    // TAB or LF (or when memory runs out); otherwise sets or replaces the value.
    bool insert(const std::string& key, const std::string& value);
    // Removes the key's entry; nothing happens when it is absent.
    void erase(const std::string& key) { mEntries.erase(key); }
    std::set<std::string> keys() const;
    // Adds the other's entries whose keys are absent here; returns how many.
    size_t merge(const HXR5Dictionary& other);
    // Replaces the contents with the entries of the text form. True only when
    // at least one entry was stored and no line was bad or refused; what could
    // be stored stays also when the result is false.
    bool deserialize(const std::string& text);
    // compact: key=value pairs separated by one blank, a value holding a blank
    // in single quotes, no line break. Otherwise the aligned table
    // (keys right-aligned, " : ", values) under a rule of dashes, no line break
    // after the last entry; "0 entries" for an empty dictionary.
    std::ostream& print(std::ostream& out, bool compact) const;

    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }
    bool operator==(const HXR5Dictionary& other) const = default;

private:
    Map mEntries;
};
