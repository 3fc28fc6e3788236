/*
 * Compares the kind table with sizes and offsets written out as numbers, then feeds
 * HXR5MessageKind::Validate both freshly built and deliberately damaged messages. Damage is done
 * by overwriting single words or bytes in a copy, and both the status and the reason text are
 * checked.
 */
#include "hxr5_message_kind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hxr5_auto_circulate_status_message.h"
#include "hxr5_auto_circulate_transfer_message.h"
#include "hxr5_bank_select_message.h"
#include "hxr5_bitstream_message.h"
#include "hxr5_buffer_lock_message.h"
#include "hxr5_mailbox_message.h"
#include "hxr5_read_registers_message.h"
#include "hxr5_stream_channel_message.h"
#include "hxr5_virtual_data_message.h"
#include "hxr5_write_registers_message.h"

namespace {

// Expected values are literals, not sizeof or offsetof, because the table under test is itself
// derived from the structs and would agree with any layout.
struct KindRow {
    const char* kind;
    uint32_t size;
    uint32_t trailerAt;
};

// The message-kind table of the driver interface.
constexpr KindRow kKindRows[] = {
    {"mail", 224, 212}, {"regR", 128, 120}, {"regW", 104, 96},  {"stat", 120, 108},
    {"xfer", 600, 588}, {"xfst", 280, 272}, {"stmp", 200, 192}, {"bnkS", 96, 88},
    {"btst", 264, 256}, {"bflk", 200, 192}, {"stch", 248, 240}, {"vdat", 72, 64},
};

// Reads four characters, so the text must have at least that many.
uint32_t TypeOf(const char* kind) { return HXR5FourCC(kind[0], kind[1], kind[2], kind[3]); }

// Copies the whole object, padding included, so the bytes stay usable after a temporary message is
// gone.
template <typename Message>
std::vector<uint8_t> BytesOf(const Message& message) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&message);
    return std::vector<uint8_t>(p, p + sizeof(Message));
}

}  // namespace

TEST(HXR5MessageKind, SizesAndTrailerPositions) {
    for (const KindRow& row : kKindRows) {
        const HXR5MessageKind* kind = HXR5MessageKind::Find(TypeOf(row.kind));
        // Stops the test on null, since the next lines dereference the pointer.
        ASSERT_NE(kind, nullptr) << row.kind;
        EXPECT_EQ(kind->fSize, row.size) << row.kind;
        EXPECT_EQ(kind->fTrailerOffset, row.trailerAt) << row.kind;
    }
    // The header code knows 'task' as a type, yet it has no size or trailer entry here.
    EXPECT_EQ(HXR5MessageKind::Find(TypeOf("task")), nullptr);
}

// Every message we build passes validation as built.
TEST(HXR5MessageKind, BuiltMessagesValidate) {
    uint8_t data[8] = {};
    const HXR5RegisterInfoList regs{HXR5RegisterInfo(5), HXR5RegisterInfo(3)};
    // One byte vector per message, since the kinds differ in length; each is passed with its exact
    // size.
    std::vector<std::vector<uint8_t>> built;
    built.push_back(BytesOf(HXR5MailboxMessage()));
    built.push_back(BytesOf(HXR5ReadRegistersMessage(regs)));
    built.push_back(BytesOf(HXR5WriteRegistersMessage(regs)));
    built.push_back(BytesOf(HXR5AutoCirculateStatusMessage()));
    built.push_back(BytesOf(HXR5AutoCirculateTransferMessage()));
    built.push_back(BytesOf(HXR5BankSelectMessage(regs[0], regs[1], true)));
    built.push_back(BytesOf(HXR5BitstreamMessage(HXR5Buffer(), 32)));
    built.push_back(BytesOf(HXR5BufferLockMessage()));
    built.push_back(BytesOf(HXR5StreamChannelMessage()));
    built.push_back(BytesOf(HXR5VirtualDataMessage(1, data, 8, false)));
    std::string error;
    for (const auto& bytes : built)
        EXPECT_EQ(HXR5MessageKind::Validate(bytes.data(), bytes.size(), error), ZOK_STATUS_SUCCESS) << error;
}

TEST(HXR5MessageKind, MalformedMessagesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = BytesOf(HXR5MailboxMessage());
    // Each case changes at most one word, so one particular check must be the one that fires.
    struct Case {
        const char* what;
        size_t offset;   // byte to change, or SIZE_MAX for none
        uint32_t value;  // word written there
        // May be shorter than the buffer: 31 is one byte less than a header, 223 one less than a
        // mailbox message. The 4096 case really supplies 4096 bytes, which leaves the size
        // mismatch as the only fault.
        size_t length;   // bytes handed over
        ZOKStatus expected;
        const char* reason;
    } cases[] = {
        {"short of a header", SIZE_MAX, 0, 31, ZOK_STATUS_RANGE, "hold no whole header"},
        {"short of the kind", SIZE_MAX, 0, 223, ZOK_STATUS_RANGE, "needs 224 bytes, got 223"},
        {"bad tag", 0, 0x48585236, 224, ZOK_STATUS_BAD_PARAM, "bad header tag 0x48585236"},
        {"header version", 8, 1, 224, ZOK_STATUS_UNSUPPORTED, "header version 1"},
        {"unknown kind", 4, HXR5FourCC('t', 'a', 's', 'k'), 224, ZOK_STATUS_UNSUPPORTED, "unknown kind 0x7461736B"},
        {"wrong size", 16, 4096, 4096, ZOK_STATUS_BADBUFFERSIZE, "size 4096, expected 224"},
        {"huge size", 16, 0xFFFFFFF8, 224, ZOK_STATUS_BADBUFFERSIZE, "expected 224"},
        {"trailer tag", 216, 0, 224, ZOK_STATUS_BAD_PARAM, "bad trailer tag 0x00000000 at 212"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // Never below 224 bytes, so that the patch at offset 216 fits even when a shorter length
        // is handed over; added bytes are zero.
        bytes.resize(std::max<size_t>(c.length, good.size()));
        if (c.offset != SIZE_MAX)
            std::memcpy(bytes.data() + c.offset, &c.value, 4);
        std::string error;
        EXPECT_EQ(HXR5MessageKind::Validate(bytes.data(), c.length, error), c.expected) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    // A null pointer is reported as such even though the stated length would be right for a
    // mailbox message.
    EXPECT_EQ(HXR5MessageKind::Validate(nullptr, 224, error), ZOK_STATUS_NULL);

    // The records embedded in 'xfer' are checked too.
    std::vector<uint8_t> xfer = BytesOf(HXR5AutoCirculateTransferMessage());
    // 208 is 152 + 56, the stamp's position in the transfer message; its trailer starts 192 bytes
    // further and the tag is the trailer's second word. Clearing the low byte alone is enough to
    // spoil the tag.
    xfer[208 + 192 + 4] = 0;  // trailer tag of the frame stamp
    EXPECT_EQ(HXR5MessageKind::Validate(xfer.data(), xfer.size(), error), ZOK_STATUS_BAD_PARAM);
    // The text must name both levels of nesting before the actual reason.
    EXPECT_NE(error.find("'xfer' at 152: 'xfst' at 56: 'stmp' bad trailer tag"), std::string::npos) << error;
    xfer = BytesOf(HXR5AutoCirculateTransferMessage());
    const uint32_t mail = HXR5FourCC('m', 'a', 'i', 'l');
    // Overwrites the type word of the embedded record only. Its size word still says 280 while
    // 'mail' requires 224, so the size check refuses it before the embedded type is compared; the
    // test therefore pins just the failure and its position.
    std::memcpy(xfer.data() + 152 + 4, &mail, 4);
    EXPECT_NE(HXR5MessageKind::Validate(xfer.data(), xfer.size(), error), ZOK_STATUS_SUCCESS);
    EXPECT_NE(error.find("'xfer' at 152: "), std::string::npos) << error;
}
