/*
 * Prints register records as short bracketed text or as a line of source code, and register-write
 * messages with a line for each failed record. Names, classes and decoded values come from
 * RegisterExpert; a mask of all ones and a shift of zero are left out. The message printer uses
 * the short form for the records it lists.
 */
#include "hxr5_register_info_printers.h"

#include <bitset>
#include <cstring>
#include <sstream>

#include "hxr5_hex.h"
#include "register_expert.h"
#include "zok_string.h"

namespace {

// A value in the radix of a source-code line.
std::string ValueInRadix(uint32_t value, int radix) {
    // For 0x180, radix 2 gives four dotted bytes ending in "00000001.10000000", 8 gives "600"
    // without a leading zero and 10 gives "384". Any other radix falls back to hexadecimal.
    switch (radix) {
    case 2: {
        std::string text;
        for (int byte = 3; byte >= 0; --byte) {
            text += std::bitset<8>((value >> (8 * byte)) & 0xFF).to_string();
            if (byte)
                text += ".";
        }
        return text;
    }
    case 8: {
        std::ostringstream out;
        out << std::oct << value;
        return out.str();
    }
    // Signed, so 0xFFFFFFFF prints as -1.
    case 10: return std::to_string(static_cast<int32_t>(value));
    default: return HXR5Hex8(value);
    }
}

}  // namespace

std::ostream& HXR5RegisterInfo::PrintCode(const HXR5RegisterInfo& info, std::ostream& out, int radix,
                                          HXR5DeviceID deviceID) {
    const std::string name = RegisterExpert::GetRegisterName(info.fRegNum);
    // A register without a name gets a placeholder such as "Reg 0x0908". Its space gives it away,
    // and since it would not compile as an argument, the plain number is written in its place and
    // the placeholder goes into the trailing comment.
    const bool defined = name.find(' ') == std::string::npos;
    // A write to a read-only register is kept in the listing but commented out.
    if (RegisterExpert::IsRegisterOfClass(info.fRegNum, "kRegClass_ReadOnly"))
        out << "//\t";
    out << "theDevice.WriteRegister (" << (defined ? name : std::to_string(info.fRegNum)) << ", "
        << ValueInRadix(info.fRegValue, radix);
    if (info.fRegMask != 0xFFFFFFFF)
        out << ", " << ValueInRadix(info.fRegMask, radix);
    if (info.fRegShift != 0)
        out << ", " << info.fRegShift;
    out << ");\t// " << (defined ? "Reg " + std::to_string(info.fRegNum) : name);
    // Decoders may return several lines. They are joined with ", " because a second line would
    // fall outside the trailing comment.
    std::string decoded = RegisterExpert::GetRegisterValueText(info.fRegNum, info.fRegValue, deviceID);
    if (!decoded.empty())
        out << "  // " << ZOKString::Replace(decoded, "\n", ", ");
    return out;
}

std::ostream& HXR5PrintRegisterInfo(std::ostream& out, const HXR5RegisterInfo& info, bool asCode) {
    if (asCode)
        return HXR5RegisterInfo::PrintCode(info, out, 16, HXR5DeviceID(0xFFFFFFFF));
    out << "[" << RegisterExpert::GetRegisterName(info.fRegNum) << "|" << info.fRegNum
        << ": val=" << HXR5Hex8(info.fRegValue);
    if (info.fRegMask != 0xFFFFFFFF)
        out << " msk=" << HXR5Hex8(info.fRegMask);
    if (info.fRegShift != 0)
        out << " shf=" << info.fRegShift;
    out << "]";
    return HXR5ResetStream(out);
}

std::ostream& operator<<(std::ostream& out, const HXR5RegisterInfo& info) {
    return HXR5PrintRegisterInfo(out, info, false);
}

std::ostream& operator<<(std::ostream& out, const HXR5WriteRegistersMessage& message) {
    out << message.fHeader << ": numRegs=" << message.numRegs << " inRegInfos=" << message.inRegInfos
        << " numFailures=" << message.numFailures << " outBadRegIndexes=" << message.outBadRegIndexes << ": "
        << message.fTrailer;
    // Whole elements only; the division drops an incomplete one at the end.
    const uint32_t records = message.inRegInfos.GetByteCount() / sizeof(HXR5RegisterInfo);
    const uint32_t slots = message.outBadRegIndexes.GetByteCount() / sizeof(uint16_t);
    // The failure list needs both buffers, at least one element in each and a failure count above
    // zero. The buffers are not read before this test.
    if (!message.outBadRegIndexes.IsProvided() || !message.inRegInfos.IsProvided() || records == 0 || slots == 0 ||
        message.numFailures == 0)
        return out;
    out << std::endl;
    const uint8_t* slotBytes = static_cast<const uint8_t*>(message.outBadRegIndexes.GetHostPointer());
    const uint8_t* recordBytes = static_cast<const uint8_t*>(message.inRegInfos.GetHostPointer());
    for (uint32_t i = 0; i < slots; ++i) {
        uint16_t index;
        // Copied out bytewise, so the buffers need no particular alignment.
        std::memcpy(&index, slotBytes + i * sizeof(uint16_t), sizeof(index));
        // The index comes from the message's buffer; one past the last record would lead to a read
        // beyond the records.
        if (index >= records)
            continue;
        HXR5RegisterInfo info;
        std::memcpy(&info, recordBytes + size_t(index) * sizeof(HXR5RegisterInfo), sizeof(info));
        out << "Failure " << i << ":\t" << info << std::endl;
    }
    return out;
}
