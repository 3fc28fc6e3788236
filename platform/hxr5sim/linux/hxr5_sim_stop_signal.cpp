#include "hxr5_sim_stop_signal.h"

#include <csignal>

namespace {

std::atomic<bool> gRaised{false};

void Raise(int) { gRaised.store(true); }

}  // namespace

void HXR5SimStopSignal::Install() {
    struct sigaction action = {};
    action.sa_handler = Raise;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

const std::atomic<bool>& HXR5SimStopSignal::Flag() { return gRaised; }
