// HXR5MessageKind: the fixed size and trailer position of each driver message
// kind that the library builds, and the check of a message's bytes against
// them. Trailers are found by the kind's layout, never by searching.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "zok_status.h"

struct HXR5MessageKind {
    uint32_t fType;           // FourCC of the kind
    uint32_t fSize;           // bytes of the whole message
    uint32_t fTrailerOffset;  // where its trailer starts

    // The kind's entry, or null for a kind we do not build.
    static const HXR5MessageKind* Find(uint32_t type);

    // Checks a received or built message: a whole header, tag "HXR5", header
    // version 0, a kind we build, the kind's size, at least that many bytes
    // given, and the trailer tag at the kind's trailer offset. On failure the
    // result is negative and error says what is wrong.
    static ZOKStatus Validate(const void* bytes, size_t byteCount, std::string& error);
};
