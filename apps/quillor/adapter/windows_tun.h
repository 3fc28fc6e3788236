// WindowsTun: the tunnel's adapter on the WinTun-shaped adapter library
// (libzoktun.so beside the executable): the library, then one adapter with
// the tunnel's own address, then a session that moves IPv4 packets as "IP"
// messages. Run-loop thread only, but for sendPacket while the session is
// open (see TunIF); handles open library -> adapter -> session and close in
// reverse.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ip_helper.h"
#include "log_limiter.h"
#include "tun_if.h"
#include "zoktun.h"

class WindowsTun : public TunIF {
public:
    // Capacity of a session's packet ring in bytes (the largest accepted).
    static constexpr uint32_t kRingCapacity = 0x4000000;

    // libraryPath: the library to load instead of the one beside the
    // executable (absolute). ipHelper: where the adapter's address goes.
    explicit WindowsTun(bool isServer, std::string libraryPath = {}, IpHelper& ipHelper = IpHelper::system());
    ~WindowsTun() override;

    bool open() override;
    bool isOpen() override;
    bool openSession() override;
    bool closeSession() override;
    bool isGone() const override { return gone.load(std::memory_order_relaxed); }
    bool remakeAdapter() override;
    std::string getInterfaceName() const override { return interfaceName; }
    ZOKResult recvMsg(MessagePtr& out) override;
    ZOKResult sendMsg(const MessagePtr& message) override;
    ZOKResult sendPacket(const uint8_t* packet, size_t length) override;
    // Packets as the library's ring holds them, without a copy.
    ZOKResult receivePacket(const uint8_t*& packet, size_t& length) override;
    void releasePacket(const uint8_t* packet) override;
    // The adapter library's sessions take packets from any thread.
    bool sendsFromAnyThread() const override { return true; }
    bool isRecvReady() override;
    bool isSendReady() override;
    // The session's read-wait descriptor (readable while packets wait), so
    // the run loop can wait for packets; -1 without a session.
    int getDescriptor() override;
    // The counts held back of the session's lines and of the adapter
    // library's (which all adapters of the process share).
    void flushLog() override;
    int64_t logDueMs() const override;

    // The owner of the tunnel (a card id; empty: none): its adapter takes
    // the name the owner's adapter had last, when no adapter of the process
    // holds that name, so a card that comes back keeps its adapter's name.
    // Before the first openAdapter.
    void setNameOwner(const std::string& owner) { nameOwner = owner; }
    const std::string& getNameOwner() const { return nameOwner; }

    bool openLibrary();
    // Whether this process can make adapters at all, before a tunnel is
    // offered: the library beside the executable (or at libraryPath) loads
    // and an adapter can be created; the one made is closed at once. False
    // with the reason (the library missing, no right to make adapters).
    static bool probeAdapters(bool isServer, std::string& reason, const std::string& libraryPath = {});
    bool openAdapter();
    void closeAdapter();
    void closeAll();

    // The library's log lines: "YYYY-MM-DD HH:MM:SS.ffff [c] text" (the
    // seconds to four decimals) on the standard error stream; none while the
    // log is off, and of each kind (the line's first two words: "Created
    // adapter") only as many as the log shows of a kind a peer causes, the
    // rest counted in the log. Called on the library's threads.
    static void wintunLogger(WintunLoggerLevel level, uint64_t timestamp, const wchar_t* message);
    // The line wintunLogger writes (with its line end); empty for an unknown
    // level. timestamp: 100-ns units since 1601-01-01 UTC.
    static std::wstring formatWintunLogLine(int level, uint64_t timestamp, const wchar_t* message);

private:
    // openLibrary with the reason of a failure.
    bool loadLibrary(std::string& reason);

    const bool isServer;
    // Empty: the library beside the executable.
    const std::string libraryPath;
    IpHelper& ipHelper;
    void* library = nullptr;
    WintunAdapterHandle adapter = nullptr;
    WintunSessionHandle session = nullptr;
    // The own address the adapter was created with.
    IPv4Address adapterAddress;
    // The system's name of the adapter when it was last made (once it is
    // gone the system no longer knows it).
    std::string interfaceName;
    // A library call found the adapter's interface gone (set also by a
    // sending thread); cleared when an adapter has been made anew
    // (remakeAdapter, or openSession on its own).
    std::atomic<bool> gone{false};
    // The number that ends the adapter's name, drawn at its first creation; 0 before.
    uint32_t adapterNumber = 0;
    std::string nameOwner;
    // A peer decides how often a tunnel opens and closes its session.
    LogLimiter sessionLog{"WindowsTun: "};
};

using AdapterGuid = std::array<uint8_t, 16>;

// 16 random bytes, each from a freshly seeded mt19937.
AdapterGuid makeAdapterGuid();
// 8-4-4-4-12 lower-case hex digits of the bytes in order.
std::string guidToString(const AdapterGuid& guid);
// Leading one bits of a dotted mask in host order; 0 when it does not read.
uint8_t maskPrefixLength(const std::string& maskText);
bool isIPv4Packet(const uint8_t* bytes, size_t length);
bool isIPv6Packet(const uint8_t* bytes, size_t length);
