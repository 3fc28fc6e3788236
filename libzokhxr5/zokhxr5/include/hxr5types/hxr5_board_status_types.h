// Values of the card's board-status operations: the temperature scales of
// GetDieTemperature and the flash state the driver keeps. Plain values.
#pragma once

#include <cstdint>

enum HXR5TemperatureScale : uint32_t {
    HXR5_TEMPERATURE_CELSIUS = 0,
    HXR5_TEMPERATURE_FAHRENHEIT = 1,
    HXR5_TEMPERATURE_KELVIN = 2,
    HXR5_TEMPERATURE_RANKINE = 3,
};

// Flash size in bytes, status and state as the driver reports them; state 5
// until read.
struct HXR5FlashStatus {
    uint32_t size = 0;
    uint32_t status = 0;
    uint32_t state = 5;
};
