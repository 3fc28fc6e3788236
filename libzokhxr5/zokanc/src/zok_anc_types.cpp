/*
 * Turns the ancillary-data enum values into text and supplies the parity words for byte values.
 * Each text function owns a static table built from constant rows, indexes it with the enum value
 * and returns a reference, so callers copy nothing and the strings stay valid after the call.
 * Out-of-range values get a shared fallback text instead of an error.
 */
#include "zok_anc_types.h"

#include <bit>

namespace {

struct TextRow {
    const char* name;
    const char* compact;
};

// The row index is the enum value, so rows must stay in enumerator order; value 1 finds kLinks[1],
// "B".
constexpr TextRow kLinks[] = {{"ZOKAncDataLink_A", "A"}, {"ZOKAncDataLink_B", "B"}};
constexpr TextRow kStreams[] = {
    {"ZOKAncDataStream_1", "DS1"},
    {"ZOKAncDataStream_2", "DS2"},
    {"ZOKAncDataStream_3", "DS3"},
    {"ZOKAncDataStream_4", "DS4"},
};
constexpr TextRow kChannels[] = {{"ZOKAncDataChannel_C", "C"}, {"ZOKAncDataChannel_Y", "Y"}};
constexpr TextRow kCodings[] = {
    {"ZOKAncDataCoding_Digital", "Dig"},
    {"ZOKAncDataCoding_Raw", "Ana"},
    {"ZOKAncDataCoding_Unknown", "???"},
};
constexpr TextRow kBufferFormats[] = {
    {"ZOKAncBufferFormat_Unknown", "UNK"}, {"ZOKAncBufferFormat_FBVANC", "FBVANC"}, {"ZOKAncBufferFormat_SDI", "SDI"},
    {"ZOKAncBufferFormat_RTP", "RTP"},     {"ZOKAncBufferFormat_HDMI", "HDMI"},
};

// The strings of one table, both forms, built once on first use.
template <size_t N>
class TextTable {
public:
    explicit TextTable(const TextRow (&rows)[N]) {
        for (size_t i = 0; i < N; ++i) {
            names_[i] = rows[i].name;
            compacts_[i] = rows[i].compact;
        }
    }
    // Returns null for a value without a row, which leaves the choice of fallback to Lookup().
    const std::string* Find(uint32_t value, bool compact) const {
        if (value >= N)
            return nullptr;
        return compact ? &compacts_[value] : &names_[value];
    }

private:
    std::string names_[N];
    std::string compacts_[N];
};

// Function-local, so that callers in other static initialisers find them built.
const std::string& Empty() {
    static const std::string text;
    return text;
}

const std::string& UnknownLink() {
    static const std::string text = "?";
    return text;
}

// May return otherwise by reference, so it must outlive the call; the callers here pass
// function-local statics.
template <size_t N>
const std::string& Lookup(const TextTable<N>& table, uint32_t value, bool compact, const std::string& otherwise) {
    const std::string* text = table.Find(value, compact);
    return text ? *text : otherwise;
}

constexpr std::array<uint16_t, 256> MakeParityTable() {
    std::array<uint16_t, 256> table{};
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t parity = std::popcount(v) & 1u;
        // Bit 8 makes the count of ones in bits 0 to 8 even and bit 9 is the inverse of bit 8:
        // 0x01 has one set bit and gives 0x101, 0x03 has two and gives 0x203.
        table[v] = uint16_t(v | parity << 8 | (parity ^ 1u) << 9);
    }
    return table;
}

}  // namespace

// The constexpr function makes this a compile-time constant, so other static initialisers can read
// it at any time.
const std::array<uint16_t, 256> ZOKAncParityTable = MakeParityTable();

const std::string& ZOKAncDataLinkToString(ZOKAncDataLink value, bool compact) {
    static const TextTable table(kLinks);
    return Lookup(table, value, compact, UnknownLink());
}

const std::string& ZOKAncDataStreamToString(ZOKAncDataStream value, bool compact) {
    static const TextTable table(kStreams);
    return Lookup(table, value, compact, Empty());
}

const std::string& ZOKAncDataChannelToString(ZOKAncDataChannel value, bool compact) {
    static const TextTable table(kChannels);
    return Lookup(table, value, compact, Empty());
}

const std::string& ZOKAncDataCodingToString(ZOKAncDataCoding value, bool compact) {
    static const TextTable table(kCodings);
    return Lookup(table, value, compact, Empty());
}

const std::string& ZOKAncBufferFormatToString(ZOKAncBufferFormat value, bool compact) {
    static const TextTable table(kBufferFormats);
    return Lookup(table, value, compact, Empty());
}

const std::set<uint8_t>& ZOKAncRecognizedAuxTypes() {
    static const std::set<uint8_t> types = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                            0x09, 0x0A, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85};
    return types;
}
