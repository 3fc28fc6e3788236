// Driver calls and time of whole LUT downloads on simulated cards of the
// second and third register layouts: a 10-bit set, a 12-bit set, and a 10-bit
// set written in 12-bit mode (every register a driver call). The counter
// "calls" is the driver calls of one download.
#include <benchmark/benchmark.h>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"

namespace {

constexpr uint32_t kLutDevices[] = {0x10538200, 0x11001400};  // Maglen88 (second layout), TibuIP25G (third)

struct LUTBench {
    explicit LUTBench(uint32_t deviceID, bool twelveBit) {
        cards.Add(CHXR5SimCards::Profile(std::to_string(deviceID)));
        counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
        card = std::make_unique<CHXR5Card>(0, "", counting);
        std::shared_ptr<HXR5SimCard> sim = cards.Sim(0);
        HXR5SimSetRegister(*sim, 13824 + 4 * 1, 0x1110 | (twelveBit ? 1 : 0));  // third layout: LUT 2
        HXR5SimSetRegister(*sim, 13824, 0x1110 | (twelveBit ? 1 : 0));
        HXR5SimSetRegister(*sim, 376, twelveBit ? 1u << 28 : 0);  // second layout
        HXR5SimCard::Guard guard(*sim);
        sim->Shared().traceEnabled = 0;
    }
    template <typename Download>
    void Run(benchmark::State& state, Download download) {
        const uint32_t before = counting->requests;
        bool ok = true;
        for (auto _ : state)
            ok = download() && ok;
        state.counters["calls"] = double(counting->requests - before) / double(state.iterations());
        if (!ok)
            state.SkipWithError("a download failed");
    }
    CHXR5SimCards cards;
    std::shared_ptr<HXR5CountingDevicePort> counting;
    std::unique_ptr<CHXR5Card> card;
};

std::vector<uint16_t> Ramp(size_t size, uint32_t max) {
    std::vector<uint16_t> t(size);
    for (size_t i = 0; i < size; ++i)
        t[i] = static_cast<uint16_t>(i % (max + 1));
    return t;
}

void BM_Download10Bit(benchmark::State& state) {
    LUTBench b(kLutDevices[state.range(0)], false);
    const std::vector<uint16_t> t = Ramp(1024, 1023);
    b.Run(state, [&] { return b.card->DownloadLUTToHW(t, t, t, HXR5_CHANNEL2, 1); });
}
BENCHMARK(BM_Download10Bit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Download12Bit(benchmark::State& state) {
    LUTBench b(kLutDevices[state.range(0)], true);
    const std::vector<uint16_t> t = Ramp(4096, 4095);
    b.Run(state, [&] { return b.card->Download12BitLUTToHW(t, t, t, HXR5_CHANNEL2, 1); });
}
BENCHMARK(BM_Download12Bit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Download10BitIn12BitMode(benchmark::State& state) {
    LUTBench b(kLutDevices[state.range(0)], true);
    const std::vector<uint16_t> t = Ramp(1024, 1023);
    b.Run(state, [&] { return b.card->DownloadLUTToHW(t, t, t, HXR5_CHANNEL2, 1); });
}
BENCHMARK(BM_Download10BitIn12BitMode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
