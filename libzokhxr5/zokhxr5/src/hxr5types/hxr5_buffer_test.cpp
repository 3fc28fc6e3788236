/*
 * Exercises the buffer descriptor across its two states, owning memory and referring to the
 * caller's. Many cases compare addresses as well as bytes, since whether a call reuses, replaces
 * or merely points at memory is part of its contract. Others use offsets and counts at or past the
 * limits, including some whose 32-bit sum or product would wrap. Refused calls are also checked
 * for what they leave behind.
 */
#include "hxr5_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

// Runs the same four pairs through the constructor and Set. Both store half a pair as empty, but
// only Set can report it, which is why the null and zero pair is the one empty case with a true
// result.
TEST(HXR5Buffer, ReferenceNeedsBothAddressAndCount) {
    uint8_t bytes[16] = {};
    struct Case {
        const void* address;
        uint32_t count;
        bool setResult;
        bool provided;
    } cases[] = {
        {nullptr, 16, false, false},
        {bytes, 0, false, false},
        {nullptr, 0, true, false},
        {bytes, 16, true, true},
    };
    for (const Case& c : cases) {
        HXR5Buffer constructed(c.address, c.count);
        EXPECT_EQ(constructed.IsProvided(), c.provided);
        EXPECT_EQ(constructed.GetHostPointer() == nullptr, !c.provided);
        EXPECT_EQ(constructed.GetByteCount() == 0, !c.provided);
        EXPECT_FALSE(constructed.OwnsMemory());
        // Starts out owning memory, so the check on OwnsMemory below shows that Set gives up
        // ownership.
        HXR5Buffer set(32);
        EXPECT_EQ(set.Set(c.address, c.count), c.setResult);
        EXPECT_EQ(set.IsProvided(), c.provided);
        EXPECT_FALSE(set.OwnsMemory());
    }
}

TEST(HXR5Buffer, AllocateReusesOwnedMemoryAndDropsReferences) {
    HXR5Buffer owned(100);
    ASSERT_TRUE(owned.IsProvided());
    void* address = owned.GetHostPointer();
    // The pattern makes the zeroing visible: byte 99 must read 0 after the second Allocate,
    // although the address is the same.
    std::memset(address, 0x5A, 100);
    ASSERT_TRUE(owned.Allocate(100));
    EXPECT_EQ(owned.GetHostPointer(), address);
    EXPECT_EQ(static_cast<uint8_t*>(address)[99], 0);

    uint8_t callers[100];
    std::memset(callers, 0x77, sizeof(callers));
    HXR5Buffer referring(callers, sizeof(callers));
    ASSERT_TRUE(referring.Allocate(100));
    // The size matches, yet the memory must not be reused, because it belongs to the caller. The
    // two bytes checked below show that it was not zeroed either.
    EXPECT_NE(referring.GetHostPointer(), callers);
    EXPECT_TRUE(referring.OwnsMemory());
    EXPECT_EQ(callers[0], 0x77);
    EXPECT_EQ(callers[99], 0x77);
}

TEST(HXR5Buffer, PageAlignedAllocation) {
    HXR5Buffer buffer;
    // 10000 is not a multiple of 4096: the start is aligned, but the size need not fill whole
    // pages.
    ASSERT_TRUE(buffer.Allocate(10000, true));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetHostPointer()) % 4096, 0u);
    EXPECT_EQ(buffer.GetFlags(), HXR5Buffer::kFlagOwned | HXR5Buffer::kFlagPageAligned);
    EXPECT_EQ(static_cast<uint8_t*>(buffer.GetHostPointer())[9999], 0);
    EXPECT_TRUE(buffer.Deallocate());
    EXPECT_FALSE(buffer.IsProvided());
    // Both flags must be gone, or a later Release would pick the wrong way to free.
    EXPECT_EQ(buffer.GetFlags(), 0u);
}

TEST(HXR5Buffer, DeallocateAndTruncateKeepReferences) {
    uint8_t callers[100] = {};
    HXR5Buffer referring(callers, sizeof(callers));
    EXPECT_TRUE(referring.Deallocate());
    EXPECT_EQ(referring.GetHostPointer(), callers);
    EXPECT_EQ(referring.GetByteCount(), 100u);

    EXPECT_FALSE(referring.Truncate(101));
    EXPECT_TRUE(referring.Truncate(10));
    EXPECT_EQ(referring.GetByteCount(), 10u);
    // Cutting a reference to 0 keeps the address, yet IsProvided turns false because the count is
    // gone. The owned buffer below loses its address too, since its memory is freed.
    EXPECT_TRUE(referring.Truncate(0));
    EXPECT_EQ(referring.GetHostPointer(), callers);
    EXPECT_FALSE(referring.IsProvided());

    HXR5Buffer owned(8);
    EXPECT_TRUE(owned.Truncate(0));
    EXPECT_EQ(owned.GetHostPointer(), nullptr);
    EXPECT_FALSE(owned.OwnsMemory());
}

TEST(HXR5Buffer, FillWritesWholeWordsOnly) {
    uint8_t bytes[7];
    std::memset(bytes, 0xEE, sizeof(bytes));
    HXR5Buffer seven(bytes, 7);
    ASSERT_TRUE(seven.Fill(0x04030201));
    // The word's low byte comes first, so the expected bytes hold for a little-endian host. The
    // last three bytes do not make a word and keep 0xEE.
    const uint8_t expected[7] = {1, 2, 3, 4, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(bytes, expected, 7), 0);
    HXR5Buffer three(bytes, 3);
    EXPECT_FALSE(three.Fill(0));
    EXPECT_FALSE(HXR5Buffer().Fill(0));
}

// A copy inside one buffer may overlap, either way, and moves the bytes as they were.
TEST(HXR5Buffer, CopiesInsideOneBufferMayOverlap) {
    HXR5Buffer buffer(10);
    auto* bytes = static_cast<uint8_t*>(buffer.GetHostPointer());
    const auto reset = [&] {
        for (uint8_t i = 0; i < 10; ++i)
            bytes[i] = i;
    };
    reset();
    // Moves bytes 0 to 7 up by two. A simple forward copy would read bytes it had already
    // overwritten and repeat 0, 1 to the end.
    ASSERT_TRUE(buffer.CopyFrom(buffer, 0, 2, 8));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 10), (std::vector<uint8_t>{0, 1, 0, 1, 2, 3, 4, 5, 6, 7}));
    reset();
    // The opposite direction, where a backward copy would go wrong instead.
    ASSERT_TRUE(buffer.CopyFrom(buffer, 2, 0, 8));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 10), (std::vector<uint8_t>{2, 3, 4, 5, 6, 7, 8, 9, 8, 9}));
}

// Covers copies, segments and host addresses at their limits. Count 0 is fine for a copy, even at
// the end of the source, but gives an empty segment.
TEST(HXR5Buffer, RangeChecksRefuseBeforeTouchingMemory) {
    HXR5Buffer source(16), dest(8);
    std::memset(source.GetHostPointer(), 0x11, 16);
    struct Case {
        uint32_t sourceOffset, destOffset, count;
        bool ok;
    } cases[] = {
        {0, 0, 8, true},  {8, 0, 8, true},           {9, 0, 8, false},
        {0, 1, 8, false}, {0xFFFFFFFF, 0, 2, false}, {0, 0xFFFFFFF0, 0x20, false},
        {16, 0, 0, true}, {0, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dest.CopyFrom(source, c.sourceOffset, c.destOffset, c.count), c.ok)
            << c.sourceOffset << " " << c.destOffset << " " << c.count;
    // An empty source is refused even when no bytes are asked for.
    EXPECT_FALSE(dest.CopyFrom(HXR5Buffer(), 0, 0, 0));

    HXR5Buffer segment;
    source.Segment(segment, 4, 8);
    EXPECT_EQ(segment.GetHostPointer(), source.GetHostAddress(4));
    EXPECT_EQ(segment.GetByteCount(), 8u);
    EXPECT_FALSE(segment.OwnsMemory());
    // In order: an offset at the end, 8 + 9 = 17 over 16 bytes, a sum that wraps to 0 in 32 bits,
    // and a zero count. Segment then empties the output, so the earlier segment does not linger.
    for (const auto& [offset, count] : {std::pair{16u, 1u}, {8u, 9u}, {1u, 0xFFFFFFFFu}, {4u, 0u}}) {
        source.Segment(segment, offset, count);
        EXPECT_FALSE(segment.IsProvided()) << offset << " " << count;
    }

    // The owning buffer comes out empty, because its memory is freed when the output is reset. The
    // view owns nothing, so it can be narrowed in place.
    HXR5Buffer owning(16);
    owning.Segment(owning, 4, 8);
    EXPECT_FALSE(owning.IsProvided());
    HXR5Buffer view(source.GetHostPointer(), 16);
    view.Segment(view, 4, 8);
    EXPECT_EQ(view.GetHostPointer(), source.GetHostAddress(4));

    EXPECT_EQ(source.GetHostAddress(16), nullptr);
    EXPECT_EQ(source.GetHostAddress(0, true), static_cast<uint8_t*>(source.GetHostPointer()) + 16);
}

TEST(HXR5Buffer, WordAccess) {
    const uint8_t bytes[10] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0};
    HXR5Buffer ten(bytes, 10);
    // The old element shows that GetU32s replaces the contents instead of appending. Of the 10
    // bytes, two whole words are read and the last two bytes are ignored.
    std::vector<uint32_t> words{99};
    EXPECT_TRUE(ten.GetU32s(words));
    EXPECT_EQ(words, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(ten.GetU32s(words, 1, 0, true));
    EXPECT_EQ(words, (std::vector<uint32_t>{0x02000000}));
    EXPECT_TRUE(ten.GetU32s(words, 2));
    EXPECT_TRUE(words.empty());
    EXPECT_FALSE(ten.GetU32s(words, 3));
    EXPECT_FALSE(ten.GetU32s(words, 0x40000003));

    HXR5Buffer owned(10);
    EXPECT_TRUE(owned.PutU32s({}, 100));
    EXPECT_TRUE(owned.PutU32s({0x11223344}, 1, true));
    EXPECT_EQ(static_cast<uint8_t*>(owned.GetHostPointer())[4], 0x11);
    // Room is 10 / 4 - 1 = 1 word, so two do not fit. Offset 2 still lies inside the buffer, but
    // has room for none.
    EXPECT_FALSE(owned.PutU32s({1, 2}, 1));
    EXPECT_FALSE(owned.PutU32s({1}, 2));
    // Times 4 this offset is 0 in 32 bits, so the check must be done in 64 bits to refuse it.
    EXPECT_FALSE(owned.PutU32s({1}, 0x40000000));
    EXPECT_FALSE(HXR5Buffer().PutU32s({}, 0));
}

TEST(HXR5Buffer, StringsAndHex) {
    const char text[] = "abc\0def";
    // The size is 8 and includes the closing NUL. Offset 4 is just past the embedded NUL, so a
    // limit of 2 gives "de".
    HXR5Buffer buffer(text, sizeof(text));
    std::string out = "x";
    EXPECT_TRUE(buffer.GetString(out));
    EXPECT_EQ(out, "abc");
    EXPECT_TRUE(buffer.GetString(out, 4, 2));
    EXPECT_EQ(out, "de");
    EXPECT_FALSE(buffer.GetString(out, sizeof(text)));
    EXPECT_EQ(out, "");

    HXR5Buffer hex;
    EXPECT_TRUE(hex.SetFromHexString("0a1B\n2c"));
    ASSERT_EQ(hex.GetByteCount(), 3u);
    // Skips "0x" and 16 address digits, which differ from run to run.
    EXPECT_EQ(hex.AsString(0).substr(18), ":3 bytes");
    std::string hexText;
    EXPECT_TRUE(hex.AsHexString(hexText, 2));
    EXPECT_EQ(hexText, "0A1B\n2C");
    // Three refusals: a space, an odd number of digits and letters outside the hex range. The 3
    // bytes from before must survive them.
    EXPECT_FALSE(hex.SetFromHexString("0a 1b"));
    EXPECT_FALSE(hex.SetFromHexString("abc"));
    EXPECT_FALSE(hex.SetFromHexString("zz"));
    EXPECT_EQ(hex.GetByteCount(), 3u);
    // Separators alone are valid text for zero bytes, so the call succeeds and the old contents
    // are dropped.
    EXPECT_TRUE(hex.SetFromHexString("\n\t"));
    EXPECT_FALSE(hex.IsProvided());

    HXR5Buffer big(1000);
    const std::string shown = big.AsString(1000);
    // 1000 bytes are asked for but 256 are shown, at two digits each.
    EXPECT_EQ(shown.size(), std::string("0x0123456789ABCDEF:1000 bytes:").size() + 512);
}

TEST(HXR5Buffer, CopyAndAssignCopyBytes) {
    uint8_t callers[4] = {1, 2, 3, 4};
    HXR5Buffer referring(callers, 4);
    HXR5Buffer copy(referring);
    EXPECT_TRUE(copy.OwnsMemory());
    EXPECT_NE(copy.GetHostPointer(), callers);
    EXPECT_TRUE(copy.IsContentEqual(referring));

    static_cast<uint8_t*>(copy.GetHostPointer())[0] = 9;
    referring = copy;  // equal size: copied into the caller's memory
    EXPECT_EQ(callers[0], 9);
    EXPECT_EQ(referring.GetHostPointer(), callers);

    // Assigning an empty buffer drops the reference instead of writing to the caller's memory.
    referring = HXR5Buffer();
    EXPECT_FALSE(referring.IsProvided());
    EXPECT_EQ(referring.GetHostPointer(), nullptr);

    HXR5Buffer small(2);
    small = copy;
    EXPECT_EQ(small.GetByteCount(), 4u);
    EXPECT_TRUE(small.IsContentEqual(copy));
    EXPECT_FALSE(small.IsContentEqual(HXR5Buffer(8)));
    // The offset equals the size, so nothing is left to compare, and that counts as not equal.
    EXPECT_FALSE(small.IsContentEqual(copy, 4));
}

// The prefix must tell owned from referred memory. Printing a buffer must also end the hex mode
// set before it: 255 comes out in decimal.
TEST(HXR5Buffer, StreamForm) {
    uint8_t bytes[4];
    std::ostringstream out;
    out << std::hex << HXR5Buffer() << "|" << HXR5Buffer(4) << "|" << 255;
    // 29 characters: 18 for the address, the slash and a count padded to 10. The separator is at
    // 29, so the next buffer starts at 30.
    EXPECT_EQ(out.str().substr(0, 29), "0x0000000000000000/         0");
    EXPECT_EQ(out.str().substr(30, 2), "0X");
    EXPECT_EQ(out.str().substr(out.str().size() - 4), "|255");
    std::ostringstream ref;
    ref << HXR5Buffer(bytes, 4);
    EXPECT_EQ(ref.str().substr(0, 2), "0x");
}
