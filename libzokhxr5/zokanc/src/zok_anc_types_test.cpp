/*
 * Checks the enum texts, the parity words and the set of recognised auxiliary types against
 * literal values. The text cases go through one template that calls each conversion function in
 * both forms, and they include values just past the last enumerator to pin the fallbacks.
 */
#include "zok_anc_types.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    uint32_t value;
    const char* compact;
    const char* name;
};

template <typename E>
void ExpectTexts(const char* what, const std::string& (*text)(E, bool), std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases) {
        // The cast from a plain number lets a case hold a value that has no enumerator.
        EXPECT_EQ(text(E(c.value), true), c.compact) << what << " " << c.value;
        EXPECT_EQ(text(E(c.value), false), c.name) << what << " " << c.value;
    }
}

TEST(ZOKAncTypes, TextsInBothFormsAndOutOfRange) {
    // Links alone fall back to "?"; the other four conversions give an empty string.
    ExpectTexts("link", ZOKAncDataLinkToString,
                {{0, "A", "ZOKAncDataLink_A"}, {1, "B", "ZOKAncDataLink_B"}, {2, "?", "?"}, {7, "?", "?"}});
    ExpectTexts("stream", ZOKAncDataStreamToString,
                {{0, "DS1", "ZOKAncDataStream_1"}, {3, "DS4", "ZOKAncDataStream_4"}, {4, "", ""}});
    ExpectTexts("channel", ZOKAncDataChannelToString,
                {{0, "C", "ZOKAncDataChannel_C"}, {1, "Y", "ZOKAncDataChannel_Y"}, {2, "", ""}});
    ExpectTexts("coding", ZOKAncDataCodingToString,
                {{0, "Dig", "ZOKAncDataCoding_Digital"},
                 {1, "Ana", "ZOKAncDataCoding_Raw"},
                 {2, "???", "ZOKAncDataCoding_Unknown"},
                 {3, "", ""}});
    ExpectTexts("format", ZOKAncBufferFormatToString,
                {{0, "UNK", "ZOKAncBufferFormat_Unknown"},
                 {1, "FBVANC", "ZOKAncBufferFormat_FBVANC"},
                 {4, "HDMI", "ZOKAncBufferFormat_HDMI"},
                 {5, "", ""}});
}

TEST(ZOKAncTypes, ParityWords) {
    const struct {
        uint8_t value;
        // 0x60 has two set bits, an even count, so only bit 9 is added: 0x260.
        uint16_t word;
    } cases[] = {{0x00, 0x200}, {0x01, 0x101}, {0x03, 0x203}, {0x60, 0x260}, {0xFF, 0x2FF}};
    for (const auto& c : cases)
        EXPECT_EQ(ZOKAncParityTable[c.value], c.word) << int(c.value);
}

TEST(ZOKAncTypes, RecognisedAuxiliaryTypes) {
    const std::set<uint8_t>& types = ZOKAncRecognizedAuxTypes();
    EXPECT_EQ(types.size(), 16u);
    for (uint8_t t : {0x01, 0x0A, 0x80, 0x85})
        EXPECT_EQ(types.count(t), 1u) << int(t);
    // The neighbours just outside the two ranges 0x01 to 0x0A and 0x80 to 0x85.
    for (uint8_t t : {0x00, 0x0B, 0x7F, 0x86})
        EXPECT_EQ(types.count(t), 0u) << int(t);
}

}  // namespace
