#include "tun_log.h"

#include <atomic>
#include <chrono>
#include <cstring>

namespace {

std::atomic<WintunLoggerCallback> loggerCallback{nullptr};

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

}  // namespace

void TunLog::setCallback(WintunLoggerCallback callback) { loggerCallback.store(callback); }

void TunLog::write(WintunLoggerLevel level, const std::wstring& message) {
    WintunLoggerCallback callback = loggerCallback.load();
    if (callback != nullptr) {
        callback(level, fileTimeNow(), message.c_str());
    }
}

void TunLog::writeError(const std::wstring& message, int error) {
    char buffer[128];
    // GNU strerror_r returns the text, which may or may not be buffer.
    const char* text = strerror_r(error, buffer, sizeof(buffer));
    write(WINTUN_LOG_ERR, message + L": " + widen(text));
}

uint64_t TunLog::fileTimeNow() {
    auto sinceUnixEpoch =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    return kUnixEpochAsFileTime + static_cast<uint64_t>(sinceUnixEpoch.count() / 100);
}

std::wstring TunLog::widen(const std::string& text) {
    // Interface names and system error texts are ASCII.
    return std::wstring(text.begin(), text.end());
}
