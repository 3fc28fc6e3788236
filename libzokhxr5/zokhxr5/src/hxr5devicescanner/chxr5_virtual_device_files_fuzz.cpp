// Fuzz target (libFuzzer) over virtual-device files: the input is written as
// the one file of a private folder and read by both readers; none may crash,
// and every record made must be a virtual software device with a URL.
// Built and run by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chxr5_virtual_device_files.h"

namespace {

// Made once and removed at exit (kept alive until then: never destroyed).
const std::string& Folder() {
    static const std::string* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "hxr5-vdev-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return new std::string(pattern);
    }();
    return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(Folder() + "/device.vdev", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::vector<HXR5DeviceInfo> list(2);
    CHXR5VirtualDeviceFiles::ReadVDevFolder(Folder(), false, list);
    CHXR5VirtualDeviceFiles::ReadCP2Folder(Folder(), false, list);
    if (list.size() > 4)
        std::abort();
    for (size_t i = 2; i < list.size(); ++i)
        if (!list[i].isVirtual || list[i].deviceID != DEVICE_ID_SOFTWARE || list[i].url.empty())
            std::abort();
    return 0;
}
