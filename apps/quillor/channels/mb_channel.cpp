#include "mb_channel.h"

#include <algorithm>
#include <cstdio>

#include "hxr5_mailbox_message.h"
#include "logger.h"
#include "steady_clock.h"
#include "zok_log_text.h"
#include "zok_process.h"

MBChannel::MBChannel(const QuillorSettings& settings, CardEntryPtr card) : ChannelIF(settings), card(std::move(card)) {}

MBChannel::~MBChannel() {
    // The receiver uses the mailbox and its hooks; it goes first. Its thread
    // asks through transfer() whether the receiver stops: stopped (and
    // joined) before the pointer to it is cleared.
    if (receiver)
        receiver->stop();
    receiver.reset();
    releaseCard();
}

bool MBChannel::claimCard(CardEntry& device) {
    if (device.acquireMailboxLock()) {
        const uint32_t pid = ZOKProcess::GetPid();
        device.writeVirtualData(kHolderTag, &pid, sizeof(pid));
        holdsLock = true;
        return true;
    }
    uint32_t holder = 0;
    if (!device.readVirtualData(kHolderTag, &holder, sizeof(holder)))
        holder = 0;
    const std::string who = holder != 0 ? "process " + std::to_string(holder) : "another process";
    Logger::log(LogLevel::Error,
                "[%s] the card is in use by %s, which holds its mailbox lock; this tunnel leaves it alone",
                ZOKLogText::Escape(name).c_str(), who.c_str());
    return false;
}

void MBChannel::releaseCard() {
    if (!holdsLock)
        return;
    holdsLock = false;
    if (card && card->hasCard()) {
        const uint32_t none = 0;
        card->writeVirtualData(kHolderTag, &none, sizeof(none));
        card->releaseMailboxLock();
    }
}

bool MBChannel::initServer() {
    if (!card || !card->hasCard())
        return false;
    if (settings.mailboxOffset == 0) {
        std::printf("MBChannel::initServer: bad offset: %x\n", settings.mailboxOffset);
        std::fflush(stdout);
        return false;
    }
    name = card->getModelName();
    const std::string serial = card->getSerialNumber();
    if (!serial.empty())
        name += " " + serial;
    // One daemon or bridge per card: the mailbox lock says who has it, and a
    // second one touches none of the mailbox's registers.
    if (!holdsLock && !claimCard(*card))
        return false;
    if (!mailbox.init(settings.mailboxOffset, settings.mailboxTimeoutMs, 0)) {
        std::printf("MBChannel::initServer: can't init _mb\n");
        return false;
    }
    Logger::log(LogLevel::Info, "HXR5 Mailbox Offset: 0x%x", settings.mailboxOffset);
    // The hooks reach the card object through the entry at every call.
    mailbox.setReadRegisterHook([this](uint32_t address, uint32_t& value, uint32_t mask, uint32_t shift) {
        return card->readRegister(address >> 2, value, mask, shift);
    });
    mailbox.setWriteRegisterHook([this](uint32_t address, const uint32_t& value, uint32_t mask, uint32_t shift) {
        return card->writeRegister(address >> 2, value, mask, shift);
    });
    Logger::log(LogLevel::Debug, "Using SendAddressImpl in Mailbox!");
    mailbox.setSendHook([this](void* data, uint32_t length, uint32_t timeoutMs, uint32_t delayUs) {
        return transfer(data, length, timeoutMs, delayUs, HXR5MailboxMessage::kDirectionSend);
    });
    Logger::log(LogLevel::Debug, "Using RecvAddressImpl in Mailbox!");
    mailbox.setRecvHook([this](void* data, uint32_t length, uint32_t timeoutMs, uint32_t delayUs) {
        return transfer(data, length, timeoutMs, delayUs, HXR5MailboxMessage::kDirectionReceive);
    });
    receiver = std::make_unique<MailboxReceiver>(mailbox);
    return true;
}

bool MBChannel::initClient() {
    Logger::log(LogLevel::Info, "MBChannel::initClient: Mailbox offset: 0x%x", settings.mailboxOffset);
    Logger::log(LogLevel::Info, "MBChannel::initClient: Successfully initialized Client Channel");
    return true;
}

ZOKResult MBChannel::transfer(void* data, uint32_t length, uint32_t timeoutMs, uint32_t delayUs, uint32_t direction) {
    const bool sending = direction == HXR5MailboxMessage::kDirectionSend;
    const char* who = sending ? "SendAddressImpl" : "RecvAddressImpl";
    if (!card || !card->hasCard())
        return ZOKResult::Null;
    // The driver counts the time-out in units of 100 ns.
    const uint32_t timeout = std::min<uint64_t>(uint64_t(timeoutMs) * 10000, 0xFFFFFFFFu);
    uint32_t status = 0;
    if (!card->mailTransfer(data, length, direction, delayUs, timeout, status)) {
        // The receiver's stop ends the transfer it waits in: no failure of the card.
        if (!sending && receiver && receiver->isStopping())
            return ZOKResult::TryAgain;
        // A receive that does not wait is the receiver's look past the frame
        // in hand; one the card refuses (more words than its FIFO holds)
        // makes it look for less, and the transfer that follows answers
        // for the card.
        if (!sending && timeoutMs == 0)
            return ZOKResult::Error;
        Logger::log(LogLevel::Error, "%s: Error 1", who);
        bool damaged = false;
        const std::string why = card->lastFailure(damaged);
        if (damaged)
            Logger::log(LogLevel::Error, "%s: the card object of HXR5 card %s is damaged: %s", who,
                        card->getId().c_str(), why.c_str());
        else if (!why.empty())
            Logger::log(LogLevel::Error, "%s: the card call failed: %s", who, why.c_str());
        return ZOKResult::Error;
    }
    if (status == HXR5MailboxMessage::kStatusDone)
        return ZOKResult::Ok;
    if (status == HXR5MailboxMessage::kStatusTimedOut) {
        // A receive waited for by the receiver times out whenever the far side is quiet.
        if (sending)
            Logger::log(LogLevel::Warn, "%s: Timeout", who);
        return ZOKResult::TimedOut;
    }
    Logger::log(LogLevel::Error, "%s: Error 2", who);
    return ZOKResult::Error;
}

bool MBChannel::connect() {
    // Every (re)start begins with both FIFOs empty, and no frame of before
    // still queued.
    if (receiver)
        receiver->stop();
    pending.clear();
    // Without its receiver the tunnel waits, as a server waits for its
    // client: not connected, and the card left alone until the next try.
    if (receiver && receiverWaits && SteadyClock::nowNs() < receiverRetryNs) {
        connected = false;
        return true;
    }
    if (!mailbox.clearFifo())
        return connected;
    connected = !receiver || startReceiver();
    return true;
}

bool MBChannel::startReceiver() {
    if (receiver->start()) {
        if (receiverWaits)
            Logger::log(LogLevel::Info, "[%s] the mailbox's receiving thread runs now: the tunnel starts",
                        ZOKLogText::Escape(name).c_str());
        receiverWaits = false;
        return true;
    }
    if (!receiverWaits)
        Logger::log(LogLevel::Warn,
                    "[%s] cannot start the mailbox's receiving thread (%s): the tunnel waits for it and tries again "
                    "every %u ms",
                    ZOKLogText::Escape(name).c_str(), receiver->startFailure().c_str(), kReceiverRetryMs);
    receiverWaits = true;
    receiverRetryNs = SteadyClock::nowNs() + static_cast<int64_t>(kReceiverRetryMs) * 1000000;
    return false;
}

bool MBChannel::stop() {
    if (receiver)
        receiver->stop();
    pending.clear();
    batching = false;
    connected = false;
    return true;
}

bool MBChannel::isRecvReady() { return receiver ? receiver->hasPending() : mailbox.isRecvReady(); }

bool MBChannel::isSendReady() { return mailbox.isSendReady(); }

bool MBChannel::hasPendingReceive() const { return receiver && receiver->hasPending(); }

int MBChannel::getWaitDescriptor() const { return receiver && receiver->isRunning() ? receiver->descriptor() : -1; }

ZOKResult MBChannel::receive(MessagePtr& out, bool blocking) {
    if (blocking)
        return ZOKResult::Error;
    if (receiver)
        return receiver->take(out);
    return mailbox.recvMsg(out);
}

ZOKResult MBChannel::sendMessage(const MessagePtr& message) {
    const uint8_t* frame = message ? message->getBuffer() : nullptr;
    if (!batching || !mailbox.hasTransferHooks() || frame == nullptr ||
        FrameCodec::wordCount(message->getSize()) * 4 > kBatchBytes) {
        // Frames leave in order: a batch still held goes first.
        if (!pending.empty())
            if (const ZOKResult r = sendPending(); r != ZOKResult::Ok)
                return r;
        return mailbox.sendMsg(message);
    }
    return addToBatch(frame, message->getSize(), nullptr, 0);
}

ZOKResult MBChannel::sendFrame(uint16_t key, const uint8_t* payload, size_t length) {
    if (!batching || !mailbox.hasTransferHooks() || length > Message::kMaxPayload ||
        FrameCodec::wordCount(Message::kHeaderSize + length) * 4 > kBatchBytes)
        return ChannelIF::sendFrame(key, payload, length);
    uint8_t header[Message::kHeaderSize];
    FrameCodec::writeHeader(header, {key, static_cast<uint16_t>(length)});
    return addToBatch(header, sizeof header, payload, length);
}

ZOKResult MBChannel::addToBatch(const uint8_t* first, size_t firstSize, const uint8_t* second, size_t secondSize) {
    const size_t size = firstSize + secondSize;
    const size_t padded = FrameCodec::wordCount(size) * 4;
    if (!pending.empty() && pending.size() + padded > kBatchBytes)
        if (const ZOKResult r = sendPending(); r != ZOKResult::Ok)
            return r;
    pending.insert(pending.end(), first, first + firstSize);
    if (secondSize != 0)
        pending.insert(pending.end(), second, second + secondSize);
    pending.resize(pending.size() + (padded - size), 0);
    return ZOKResult::Ok;
}

ZOKResult MBChannel::sendPending() {
    if (pending.empty())
        return ZOKResult::Ok;
    const ZOKResult r =
        mailbox.sendBlock(pending.data(), static_cast<uint32_t>(pending.size()), mailbox.getTimeoutMs());
    if (r == ZOKResult::Ok)
        pending.clear();
    return r;
}

ZOKResult MBChannel::endSendBatch() {
    batching = false;
    const ZOKResult r = sendPending();
    if (r != ZOKResult::TimedOut)
        return r;
    // The card's FIFO stayed full: the batch waits for the next flush.
    onSendTimeout();
    return ZOKResult::Ok;
}

ZOKResult MBChannel::flush() {
    const ZOKResult r = sendPending();
    if (r != ZOKResult::TimedOut)
        return r;
    onSendTimeout();
    return ZOKResult::TryAgain;
}

void MBChannel::onSendTimeout() { mailbox.writeControl(Mailbox::kControlSendTimeout); }

void MBChannel::onRecvTimeout() { mailbox.writeControl(Mailbox::kControlRecvTimeout); }

bool MBChannel::lendAdapter(AdapterWriter* writer) {
    if (!receiver)
        return false;
    receiver->setAdapter(writer);
    return true;
}
