// The list and the card's device ancillary buffers, and HDMI auxiliary buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zok_ancillary_data_cea608_line21.h"
#include "zok_ancillary_data_timecode_atc.h"
#include "zok_ancillary_list.h"
#include "zok_ancillary_list_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A buffer of GUMP packets written by the packets themselves, then zeros.
Bytes GumpBuffer(std::initializer_list<ZOKAncillaryData> packets, size_t size = 2048) {
    Bytes buffer(size, 0);
    uint32_t at = 0;
    for (ZOKAncillaryData p : packets) {
        uint32_t written = 0;
        EXPECT_EQ(p.GenerateTransmitData(buffer.data() + at, uint32_t(size - at), written), ZOK_STATUS_SUCCESS);
        at += written;
    }
    return buffer;
}

ZOKAncillaryData Raw(uint16_t line, uint32_t size, uint8_t fill = 0x5A) {
    ZOKAncillaryData p = ZOKAncTestPacket(0, 0, size, line);
    p.SetDataCoding(ZOKAncDataCoding_Raw);
    for (uint32_t i = 0; i < size; ++i)
        p.SetPayloadByteAtIndex(uint8_t(fill + i), i);
    return p;
}

TEST(ZOKAncillaryListDevice, ReadsRecognisedPacketsUntilTheZeroFill) {
    ZOKAncillaryData_Timecode_ATC atc;
    atc.SetTime(ZOKAncTimecodeFormat_25fps, 1, 2, 3, 4);
    atc.EncodePayload();
    const Bytes buffer = GumpBuffer({ZOKAncTestPacket(0x41, 0x01, 4, 10), atc, ZOKAncTestPacket(0x60, 0x60, 0, 9)});
    ZOKAncillaryList list;
    ASSERT_EQ(list.AddReceivedAncillaryData(buffer.data(), uint32_t(buffer.size()), 77), ZOK_STATUS_SUCCESS);
    ASSERT_EQ(list.PacketCount(), 2u);  // the packet without data is left out
    EXPECT_EQ(list.PacketAt(0)->GetAncDataType(), ZOKAncDataType_Unknown);
    auto* tc = dynamic_cast<ZOKAncillaryData_Timecode_ATC*>(list.PacketAt(1));
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->TimecodeString(), "01:02:03:04");
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(list.PacketAt(i)->GetBufferFormat(), ZOKAncBufferFormat_SDI);
        EXPECT_EQ(list.PacketAt(i)->GetFrameID(), 77u);
    }
    EXPECT_EQ(list.AddReceivedAncillaryData(HXR5Buffer()), ZOK_STATUS_NULL);
}

TEST(ZOKAncillaryListDevice, PacketWithoutLocationBitsIsOnLineNine) {
    const Bytes buffer = {0xFF, 0x00, 0x00, 0x41, 0x05, 0x01, 0x33, 0x7A, 0, 0, 0, 0, 0, 0, 0, 0};
    ZOKAncillaryList list;
    ASSERT_EQ(list.AddReceivedAncillaryData(buffer.data(), uint32_t(buffer.size())), ZOK_STATUS_SUCCESS);
    ASSERT_EQ(list.PacketCount(), 1u);
    const ZOKAncDataLoc& loc = list.PacketAt(0)->GetDataLocation();
    EXPECT_EQ(loc.lineNumber, 9);
    EXPECT_EQ(loc.horizOffset, 0);
    EXPECT_EQ(loc.link, ZOKAncDataLink_A);
    EXPECT_EQ(loc.stream, ZOKAncDataStream_1);
    EXPECT_EQ(loc.channel, ZOKAncDataChannel_Y);
}

// A line-21 waveform of 720 samples arrives in pieces of 255, 255 and 210:
// joined, it becomes one caption packet that decodes the whole line.
TEST(ZOKAncillaryListDevice, RawLinesAreJoinedAndDecodedWhole) {
    ZOKAncillaryData_Cea608_Line21 caption;
    caption.SetCea608Bytes(0x94, 0x2C);
    caption.EncodePayload();
    ZOKAncillaryData line21(&caption);
    ZOKAncillaryList list;
    list.AddAncillaryData(ZOKAncTestPacket(0x61, 0x02, 3, 30));  // already there: sorted with the rest
    const Bytes buffer = GumpBuffer({line21, Raw(22, 600), ZOKAncTestPacket(0x41, 0x01, 4, 10)});
    ASSERT_EQ(list.AddReceivedAncillaryData(buffer.data(), uint32_t(buffer.size())), ZOK_STATUS_SUCCESS);
    ASSERT_EQ(list.PacketCount(), 4u);
    const uint16_t lines[4] = {10, 21, 22, 30};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(list.PacketAt(i)->GetLocationLineNumber(), lines[i]) << i;
    auto* decoded = dynamic_cast<ZOKAncillaryData_Cea608_Line21*>(list.PacketAt(1));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->GetDC(), 720u);
    uint8_t b1 = 0, b2 = 0;
    bool valid = false;
    decoded->GetCea608Bytes(b1, b2, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(b1, 0x94);
    EXPECT_EQ(b2, 0x2C);
    // Line 22 is a caption line too; its 600 bytes hold no waveform.
    EXPECT_EQ(list.PacketAt(2)->GetAncDataType(), ZOKAncDataType_Cea608_Line21);
    EXPECT_EQ(list.PacketAt(2)->GetDC(), 600u);
    EXPECT_EQ(list.PacketAt(2)->GetPayloadByteAtIndex(599), uint8_t(0x5A + 599));

    // Without raw lines the order stays as read.
    ZOKAncillaryList plain;
    plain.AddAncillaryData(ZOKAncTestPacket(0x61, 0x02, 3, 30));
    const Bytes digital = GumpBuffer({ZOKAncTestPacket(0x41, 0x01, 4, 10)});
    plain.AddReceivedAncillaryData(digital.data(), uint32_t(digital.size()));
    EXPECT_EQ(plain.PacketAt(0)->GetLocationLineNumber(), 30);
}

// A packet that cannot be kept (line 25 registered for a type without a
// class) is a failure that later reads do not replace; the walk goes on.
TEST(ZOKAncillaryListDevice, FirstFailureIsKeptAndTheWalkGoesOn) {
    ASSERT_EQ(ZOKAncillaryList::RegisterAnalogLineType(25, ZOKAncDataType(7)), ZOK_STATUS_SUCCESS);
    const Bytes buffer =
        GumpBuffer({Raw(25, 20), ZOKAncTestPacket(0x41, 0x01, 4, 10), ZOKAncTestPacket(0x41, 0x05, 8, 11)}, 64);
    ZOKAncillaryList list;
    EXPECT_EQ(list.AddReceivedAncillaryData(buffer.data(), uint32_t(buffer.size())), ZOK_STATUS_FAIL);
    ASSERT_EQ(list.PacketCount(), 2u);
    EXPECT_EQ(list.PacketAt(0)->GetSID(), 0x01);
    EXPECT_EQ(list.PacketAt(1)->GetSID(), 0x05);
    ZOKAncillaryList::RegisterAnalogLineType(25, ZOKAncDataType_Unknown);

    // A packet cut off by the end of the buffer is the reader's refusal; the
    // raw lines read before it may miss pieces and are dropped.
    Bytes cut = GumpBuffer({Raw(24, 20), ZOKAncTestPacket(0x41, 0x01, 4, 10)}, 44);
    std::memcpy(cut.data() + 38, "\xFF\xA0\x0C\x41\x01\x09", 6);
    ZOKAncillaryList second;
    EXPECT_EQ(second.AddReceivedAncillaryData(cut.data(), uint32_t(cut.size())), ZOK_STATUS_RANGE);
    ASSERT_EQ(second.PacketCount(), 1u);
    EXPECT_TRUE(second.PacketAt(0)->IsDigital());
}

TEST(ZOKAncillaryListDevice, WritesEachFieldIntoItsBuffer) {
    ZOKAncillaryList list;
    list.AddAncillaryData(ZOKAncTestPacket(0x41, 0x01, 4, 572));
    list.AddAncillaryData(ZOKAncTestPacket(0x41, 0x01, 10, 10));
    uint32_t f1 = 99, f2 = 99;
    EXPECT_EQ(list.GetTransmitDataSizes(false, kZOKAncTestF2StartLine, f1, f2), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(f1, 17u);
    EXPECT_EQ(f2, 11u);
    EXPECT_EQ(list.GetTransmitDataSizes(true, kZOKAncTestF2StartLine, f1, f2), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(f1, 28u);
    EXPECT_EQ(f2, 0u);
    ZOKAncillaryList empty;
    EXPECT_EQ(empty.GetTransmitDataSizes(false, 0, f1, f2), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(f1 + f2, 0u);

    Bytes b1(64, 0xEE), b2(64, 0xEE);
    EXPECT_EQ(list.GetDeviceTransmitData(true, kZOKAncTestF2StartLine, b1.data(), 64, b2.data(), 64),
              ZOK_STATUS_SUCCESS);
    EXPECT_EQ(b1[0], 0xFF);
    EXPECT_EQ(b1[2], 10);  // sorted: line 10 first
    EXPECT_EQ(b1[17], 0xFF);
    EXPECT_EQ(b2, Bytes(64, 0));  // zero-filled, nothing written

    EXPECT_EQ(list.GetDeviceTransmitData(false, 0, b1.data(), 64, b2.data(), 64), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(b1, Bytes(64, 0));
    EXPECT_EQ(b2[0], 0xFF);
    EXPECT_EQ(b2[17], 0xFF);

    // Too small for the second packet: the first stays written.
    Bytes small(24, 0);
    EXPECT_EQ(list.GetDeviceTransmitData(true, 0, small.data(), 24, nullptr, 0), ZOK_STATUS_FAIL);
    EXPECT_EQ(small[0], 0xFF);

    // Only whole multiples of 8 bytes are zero-filled.
    HXR5Buffer odd(1001);
    std::memset(odd.GetHostPointer(), 0xEE, 1001);
    HXR5Buffer none;
    ZOKAncillaryList nothing;
    nothing.GetDeviceTransmitData(odd, none, true, 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(odd.GetHostPointer());
    EXPECT_EQ(bytes[999], 0);
    EXPECT_EQ(bytes[1000], 0xEE);
}

// The bytes of GUMP packets before the zero fill of a buffer.
uint32_t BytesBeforeZeroFill(const Bytes& buffer) {
    size_t at = 0;
    while (at + 6 <= buffer.size() && buffer[at] == 0xFF)
        at += 7u + buffer[at + 5];
    return uint32_t(at);
}

// The sizes a caller is told are the bytes that are written, for every packet
// kind of a frame, also when a packet's payload is not yet in its encoded form:
// a time code set but not encoded, a caption line whose waveform is not drawn
// or is not 720 samples long (drawn on 720 when written).
TEST(ZOKAncillaryListDevice, SizesAreTheBytesWritten) {
    std::vector<std::pair<std::string, ZOKAncillaryList>> rows;
    const ZOKAncillaryList frame = ZOKAncTestFrame(false, true);
    for (uint32_t i = 0; i < frame.PacketCount(); ++i) {
        ZOKAncillaryList one;
        one.AddAncillaryData(frame.PacketAt(i));
        rows.emplace_back("frame packet " + std::to_string(i) + ": " + frame.PacketAt(i)->Summary(0), one);
    }
    ZOKAncillaryData_Timecode_ATC atc;
    atc.SetTime(ZOKAncTimecodeFormat_25fps, 1, 2, 3, 4);
    ZOKAncillaryData_Cea608_Line21 caption;
    caption.SetCea608Characters('H', 'i');
    ZOKAncillaryData_Cea608_Line21 shortLine;
    shortLine.SetCea608Characters('O', 'k');
    const ZOKAncillaryData line600 = Raw(21, 600);
    shortLine.SetPayloadData(line600.GetPayloadPointer(), line600.GetDC());
    shortLine.SetLocationLineNumber(284);
    const std::pair<const char*, const ZOKAncillaryData*> stale[] = {
        {"time code not encoded", &atc}, {"caption not drawn", &caption}, {"caption of 600 samples", &shortLine}};
    ZOKAncillaryList whole = frame;
    for (const auto& [name, packet] : stale) {
        ZOKAncillaryList one;
        one.AddAncillaryData(packet);
        rows.emplace_back(name, one);
        whole.AddAncillaryData(packet);
    }
    rows.emplace_back("the whole frame", whole);

    for (auto& [name, list] : rows) {
        SCOPED_TRACE(name);
        uint32_t f1Size = 0, f2Size = 0;
        ASSERT_EQ(list.GetTransmitDataSizes(false, kZOKAncTestF2StartLine, f1Size, f2Size), ZOK_STATUS_SUCCESS);
        EXPECT_GT(f1Size + f2Size, 0u);
        Bytes f1(f1Size + 300, 0), f2(f2Size + 300, 0);
        ZOKAncillaryList copy = list;
        ASSERT_EQ(copy.GetDeviceTransmitData(false, kZOKAncTestF2StartLine, f1.data(), uint32_t(f1.size()), f2.data(),
                                             uint32_t(f2.size())),
                  ZOK_STATUS_SUCCESS);
        EXPECT_EQ(BytesBeforeZeroFill(f1), f1Size);
        EXPECT_EQ(BytesBeforeZeroFill(f2), f2Size);
        // Buffers of exactly those sizes take the whole list.
        Bytes exact1(f1Size, 0), exact2(f2Size, 0);
        EXPECT_EQ(
            list.GetDeviceTransmitData(false, kZOKAncTestF2StartLine, exact1.data(), f1Size, exact2.data(), f2Size),
            ZOK_STATUS_SUCCESS);
    }
}

// One frame's packets into F1 and F2 device buffers and back: the same list.
TEST(ZOKAncillaryListDevice, FrameRoundTripThroughFieldBuffers) {
    ZOKAncillaryList frame = ZOKAncTestFrame(false, true);
    uint32_t f1Size = 0, f2Size = 0;
    ASSERT_EQ(frame.GetTransmitDataSizes(false, kZOKAncTestF2StartLine, f1Size, f2Size), ZOK_STATUS_SUCCESS);
    HXR5Buffer f1(f1Size + 64), f2(f2Size + 3);
    ASSERT_EQ(frame.GetDeviceTransmitData(f1, f2, false, kZOKAncTestF2StartLine), ZOK_STATUS_SUCCESS);
    ZOKAncillaryList back;
    ASSERT_EQ(ZOKAncillaryList::SetFromDeviceAncBuffers(f1, f2, back, 5), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(back.Compare(frame), ZOK_STATUS_SUCCESS) << back.CompareWithInfoText(frame);
    EXPECT_EQ(back.CountPacketsOfType(ZOKAncDataType_Timecode_ATC), 3u);
    EXPECT_EQ(back.CountPacketsOfType(ZOKAncDataType_Cea708), 1u);
    EXPECT_EQ(back.CountPacketsOfType(ZOKAncDataType_Cea608_Line21), 1u);
    EXPECT_TRUE(back.NthPacketOfType(ZOKAncDataType_Cea608_Line21, 0)->IsPayloadDecoded());
}

TEST(ZOKAncillaryListDevice, AuxiliaryBuffers) {
    Bytes buffer(4 * 32 + 16, 0);
    const uint8_t packets[3][3] = {{0x82, 0x02, 0x0D}, {0x84, 0x01, 0x1D}, {0x02, 0x00, 0x00}};
    for (size_t i = 0; i < 3; ++i)
        std::memcpy(buffer.data() + 32 * i, packets[i], 3);
    ZOKAncillaryList list;
    // The middle InfoFrame claims 29 data bytes: refused, and passed over.
    EXPECT_EQ(list.AddReceivedAuxiliaryData(HXR5Buffer(buffer.data(), uint32_t(buffer.size())), 3), ZOK_STATUS_RANGE);
    ASSERT_EQ(list.PacketCount(), 2u);
    EXPECT_EQ(list.PacketAt(0)->GetAuxType(), 0x82);
    EXPECT_EQ(list.PacketAt(1)->GetAuxType(), 0x02);
    EXPECT_TRUE(list.PacketAt(0)->IsHDMIInfoFrame());
    EXPECT_EQ(list.PacketAt(1)->GetFrameID(), 3u);
    EXPECT_EQ(list.PacketAt(1)->GetBufferFormat(), ZOKAncBufferFormat_HDMI);
    EXPECT_EQ(list.PacketAt(1)->GetAncDataType(), ZOKAncDataType_HDMI_Aux);
    EXPECT_EQ(list.AddReceivedAuxiliaryData(HXR5Buffer()), ZOK_STATUS_NULL);
}

}  // namespace
