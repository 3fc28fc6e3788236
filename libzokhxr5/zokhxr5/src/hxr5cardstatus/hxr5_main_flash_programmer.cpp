#include "hxr5_main_flash_programmer.h"

#include <atomic>

namespace {

// Constant-initialised, so an installer running in any static initialiser finds it ready.
std::atomic<HXR5MainFlashProgrammer*> gProgrammer{nullptr};

}  // namespace

HXR5MainFlashProgrammer::~HXR5MainFlashProgrammer() = default;

HXR5MainFlashProgrammer* HXR5MainFlashProgrammer::Get() { return gProgrammer.load(std::memory_order_acquire); }

void HXR5MainFlashProgrammer::Install(HXR5MainFlashProgrammer* programmer) {
    gProgrammer.store(programmer, std::memory_order_release);
}
