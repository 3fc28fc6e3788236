/*
 * Checks the timecode, LTC, SDI error and DMA decoders with tables of register values and expected
 * text. Rows pass through ExpectGoldens, where an index of -1 goes with the full text and any
 * other index with one line, counted from 0. Decoders that ignore the model get kNoDevice; the SDI
 * error ones get models chosen by DeviceWhere for having or lacking the feature. The full-text
 * rows fix the order of the lines, and the single-line rows rely on that order.
 */
#include "register_decoders_timing.h"

#include <gtest/gtest.h>

#include "hxr5_device_features.h"
#include "register_decoder_test_support.h"

namespace {

TEST(TimecodeDecoders, Goldens) {
    // Several register numbers appear for the RP 188 decoder, which ignores the number, so they do
    // not affect the result. The three bypass rows cover bit 22 alone, bits 23 and 22 together,
    // and bit 23 alone. In 0x00753B31 the lowest byte, 0x31, sets bits 0, 4 and 5: LTC 1 is
    // present with bypass enabled and select 1, and its timing select in bits 1 to 3 stays 0. The
    // row with 0x0000000E fills just those three bits and gives 7.
    ExpectGoldens({
        {DecodeRP188InOutDBB, 29, 0, kNoDevice, -1,
         "RP188: No RP-188 received\nBypass: Disabled\nFilter: 00\nDBB: 00 00"},
        {DecodeRP188InOutDBB, 64, 0x000F0000, kNoDevice, 0, "RP188: Selected RP-188 received +LTC +VITC"},
        {DecodeRP188InOutDBB, 64, 0x00050000, kNoDevice, 0, "RP188: Unselected RP-188 received +LTC"},
        {DecodeRP188InOutDBB, 64, 0x00080000, kNoDevice, 0, "RP188: No RP-188 received +VITC"},
        {DecodeRP188InOutDBB, 268, 0x00400000, kNoDevice, 1, "Bypass: Disabled"},
        {DecodeRP188InOutDBB, 268, 0x00C00000, kNoDevice, 1, "Bypass: SDI In 2"},
        {DecodeRP188InOutDBB, 268, 0x00800000, kNoDevice, 1, "Bypass: SDI In 1"},
        {DecodeRP188InOutDBB, 436, 0xA50000C3, kNoDevice, 2, "Filter: A5"},
        {DecodeRP188InOutDBB, 436, 0x00001AC3, kNoDevice, 3, "DBB: 1A C3"},
        {DecodeLTCStatusControlReg, 233, 0, kNoDevice, -1,
         "LTC 1 Input Present: N\nLTC 1 Input FB Timing Select): 0x00 (0)\nLTC 1 Bypass: Disabled\n"
         "LTC 1 Bypass Select: 0\nLTC 2 Input Present: N\nLTC 2 Input FB Timing Select): 0x00 (0)\n"
         "LTC 2 Bypass: Disabled\nLTC 2 Bypass Select: 0\nLTC 1 Output FB Timing Select): 0x00 (0)\n"
         "LTC 2 Output FB Timing Select): 0x00 (0)"},
        {DecodeLTCStatusControlReg, 233, 0x0000000E, kNoDevice, 1, "LTC 1 Input FB Timing Select): 0x07 (7)"},
        {DecodeLTCStatusControlReg, 233, 0x00753B31, kNoDevice, -1,
         "LTC 1 Input Present: Y\nLTC 1 Input FB Timing Select): 0x00 (0)\nLTC 1 Bypass: Enabled\n"
         "LTC 1 Bypass Select: 1\nLTC 2 Input Present: Y\nLTC 2 Input FB Timing Select): 0x05 (5)\n"
         "LTC 2 Bypass: Enabled\nLTC 2 Bypass Select: 1\nLTC 1 Output FB Timing Select): 0x05 (5)\n"
         "LTC 2 Output FB Timing Select): 0x07 (7)"},
    });
}

TEST(SDIErrorDecoders, ByFeature) {
    const HXR5DeviceID checks = DeviceWhere(HXR5DeviceFeatureSDIErrorChecks, "with SDI error checks");
    // The feature query can be passed to DeviceWhere directly, but its negation needs a lambda.
    const HXR5DeviceID without =
        DeviceWhere([](HXR5DeviceID d) { return !HXR5DeviceFeatureSDIErrorChecks(d); }, "without SDI error checks");
    // 0x0001FFFF fills the 15-bit tally and the lock bit 16, and also sets bit 15, which must not
    // show: a 16-bit tally would read 65535. The count row uses unequal halves, 1 and 65535, so
    // that swapped links would fail. The unknown model must behave like one without the feature
    // and give an empty text.
    ExpectGoldens({
        {DecodeSDIErrorStatus, 2048, 0x0001FFFF, checks, -1,
         "Unlock Tally: 32767\nLocked: Y\nLink A VPID Valid: N\nLink B VPID Valid: N\nTRS Error Detected: N"},
        {DecodeSDIErrorStatus, 2056, 0x01308000, checks, -1,
         "Unlock Tally: 0\nLocked: N\nLink A VPID Valid: Y\nLink B VPID Valid: Y\nTRS Error Detected: Y"},
        {DecodeSDIErrorStatus, 2048, 0x0001FFFF, without, -1, ""},
        {DecodeSDIErrorCount, 2049, 0xFFFF0001, checks, -1, "Link A: 1\nLink B: 65535"},
        {DecodeSDIErrorCount, 2049, 0xFFFF0001, without, -1, ""},
        {DecodeSDIErrorCount, 2049, 0xFFFF0001, kUnknownDevice, -1, ""},
    });
}

TEST(DMADecoders, Goldens) {
    // The zero and all-ones rows show the range marks: generation 0 and 15 are both invalid, while
    // a lane count of 0 is accepted and 15 is not. 0x00180000 serves two rows, as it holds
    // generation 1 and 8 lanes, the highest count without a mark. 0x10000000 also serves two: bit
    // 28 feeds the interrupt line of DMA 2 at index 1 and its busy line at index 6. In the last
    // two rows an enable bit is paired with its status bit, 4 with 31 for the bus error and 3 with
    // 30 for DMA 4.
    ExpectGoldens({
        {DecodeDMAControl, 48, 0, kNoDevice, -1,
         "DMA 1 Int Active?: N\nDMA 2 Int Active?: N\nDMA 3 Int Active?: N\nDMA 4 Int Active?: N\n"
         "Bus Error Int Active?: N\nDMA 1 Busy?: N\nDMA 2 Busy?: N\nDMA 3 Busy?: N\nDMA 4 Busy?: N\n"
         "Strap: Not Installed\nFirmware Rev: 0x00 (0)\nGen: 0 <invalid>\nLanes: 0"},
        {DecodeDMAControl, 48, 0xFFFFFFFF, kNoDevice, -1,
         "DMA 1 Int Active?: Y\nDMA 2 Int Active?: Y\nDMA 3 Int Active?: Y\nDMA 4 Int Active?: Y\n"
         "Bus Error Int Active?: Y\nDMA 1 Busy?: Y\nDMA 2 Busy?: Y\nDMA 3 Busy?: Y\nDMA 4 Busy?: Y\n"
         "Strap: Installed\nFirmware Rev: 0xFF (255)\nGen: 15 <invalid>\nLanes: 15 <invalid>"},
        {DecodeDMAControl, 48, 0x00002A00, kNoDevice, 10, "Firmware Rev: 0x2A (42)"},
        {DecodeDMAControl, 48, 0x00180000, kNoDevice, 11, "Gen: 1"},
        {DecodeDMAControl, 48, 0x00380000, kNoDevice, 11, "Gen: 3"},
        {DecodeDMAControl, 48, 0x00480000, kNoDevice, 11, "Gen: 4 <invalid>"},
        {DecodeDMAControl, 48, 0x00180000, kNoDevice, 12, "Lanes: 8"},
        {DecodeDMAControl, 48, 0x00190000, kNoDevice, 12, "Lanes: 9 <invalid>"},
        {DecodeDMAControl, 48, 0x10000000, kNoDevice, 1, "DMA 2 Int Active?: Y"},
        {DecodeDMAControl, 48, 0x10000000, kNoDevice, 6, "DMA 2 Busy?: Y"},
        {DecodeDMAIntControl, 49, 0x80000010, kNoDevice, -1,
         "DMA 1 Enabled?: N\nDMA 2 Enabled?: N\nDMA 3 Enabled?: N\nDMA 4 Enabled?: N\nBus Error Enabled?: Y\n"
         "DMA 1 Active?: N\nDMA 2 Active?: N\nDMA 3 Active?: N\nDMA 4 Active?: N\nBus Error: Y"},
        {DecodeDMAIntControl, 49, 0x40000008, kNoDevice, -1,
         "DMA 1 Enabled?: N\nDMA 2 Enabled?: N\nDMA 3 Enabled?: N\nDMA 4 Enabled?: Y\nBus Error Enabled?: N\n"
         "DMA 1 Active?: N\nDMA 2 Active?: N\nDMA 3 Active?: N\nDMA 4 Active?: Y\nBus Error: N"},
    });
}

}  // namespace
