// HXR5DeviceInfo: the device scanner's record of one device: what it is
// (device ID, index, serial number, display name), what it can do (the
// capability answers it was asked, its audio formats) and, for a virtual
// device, the URL it is opened by. A plain value; copies are independent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hxr5_device_id.h"

struct HXR5DeviceInfo {
    // Audio source and output kinds (FourCC, first character most significant).
    static constexpr uint32_t kAudioSourceSDI = 0x69736469;     // 'isdi'
    static constexpr uint32_t kAudioSourceAES = 0x69616573;     // 'iaes'
    static constexpr uint32_t kAudioSourceAnalog = 0x69616C67;  // 'ialg'
    static constexpr uint32_t kAudioOutput = 0x6F757420;        // 'out '

    HXR5DeviceID deviceID = DEVICE_ID_NOTFOUND;
    uint32_t deviceIndex = 0;
    std::string serialNumber;
    std::string displayName;  // "<model> - <index>"

    // Quantities are kept in 16 bits (quantity2010 in 32), as the tables answer them.
    uint16_t countSDIInputs = 0;
    uint16_t countSDIOutputs = 0;
    uint16_t countAnalogVideoInputs = 0;
    uint16_t countAnalogVideoOutputs = 0;
    uint16_t countHDMIInputs = 0;
    uint16_t countHDMIOutputs = 0;
    uint16_t quantity2031 = 0;
    uint16_t quantity2034 = 0;
    uint16_t quantity2037 = 0;
    uint16_t quantity2022 = 0;
    uint16_t quantity2002 = 0;
    bool feature30 = false;
    bool feature44 = false;
    bool feature23 = false;
    bool feature42 = false;
    bool feature28 = false;
    bool feature43 = false;
    bool feature53 = false;
    bool feature22 = false;
    bool hasLUT = false;
    bool hasCSC = false;
    bool feature45 = false;
    bool feature17 = false;
    bool feature3 = false;
    bool hasChannelGlobalControls = false;
    bool hasQuadQuadMode = false;
    bool hasSDI3GbTo3Ga = false;
    bool feature41 = false;
    bool has3GSDIOutput = false;
    bool hasSDI12G = false;
    bool isIPVideoDevice = false;
    bool hasBiDirectionalSDI = false;
    bool hasLTCInputs = false;
    bool hasLTCOutputs = false;
    bool feature32 = false;
    bool feature51 = false;
    bool feature50 = false;
    bool hasIndependentChannelMode = false;

    std::vector<uint32_t> audioSampleRates;  // Hz
    std::vector<uint32_t> audioChannelCounts;
    std::vector<uint32_t> audioBitDepths;
    std::vector<uint32_t> audioSources;  // FourCCs above
    std::vector<uint32_t> audioOutputs;  // FourCCs above
    uint16_t countAudioSystems = 0;
    uint16_t quantity2015 = 0;
    uint16_t countAESAudioInputs = 0;
    uint16_t quantity2023 = 0;
    uint16_t quantity2027 = 0;
    uint16_t quantity2016 = 0;
    uint16_t countAESAudioOutputs = 0;
    uint16_t quantity2024 = 0;
    uint16_t quantity2028 = 0;
    uint16_t quantity2008 = 0;
    uint16_t countUARTs = 0;
    uint32_t quantity2010 = 0;

    bool isVirtual = false;
    std::string url;          // a virtual device's URL
    std::string virtualName;  // a virtual device's name
};
