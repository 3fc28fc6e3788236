// The card transport on a simulated card, side by side in one run: how soon
// a vertical-interrupt wait wakes after the interrupt (median and 99th
// percentile, microseconds), DMA of a 1080-line frame each way, and small
// requests per second through the port (an interrupt count, a one-byte DMA).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "chxr5_card.h"
#include "hxr5_sim_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t k1080pBytes = 1920 * 1080 * 2;  // 8-bit 4:2:2

struct TransportBench {
    TransportBench() {
        bus.Add();
        port = std::make_shared<HXR5SimDevicePort>(bus.name);
        card = std::make_unique<CHXR5Card>(0, "", port);
        sim = bus.Card(0);
        HXR5SimCard::Guard guard(*sim);
        sim->Shared().traceEnabled = 0;
    }
    HXR5SimTestBus bus;
    std::shared_ptr<HXR5SimDevicePort> port;
    std::unique_ptr<CHXR5Card> card;
    std::shared_ptr<HXR5SimCard> sim;
};

// A thread fires eInput1 when asked and notes the time; the benchmark's
// thread waits for it and measures from that time to its wake-up.
void BM_InterruptWakeLatency(benchmark::State& state) {
    TransportBench b;
    b.card->SubscribeInputVerticalEvent(HXR5_CHANNEL1);
    std::mutex lock;
    std::condition_variable asked;
    bool fire = false, stop = false;
    std::atomic<int64_t> firedNs{0};
    std::thread firer([&] {
        std::unique_lock<std::mutex> guard(lock);
        while (true) {
            asked.wait(guard, [&] { return fire || stop; });
            if (stop)
                return;
            fire = false;
            // Let the waiter block first.
            guard.unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            firedNs = Clock::now().time_since_epoch().count();
            bool delivered = false;
            b.sim->FireInterrupt(eInput1, delivered);
            guard.lock();
        }
    });
    std::vector<double> latencies;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(lock);
            fire = true;
        }
        asked.notify_one();
        if (!b.card->WaitForInterrupt(eInput1, 1000)) {
            state.SkipWithError("no interrupt within 1 s");
            break;
        }
        latencies.push_back((Clock::now().time_since_epoch().count() - firedNs.load()) / 1000.0);
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
    }
    asked.notify_one();
    firer.join();
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
}
BENCHMARK(BM_InterruptWakeLatency)->Iterations(2000)->UseRealTime();

void BM_Dma1080pFrame(benchmark::State& state) {
    TransportBench b;
    const bool read = state.range(0) != 0;
    std::vector<uint8_t> frame(k1080pBytes, 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            b.card->DmaTransfer(1, read, 1, reinterpret_cast<uint64_t>(frame.data()), 0, k1080pBytes, true));
    state.SetBytesProcessed(int64_t(state.iterations()) * k1080pBytes);
    state.SetLabel(read ? "card to host" : "host to card");
}
BENCHMARK(BM_Dma1080pFrame)->Arg(0)->Arg(1)->UseRealTime();

void BM_InterruptCountRequest(benchmark::State& state) {
    TransportBench b;
    uint32_t count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.card->GetInterruptCount(eInput1, count));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InterruptCountRequest);

void BM_OneByteDma(benchmark::State& state) {
    TransportBench b;
    uint8_t byte = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.card->DmaTransfer(1, true, 0, reinterpret_cast<uint64_t>(&byte), 0, 1, true));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneByteDma);

}  // namespace
