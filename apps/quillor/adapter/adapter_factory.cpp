#include "adapter_factory.h"

#include "windows_tun.h"

std::unique_ptr<TunIF> makeAdapter(const QuillorSettings& settings) {
    auto adapter = std::make_unique<WindowsTun>(settings.mode == AppMode::SERVER);
    // A card's tunnel is made anew each time the card comes: its adapter keeps its name.
    adapter->setNameOwner(settings.cardId);
    return adapter;
}

std::string checkAdapter(const QuillorSettings& settings) {
    std::string reason;
    if (WindowsTun::probeAdapters(settings.mode == AppMode::SERVER, reason))
        return "";
    return reason.empty() ? "no adapter can be made" : reason;
}
