/*
 * Turns audio register values into labelled text lines: capture and output control, detection,
 * source selection, PCM flags and the audio mixer. Most decoders look at the value alone; the
 * control, detect, PCM and level decoders also use the register number to choose labels or to
 * refuse a register. The mute decoder relies on the mask splitters, which sort channel names into
 * a set and a clear list. The name lists are function-local statics, built once on first use and
 * only read afterwards, so concurrent calls are allowed by the language's rules for such statics.
 */
#include "register_decoders_audio.h"

#include <cmath>
#include <sstream>

#include "hxr5_audio_types.h"
#include "hxr5_register_list.h"
#include "hxr5_register_names.h"
#include "register_text.h"

namespace {

// The range spans 18 registers, one for each label in DecodeAudioMixerLevelsReg. Change the two
// limits and that list together.
constexpr uint32_t kFirstLevelRegister = 2318;
constexpr uint32_t kLastLevelRegister = 2335;

std::string StringList(const std::vector<std::string>& items) {
    std::ostringstream out;
    PrintStringList(out, items);
    return out.str();
}

// Bit i decides where names[i] goes, and mask bits beyond the names are ignored. With the names L
// and R, mask 0x5 puts L in the set list and R in the clear list, and bit 2 has no effect. The two
// outputs must be different vectors.
void SplitMask(uint32_t mask, const std::vector<std::string>& names, std::vector<std::string>& set,
               std::vector<std::string>& clear) {
    // Emptying both lists first lets a caller reuse the same two vectors for several masks.
    set.clear();
    clear.clear();
    for (size_t i = 0; i < names.size(); ++i)
        (RegBit(mask, static_cast<unsigned>(i)) ? set : clear).push_back(names[i]);
    // An empty list gets a placeholder, so the caller has something to print; a caller that counts
    // entries must allow for it.
    if (set.empty())
        set.push_back("<none>");
    if (clear.empty())
        clear.push_back("<none>");
}

std::string AudioSystemName(uint32_t system) { return HXR5AudioSystemToString(HXR5AudioSystem(system), true); }

}  // namespace

// Channels count from 1 and bits from 0: mask 0x8001 sets channels 1 and 16 and leaves 2 to 15
// clear.
void SplitChannelMask(uint32_t mask, std::vector<std::string>& set, std::vector<std::string>& clear) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> numbers;
        for (int i = 1; i <= 16; ++i)
            numbers.push_back(std::to_string(i));
        return numbers;
    }();
    SplitMask(mask, names, set, clear);
}

// Bit 0 is left and bit 1 is right; higher bits are ignored.
void SplitLeftRightMask(uint32_t mask, std::vector<std::string>& set, std::vector<std::string>& clear) {
    static const std::vector<std::string> names = {"L", "R"};
    SplitMask(mask, names, set, clear);
}

// The embedder lines appear only for the four registers tested here, each of which covers two
// neighbouring outputs: kRegAud3Control names SDIOut3 and SDIOut4. Any other number leaves the
// lines out.
std::string DecodeAudControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    uint32_t embedder = 0;  // the first SDI output of the embedder lines; 0 for none
    if (regNum == kRegAud1Control)
        embedder = 1;
    else if (regNum == kRegAud3Control)
        embedder = 3;
    else if (regNum == kRegAud5Control)
        embedder = 5;
    else if (regNum == kRegAud7Control)
        embedder = 7;

    RegisterTextLines lines;
    lines.Add("Audio Capture: ", RegPick(RegBit(value, 0), "Enabled", "Disabled"));
    lines.Add("Audio Loopback: ", RegPick(RegBit(value, 3), "Enabled", "Disabled"));
    // Here and in the next line a set bit means disabled, unlike the capture and loopback bits
    // above.
    lines.Add("Audio Input: ", RegPick(RegBit(value, 8), "Disabled", "Enabled"));
    lines.Add("Audio Output: ", RegPick(RegBit(value, 9), "Disabled", "Enabled"));
    lines.Add("Output Paused: ", RegPick(RegBit(value, 11), "Y", "N"));
    if (embedder != 0) {
        lines.Add("Audio Embedder SDIOut" + std::to_string(embedder) + ": ",
                  RegPick(RegBit(value, 13), "Disabled", "Enabled"));
        lines.Add("Audio Embedder SDIOut" + std::to_string(embedder + 1) + ": ",
                  RegPick(RegBit(value, 15), "Disabled", "Enabled"));
    }
    lines.Add("A/V Sync Mode: ", RegPick(RegBit(value, 15), "Enabled", "Disabled"));
    lines.Add("AES Rate Converter: ", RegPick(RegBit(value, 19), "Disabled", "Enabled"));
    // Bit 20 takes precedence: with bits 20 and 16 both set the format is 16-channel, and bit 16
    // matters only while bit 20 is clear.
    lines.Add("Audio Buffer Format: ", RegBit(value, 20)   ? "16-Channel "
                                       : RegBit(value, 16) ? "8-Channel "
                                                           : "6-Channel ");
    lines.Add("", RegPick(RegBit(value, 18), "96kHz", "48kHz"));
    lines.Add("", RegPick(RegBit(value, 18), "96kHz Support", "48kHz Support"));
    lines.Add("Slave Mode (64-chl): ", RegPick(RegBit(value, 23), "Enabled", "Disabled"));
    // No field of the register chooses among the four monitor pairs.
    lines.Add("Y-fen, Monitor: ", "Ch 1/2");
    lines.Add("Y-Fen Input: ", RegPick(RegBit(value, 26), "XLR", "BNC"));
    lines.Add("Y-Fen: ", RegPick(RegBit(value, 27), "Present", "Absent"));
    lines.Add("Cable: ", RegPick(RegBit(value, 28), "XLR", "BNC"));
    lines.Add("Audio Buffer Size: ", RegPick(RegBit(value, 31), "4 MB", "1 MB"));
    return lines.Text();
}

std::string DecodeAudDetectReg(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    if (regNum != kRegAud1Detect && regNum != kRegAudDetect2)
        return std::string();
    RegisterTextLines lines;
    // Two bits belong to each group, the even one for channels 1-2 and the odd one for 3-4. Groups
    // count from 0, so bit 5 is group 2, channels 3-4.
    for (unsigned i = 0; i < 8; ++i)
        lines.Add("Group " + std::to_string(i / 2) + " CH " + (i % 2 == 0 ? "1-2: " : "3-4: "),
                  RegPick(RegBit(value, i), "Present", "Absent"));
    return lines.Text();
}

std::string DecodeAudSourceSelectReg(uint32_t, uint32_t value, HXR5DeviceID) {
    const uint32_t source = RegBits(value, 0, 3);
    // Values other than 0, 1 and 5 have no name here and leave the source text empty.
    const char* sourceName = source == 0 ? "AES Input" : (source == 1 || source == 5) ? "Embedded Groups 1 and 2" : "";
    RegisterTextLines lines;
    lines.Add("Audio Source: ", sourceName);
    // The input number is split over two bits that are not adjacent: bit 16 adds 1 and bit 23 adds
    // 2 to a base of 1. Both clear give input 1, bit 23 alone gives 3, both set give 4.
    lines.Add("Embedded Source Select: Video Input ", 1 + RegBits(value, 16, 16) + 2 * RegBits(value, 23, 23));
    lines.Add("AES Sync Mode bit (fib): ", RegPick(RegBit(value, 18), "Enabled", "Disabled"));
    lines.Add("PCM disabled: ", RegPick(RegBit(value, 17), "Y", "N"));
    lines.Add("Erase head enable: ", RegPick(RegBit(value, 19), "Y", "N"));
    lines.Add("Embedded Clock Select: ", RegPick(RegBit(value, 22), "Video Input", "Board Reference"));
    lines.Add("3G audio source: ", RegPick(RegBit(value, 21), "Data stream 2", "Data stream 1"));
    return lines.Text();
}

// Bits 24 to 31 are read twice, because the two-channel and eight-channel HDMI sources lay them
// out differently and nothing here tests which one applies; the "or" in the labels marks the
// second reading. With 0x64 in that byte, the first reading is system value 6 with pair value 4.
// The second is system value 1 with quad value 0 for outputs 1-4, and system value 1 with quad
// value 2 for outputs 5-8.
std::string DecodeAudOutputSrcMap(uint32_t, uint32_t value, HXR5DeviceID) {
    static const std::vector<std::string> sources = [] {
        static constexpr const char* kChannels[] = {"1-4", "5-8", "9-12", "13-16"};
        std::vector<std::string> names;
        // The index matches the four-bit field: its upper two bits are the system and its lower
        // two the channel group, so 6 is AudSys2, channels 9-12. Sixteen names cover every value
        // of the field.
        for (uint32_t k = 0; k < 16; ++k)
            names.push_back("AudSys" + std::to_string(k / 4 + 1) + ", Audio Channels " + kChannels[k % 4]);
        return names;
    }();
    static constexpr const char* kAESGroups[] = {"AES Outputs 1-4", "AES Outputs 5-8", "AES Outputs 9-12",
                                                 "AES Outputs 13-16"};
    auto pair = [&](unsigned first) {
        return HXR5AudioChannelPairToString(HXR5AudioChannelPair(RegBits(value, first, first + 3)), true);
    };
    auto quad = [&](unsigned first) {
        return HXR5AudioChannelQuadToString(HXR5AudioChannelQuad(RegBits(value, first, first + 1)), true);
    };
    RegisterTextLines lines;
    for (unsigned group = 0; group < 4; ++group)
        lines.Add(std::string(kAESGroups[group]) + " Source: ", sources[RegBits(value, 4 * group, 4 * group + 3)]);
    lines.Add("Analog Audio Monitor Output Source: ",
              AudioSystemName(RegBits(value, 20, 21)) + ", Channels " + pair(16));
    lines.Add("HDMI 2-Chl Audio Output Source: ", AudioSystemName(RegBits(value, 28, 31)) + ", Channels " + pair(24));
    lines.Add("or HDMI 8-Chl Audio Output 1-4 Source: ",
              AudioSystemName(RegBits(value, 26, 27)) + ", Channels " + quad(24));
    lines.Add("or HDMI 8-Chl Audio Output 5-8 Source: ",
              AudioSystemName(RegBits(value, 30, 31)) + ", Channels " + quad(28));
    return lines.Text();
}

std::string DecodePCMControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    // Any number but kRegPCMControl4321 is taken as the register of systems 5 to 8.
    const uint32_t first = regNum == kRegPCMControl4321 ? 1 : 5;
    RegisterTextLines lines;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t byte = RegBits(value, 8 * i, 8 * i + 7);
        std::string text = byte == 0 ? "normal" : "non-PCM channels";
        // Bit j stands for channels 2j+1 and 2j+2. The byte 0x81 gives "non-PCM channels  1-2
        // 15-16"; a zero byte skips the loop and stays "normal".
        for (uint32_t j = 0; j < 8 && byte != 0; ++j) {
            if (RegBit(byte, j))
                text += "  " + std::to_string(2 * j + 1) + "-" + std::to_string(2 * j + 2);
        }
        lines.Add("Audio System " + std::to_string(first + i) + ": ", text);
    }
    return lines.Text();
}

std::string DecodeAudioMixerInputSelectReg(uint32_t, uint32_t value, HXR5DeviceID) {
    auto system = [&](unsigned first) {
        return HXR5AudioSystemToString(HXR5AudioSystem(RegBits(value, first, first + 3)), false);
    };
    RegisterTextLines lines;
    lines.Add("Main Input Source: ", system(0) + " (bits 0-3)");
    lines.Add("Aux Input 1 Source: ", system(4) + " (bits 4-7)");
    lines.Add("Aux Input 2 Source: ", system(8) + " (bits 8-11)");
    return lines.Text();
}

// The gain is a fixed-point factor with 16 fraction bits, so 0x10000 is 1.0. The value 0x20000
// gives about 6.02 dB and a distance of +65536, and 0x8000 about -6.02 dB and a distance of
// -32768.
std::string DecodeAudioMixerGainRegs(uint32_t, uint32_t value, HXR5DeviceID) {
    constexpr uint32_t kUnity = 0x10000;
    if (value == kUnity)
        return "Gain: 0 dB (Unity)";
    const bool above = value > kUnity;
    const char* sign = above ? "+" : "-";
    // The smaller number is taken from the larger because the unsigned difference would wrap
    // around otherwise; the sign is printed separately.
    const uint32_t distance = above ? value - kUnity : kUnity - value;
    const double gain = 20.0 * std::log10(static_cast<double>(value) / 65536.0);
    return "Gain: " + DefaultDoubleText(gain) + " dB, " + sign + HexText0x(distance, 6) + " (" + sign +
           std::to_string(distance) + ") " + (above ? "above" : "below") + " unity gain";
}

std::string DecodeAudioMixerChannelSelectReg(uint32_t, uint32_t value, HXR5DeviceID) {
    // The field holds the power of two, not the count: 0x0A in these bits means 1024 samples. The
    // one being shifted is 64 bits wide because the exponent may pass 31.
    const uint32_t exponent = RegBits(value, 8, 15);
    // 2 to the power 64 and beyond do not fit the 64-bit count.
    const std::string count = exponent < 64 ? std::to_string(uint64_t(1) << exponent) : "(too large)";
    RegisterTextLines lines;
    lines.Add("Main Input Source Channel Pair: ",
              HXR5AudioChannelPairToString(HXR5AudioChannelPair(RegBits(value, 0, 2)), false) + " (bits 0-2)");
    lines.Add("Level Measurement Sample Count: ", count + " (bits 8-15)");
    return lines.Text();
}

// A set bit means muted, so the set list goes to the muted line and the clear list to the unmuted
// one. The value 0x00040001 mutes channel 1 of the main output and the left channel of Aux Input
// 1.
std::string DecodeAudioMixerMutesReg(uint32_t, uint32_t value, HXR5DeviceID) {
    std::vector<std::string> set;
    std::vector<std::string> clear;
    RegisterTextLines lines;
    SplitChannelMask(RegBits(value, 0, 15), set, clear);
    lines.Add("Main Output Muted/Disabled Channels: ", StringList(set));
    lines.Add("Main Output Unmuted/Enabled Channels: ", StringList(clear));
    static constexpr const char* kPairs[] = {"Main Input", "Aux Input 1", "Aux Input 2"};
    for (unsigned i = 0; i < 3; ++i) {
        // Each input has two bits from bit 16 up: 16-17 for the main input, 18-19 and 20-21 for
        // the auxiliary ones.
        SplitLeftRightMask(RegBits(value, 16 + 2 * i, 17 + 2 * i), set, clear);
        lines.Add(std::string(kPairs[i]) + " Muted/Disabled Channels: ", StringList(set));
        lines.Add(std::string(kPairs[i]) + " Unmuted/Enabled Channels: ", StringList(clear));
    }
    return lines.Text();
}

std::string DecodeAudioMixerLevelsReg(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    // The order follows the register numbers: two auxiliary inputs, eight main input pairs, eight
    // main output pairs. Register 2321 has index 3 and reads "Main Input Audio Channels 3|4", and
    // 2328 is the first main output pair.
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> names = {"Aux Input 1", "Aux Input 2"};
        for (const char* side : {"Main Input", "Main Output"}) {
            for (int pair = 0; pair < 8; ++pair)
                names.push_back(std::string(side) + " Audio Channels " + std::to_string(2 * pair + 1) + "|" +
                                std::to_string(2 * pair + 2));
        }
        return names;
    }();
    // This has to come before the subtraction below, which would wrap around for a lower number
    // and index past the labels for a higher one.
    if (regNum < kFirstLevelRegister || regNum > kLastLevelRegister)
        return std::string();
    const std::string& label = labels[regNum - kFirstLevelRegister];
    // One register carries both sides of a pair, the left level in the low half and the right in
    // the high half.
    const uint32_t left = RegBits(value, 0, 15);
    const uint32_t right = RegBits(value, 16, 31);
    RegisterTextLines lines;
    lines.Add(label + " Left Level:", HexText0x(left, 4) + " (" + std::to_string(left) + ")");
    lines.Add(label + " Right Level:", HexText0x(right, 4) + " (" + std::to_string(right) + ")");
    return lines.Text();
}
