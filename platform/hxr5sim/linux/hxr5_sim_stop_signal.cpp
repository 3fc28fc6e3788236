/*
 * Turns SIGINT, SIGTERM and SIGHUP into one process-wide cancel object: Install builds it before
 * routing the signals to it, and Stop hands out that same object.
 */
#include "hxr5_sim_stop_signal.h"

#include <csignal>

namespace {

HXR5SimCancel& Raised() {
    static HXR5SimCancel stop;
    return stop;
}

void Raise(int) { Raised().Raise(); }

}  // namespace

void HXR5SimStopSignal::Install() {
    (void)Raised();  // made before a signal can need it
    struct sigaction action = {};
    action.sa_handler = Raise;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

const HXR5SimCancel& HXR5SimStopSignal::Stop() { return Raised(); }
