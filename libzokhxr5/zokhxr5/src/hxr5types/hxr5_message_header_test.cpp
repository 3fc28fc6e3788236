/*
 * Checks header and trailer as raw bytes and as printed text, including the forms printed for
 * unknown tags and types.
 */
#include "hxr5_message_header.h"

#include <gtest/gtest.h>

#include <sstream>

#include "hxr5_mailbox_message.h"
#include "hxr5_message_trailer.h"
#include "hxr5_record_bytes_test_support.h"
#include "hxr5_types_test_support.h"

TEST(HXR5MessageHeader, FourCCIsStoredLittleEndianAndPrintedMostSignificantFirst) {
    HXR5TestBytes<HXR5MessageHeader> header(HXR5FourCC('m', 'a', 'i', 'l'), 224u);
    // Each code is stored low byte first, so memory shows it reversed: 0x48585235 lies as 35 52 58
    // 48, which reads "5RXH".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.Bytes()), 8), std::string("5RXHliam"));
    EXPECT_EQ(HXR5FourCC('H', 'X', 'R', '5'), 0x48585235u);
    EXPECT_EQ(HXR5FourCCToString(0x48585235), "HXR5");
    const uint32_t expected[8] = {0x48585235, HXR5FourCC('m', 'a', 'i', 'l'), 0, 0, 224, 8, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(header.U32(4 * i), expected[i]) << "word " << i;
}

TEST(HXR5MessageHeader, Printer) {
    HXR5MailboxMessage mail;
    EXPECT_EQ(Text(mail.fHeader), "[HXR5mail v0 vers=0 sz=224]");
    HXR5MessageHeader odd(HXR5FourCC('a', 'b', 'c', 'd'), 64);
    EXPECT_EQ(Text(odd), "[HXR5|BAD-61626364 v0 vers=0 sz=64]");
    odd.fTag = 0x12AB;
    // Fourteen characters cover the bracket, "BAD-", eight digits and the separator, leaving the
    // type out of the comparison.
    EXPECT_EQ(Text(odd).substr(0, 14), "[BAD-000012AB|");
    for (const char* kind : {"bflk", "bnkS", "btst", "dblg", "mail", "regR", "regW", "sdiS", "stat", "stbu", "stch",
                             "stmp", "task", "vdat", "xfer", "xfst"})
        EXPECT_TRUE(HXR5IsKnownMessageType(HXR5FourCC(kind[0], kind[1], kind[2], kind[3]))) << kind;
}

TEST(HXR5MessageTrailer, LayoutAndPrinter) {
    HXR5TestBytes<HXR5MessageTrailer> trailer;
    EXPECT_EQ(trailer.U32(0), 0x0480001Du);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(trailer.Bytes() + 4), 4), "5rxh");
    EXPECT_EQ(Text(*trailer), "[hxr5 rawVers=0x0480001D clientSDK=18.0.0.29]");
    trailer->fTrailerTag = 1;
    trailer->fRawVersion = HXR5PackSDKVersion(127, 63, 63, 1023);
    EXPECT_EQ(Text(*trailer), "[BAD-00000001 rawVers=0x1FFFFFFF clientSDK=127.63.63.1023]");

    std::ostringstream out;
    // If hexadecimal mode outlived the trailer's printer, 31 would appear as "1f".
    out << std::hex << HXR5MessageTrailer() << 31;
    EXPECT_EQ(out.str().substr(out.str().size() - 2), "31");
}
