// For tests: the receiving end of a service manager's notify socket, a
// datagram socket bound at a path of the test's own. Not thread-safe.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

class NotifySocketListener {
public:
    explicit NotifySocketListener(const std::string& path) : socketPath(path) {
        fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (fd < 0 || path.size() >= sizeof address.sun_path)
            return;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~NotifySocketListener() {
        if (fd >= 0)
            ::close(fd);
    }
    NotifySocketListener(const NotifySocketListener&) = delete;
    NotifySocketListener& operator=(const NotifySocketListener&) = delete;

    bool isBound() const { return fd >= 0; }
    const std::string& path() const { return socketPath; }

    // The next datagram, or nothing when none arrives within timeoutMs.
    std::optional<std::string> receive(int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (fd < 0 || ::poll(&p, 1, timeoutMs) != 1)
            return std::nullopt;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0)
            return std::nullopt;
        return std::string(buffer, static_cast<size_t>(n));
    }

private:
    std::string socketPath;
    int fd = -1;
};
