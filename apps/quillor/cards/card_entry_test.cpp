#include "card_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chxr5_card.h"

namespace {

// A card whose serial text reads, call by call, as the list says (its last
// entry from then on): the serial registers as a card whose serial number
// becomes readable while they are read.
class SerialCard : public CHXR5Card {
public:
    explicit SerialCard(std::vector<std::string> reads) : reads(std::move(reads)) {}
    bool GetSerialNumberString(std::string& serial) override {
        serial = reads.at(std::min(calls++, reads.size() - 1));
        return !serial.empty();
    }
    std::vector<std::string> reads;
    size_t calls = 0;
};

}  // namespace

TEST(CardSerialNumber, OnlyTwoReadsThatAgreeAreTaken) {
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::string serial;  // what readSerialNumber gives
    };
    const Case cases[] = {
        {"steady", {"QX0001ZOK0000077"}, "QX0001ZOK0000077"},
        {"torn while it became readable", {"K0000077", "QX0001ZOK0000077"}, "QX0001ZOK0000077"},
        {"none yet", {""}, ""},
        {"never twice the same", {"A", "B", "C", "D", "E", "F", "G"}, ""},
    };
    for (const Case& c : cases) {
        SerialCard card(c.reads);
        std::string serial = "left over";
        EXPECT_EQ(readSerialNumber(card, serial), !c.serial.empty()) << c.what;
        EXPECT_EQ(serial, c.serial) << c.what;
    }
}
