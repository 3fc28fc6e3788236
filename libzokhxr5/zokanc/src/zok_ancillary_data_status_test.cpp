// Frame status and HDMI auxiliary packets.
#include <gtest/gtest.h>

#include <vector>

#include "zok_ancillary_data_frame_status_info524d.h"
#include "zok_ancillary_data_frame_status_info5251.h"
#include "zok_ancillary_data_hdmi_aux.h"

namespace {

template <typename T>
T WithPayload(const std::vector<uint8_t>& bytes) {
    T p;
    p.SetPayloadData(bytes.data(), uint32_t(bytes.size()));
    return p;
}

TEST(ZOKAncillaryDataFrameStatus, RecordingFlags) {
    const struct {
        uint8_t byte10;
        size_t size;
        bool decoded, recording;
    } cases524D[] = {{0x02, 11, true, true}, {0x01, 11, true, true}, {0x04, 11, true, false}, {0x02, 12, false, false}};
    for (const auto& c : cases524D) {
        std::vector<uint8_t> bytes(c.size, 0);
        bytes[10] = c.byte10;
        auto p = WithPayload<ZOKAncillaryData_FrameStatusInfo524D>(bytes);
        EXPECT_EQ(p.DecodePayload(), c.decoded ? ZOK_STATUS_SUCCESS : ZOK_STATUS_FAIL);
        EXPECT_EQ(p.IsRecording(), c.recording) << int(c.byte10) << " " << c.size;
        EXPECT_EQ(p.GetAncDataType(), ZOKAncDataType_FrameStatusInfo524D);
    }
    const struct {
        uint8_t byte0;
        size_t size;
        bool decoded, recording, highBitClear;
    } cases5251[] = {{0x20, 8, true, true, true},
                     {0xA0, 8, true, true, false},
                     {0x60, 8, true, false, true},
                     {0xA0, 7, false, false, true}};
    for (const auto& c : cases5251) {
        std::vector<uint8_t> bytes(c.size, 0);
        bytes[0] = c.byte0;
        auto p = WithPayload<ZOKAncillaryData_FrameStatusInfo5251>(bytes);
        EXPECT_EQ(p.DecodePayload(), c.decoded ? ZOK_STATUS_SUCCESS : ZOK_STATUS_FAIL);
        EXPECT_EQ(p.IsRecording(), c.recording) << int(c.byte0);
        EXPECT_EQ(p.IsHighBitClear(), c.highBitClear) << int(c.byte0);
    }
}

TEST(ZOKAncillaryDataHDMIAux, InfoFramesAndLength) {
    ZOKAncillaryData_HDMI_Aux p;
    std::vector<uint8_t> packet(32, 0);
    packet[0] = 0x84;
    packet[2] = 10;
    uint32_t consumed = 0;
    ASSERT_EQ(p.InitAuxWithReceivedData(packet.data(), 32, consumed), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(p.IsHDMIInfoFrame());
    EXPECT_EQ(p.GetAncDataType(), ZOKAncDataType_HDMI_Aux);  // Clear keeps the class's type
    EXPECT_EQ(p.DecodePayload(), ZOK_STATUS_SUCCESS);
    packet[0] = 0x02;
    p.InitAuxWithReceivedData(packet.data(), 32, consumed);
    EXPECT_FALSE(p.IsHDMIInfoFrame());
    EXPECT_FALSE(ZOKAncillaryData(&p).IsHDMIInfoFrame());

    auto big = WithPayload<ZOKAncillaryData_HDMI_Aux>(std::vector<uint8_t>(29, 1));
    EXPECT_EQ(big.DecodePayload(), ZOK_STATUS_FAIL);
    EXPECT_EQ(big.GetDC(), 29u);
    EXPECT_EQ(WithPayload<ZOKAncillaryData_HDMI_Aux>({}).DecodePayload(), ZOK_STATUS_SUCCESS);
}

TEST(ZOKAncillaryDataFrameStatus, ReceiveOnlyClassesEncodeNothing) {
    const std::vector<uint8_t> bytes = {1, 2, 3};
    auto a = WithPayload<ZOKAncillaryData_FrameStatusInfo524D>(bytes);
    auto b = WithPayload<ZOKAncillaryData_FrameStatusInfo5251>(bytes);
    auto c = WithPayload<ZOKAncillaryData_HDMI_Aux>(bytes);
    for (ZOKAncillaryData* p : std::initializer_list<ZOKAncillaryData*>{&a, &b, &c}) {
        p->SetChecksum(0x42);
        const ZOKAncillaryData before(p);
        EXPECT_EQ(p->EncodePayload(), ZOK_STATUS_SUCCESS);
        EXPECT_TRUE(p->IsEqualTo(before));
        EXPECT_EQ(p->GetChecksum(), 0x42);
    }
}

}  // namespace
