// makeAdapter: the one place where a tunnel gets its network adapter, a
// WindowsTun of the settings' role; checkAdapter, before any is made, whether
// one can be. Beside the channels' factory; main hands both to the daemon.
// Any thread.
#pragma once

#include <memory>
#include <string>

#include "quillor_settings.h"
#include "tun_if.h"

std::unique_ptr<TunIF> makeAdapter(const QuillorSettings& settings);
// Empty when an adapter of the settings' role can be made (the adapter
// library loads, an adapter can be created; the one made is closed at
// once); else why not.
std::string checkAdapter(const QuillorSettings& settings);
