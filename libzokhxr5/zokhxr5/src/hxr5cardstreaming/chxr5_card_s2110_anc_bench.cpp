// Time of one typical frame's ST 2110 ancillary conversion on a simulated
// ST 2110 card (1080i 29.97), in and out: two VPIDs (links A and B), three
// ATC time codes (VITC, LTC, second VITC), a caption packet and four 255-byte
// packets. Out: the host supplies the caption and the 255-byte packets in
// device form, the card adds VPID and ATC and writes RTP. In: the card's RTP
// buffers with every packet go back to device form, with the time codes and
// VPID taken out. Each iteration first restores the host buffers (a copy of a
// few KiB). The counter "calls" is the driver calls of one frame, "packets"
// the packets of the frame read in.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "hxr5_auto_circulate_transfer_message.h"
#include "hxr5_smpte_line_number.h"
#include "zok_ancillary_data_timecode_atc.h"
#include "zok_ancillary_list.h"

namespace {

constexpr uint32_t kBufferBytes = 8192;

ZOKAncillaryData Packet(uint8_t did, uint8_t sid, uint16_t line, uint32_t size, uint8_t fill) {
    std::vector<uint8_t> payload(size);
    for (uint32_t i = 0; i < size; ++i)
        payload[i] = uint8_t(fill + i);
    ZOKAncillaryData p;
    p.SetDID(did);
    p.SetSID(sid);
    p.SetLocationLineNumber(line);
    p.SetLocationHorizOffset(kZOKAncHOffsetAnyVanc);
    p.SetPayloadData(payload.data(), size);
    p.SetChecksum(p.CalculateChecksum());
    return p;
}

// The host's packets: a CEA-708 caption packet and four 255-byte packets.
void AddHostPackets(ZOKAncillaryList& list) {
    list.AddAncillaryData(Packet(0x61, 0x01, 12, 73, 0x96));
    for (uint16_t i = 0; i < 4; ++i)
        list.AddAncillaryData(Packet(0x50, uint8_t(0x01 + i), uint16_t(14 + i), 255, uint8_t(i)));
}

struct S2110Bench {
    S2110Bench() : f1(kBufferBytes), f2(kBufferBytes) {
        cards.Add(CHXR5SimCards::Profile("ip-video"));
        counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
        card = std::make_unique<CHXR5Card>(0, "", counting);
        std::shared_ptr<HXR5SimCard> sim = cards.Sim(0);
        card->SetStandard(HXR5_STANDARD_1080, HXR5_CHANNEL1);
        card->SetFrameRate(HXR5_FRAMERATE_2997, HXR5_CHANNEL1);
        HXR5SimSetRegister(*sim, 234, 0x89C60101);  // SDI output 1's VPID A and B
        HXR5SimSetRegister(*sim, 235, 0x89C60102);
        {
            HXR5SimCard::Guard guard(*sim);
            sim->Shared().traceEnabled = 0;
        }
        transfer.fAncBuffer.Set(f1.GetHostPointer(), kBufferBytes);
        transfer.fAncBuffer2.Set(f2.GetHostPointer(), kBufferBytes);
        const HXR5RP188 timeCode(0, 0x00030004, 0x00010002);
        for (uint32_t index : {1, 5, 19})
            std::memcpy(static_cast<uint8_t*>(transfer.acOutputTimeCodes.GetHostPointer()) + index * sizeof timeCode,
                        &timeCode, sizeof timeCode);
    }
    // Restores the host buffers from saved images and runs one conversion per iteration.
    template <typename Convert>
    void Run(benchmark::State& state, const HXR5Buffer& image1, const HXR5Buffer& image2, Convert convert) {
        const uint32_t before = counting->requests;
        bool ok = true;
        for (auto _ : state) {
            f1.CopyFrom(image1, 0, 0, kBufferBytes);
            f2.CopyFrom(image2, 0, 0, kBufferBytes);
            transfer.fTransferStatus.fFrameStamp.fInTimecodes.Fill(HXR5RP188::kInvalid);
            ok = convert() && ok;
            benchmark::DoNotOptimize(f1.GetHostPointer());
        }
        state.counters["calls"] = double(counting->requests - before) / double(state.iterations());
        if (!ok)
            state.SkipWithError("a conversion failed");
    }
    CHXR5SimCards cards;
    std::shared_ptr<HXR5CountingDevicePort> counting;
    std::unique_ptr<CHXR5Card> card;
    HXR5Buffer f1;
    HXR5Buffer f2;
    HXR5AutoCirculateTransferMessage transfer;
};

void BM_S2110AncOut(benchmark::State& state) {
    S2110Bench b;
    ZOKAncillaryList host;
    AddHostPackets(host);
    HXR5Buffer image1(kBufferBytes), image2(kBufferBytes);
    host.GetDeviceTransmitData(image1, image2, false, HXR5SmpteLineNumber(HXR5_STANDARD_1080).GetFirstActiveLine(0));
    b.Run(state, image1, image2, [&] { return b.card->S2110DeviceAncToXferBuffers(0, b.transfer); });
}
BENCHMARK(BM_S2110AncOut)->Unit(benchmark::kMicrosecond);

void BM_S2110AncIn(benchmark::State& state) {
    S2110Bench b;
    // What the playout conversion makes of the frame is what the card gives back.
    ZOKAncillaryList host;
    AddHostPackets(host);
    host.GetDeviceTransmitData(b.f1, b.f2, false, HXR5SmpteLineNumber(HXR5_STANDARD_1080).GetFirstActiveLine(0));
    if (!b.card->S2110DeviceAncToXferBuffers(0, b.transfer)) {
        state.SkipWithError("no RTP frame to read");
        return;
    }
    const HXR5Buffer image1(b.f1), image2(b.f2);
    ZOKAncillaryList frame;
    ZOKAncillaryList::SetFromDeviceAncBuffers(image1, image2, frame);
    state.counters["packets"] = frame.PacketCount();
    b.Run(state, image1, image2, [&] { return b.card->S2110DeviceAncFromXferBuffers(0, b.transfer); });
}
BENCHMARK(BM_S2110AncIn)->Unit(benchmark::kMicrosecond);

}  // namespace
