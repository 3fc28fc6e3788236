// The list and the VANC rows of frame buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hxr5_pixel_helpers.h"
#include "zok_ancillary_list.h"
#include "zok_ancillary_list_test_support.h"
#include "zok_report_catcher_test_support.h"

namespace {

using UWords = std::vector<uint16_t>;

// Together the four rasters cover both placements, every other sample in HD and consecutive
// samples in SD, on both write paths, packed 10-bit words and plain bytes.
const HXR5RasterDescriptor kHD10(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR, HXR5_VANCMODE_TALL);
const HXR5RasterDescriptor kHD8(HXR5_STANDARD_1080, HXR5_FBF_8BIT_YCBCR, HXR5_VANCMODE_TALL);
const HXR5RasterDescriptor kSD10(HXR5_STANDARD_525, HXR5_FBF_10BIT_YCBCR, HXR5_VANCMODE_TALL);
const HXR5RasterDescriptor kSD8(HXR5_STANDARD_525, HXR5_FBF_8BIT_YCBCR, HXR5_VANCMODE_TALL);

// The known fill value lets a test prove which bytes were left alone.
HXR5Buffer Frame(const HXR5RasterDescriptor& raster, uint8_t fill = 0) {
    HXR5Buffer frame(raster.GetLines() * raster.GetBytesPerLine(0));
    std::memset(frame.GetHostPointer(), fill, frame.GetByteCount());
    return frame;
}

// A line without a row fails the test but does not stop it; the caller then gets row 0.
uint32_t RowOf(const HXR5RasterDescriptor& raster, uint32_t line) {
    uint32_t row = 0;
    EXPECT_TRUE(raster.LineNumberToRow(line, row)) << line;
    return row;
}

// Points into the frame, so the frame must outlive the result.
const uint8_t* RowBytes(const HXR5Buffer& frame, const HXR5RasterDescriptor& raster, uint32_t row) {
    return static_cast<const uint8_t*>(frame.GetHostPointer()) + size_t(row) * raster.GetBytesPerLine(0);
}

// For 10-bit rasters only; 8-bit rows are read through RowBytes.
UWords Samples(const HXR5Buffer& frame, const HXR5RasterDescriptor& raster, uint32_t row) {
    UWords samples;
    EXPECT_TRUE(HXR5Unpack10BitYUVLineToUWords(samples, frame, raster, uint16_t(row)));
    return samples;
}

// Takes the packet by value, so generating never touches the caller's. The result has seven words
// more than the payload: three flag words, DID, SID, DC and the checksum.
UWords VancWords(ZOKAncillaryData p) {
    UWords words;
    EXPECT_EQ(p.GenerateTransmitData(words), ZOK_STATUS_SUCCESS);
    return words;
}

ZOKAncDataLoc VancAt(uint16_t line, ZOKAncDataChannel channel = ZOKAncDataChannel_Y, uint16_t offset = 4093) {
    return ZOKAncDataLoc(ZOKAncDataLink_A, ZOKAncDataStream_1, channel, line, offset);
}

// First the refusals, which must leave the list empty, then two accepted packets that differ in
// channel and offset.
TEST(ZOKAncillaryListVANC, AddVANCDataTakesThePacketTheWordsBeginWith) {
    ZOKAncillaryList list;
    UWords words = VancWords(ZOKAncTestPacket(0x61, 0x02, 3, 12));
    words.resize(words.size() + 10, 0x040);  // the rest of the row
    EXPECT_EQ(list.AddVANCData(UWords(words.begin(), words.begin() + 6), VancAt(12)), ZOK_STATUS_RANGE);
    UWords badFlag = words;
    // Differs from the proper flag word in the lowest bit alone, which shows that all ten bits are
    // compared.
    badFlag[2] = 0x3FE;
    EXPECT_EQ(list.AddVANCData(badFlag, VancAt(12)), ZOK_STATUS_FAIL);
    UWords late = words;
    // The packet is intact but starts two words late, and only index 0 is looked at.
    late.insert(late.begin(), {0x040, 0x040});
    EXPECT_EQ(list.AddVANCData(late, VancAt(12)), ZOK_STATUS_FAIL);
    UWords cut(words.begin(), words.begin() + 9);  // DC 3 needs 10 words
    EXPECT_EQ(list.AddVANCData(cut, VancAt(12)), ZOK_STATUS_RANGE);
    EXPECT_TRUE(list.IsEmpty());

    // The ten filler words after the packet must not matter. Offset 100 is neither of the two
    // general offsets, so it comes back as 4093, while 4094 in the next call survives.
    ASSERT_EQ(list.AddVANCData(words, VancAt(12, ZOKAncDataChannel_Y, 100), 7), ZOK_STATUS_SUCCESS);
    ASSERT_EQ(list.AddVANCData(words, VancAt(12, ZOKAncDataChannel_C, 4094), 7), ZOK_STATUS_SUCCESS);
    ASSERT_EQ(list.PacketCount(), 2u);
    const ZOKAncillaryData* y = list.PacketAt(0);
    // The factory derives this type from DID 0x61 and SID 0x02; the caller never names it.
    EXPECT_EQ(y->GetAncDataType(), ZOKAncDataType_Cea608_Vanc);
    EXPECT_EQ(y->GetBufferFormat(), ZOKAncBufferFormat_FBVANC);
    EXPECT_EQ(y->GetLocationHorizOffset(), 4093);  // a specific offset is not kept
    EXPECT_EQ(list.PacketAt(1)->GetLocationHorizOffset(), 4094);
    EXPECT_EQ(list.PacketAt(1)->GetLocationDataChannel(), ZOKAncDataChannel_C);
    EXPECT_EQ(y->GetFrameID(), 7u);
    EXPECT_TRUE(y->IsEqualTo(ZOKAncTestPacket(0x61, 0x02, 3, 12)));

    // Uses a payload of one byte because a packet with DC 0 would not be stored at all. Frame ID 7
    // is passed but must not be applied to DID 0.
    const UWords zeroDID = VancWords(ZOKAncTestPacket(0x00, 0x00, 1, 12));
    ASSERT_EQ(list.AddVANCData(zeroDID, VancAt(12), 7), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(list.PacketAt(2)->GetFrameID(), 0u);
}

// With an empty list each status shows which check came first: a missing buffer, a bad raster and
// a wrong pixel format are refused, although there would be nothing to write.
TEST(ZOKAncillaryListVANC, RefusalsBeforeTheList) {
    ZOKAncillaryList empty;
    HXR5Buffer frame = Frame(kHD10, 0x5A);
    HXR5Buffer none;
    EXPECT_EQ(empty.GetVANCTransmitData(none, kHD10), ZOK_STATUS_NULL);
    EXPECT_EQ(empty.GetVANCTransmitData(frame, kHD10), ZOK_STATUS_SUCCESS);
    // An empty list must leave every byte of the frame as it was.
    EXPECT_TRUE(Frame(kHD10, 0x5A).IsContentEqual(frame));
    EXPECT_EQ(empty.GetVANCTransmitData(frame, HXR5RasterDescriptor()), ZOK_STATUS_BAD_PARAM);
    EXPECT_EQ(empty.GetVANCTransmitData(frame, HXR5RasterDescriptor(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR)),
              ZOK_STATUS_BAD_PARAM);  // no VANC rows
    EXPECT_EQ(
        empty.GetVANCTransmitData(frame, HXR5RasterDescriptor(HXR5_STANDARD_1080, HXR5_FBF_ARGB, HXR5_VANCMODE_TALL)),
        ZOK_STATUS_UNSUPPORTED);
}

TEST(ZOKAncillaryListVANC, HighDefinitionPlacesEachChannelOnItsSamples) {
    ZOKAncillaryList list;
    const ZOKAncillaryData y = ZOKAncTestPacket(0x41, 0x01, 4, 10, ZOKAncDataChannel_Y);
    const ZOKAncillaryData c = ZOKAncTestPacket(0x41, 0x05, 8, 12, ZOKAncDataChannel_C);
    list.AddAncillaryData(y);
    list.AddAncillaryData(c);

    // The fill 0x77 exposes a write to the wrong channel: after a Y packet the even bytes must
    // still hold it, after a C packet the odd ones.
    HXR5Buffer frame8 = Frame(kHD8, 0x77);
    ASSERT_EQ(list.GetVANCTransmitData(frame8, kHD8), ZOK_STATUS_SUCCESS);
    const UWords yWords = VancWords(y), cWords = VancWords(c);
    const uint8_t* yRow = RowBytes(frame8, kHD8, RowOf(kHD8, 10));
    const uint8_t* cRow = RowBytes(frame8, kHD8, RowOf(kHD8, 12));
    for (size_t i = 0; i < yWords.size(); ++i) {
        EXPECT_EQ(yRow[2 * i + 1], uint8_t(yWords[i])) << i;
        EXPECT_EQ(yRow[2 * i], 0x77) << i;
    }
    for (size_t i = 0; i < cWords.size(); ++i) {
        EXPECT_EQ(cRow[2 * i], uint8_t(cWords[i])) << i;
        EXPECT_EQ(cRow[2 * i + 1], 0x77) << i;
    }

    HXR5Buffer frame10 = Frame(kHD10);
    const uint32_t row = RowOf(kHD10, 10);
    // Four bytes hold three 10-bit samples, so this is the number of samples in a full row.
    UWords before(3 * kHD10.GetBytesPerLine(0) / 4);
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = uint16_t((i * 13 + 5) & 0x3FF);
    ASSERT_TRUE(HXR5Pack10BitYUVLineFromUWords(before, frame10, kHD10, uint16_t(row)));
    ASSERT_EQ(list.GetVANCTransmitData(frame10, kHD10), ZOK_STATUS_SUCCESS);
    const UWords after = Samples(frame10, kHD10, row);
    for (size_t i = 0; i < yWords.size(); ++i) {
        EXPECT_EQ(after[2 * i + 1], yWords[i]) << i;
        EXPECT_EQ(after[2 * i], before[2 * i]) << i;  // the C samples stay
    }
    // The Y packet has 11 words, so this is sample 23, the first luma sample behind it; HD puts no
    // filler there.
    EXPECT_EQ(after[2 * yWords.size() + 1], before[2 * yWords.size() + 1]);
}

// Both packets have the same location, so the one added later must also be written later, after
// the sort.
TEST(ZOKAncillaryListVANC, LaterPacketForTheSameRowWins) {
    ZOKAncillaryList list;
    list.AddAncillaryData(ZOKAncTestPacket(0x41, 0x01, 4, 10));
    list.AddAncillaryData(ZOKAncTestPacket(0x41, 0x05, 8, 10));
    HXR5Buffer frame = Frame(kHD10);
    ZOKReportCatcher catcher;
    catcher.EnableUnit(ZOK_DebugUnit_ZOKAncList);
    ASSERT_EQ(list.GetVANCTransmitData(frame, kHD10), ZOK_STATUS_SUCCESS);
    const UWords samples = Samples(frame, kHD10, RowOf(kHD10, 10));
    // The SID is word 4, after three flag words and the DID, and lands on luma sample 9. The mask
    // removes the two bits above the value.
    EXPECT_EQ(samples[2 * 4 + 1] & 0xFF, 0x05);  // the SID of the second packet
    if (catcher.Ready()) {
        int successes = 0;
        // A search with rfind from position 0 is a test for the beginning of the text. Both
        // packets count as written, although the second has overwritten the first.
        for (const auto& report : catcher.Reports())
            successes += report.text.rfind("ZOKAncillaryList::GetVANCTransmitData: SUCCESSES: 2 pkts:", 0) == 0;
        EXPECT_EQ(successes, 1);
    }
}

// A raw payload covers the row from its first sample, without flags or checksum. The HD list holds
// nothing else, so its one failure makes the whole call fail.
TEST(ZOKAncillaryListVANC, RawLinesOnlyInStandardDefinition) {
    ZOKAncillaryData raw = ZOKAncTestPacket(0, 0, 720, 21);
    raw.SetDataCoding(ZOKAncDataCoding_Raw);
    ZOKAncillaryList hd;
    hd.AddAncillaryData(raw);
    HXR5Buffer hdFrame = Frame(kHD10);
    EXPECT_EQ(hd.GetVANCTransmitData(hdFrame, kHD10), ZOK_STATUS_FAIL);

    for (const HXR5RasterDescriptor* raster : {&kSD8, &kSD10}) {
        ZOKAncillaryList sd;
        sd.AddAncillaryData(raw);
        HXR5Buffer frame = Frame(*raster);
        ASSERT_EQ(sd.GetVANCTransmitData(frame, *raster), ZOK_STATUS_SUCCESS);
        const uint32_t row = RowOf(*raster, 21);
        if (raster == &kSD8) {
            EXPECT_EQ(std::memcmp(RowBytes(frame, *raster, row), raw.GetPayloadPointer(), 720), 0);
        } else {
            // In 10-bit rows each payload byte becomes one sample of the same value, with no bits
            // added on top.
            const UWords samples = Samples(frame, *raster, row);
            for (uint32_t i = 0; i < 720; ++i)
                ASSERT_EQ(samples[i], raw.GetPayloadByteAtIndex(i)) << i;
        }
    }

    // SD: a digital packet on the line first; the raw line then fails, the digital one stays.
    ZOKAncillaryData raw20 = ZOKAncTestPacket(0, 0, 720, 20);
    raw20.SetDataCoding(ZOKAncDataCoding_Raw);
    ZOKAncillaryList both;
    // The raw line is added first on purpose: the digital packet still wins, because raw lines are
    // handled in a second pass.
    both.AddAncillaryData(raw20);
    both.AddAncillaryData(ZOKAncTestPacket(0x41, 0x01, 4, 20));
    HXR5Buffer frame = Frame(kSD10);
    ASSERT_EQ(both.GetVANCTransmitData(frame, kSD10), ZOK_STATUS_SUCCESS);
    const UWords samples = Samples(frame, kSD10, RowOf(kSD10, 20));
    const UWords vpid = VancWords(ZOKAncTestPacket(0x41, 0x01, 4, 20));
    EXPECT_EQ(UWords(samples.begin(), samples.begin() + vpid.size()), vpid);  // SD: every sample, from the start
    // The packet's 11 words are filled up to 12 for packing, so sample 11 holds the filler word.
    EXPECT_EQ(samples[vpid.size()], 0x40);
}

// Nothing is written past a row or the frame buffer: a packet that does not
// fit fails.
TEST(ZOKAncillaryListVANC, PacketsThatDoNotFitTheirRowFail) {
    for (const HXR5RasterDescriptor* raster : {&kSD8, &kSD10}) {
        // One byte more than the 1440 samples of a 720-pixel row, the smallest payload that must
        // be refused.
        ZOKAncillaryData wide = ZOKAncTestPacket(0, 0, 2 * 720 + 1, 21);
        wide.SetDataCoding(ZOKAncDataCoding_Raw);
        ZOKAncillaryList list;
        list.AddAncillaryData(wide);
        HXR5Buffer frame = Frame(*raster, 0x33);
        EXPECT_EQ(list.GetVANCTransmitData(frame, *raster), ZOK_STATUS_FAIL);
        EXPECT_TRUE(Frame(*raster, 0x33).IsContentEqual(frame));
    }
    // A frame buffer that ends inside the VANC rows.
    ZOKAncillaryList list;
    list.AddAncillaryData(ZOKAncTestPacket(0x41, 0x01, 4, 20));
    HXR5Buffer shortFrame(kHD8.GetBytesPerLine(0) * 4);
    EXPECT_EQ(list.GetVANCTransmitData(shortFrame, kHD8), ZOK_STATUS_FAIL);
    HXR5Buffer shortFrame10(kHD10.GetBytesPerLine(0) * 4);
    EXPECT_EQ(list.GetVANCTransmitData(shortFrame10, kHD10), ZOK_STATUS_FAIL);
}

// Reads every VANC row of a frame back as the packets its channels begin with.
ZOKAncillaryList ReadRows(const HXR5Buffer& frame, const HXR5RasterDescriptor& raster) {
    ZOKAncillaryList list;
    for (uint32_t row = 0; row < raster.GetFirstActiveLine(); ++row) {
        uint32_t line = 0;
        bool field2 = false;
        raster.RowToLineNumber(row, line, field2);
        UWords samples;
        if (raster.GetPixelFormat() == HXR5_FBF_10BIT_YCBCR) {
            samples = Samples(frame, raster, row);
        } else {
            const uint8_t* bytes = RowBytes(frame, raster, row);
            samples.assign(bytes, bytes + raster.GetBytesPerLine(0));
            // Without this the flag test below and the one in AddVANCData would reject each 8-bit
            // packet. Payload bytes of 0xFF change too, but AddVANCData cuts them back to eight
            // bits.
            for (uint16_t& s : samples)
                s = s == 0xFF ? 0x3FF : s;  // 8-bit flag words
        }
        for (ZOKAncDataChannel channel : {ZOKAncDataChannel_C, ZOKAncDataChannel_Y}) {
            UWords words;
            // The channel's value is also the index of its first sample: 0 for C and 1 for Y.
            for (size_t i = size_t(channel); i < samples.size(); i += 2)
                words.push_back(samples[i]);
            // Rows and channels without a packet are passed over, so that a failure of AddVANCData
            // always means an unreadable packet.
            if (words.size() >= 3 && words[0] == 0 && words[1] == 0x3FF && words[2] == 0x3FF) {
                EXPECT_EQ(list.AddVANCData(words, VancAt(uint16_t(line), channel)), ZOK_STATUS_SUCCESS) << line;
            }
        }
    }
    // GetVANCTransmitData has sorted the source list in the same way, so both lists have the same
    // order when compared.
    list.SortListByLocation();
    return list;
}

// One frame's VANC packets into the rows of 10-bit and 8-bit HD frames and back: the same list.
TEST(ZOKAncillaryListVANC, FrameRoundTripThroughVANCRows) {
    for (const HXR5RasterDescriptor* raster : {&kHD10, &kHD8}) {
        ZOKAncillaryList frameList = ZOKAncTestFrame(true);
        // Filled with 0x40, the empty rows cannot be mistaken for a packet, as their first sample
        // is not 0.
        HXR5Buffer frame = Frame(*raster, 0x40);
        ASSERT_EQ(frameList.GetVANCTransmitData(frame, *raster), ZOK_STATUS_SUCCESS);
        const ZOKAncillaryList back = ReadRows(frame, *raster);
        EXPECT_EQ(back.Compare(frameList), ZOK_STATUS_SUCCESS) << back.CompareWithInfoText(frameList);
    }
}

}  // namespace
