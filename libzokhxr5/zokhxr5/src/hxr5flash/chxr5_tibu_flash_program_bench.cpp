// Main-flash programming on a simulated card (version 5 device, 64 MiB chip,
// the 32 MiB main block over two banks), side by side in one run: a whole
// 32 MiB image with each page's words in one register-list message or one
// request per word, verified by the first word of each page or in full.
// Counters: driver requests and register accesses per MiB, and the seconds
// the image took.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "chxr5_card_test_support.h"
#include "chxr5_tibu_flash_program.h"
#include "hxr5_bitfile_test_support.h"
#include "hxr5_hex.h"

namespace {

constexpr uint32_t kFlashImageBytes = (32u << 20) - 256;  // the largest image the main block takes

void BM_ProgramMainFlash32MiB(benchmark::State& state) {
    const bool batched = state.range(0) != 0;
    const bool fullVerify = state.range(1) != 0;
    HXR5ScratchFolder dir;
    HXR5BitTestImage image;
    image.programLength = kFlashImageBytes - image.ProgramOffset();
    const std::string path = dir.Write("image.bit", image.Bytes());
    CHXR5SimCards cards;
    HXR5SimProfile::Options options = CHXR5SimCards::Profile("0x10798403");
    options.flashID = 0x9D6019;
    options.flashSize = 64ull << 20;
    cards.Add(options);
    {
        auto sim = cards.Sim(0);
        HXR5SimCard::Guard guard(*sim);
        sim->Shared().traceEnabled = 0;
    }
    auto port = std::make_shared<HXR5CountingDevicePort>(cards.port);
    uint64_t batchedWrites = 0;
    uint64_t messages = 0;
    port->onReply = [&](uint32_t code, void* reply) {
        // A register-list message carries its count at +32.
        if (code == 0x221850 && static_cast<const uint32_t*>(reply)[1] == HXR5_TYPE_WRITE_REGISTERS) {
            batchedWrites += static_cast<const uint32_t*>(reply)[8];
            ++messages;
        }
    };
    CHXR5TibuFlashProgram program(0, port);
    program.SuppressProgressOutput();
    program.SetBatchedPageWrites(batched);
    std::ostringstream errors;
    if (!program.LoadBitfile(path, errors, CHXR5TibuFlashProgram::kBlockMain)) {
        state.SkipWithError(errors.str().c_str());
        return;
    }
    double seconds = 0;
    uint64_t requests = 0;
    for (auto _ : state) {
        const uint32_t before = port->requests;
        batchedWrites = messages = 0;
        const auto begun = std::chrono::steady_clock::now();
        const std::string result = program.ProgramFlash(fullVerify);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        requests = port->requests - before;
        if (!result.empty())
            state.SkipWithError(result.c_str());
    }
    const double mebibytes = double(kFlashImageBytes) / (1 << 20);
    state.counters["requests/MiB"] = double(requests) / mebibytes;
    state.counters["registers/MiB"] = double(requests - messages + batchedWrites) / mebibytes;
    state.counters["image_s"] = seconds;
}

BENCHMARK(BM_ProgramMainFlash32MiB)
    ->ArgNames({"batched", "fullVerify"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
