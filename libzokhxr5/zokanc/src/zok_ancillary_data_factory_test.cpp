#include "zok_ancillary_data_factory.h"

#include <gtest/gtest.h>

#include <memory>

#include "zok_ancillary_data_cea608_line21.h"
#include "zok_ancillary_data_timecode_atc.h"
#include "zok_ancillary_data_timecode_vitc.h"
#include "zok_report_catcher_test_support.h"

namespace {

struct Shape {
    ZOKAncDataCoding coding;
    uint8_t did, sid;
    uint32_t dc;
    uint16_t line;
    ZOKAncDataChannel channel;
    uint16_t offset;
};

ZOKAncillaryData Make(const Shape& s) {
    ZOKAncillaryData p;
    p.SetDataCoding(s.coding);
    p.SetDID(s.did);
    p.SetSID(s.sid);
    const std::vector<uint8_t> payload(s.dc, 0x10);
    if (s.dc)
        p.SetPayloadData(payload.data(), s.dc);
    p.SetLocationLineNumber(s.line);
    p.SetLocationDataChannel(s.channel);
    p.SetLocationHorizOffset(s.offset);
    return p;
}

constexpr ZOKAncDataCoding kDig = ZOKAncDataCoding_Digital;
constexpr ZOKAncDataCoding kRaw = ZOKAncDataCoding_Raw;
constexpr ZOKAncDataChannel kY = ZOKAncDataChannel_Y;
constexpr ZOKAncDataChannel kC = ZOKAncDataChannel_C;

TEST(ZOKAncillaryDataFactory, RecognizesByCodingIdentifiersCountLineAndSpace) {
    const struct {
        Shape shape;
        uint32_t type;
    } cases[] = {
        {{kDig, 0x60, 0x60, 15, 9, kY, 4094}, 0}, {{kDig, 0x60, 0x60, 16, 9, kY, 4094}, 2},
        {{kRaw, 0x60, 0x60, 16, 9, kY, 4093}, 0}, {{kRaw, 0, 0, 720, 14, kY, 4093}, 3},
        {{kRaw, 0, 0, 720, 277, kY, 4093}, 3},    {{kRaw, 0x61, 0x01, 720, 14, kY, 4093}, 3},
        {{kDig, 0x61, 0x01, 90, 9, kY, 4093}, 4}, {{kRaw, 0x61, 0x01, 90, 9, kY, 4093}, 4},
        {{kDig, 0x61, 0x01, 90, 9, kY, 1234}, 0}, {{kDig, 0x61, 0x01, 90, 9, kY, 4094}, 0},
        {{kDig, 0x61, 0x02, 3, 9, kY, 4093}, 5},  {{kDig, 0x61, 0x02, 4, 9, kY, 4093}, 0},
        {{kRaw, 0, 0, 720, 21, kY, 4093}, 6},     {{kRaw, 0, 0, 720, 284, kY, 4093}, 6},
        {{kRaw, 0, 0, 720, 283, kY, 4093}, 0},    {{kRaw, 0, 0, 720, 20, kY, 4093}, 0},
        {{kDig, 0x52, 0x4D, 11, 9, kY, 4093}, 9}, {{kDig, 0x52, 0x4D, 12, 9, kY, 4093}, 0},
        {{kDig, 0x52, 0x51, 8, 9, kY, 4093}, 10}, {{kDig, 0x52, 0x51, 11, 9, kY, 4093}, 0},
        {{kDig, 0x41, 0x01, 9, 9, kY, 4093}, 0},
    };
    for (const auto& c : cases) {
        const ZOKAncillaryData p = Make(c.shape);
        EXPECT_EQ(ZOKAncillaryDataFactory::RecognizeType(&p), c.type) << p.Summary(0);
    }
    EXPECT_EQ(ZOKAncillaryDataFactory::RecognizeType(nullptr), 0u);
}

TEST(ZOKAncillaryDataFactory, CEA708OnTheChromaChannelIsRecognisedWithAWarning) {
    ZOKReportCatcher catcher;
    if (!catcher.Ready())
        GTEST_SKIP() << "no debug log block for the report catcher";
    catcher.EnableUnit(ZOK_DebugUnit_ZOKAncList);
    const ZOKAncillaryData p = Make({kDig, 0x61, 0x01, 9, 9, kC, 4093});
    EXPECT_EQ(ZOKAncillaryDataFactory::RecognizeType(&p), ZOKAncDataType_Cea708);
    EXPECT_EQ(catcher.Count("ZOKAncillaryData_Cea708::RecognizeThisAncillaryData: CEA708 packet on C-channel"), 1);
    const ZOKAncillaryData y = Make({kDig, 0x61, 0x01, 9, 9, kY, 4093});
    ZOKAncillaryDataFactory::RecognizeType(&y);
    EXPECT_EQ(catcher.Count("ZOKAncillaryData_Cea708::RecognizeThisAncillaryData: CEA708 packet on C-channel"), 1);
}

TEST(ZOKAncillaryDataFactory, CreatesTheClassOfTheTypeAndDecodes) {
    for (uint32_t type : {1u, 7u, 8u, 11u, 12u, 13u, 15u, 200u})
        EXPECT_EQ(ZOKAncillaryDataFactory::CreateForType(ZOKAncDataType(type), nullptr), nullptr) << type;
    for (uint32_t type : {0u, 2u, 3u, 4u, 5u, 6u, 9u, 10u, 14u}) {
        std::unique_ptr<ZOKAncillaryData> p(ZOKAncillaryDataFactory::CreateForType(ZOKAncDataType(type), nullptr));
        ASSERT_NE(p, nullptr) << type;
        EXPECT_EQ(p->GetAncDataType(), type);
        std::unique_ptr<ZOKAncillaryData> clone(p->Clone());
        EXPECT_EQ(clone->GetAncDataType(), type);
    }

    ZOKAncillaryData source = Make({kDig, 0x41, 0x05, 4, 11, kC, 4093});
    std::unique_ptr<ZOKAncillaryData> plain(ZOKAncillaryDataFactory::CreateForType(ZOKAncDataType_Unknown, &source));
    EXPECT_TRUE(plain->IsEqualTo(source));
    source.SetPayloadByteAtIndex(0x99, 0);
    EXPECT_EQ(plain->GetPayloadByteAtIndex(0), 0x10);

    // A raw line on 277 becomes a VITC packet, which always sits on line 14.
    const ZOKAncillaryData raw = Make({kRaw, 0, 0, 720, 277, kY, 4093});
    std::unique_ptr<ZOKAncillaryData> vitc(
        ZOKAncillaryDataFactory::CreateForType(ZOKAncillaryDataFactory::RecognizeType(&raw), &raw));
    ASSERT_NE(dynamic_cast<ZOKAncillaryData_Timecode_VITC*>(vitc.get()), nullptr);
    EXPECT_EQ(vitc->GetLocationLineNumber(), 14);
    EXPECT_FALSE(vitc->IsPayloadDecoded());  // a flat line holds no time code

    // The class's own values win over the source's.
    ZOKAncillaryData odd = Make({kRaw, 0x11, 0x22, 16, 9, kY, 4093});
    std::unique_ptr<ZOKAncillaryData> atc(ZOKAncillaryDataFactory::CreateForType(ZOKAncDataType_Timecode_ATC, &odd));
    EXPECT_EQ(atc->GetDID(), 0x60);
    EXPECT_EQ(atc->GetSID(), 0x60);
    EXPECT_TRUE(atc->IsDigital());
    EXPECT_TRUE(atc->IsPayloadDecoded());
}

}  // namespace
