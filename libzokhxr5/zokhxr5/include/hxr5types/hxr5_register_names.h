// Symbolic names of the card's first 512 registers, of its interrupt and
// event kinds and of the known device IDs. Each lookup returns a constant text
// that lives for the whole process ("" outside its table, never null); all are
// reentrant.
#pragma once

#include "hxr5_device_id.h"
#include "hxr5_register_numbers.h"

#include <cstddef>
#include <cstdint>

// Numbers of the registers that have names of their own (the lists of
// hxr5_register_numbers.h); the gaps below 512 are named kRegReservedN.
#define HXR5_REGISTER_ENUMERATOR(name, number) name = number,
#define HXR5_REGISTER_ROW_ENUMERATOR(name, number, ...) name = number,
enum HXR5RegisterNumber : uint32_t {
    HXR5_REGISTERS_0_TO_511(HXR5_REGISTER_ENUMERATOR)
        HXR5_NAMED_REGISTERS_ABOVE_511(HXR5_REGISTER_ENUMERATOR, HXR5_REGISTER_ROW_ENUMERATOR)
};
#undef HXR5_REGISTER_ENUMERATOR
#undef HXR5_REGISTER_ROW_ENUMERATOR

constexpr size_t kHXR5NumRegisterNames = 512;

// The values a kick of the SDI bypass-relay watchdog writes: first that of
// kRegSDIWatchdogKick2, then that of kRegSDIWatchdogKick1. The card's kick
// operation and the register decoders share them.
constexpr uint32_t kHXR5SDIWatchdogKick1Value = 0xA5A5A5A5;
constexpr uint32_t kHXR5SDIWatchdogKick2Value = 0x01234567;

// Interrupt and event kinds a client can subscribe to.
enum HXR5InterruptKind : uint32_t {
    eOutput1 = 0,
    eInterruptMask = 1,
    eInput1 = 2,
    eInput2 = 3,
    eAudio = 4,
    eAudioInWrap = 5,
    eAudioOutWrap = 6,
    eDMA1 = 7,
    eDMA2 = 8,
    eDMA3 = 9,
    eDMA4 = 10,
    eChangeEvent = 11,
    eGetIntCount = 12,
    eWrapRate = 13,
    eUart1Tx = 14,
    eUart1Rx = 15,
    eAuxVerticalInterrupt = 16,
    ePushButtonChange = 17,
    eLowPower = 18,
    eDisplayFIFO = 19,
    eSATAChange = 20,
    eTemp1High = 21,
    eTemp2High = 22,
    ePowerButtonChange = 23,
    eInput3 = 24,
    eInput4 = 25,
    eUart2Tx = 26,
    eUart2Rx = 27,
    eHDMIRxV2HotplugDetect = 28,
    eInput5 = 29,
    eInput6 = 30,
    eInput7 = 31,
    eInput8 = 32,
    eInterruptMask2 = 33,
    eOutput2 = 34,
    eOutput3 = 35,
    eOutput4 = 36,
    eOutput5 = 37,
    eOutput6 = 38,
    eOutput7 = 39,
    eOutput8 = 40,
};

constexpr size_t kHXR5NumInterruptKinds = 41;

// The register's name for 0..511 ("kRegGlobalControl"), "" above.
const char* HXR5RegisterNumberToName(uint32_t registerNumber);

// The kind's name for 0..40 ("eOutput1"), "" above.
const char* HXR5InterruptEnumToName(uint32_t kind);

// The enumerator name of a known device ID ("DEVICE_ID_TIBUHDMI"),
// "DEVICE_ID_SOFTWARE" and "DEVICE_ID_NOTFOUND" for the special IDs, "" for
// every other value.
const char* HXR5DeviceIDToEnumName(HXR5DeviceID deviceID);
