// Test helpers for the register decoders: a decoder by its ID, a device ID
// chosen by what the capability tables answer for it, an ID that no table
// knows, and the lines of a decoder text. For unit tests only.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hxr5_device_id.h"
#include "register_decoder.h"
#include "zok_string.h"

// The decoder of an ID, by address.
inline const RegisterDecoder* Decoder(RegisterDecoderID id) { return &RegisterDecoderFor(id); }

// No device: the decoders decode as for none in particular.
constexpr HXR5DeviceID kNoDevice = DEVICE_ID_NOTFOUND;

// A model ID no capability table lists.
constexpr HXR5DeviceID kUnknownDevice = HXR5DeviceID(0x12345678);

// The first known model for which the predicate holds; the test fails without one.
inline HXR5DeviceID DeviceWhere(const std::function<bool(HXR5DeviceID)>& predicate, const char* what) {
    for (size_t i = 0; i < kHXR5NumKnownDeviceIDs; ++i) {
        if (predicate(kHXR5KnownDeviceIDs[i]))
            return kHXR5KnownDeviceIDs[i];
    }
    ADD_FAILURE() << "no known model " << what;
    return kUnknownDevice;
}

// The lines of a decoder text ("" has none).
inline std::vector<std::string> TextLines(const std::string& text) {
    return text.empty() ? std::vector<std::string>() : ZOKString::Split(text, "\n");
}

// The text of lines joined as a decoder joins them.
inline std::string JoinLines(const std::vector<std::string>& lines) { return ZOKString::Join(lines, "\n"); }

typedef std::string (*DecodeFunctionForTest)(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);

// One expected line of a decoder text: line index, or -1 for the whole text.
struct DecoderGolden {
    DecodeFunctionForTest decoder;
    uint32_t regNum;
    uint32_t value;
    HXR5DeviceID device;
    int line;
    const char* expected;
};

inline void ExpectGoldens(std::initializer_list<DecoderGolden> goldens) {
    for (const DecoderGolden& g : goldens) {
        const std::string text = g.decoder(g.regNum, g.value, g.device);
        if (g.line < 0) {
            EXPECT_EQ(text, g.expected) << "reg " << g.regNum << " value 0x" << std::hex << g.value;
            continue;
        }
        const std::vector<std::string> lines = TextLines(text);
        ASSERT_LT(static_cast<size_t>(g.line), lines.size()) << "reg " << g.regNum << ": " << text;
        EXPECT_EQ(lines[g.line], g.expected) << "reg " << g.regNum << " value 0x" << std::hex << g.value;
    }
}
