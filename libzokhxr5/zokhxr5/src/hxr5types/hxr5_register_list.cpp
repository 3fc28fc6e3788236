/*
 * Searches register lists, reduces them to sets of numbers, and prints strings and 16-bit words.
 * The string printers share PrintJoined, so sets and vectors differ only in their iteration order.
 * Each printer returns the stream it was given, which lets calls be chained.
 */
#include "hxr5_register_list.h"

#include "hxr5_hex.h"

// A linear scan that returns the first match. A miss gives registers.end(), which callers must
// test before dereferencing, and the iterator lives only as long as the list is unchanged.
HXR5RegisterInfoList::const_iterator HXR5FindRegisterInfo(uint32_t regNum, const HXR5RegisterInfoList& registers) {
    for (auto it = registers.begin(); it != registers.end(); ++it)
        if (it->fRegNum == regNum)
            return it;
    return registers.end();
}

std::set<uint32_t> HXR5RegisterNumberSet(const HXR5RegisterInfoList& registers) {
    std::set<uint32_t> numbers;
    for (const HXR5RegisterInfo& info : registers)
        numbers.insert(info.fRegNum);
    return numbers;
}

// Changes inOut in place and returns it; numbers already present are ignored.
std::set<uint32_t>& HXR5IntegerSetUnion(std::set<uint32_t>& inOut, std::set<uint32_t> more) {
    inOut.insert(more.begin(), more.end());
    return inOut;
}

namespace {

template <typename Container>
std::ostream& PrintJoined(std::ostream& out, const Container& strings) {
    bool first = true;
    for (const std::string& s : strings) {
        // The separator goes before every string but the first, so an empty container prints
        // nothing.
        if (!first)
            out << ", ";
        out << s;
        first = false;
    }
    return out;
}

}  // namespace

std::ostream& PrintStringSet(std::ostream& out, const std::set<std::string>& strings) {
    return PrintJoined(out, strings);
}

std::ostream& PrintStringList(std::ostream& out, const std::vector<std::string>& strings) {
    return PrintJoined(out, strings);
}

std::ostream& PrintUWords(std::ostream& out, const std::vector<uint16_t>& words) {
    out << words.size() << " UWords: ";
    for (size_t i = 0; i < words.size(); ++i)
        out << (i ? " " : "") << HXR5Hex(words[i], 4);
    return HXR5ResetStream(out);
}
