// HXR5SimRouting: the routing registers a new simulated card starts with. The
// crosspoint-select registers up to the device's highest register: each lane
// that drives an input crosspoint reads back what was written, the lanes no
// input uses stay 0. And, where the profile gives the card one, the route ROM
// (registers 3072..4095, read-only) with bit 0 of kRegCanDoStatus (67) that
// announces it: every input of the device's widgets may take every output its
// widgets produce. The select lanes and the widgets' crosspoints are the
// card's own (HXR5SimCrosspoints). Pure functions of the device ID; any thread.
#pragma once

#include <cstdint>
#include <vector>

struct HXR5SimRegisterSetting;

class HXR5SimRouting {
public:
    static constexpr uint32_t kRouteROMFlag = 0x1;  // bit 0 of kRegCanDoStatus
    static constexpr uint32_t kFirstROMRegister = 3072;
    static constexpr uint32_t kROMRegisters = 1024;

    // The 1024 route-ROM words of a device, for registers 3072 on: input n in
    // words 4n..4n+3, bit i of word 4n+k granting the outputs 32k+i and 32k+i+128.
    static std::vector<uint32_t> RouteROM(uint32_t deviceID);

    // Appends the select registers and, with routeROM and a device that has
    // widgets, the route ROM and its flag.
    static void AddRegisters(uint32_t deviceID, bool routeROM, std::vector<HXR5SimRegisterSetting>& registers);
};
