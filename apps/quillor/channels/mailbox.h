// Mailbox: moves whole tunnel frames through a card's mailbox, a pair of
// FIFOs of 32-bit words behind four registers (WrData, RdData, Status,
// Control at byte offsets 0, 8, 16 and 44 from its base). It reaches the card
// only through the hooks its owner installs: with the two transfer hooks a
// frame goes in one driver transfer (a receive in two: header, payload);
// with only the register hooks it goes word by word, polling Status before
// every word, each frame bounded by the time-out.
// A frame that stops half-way (a time-out inside it) or a header that no
// frame can have leaves the FIFOs out of step: both are cleared and the
// call answers IoError or InvalidSize, on which the owner restarts the
// tunnel. Configure it once, before use; afterwards one thread may send and
// another receive (the hooks must allow that), but no two threads receive,
// nor two send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "frame_codec.h"
#include "log_limiter.h"
#include "message.h"
#include "zok_result.h"

class Mailbox {
public:
    using ReadRegisterHook = std::function<bool(uint32_t address, uint32_t& value, uint32_t mask, uint32_t shift)>;
    using WriteRegisterHook =
        std::function<bool(uint32_t address, const uint32_t& value, uint32_t mask, uint32_t shift)>;
    // One block of `length` bytes: Ok, TimedOut when nothing moved within
    // the time-out (ms), or another failure.
    using TransferHook = std::function<ZOKResult(void* data, uint32_t length, uint32_t timeoutMs, uint32_t delayUs)>;

    // Register byte offsets from the base.
    static constexpr uint32_t kWrData = 0;
    static constexpr uint32_t kRdData = 8;
    static constexpr uint32_t kStatus = 16;
    static constexpr uint32_t kControl = 44;
    // Status bits.
    static constexpr uint32_t kRecvEmpty = 1u << 0;
    static constexpr uint32_t kSendFull = 1u << 1;
    // Control values.
    static constexpr uint32_t kControlSendTimeout = 1;
    static constexpr uint32_t kControlRecvTimeout = 2;
    static constexpr uint32_t kControlClear = 3;
    // Defaults until init.
    static constexpr uint32_t kDefaultTimeoutMs = 250;
    static constexpr uint32_t kDefaultDelayUs = 0;
    // Pause between Status polls of waitFrame on the word path, microseconds.
    static constexpr uint32_t kWaitPollUs = 100;

    Mailbox(ReadRegisterHook read = {}, WriteRegisterHook write = {}, TransferHook send = {}, TransferHook recv = {});

    // Base byte address of the registers, time-out per frame (ms), delay
    // before the next poll of a FIFO that is empty or full (µs).
    bool init(uint32_t base, uint32_t timeoutMs, uint32_t delayUs);
    void setReadRegisterHook(ReadRegisterHook hook) { readHook = std::move(hook); }
    void setWriteRegisterHook(WriteRegisterHook hook) { writeHook = std::move(hook); }
    void setSendHook(TransferHook hook) { sendHook = std::move(hook); }
    void setRecvHook(TransferHook hook) { recvHook = std::move(hook); }
    bool hasTransferHooks() const { return sendHook && recvHook; }

    // Without a read hook both are true.
    bool isRecvReady();
    bool isSendReady();
    // Clears both FIFOs (Control 3); false without a write hook.
    bool clearFifo();
    // Writes 1 (send) or 2 (receive) to Control after a time-out.
    bool writeControl(uint32_t value);
    // One word of the receive FIFO: TryAgain while it is empty.
    ZOKResult readRdDataReg(uint32_t& word);
    bool writeWrDataReg(uint32_t word);

    // One frame in: TryAgain while none has begun to arrive.
    ZOKResult recvMsg(MessagePtr& out);
    // One frame, header and payload, into `frame` (room for the largest
    // frame), its size into `size`; a frame that has not begun is waited for
    // up to waitMs (in the driver's transfer, or by polling Status), TryAgain
    // when none came.
    ZOKResult waitFrame(uint8_t* frame, size_t& size, uint32_t waitMs);
    // One frame out; a full send FIFO is waited out within the time-out.
    ZOKResult sendMsg(const MessagePtr& message);
    // With the transfer hooks: one block of `length` bytes in or out, whole
    // or nothing, within timeoutMs (0: one look). Ok, TimedOut, or the
    // hook's failure; NotConfigured without the hook.
    ZOKResult recvBlock(void* data, uint32_t length, uint32_t timeoutMs);
    ZOKResult sendBlock(const void* data, uint32_t length, uint32_t timeoutMs);
    // The receive side lost its place in the stream (a frame broke off, a
    // header no frame can have): clears both FIFOs and answers `result`.
    ZOKResult breakOff(ZOKResult result) { return outOfStep(result); }
    // A header transfer that failed, logged (TryAgain is no failure).
    ZOKResult headerFailed(ZOKResult result) { return headerFailure(result); }

    // The counts of clears and broken-off frames held back: written once
    // their period is over (flushLog), due in logDueMs milliseconds (-1:
    // none), the rest when the mailbox goes.
    void flushLog() { clearLog.flush(); }
    int64_t logDueMs() const { return clearLog.msUntilDue(); }
    ~Mailbox() { clearLog.flushAll(); }

    uint32_t getBase() const { return base; }
    uint32_t getTimeoutMs() const { return timeoutMs; }
    uint32_t getDelayUs() const { return delayUs; }

private:
    bool readStatus(uint32_t& status);
    void pause() const;
    ZOKResult recvHeader(uint32_t& header, bool wait, uint32_t waitMs);
    ZOKResult headerFailure(ZOKResult r);
    ZOKResult recvPayload(const FrameCodec::Header& header, uint8_t* payload);
    // The FIFOs are out of step: clear them and answer `result`.
    ZOKResult outOfStep(ZOKResult result);

    ReadRegisterHook readHook;
    WriteRegisterHook writeHook;
    TransferHook sendHook;
    TransferHook recvHook;
    uint32_t base = 0;
    uint32_t timeoutMs = kDefaultTimeoutMs;
    uint32_t delayUs = kDefaultDelayUs;
    // The far side can make the tunnel clear its FIFOs again and again.
    LogLimiter clearLog{"Mailbox: "};
};
