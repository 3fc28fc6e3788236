// Text helpers of the device library: percent-encoding of device-URL values
// (RFC 3986 unreserved set) and the text of a card's serial number. Pure
// functions without state; any thread.
#pragma once

#include <cstdint>
#include <string>

// Decodes "%XY" escapes; drops every character outside the unreserved set
// (letters, digits, "-", ".", "_", "~"), "+" and "/" included.
std::string UrlDecode(const std::string& text);
// Copies the unreserved characters; every other byte becomes "%XY" (upper case).
std::string UrlEncode(const std::string& text);
// Up to eight characters, the first in the lowest byte, ended by a 0 byte;
// empty when the first byte is 0 or a character is not a blank, "-", digit or letter.
std::string HXR5SerialNumberToString(const uint64_t& serialNumber);
