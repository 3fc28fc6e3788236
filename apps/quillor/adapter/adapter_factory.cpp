#include "adapter_factory.h"

#include "windows_tun.h"

std::unique_ptr<TunIF> makeAdapter(const QuillorSettings& settings) {
    return std::make_unique<WindowsTun>(settings.mode == AppMode::SERVER);
}
