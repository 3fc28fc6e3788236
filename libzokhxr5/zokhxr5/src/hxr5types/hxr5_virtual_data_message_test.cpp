/*
 * Checks two messages that refer to the caller's memory instead of copying it: the byte layout of
 * one, and how the other bounds its access to an array of statistics records. A 0x5A fill shows
 * which bytes a clear has touched.
 */
#include "hxr5_virtual_data_message.h"

#include <gtest/gtest.h>

#include "hxr5_record_bytes_test_support.h"
#include "hxr5_sdi_statistics_message.h"

TEST(HXR5VirtualDataMessage, BufferNeedsPointerAndCount) {
    uint8_t data[16] = {};
    HXR5TestBytes<HXR5VirtualDataMessage> message(0x1234u, data, 16u, true);
    EXPECT_EQ(message.U32(16), 72u);
    EXPECT_EQ(message.U32(32), 0x1234u);
    EXPECT_EQ(message.U32(36), 1u);
    EXPECT_EQ(message.U64(40), reinterpret_cast<uint64_t>(data));
    EXPECT_EQ(message.U32(48), 16u);
    EXPECT_EQ(message.U32(64), 0x0480001Du);
    // A null pointer or a zero count alone is enough to leave the buffer empty.
    EXPECT_FALSE(HXR5VirtualDataMessage(1, nullptr, 16, false).fBuffer.IsProvided());
    EXPECT_EQ(HXR5VirtualDataMessage(1, data, 0, false).fBuffer.GetHostPointer(), nullptr);
}

TEST(HXR5SDIStatisticsMessage, RecordsOnlyFromEightWholeRecords) {
    HXR5SDIInputStatistics records[9];
    std::memset(records, 0x5A, sizeof(records));
    HXR5SDIStatisticsMessage eight(HXR5Buffer(records, 8 * 32));
    ASSERT_TRUE(eight.Clear());
    for (int i = 0; i < 8; ++i) {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(&records[i]);
        for (int b = 0; b < 28; ++b)
            ASSERT_EQ(r[b], 0) << i << " " << b;
        EXPECT_EQ(r[28], 0x5A);  // padding stays
    }
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&records[8])[0], 0x5A);
    // Written to the array after construction, yet visible through the message.
    records[3].fLocked = 1;
    EXPECT_EQ(eight.GetInputRecord(3).fLocked, 1);
    EXPECT_EQ(eight.GetInputRecordPointer(3), &records[3]);
    // Record 8 still holds 0x5A bytes, so the 0 here comes from the index check.
    EXPECT_EQ(eight.GetInputRecord(8).fLocked, 0);
    EXPECT_EQ(eight.GetInputRecordPointer(8), nullptr);

    // Reading needs exactly eight records; with nine, even index 0 is refused.
    HXR5SDIStatisticsMessage nine(HXR5Buffer(records, 9 * 32));
    EXPECT_EQ(nine.GetInputRecord(0).fLocked, 0);
    EXPECT_EQ(nine.GetInputRecordPointer(0), nullptr);
    // 40 bytes hold one whole 32-byte record, so Clear stops before the second.
    HXR5SDIStatisticsMessage shortOne(HXR5Buffer(records, 40));
    std::memset(records, 0x5A, sizeof(records));
    EXPECT_TRUE(shortOne.Clear());
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&records[1])[0], 0x5A);  // stays inside the buffer
    EXPECT_FALSE(HXR5SDIStatisticsMessage().Clear());
}
