/*
 * Turns the values of ancillary-data registers into readable text, in most cases one labelled line
 * per bit field. The blocks repeat at multiples of 32, so a function that serves several registers
 * reduces the number to its offset in the block and picks labels and bit ranges from that. An
 * offset it does not serve gives kInvalidRegisterType. The helpers on top cut out the fields, and
 * no function keeps state between calls.
 */
#include "register_decoders_anc.h"

#include "register_text.h"

namespace {

const char* const kInvalidRegisterType = "Invalid register type";

// The low five bits are the offset: 7627 is 238 * 32 + 11, so it gives 11, the same as 4107 in
// another block.
uint32_t BlockOffset(uint32_t regNum) { return regNum & 0x1F; }

const char* YesNo(uint32_t value, unsigned bit) { return RegPick(RegBit(value, bit), "Y", "N"); }

// The two-bit field can only be 0 to 3, so it cannot index past the four texts.
const char* SyncText(uint32_t value) {
    static constexpr const char* kSync[] = {"field", "frame", "immediate", "unknown"};
    return kSync[RegBits(value, 24, 25)];
}

// Two numbered lines: label1 + bits first1..last1, label2 + bits first2..last2.
std::string ValuePair(uint32_t value, const char* label1, unsigned first1, unsigned last1, const char* label2,
                      unsigned first2, unsigned last2) {
    RegisterTextLines lines;
    lines.Add(label1, RegBits(value, first1, last1));
    lines.Add(label2, RegBits(value, first2, last2));
    return lines.Text();
}

}  // namespace

// Not every set bit means "on": bit 28 set reports the memory writes as disabled, while bit 30 set
// reports the demultiplexer as enabled. A value of 0 thus reads "Enabled" for the writes.
std::string DecodeAncExtControlReg(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    lines.Add("HANC Y enable: ", YesNo(value, 0));
    lines.Add("VANC Y enable: ", YesNo(value, 4));
    lines.Add("HANC C enable: ", YesNo(value, 8));
    lines.Add("VANC C enable: ", YesNo(value, 12));
    lines.Add("Progressive video: ", YesNo(value, 16));
    lines.Add("Synchronize: ", SyncText(value));
    lines.Add("Memory writes: ", RegPick(RegBit(value, 28), "Disabled", "Enabled"));
    lines.Add("SD Y+C Demux: ", RegPick(RegBit(value, 30), "Enabled", "Disabled"));
    lines.Add("Metadata from: ", RegPick(RegBit(value, 31), "LSBs", "MSBs"));
    return lines.Text();
}

std::string DecodeAuxExtControlReg(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    lines.Add("Progressive video: ", YesNo(value, 16));
    lines.Add("Synchronize: ", SyncText(value));
    lines.Add("Memory writes: ", RegPick(RegBit(value, 28), "Disabled", "Enabled"));
    lines.Add("Filter inclusion: ", RegPick(RegBit(value, 29), "Enabled", "Disabled"));
    return lines.Text();
}

std::string DecodeAncExtFieldLinesReg(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    switch (BlockOffset(regNum)) {
    case 5: return ValuePair(value, "F1 cutoff line: ", 0, 11, "F2 cutoff line: ", 16, 27);
    case 9: return ValuePair(value, "F1 VBL start line: ", 0, 11, "F2 VBL start line: ", 16, 27);
    case 11: return ValuePair(value, "Field ID high on line: ", 0, 11, "Field ID low on line: ", 16, 27);
    case 17: return ValuePair(value, "F1 analog start line: ", 0, 11, "F2 analog start line: ", 16, 27);
    default: return kInvalidRegisterType;
    }
}

std::string DecodeAncExtStatusReg(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    const uint32_t offset = BlockOffset(regNum);
    // Only the label depends on the offset. The count and the overrun line are added for any
    // register, even behind the invalid text.
    const char* label = offset == 6   ? "Total bytes: "
                        : offset == 7 ? "Total F1 bytes: "
                        : offset == 8 ? "Total F2 bytes: "
                                      : kInvalidRegisterType;
    RegisterTextLines lines;
    // The count has 24 bits, so it ends at 16777215 and never takes in the overrun flag at bit 28.
    lines.Add(label, RegBits(value, 0, 23));
    lines.Add("Overrun: ", YesNo(value, 28));
    return lines.Text();
}

// Lists the four bytes from the lowest up, so the order is the reverse of the hex notation:
// 0x12AB0003 reads 03, 00, AB, 12.
std::string DecodeAncExtIgnoreDIDReg(uint32_t, uint32_t value, HXR5DeviceID) {
    return "Ignoring DIDs " + HexText(RegBits(value, 0, 7), 2) + ", " + HexText(RegBits(value, 8, 15), 2) + ", " +
           HexText(RegBits(value, 16, 23), 2) + ", " + HexText(RegBits(value, 24, 31), 2);
}

std::string DecodeAncExtAnalogFilterReg(uint32_t regNum, uint32_t, HXR5DeviceID) {
    static constexpr const char* kLines[] = {"F1 Y", "F2 Y", "F1 C", "F2 C"};
    const uint32_t offset = BlockOffset(regNum);
    // This check keeps the index below within 0 to 3; a lower offset would wrap around in the
    // unsigned subtraction.
    if (offset < 18 || offset > 21)
        return kInvalidRegisterType;
    // The value is not decoded, since each of its bits stands for a line; the text explains how to
    // read them. Offset 18 gives "F1 Y" and 21 "F2 C".
    return std::string("Each 1 bit specifies capturing ") + kLines[offset - 18] + " line as analog, else digital";
}

// The field widths differ between registers and even between the halves of one. At offset 4 the
// value 0xFFFFFFFF gives 1023 from 10 bits and 2047 from 11, at offset 6 it gives 2047 and 4095.
// Take the ranges of a new case from its own register, not from its neighbour here.
std::string DecodeAncInsValuePairReg(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    switch (BlockOffset(regNum)) {
    case 0: return ValuePair(value, "F1 byte count low: ", 0, 15, "F2 byte count low: ", 16, 31);
    case 4: return ValuePair(value, "HANC pixel delay: ", 0, 9, "VANC pixel delay: ", 16, 26);
    case 5: return ValuePair(value, "F1 first active line: ", 0, 10, "F2 first active line: ", 16, 26);
    case 6: return ValuePair(value, "Active line length: ", 0, 10, "Total line length: ", 16, 27);
    case 8: return ValuePair(value, "Field ID high on line: ", 0, 10, "Field ID low on line: ", 16, 26);
    case 11: return ValuePair(value, "F1 chroma blnk start line: ", 0, 10, "F2 chroma blnk start line: ", 16, 26);
    case 14: return ValuePair(value, "F1 byte count high: ", 0, 15, "F2 byte count high: ", 16, 31);
    default: return kInvalidRegisterType;
    }
}

std::string DecodeAncInsControlReg(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    lines.Add("HANC Y enable: ", YesNo(value, 0));
    lines.Add("VANC Y enable: ", YesNo(value, 4));
    lines.Add("HANC C enable: ", YesNo(value, 8));
    lines.Add("VANC C enable: ", YesNo(value, 12));
    lines.Add("Payload Y insert: ", YesNo(value, 16));
    lines.Add("Payload C insert: ", YesNo(value, 17));
    lines.Add("Payload F1 insert: ", YesNo(value, 20));
    lines.Add("Payload F2 insert: ", YesNo(value, 21));
    lines.Add("Progressive video: ", YesNo(value, 24));
    // Reversed against the flags above: a set bit turns the reads off.
    lines.Add("Memory reads: ", RegPick(RegBit(value, 28), "Disabled", "Enabled"));
    lines.Add("SD Packet Split: ", RegPick(RegBit(value, 31), "Enabled", "Disabled"));
    return lines.Text();
}

std::string DecodeAncInsChromaBlankReg(uint32_t regNum, uint32_t, HXR5DeviceID) {
    const uint32_t offset = BlockOffset(regNum);
    // The choice between F1 and F2 below tests for 12 only, so anything but 12 and 13 has to leave
    // here.
    if (offset != 12 && offset != 13)
        return kInvalidRegisterType;
    return std::string("Each 1 bit specifies if chroma in ") + (offset == 12 ? "F1" : "F2") +
           " should be blanked or passed thru";
}
