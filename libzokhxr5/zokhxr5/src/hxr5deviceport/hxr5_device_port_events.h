// HXR5DevicePortEvents: the table of events behind HXR5DevicePort's default
// event calls: unnamed auto-reset events, each with a pollable descriptor.
// Event numbers start at 1 and are never reused by one table, so a stale
// number finds nothing. Thread-safe; a wait keeps its event alive until it
// returns, even when another thread closes it meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

class HXR5DevicePortEvents {
public:
    enum class WaitResult { Signalled, TimedOut, Failed };

    HXR5DevicePortEvents() = default;
    ~HXR5DevicePortEvents();
    HXR5DevicePortEvents(const HXR5DevicePortEvents&) = delete;
    HXR5DevicePortEvents& operator=(const HXR5DevicePortEvents&) = delete;

    // 0 or the system's error number.
    uint32_t Create(uint64_t& event);
    uint32_t Signal(uint64_t event);
    // timeoutMs 0xFFFFFFFF waits without end.
    WaitResult Wait(uint64_t event, uint32_t timeoutMs);
    uint32_t Close(uint64_t event);
    int Descriptor(uint64_t event);

private:
    struct Counter;  // owns one system descriptor
    std::shared_ptr<Counter> Find(uint64_t event);

    std::mutex lock;
    std::unordered_map<uint64_t, std::shared_ptr<Counter>> table;
    uint64_t next = 1;
};
