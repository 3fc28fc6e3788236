// HXR5SimStopSignal: lets a long-running command of the hxr5sim tool end in
// order on SIGINT, SIGTERM or SIGHUP. Linux code in linux/.
#pragma once

#include "hxr5_sim_cancel.h"

class HXR5SimStopSignal {
public:
    // Installs the handlers; the stop is raised by any of the signals.
    static void Install();
    static const HXR5SimCancel& Stop();
};
