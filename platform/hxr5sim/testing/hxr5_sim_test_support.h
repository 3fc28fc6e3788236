// Helpers of the simulator's tests and benchmarks: a bus of their own (unique
// per process and test, taken down at the end), raw request records, and the
// hxr5sim tool run as a second process. Tests only.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hxr5_device_port.h"
#include "hxr5_mailbox_message.h"
#include "hxr5_sim_bus.h"
#include "hxr5_sim_device_port.h"
#include "hxr5_sim_driver.h"
#include "zok_wait_test_support.h"

// Bound of a test's wait on a condition, milliseconds.
constexpr int kHXR5SimWaitBoundMs = kZOKWaitBoundMs;

// A register mask of every bit.
constexpr uint32_t kAllBits = 0xFFFFFFFF;

// The mailbox block at the default base 0x400000: register numbers base / 4 + 0, 2, 4, 11.
constexpr uint32_t kMailboxWrData = 0x100000;
constexpr uint32_t kMailboxRdData = 0x100002;
constexpr uint32_t kMailboxStatus = 0x100004;
constexpr uint32_t kMailboxControl = 0x10000B;

// Bytes that differ from one to the next, from a seed.
inline std::vector<uint8_t> HXR5SimTestPattern(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

class HXR5SimTestBus {
public:
    HXR5SimTestBus() {
        static std::atomic<int> counter{0};
        name = "t" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        HXR5SimBus::Open(name, true, bus);
    }
    ~HXR5SimTestBus() {
        if (bus)
            bus->DestroyAll();
    }

    // A card in the first free slot (or the given one); its slot, or -1 with the reason in error.
    int Add(const HXR5SimProfile::Options& options = {}, int slot = -1) {
        HXR5SimBus::Member added;
        if (!bus || bus->AddCard(options, slot, added, error) != 0)
            return -1;
        return static_cast<int>(added.slot);
    }
    std::shared_ptr<HXR5SimCard> Card(uint32_t slot) {
        for (const HXR5SimBus::Member& m : bus->Members())
            if (m.slot == slot) {
                std::shared_ptr<HXR5SimCard> card;
                HXR5SimCard::Open(m.objectName, card);
                return card;
            }
        return nullptr;
    }

    // Cuts the object of the card in a slot short, to `bytes`, as its owner
    // in another process could (`truncate`); 0, or the errno (ENOENT: no card there).
    int CutShort(uint32_t slot, uint64_t bytes) {
        for (const HXR5SimBus::Member& m : bus->Members())
            if (m.slot == slot)
                return ::truncate(("/dev/shm/" + m.objectName).c_str(), off_t(bytes)) == 0 ? 0 : errno;
        return ENOENT;
    }

    std::string name;
    std::unique_ptr<HXR5SimBus> bus;
    std::string error;
};

// A zero-filled record of `size` bytes with its head: interface GUID, kind, flags.
inline std::vector<uint8_t> HXR5SimTestRecord(uint32_t id, uint32_t flags, uint32_t size) {
    std::vector<uint8_t> record(size, 0);
    std::memcpy(record.data(), HXR5_DRIVER_INTERFACE_GUID.bytes, 16);
    std::memcpy(record.data() + 16, &id, 4);
    std::memcpy(record.data() + 20, &flags, 4);
    return record;
}

inline void HXR5SimTestPut32(std::vector<uint8_t>& record, size_t offset, uint32_t value) {
    std::memcpy(record.data() + offset, &value, 4);
}

inline void HXR5SimTestPut64(std::vector<uint8_t>& record, size_t offset, uint64_t value) {
    std::memcpy(record.data() + offset, &value, 8);
}

inline uint32_t HXR5SimTestGet32(const std::vector<uint8_t>& record, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, record.data() + offset, 4);
    return value;
}

inline uint64_t HXR5SimTestGet64(const std::vector<uint8_t>& record, size_t offset) {
    uint64_t value = 0;
    std::memcpy(&value, record.data() + offset, 8);
    return value;
}

// A register request: +24 register, +28 value, +32 mask, +36 shift.
inline std::vector<uint8_t> HXR5SimTestRegister(uint32_t flags, uint32_t number, uint32_t value = 0,
                                                uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) {
    std::vector<uint8_t> record = HXR5SimTestRecord(0, flags, 40);
    HXR5SimTestPut32(record, 24, number);
    HXR5SimTestPut32(record, 28, value);
    HXR5SimTestPut32(record, 32, mask);
    HXR5SimTestPut32(record, 36, shift);
    return record;
}

// Sends a record on its kind's control code, in place; the error number.
inline uint32_t HXR5SimTestSend(HXR5DevicePort& port, HXR5DevicePort::Handle handle, uint32_t id,
                                std::vector<uint8_t>& record, uint32_t replySize = 0) {
    uint32_t returned = 0;
    std::vector<uint8_t> reply(replySize ? replySize : record.size());
    const uint32_t error =
        port.IoControl(handle, HXR5SimDriver::CodeOf(id), record.data(), static_cast<uint32_t>(record.size()),
                       reply.data(), static_cast<uint32_t>(reply.size()), returned);
    if (error == 0)
        record = reply;
    return error;
}

// Sends a driver message in place; the error number.
template <typename Message>
uint32_t HXR5SimTestMessage(HXR5DevicePort& port, HXR5DevicePort::Handle handle, Message& message) {
    uint32_t returned = 0;
    return port.IoControl(handle, HXR5SimDriver::kMessageCode, &message, sizeof(message), &message, sizeof(message),
                          returned);
}

// A 'mail' transfer as the mailbox channel makes it: the caller's bytes, the
// time-out in ms × 10000, the status cleared; the error number, the driver's
// status in m.fStatus.
inline uint32_t HXR5SimTestMail(HXR5DevicePort& port, HXR5DevicePort::Handle handle, HXR5MailboxMessage& m, void* data,
                                uint32_t count, uint32_t direction, uint32_t timeoutMs) {
    m.fBuffer.Set(data, count);
    m.fByteCount = count;
    m.fDirection = direction;
    m.fTimeout = timeoutMs * 10000;
    m.fStatus = 0;
    return HXR5SimTestMessage(port, handle, m);
}

struct HXR5SimToolResult {
    int exitCode = -1;
    std::string out;
};

// Runs a shell command line; its exit code and all it writes to standard
// output (add 2>&1 for standard error).
inline HXR5SimToolResult HXR5SimRunShell(const std::string& command) {
    HXR5SimToolResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Runs the hxr5sim tool in a process of its own on the bus, behind an
// optional command prefix; its standard output and error.
inline HXR5SimToolResult HXR5SimRunTool(const std::string& bus, const std::string& arguments,
                                        const std::string& prefix = "") {
    return HXR5SimRunShell(prefix + std::string(HXR5SIM_EXE) + " --bus " + bus + " " + arguments + " 2>&1");
}

// The tool's bridge of a card's slot as a process of its own, listening on a
// port of the loopback address the system picks, run until the tool ends;
// the shell says "exit <code>" after it. Tests only.
class HXR5SimBridgeProcess {
public:
    HXR5SimBridgeProcess(const std::string& bus, uint32_t slot, const std::string& more = "") {
        const std::string command = "timeout 60 " + std::string(HXR5SIM_EXE) + " --bus " + bus + " bridge " +
                                    std::to_string(slot) + " --listen 127.0.0.1:0 " + more + " 2>&1; echo \"exit $?\"";
        tool = ::popen(command.c_str(), "r");
        const std::string first = Line();
        unsigned found = 0;
        if (std::sscanf(first.c_str(), "listening on 127.0.0.1:%u", &found) == 1)
            port = static_cast<uint16_t>(found);
    }
    ~HXR5SimBridgeProcess() { Rest(); }
    HXR5SimBridgeProcess(const HXR5SimBridgeProcess&) = delete;
    HXR5SimBridgeProcess& operator=(const HXR5SimBridgeProcess&) = delete;

    // The port it listens on; 0 when it did not say.
    uint16_t Port() const { return port; }
    // Its next line of output; empty once it ended.
    std::string Line() {
        char line[256] = {};
        return tool && std::fgets(line, sizeof(line), tool) ? std::string(line) : std::string();
    }
    // All it writes until it ends, with the shell's "exit <code>" line.
    std::string Rest() {
        std::string rest;
        if (!tool)
            return rest;
        for (std::string line = Line(); !line.empty(); line = Line())
            rest += line;
        ::pclose(tool);
        tool = nullptr;
        return rest;
    }

private:
    FILE* tool = nullptr;
    uint16_t port = 0;
};
