// VANC rows cross-checked with GStreamer's VBI parser and encoder (an
// independent reader and writer of ancillary packets in v210 and UYVY rows):
// our rows read by it, and its rows read by us. Skips where the tests were
// built without GStreamer's video library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#if ZOK_HAVE_GST_VIDEO
#include <gst/video/video.h>
#endif

#include "hxr5_pixel_helpers.h"
#include "zok_ancillary_list.h"
#include "zok_ancillary_list_test_support.h"

namespace {

#if ZOK_HAVE_GST_VIDEO

// (line, DID, SID, data) of a packet, for comparing lists in any order.
using PacketKey = std::tuple<uint32_t, uint8_t, uint8_t, std::vector<uint8_t>>;

// Copies the data bytes, so a key stays valid after the parser or packet they came from is gone. A
// count of 0 gives an empty vector.
PacketKey KeyOf(uint32_t line, uint8_t did, uint8_t sid, const uint8_t* data, uint32_t count) {
    return {line, did, sid, std::vector<uint8_t>(data, data + count)};
}

// Sorted by line first, then DID, SID and data, so the result does not depend on the order of the
// list.
std::vector<PacketKey> KeysOf(const ZOKAncillaryList& list) {
    std::vector<PacketKey> keys;
    for (uint32_t i = 0; i < list.PacketCount(); ++i) {
        const ZOKAncillaryData* p = list.PacketAt(i);
        keys.push_back(KeyOf(p->GetLocationLineNumber(), p->GetDID(), p->GetSID(), p->GetPayloadPointer(), p->GetDC()));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Writes one list into HD rows in both pixel formats and lets the other parser collect what it
// finds. Comparing sorted keys catches missing, extra and altered packets alike.
TEST(ZOKAncillaryListVANCGStreamer, ItsParserReadsOurRows) {
    const struct {
        HXR5FrameBufferFormat format;
        GstVideoFormat gstFormat;
    } formats[] = {{HXR5_FBF_10BIT_YCBCR, GST_VIDEO_FORMAT_v210}, {HXR5_FBF_8BIT_YCBCR, GST_VIDEO_FORMAT_UYVY}};
    for (const auto& f : formats) {
        const HXR5RasterDescriptor raster(HXR5_STANDARD_1080, f.format, HXR5_VANCMODE_TALL);
        ZOKAncillaryList list = ZOKAncTestFrame(true);
        HXR5Buffer frame(raster.GetLines() * raster.GetBytesPerLine(0));
        ASSERT_EQ(list.GetVANCTransmitData(frame, raster), ZOK_STATUS_SUCCESS);

        std::vector<PacketKey> theirs;
        // Visits every VANC row, including those without a packet, so anything the parser wrongly
        // finds in an empty row shows up as an extra key.
        for (uint32_t row = 0; row < raster.GetFirstActiveLine(); ++row) {
            uint32_t line = 0;
            bool field2 = false;
            ASSERT_TRUE(raster.RowToLineNumber(row, line, field2));
            // One parser for each row: its results carry no line number, so the line found above
            // has to be paired with them here.
            GstVideoVBIParser* parser = gst_video_vbi_parser_new(f.gstFormat, raster.GetPixelsPerLine());
            ASSERT_NE(parser, nullptr);
            gst_video_vbi_parser_add_line(
                parser, static_cast<const guint8*>(frame.GetHostPointer()) + size_t(row) * raster.GetBytesPerLine(0));
            GstVideoAncillary anc;
            // A row can hold several packets, so the loop asks until the parser returns anything
            // other than OK.
            while (gst_video_vbi_parser_get_ancillary(parser, &anc) == GST_VIDEO_VBI_PARSER_RESULT_OK)
                theirs.push_back(KeyOf(line, anc.DID, anc.SDID_block_number, anc.data, anc.data_count));
            gst_video_vbi_parser_free(parser);
        }
        std::sort(theirs.begin(), theirs.end());
        EXPECT_EQ(theirs, KeysOf(list)) << "format " << f.format;
    }
}

// Runs the opposite way: each packet of the test frame is encoded into its own line's row, then
// unpacked and parsed by AddVANCData.
TEST(ZOKAncillaryListVANCGStreamer, WeReadItsRows) {
    const HXR5RasterDescriptor raster(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR, HXR5_VANCMODE_TALL);
    HXR5Buffer frame(raster.GetLines() * raster.GetBytesPerLine(0));
    const ZOKAncillaryList source = ZOKAncTestFrame(true);
    ZOKAncillaryList expected;
    for (uint32_t i = 0; i < source.PacketCount(); ++i) {
        const ZOKAncillaryData* p = source.PacketAt(i);
        uint32_t row = 0;
        ASSERT_TRUE(raster.LineNumberToRow(p->GetLocationLineNumber(), row));
        // Its component form: the packet on the luma samples of the row.
        GstVideoVBIEncoder* encoder = gst_video_vbi_encoder_new(GST_VIDEO_FORMAT_v210, raster.GetPixelsPerLine());
        ASSERT_NE(encoder, nullptr);
        // The FALSE selects component rather than composite placement, which is why only one
        // channel has to be collected below.
        ASSERT_TRUE(gst_video_vbi_encoder_add_ancillary(encoder, FALSE, p->GetDID(), p->GetSID(),
                                                        p->GetPayloadPointer(), p->GetDC()));
        // The encoder only gathers the packet until this call puts it into the row, so the write
        // must precede the free.
        gst_video_vbi_encoder_write_line(
            encoder, static_cast<guint8*>(frame.GetHostPointer()) + size_t(row) * raster.GetBytesPerLine(0));
        gst_video_vbi_encoder_free(encoder);

        std::vector<uint16_t> samples, words;
        ASSERT_TRUE(HXR5Unpack10BitYUVLineToUWords(samples, frame, raster, uint16_t(row)));
        // Luma lies on the odd samples. The whole row is collected, filler included, since
        // AddVANCData stops at the end of the first packet.
        for (size_t s = 1; s < samples.size(); s += 2)
            words.push_back(samples[s]);
        // A new list for each packet, so index 0 below is the one just read.
        ZOKAncillaryList ours;
        const ZOKAncDataLoc at(ZOKAncDataLink_A, ZOKAncDataStream_1, ZOKAncDataChannel_Y, p->GetLocationLineNumber(),
                               4093);
        ASSERT_EQ(ours.AddVANCData(words, at), ZOK_STATUS_SUCCESS) << p->Summary();
        ASSERT_EQ(ours.PacketCount(), 1u);
        // The encoder computed this checksum, so the test also confirms that both sides calculate
        // it alike.
        EXPECT_TRUE(ours.PacketAt(0)->ChecksumIsValid());
        EXPECT_EQ(ours.PacketAt(0)->Compare(*p, true, false), ZOK_STATUS_SUCCESS)
            << ours.PacketAt(0)->CompareWithInfo(*p, true, false);
    }
}

#else

// Keeps the test name present in such builds, so the missing cross-check is reported as a skip
// instead of vanishing.
TEST(ZOKAncillaryListVANCGStreamer, ItsParserReadsOurRows) {
    GTEST_SKIP() << "built without GStreamer's video library (gstreamer-video-1.0): no independent VANC parser";
}

#endif

}  // namespace
