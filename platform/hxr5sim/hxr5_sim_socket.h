// HXR5SimSocket: the IPv4 TCP connection the mailbox bridge carries frames
// over: listen and accept, connect, and whole sends and receives that wait
// for the connection or the caller's stop, and give up when the stop is
// raised. Linux code in linux/. Move-only; one thread sends while another
// receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hxr5_sim_cancel.h"

class HXR5SimSocket {
public:
    HXR5SimSocket() = default;
    ~HXR5SimSocket();
    HXR5SimSocket(HXR5SimSocket&& other) noexcept;
    HXR5SimSocket& operator=(HXR5SimSocket&& other) noexcept;
    HXR5SimSocket(const HXR5SimSocket&) = delete;
    HXR5SimSocket& operator=(const HXR5SimSocket&) = delete;

    // host: dotted IPv4 (empty: every address); port 0 takes a free one. 0 or an error number.
    static int Listen(const std::string& host, uint16_t port, HXR5SimSocket& out);
    static int Connect(const std::string& host, uint16_t port, uint32_t timeoutMs, HXR5SimSocket& out);
    // ETIMEDOUT when nobody connected within the time, or the stop (may be
    // null) was raised meanwhile.
    int Accept(uint32_t timeoutMs, HXR5SimSocket& out, const HXR5SimCancel* stop = nullptr);
    uint16_t LocalPort() const;

    // 0, ECONNRESET (the peer closed), EINTR (stop raised) or another error number.
    int SendAll(const void* bytes, size_t count, const HXR5SimCancel& stop);
    int ReceiveAll(void* bytes, size_t count, const HXR5SimCancel& stop);
    // What has arrived, at least one byte and at most `most`, into `got`; errors as ReceiveAll.
    int ReceiveSome(void* bytes, size_t most, size_t& got, const HXR5SimCancel& stop);
    // Ends both directions; a thread blocked in a receive returns.
    void Shutdown();
    bool IsOpen() const { return fd >= 0; }

private:
    explicit HXR5SimSocket(int descriptor) : fd(descriptor) {}
    int fd = -1;
};
