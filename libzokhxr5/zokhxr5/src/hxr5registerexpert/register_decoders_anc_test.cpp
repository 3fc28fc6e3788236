/*
 * Compares the ancillary decoders with fixed expected texts. Each row names the decoder, the
 * register number, the value, the device, a line index and the text; index -1 compares the whole
 * text, any other index a single line counted from 0. The decoders ignore the device, so every row
 * passes kNoDevice. The register numbers come from several blocks, which proves that only the
 * offset within a block matters. A change of label, line order or bit range shows up here as a
 * changed text.
 */
#include "register_decoders_anc.h"

#include <gtest/gtest.h>

#include "register_decoder_test_support.h"

namespace {

// The values put set bits at the edges of the fields. In 0x51011111 bits 0, 4, 8, 12 and 16 turn
// the flags on, bit 24 selects "frame", and bits 28 and 30 give "Disabled" and "Enabled".
// 0xF00AF00B fills the unused top bits of both halves, which must not reach the line numbers, and
// 0x1FFFFFFF checks that the byte count stops below the overrun flag. For register 4097 the status
// decoder still prints the count right after the invalid text.
TEST(AncillaryDecoders, ExtractorGoldens) {
    ExpectGoldens({
        {DecodeAncExtControlReg, 4096, 0, kNoDevice, -1,
         "HANC Y enable: N\nVANC Y enable: N\nHANC C enable: N\nVANC C enable: N\nProgressive video: N\n"
         "Synchronize: field\nMemory writes: Enabled\nSD Y+C Demux: Disabled\nMetadata from: MSBs"},
        {DecodeAncExtControlReg, 4160, 0x80000000, kNoDevice, 8, "Metadata from: LSBs"},
        {DecodeAncExtControlReg, 4160, 0x80000000, kNoDevice, 5, "Synchronize: field"},
        {DecodeAncExtControlReg, 4160, 0x03000000, kNoDevice, 5, "Synchronize: unknown"},
        {DecodeAncExtControlReg, 4160, 0x02000000, kNoDevice, 5, "Synchronize: immediate"},
        {DecodeAncExtControlReg, 4544, 0x51011111, kNoDevice, -1,
         "HANC Y enable: Y\nVANC Y enable: Y\nHANC C enable: Y\nVANC C enable: Y\nProgressive video: Y\n"
         "Synchronize: frame\nMemory writes: Disabled\nSD Y+C Demux: Enabled\nMetadata from: MSBs"},
        {DecodeAncExtFieldLinesReg, 4101, 0x0FFF0015, kNoDevice, -1, "F1 cutoff line: 21\nF2 cutoff line: 4095"},
        {DecodeAncExtFieldLinesReg, 4105, 0xF00AF00B, kNoDevice, -1, "F1 VBL start line: 11\nF2 VBL start line: 10"},
        {DecodeAncExtFieldLinesReg, 7627, 0x01190007, kNoDevice, -1,
         "Field ID high on line: 7\nField ID low on line: 281"},
        {DecodeAncExtFieldLinesReg, 4113, 0x00020001, kNoDevice, -1,
         "F1 analog start line: 1\nF2 analog start line: 2"},
        {DecodeAncExtFieldLinesReg, 4106, 0x00020001, kNoDevice, -1, "Invalid register type"},
        {DecodeAncExtStatusReg, 4102, 0x1FFFFFFF, kNoDevice, -1, "Total bytes: 16777215\nOverrun: Y"},
        {DecodeAncExtStatusReg, 7623, 0x00000400, kNoDevice, -1, "Total F1 bytes: 1024\nOverrun: N"},
        {DecodeAncExtStatusReg, 4104, 0, kNoDevice, -1, "Total F2 bytes: 0\nOverrun: N"},
        {DecodeAncExtStatusReg, 4097, 0x10000005, kNoDevice, -1, "Invalid register type5\nOverrun: Y"},
        {DecodeAncExtIgnoreDIDReg, 4108, 0x12AB0003, kNoDevice, -1, "Ignoring DIDs 03, 00, AB, 12"},
        {DecodeAncExtIgnoreDIDReg, 7631, 0xFFFFFFFF, kNoDevice, -1, "Ignoring DIDs FF, FF, FF, FF"},
        {DecodeAncExtAnalogFilterReg, 4114, 0xFFFFFFFF, kNoDevice, -1,
         "Each 1 bit specifies capturing F1 Y line as analog, else digital"},
        {DecodeAncExtAnalogFilterReg, 4117, 0, kNoDevice, -1,
         "Each 1 bit specifies capturing F2 C line as analog, else digital"},
        {DecodeAncExtAnalogFilterReg, 4123, 0, kNoDevice, -1, "Invalid register type"},
        {DecodeAuxExtControlReg, 7616, 0x30000000, kNoDevice, -1,
         "Progressive video: N\nSynchronize: field\nMemory writes: Disabled\nFilter inclusion: Enabled"},
        {DecodeAuxExtControlReg, 7808, 0x01010000, kNoDevice, -1,
         "Progressive video: Y\nSynchronize: frame\nMemory writes: Enabled\nFilter inclusion: Disabled"},
        // The auxiliary blocks sit at multiples of 64 too: offset 6 is the memory total.
        {DecodeAncExtStatusReg, 7622, 7, kNoDevice, 0, "Total bytes: 7"},
    });
}

// The all-ones values pin the width of each field: 1023 is 10 bits, 2047 is 11 and 4095 is 12, so
// a range that is one bit off fails. The control value 0x91331111 sets just the eleven bits that
// the decoder reads, so each line changes against the row with 0. The rows for 5069 and 5070
// repeat offsets 13 and 14 in another block (5056 + 13 and 5056 + 14). Offset 7 of the value pairs
// and offset 14 of the chroma registers check the refusal of a number that the decoder does not
// serve.
TEST(AncillaryDecoders, InserterGoldens) {
    ExpectGoldens({
        {DecodeAncInsControlReg, 4609, 0, kNoDevice, -1,
         "HANC Y enable: N\nVANC Y enable: N\nHANC C enable: N\nVANC C enable: N\nPayload Y insert: N\n"
         "Payload C insert: N\nPayload F1 insert: N\nPayload F2 insert: N\nProgressive video: N\n"
         "Memory reads: Enabled\nSD Packet Split: Disabled"},
        {DecodeAncInsControlReg, 4673, 0x91331111, kNoDevice, -1,
         "HANC Y enable: Y\nVANC Y enable: Y\nHANC C enable: Y\nVANC C enable: Y\nPayload Y insert: Y\n"
         "Payload C insert: Y\nPayload F1 insert: Y\nPayload F2 insert: Y\nProgressive video: Y\n"
         "Memory reads: Disabled\nSD Packet Split: Enabled"},
        {DecodeAncInsValuePairReg, 4608, 0x00020001, kNoDevice, -1, "F1 byte count low: 1\nF2 byte count low: 2"},
        {DecodeAncInsValuePairReg, 4612, 0xFFFFFFFF, kNoDevice, -1, "HANC pixel delay: 1023\nVANC pixel delay: 2047"},
        {DecodeAncInsValuePairReg, 4613, 0xFFFFFFFF, kNoDevice, -1,
         "F1 first active line: 2047\nF2 first active line: 2047"},
        {DecodeAncInsValuePairReg, 4614, 0xFFFFFFFF, kNoDevice, -1,
         "Active line length: 2047\nTotal line length: 4095"},
        {DecodeAncInsValuePairReg, 4616, 0x01190007, kNoDevice, -1,
         "Field ID high on line: 7\nField ID low on line: 281"},
        {DecodeAncInsValuePairReg, 4619, 0x00150014, kNoDevice, -1,
         "F1 chroma blnk start line: 20\nF2 chroma blnk start line: 21"},
        {DecodeAncInsValuePairReg, 5070, 0xFFFF0000, kNoDevice, -1, "F1 byte count high: 0\nF2 byte count high: 65535"},
        {DecodeAncInsValuePairReg, 4615, 0, kNoDevice, -1, "Invalid register type"},
        {DecodeAncInsChromaBlankReg, 4620, 0, kNoDevice, -1,
         "Each 1 bit specifies if chroma in F1 should be blanked or passed thru"},
        {DecodeAncInsChromaBlankReg, 5069, 0xFFFFFFFF, kNoDevice, -1,
         "Each 1 bit specifies if chroma in F2 should be blanked or passed thru"},
        {DecodeAncInsChromaBlankReg, 4622, 0, kNoDevice, -1, "Invalid register type"},
    });
}

}  // namespace
