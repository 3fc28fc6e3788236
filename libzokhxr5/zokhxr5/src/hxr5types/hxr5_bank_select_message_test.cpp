/*
 * Pins the byte layout of the bank-select message and the lookup of its target record. Raw offsets
 * are compared with the constructor's arguments, then the lookup is tried with indexes in range,
 * out of range and on an emptied list.
 */
#include "hxr5_bank_select_message.h"

#include <gtest/gtest.h>

#include "hxr5_record_bytes_test_support.h"

TEST(HXR5BankSelectMessage, LayoutAndTargetRecord) {
    const HXR5RegisterInfo bank(10, 2, 0xF, 0), target(11, 0x55, 0xFF00, 8);
    HXR5TestBytes<HXR5BankSelectMessage> message(bank, target, true);
    EXPECT_EQ(message.U32(4), HXR5FourCC('b', 'n', 'k', 'S'));
    EXPECT_EQ(message.U32(16), 96u);
    EXPECT_EQ(message.U32(32), 1u);
    EXPECT_TRUE(message.Untouched(36, 4));
    // A descriptor is 24 bytes with its count at offset 8: those at 40 and 64 have their counts at
    // 48 and 72, each the size of one record.
    EXPECT_EQ(message.U32(48), 16u);
    EXPECT_EQ(message.U32(72), 16u);
    EXPECT_EQ(message.U32(88), 0x0480001Du);
    EXPECT_EQ(*reinterpret_cast<const HXR5RegisterInfo*>(message.U64(40)), bank);
    EXPECT_EQ(message->GetRegInfo(0), target);
    // 0x10001 becomes slot 1, past the single record.
    for (const uint32_t index : {1u, 0x10001u})
        EXPECT_EQ(message->GetRegInfo(index), HXR5RegisterInfo(0, 0, 0xFFFFFFFF, 0)) << index;
    EXPECT_EQ(message->GetRegInfo(0x10000), target);  // the index is taken as 16 bits

    HXR5BankSelectMessage read(bank, target, false);
    EXPECT_EQ(read.fIsWrite, 0u);
    read.fRegInfos.Deallocate();
    EXPECT_EQ(read.GetRegInfo(0), HXR5RegisterInfo());
}
