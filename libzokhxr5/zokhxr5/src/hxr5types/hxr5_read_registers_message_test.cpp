/*
 * Checks the register read message from request to reply without a device. Regs builds the request
 * list, Reply writes the driver's half of the message, and the tests then read it back through
 * GetRegisterValues or GetRegisterValueMap. They cover the byte layout, both ways of filling a
 * list, and reply counts that must be refused.
 */
#include "hxr5_read_registers_message.h"

#include <gtest/gtest.h>

#include "hxr5_record_bytes_test_support.h"

namespace {

HXR5RegisterInfoList Regs(std::initializer_list<uint32_t> numbers) {
    HXR5RegisterInfoList list;
    for (const uint32_t n : numbers)
        list.emplace_back(n);
    return list;
}

// Stands in for the driver: replies with the given (number, value) pairs.
void Reply(HXR5ReadRegistersMessage& message, std::initializer_list<std::pair<uint32_t, uint32_t>> pairs) {
    // The reply is split into two parallel arrays, where entry i of one belongs to entry i of the
    // other.
    std::vector<uint32_t> numbers, values;
    for (const auto& [n, v] : pairs) {
        numbers.push_back(n);
        values.push_back(v);
    }
    // A failed ASSERT returns from this helper only, so the calling test carries on with a
    // half-written reply.
    ASSERT_TRUE(message.fOutRegNumbers.PutU32s(numbers));
    ASSERT_TRUE(message.fOutValues.PutU32s(values));
    message.fNumRegsRead = static_cast<uint32_t>(pairs.size());
}

}  // namespace

TEST(HXR5ReadRegistersMessage, RequestsDistinctRegistersAscending) {
    // The repeated 5 collapses, leaving 2 registers and 2 * 4 = 8 bytes in each of the three
    // buffers.
    HXR5TestBytes<HXR5ReadRegistersMessage> message(Regs({5, 3, 5}));
    EXPECT_EQ(message.U32(4), HXR5FourCC('r', 'e', 'g', 'R'));
    EXPECT_EQ(message.U32(16), 128u);
    EXPECT_EQ(message.U32(32), 2u);
    EXPECT_TRUE(message.Untouched(36, 4));
    EXPECT_EQ(message.U32(48), 8u);  // requested numbers, owned
    EXPECT_EQ(message.U32(52), 1u);
    EXPECT_EQ(message.U32(64), 0u);
    EXPECT_TRUE(message.Untouched(68, 4));
    EXPECT_EQ(message.U32(80), 8u);
    EXPECT_EQ(message.U32(104), 8u);
    EXPECT_EQ(message.U32(120), 0x0480001Du);
    std::vector<uint32_t> requested;
    ASSERT_TRUE(message->fRegNumbers.GetU32s(requested));
    EXPECT_EQ(requested, (std::vector<uint32_t>{3, 5}));

    HXR5ReadRegistersMessage empty(Regs({}));
    EXPECT_EQ(empty.numRegs, 0u);
    EXPECT_FALSE(empty.fRegNumbers.IsProvided());
    EXPECT_FALSE(empty.fOutRegNumbers.IsProvided());
    EXPECT_FALSE(empty.fOutValues.IsProvided());
}

TEST(HXR5ReadRegistersMessage, ReplyIntoAnEmptyListGivesOneRecordPerRegister) {
    HXR5ReadRegistersMessage message(Regs({10, 3}));
    // The pairs arrive as 10 then 3, but the records come out in ascending register order because
    // they pass through the value map.
    Reply(message, {{10, 100}, {3, 30}});
    HXR5RegisterInfoList out;
    ASSERT_TRUE(message.GetRegisterValues(out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], HXR5RegisterInfo(3, 30, 0xFFFFFFFF, 0));
    EXPECT_EQ(out[1], HXR5RegisterInfo(10, 100, 0xFFFFFFFF, 0));
}

TEST(HXR5ReadRegistersMessage, ReplyIntoAGivenListSetsWhatWasRead) {
    HXR5ReadRegistersMessage message(Regs({3, 99}));
    // Only one of the two requested registers is answered, so the lookup of 99 fails and the call
    // returns false. Register 3 still gets 0x33 with its mask and shift kept, and 99 keeps its 7.
    Reply(message, {{3, 0x33}});
    HXR5RegisterInfoList out{HXR5RegisterInfo(3, 0, 0xF0, 4), HXR5RegisterInfo(99, 7)};
    EXPECT_FALSE(message.GetRegisterValues(out));
    EXPECT_EQ(out[0], HXR5RegisterInfo(3, 0x33, 0xF0, 4));
    EXPECT_EQ(out[1], HXR5RegisterInfo(99, 7));
}

TEST(HXR5ReadRegistersMessage, BadReplyCountsGiveAnEmptyMap) {
    // With two registers requested, 0 means nothing was read, while 3 and 0xFFFFFFFF exceed
    // numRegs.
    for (const uint32_t count : {0u, 3u, 0xFFFFFFFFu}) {
        HXR5ReadRegistersMessage message(Regs({1, 2}));
        Reply(message, {{1, 1}, {2, 2}});
        message.fNumRegsRead = count;
        // The map starts with an entry to prove that a refused reply clears it and doesn't leave
        // stale values behind.
        HXR5RegisterValueMap map{{7, 7}};
        EXPECT_FALSE(message.GetRegisterValueMap(map)) << count;
        EXPECT_TRUE(map.empty());
        HXR5RegisterInfoList list{HXR5RegisterInfo(1, 5)};
        EXPECT_FALSE(message.GetRegisterValues(list));
        EXPECT_EQ(list[0].fRegValue, 5u);
    }
    // A count within numRegs that the buffers cannot hold is refused too.
    HXR5ReadRegistersMessage message(Regs({1, 2}));
    message.numRegs = 1000;
    // 1000 entries need 4000 bytes, but the reply buffers were sized for two registers and hold 8.
    message.fNumRegsRead = 1000;
    HXR5RegisterValueMap map;
    EXPECT_FALSE(message.GetRegisterValueMap(map));
}
