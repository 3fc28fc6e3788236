/*
 * Builds, checks and prints the 32-byte header that opens a driver message, and converts its
 * four-character codes to text. The printer relies on the tag and the list of known types to
 * decide between readable codes and hexadecimal.
 */
#include "hxr5_message_header.h"

#include "hxr5_hex.h"

namespace {

constexpr uint32_t kKnownTypes[] = {
    HXR5_TYPE_BUFFER_LOCK, HXR5_TYPE_BANK_SELECT,    HXR5_TYPE_BITSTREAM,       HXR5_TYPE_DEBUG_LOGGING,
    HXR5_TYPE_MAILBOX,     HXR5_TYPE_READ_REGISTERS, HXR5_TYPE_WRITE_REGISTERS, HXR5_TYPE_SDI_STATISTICS,
    HXR5_TYPE_AC_STATUS,   HXR5_TYPE_STREAM_BUFFER,  HXR5_TYPE_STREAM_CHANNEL,  HXR5_TYPE_AC_FRAME_STAMP,
    HXR5_TYPE_TASK,        HXR5_TYPE_VIRTUAL_DATA,   HXR5_TYPE_AC_TRANSFER,     HXR5_TYPE_AC_TRANSFER_STATUS,
};

}  // namespace

std::string HXR5FourCCToString(uint32_t fourCC) {
    std::string text(4, ' ');
    // Shifts of 24, 16, 8 and 0 take the most significant byte first, so 0x48585235 becomes
    // "HXR5".
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>((fourCC >> (24 - 8 * i)) & 0xFF);
    return text;
}

// Accepts more types than HXR5MessageKind::Find: 'task' is known here but has no entry in the kind
// table.
bool HXR5IsKnownMessageType(uint32_t type) {
    for (const uint32_t known : kKnownTypes)
        if (known == type)
            return true;
    return false;
}

HXR5MessageHeader::HXR5MessageHeader(uint32_t type, uint32_t sizeInBytes)
    : fTag(HXR5_HEADER_TAG),
      fType(type),
      fHeaderVersion(0),
      fVersion(0),
      fSizeInBytes(sizeInBytes),
      fReserved20(8),
      fReserved24(0),
      fReserved28(0) {}

bool HXR5MessageHeader::IsValid() const {
    // 40 is the 32-byte header plus the 8-byte trailer, the least a message can hold; 44 fails the
    // multiple-of-8 test. The type is not judged here.
    return fTag == HXR5_HEADER_TAG && fHeaderVersion == 0 && fSizeInBytes >= 40 && fSizeInBytes % 8 == 0;
}

std::ostream& operator<<(std::ostream& out, const HXR5MessageHeader& header) {
    out << "[";
    if (header.fTag == HXR5_HEADER_TAG)
        out << HXR5FourCCToString(header.fTag);
    else
        out << "BAD-" << HXR5Hex(header.fTag, 8);
    if (HXR5IsKnownMessageType(header.fType))
        out << HXR5FourCCToString(header.fType);
    else
        out << "|BAD-" << HXR5Hex(header.fType, 8);
    out << " v" << header.fHeaderVersion << " vers=" << header.fVersion << " sz=" << header.fSizeInBytes << "]";
    return HXR5ResetStream(out);
}
