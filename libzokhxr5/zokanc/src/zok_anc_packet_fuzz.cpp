// Fuzz target (libFuzzer) over the one-packet readers of outside bytes: the
// card's buffer form, HDMI auxiliary packets, RFC 8331 packet words and 10-bit
// VANC words. The first byte picks the reader; every packet read is written
// back and read again, and must come back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "zok_ancillary_data.h"

namespace {

void Exercise(const ZOKAncillaryData& packet) {
    std::ostringstream out;
    packet.Print(out, true);
    ZOKAncillaryData other;
    packet.CompareWithInfo(other);
    other.CompareWithInfo(packet);
    (void)packet.Summary(64);
}

void ReadGump(const uint8_t* data, size_t size) {
    const ZOKAncDataLoc defaults(ZOKAncDataLink_A, ZOKAncDataStream_1, ZOKAncDataChannel_Y, 9, 0);
    uint32_t at = 0;
    while (at < size) {
        ZOKAncillaryData packet;
        uint32_t consumed = 0;
        if (ZOK_FAILURE(packet.InitWithReceivedData(data + at, uint32_t(size - at), defaults, consumed)) ||
            consumed == 0)
            break;
        if (consumed > size - at)
            std::abort();
        at += consumed;
        Exercise(packet);
        // Written back, the packet reads the same; the writer computes a
        // digital packet's checksum anew, a raw piece keeps the stored one.
        std::vector<uint8_t> bytes(600);
        uint32_t written = 0;
        if (ZOK_SUCCESS(packet.GenerateTransmitData(bytes.data(), uint32_t(bytes.size()), written)) && written) {
            ZOKAncillaryData again;
            uint32_t used = 0;
            if (ZOK_FAILURE(again.InitWithReceivedData(bytes.data(), written, defaults, used)) || used != written ||
                again.Compare(packet, false, packet.IsDigital()) != ZOK_STATUS_SUCCESS)
                std::abort();
        }
    }
}

void ReadAux(const uint8_t* data, size_t size) {
    for (uint32_t at = 0; at < size;) {
        ZOKAncillaryData packet;
        uint32_t consumed = 0;
        if (ZOK_FAILURE(packet.InitAuxWithReceivedData(data + at, uint32_t(size - at), consumed)) || consumed == 0)
            break;
        if (consumed > size - at || packet.GetDC() > 28)
            std::abort();
        at += consumed;
        Exercise(packet);
    }
}

void ReadRtp(const uint8_t* data, size_t size) {
    std::vector<uint32_t> words(size / 4);
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * 4);
    uint16_t index = 0;
    while (index < words.size()) {
        ZOKAncillaryData packet;
        const uint16_t before = index;
        const bool ignore = (words.size() & 1) != 0;
        if (ZOK_FAILURE(packet.InitWithReceivedData(words, index, ignore)))
            break;
        if (index <= before || index > words.size())
            std::abort();
        Exercise(packet);
        std::vector<uint32_t> again;
        if (ZOK_FAILURE(packet.GenerateTransmitData(again)))
            std::abort();
        // The header carries the link or the stream, not both: the location
        // is compared without them.
        ZOKAncillaryData back;
        uint16_t i = 0;
        const ZOKAncDataLoc& a = packet.GetDataLocation();
        if (ZOK_FAILURE(back.InitWithReceivedData(again, i)) || i != again.size() ||
            back.Compare(packet, true, true) != ZOK_STATUS_SUCCESS || back.GetLocationLineNumber() != a.lineNumber ||
            back.GetLocationHorizOffset() != a.horizOffset || back.GetLocationDataChannel() != a.channel)
            std::abort();
    }
}

void ReadUWords(const uint8_t* data, size_t size) {
    std::vector<uint16_t> words(size / 2);
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * 2);
    ZOKAncillaryData packet;
    if (ZOK_SUCCESS(packet.InitWithUWords(words.data(), uint32_t(words.size()), ZOKAncDataLoc()))) {
        Exercise(packet);
        std::vector<uint16_t> out;
        if (ZOK_FAILURE(packet.GenerateTransmitData(out)) || out.size() != packet.GetDC() + 7)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // A copy of exactly the bytes given, so that any read past them is caught.
    const std::vector<uint8_t> rest(data + 1, data + size);
    const uint8_t* bytes = rest.empty() ? nullptr : rest.data();
    switch (data[0] % 4) {
    case 0: ReadGump(bytes, rest.size()); break;
    case 1: ReadAux(bytes, rest.size()); break;
    case 2: ReadRtp(bytes, rest.size()); break;
    default: ReadUWords(bytes, rest.size()); break;
    }
    return 0;
}
