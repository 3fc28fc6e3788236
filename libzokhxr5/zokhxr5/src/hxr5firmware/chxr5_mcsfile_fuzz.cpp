// Fuzz target (libFuzzer) over the MCS image reader: each input is written to
// a file of this process and opened as an image; its lines must read back as
// they were written, its records are checked and parsed, its regions collected
// and its bitstream header read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chxr5_mcsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In memory where the system offers it: a file on disk costs more than the parsing.
    static const std::string path = [] {
        const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return folder + "/chxr5_mcsfile_fuzz-" + std::to_string(getpid()) + ".mcs";
    }();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    HXR5MCSRecord record;
    if (CHXR5MCSfile::CheckRecordLine(text, problem) == !problem.empty())
        std::abort();
    CHXR5MCSfile::ParseRecordLine(text, record);

    CHXR5MCSfile mcs;
    if (mcs.Open(path)) {
        // The input's lines without their terminators; empty ones at the end are none.
        std::vector<std::string> lines;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            start = end + 1;
        }
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        if (mcs.LineCount() != lines.size())
            std::abort();
        for (size_t i = 0; i < mcs.LineCount(); ++i) {
            if (mcs.Line(i) != lines[i])
                std::abort();  // the table gives every line back as it was read
            if (i > 0 && !CHXR5MCSfile::CheckRecordLine(mcs.Line(i), problem))
                std::abort();  // every line of an opened image is a record
        }
        std::vector<uint8_t> bytes;
        uint16_t start = 0;
        mcs.GetPartitionData(bytes, 0, start);
        for (int n = 0; n < 4 && mcs.GetPartitionData(bytes, 0, start, true) != 0; ++n) {
        }
        mcs.GetPartitionData(bytes, 0x01F4, start);
        mcs.GetCurrentRecord(record);
        mcs.GetMCSPackageNumber();
        mcs.GetMCSDate();
    }
    mcs.OpenHeader(path);
    std::remove(path.c_str());
    return 0;
}
