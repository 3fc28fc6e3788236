// Load time and peak heap of a full 32 MiB flash image in MCS form (about 2.2
// million lines), read by CHXR5MCSfile and, side by side on the same file, by
// the plain way of one string per line. The heap is counted by this binary's
// own operator new.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "chxr5_mcsfile.h"

namespace {

std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};
constexpr size_t kHeader = 16;  // keeps the block size in front of each block

void* CountedAllocate(size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block)
        return nullptr;
    *static_cast<size_t*>(block) = size;
    const int64_t live = gLive.fetch_add(int64_t(size)) + int64_t(size);
    int64_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void CountedFree(void* p) {
    if (!p)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    gLive.fetch_sub(int64_t(*static_cast<size_t*>(block)));
    std::free(block);
}

// Peak heap above what was live when the measurement began, in MiB.
class PeakHeap {
public:
    PeakHeap() : fBase(gLive.load()) { gPeak.store(fBase); }
    double MiB() const { return double(gPeak.load() - fBase) / (1024.0 * 1024.0); }

private:
    int64_t fBase;
};

constexpr uint32_t kImageBytes = 32u << 20;

// The image file, made once per run: 32 MiB of data in 16-byte records.
const std::string& ImagePath() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / ("chxr5_mcsfile_bench-" + std::to_string(getpid()) + ".mcs"))
                .string();
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        std::vector<uint8_t> record(16);
        for (uint32_t address = 0; address < kImageBytes; address += 16) {
            if ((address & 0xFFFF) == 0) {
                const uint8_t upper[2] = {uint8_t(address >> 24), uint8_t(address >> 16)};
                out << CHXR5MCSfile::MakeRecordLine(4, 0, upper, 2) << "\r\n";
            }
            for (uint32_t i = 0; i < 16; ++i)
                record[i] = uint8_t((address + i) * 2654435761u >> 24);
            out << CHXR5MCSfile::MakeRecordLine(0, uint16_t(address), record.data(), 16) << "\r\n";
        }
        out << ":00000001FF\r\n";
        std::atexit([] { std::filesystem::remove(ImagePath()); });
        return p;
    }();
    return path;
}

void BM_MCSOpen(benchmark::State& state) {
    const std::string& path = ImagePath();
    double peak = 0;
    size_t lines = 0;
    for (auto _ : state) {
        PeakHeap heap;
        CHXR5MCSfile mcs;
        if (!mcs.Open(path))
            state.SkipWithError(mcs.GetLastError().c_str());
        lines = mcs.LineCount();
        peak = heap.MiB();
    }
    state.counters["lines"] = double(lines);
    state.counters["peak_heap_MiB"] = peak;
    state.counters["file_MiB"] = double(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}

void BM_MCSOpenAndExtract(benchmark::State& state) {
    const std::string& path = ImagePath();
    double peak = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        PeakHeap heap;
        CHXR5MCSfile mcs;
        mcs.Open(path);
        std::vector<uint8_t> data;
        uint16_t start = 0;
        bytes = mcs.GetPartitionData(data, 0, start);
        peak = heap.MiB();
    }
    if (bytes != kImageBytes)
        state.SkipWithError("the image was not extracted whole");
    state.counters["extracted_MiB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["peak_heap_MiB"] = peak;
}

// The same file read as one std::string per line, for comparison.
void BM_StringPerLine(benchmark::State& state) {
    const std::string& path = ImagePath();
    double peak = 0;
    size_t lines = 0;
    for (auto _ : state) {
        PeakHeap heap;
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> table;
        for (std::string line; std::getline(in, line);)
            table.push_back(line);
        lines = table.size();
        peak = heap.MiB();
    }
    state.counters["lines"] = double(lines);
    state.counters["peak_heap_MiB"] = peak;
}

BENCHMARK(BM_MCSOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MCSOpenAndExtract)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StringPerLine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

void* operator new(size_t size) {
    if (void* p = CountedAllocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
