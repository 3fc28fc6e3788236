// makeAdapter: the one place where a tunnel gets its network adapter, a
// WindowsTun of the settings' role. Beside the channels' factory; main hands
// both to the applications. Any thread.
#pragma once

#include <memory>

#include "quillor_settings.h"
#include "tun_if.h"

std::unique_ptr<TunIF> makeAdapter(const QuillorSettings& settings);
