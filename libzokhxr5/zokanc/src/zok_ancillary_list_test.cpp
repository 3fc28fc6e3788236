/*
 * Checks the ancillary packet list as a container: its defaults, ownership, lookups, sorting,
 * comparison, copying, decoding and printing. Small packets from ListPacket go in as copies, and
 * the tests then look at them through PacketAt, whose pointers still belong to the list. The table
 * of analog line types is shared by the lists of the program and is set again whenever a new list
 * is made, so the order of registering and constructing matters.
 */
#include "zok_ancillary_list.h"

#include <gtest/gtest.h>

#include <sstream>

#include "zok_ancillary_data_cea708.h"

namespace {

// The payload repeats the DID and SID, which makes a packet easy to recognise in printed bytes.
// The default offset 4093 stands for anywhere in VANC.
ZOKAncillaryData ListPacket(uint8_t did, uint8_t sid, uint16_t line, uint16_t offset = 4093,
                            ZOKAncDataChannel channel = ZOKAncDataChannel_Y) {
    ZOKAncillaryData p;
    p.SetDID(did);
    p.SetSID(sid);
    const uint8_t data[2] = {did, sid};
    p.SetPayloadData(data, 2);
    p.SetLocationLineNumber(line);
    p.SetLocationHorizOffset(offset);
    p.SetLocationDataChannel(channel);
    return p;
}

// A packet whose decoding gives a status of the test's choosing.
class DecodeStatusPacket : public ZOKAncillaryData {
public:
    explicit DecodeStatusPacket(ZOKStatus status) : fStatus(status) {}
    // The list keeps clones, so without this override it would hold a plain ZOKAncillaryData and
    // the chosen status would be lost.
    ZOKAncillaryData* Clone() const override { return new DecodeStatusPacket(*this); }
    ZOKStatus DecodePayload() override { return fStatus; }

private:
    ZOKStatus fStatus;
};

TEST(ZOKAncillaryList, NewListDefaultsAndTheCaptionLines) {
    ZOKAncillaryList::RegisterAnalogLineType(21, ZOKAncDataType_Timecode_VITC);
    ZOKAncillaryList::RegisterAnalogLineType(284, ZOKAncDataType_Unknown);
    ZOKAncillaryList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(list.GetAllowMultiRTPReceive());
    EXPECT_FALSE(list.GetSinglePacketRTPMode());
    EXPECT_FALSE(list.GetIgnoreChecksumErrors());
    for (uint16_t line : {20, 21, 22, 283, 284, 285}) {
        const ZOKAncillaryData p = ListPacket(0, 0, line);
        EXPECT_EQ(list.AnalogTypeForLine(&p), ZOKAncDataType_Cea608_Line21) << line;
    }
    const ZOKAncillaryData p19 = ListPacket(0, 0, 19);
    EXPECT_EQ(list.AnalogTypeForLine(&p19), ZOKAncDataType_Unknown);

    const ZOKAncillaryData p21 = ListPacket(0, 0, 21);
    EXPECT_EQ(ZOKAncillaryList::RegisterAnalogLineType(21, ZOKAncDataType(15)), ZOK_STATUS_BAD_PARAM);
    EXPECT_EQ(list.AnalogTypeForLine(&p21), ZOKAncDataType_Unknown);
    ZOKAncillaryList another;
    EXPECT_EQ(another.AnalogTypeForLine(&p21), ZOKAncDataType_Cea608_Line21);
}

TEST(ZOKAncillaryList, OwnsCopiesAndHandsRemovedPacketsBack) {
    ZOKAncillaryList list;
    ZOKAncillaryData_Cea708 mine;
    const uint8_t byte = 7;
    mine.SetPayloadData(&byte, 1);
    EXPECT_EQ(list.AddAncillaryData(&mine), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(list.AddAncillaryData(nullptr), ZOK_STATUS_NULL);
    // The list has its own copy, so this change to the original must not reach it. The copy also
    // keeps the derived class.
    mine.SetPayloadByteAtIndex(9, 0);
    ASSERT_EQ(list.PacketCount(), 1u);
    EXPECT_EQ(list.PacketAt(0)->GetPayloadByteAtIndex(0), 7);
    EXPECT_NE(dynamic_cast<ZOKAncillaryData_Cea708*>(list.PacketAt(0)), nullptr);
    EXPECT_EQ(list.PacketAt(1), nullptr);

    // Packets are looked up by address, and the object mine was itself never in the list, only its
    // copy.
    EXPECT_EQ(list.RemoveAncillaryData(&mine), ZOK_STATUS_NOT_FOUND);
    EXPECT_EQ(list.DeleteAncillaryData(&mine), ZOK_STATUS_NOT_FOUND);
    EXPECT_EQ(list.RemoveAncillaryData(nullptr), ZOK_STATUS_NULL);
    // Removing hands the packet to the caller, who must free it, hence the unique_ptr.
    // DeleteAncillaryData below frees it itself, so there the pointer must not be used again.
    std::unique_ptr<ZOKAncillaryData> taken(list.PacketAt(0));
    EXPECT_EQ(list.RemoveAncillaryData(taken.get()), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(list.IsEmpty());

    list.AddAncillaryData(ListPacket(1, 2, 9));
    EXPECT_EQ(list.DeleteAncillaryData(list.PacketAt(0)), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(ZOKAncillaryList, LookupsByTypeAndID) {
    ZOKAncillaryList list;
    list.AddAncillaryData(ListPacket(0x61, 0x01, 9));
    list.AddAncillaryData(ListPacket(0xFF, 0x01, 9));
    list.AddAncillaryData(ListPacket(0x61, 0x02, 10));
    ZOKAncillaryData_Cea708 cc;
    cc.EncodePayload();  // DID/SID 0x61/0x01
    list.AddAncillaryData(cc);
    // 0xFF is a wildcard for DID or SID, so a packet whose DID really is 0xFF is found along with
    // others and cannot be asked for alone. The index of NthPacketWithID starts at 0.
    EXPECT_EQ(list.CountPacketsWithID(0xFF, 0xFF), list.PacketCount());
    EXPECT_EQ(list.CountPacketsWithID(0x61, 0xFF), 3u);
    EXPECT_EQ(list.CountPacketsWithID(0xFF, 0x01), 3u);
    EXPECT_EQ(list.CountPacketsWithID(0xFE, 0x01), 0u);
    EXPECT_EQ(list.NthPacketWithID(0x61, 0xFF, 1)->GetSID(), 0x02);
    EXPECT_EQ(list.NthPacketWithID(0x61, 0xFF, 3), nullptr);
    // The type comes from the packet's class and not its IDs: the first packet is 0x61/0x01 too
    // but is not counted.
    EXPECT_EQ(list.CountPacketsOfType(ZOKAncDataType_Cea708), 1u);
    EXPECT_EQ(list.NthPacketOfType(ZOKAncDataType_Cea708, 0), list.PacketAt(3));
    EXPECT_EQ(list.NthPacketOfType(ZOKAncDataType_Cea708, 1), nullptr);
    // The ID is the DID in the high byte and the SID in the low one. Four packets give three
    // entries because 0x6101 occurs twice.
    EXPECT_EQ(list.PacketIDSet(), (std::set<uint16_t>{0x6101, 0x6102, 0xFF01}));
}

TEST(ZOKAncillaryList, SortsByLocationDIDAndSID) {
    ZOKAncillaryList list;
    // DIDs rise from 1 to 6 while SIDs fall from 9 to 4, so a sort by the wrong key gives a
    // different first or last packet. One-digit DIDs let the resulting order be written as a
    // string.
    list.AddAncillaryData(ListPacket(1, 9, 10, 4093));
    list.AddAncillaryData(ListPacket(2, 8, 9, 0));
    list.AddAncillaryData(ListPacket(3, 7, 9, 4094));
    list.AddAncillaryData(ListPacket(4, 6, 9, 4093, ZOKAncDataChannel_Y));
    list.AddAncillaryData(ListPacket(5, 5, 9, 4093, ZOKAncDataChannel_C));
    list.AddAncillaryData(ListPacket(6, 4, 9, 300));
    EXPECT_EQ(list.SortListByLocation(), ZOK_STATUS_SUCCESS);
    std::string order;
    for (uint32_t i = 0; i < list.PacketCount(); ++i)
        order += char('0' + list.PacketAt(i)->GetDID());
    // Line 9: any VANC (channel C first), any HANC, then offsets 0 and 300; then line 10.
    EXPECT_EQ(order, "543261");
    list.SortListBySID();
    EXPECT_EQ(list.PacketAt(0)->GetSID(), 4);
    list.SortListByDID();
    EXPECT_EQ(list.PacketAt(5)->GetDID(), 6);
}

TEST(ZOKAncillaryList, CompareAndItsTexts) {
    ZOKAncillaryList a, b, empty1, empty2;
    EXPECT_EQ(empty1.Compare(empty2), ZOK_STATUS_SUCCESS);
    a.AddAncillaryData(ListPacket(1, 1, 9));
    a.AddAncillaryData(ListPacket(2, 2, 9));
    b.CopyFrom(a);
    b.AddAncillaryData(ListPacket(3, 3, 9));
    EXPECT_EQ(a.Compare(b), ZOK_STATUS_FAIL);
    std::vector<std::string> texts = {"old"};
    // The old text must go: the vector is replaced, not appended to. With unequal counts the
    // packets themselves are not compared.
    EXPECT_FALSE(a.CompareWithInfo(texts, b));
    EXPECT_EQ(texts, std::vector<std::string>{"Packet count mismatch: 2 vs 3"});
    EXPECT_EQ(a.CompareWithInfoText(b), "Packet count mismatch: 2 vs 3");

    b.DeleteAncillaryData(b.PacketAt(2));
    EXPECT_EQ(a.Compare(b), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(a.CompareWithInfo(texts, b));
    EXPECT_TRUE(texts.empty());
    b.PacketAt(1)->SetChecksum(0x44);
    EXPECT_EQ(a.Compare(b), ZOK_STATUS_FAIL);
    // The third argument leaves checksums out of the comparison, the only thing in which the lists
    // now differ.
    EXPECT_EQ(a.Compare(b, false, true), ZOK_STATUS_SUCCESS);
    EXPECT_FALSE(a.CompareWithInfo(texts, b));
    ASSERT_EQ(texts.size(), 1u);
    // Numbering starts at 1, and the equal first packet adds no text. CompareWithInfoText gives
    // the same finding on one line and without payload bytes.
    EXPECT_EQ(texts[0], "Pkt 2 of 2:\nLHS " + a.PacketAt(1)->Summary(250) + "\nRHS " + b.PacketAt(1)->Summary(250) +
                            "\nCS mismatch: 0x00 != 0x44");
    EXPECT_EQ(a.CompareWithInfoText(b), "Pkt 2 of 2: " + a.PacketAt(1)->Summary(0) +
                                            " != " + b.PacketAt(1)->Summary(0) + ": CS mismatch: 0x00 != 0x44");
}

TEST(ZOKAncillaryList, CopyTakeAndAppend) {
    ZOKAncillaryList a;
    a.SetSinglePacketRTPMode(true);
    a.SetIgnoreChecksumErrors(true);
    a.AddAncillaryData(ListPacket(1, 1, 9));
    // A list cannot be appended to itself. The copy constructor below takes the flags along and
    // clones the packets, so the two lists share no packet.
    EXPECT_EQ(a.AppendList(a), ZOK_STATUS_BAD_PARAM);
    ZOKAncillaryList b(a);
    EXPECT_EQ(b.Compare(a), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(b.GetSinglePacketRTPMode());
    EXPECT_NE(b.PacketAt(0), a.PacketAt(0));
    EXPECT_EQ(b.AppendList(a), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(b.PacketCount(), 2u);

    ZOKAncillaryList c;
    c.AddAncillaryData(ListPacket(7, 7, 9));
    const ZOKAncillaryData* moved = a.PacketAt(0);
    // Unlike a copy, this moves the packets themselves: c drops its own packet, keeps the same
    // pointer that a held and takes over the flags, while a is left empty with default flags.
    c.TakeFrom(a);
    EXPECT_EQ(c.PacketCount(), 1u);
    EXPECT_EQ(c.PacketAt(0), moved);
    EXPECT_TRUE(c.GetIgnoreChecksumErrors());
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_FALSE(a.GetSinglePacketRTPMode());
    EXPECT_FALSE(a.GetIgnoreChecksumErrors());
}

TEST(ZOKAncillaryList, DecodeAllPayloadsGivesTheLastFailure) {
    ZOKAncillaryList list;
    EXPECT_EQ(list.DecodeAllPayloads(), ZOK_STATUS_SUCCESS);
    // A failure does not stop the decoding. The later NULL replaces RANGE, and the success after
    // it does not clear the failure.
    list.AddAncillaryData(DecodeStatusPacket(ZOK_STATUS_RANGE));
    list.AddAncillaryData(DecodeStatusPacket(ZOK_STATUS_NULL));
    list.AddAncillaryData(DecodeStatusPacket(ZOK_STATUS_SUCCESS));
    EXPECT_EQ(list.DecodeAllPayloads(), ZOK_STATUS_NULL);
}

TEST(ZOKAncillaryList, Print) {
    ZOKAncillaryList list;
    std::ostringstream empty;
    list.Print(empty);
    EXPECT_EQ(empty.str(), "0 pkts:\n");
    list.AddAncillaryData(ListPacket(0x41, 0x05, 9));
    list.AddAncillaryData(ListPacket(0x61, 0x02, 10));
    std::ostringstream out;
    list.Print(out, true);
    // Packets are numbered from 1 with three digits, and no newline follows the last one.
    EXPECT_EQ(out.str(),
              "2 pkts:\nPkt001: " + list.PacketAt(0)->Summary(16) + "\nPkt002: " + list.PacketAt(1)->Summary(16));
    std::ostringstream brief;
    brief << list;
    // The first packet's payload is 41 05, so the missing text shows that streaming a list leaves
    // the payload bytes out.
    EXPECT_EQ(brief.str().find(": 4105"), std::string::npos);
}

}  // namespace
