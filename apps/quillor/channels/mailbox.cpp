/*
 * Moves frames between Message objects, or a caller's buffer, and the card's FIFOs. Receiving has
 * two steps: recvHeader takes the 4-byte header, FrameCodec judges it, and recvPayload then
 * fetches the length it names; recvMsg and waitFrame differ in where the bytes go and whether they
 * wait for a header. sendMsg pushes header and payload as one run. Each direction uses its
 * transfer hook if set, else single words with a look at Status before each. A frame that breaks
 * off part-way goes through outOfStep, so that the next read starts at a header again.
 */
#include "mailbox.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "frame_codec.h"
#include "logger.h"
#include "steady_clock.h"

using enum ZOKResult;

namespace {

constexpr uint32_t kAll = 0xFFFFFFFF;

// Per-frame trace lines only when they are written.
bool tracing() { return Logger::getLevel() == LogLevel::Trace; }

// Divides as integers before the conversion, so the result is whole milliseconds: 1999999 ns gives
// 1.0.
double elapsedMs(int64_t startNs) { return double((SteadyClock::nowNs() - startNs) / 1000000); }

}  // namespace

Mailbox::Mailbox(ReadRegisterHook read, WriteRegisterHook write, TransferHook send, TransferHook recv)
    : readHook(std::move(read)), writeHook(std::move(write)), sendHook(std::move(send)), recvHook(std::move(recv)) {}

// Only stores the values; no register is touched, and the answer is true in every case.
bool Mailbox::init(uint32_t baseAddress, uint32_t timeout, uint32_t delay) {
    base = baseAddress;
    timeoutMs = timeout;
    delayUs = delay;
    return true;
}

// Without a read hook the status is 0, which reads as neither empty nor full.
bool Mailbox::readStatus(uint32_t& status) {
    status = 0;
    return !readHook || readHook(base + kStatus, status, kAll, 0);
}

// With a delay of 0 this returns at once, and the word loops then poll without a rest until their
// deadline.
void Mailbox::pause() const {
    if (delayUs != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
}

bool Mailbox::isRecvReady() {
    if (!readHook)
        return true;
    uint32_t status = 0;
    readStatus(status);
    // The bit means empty, so ready is its absence: status 1 gives false, status 2 (send FIFO
    // full) gives true.
    return (status & kRecvEmpty) == 0;
}

bool Mailbox::isSendReady() {
    if (!readHook)
        return true;
    uint32_t status = 0;
    readStatus(status);
    return (status & kSendFull) == 0;
}

bool Mailbox::clearFifo() {
    // The limiter holds back only the log line; the clear below is written at every call.
    if (clearLog.allows("FIFO clears", LogLevel::Info))
        Logger::log(LogLevel::Info, "Mailbox FIFO cleared!");
    return writeHook && writeHook(base + kControl, kControlClear, kAll, 0);
}

bool Mailbox::writeControl(uint32_t value) { return writeHook && writeHook(base + kControl, value, kAll, 0); }

bool Mailbox::writeWrDataReg(uint32_t word) { return writeHook && writeHook(base + kWrData, word, kAll, 0); }

// Looks at Status before RdData, so an empty FIFO costs one register read and leaves word
// unchanged. The pause on that path paces callers that loop on TryAgain.
ZOKResult Mailbox::readRdDataReg(uint32_t& word) {
    uint32_t status = 0;
    if (readHook)
        readHook(base + kStatus, status, kAll, 0);
    if (status & kRecvEmpty) {
        pause();
        return TryAgain;
    }
    // Reached without a read hook because status then stayed 0, which does not count as empty.
    if (!readHook)
        return HardwareError;
    return readHook(base + kRdData, word, kAll, 0) ? Ok : HardwareError;
}

ZOKResult Mailbox::outOfStep(ZOKResult result) {
    // The far side decides how often.
    if (clearLog.allows("frames broken off", LogLevel::Warn))
        Logger::log(LogLevel::Warn, "Mailbox: a frame broke off (%s); clearing both FIFOs",
                    ZOKResultToString(result).c_str());
    // Words left from the broken frame would otherwise be taken for the next header. The result is
    // passed through so that callers can clear and return in one statement.
    clearFifo();
    return result;
}

// With wait false this is a single look; with wait true it lasts up to waitMs, and a wait that
// brings nothing answers TryAgain on both paths.
ZOKResult Mailbox::recvHeader(uint32_t& header, bool wait, uint32_t waitMs) {
    if (recvHook) {
        // Status is looked at first so that an empty FIFO does not start a transfer that would
        // block for the whole time-out.
        if (!wait && !isRecvReady()) {
            pause();
            return TryAgain;
        }
        // A header transfer is whole or nothing: one that timed out took nothing.
        const ZOKResult r = recvHook(&header, 4, wait ? waitMs : timeoutMs, delayUs);
        return wait && r == TimedOut ? TryAgain : r;
    }
    if (!wait)
        return readRdDataReg(header);
    // Widened before multiplying: 5000 ms is 5000000000 ns, more than 32 bits hold.
    const int64_t end = SteadyClock::nowNs() + int64_t(waitMs) * 1000000;
    for (;;) {
        const ZOKResult r = readRdDataReg(header);
        // The clock is checked after the read, so even a waitMs of 0 gets one look at the FIFO.
        if (r != TryAgain || SteadyClock::nowNs() >= end)
            return r;
        std::this_thread::sleep_for(std::chrono::microseconds(kWaitPollUs));
    }
}

ZOKResult Mailbox::recvMsg(MessagePtr& out) {
    out.reset();
    uint32_t header = 0;
    ZOKResult r = recvHeader(header, false, 0);
    if (r != Ok)
        return headerFailure(r);
    const FrameCodec::Header h = FrameCodec::fromWord(header);
    // The words of a frame no message can hold are still in the FIFO.
    r = FrameCodec::begin(h, out, "Mailbox::recvMsg");
    if (r != Ok)
        return outOfStep(r);
    r = recvPayload(h, out->getPayload());
    // The message was set up from the header alone; dropping it keeps a half-filled one from the
    // caller.
    if (r != Ok)
        out.reset();
    return r;
}

ZOKResult Mailbox::waitFrame(uint8_t* frame, size_t& size, uint32_t waitMs) {
    size = 0;
    uint32_t header = 0;
    ZOKResult r = recvHeader(header, true, waitMs);
    if (r != Ok)
        return headerFailure(r);
    const FrameCodec::Header h = FrameCodec::fromWord(header);
    // Has to come before any write to frame, since h.length decides how many bytes recvPayload
    // stores there.
    r = FrameCodec::checkHeader(h, "Mailbox::recvMsg");
    if (r != Ok)
        return outOfStep(r);
    std::memcpy(frame, &header, Message::kHeaderSize);
    r = recvPayload(h, frame + Message::kHeaderSize);
    // size stays 0 on every failure, although frame may by then hold the header and part of the
    // payload.
    if (r == Ok)
        size = h.frameSize();
    return r;
}

ZOKResult Mailbox::headerFailure(ZOKResult r) {
    // An empty FIFO is no error: the owner polls again.
    if (r != TryAgain)
        Logger::log(LogLevel::Error, "Mailbox::sendMsg: Error reading Message header! res=%s",
                    ZOKResultToString(r).c_str());
    return r;
}

// Expects the header to be taken from the FIFO already, so a time-out in here clears the FIFOs
// even if no payload byte came. A length of 0 skips both paths and answers Ok.
ZOKResult Mailbox::recvPayload(const FrameCodec::Header& h, uint8_t* payload) {
    if (tracing())
        Logger::log(LogLevel::Trace, "Mailbox::recvMsg: key=%s len=%d", messageKeyToString(h.key).c_str(), h.length);
    const uint32_t length = h.length;
    uint32_t received = 0;
    if (length > 0 && recvHook) {
        const ZOKResult r = recvHook(payload, length, timeoutMs, delayUs);
        if (r != Ok) {
            Logger::log(LogLevel::Error, "Mailbox::sendMsg: Error reading Message data! res=%s",
                        ZOKResultToString(r).c_str());
            // The header is gone and the payload still waits: a time-out here is inside the frame.
            return outOfStep(r == TimedOut ? IoError : r);
        }
        received = length;
    } else if (length > 0) {
        const int64_t start = SteadyClock::nowNs();
        // One deadline for the whole payload, not one per word, so a slow trickle of words cannot
        // stretch the call.
        const int64_t deadline = start + int64_t(timeoutMs) * 1000000;
        uint32_t position = 0;
        while (received < length) {
            if (SteadyClock::nowNs() >= deadline) {
                if (received > 0)
                    Logger::log(LogLevel::Warn,
                                "Mailbox::recvMsg: Timed out after receiving %u bytes (elapsed=%f, timeout=%u)",
                                received, elapsedMs(start), timeoutMs);
                else
                    Logger::log(LogLevel::Warn,
                                "Mailbox::recvMsg: Timed out before receiving message (elapsed=%f, timeout=%u)",
                                elapsedMs(start), timeoutMs);
                return outOfStep(IoError);
            }
            uint32_t word = 0;
            const ZOKResult r = readRdDataReg(word);
            if (r == TryAgain) {
                Logger::log(LogLevel::Debug, "Mailbox::recvMsg: readRdDataReg try again...");
                continue;
            }
            if (r != Ok) {
                Logger::log(LogLevel::Error, "Mailbox::recvMsg: Error in recvMsg!");
                return outOfStep(r);
            }
            // position moves by whole words, while received adds what putWord returns. With length
            // 6, the second word goes to position 4 with room for only 2 bytes, so its padding
            // must not land behind the payload.
            received += static_cast<uint32_t>(FrameCodec::putWord(payload + position, length - position, word));
            position += 4;
        }
    }
    if (tracing())
        Logger::log(LogLevel::Trace, "Mailbox::recvMsg: recv bytes %u/%u", received, length);
    return received == length ? Ok : InvalidSize;
}

ZOKResult Mailbox::sendMsg(const MessagePtr& message) {
    if (!message) {
        Logger::log(LogLevel::Error, "Mailbox::sendMsg: MessagePtr is null!");
        return Null;
    }
    const uint8_t* frame = message->getBuffer();
    if (frame == nullptr) {
        Logger::log(LogLevel::Error, "Mailbox::sendMsg: Message buffer is null!");
        return Null;
    }
    const uint32_t size = message->getSize();
    if (tracing())
        Logger::log(LogLevel::Trace, "Mailbox::sendMsg: key=%s len=%u", messageKeyToString(message->getKey()).c_str(),
                    size);
    uint32_t sent = 0;
    if (sendHook) {
        // A transfer is whole or nothing, so a time-out leaves the FIFO in step.
        const ZOKResult r = sendHook(const_cast<uint8_t*>(frame), size, timeoutMs, delayUs);
        if (r != Ok) {
            Logger::log(LogLevel::Error, "Mailbox::sendMsg: Error calling SendAddressImpl! res=%s",
                        ZOKResultToString(r).c_str());
            return r;
        }
        sent = size;
    } else {
        const int64_t start = SteadyClock::nowNs();
        const int64_t deadline = start + int64_t(timeoutMs) * 1000000;
        for (size_t index = 0; sent < size;) {
            // Checked before every word, so the deadline covers the whole frame and also ends the
            // wait for a FIFO that stays full.
            if (SteadyClock::nowNs() > deadline) {
                // Once a word is in the FIFO the far side has part of a frame, so both FIFOs are
                // cleared and IoError tells the owner. With nothing sent the stream is still in
                // step, and a plain TimedOut without a clear is enough.
                if (sent > 0) {
                    Logger::log(LogLevel::Warn,
                                "Mailbox::sendMsg: Timed out after sending %u bytes (elapsed=%f, timeout=%u)", sent,
                                elapsedMs(start), timeoutMs);
                    return outOfStep(IoError);
                }
                Logger::log(LogLevel::Warn,
                            "Mailbox::sendMsg: Timed out before sending message (elapsed=%f, timeout=%u)",
                            elapsedMs(start), timeoutMs);
                return TimedOut;
            }
            uint32_t status = 0;
            // Without a read hook status stays 0 and the words are written without waiting for
            // room.
            if (readHook)
                readHook(base + kStatus, status, kAll, 0);
            if (status & kSendFull) {
                pause();
                Logger::log(LogLevel::Debug, "Mailbox::sendMsg: writeWrDataReg try again...");
                continue;
            }
            if (!writeWrDataReg(FrameCodec::wordAt(frame, size, index))) {
                Logger::log(LogLevel::Error, "Mailbox::sendMsg: Error in writeWrDataReg!");
                // The same split as for the time-out: the FIFOs are cleared only if part of the
                // frame has gone out.
                return sent > 0 ? outOfStep(HardwareError) : HardwareError;
            }
            ++index;
            // Counts whole words, so it can pass size: a frame of 6 bytes takes two words and ends
            // with sent at 8. The loop therefore tests for less than size, not for equality.
            sent += 4;
        }
    }
    if (tracing())
        Logger::log(LogLevel::Trace, "Mailbox::sendMsg: key=%s len=%u | sent %u/%u bytes",
                    messageKeyToString(message->getKey()).c_str(), size, sent, size);
    return Ok;
}

// Hands back the hook's result as it is, with no log and no clear. A caller that finds itself
// inside a frame after a failure uses breakOff.
ZOKResult Mailbox::recvBlock(void* data, uint32_t length, uint32_t waitMs) {
    return recvHook ? recvHook(data, length, waitMs, delayUs) : NotConfigured;
}

ZOKResult Mailbox::sendBlock(const void* data, uint32_t length, uint32_t waitMs) {
    return sendHook ? sendHook(const_cast<void*>(data), length, waitMs, delayUs) : NotConfigured;
}
