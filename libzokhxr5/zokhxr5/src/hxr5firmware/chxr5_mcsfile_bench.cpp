// Load time and peak memory of a flash image in MCS form read by CHXR5MCSfile:
// opened, and opened with its bytes extracted; beside it, the same file read
// the plain way of one string per line. The image is a file made by this run
// (32 MiB of data in 16-byte records, about 2.2 million lines) unless
// ZOK_MCS_BENCH_IMAGE names one, with ZOK_MCS_BENCH_BYTES its data bytes from
// address 0 (scripts/bench_mcsfile.sh runs objcopy beside it on such a file).
// Memory is the process's peak resident set: reset before each measurement
// and read after it, so it counts every allocation, the C library's too.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chxr5_mcsfile.h"

namespace {

// A /proc/self/status field in KiB; -1 when the system does not give it.
double StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string wanted = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(wanted, 0) == 0)
            return std::atof(line.c_str() + wanted.size());
    }
    return -1;
}

// Peak resident set of the process since it was made, in MiB. Making it
// resets the peak to what is resident now (writing 5 to clear_refs).
class PeakResident {
public:
    PeakResident() {
        std::ofstream("/proc/self/clear_refs") << "5";
        fBefore = StatusKiB("VmRSS") / 1024.0;
    }
    double Before() const { return fBefore; }
    double Peak() const { return StatusKiB("VmHWM") / 1024.0; }

private:
    double fBefore;
};

constexpr uint32_t kMcsImageBytes = 32u << 20;

struct Image {
    std::string path;
    uint64_t bytes;  // data bytes from address 0
};

// The image, made once per run unless the environment names one.
const Image& BenchImage() {
    static const Image image = [] {
        if (const char* given = std::getenv("ZOK_MCS_BENCH_IMAGE")) {
            const char* bytes = std::getenv("ZOK_MCS_BENCH_BYTES");
            return Image{given, bytes ? std::strtoull(bytes, nullptr, 0) : 0};
        }
        const std::string p =
            (std::filesystem::temp_directory_path() / ("chxr5_mcsfile_bench-" + std::to_string(getpid()) + ".mcs"))
                .string();
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        std::vector<uint8_t> record(16);
        for (uint32_t address = 0; address < kMcsImageBytes; address += 16) {
            if ((address & 0xFFFF) == 0) {
                const uint8_t upper[2] = {uint8_t(address >> 24), uint8_t(address >> 16)};
                out << CHXR5MCSfile::MakeRecordLine(4, 0, upper, 2) << "\r\n";
            }
            for (uint32_t i = 0; i < 16; ++i)
                record[i] = uint8_t((address + i) * 2654435761u >> 24);
            out << CHXR5MCSfile::MakeRecordLine(0, uint16_t(address), record.data(), 16) << "\r\n";
        }
        out << ":00000001FF\r\n";
        std::atexit([] { std::filesystem::remove(BenchImage().path); });
        return Image{p, kMcsImageBytes};
    }();
    return image;
}

void Report(benchmark::State& state, const PeakResident& memory) {
    state.counters["rss_before_MiB"] = memory.Before();
    state.counters["peak_rss_MiB"] = memory.Peak();
    state.counters["file_MiB"] = double(std::filesystem::file_size(BenchImage().path)) / (1024.0 * 1024.0);
}

void BM_MCSOpen(benchmark::State& state) {
    const Image& image = BenchImage();
    size_t lines = 0;
    for (auto _ : state) {
        PeakResident memory;
        CHXR5MCSfile mcs;
        if (!mcs.Open(image.path))
            state.SkipWithError(mcs.GetLastError().c_str());
        lines = mcs.LineCount();
        Report(state, memory);
    }
    state.counters["lines"] = double(lines);
}

void BM_MCSOpenAndExtract(benchmark::State& state) {
    const Image& image = BenchImage();
    size_t bytes = 0;
    for (auto _ : state) {
        PeakResident memory;
        CHXR5MCSfile mcs;
        if (!mcs.Open(image.path))
            state.SkipWithError(mcs.GetLastError().c_str());
        std::vector<uint8_t> data;
        uint16_t start = 0;
        bytes = mcs.GetPartitionData(data, 0, start);
        Report(state, memory);
    }
    if (image.bytes != 0 && bytes != image.bytes)
        state.SkipWithError("the image was not extracted whole");
    state.counters["extracted_MiB"] = double(bytes) / (1024.0 * 1024.0);
}

// The same file read as one std::string per line, for comparison.
void BM_StringPerLine(benchmark::State& state) {
    const Image& image = BenchImage();
    size_t lines = 0;
    for (auto _ : state) {
        PeakResident memory;
        std::ifstream in(image.path, std::ios::binary);
        std::vector<std::string> table;
        for (std::string line; std::getline(in, line);)
            table.push_back(line);
        lines = table.size();
        Report(state, memory);
    }
    state.counters["lines"] = double(lines);
}

BENCHMARK(BM_MCSOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MCSOpenAndExtract)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StringPerLine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
