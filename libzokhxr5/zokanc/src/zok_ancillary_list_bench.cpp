// One typical frame's packets (two VPIDs, three ATC, a CEA-708 packet, AFD
// and three 255-byte packets) through the list's transport forms: the card's
// device buffers (walk and write), RTP payloads (build and walk). Times are
// per frame.
#include <benchmark/benchmark.h>

#include "zok_ancillary_list.h"
#include "zok_ancillary_list_test_support.h"

namespace {

// Times four conversions between a packet list and its field buffers, all on one shared test
// frame. The first call of Buffers builds the frame and fills a device pair and an RTP pair, and
// each benchmark makes that call before its loop, so the setup is not timed. The two walks read
// these filled pairs and compare packet counts afterwards; the two writers use buffers of their
// own and leave the shared ones as they are.
struct FrameBuffers {
    ZOKAncillaryList frame = ZOKAncTestFrame();
    HXR5Buffer deviceF1{4096}, deviceF2{4096}, rtpF1{4096}, rtpF2{4096};

    FrameBuffers() {
        frame.GetDeviceTransmitData(deviceF1, deviceF2, false, kZOKAncTestF2StartLine);
        frame.GetRTPTransmitData(rtpF1, rtpF2, false, kZOKAncTestF2StartLine);
    }
};

FrameBuffers& Buffers() {
    static FrameBuffers buffers;
    return buffers;
}

void BM_DeviceBufferWalk(benchmark::State& state) {
    FrameBuffers& b = Buffers();
    ZOKAncillaryList list;
    for (auto _ : state) {
        // The list is emptied by each call, so the count checked after the loop is that of the
        // last pass, not a sum over passes.
        ZOKAncillaryList::SetFromDeviceAncBuffers(b.deviceF1, b.deviceF2, list, 1);
        benchmark::DoNotOptimize(list.PacketCount());
    }
    if (list.PacketCount() != b.frame.PacketCount())
        state.SkipWithError("the walk did not find every packet");
}
BENCHMARK(BM_DeviceBufferWalk)->Unit(benchmark::kMicrosecond);

void BM_DeviceBufferWrite(benchmark::State& state) {
    FrameBuffers& b = Buffers();
    HXR5Buffer f1(4096), f2(4096);
    for (auto _ : state)
        benchmark::DoNotOptimize(b.frame.GetDeviceTransmitData(f1, f2, false, kZOKAncTestF2StartLine));
}
BENCHMARK(BM_DeviceBufferWrite)->Unit(benchmark::kMicrosecond);

void BM_RTPBuild(benchmark::State& state) {
    FrameBuffers& b = Buffers();
    HXR5Buffer f1(4096), f2(4096);
    for (auto _ : state)
        benchmark::DoNotOptimize(b.frame.GetRTPTransmitData(f1, f2, false, kZOKAncTestF2StartLine));
}
BENCHMARK(BM_RTPBuild)->Unit(benchmark::kMicrosecond);

void BM_RTPWalk(benchmark::State& state) {
    FrameBuffers& b = Buffers();
    ZOKAncillaryList list;
    for (auto _ : state) {
        // Same call as for the device form: these buffers do not start with 0xFF, so the RTP walk
        // is taken.
        ZOKAncillaryList::SetFromDeviceAncBuffers(b.rtpF1, b.rtpF2, list);
        benchmark::DoNotOptimize(list.PacketCount());
    }
    if (list.PacketCount() != b.frame.PacketCount())
        state.SkipWithError("the walk did not find every packet");
}
BENCHMARK(BM_RTPWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
