// Reading a card's whole routing back: all select registers in one 'regR'
// message (ReadAllConnections) against one lane read per input
// (GetConnectedOutput for each input of the device), side by side on one
// simulated UxX3. The counter "calls" is the driver calls of one read-back.
#include <benchmark/benchmark.h>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "hxr5_routing_helpers.h"

namespace {

// Shared setup for both benchmarks, built afresh on each run of a benchmark function and before
// its timed loop. Members are destroyed in reverse order, so the card goes before the port it was
// given and before the simulated cards.
struct RoutingBench {
    RoutingBench() {
        // std::to_string turns the hex literal into decimal text, here "278005248".
        cards.Add(CHXR5SimCards::Profile(std::to_string(0x10920600)));
        // Wraps the simulated port, so requests the card sends through it are counted.
        counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
        card = std::make_unique<CHXR5Card>(0, "", counting);
        // Chains SDI In 1, FB1, CSC1 and SDI Out 1, so a read-back has lanes that are not on
        // black.
        card->ApplyConnections({{HXR5_XptFrameBuffer1Input, HXR5_XptSDIIn1},
                                {HXR5_XptCSC1VidInput, HXR5_XptFrameBuffer1YUV},
                                {HXR5_XptSDIOut1Input, HXR5_XptCSC1VidYUV}});
        GetDeviceInputXpts(card->GetDeviceID(), inputs);
        std::shared_ptr<HXR5SimCard> sim = cards.Sim(0);
        HXR5SimCard::Guard guard(*sim);
        // Switched off under the guard, before timing, so trace recording does not add to the
        // measured calls.
        sim->Shared().traceEnabled = 0;
    }
    CHXR5SimCards cards;
    std::shared_ptr<HXR5CountingDevicePort> counting;
    std::unique_ptr<CHXR5Card> card;
    HXR5InputCrosspointSet inputs;
};

void BM_ReadAllConnections(benchmark::State& state) {
    RoutingBench b;
    // Taken after setup, whose own requests must not count: from 40 to 1040 over 1000 iterations
    // gives 1.0 call.
    const uint32_t before = b.counting->requests;
    size_t found = 0;
    for (auto _ : state) {
        HXR5ConnectionMap connections;
        b.card->ReadAllConnections(connections);
        found = connections.size();
    }
    state.counters["calls"] = double(b.counting->requests - before) / double(state.iterations());
    state.counters["connections"] = double(found);
    state.counters["inputs"] = double(b.inputs.size());
}
BENCHMARK(BM_ReadAllConnections)->Unit(benchmark::kMicrosecond);

void BM_ReadEachLane(benchmark::State& state) {
    RoutingBench b;
    const uint32_t before = b.counting->requests;
    size_t found = 0;
    for (auto _ : state) {
        HXR5ConnectionMap connections;
        for (HXR5InputCrosspointID input : b.inputs) {
            HXR5OutputCrosspointID output;
            // An input without a select register returns false, and black means disconnected;
            // neither enters the map. The && also keeps output from being read after a failure.
            if (b.card->GetConnectedOutput(input, output) && output != HXR5_XptBlack)
                connections[input] = output;
        }
        found = connections.size();
    }
    state.counters["calls"] = double(b.counting->requests - before) / double(state.iterations());
    state.counters["connections"] = double(found);
    state.counters["inputs"] = double(b.inputs.size());
}
BENCHMARK(BM_ReadEachLane)->Unit(benchmark::kMicrosecond);

}  // namespace
