// Cost of the capability lookups the card object makes on every operation.
#include "hxr5_device_capabilities.h"
#include "hxr5_device_value_tables.h"
#include "hxr5_frame_arithmetic.h"

#include <benchmark/benchmark.h>

namespace {

// A spread of known and unknown devices, so the lookup cannot settle on one.
const HXR5DeviceID kCapabilityDevices[] = {DEVICE_ID_TIBU5,
                                           DEVICE_ID_MAGLEN1,
                                           DEVICE_ID_SOFTWARE,
                                           DEVICE_ID_TIBUIP_25G,
                                           static_cast<HXR5DeviceID>(0x12345678),
                                           DEVICE_ID_NOTFOUND,
                                           DEVICE_ID_UX4KPLUS,
                                           DEVICE_ID_TAVU_OE3};
// Eight entries, a power of two, so the unsigned remainder by this constant is a cheap bit mask
// and adds little to the measured time.
constexpr size_t kNumDevices = std::size(kCapabilityDevices);

// Calls one feature lookup per iteration, moving to the next device each time. DoNotOptimize keeps
// the compiler from dropping a call whose result is otherwise unused.
void BM_FeatureTable(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(HXR5DeviceFeatureIPVideo(kCapabilityDevices[i++ % kNumDevices]));
}
BENCHMARK(BM_FeatureTable);

void BM_QuantityTable(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(HXR5DeviceCountSDIInputs(kCapabilityDevices[i++ % kNumDevices]));
}
BENCHMARK(BM_QuantityTable);

void BM_BoolQuery(benchmark::State& state) {
    size_t i = 0;
    bool value = false;
    for (auto _ : state) {
        // Taken from i before the next statement increments it, so feature and device come from
        // the same step.
        const auto feature = static_cast<HXR5FeatureID>(i % kHXR5NumFeatureIDs);
        benchmark::DoNotOptimize(HXR5DeviceGetBoolParam(kCapabilityDevices[i++ % kNumDevices], feature, false, value));
    }
}
BENCHMARK(BM_BoolQuery);

void BM_NumericQuery(benchmark::State& state) {
    size_t i = 0;
    uint32_t value = 0;
    for (auto _ : state) {
        // Runs through 51 consecutive identifiers from the first one. 51 and 8 share no factor, so
        // each quantity meets each device within 408 iterations.
        const auto quantity = static_cast<HXR5QuantityID>(kHXR5FirstQuantityID + i % 51);
        benchmark::DoNotOptimize(
            HXR5DeviceGetNumericParam(kCapabilityDevices[i++ % kNumDevices], quantity, false, value));
    }
}
BENCHMARK(BM_NumericQuery);

void BM_VideoFormatTable(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        // 415 and 8 share no factor either, so all pairs of format number and device come up in
        // 3320 iterations. The value is a plain number cast to the enum.
        const auto format = static_cast<HXR5VideoFormat>(i % 415);
        benchmark::DoNotOptimize(HXR5DeviceSupportsVideoFormat(kCapabilityDevices[i++ % kNumDevices], format));
    }
}
BENCHMARK(BM_VideoFormatTable);

void BM_FramesForFormat(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HXR5DeviceCountVideoFramesForFormat(kCapabilityDevices[i % kNumDevices],
                                                                     static_cast<HXR5FrameGeometry>(i % 20),
                                                                     static_cast<HXR5FrameBufferFormat>(i % 32)));
        // The increment stands apart because three arguments above read i, and C++ does not fix
        // the order in which arguments are evaluated. The combination of device, geometry and
        // pixel format repeats every 160 iterations.
        ++i;
    }
}
BENCHMARK(BM_FramesForFormat);

}  // namespace
