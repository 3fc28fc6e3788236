#include "hxr5_device_directory.h"

#include <atomic>

namespace {

// Constant-initialised, so an installer running in any static initialiser finds it ready.
std::atomic<HXR5DeviceDirectory*> gDirectory{nullptr};

}  // namespace

HXR5DeviceDirectory::~HXR5DeviceDirectory() = default;

HXR5DeviceDirectory* HXR5DeviceDirectory::Get() { return gDirectory.load(std::memory_order_acquire); }

void HXR5DeviceDirectory::Install(HXR5DeviceDirectory* directory) {
    gDirectory.store(directory, std::memory_order_release);
}
