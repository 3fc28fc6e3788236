// HXR5SimErrors: the texts of the error numbers the simulator gives, for the
// tool and the device port alike. Some numbers mean something of the
// simulator's own (a lock not free in time, a damaged shared object); a bus
// that cannot be opened gets the reason told by its object (whose it is when
// it is not safely this user's, damaged when it is cut short). Safe from any
// thread.
#pragma once

#include <cstdint>
#include <string>

class HXR5SimErrors {
public:
    // The simulator's text of an error number; empty for 0.
    static std::string Text(uint32_t error);
    // Why bus `bus` could not be opened (or made) with `error`.
    static std::string BusText(const std::string& bus, uint32_t error);
    // What the device port of bus `bus` says of an error one of its calls
    // gave: of the bus when its object is the cause, else Text.
    static std::string PortText(const std::string& bus, uint32_t error);
};
