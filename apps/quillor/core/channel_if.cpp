#include "channel_if.h"

ChannelIF::ChannelIF(const QuillorSettings& settings) : settings(settings) {}

ChannelIF::~ChannelIF() = default;

std::string ChannelIF::getName() const { return name; }

bool ChannelIF::isServer() const { return settings.mode == AppMode::SERVER; }
