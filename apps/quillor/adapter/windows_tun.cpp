#include "windows_tun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include "logger.h"
#include "tun_system.h"
#include "zok_file.h"
#include "zok_file_system.h"
#include "zok_string.h"

namespace {

// The kind of the lines that making an adapter writes, among those a peer can cause.
constexpr const char* kAdaptersMade = "adapters made";

// The library's entry points, in lookup order.
enum EntryPoint {
    CreateAdapter,
    CloseAdapter,
    OpenAdapter,
    GetAdapterLUID,
    GetRunningDriverVersion,
    DeleteDriver,
    SetLogger,
    StartSession,
    EndSession,
    GetReadWaitEvent,
    ReceivePacket,
    ReleaseReceivePacket,
    AllocateSendPacket,
    SendPacket,
    EntryPointCount,
};

constexpr const char* kEntryPointNames[EntryPointCount] = {
    "WintunCreateAdapter",
    "WintunCloseAdapter",
    "WintunOpenAdapter",
    "WintunGetAdapterLUID",
    "WintunGetRunningDriverVersion",
    "WintunDeleteDriver",
    "WintunSetLogger",
    "WintunStartSession",
    "WintunEndSession",
    "WintunGetReadWaitEvent",
    "WintunReceivePacket",
    "WintunReleaseReceivePacket",
    "WintunAllocateSendPacket",
    "WintunSendPacket",
};

// Shared by every WindowsTun of the process; written only with a complete
// set from one library, so no entry ever points into a library that a failed
// load has unloaded again.
void* entryPoints[EntryPointCount] = {};

// The numbers that end the adapters' names: new ones counted from 1 in the
// order adapters are first made; the one each owner had last, taken again
// when no adapter of the process holds it.
struct AdapterNumbers {
    std::mutex mutex;
    uint32_t last = 0;
    std::map<std::string, uint32_t> byOwner;
    std::set<uint32_t> held;
};

AdapterNumbers& adapterNumbers() {
    static AdapterNumbers numbers;
    return numbers;
}

uint32_t takeAdapterNumber(const std::string& owner) {
    AdapterNumbers& numbers = adapterNumbers();
    std::lock_guard<std::mutex> guard(numbers.mutex);
    uint32_t number = 0;
    const auto known = owner.empty() ? numbers.byOwner.end() : numbers.byOwner.find(owner);
    if (known != numbers.byOwner.end() && numbers.held.count(known->second) == 0)
        number = known->second;
    else
        number = ++numbers.last;
    if (!owner.empty())
        numbers.byOwner[owner] = number;
    numbers.held.insert(number);
    return number;
}

void releaseAdapterNumber(uint32_t number) {
    AdapterNumbers& numbers = adapterNumbers();
    std::lock_guard<std::mutex> guard(numbers.mutex);
    numbers.held.erase(number);
}

template <typename Function>
Function entry(EntryPoint which) {
    return reinterpret_cast<Function>(entryPoints[which]);
}

constexpr uint32_t kIpv4HeaderMinWords = 5;
constexpr size_t kIpv4MinHeader = 20;
constexpr size_t kIpv6Header = 40;

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

// The adapter library's lines, of every adapter of the process. A peer can
// make a tunnel make its adapter anew again and again (a new address each
// time): each kind of line counts against its bound. (Never destroyed: the
// library's threads may still write at exit.)
LogLimiter& libraryLog() {
    static LogLimiter& limiter = *new LogLimiter("Adapter library: ");
    return limiter;
}

}  // namespace

AdapterGuid makeAdapterGuid() {
    AdapterGuid guid{};
    std::uniform_int_distribution<uint32_t> byte(0, 255);
    for (uint8_t& b : guid) {
        std::random_device device;
        std::mt19937 generator(device());
        b = static_cast<uint8_t>(byte(generator));
    }
    return guid;
}

std::string guidToString(const AdapterGuid& guid) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < guid.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kHex[guid[i] >> 4];
        text += kHex[guid[i] & 0x0F];
    }
    return text;
}

uint8_t maskPrefixLength(const std::string& maskText) {
    IPv4Address mask;
    if (IPv4Address::parse(maskText, mask) != IPv4Address::ParseResult::Ok) {
        return 0;
    }
    uint32_t bits = mask.toHostOrder();
    uint8_t length = 0;
    while (length < 32 && (bits & (0x80000000u >> length)) != 0) {
        ++length;
    }
    return length;
}

bool isIPv4Packet(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length < kIpv4MinHeader || (bytes[0] >> 4) != 4) {
        return false;
    }
    uint32_t headerWords = bytes[0] & 0x0F;
    return headerWords >= kIpv4HeaderMinWords && length >= headerWords * 4;
}

bool isIPv6Packet(const uint8_t* bytes, size_t length) {
    return bytes != nullptr && length >= kIpv6Header && (bytes[0] >> 4) == 6;
}

WindowsTun::WindowsTun(bool isServer, std::string libraryPath, IpHelper& ipHelper)
    : isServer(isServer), libraryPath(std::move(libraryPath)), ipHelper(ipHelper) {
    maxPacketSize = 0xFFFF;
}

WindowsTun::~WindowsTun() {
    closeAll();
    if (adapterNumber != 0)
        releaseAdapterNumber(adapterNumber);
    // The last counts are not lost with the adapter, nor the library's
    // (its lines of this close among them).
    sessionLog.flushAll();
    libraryLog().flushAll();
}

void WindowsTun::flushLog() {
    sessionLog.flush();
    libraryLog().flush();
}

int64_t WindowsTun::logDueMs() const {
    const int64_t own = sessionLog.msUntilDue();
    const int64_t library = libraryLog().msUntilDue();
    return own < 0 ? library : library < 0 ? own : std::min(own, library);
}

bool WindowsTun::open() {
    closeAll();
    return openLibrary();
}

bool WindowsTun::openLibrary() {
    std::string reason;
    return loadLibrary(reason);
}

bool WindowsTun::loadLibrary(std::string& reason) {
    std::string path = libraryPath;
    if (path.empty()) {
        std::string executable;
        std::string directory;
        if (ZOK_SUCCESS(ZOKFile::GetExecutablePath(executable)) &&
            ZOK_SUCCESS(ZOKFile::GetDirectoryName(executable, directory))) {
            path = directory + ZOKFileSystem::kPathSeparator + TunSystem::kLibraryFileName;
        } else {
            path = TunSystem::kLibraryFileName;
        }
    }
    if (!ZOKFile::PathExists(path)) {
        // The library is loaded from beside the executable, whatever the
        // working folder: the line says where it was looked for.
        Logger::log(LogLevel::Error,
                    "WindowsTun::openLibrary: %s not found! Please ensure that %s is placed in the quillor "
                    "working dir. (Looked for %s%s.)",
                    TunSystem::kLibraryFileName, TunSystem::kLibraryFileName, path.c_str(),
                    libraryPath.empty() ? ", beside the executable" : "");
        reason = "the adapter library " + path + " is not there";
        return false;
    }
    std::string error;
    library = TunSystem::loadLibrary(path, error);
    if (library == nullptr) {
        Logger::log(LogLevel::Error, "WindowsTun::openLibrary: Error loading %s: %s", path.c_str(), error.c_str());
        reason = "the adapter library " + path + " does not load: " + error;
        return false;
    }
    void* found[EntryPointCount] = {};
    for (int i = 0; i < EntryPointCount; ++i) {
        found[i] = TunSystem::lookup(library, kEntryPointNames[i]);
        if (found[i] == nullptr) {
            uint32_t lastError = TunSystem::lastError();
            closeAll();
            TunSystem::setLastError(lastError);
            reason = "the adapter library " + path + " lacks " + kEntryPointNames[i];
            return false;
        }
    }
    std::memcpy(entryPoints, found, sizeof(entryPoints));
    entry<WintunSetLoggerFunc>(SetLogger)(&WindowsTun::wintunLogger);
    Logger::log(LogLevel::Info, "WindowsTun::openLibrary: Opened Wintun library");
    return true;
}

bool WindowsTun::openAdapter() {
    if (adapter != nullptr) {
        return true;
    }
    if (library == nullptr) {
        Logger::log(LogLevel::Error, "WindowsTun::openAdapter: Wintun library not loaded!");
        return false;
    }
    AdapterGuid guidBytes = makeAdapterGuid();
    // A peer decides how often a tunnel makes its adapter anew (a server
    // that hands its client another address at each configuration).
    if (sessionLog.allows(kAdaptersMade, LogLevel::Info))
        Logger::log(LogLevel::Info, "WindowsTun::openAdapter: Adapter GUID: %s", guidToString(guidBytes).c_str());
    WintunGuid guid;
    static_assert(sizeof(guid) == sizeof(guidBytes));
    std::memcpy(&guid, guidBytes.data(), sizeof(guid));

    // The tunnel's number is drawn once: an adapter made anew (a new own
    // address) or tried again after a failure keeps its name, and so does
    // the tunnel of an owner that comes back (a card put back), unless
    // another adapter took its number meanwhile.
    if (adapterNumber == 0)
        adapterNumber = takeAdapterNumber(nameOwner);
    std::wstring adapterName = isServer ? L"ZOK Tunnel Server " : L"ZOK Tunnel Client ";
    adapterName += std::to_wstring(adapterNumber);
    const std::wstring tunnelType = L"ZOK Tunnel Adapter";

    adapter = entry<WintunCreateAdapterFunc>(CreateAdapter)(adapterName.c_str(), tunnelType.c_str(), &guid);
    if (adapter == nullptr) {
        Logger::log(LogLevel::Error, "WindowsTun::openAdapter: Error creating Wintun adapter!");
        return false;
    }
    uint32_t version = entry<WintunGetRunningDriverVersionFunc>(GetRunningDriverVersion)();
    if (sessionLog.alsoShows(kAdaptersMade, LogLevel::Info))
        Logger::log(LogLevel::Info, "WindowsTun::openAdapter: Wintun v%u.%u loaded", (version >> 16) & 0xFF,
                    version & 0xFF);

    UnicastIpAddressRow row;
    IpHelper::initializeUnicastIpAddressEntry(row);
    WintunLuid luid{};
    entry<WintunGetAdapterLUIDFunc>(GetAdapterLUID)(adapter, &luid);
    row.interfaceLuid = luid.Value;
    const std::string systemName = ipHelper.interfaceName(luid.Value);
    if (!systemName.empty())
        interfaceName = systemName;
    row.family = UnicastIpAddressRow::kFamilyInet;
    row.address = ownAddress;
    row.onLinkPrefixLength = maskPrefixLength(getSubnetMask());
    row.dadState = UnicastIpAddressRow::IpDadStatePreferred;
    uint32_t result = ipHelper.createUnicastIpAddressEntry(row);
    if (result != IpHelper::kSuccess && result != IpHelper::kErrorObjectAlreadyExists) {
        Logger::log(LogLevel::Error, "WindowsTun::openAdapter: Failed to set Wintun IP address!");
        closeAdapter();
        return false;
    }
    adapterAddress = ownAddress;
    gone = false;
    if (sessionLog.alsoShows(kAdaptersMade, LogLevel::Info))
        Logger::log(LogLevel::Info, "WindowsTun::openAdapter: Opened Wintun adapter with address %s",
                    getOwnAddress().c_str());
    return true;
}

bool WindowsTun::openSession() {
    if (isOpen()) {
        Logger::log(LogLevel::Warn, "Tunnel is already running!");
        return true;
    }
    // The adapter keeps its address from session to session; when the tunnel
    // has been given another own address since (a new configuration from the
    // server), the adapter is made anew with it.
    // So is one that has gone since it was made.
    if (adapter != nullptr && session == nullptr && (!(adapterAddress == ownAddress) || isGone())) {
        closeAdapter();
    }
    if (adapter == nullptr && !openAdapter()) {
        return false;
    }
    if (session == nullptr) {
        session = entry<WintunStartSessionFunc>(StartSession)(adapter, kRingCapacity);
        if (session == nullptr) {
            // Deleted since it was made (while no session ran).
            if (TunSystem::isAdapterGone(TunSystem::lastError()))
                gone = true;
            Logger::log(LogLevel::Error, "Error creating Wintun session!");
            return false;
        }
        if (sessionLog.allows("adapter sessions opened", LogLevel::Info))
            Logger::log(LogLevel::Info, "WindowsTun::openSession: Opened Wintun session");
    }
    return isOpen();
}

bool WindowsTun::closeSession() {
    if (session != nullptr) {
        entry<WintunEndSessionFunc>(EndSession)(session);
        session = nullptr;
        if (sessionLog.allows("adapter sessions closed", LogLevel::Info))
            Logger::log(LogLevel::Info, "WindowsTun::closeSession: Closed Wintun session");
    }
    return true;
}

bool WindowsTun::remakeAdapter() {
    closeSession();
    closeAdapter();
    // Its number, and so its name, are the tunnel's still.
    return openAdapter();
}

void WindowsTun::closeAdapter() {
    if (adapter != nullptr) {
        entry<WintunCloseAdapterFunc>(CloseAdapter)(adapter);
        adapter = nullptr;
        if (sessionLog.allows("adapters closed", LogLevel::Info))
            Logger::log(LogLevel::Info, "WindowsTun::closeAdapter: Closed Wintun adapter");
    }
}

bool WindowsTun::probeAdapters(bool isServer, std::string& reason, const std::string& libraryPath) {
    reason.clear();
    WindowsTun probe(isServer, libraryPath);
    if (!probe.loadLibrary(reason))
        return false;
    // Quietly: the library's own lines about an adapter that lives a moment
    // would only puzzle.
    entry<WintunSetLoggerFunc>(SetLogger)(nullptr);
    AdapterGuid guidBytes = makeAdapterGuid();
    WintunGuid guid;
    std::memcpy(&guid, guidBytes.data(), sizeof(guid));
    WintunAdapterHandle made =
        entry<WintunCreateAdapterFunc>(CreateAdapter)(L"ZOK Tunnel Probe 1", L"ZOK Tunnel Adapter", &guid);
    const uint32_t error = TunSystem::lastError();
    if (made != nullptr)
        entry<WintunCloseAdapterFunc>(CloseAdapter)(made);
    entry<WintunSetLoggerFunc>(SetLogger)(&WindowsTun::wintunLogger);
    if (made == nullptr) {
        reason = "creating an adapter failed: " + TunSystem::errorText(error) + TunSystem::adapterRightsHint(error);
        return false;
    }
    return true;
}

void WindowsTun::closeAll() {
    closeSession();
    closeAdapter();
    if (library != nullptr) {
        TunSystem::freeLibrary(library);
        library = nullptr;
        Logger::log(LogLevel::Info, "WindowsTun::closeLibrary: Closed Wintun library");
    }
}

bool WindowsTun::isOpen() { return adapter != nullptr && session != nullptr; }

bool WindowsTun::isRecvReady() { return isOpen(); }

int WindowsTun::getDescriptor() {
    return session != nullptr ? entry<WintunGetReadWaitEventFunc>(GetReadWaitEvent)(session) : -1;
}

bool WindowsTun::isSendReady() { return isOpen(); }

ZOKResult WindowsTun::receivePacket(const uint8_t*& packet, size_t& length) {
    if (adapter == nullptr || session == nullptr) {
        Logger::log(LogLevel::Error, "WindowsTun::recvMsg: Wintun adapter or session not configured!");
        return ZOKResult::Null;
    }
    uint32_t size = 0;
    uint8_t* taken = entry<WintunReceivePacketFunc>(ReceivePacket)(session, &size);
    if (taken == nullptr) {
        // Gone, the session's descriptor stays readable: not "nothing waits".
        if (TunSystem::isAdapterGone(TunSystem::lastError())) {
            gone = true;
            return ZOKResult::NotFound;
        }
        return ZOKResult::Null;
    }
    auto release = entry<WintunReleaseReceivePacketFunc>(ReleaseReceivePacket);
    if (size == 0) {
        // Nothing was received: the manager must not take it for a message.
        Logger::log(LogLevel::Trace, "WindowsTun::recvMsg: Packet size is zero!");
        release(session, taken);
        return ZOKResult::Null;
    }
    Logger::log(LogLevel::Trace, "WindowsTun::recvMsg: Read packet %d bytes", static_cast<int>(size));
    if (size <= Message::kMaxPayload && isIPv4Packet(taken, size)) {
        // Handed out as it lies in the library's ring, until releasePacket.
        packet = taken;
        length = size;
        return ZOKResult::Ok;
    }
    if (size > Message::kMaxPayload) {
        Logger::log(LogLevel::Warn, "WindowsTun::recvMsg: Dropping packet of %u bytes, more than a message carries",
                    size);
    } else if (isIPv6Packet(taken, size)) {
        Logger::log(LogLevel::Trace, "WindowsTun::recvMsg: Ignoring IPv6 packet");
    } else {
        Logger::log(LogLevel::Trace, "WindowsTun::recvMsg: Ignoring a Non-IPv4 packet:");
    }
    release(session, taken);
    Logger::log(LogLevel::Trace, "WindowsTun::recvMsg: Recv packet %d bytes", static_cast<int>(size));
    return ZOKResult::NotImplemented;
}

void WindowsTun::releasePacket(const uint8_t* packet) {
    if (session == nullptr || packet == nullptr) {
        return;
    }
    entry<WintunReleaseReceivePacketFunc>(ReleaseReceivePacket)(session, packet);
}

ZOKResult WindowsTun::recvMsg(MessagePtr& out) {
    const uint8_t* packet = nullptr;
    size_t size = 0;
    ZOKResult result = receivePacket(packet, size);
    if (result != ZOKResult::Ok) {
        return result;
    }
    out = makeMessage(MessageKey::IP, size, packet);
    result = out ? ZOKResult::Ok : ZOKResult::OutOfMemory;
    releasePacket(packet);
    Logger::log(LogLevel::Trace, "WindowsTun::recvMsg: Recv packet %d bytes", static_cast<int>(size));
    return result;
}

ZOKResult WindowsTun::sendMsg(const MessagePtr& message) {
    if (adapter == nullptr || session == nullptr) {
        Logger::log(LogLevel::Error, "WindowsTun::sendMsg: Wintun adapter or session not configured!");
        return ZOKResult::Null;
    }
    if (!message) {
        Logger::log(LogLevel::Error, "WindowsTun::sendMsg: Message is NULL!");
        return ZOKResult::Null;
    }
    return sendPacket(message->getPayload(), message->getPayloadLength());
}

ZOKResult WindowsTun::sendPacket(const uint8_t* payload, size_t length) {
    // Read once: the run loop changes the session only after it has taken
    // the adapter back from another thread that sends.
    WintunSessionHandle current = session;
    if (adapter == nullptr || current == nullptr) {
        Logger::log(LogLevel::Error, "WindowsTun::sendMsg: Wintun adapter or session not configured!");
        return ZOKResult::Null;
    }
    if (length == 0) {
        return ZOKResult::Ok;
    }
    if (!isIPv4Packet(payload, length)) {
        Logger::log(LogLevel::Trace, isIPv6Packet(payload, length)
                                         ? "WindowsTun::sendMsg: Ignoring IPv6 packet"
                                         : "WindowsTun::sendMsg: Ignoring a Non-IPv4 packet:");
        return ZOKResult::NotImplemented;
    }
    // Each packet the peer sends meanwhile would fail alike: no line (the
    // tunnel says once that the adapter is gone).
    if (isGone())
        return ZOKResult::NotFound;
    uint8_t* packet = entry<WintunAllocateSendPacketFunc>(AllocateSendPacket)(current, static_cast<uint32_t>(length));
    if (packet == nullptr) {
        const uint32_t error = TunSystem::lastError();
        if (TunSystem::isAdapterGone(error)) {
            gone = true;
            return ZOKResult::NotFound;
        }
        if (TunSystem::isBufferOverflow(error)) {
            Logger::log(LogLevel::Error, "WindowsTun::sendMsg: Buffer overflow in WintunAllocateSendPacket!");
            return ZOKResult::OutOfBounds;
        }
        Logger::log(LogLevel::Error, "WindowsTun::sendMsg: WintunAllocateSendPacket failed!");
        return ZOKResult::Null;
    }
    std::memcpy(packet, payload, length);
    entry<WintunSendPacketFunc>(SendPacket)(current, packet);
    Logger::log(LogLevel::Trace, "WindowsTun::sendMsg: Sent packet %d bytes", static_cast<int>(length));
    return ZOKResult::Ok;
}

std::wstring WindowsTun::formatWintunLogLine(int level, uint64_t timestamp, const wchar_t* message) {
    static constexpr wchar_t kLetters[] = {L'+', L'-', L'!'};
    if (level < 0 || level > 2) {
        return {};
    }
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    auto sinceFileEpoch = timestamp > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(timestamp);
    std::chrono::sys_time<Ticks> time{Ticks{sinceFileEpoch - kUnixEpochAsFileTime}};
    auto day = std::chrono::floor<std::chrono::days>(time);
    std::chrono::year_month_day date{day};
    // Seconds to four decimals: the fraction in units of 100 microseconds.
    using TenThousandths = std::chrono::duration<int64_t, std::ratio<1, 10000>>;
    std::chrono::hh_mm_ss clock{std::chrono::floor<TenThousandths>(time - day)};
    std::wstring text(message != nullptr ? message : L"");
    std::vector<wchar_t> line(text.size() + 64);
    int written = std::swprintf(
        line.data(), line.size(), L"%04u-%02u-%02u %02u:%02u:%02u.%04u [%lc] %ls\n",
        static_cast<unsigned>(static_cast<int>(date.year())), static_cast<unsigned>(date.month()),
        static_cast<unsigned>(date.day()), static_cast<unsigned>(clock.hours().count()),
        static_cast<unsigned>(clock.minutes().count()), static_cast<unsigned>(clock.seconds().count()),
        static_cast<unsigned>(clock.subseconds().count()), static_cast<wint_t>(kLetters[level]), text.c_str());
    return written < 0 ? std::wstring() : std::wstring(line.data(), static_cast<size_t>(written));
}

void WindowsTun::wintunLogger(WintunLoggerLevel level, uint64_t timestamp, const wchar_t* message) {
    if (Logger::getLevel() == LogLevel::Off)
        return;
    std::wstring line = formatWintunLogLine(static_cast<int>(level), timestamp, message);
    if (!line.empty()) {
        const std::string text = ZOKString::FromWString(message != nullptr ? message : L"");
        const size_t first = text.find(' ');
        const size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
        static constexpr LogLevel kLevels[] = {LogLevel::Info, LogLevel::Warn, LogLevel::Error};
        if (!libraryLog().allows("lines \"" + text.substr(0, second) + "\"", kLevels[static_cast<int>(level)]))
            return;
        // As UTF-8 bytes: a wide write would fix the stream's orientation and
        // silence the daemon's narrow writes to it.
        std::fputs(ZOKString::FromWString(line).c_str(), stderr);
    }
}
