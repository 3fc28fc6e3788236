#include "zok_ancillary_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "zok_ancillary_list_test_support.h"

namespace {

TEST(ZOKAncillaryData, Defaults) {
    ZOKAncillaryData p;
    EXPECT_EQ(p.GetLocationVideoLink(), ZOKAncDataLink_A);
    EXPECT_EQ(p.GetLocationDataStream(), ZOKAncDataStream_1);
    EXPECT_EQ(p.GetLocationDataChannel(), ZOKAncDataChannel_Y);
    EXPECT_EQ(p.GetLocationLineNumber(), 0);
    EXPECT_EQ(p.GetLocationHorizOffset(), 4093);
    EXPECT_TRUE(p.IsVanc());
    EXPECT_TRUE(p.IsDigital());
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_EQ(p.GetDIDSID(), 0);
    EXPECT_EQ(p.GetLocationVideoSpace(), ZOKAncDataSpace_VANC);
    EXPECT_EQ(p.GetPayloadPointer(), nullptr);
}

TEST(ZOKAncillaryData, ChecksumsOfKnownPackets) {
    const struct {
        uint8_t did, sid;
        std::vector<uint8_t> payload;
        uint8_t checksum8;
        uint16_t checksum9;
    } cases[] = {
        {0x60, 0x60, {}, 0xC0, 0x2C0},
        {0x61, 0x02, {0x94, 0x80, 0x80}, 0xFA, 0x2FA},
        {0x41, 0x01, {0x89, 0x0A, 0x00, 0x00}, 0xD9, 0x1D9},
    };
    for (const auto& c : cases) {
        const ZOKAncillaryData p = ZOKAncTestPayloadPacket(c.did, c.sid, c.payload);
        EXPECT_EQ(p.CalculateChecksum(), c.checksum8) << int(c.did);
        EXPECT_EQ(p.Calculate9BitChecksum(), c.checksum9) << int(c.did);
    }
}

TEST(ZOKAncillaryData, SettersRefuseOutOfRangeAndKeepTheField) {
    ZOKAncillaryData p = ZOKAncTestPayloadPacket(0x60, 0x60, {});
    EXPECT_EQ(p.SetChecksum(0x12, true), ZOK_STATUS_FAIL);
    EXPECT_EQ(p.GetChecksum(), 0x12);
    EXPECT_EQ(p.SetChecksum(0x12, false), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(p.SetChecksum(0xC0, true), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(p.ChecksumIsValid());

    EXPECT_EQ(p.SetLocationHorizOffset(0x1FFD), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(p.GetLocationHorizOffset(), 4093);
    EXPECT_TRUE(p.IsVanc());

    EXPECT_EQ(p.SetDataCoding(ZOKAncDataCoding(2)), ZOK_STATUS_RANGE);
    EXPECT_TRUE(p.IsDigital());
    EXPECT_EQ(p.SetLocationVideoLink(ZOKAncDataLink(2)), ZOK_STATUS_RANGE);
    EXPECT_EQ(p.SetLocationDataChannel(ZOKAncDataChannel(2)), ZOK_STATUS_RANGE);

    // The link is set before the refused stream; the rest stays.
    ZOKAncDataLoc bad(ZOKAncDataLink_B, ZOKAncDataStream(5), ZOKAncDataChannel_C, 12, 100);
    EXPECT_EQ(p.SetDataLocation(bad), ZOK_STATUS_RANGE);
    EXPECT_EQ(p.GetLocationVideoLink(), ZOKAncDataLink_B);
    EXPECT_EQ(p.GetLocationDataStream(), ZOKAncDataStream_1);
    EXPECT_EQ(p.GetLocationDataChannel(), ZOKAncDataChannel_Y);
    EXPECT_EQ(p.GetLocationLineNumber(), 0);
    EXPECT_EQ(p.GetLocationHorizOffset(), 4093);
}

TEST(ZOKAncillaryData, PayloadAccessIsBounded) {
    ZOKAncillaryData p = ZOKAncTestPayloadPacket(1, 2, {10, 20, 30});
    EXPECT_EQ(p.GetPayloadByteAtIndex(2), 30);
    EXPECT_EQ(p.GetPayloadByteAtIndex(3), 0);
    EXPECT_EQ(p.SetPayloadByteAtIndex(9, 3), ZOK_STATUS_RANGE);
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(p.GetPayloadData(nullptr, 0), ZOK_STATUS_NULL);
    EXPECT_EQ(p.GetPayloadData(out, 4), ZOK_STATUS_RANGE);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(p.GetPayloadData(out, 3), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(out[2], 30);
    EXPECT_EQ(p.SetPayloadData(nullptr, 3), ZOK_STATUS_NULL);
    EXPECT_EQ(p.SetPayloadData(out, 0), ZOK_STATUS_NULL);
    EXPECT_EQ(p.AppendPayloadData(out, 0), ZOK_STATUS_NULL);

    const ZOKAncillaryData q = ZOKAncTestPayloadPacket(1, 2, {0x00, 0x01, 0x60, 0xFF});
    std::vector<uint16_t> words = {0x123};
    EXPECT_EQ(q.GetPayloadData(words, true), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(words, (std::vector<uint16_t>{0x123, 0x200, 0x101, 0x260, 0x2FF}));
    words.clear();
    EXPECT_EQ(q.GetPayloadData(words, false), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(words, (std::vector<uint16_t>{0x00, 0x01, 0x60, 0xFF}));
}

TEST(ZOKAncillaryData, AppendToItselfDoublesThePayload) {
    ZOKAncillaryData p = ZOKAncTestPayloadPacket(1, 2, {1, 2, 3});
    EXPECT_EQ(p.AppendPayload(p), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(p.GetDC(), 6u);
    EXPECT_EQ(p.GetPayloadByteAtIndex(3), 1);
    EXPECT_EQ(p.GetPayloadByteAtIndex(5), 3);
    EXPECT_EQ(p.AppendPayload(nullptr), ZOK_STATUS_NULL);
}

TEST(ZOKAncillaryData, LongPayloadStaysWhole) {
    ZOKAncillaryData p = ZOKAncTestPayloadPacket(0, 0, std::vector<uint8_t>(300, 0));
    EXPECT_EQ(p.GetDC(), 300u);
    EXPECT_EQ(p.CalculateChecksum(), 44);  // the data count counts modulo 256
}

TEST(ZOKAncillaryData, CompareFlagsAndWhatTakesNoPart) {
    ZOKAncillaryData a = ZOKAncTestPayloadPacket(0x61, 0x02, {1, 2, 3});
    ZOKAncillaryData b(&a);
    EXPECT_TRUE(a.IsEqualTo(b));
    b.SetChecksum(0x55);
    EXPECT_EQ(a.Compare(b), ZOK_STATUS_FAIL);
    EXPECT_EQ(a.Compare(b, false, true), ZOK_STATUS_SUCCESS);

    ZOKAncillaryData c(&a);
    c.SetLocationHorizOffset(0);
    a.SetLocationHorizOffset(200);
    EXPECT_TRUE(a.IsEqualTo(c));
    c.SetLocationLineNumber(10);
    EXPECT_TRUE(a.IsNotEqualTo(c));
    EXPECT_EQ(a.Compare(c, true, false), ZOK_STATUS_SUCCESS);

    ZOKAncillaryData d(&a);
    d.SetFrameID(7).SetBufferFormat(ZOKAncBufferFormat_RTP);
    d.GetExtraData()[0] = 1;
    EXPECT_TRUE(a.IsEqualTo(d));
    d.SetPayloadByteAtIndex(9, 1);
    EXPECT_FALSE(a.IsEqualTo(d));
    d.SetPayloadByteAtIndex(2, 1);
    d.SetDataCoding(ZOKAncDataCoding_Raw);
    EXPECT_FALSE(a.IsEqualTo(d));
}

TEST(ZOKAncillaryData, CopiesAreIndependentAndClearResets) {
    ZOKAncillaryData a = ZOKAncTestPayloadPacket(0x41, 0x05, {9, 8});
    a.SetFrameID(3).SetBufferFormat(ZOKAncBufferFormat_SDI);
    a.GetExtraData()[7] = 0x77;
    std::unique_ptr<ZOKAncillaryData> clone(a.Clone());
    a.SetPayloadByteAtIndex(0, 0);
    EXPECT_EQ(clone->GetPayloadByteAtIndex(0), 9);
    EXPECT_EQ(clone->GetFrameID(), 3u);
    EXPECT_EQ(clone->GetExtraData()[7], 0x77);
    clone->Clear();
    EXPECT_TRUE(clone->IsEmpty());
    EXPECT_EQ(clone->GetFrameID(), 0u);
    EXPECT_EQ(clone->GetExtraData()[7], 0);
    EXPECT_EQ(clone->GetBufferFormat(), ZOKAncBufferFormat_Unknown);
    EXPECT_EQ(clone->GetLocationHorizOffset(), 4093);
}

TEST(ZOKAncillaryData, StreamOrLink) {
    ZOKAncillaryData p;
    p.SetLocationDataStream(ZOKAncDataStream_3);
    EXPECT_EQ(p.GetDataStreamOrLink(), 2u);
    p.GetDataLocation().stream = ZOKAncDataStream_Unknown;
    p.SetLocationVideoLink(ZOKAncDataLink_B);
    EXPECT_EQ(p.GetDataStreamOrLink(), 1u);
    EXPECT_FALSE(p.IsLocationValid());
}

}  // namespace
