// The adapter library's entry points: WinTun-shaped virtual network adapters
// over Linux TUN interfaces. A caller loads the library at run time and looks
// the functions up by name; the *Func types below are their pointer types.
// Failures return null/0/false and leave the reason in errno. An adapter
// whose interface someone else deletes is dead for good: its calls fail with
// ENODEV (as said below), and only a new adapter (which may take the same
// name once the dead one is closed) carries packets again.
#pragma once

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ZOKTUN_BUILDING)
#define ZOKTUN_API __attribute__((visibility("default")))
#else
#define ZOKTUN_API
#endif

typedef struct WintunAdapter* WintunAdapterHandle;
typedef struct WintunSession* WintunSessionHandle;

// Adapter identifier: 16 bytes, the three leading fields in machine order.
typedef struct WintunGuid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} WintunGuid;

// Locally unique adapter identifier; Value holds the interface index.
typedef struct WintunLuid {
    uint64_t Value;
} WintunLuid;

typedef enum WintunLoggerLevel {
    WINTUN_LOG_INFO = 0,
    WINTUN_LOG_WARN = 1,
    WINTUN_LOG_ERR = 2,
} WintunLoggerLevel;

// timestamp: 100-ns units since 1601-01-01 UTC. Called on any thread.
typedef void (*WintunLoggerCallback)(WintunLoggerLevel level, uint64_t timestamp, const wchar_t* message);

// Smallest and largest session ring capacity (bytes, a power of two).
#define WINTUN_MIN_RING_CAPACITY 0x20000u
#define WINTUN_MAX_RING_CAPACITY 0x4000000u
// Largest packet a session moves in either direction (bytes).
#define WINTUN_MAX_IP_PACKET_SIZE 0xFFFFu

// Creates a TUN interface with a short interface name; the adapter's name
// becomes the interface alias. tunnelType and requestedGuid are kept as the
// adapter's attributes (requestedGuid may be null). EEXIST: an open adapter
// already has that name (one whose interface is gone does not count).
ZOKTUN_API WintunAdapterHandle WintunCreateAdapter(const wchar_t* name, const wchar_t* tunnelType,
                                                   const WintunGuid* requestedGuid);
// A further handle on an adapter this process created and still holds; ENOENT
// when there is none of that name.
ZOKTUN_API WintunAdapterHandle WintunOpenAdapter(const wchar_t* name);
// Releases the handle; the interface disappears with its last handle.
ZOKTUN_API void WintunCloseAdapter(WintunAdapterHandle adapter);
// There is no driver to remove on Linux: true when no adapter of this process
// is open, else false with EBUSY.
ZOKTUN_API int WintunDeleteDriver(void);
ZOKTUN_API void WintunGetAdapterLUID(WintunAdapterHandle adapter, WintunLuid* luid);
// (major << 16) | minor of the TUN support in use; 0 with ENOENT when the
// system offers none.
ZOKTUN_API uint32_t WintunGetRunningDriverVersion(void);
// Null turns the library's messages off.
ZOKTUN_API void WintunSetLogger(WintunLoggerCallback callback);

// Brings the interface up (IPv6 address generation off); one session per
// adapter (EBUSY). capacity bounds the bytes of packets held by the caller.
// ENODEV: the adapter's interface is gone.
ZOKTUN_API WintunSessionHandle WintunStartSession(WintunAdapterHandle adapter, uint32_t capacity);
// Brings the interface down and frees the session with its unreleased packets.
ZOKTUN_API void WintunEndSession(WintunSessionHandle session);
// A descriptor that polls readable while packets wait; owned by the session.
ZOKTUN_API int WintunGetReadWaitEvent(WintunSessionHandle session);
// The next packet, valid until released; null with EAGAIN when none waits,
// ENOBUFS when the capacity is taken by unreleased packets, ENODEV when the
// interface is gone (the read-wait descriptor then stays readable).
ZOKTUN_API uint8_t* WintunReceivePacket(WintunSessionHandle session, uint32_t* packetSize);
ZOKTUN_API void WintunReleaseReceivePacket(WintunSessionHandle session, const uint8_t* packet);
// Room for one outgoing packet; null with ENOBUFS when the capacity is taken,
// EINVAL for a size of 0 or above WINTUN_MAX_IP_PACKET_SIZE, ENODEV once a
// read or a write has found the interface gone.
ZOKTUN_API uint8_t* WintunAllocateSendPacket(WintunSessionHandle session, uint32_t packetSize);
// Writes the packet to the interface and frees it (a failed write drops it).
ZOKTUN_API void WintunSendPacket(WintunSessionHandle session, const uint8_t* packet);

typedef WintunAdapterHandle (*WintunCreateAdapterFunc)(const wchar_t*, const wchar_t*, const WintunGuid*);
typedef void (*WintunCloseAdapterFunc)(WintunAdapterHandle);
typedef WintunAdapterHandle (*WintunOpenAdapterFunc)(const wchar_t*);
typedef void (*WintunGetAdapterLUIDFunc)(WintunAdapterHandle, WintunLuid*);
typedef uint32_t (*WintunGetRunningDriverVersionFunc)(void);
typedef int (*WintunDeleteDriverFunc)(void);
typedef void (*WintunSetLoggerFunc)(WintunLoggerCallback);
typedef WintunSessionHandle (*WintunStartSessionFunc)(WintunAdapterHandle, uint32_t);
typedef void (*WintunEndSessionFunc)(WintunSessionHandle);
typedef int (*WintunGetReadWaitEventFunc)(WintunSessionHandle);
typedef uint8_t* (*WintunReceivePacketFunc)(WintunSessionHandle, uint32_t*);
typedef void (*WintunReleaseReceivePacketFunc)(WintunSessionHandle, const uint8_t*);
typedef uint8_t* (*WintunAllocateSendPacketFunc)(WintunSessionHandle, uint32_t);
typedef void (*WintunSendPacketFunc)(WintunSessionHandle, const uint8_t*);

#ifdef __cplusplus
}
#endif
