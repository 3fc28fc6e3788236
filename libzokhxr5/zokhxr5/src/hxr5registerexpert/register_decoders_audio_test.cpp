/*
 * Pins the exact text that the audio register decoders return, with tables of register number,
 * value, device and expected string. Each row names a decoder directly, so no dispatch by register
 * number takes part. The number before the expected text picks one line of the result counted from
 * 0, while -1 compares the whole text; single-line rows therefore keep one bit's effect apart from
 * its neighbours. The tests share no state and can run in any order. Where two results differ by a
 * few lines only, the expected text is built from the shared one through TextLines and JoinLines.
 */
#include "register_decoders_audio.h"

#include <gtest/gtest.h>

#include "register_decoder_test_support.h"

namespace {

// Covers the mixer registers. The decibel figure follows 20 x log10(value / 0x10000), so half of
// unity, 0x8000, is -6.0206 dB and 0x18000, one and a half, is 3.52183 dB. The distance from unity
// is a plain subtraction shown in hex and decimal, with the sign written before the hex digits.
TEST(AudioMixerDecoders, Goldens) {
    // In the rows below, each input source is one nibble counted from 0: 7 names system 8, while 8
    // and 15 are both invalid. The sample count is a power of two, so 0x0A in bits 8-15 gives
    // 1024. A set mute bit means muted: 0xFFC98001 has bits 0 and 15 for outputs 1 and 16, bit 16
    // for main L and bit 19 for aux 1 R, and its bits from 22 up change nothing. A level word
    // holds left in its low half and right in its high half.
    ExpectGoldens({
        {DecodeAudioMixerGainRegs, 2305, 0x10000, kNoDevice, -1, "Gain: 0 dB (Unity)"},
        {DecodeAudioMixerGainRegs, 2305, 0x8000, kNoDevice, -1,
         "Gain: -6.0206 dB, -0x008000 (-32768) below unity gain"},
        {DecodeAudioMixerGainRegs, 2306, 0x18000, kNoDevice, -1,
         "Gain: 3.52183 dB, +0x008000 (+32768) above unity gain"},
        {DecodeAudioMixerGainRegs, 2307, 0x10001, kNoDevice, -1,
         "Gain: 0.000132535 dB, +0x000001 (+1) above unity gain"},
        {DecodeAudioMixerGainRegs, 2310, 0xFFFF, kNoDevice, -1,
         "Gain: -0.000132537 dB, -0x000001 (-1) below unity gain"},
        {DecodeAudioMixerGainRegs, 2311, 0, kNoDevice, -1, "Gain: -inf dB, -0x010000 (-65536) below unity gain"},
        // A distance wider than six digits keeps all its digits.
        {DecodeAudioMixerGainRegs, 2305, 0x1010000, kNoDevice, -1,
         "Gain: 48.1987 dB, +0x1000000 (+16777216) above unity gain"},

        {DecodeAudioMixerInputSelectReg, 2304, 0x0F80, kNoDevice, -1,
         "Main Input Source: HXR5_AUDIOSYSTEM_1 (bits 0-3)\nAux Input 1 Source: HXR5_AUDIOSYSTEM_INVALID (bits 4-7)\n"
         "Aux Input 2 Source: HXR5_AUDIOSYSTEM_INVALID (bits 8-11)"},
        {DecodeAudioMixerInputSelectReg, 2304, 0x0107, kNoDevice, 0,
         "Main Input Source: HXR5_AUDIOSYSTEM_8 (bits 0-3)"},
        {DecodeAudioMixerChannelSelectReg, 2308, 0x0A07, kNoDevice, -1,
         "Main Input Source Channel Pair: HXR5_AudioChannel15_16 (bits 0-2)\n"
         "Level Measurement Sample Count: 1024 (bits 8-15)"},
        {DecodeAudioMixerChannelSelectReg, 2308, 0x0000, kNoDevice, 1, "Level Measurement Sample Count: 1 (bits 8-15)"},
        // 2 to the power 63 is the largest count that fits; beyond it one fixed text.
        {DecodeAudioMixerChannelSelectReg, 2308, 0x3F00, kNoDevice, 1,
         "Level Measurement Sample Count: 9223372036854775808 (bits 8-15)"},
        {DecodeAudioMixerChannelSelectReg, 2308, 0x4000, kNoDevice, 1,
         "Level Measurement Sample Count: (too large) (bits 8-15)"},
        {DecodeAudioMixerChannelSelectReg, 2308, 0xFF00, kNoDevice, 1,
         "Level Measurement Sample Count: (too large) (bits 8-15)"},

        {DecodeAudioMixerMutesReg, 2309, 0, kNoDevice, -1,
         "Main Output Muted/Disabled Channels: <none>\n"
         "Main Output Unmuted/Enabled Channels: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16\n"
         "Main Input Muted/Disabled Channels: <none>\nMain Input Unmuted/Enabled Channels: L, R\n"
         "Aux Input 1 Muted/Disabled Channels: <none>\nAux Input 1 Unmuted/Enabled Channels: L, R\n"
         "Aux Input 2 Muted/Disabled Channels: <none>\nAux Input 2 Unmuted/Enabled Channels: L, R"},
        {DecodeAudioMixerMutesReg, 2309, 0x003FFFFF, kNoDevice, -1,
         "Main Output Muted/Disabled Channels: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16\n"
         "Main Output Unmuted/Enabled Channels: <none>\n"
         "Main Input Muted/Disabled Channels: L, R\nMain Input Unmuted/Enabled Channels: <none>\n"
         "Aux Input 1 Muted/Disabled Channels: L, R\nAux Input 1 Unmuted/Enabled Channels: <none>\n"
         "Aux Input 2 Muted/Disabled Channels: L, R\nAux Input 2 Unmuted/Enabled Channels: <none>"},
        {DecodeAudioMixerMutesReg, 2309, 0xFFC98001, kNoDevice, -1,
         "Main Output Muted/Disabled Channels: 1, 16\n"
         "Main Output Unmuted/Enabled Channels: 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15\n"
         "Main Input Muted/Disabled Channels: L\nMain Input Unmuted/Enabled Channels: R\n"
         "Aux Input 1 Muted/Disabled Channels: R\nAux Input 1 Unmuted/Enabled Channels: L\n"
         "Aux Input 2 Muted/Disabled Channels: <none>\nAux Input 2 Unmuted/Enabled Channels: L, R"},

        {DecodeAudioMixerLevelsReg, 2320, 0x00200010, kNoDevice, -1,
         "Main Input Audio Channels 1|2 Left Level:0x0010 (16)\nMain Input Audio Channels 1|2 Right Level:0x0020 (32)"},
        {DecodeAudioMixerLevelsReg, 2318, 0xFFFF0000, kNoDevice, -1,
         "Aux Input 1 Left Level:0x0000 (0)\nAux Input 1 Right Level:0xFFFF (65535)"},
        {DecodeAudioMixerLevelsReg, 2335, 0, kNoDevice, 0, "Main Output Audio Channels 15|16 Left Level:0x0000 (0)"},
        {DecodeAudioMixerLevelsReg, 2327, 0, kNoDevice, 0, "Main Input Audio Channels 15|16 Left Level:0x0000 (0)"},
        // Outside the meters there is no label to index.
        {DecodeAudioMixerLevelsReg, 2317, 0x00200010, kNoDevice, -1, ""},
        {DecodeAudioMixerLevelsReg, 2336, 0x00200010, kNoDevice, -1, ""},
        {DecodeAudioMixerLevelsReg, 0, 0x00200010, kNoDevice, -1, ""},
        {DecodeAudioMixerLevelsReg, 0xFFFFFFFF, 0x00200010, kNoDevice, -1, ""},
    });
}

// Covers the control register, where the register number decides which embedder outputs are named
// and the value decides the states. A change to the number or order of the lines shifts the
// indexes used in the rows as well as the shared text.
TEST(AudioDecoders, Control) {
    // The text for a value of 0, used both as a golden and as the base for the registers without
    // embedder lines. Zero doesn't mean "off" throughout: capture and loopback are disabled, but
    // input, output, embedders and rate converter are enabled, because those bits disable when
    // set. The space after "6-Channel" is part of the expected text.
    const char* const kZero =
        "Audio Capture: Disabled\nAudio Loopback: Disabled\nAudio Input: Enabled\nAudio Output: Enabled\n"
        "Output Paused: N\nAudio Embedder SDIOut1: Enabled\nAudio Embedder SDIOut2: Enabled\nA/V Sync Mode: Disabled\n"
        "AES Rate Converter: Enabled\nAudio Buffer Format: 6-Channel \n48kHz\n48kHz Support\n"
        "Slave Mode (64-chl): Disabled\nY-fen, Monitor: Ch 1/2\nY-Fen Input: BNC\nY-Fen: Absent\nCable: BNC\n"
        "Audio Buffer Size: 1 MB";
    ExpectGoldens({
        {DecodeAudControlReg, 24, 0, kNoDevice, -1, kZero},
        {DecodeAudControlReg, 448, 0, kNoDevice, 5, "Audio Embedder SDIOut7: Enabled"},
        {DecodeAudControlReg, 448, 0, kNoDevice, 6, "Audio Embedder SDIOut8: Enabled"},
        {DecodeAudControlReg, 278, 0x2000, kNoDevice, 5, "Audio Embedder SDIOut3: Disabled"},
        {DecodeAudControlReg, 440, 0, kNoDevice, 6, "Audio Embedder SDIOut6: Enabled"},
        {DecodeAudControlReg, 24, 0x00008000, kNoDevice, 6, "Audio Embedder SDIOut2: Disabled"},
        {DecodeAudControlReg, 24, 0x00008000, kNoDevice, 7, "A/V Sync Mode: Enabled"},
        {DecodeAudControlReg, 24, 0x00110000, kNoDevice, 9, "Audio Buffer Format: 16-Channel "},
        {DecodeAudControlReg, 24, 0x00010000, kNoDevice, 9, "Audio Buffer Format: 8-Channel "},
        {DecodeAudControlReg, 24, 0x00040000, kNoDevice, 10, "96kHz"},
        {DecodeAudControlReg, 24, 0x00040000, kNoDevice, 11, "96kHz Support"},
        {DecodeAudControlReg, 24, 0x9C880B09, kNoDevice, -1,
         "Audio Capture: Enabled\nAudio Loopback: Enabled\nAudio Input: Disabled\nAudio Output: Disabled\n"
         "Output Paused: Y\nAudio Embedder SDIOut1: Enabled\nAudio Embedder SDIOut2: Enabled\n"
         "A/V Sync Mode: Disabled\nAES Rate Converter: Disabled\nAudio Buffer Format: 6-Channel \n48kHz\n"
         "48kHz Support\nSlave Mode (64-chl): Enabled\nY-fen, Monitor: Ch 1/2\nY-Fen Input: XLR\nY-Fen: Present\n"
         "Cable: XLR\nAudio Buffer Size: 4 MB"},
    });
    // Without the embedder lines the text is the same otherwise.
    std::vector<std::string> lines = TextLines(kZero);
    // Drops indexes 5 and 6, the two embedder lines; the end of the range is exclusive, hence 7.
    // The offsets depend on the line order of the text above and must move with it.
    lines.erase(lines.begin() + 5, lines.begin() + 7);
    // Registers that don't name an embedder output. The number is streamed into the assertion so
    // that a failure inside the loop tells which register it was.
    for (uint32_t reg : {240u, 279u, 444u, 452u})
        EXPECT_EQ(DecodeAudControlReg(reg, 0, kNoDevice), JoinLines(lines)) << reg;
}

// Covers the registers that report or route audio. Several rows use values with a single field
// set, so that a wrong shift shows as text on the wrong line or as a wrong system or channel
// number.
TEST(AudioDecoders, DetectSourceMapAndPCM) {
    // Detect has one bit per channel pair, so 0x80 is the eighth line. The embedded video input is
    // 1 + bit 16 + 2 x bit 23, which makes 0x00810000 input 4 and 0x00800000 input 3. In the
    // output map an AES nibble holds the system in its upper two bits and the group of four in its
    // lower two: 6 is binary 01 10, system 2, channels 9-12. The top nibble feeds two lines, and
    // 15 reads as NoAudio in one and as system 4, channels 13-16 in the other. PCM has one byte
    // per system, lowest first, and one bit per pair: 0x05 is pairs 1-2 and 5-6.
    ExpectGoldens({
        {DecodeAudDetectReg, 23, 0x01, kNoDevice, -1,
         "Group 0 CH 1-2: Present\nGroup 0 CH 3-4: Absent\nGroup 1 CH 1-2: Absent\nGroup 1 CH 3-4: Absent\n"
         "Group 2 CH 1-2: Absent\nGroup 2 CH 3-4: Absent\nGroup 3 CH 1-2: Absent\nGroup 3 CH 3-4: Absent"},
        {DecodeAudDetectReg, 282, 0x80, kNoDevice, 7, "Group 3 CH 3-4: Present"},
        {DecodeAudDetectReg, 456, 0xFF, kNoDevice, -1, ""},
        {DecodeAudSourceSelectReg, 25, 0, kNoDevice, -1,
         "Audio Source: AES Input\nEmbedded Source Select: Video Input 1\nAES Sync Mode bit (fib): Disabled\n"
         "PCM disabled: N\nErase head enable: N\nEmbedded Clock Select: Board Reference\n"
         "3G audio source: Data stream 1"},
        {DecodeAudSourceSelectReg, 25, 5, kNoDevice, 0, "Audio Source: Embedded Groups 1 and 2"},
        {DecodeAudSourceSelectReg, 25, 1, kNoDevice, 0, "Audio Source: Embedded Groups 1 and 2"},
        {DecodeAudSourceSelectReg, 25, 2, kNoDevice, 0, "Audio Source: "},
        {DecodeAudSourceSelectReg, 25, 0x00810000, kNoDevice, 1, "Embedded Source Select: Video Input 4"},
        {DecodeAudSourceSelectReg, 25, 0x00800000, kNoDevice, 1, "Embedded Source Select: Video Input 3"},
        {DecodeAudSourceSelectReg, 25, 0x006E0000, kNoDevice, -1,
         "Audio Source: AES Input\nEmbedded Source Select: Video Input 1\nAES Sync Mode bit (fib): Enabled\n"
         "PCM disabled: Y\nErase head enable: Y\nEmbedded Clock Select: Video Input\n"
         "3G audio source: Data stream 2"},
        {DecodeAudOutputSrcMap, 190, 0, kNoDevice, -1,
         "AES Outputs 1-4 Source: AudSys1, Audio Channels 1-4\nAES Outputs 5-8 Source: AudSys1, Audio Channels 1-4\n"
         "AES Outputs 9-12 Source: AudSys1, Audio Channels 1-4\nAES Outputs 13-16 Source: AudSys1, Audio Channels 1-4\n"
         "Analog Audio Monitor Output Source: AudSys1, Channels 1-2\n"
         "HDMI 2-Chl Audio Output Source: AudSys1, Channels 1-2\n"
         "or HDMI 8-Chl Audio Output 1-4 Source: AudSys1, Channels 1-4\n"
         "or HDMI 8-Chl Audio Output 5-8 Source: AudSys1, Channels 1-4"},
        {DecodeAudOutputSrcMap, 190, 0xF0000000, kNoDevice, 5, "HDMI 2-Chl Audio Output Source: NoAudio, Channels 1-2"},
        {DecodeAudOutputSrcMap, 190, 0xF0000000, kNoDevice, 7,
         "or HDMI 8-Chl Audio Output 5-8 Source: AudSys4, Channels 13-16"},
        {DecodeAudOutputSrcMap, 190, 0x0000F000, kNoDevice, 3,
         "AES Outputs 13-16 Source: AudSys4, Audio Channels 13-16"},
        {DecodeAudOutputSrcMap, 190, 0x00000060, kNoDevice, 1, "AES Outputs 5-8 Source: AudSys2, Audio Channels 9-12"},
        {DecodeAudOutputSrcMap, 190, 0x00370000, kNoDevice, 4,
         "Analog Audio Monitor Output Source: AudSys4, Channels 15-16"},
        {DecodePCMControlReg, 497, 0, kNoDevice, -1,
         "Audio System 5: normal\nAudio System 6: normal\nAudio System 7: normal\nAudio System 8: normal"},
        {DecodePCMControlReg, 496, 0x05, kNoDevice, 0, "Audio System 1: non-PCM channels  1-2  5-6"},
        {DecodePCMControlReg, 496, 0x80000000, kNoDevice, 3, "Audio System 4: non-PCM channels  15-16"},
        {DecodePCMControlReg, 12, 0x00000100, kNoDevice, 1, "Audio System 6: non-PCM channels  1-2"},
    });
}

}  // namespace
