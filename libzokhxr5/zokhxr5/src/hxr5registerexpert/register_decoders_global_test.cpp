/*
 * Pins the text of the global control decoders, along with how many lines they print and what they
 * ignore. Golden rows pair a decoder, register number, value and device with either the whole
 * text, at index -1, or one line counted from 0. Most fields are checked by setting just their own
 * bits and reading just their own line, so a wrong bit and a moved line both show up. A second
 * test covers the line counts and compares calls that differ only in register number and device.
 */
#include "register_decoders_global.h"

#include <gtest/gtest.h>

#include "register_decoder_test_support.h"

namespace {

// One value can serve several rows: 0x00000E12 splits into rate 2, geometry 2, standard 4 and
// reference source 3, each checked on its own line. The rate rows with bit 22 set, 0x00400000 and
// 0x00400001, prove that this distant bit is the fourth bit of the code, giving 8 and 9. Clocking
// mode 3 has no name, so its row expects the bare label.
TEST(GlobalControlDecoders, Goldens) {
    ExpectGoldens({
        {DecodeGlobalControlReg, 0, 0, kNoDevice, -1,
         "Frame Rate: Unknown\nFrame Geometry: 1920x1080\nStandard: 1080i\nReference Source: Reference In\n"
         "Ch 2 link B 1080p 50/60: Off\nLEDs ....\nRegister Clocking: Sync To Field\nCh 1 RP-188 output: Disabled\n"
         "Ch 2 RP-188 output: Disabled\nColor Correction: Channel: 1 Bank 0"},
        {DecodeGlobalControlReg, 0, 0x00400000, kNoDevice, 0, "Frame Rate: 50.00"},
        {DecodeGlobalControlReg, 0, 0x00400001, kNoDevice, 0, "Frame Rate: 48.00"},
        {DecodeGlobalControlReg, 0, 0x00000E12, kNoDevice, 0, "Frame Rate: 59.94"},
        {DecodeGlobalControlReg, 0, 0x00000E12, kNoDevice, 1, "Frame Geometry: 720x486"},
        {DecodeGlobalControlReg, 0, 0x00000E12, kNoDevice, 2, "Standard: 1080p"},
        {DecodeGlobalControlReg, 0, 0x00000E12, kNoDevice, 3, "Reference Source: Free Run"},
        {DecodeGlobalControlReg, 0, 0x00008000, kNoDevice, 4, "Ch 2 link B 1080p 50/60: On"},
        {DecodeGlobalControlReg, 0, 0x00040000, kNoDevice, 5, "LEDs ..*."},
        {DecodeGlobalControlReg, 0, 0x000F0000, kNoDevice, 5, "LEDs ****"},
        {DecodeGlobalControlReg, 0, 0x00100000, kNoDevice, 6, "Register Clocking: Sync To Frame"},
        {DecodeGlobalControlReg, 0, 0x00300000, kNoDevice, 6, "Register Clocking: "},
        {DecodeGlobalControlReg, 0, 0x10000000, kNoDevice, 7, "Ch 1 RP-188 output: Enabled"},
        {DecodeGlobalControlReg, 0, 0x20000000, kNoDevice, 8, "Ch 2 RP-188 output: Enabled"},
        {DecodeGlobalControlReg, 0, 0xC0000000, kNoDevice, 9, "Color Correction: Channel: 2 Bank 1"},

        {DecodeGlobalControl2, 267, 0, kNoDevice, 0, "Reference source bit 4: Not Set"},
        {DecodeGlobalControl2, 267, 0, kNoDevice, 4, "2MB Frame Support: Unsupported"},
        {DecodeGlobalControl2, 267, 0, kNoDevice, 5, "Audio Mixer: Not Present"},
        {DecodeGlobalControl2, 267, 0, kNoDevice, 6, "Is BRYIV Product: N"},
        {DecodeGlobalControl2, 267, 0, kNoDevice, 29, "2SI Min Align Delay 5-8: Disabled"},
        {DecodeGlobalControl2, 267, 0x00000010, kNoDevice, 7, "Audio 1 Play/Capture Mode: On"},
        {DecodeGlobalControl2, 267, 0x00000800, kNoDevice, 14, "Audio 8 Play/Capture Mode: On"},
        {DecodeGlobalControl2, 267, 0x10000000, kNoDevice, 15, "Ch 3 RP188 Output: Enabled"},
        {DecodeGlobalControl2, 267, 0x04000000, kNoDevice, 19, "Ch 7 RP188 Output: Enabled"},
        {DecodeGlobalControl2, 267, 0x00002000, kNoDevice, 21, "Ch 4 1080p50/p60 Link-B Mode: Enabled"},
        {DecodeGlobalControl2, 267, 0x00100000, kNoDevice, 24, "Ch 1/2 2SI Mode: Enabled"},
        {DecodeGlobalControl2, 267, 0x00800000, kNoDevice, 27, "Ch 7/8 2SI Mode: Enabled"},
        {DecodeGlobalControl2, 267, 0x00020000, kNoDevice, 4, "2MB Frame Support: Supported"},

        {DecodeGlobalControl3, 108, 0, kNoDevice, -1,
         "Bidirectional analog audio 1-4: Transmit\nBidirectional analog audio 5-8: Transmit\n"
         "VU Meter Audio Select: AudSys1\nQuad Quad Mode FrameStores 1-2: Disabled\n"
         "Quad Quad Mode FrameStores 3-4: Disabled\nQuad Quad Squares Mode 1-4: Disabled\nFrame Pulse Enable: "
         "Disabled"},
        {DecodeGlobalControl3, 108, 0x00000540, kNoDevice, 6, "Frame Pulse Enable: Enabled"},
        {DecodeGlobalControl3, 108, 0x00000540, kNoDevice, 7, "Frame Pulse Ref Src: 5"},
        {DecodeGlobalControl3, 108, 0x00000023, kNoDevice, 0, "Bidirectional analog audio 1-4: Receive"},
        {DecodeGlobalControl3, 108, 0x00000023, kNoDevice, 2, "VU Meter Audio Select: AudMixer"},

        {DecodeGlobalControlChanReg, 377, 0, kNoDevice, -1,
         "Frame Rate: HXR5_FRAMERATE_UNKNOWN\nFrame Geometry: HXR5_FG_1920x1080\nStandard: HXR5_STANDARD_1080"},
        {DecodeGlobalControlChanReg, 383, 0x00400001, kNoDevice, 0, "Frame Rate: HXR5_FRAMERATE_4800"},

        {DecodeFS1RefSelectReg, 95, 0, kNoDevice, -1,
         "BNC Select(Wqi): Ref\nRef BNC (Maglen): Disabled\nLTC Present (also Reg 21): N\nLTC Emb Out Enable: N\n"
         "LTC Emb In Enable: N\nLTC Emb In Received: N\nLTC BNC Out Source: Reg112/113"},
        {DecodeFS1RefSelectReg, 95, 0x000007F0, kNoDevice, -1,
         "BNC Select(Wqi): LTCIn1\nRef BNC (Maglen): Enabled\nLTC Present (also Reg 21): Y\nLTC Emb Out Enable: Y\n"
         "LTC Emb In Enable: Y\nLTC Emb In Received: Y\nLTC BNC Out Source: E-E"},
    });
}

// Line counts guard the positions used by the golden rows, and the loop checks that register
// number and device do not reach the text.
TEST(GlobalControlDecoders, LineCountsAndIndependenceFromRegisterAndDevice) {
    // All bits clear and all bits set must both give 30 lines, since no line of this register is
    // conditional.
    EXPECT_EQ(TextLines(DecodeGlobalControl2(267, 0, kNoDevice)).size(), 30u);
    EXPECT_EQ(TextLines(DecodeGlobalControl2(267, 0xFFFFFFFF, kNoDevice)).size(), 30u);
    // Bit 6 is set in 0x00000540, which adds the frame pulse source as an eighth line to the usual
    // seven.
    EXPECT_EQ(TextLines(DecodeGlobalControl3(108, 0x00000540, kNoDevice)).size(), 8u);
    // The values cover all bits clear, a mixed pattern and all bits set. Each is decoded once with
    // a register number from the golden rows and once with an unrelated number and the unknown
    // device; a decoder that began to use either argument could fail here.
    for (uint32_t value : {0u, 0x12345678u, 0xFFFFFFFFu}) {
        EXPECT_EQ(DecodeGlobalControlReg(0, value, kNoDevice), DecodeGlobalControlReg(77, value, kUnknownDevice));
        EXPECT_EQ(DecodeGlobalControl2(267, value, kNoDevice), DecodeGlobalControl2(1, value, kUnknownDevice));
        EXPECT_EQ(DecodeGlobalControlChanReg(377, value, kNoDevice),
                  DecodeGlobalControlChanReg(0, value, kUnknownDevice));
        EXPECT_EQ(DecodeFS1RefSelectReg(95, value, kNoDevice), DecodeFS1RefSelectReg(0, value, kUnknownDevice));
    }
}

}  // namespace
