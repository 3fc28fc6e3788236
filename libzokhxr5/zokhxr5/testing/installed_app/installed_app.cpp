// An application of the installed device library: lists the cards, opens
// the one the first argument names by serial number, names a register and
// builds an ancillary packet. Prints one line per step; exit 1 on a failure.
#include <cstdio>
#include <string>

#include "chxr5_card.h"
#include "chxr5_device_scanner.h"
#include "register_expert.h"
#include "zok_ancillary_data.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: installed_app <serial number>\n");
        return 1;
    }
    CHXR5DeviceScanner::ScanHardware();
    std::printf("devices: %llu\n", static_cast<unsigned long long>(CHXR5DeviceScanner::GetNumDevices()));
    CHXR5Card card(0, argv[1]);
    if (!card.IsOpen()) {
        std::fprintf(stderr, "no card with serial number %s\n", argv[1]);
        return 1;
    }
    std::string serial;
    card.GetSerialNumberString(serial);
    std::printf("opened: %s serial %s\n", card.GetModelName().c_str(), serial.c_str());
    std::printf("register 0: %s\n", RegisterExpert::GetRegisterName(0).c_str());
    ZOKAncillaryData packet;
    std::printf("ancillary packet: %s\n", packet.IsEmpty() ? "empty" : "not empty");
    return 0;
}
