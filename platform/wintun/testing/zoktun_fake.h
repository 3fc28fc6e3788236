// Controls of the fake adapter library (libzoktun_fake.so): the entry points
// of zoktun.h over an in-memory wire, for testing adapter users without root.
// Every session of the process shares one wire: packets queued here are what
// WintunReceivePacket hands out, packets sent are kept for the test to take.
#pragma once

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

// The entry points that can be made to fail.
typedef enum ZokTunFakeStep {
    ZOKTUN_FAKE_CREATE_ADAPTER = 0,
    ZOKTUN_FAKE_START_SESSION = 1,
    ZOKTUN_FAKE_ALLOCATE_SEND = 2,
    ZOKTUN_FAKE_STEP_COUNT = 3,
} ZokTunFakeStep;

typedef struct ZokTunFakeState {
    int32_t openAdapters;
    int32_t openSessions;
    // Received packets not yet released.
    int32_t heldPackets;
    int32_t sentPackets;
    // Of the last WintunCreateAdapter call.
    wchar_t lastName[128];
    wchar_t lastType[128];
    uint8_t lastGuid[16];
    uint32_t lastCapacity;
    // LUID value of the last adapter created.
    uint64_t lastLuid;
    int32_t loggerSet;
} ZokTunFakeState;

// Forgets every queued and sent packet and failure (not the open handles).
typedef void (*ZokTunFakeResetFunc)(void);
// Makes the step fail with errno error (0: succeed again).
typedef void (*ZokTunFakeFailFunc)(ZokTunFakeStep step, int error);
// Queues one packet for receiving (size 0 allowed).
typedef void (*ZokTunFakeQueueReceiveFunc)(const uint8_t* data, uint32_t size);
// Copies the oldest sent packet into buffer and forgets it; its size, or
// -1 when none is left (or it is larger than capacity).
typedef int32_t (*ZokTunFakeTakeSentFunc)(uint8_t* buffer, uint32_t capacity);
typedef void (*ZokTunFakeGetStateFunc)(ZokTunFakeState* state);
// Deletes the interface of the adapter with that LUID, as someone else
// would: its sessions' receive and allocate calls and any session start on
// it fail with ENODEV from then on (the handles stay valid).
typedef void (*ZokTunFakeDeleteAdapterFunc)(uint64_t luid);
// Passes a message to the logger the caller set.
typedef void (*ZokTunFakeLogFunc)(int level, uint64_t timestamp, const wchar_t* message);

#ifdef __cplusplus
}
#endif
