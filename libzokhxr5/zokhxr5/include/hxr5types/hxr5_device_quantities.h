// Numeric capability tables: one pure function per question, keyed by the device
// ID. Unknown IDs, 0 and DEVICE_ID_NOTFOUND answer 0 everywhere. Any thread may
// call them.
#pragma once

#include "hxr5_device_id.h"

#include <cstdint>

// The numeric capability questions; the capability query accepts exactly 2000..2050.
enum HXR5QuantityID : uint32_t {
    kSizeFrameMemory = 2000,
    kQuantity2001 = 2001,
    kQuantity2002 = 2002,
    kVersionHDMI = 2003,
    kVersionLUT = 2004,
    kCountMaxAudioChannels = 2005,
    kMaxRegisterNumber = 2006,
    kQuantity2007 = 2007,
    kQuantity2008 = 2008,
    kQuantity2009 = 2009,
    kQuantity2010 = 2010,
    kCountUpDownConverters = 2011,
    kQuantity2012 = 2012,
    kCountAESAudioInputs = 2013,
    kCountAESAudioOutputs = 2014,
    kQuantity2015 = 2015,
    kQuantity2016 = 2016,
    kCountAnalogVideoInputs = 2017,
    kCountAnalogVideoOutputs = 2018,
    kCountAudioSystems = 2019,
    kQuantity2020 = 2020,
    kCountCSCs = 2021,
    kQuantity2022 = 2022,
    kQuantity2023 = 2023,
    kQuantity2024 = 2024,
    kCountFrameStores = 2025,
    kQuantity2026 = 2026,
    kQuantity2027 = 2027,
    kQuantity2028 = 2028,
    kCountHDMIInputs = 2029,
    kCountHDMIOutputs = 2030,
    kQuantity2031 = 2031,
    kCountLUTs = 2032,
    kCountMixers = 2033,
    kQuantity2034 = 2034,
    kCountReferenceInputs = 2035,
    kCountUARTs = 2036,
    kQuantity2037 = 2037,
    kCountSDIInputs = 2038,
    kCountSDIOutputs = 2039,
    kQuantity2040 = 2040,
    kQuantity2041 = 2041,
    kCountLTCInputs = 2042,
    kCountLTCOutputs = 2043,
    kQuantity2044 = 2044,
    kQuantity2045 = 2045,
    kQuantity2046 = 2046,
    kQuantity2047 = 2047,
    kCount425Mux = 2048,
    kVersionSPIFlash = 2049,
    kQuantity2050 = 2050,
};

constexpr uint32_t kHXR5FirstQuantityID = 2000;
constexpr uint32_t kHXR5LastQuantityID = 2050;

// The tables. Where a table answers several quantity values, all are named.
// quantity 2000: bytes of frame memory (128 MiB to 3968 MiB)
uint32_t HXR5DeviceSizeFrameMemory(HXR5DeviceID deviceID);
uint16_t HXR5DeviceQuantity2001(HXR5DeviceID deviceID);  // quantity 2001
uint16_t HXR5DeviceQuantity2002(HXR5DeviceID deviceID);  // quantity 2002
// quantity 2003: HDMI register layout; versions below 4 use the older layout
uint32_t HXR5DeviceVersionHDMI(HXR5DeviceID deviceID);
uint32_t HXR5DeviceVersionLUT(HXR5DeviceID deviceID);  // quantity 2004
// quantity 2005: channels of one audio system
uint16_t HXR5DeviceCountMaxAudioChannels(HXR5DeviceID deviceID);
// quantity 2006: highest register number a crosspoint-select register may have
uint32_t HXR5DeviceMaxRegisterNumber(HXR5DeviceID deviceID);
uint32_t HXR5DeviceQuantity2007(HXR5DeviceID deviceID);  // quantity 2007
uint32_t HXR5DeviceQuantity2008(HXR5DeviceID deviceID);  // quantity 2008
// quantity 2009: a channel index: the extra channel, and the channel timing and reference follow
uint32_t HXR5DeviceQuantity2009(HXR5DeviceID deviceID);
uint32_t HXR5DeviceQuantity2010(HXR5DeviceID deviceID);             // quantity 2010
uint32_t HXR5DeviceCountUpDownConverters(HXR5DeviceID deviceID);    // quantity 2011
uint16_t HXR5DeviceQuantity2012(HXR5DeviceID deviceID);             // quantity 2012
uint16_t HXR5DeviceCountAESAudioInputs(HXR5DeviceID deviceID);      // quantity 2013
uint16_t HXR5DeviceCountAESAudioOutputs(HXR5DeviceID deviceID);     // quantity 2014
uint16_t HXR5DeviceQuantity2015(HXR5DeviceID deviceID);             // quantity 2015
uint16_t HXR5DeviceQuantity2016(HXR5DeviceID deviceID);             // quantity 2016
uint16_t HXR5DeviceCountAnalogVideoInputs(HXR5DeviceID deviceID);   // quantity 2017
uint16_t HXR5DeviceCountAnalogVideoOutputs(HXR5DeviceID deviceID);  // quantity 2018
uint16_t HXR5DeviceCountAudioSystems(HXR5DeviceID deviceID);        // quantity 2019
uint16_t HXR5DeviceQuantity2020(HXR5DeviceID deviceID);             // quantities 2020, 2037
uint16_t HXR5DeviceCountCSCs(HXR5DeviceID deviceID);                // quantity 2021
uint16_t HXR5DeviceQuantity2022(HXR5DeviceID deviceID);             // quantities 2022, 2031
uint16_t HXR5DeviceQuantity2023(HXR5DeviceID deviceID);             // quantity 2023
uint16_t HXR5DeviceQuantity2024(HXR5DeviceID deviceID);             // quantity 2024
// quantity 2025: channel numbers run from 0 to this count minus 1
uint16_t HXR5DeviceCountFrameStores(HXR5DeviceID deviceID);
uint16_t HXR5DeviceQuantity2027(HXR5DeviceID deviceID);          // quantity 2027
uint16_t HXR5DeviceQuantity2028(HXR5DeviceID deviceID);          // quantity 2028
uint16_t HXR5DeviceCountHDMIInputs(HXR5DeviceID deviceID);       // quantity 2029
uint16_t HXR5DeviceCountHDMIOutputs(HXR5DeviceID deviceID);      // quantity 2030
uint16_t HXR5DeviceCountLUTs(HXR5DeviceID deviceID);             // quantity 2032
uint16_t HXR5DeviceCountMixers(HXR5DeviceID deviceID);           // quantity 2033
uint16_t HXR5DeviceQuantity2034(HXR5DeviceID deviceID);          // quantity 2034
uint16_t HXR5DeviceCountReferenceInputs(HXR5DeviceID deviceID);  // quantity 2035
uint16_t HXR5DeviceCountUARTs(HXR5DeviceID deviceID);            // quantity 2036
uint16_t HXR5DeviceCountSDIInputs(HXR5DeviceID deviceID);        // quantity 2038
uint16_t HXR5DeviceCountSDIOutputs(HXR5DeviceID deviceID);       // quantity 2039
uint16_t HXR5DeviceQuantity2040(HXR5DeviceID deviceID);          // quantity 2040
uint16_t HXR5DeviceQuantity2041(HXR5DeviceID deviceID);          // quantity 2041
uint16_t HXR5DeviceCountLTCInputs(HXR5DeviceID deviceID);        // quantity 2042
uint16_t HXR5DeviceCountLTCOutputs(HXR5DeviceID deviceID);       // quantity 2043
// quantity 2049: read by the flash programmer
uint16_t HXR5DeviceVersionSPIFlash(HXR5DeviceID deviceID);
uint16_t HXR5DeviceQuantity2050(HXR5DeviceID deviceID);  // quantity 2050
// no quantity value: further IP-address registers from register 14082 on
uint16_t HXR5DeviceCountExtraIPAddresses(HXR5DeviceID deviceID);
