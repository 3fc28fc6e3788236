/*
 * Knows the exact size and trailer position of each message kind in its table and checks raw bytes
 * against them. Validate works from the outside in: header, kind, size, trailer, then embedded
 * records by calling itself. Each step reads only bytes that an earlier step has shown to be
 * present, so the order of the checks matters. The first failure ends the check with a status and
 * a text.
 */
#include "hxr5_message_kind.h"

#include <cstring>

#include "hxr5_auto_circulate_status_message.h"
#include "hxr5_auto_circulate_transfer_message.h"
#include "hxr5_auto_circulate_transfer_status.h"
#include "hxr5_bank_select_message.h"
#include "hxr5_bitstream_message.h"
#include "hxr5_buffer_lock_message.h"
#include "hxr5_frame_stamp.h"
#include "hxr5_hex.h"
#include "hxr5_mailbox_message.h"
#include "hxr5_read_registers_message.h"
#include "hxr5_sdi_statistics_message.h"
#include "hxr5_stream_channel_message.h"
#include "hxr5_virtual_data_message.h"
#include "hxr5_write_registers_message.h"

namespace {

// Size and trailer offset come from the message struct itself, so the table follows any change of
// layout. The offset is stored because it is not always the size less 8: the mailbox message has
// 224 bytes but its trailer starts at 212.
template <typename Message>
constexpr HXR5MessageKind KindOf(uint32_t type) {
    return HXR5MessageKind{type, uint32_t(sizeof(Message)), uint32_t(offsetof(Message, fTrailer))};
}

constexpr HXR5MessageKind kKinds[] = {
    KindOf<HXR5MailboxMessage>(HXR5_TYPE_MAILBOX),
    KindOf<HXR5ReadRegistersMessage>(HXR5_TYPE_READ_REGISTERS),
    KindOf<HXR5WriteRegistersMessage>(HXR5_TYPE_WRITE_REGISTERS),
    KindOf<HXR5AutoCirculateStatusMessage>(HXR5_TYPE_AC_STATUS),
    KindOf<HXR5AutoCirculateTransferMessage>(HXR5_TYPE_AC_TRANSFER),
    KindOf<HXR5AutoCirculateTransferStatus>(HXR5_TYPE_AC_TRANSFER_STATUS),
    KindOf<HXR5FrameStamp>(HXR5_TYPE_AC_FRAME_STAMP),
    KindOf<HXR5BankSelectMessage>(HXR5_TYPE_BANK_SELECT),
    KindOf<HXR5BitstreamMessage>(HXR5_TYPE_BITSTREAM),
    KindOf<HXR5BufferLockMessage>(HXR5_TYPE_BUFFER_LOCK),
    KindOf<HXR5StreamChannelMessage>(HXR5_TYPE_STREAM_CHANNEL),
    KindOf<HXR5VirtualDataMessage>(HXR5_TYPE_VIRTUAL_DATA),
    KindOf<HXR5SDIStatisticsMessage>(HXR5_TYPE_SDI_STATISTICS),
};

// Sets text and status in one step so that a caller can return the result directly. Validate later
// cuts this prefix off nested errors, which works because the first ": " in the text is the one
// ending the prefix.
ZOKStatus Fail(std::string& error, ZOKStatus status, const std::string& text) {
    error = "HXR5MessageKind::Validate: " + text;
    return status;
}

}  // namespace

// The pointer refers to the constant table and stays valid for the whole run; null means the type
// has no entry.
const HXR5MessageKind* HXR5MessageKind::Find(uint32_t type) {
    for (const HXR5MessageKind& kind : kKinds)
        if (kind.fType == type)
            return &kind;
    return nullptr;
}

ZOKStatus HXR5MessageKind::Validate(const void* bytes, size_t byteCount, std::string& error) {
    error.clear();
    if (!bytes)
        return Fail(error, ZOK_STATUS_NULL, "no message");
    if (byteCount < sizeof(HXR5MessageHeader))
        return Fail(error, ZOK_STATUS_RANGE, std::to_string(byteCount) + " bytes hold no whole header");
    HXR5MessageHeader header(0, 0);
    // Copied rather than cast because the bytes may have any alignment. The zeros given to the
    // constructor are overwritten.
    std::memcpy(&header, bytes, sizeof(header));
    if (header.fTag != HXR5_HEADER_TAG)
        return Fail(error, ZOK_STATUS_BAD_PARAM, "bad header tag 0x" + HXR5Hex(header.fTag, 8));
    if (header.fHeaderVersion != 0)
        return Fail(error, ZOK_STATUS_UNSUPPORTED, "header version " + std::to_string(header.fHeaderVersion));
    const HXR5MessageKind* kind = Find(header.fType);
    if (!kind)
        return Fail(error, ZOK_STATUS_UNSUPPORTED, "unknown kind 0x" + HXR5Hex(header.fType, 8));
    const std::string name = "'" + HXR5FourCCToString(kind->fType) + "'";
    // Must equal the table's size exactly. From here on the table's number is used and the
    // header's own claim never serves as a length, so a header stating 0xFFFFFFF8 bytes cannot
    // lead to a read that far out.
    if (header.fSizeInBytes != kind->fSize)
        return Fail(
            error, ZOK_STATUS_BADBUFFERSIZE,
            name + " size " + std::to_string(header.fSizeInBytes) + ", expected " + std::to_string(kind->fSize));
    // More bytes than the kind needs are accepted, and the surplus is not examined.
    if (byteCount < kind->fSize)
        return Fail(error, ZOK_STATUS_RANGE,
                    name + " needs " + std::to_string(kind->fSize) + " bytes, got " + std::to_string(byteCount));
    HXR5MessageTrailer trailer;
    std::memcpy(&trailer, static_cast<const uint8_t*>(bytes) + kind->fTrailerOffset, sizeof(trailer));
    if (!trailer.IsValid())
        return Fail(error, ZOK_STATUS_BAD_PARAM,
                    name + " bad trailer tag 0x" + HXR5Hex(trailer.fTrailerTag, 8) + " at " +
                        std::to_string(kind->fTrailerOffset));
    // Records embedded in this one carry headers and trailers of their own.
    struct Embedded {
        // Type of the containing message, byte position of the record inside it, and the type
        // expected there.
        uint32_t outer, offset, inner;
    };
    // The two rows chain: 'xfer' holds 'xfst' at 152, which holds 'stmp' at 56, so the stamp lies
    // at 208 of the whole transfer message.
    static constexpr Embedded kEmbedded[] = {
        {HXR5_TYPE_AC_TRANSFER, offsetof(HXR5AutoCirculateTransferMessage, fTransferStatus),
         HXR5_TYPE_AC_TRANSFER_STATUS},
        {HXR5_TYPE_AC_TRANSFER_STATUS, offsetof(HXR5AutoCirculateTransferStatus, fFrameStamp),
         HXR5_TYPE_AC_FRAME_STAMP},
    };
    for (const Embedded& e : kEmbedded) {
        if (e.outer != kind->fType)
            continue;
        const uint8_t* inner = static_cast<const uint8_t*>(bytes) + e.offset;
        std::string innerError;
        // The inner record gets only the room left in the outer one: 600 - 152 = 448 bytes for an
        // 'xfst' of 280. The recursion ends at 'stmp', which is no row's outer type.
        const ZOKStatus status = Validate(inner, kind->fSize - e.offset, innerError);
        uint32_t innerType;
        // Needed because the recursive call accepts any kind in the table; a complete message of
        // another kind at this position would pass on its own.
        std::memcpy(&innerType, inner + offsetof(HXR5MessageHeader, fType), sizeof(innerType));
        if (status < 0 || innerType != e.inner) {
            // Replaces the inner prefix with the position, so nested failures read as a path such
            // as "'xfer' at 152: 'xfst' at 56: 'stmp' bad trailer tag".
            error = "HXR5MessageKind::Validate: " + name + " at " + std::to_string(e.offset) + ": " +
                    (status < 0 ? innerError.substr(innerError.find(": ") + 2)
                                : "embedded kind 0x" + HXR5Hex(innerType, 8));
            // A sound record of the wrong kind has no failing status of its own, so one is
            // supplied.
            return status < 0 ? status : ZOK_STATUS_BAD_PARAM;
        }
    }
    return ZOK_STATUS_SUCCESS;
}
