// hxr5sim: makes and drives simulated HXR5 cards (see HXR5SimTool::Usage).
#include <iostream>
#include <string>
#include <vector>

#include "hxr5_sim_stop_signal.h"
#include "hxr5_sim_tool.h"

int main(int argc, char** argv) {
    HXR5SimStopSignal::Install();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return HXR5SimTool::Run(args, std::cout, std::cerr, HXR5SimStopSignal::Stop());
}
