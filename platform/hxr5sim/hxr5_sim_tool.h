// HXR5SimTool: the commands of the hxr5sim tool, for tests and people:
// make, list and remove simulated cards, read and write their registers,
// fire interrupts, move mailbox words, set faults, show the request trace,
// bridge a card's mailbox to TCP, and take a whole bus down. Run returns the
// process exit code (0 done, 1 failed, 2 bad usage) and writes to out and err.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "hxr5_sim_cancel.h"

class HXR5SimTool {
public:
    // args without the program name. stop ends the bridge command when raised.
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const HXR5SimCancel& stop);
    static std::string Usage();
};
