// Helpers over register lists (vectors of HXR5RegisterInfo) and the plain
// list printers of the device library. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "hxr5_register_info.h"

// The first record of that register, or registers.end().
HXR5RegisterInfoList::const_iterator HXR5FindRegisterInfo(uint32_t regNum, const HXR5RegisterInfoList& registers);
// The distinct register numbers, ascending.
std::set<uint32_t> HXR5RegisterNumberSet(const HXR5RegisterInfoList& registers);
// Inserts every member of more into inOut; returns inOut.
std::set<uint32_t>& HXR5IntegerSetUnion(std::set<uint32_t>& inOut, std::set<uint32_t> more);

// The strings separated by ", ".
std::ostream& PrintStringSet(std::ostream& out, const std::set<std::string>& strings);
std::ostream& PrintStringList(std::ostream& out, const std::vector<std::string>& strings);
// "2 UWords: 0001 00FF".
std::ostream& PrintUWords(std::ostream& out, const std::vector<uint16_t>& words);
