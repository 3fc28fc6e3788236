// MBChannel: the channel of a tunnel through an HXR5 card's mailbox. It is
// given its card's registry entry and keeps it (and so the card object) alive
// while it exists. In the server role it gives
// its Mailbox the hooks that reach the card: register reads and writes
// through the card object, whole-block transfers as 'mail' driver messages;
// frames are then taken by a receiver thread of the channel and the run loop
// waits on its descriptor. Frames sent between beginSendBatch and
// endSendBatch leave together, as one 'mail' transfer of up to kBatchBytes
// (the FIFO is a stream of words and the frames delimit themselves); a batch
// the card could not take within the time-out stays and goes with flush.
// Its name is the card's model and serial number. The run loop calls it;
// the receiver thread only receives. The tunnel cannot run without its
// receiver: while the system cannot make the receiver's thread (a task
// limit), the channel does not connect, says so once and tries again at the
// connects that follow, at most every kReceiverRetryMs. A server channel
// holds its card's mailbox lock from initServer until it is destroyed: a
// second daemon on the card is refused, naming the holder, and never touches
// the mailbox; a holder that dies frees the card.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "card_entry.h"
#include "channel_if.h"
#include "mailbox.h"
#include "mailbox_receiver.h"

class MBChannel : public ChannelIF {
public:
    // card: the entry of the settings' card id; null when there is none (the
    // channel then cannot serve).
    MBChannel(const QuillorSettings& settings, CardEntryPtr card);
    ~MBChannel() override;

    // Clears both FIFOs and starts the receiver; false (nothing else
    // changed) when the clearing fails. Connected only once the receiver
    // runs.
    bool connect() override;
    bool stop() override;
    bool initServer() override;
    bool initClient() override;
    bool isRecvReady() override;
    bool isSendReady() override;
    // A blocking receive is not offered (Error).
    ZOKResult receive(MessagePtr& out, bool blocking) override;
    ZOKResult sendMessage(const MessagePtr& message) override;
    // Within a batch, the frame's bytes go straight into it.
    ZOKResult sendFrame(uint16_t key, const uint8_t* payload, size_t length) override;
    bool isConnected() override { return connected; }
    void onSendTimeout() override;
    void onRecvTimeout() override;
    int getWaitDescriptor() const override;
    bool hasPendingReceive() const override;
    bool hasPendingSend() const override { return !pending.empty(); }
    ZOKResult flush() override;
    void beginSendBatch() override { batching = true; }
    ZOKResult endSendBatch() override;
    // With the transfer hooks, its receiver writes "IP" frames through the lent writer.
    bool lendAdapter(AdapterWriter* writer) override;
    // "at the far side of card <model> <serial>".
    std::string describePeer() const override { return "at the far side of card " + name; }
    // What the mailbox holds back (the receiver writes its own counts).
    void tend(bool) override { mailbox.flushLog(); }
    int64_t dueMs() const override { return mailbox.logDueMs(); }

    // After the receiver's thread could not be made, the next try waits
    // this long (milliseconds).
    static constexpr uint32_t kReceiverRetryMs = 1000;
    // Bytes of frames one batch transfer carries at most.
    static constexpr size_t kBatchBytes = 64 * 1024;

    // The driver-held data where the holder of a card's mailbox lock leaves
    // its process id (u32), so that a daemon refused the card can name it.
    static constexpr uint32_t kHolderTag = kMailboxHolderTag;

    const CardEntryPtr& getCardEntry() const { return card; }
    Mailbox& getMailbox() { return mailbox; }

private:
    // Takes the card's mailbox lock, leaving this process's id with the card;
    // false, saying who holds it, when another live process does.
    bool claimCard(CardEntry& device);
    // Lets the lock go when this channel holds it.
    void releaseCard();
    // Starts the receiver, or says once that it cannot and when it may be
    // tried again; false meanwhile.
    bool startReceiver();
    // One 'mail' transfer of the card: direction 1 sends, 2 receives.
    ZOKResult transfer(void* data, uint32_t length, uint32_t timeoutMs, uint32_t delayUs, uint32_t direction);

    // The frames of the batch in one transfer: Ok (none left), or the
    // transfer's failure with the frames kept.
    ZOKResult sendPending();
    // One frame's bytes, in two pieces, padded to whole words, into the
    // batch (the batch goes first when it has no room left).
    ZOKResult addToBatch(const uint8_t* first, size_t firstSize, const uint8_t* second, size_t secondSize);

    CardEntryPtr card;
    bool connected = false;
    bool holdsLock = false;  // the card's mailbox lock, taken by initServer
    bool batching = false;
    std::vector<uint8_t> pending;  // the batch's frames as FIFO words
    Mailbox mailbox;
    std::unique_ptr<MailboxReceiver> receiver;  // with the transfer hooks
    // The receiver's last start failed (said once until one works), and
    // when the next may be tried (steady clock).
    bool receiverWaits = false;
    int64_t receiverRetryNs = 0;
};
